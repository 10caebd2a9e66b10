#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUdpSocket>

class SimNetworkInstrument;

// Stands in for the broadcast address on loopback: a socket on 127.0.0.1 (a free port) that
// hands every discovery message it receives to each registered simulated instrument, which
// answers from its own socket, as instruments on one network answer one broadcast.
class SimDiscoveryHub : public QObject
{
    Q_OBJECT

public:
    explicit SimDiscoveryHub(QObject *parent = nullptr);

    void add(SimNetworkInstrument *instrument) { m_instruments << instrument; }
    QString address() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_socket.localPort(); }
    int discoveriesReceived = 0;

private:
    void readPending();

    QUdpSocket m_socket;
    QList<QPointer<SimNetworkInstrument>> m_instruments;
};
