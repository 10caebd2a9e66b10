#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <functional>

// A relay on loopback between the network worker and a simulated instrument: the worker talks to
// the relay's port as if it were the instrument's, and the relay passes every datagram on in both
// directions, except those from the instrument that an outage or a filter drops. Event driven on
// the thread that made it (the test's), like the simulated instrument.
class UdpRelay : public QObject
{
    Q_OBJECT

public:
    UdpRelay(const QHostAddress &instrument, quint16 instrumentPort, QObject *parent = nullptr);

    QString address() const { return QStringLiteral("127.0.0.1"); }
    /// The port the worker connects to.
    quint16 port() const { return m_front.localPort(); }
    /// Drops everything the instrument sends for the next ms.
    void cutFromInstrument(int ms);
    /// Drops the instrument's datagrams for which the filter answers true (none when unset).
    void setDropFilter(std::function<bool(const QByteArray &)> filter) { m_filter = std::move(filter); }
    /// Drops the worker's datagrams for which the filter answers true (none when unset).
    void setWorkerDropFilter(std::function<bool(const QByteArray &)> filter)
    {
        m_workerFilter = std::move(filter);
    }

    int droppedFromInstrument = 0;
    int droppedFromWorker = 0;

private:
    void fromWorker();
    void fromInstrument();

    QHostAddress m_instrument;
    quint16 m_instrumentPort = 0;
    QUdpSocket m_front; ///< faces the worker
    QUdpSocket m_back;  ///< faces the instrument
    QHostAddress m_worker;
    quint16 m_workerPort = 0;
    QDeadlineTimer m_cutUntil;
    std::function<bool(const QByteArray &)> m_filter;
    std::function<bool(const QByteArray &)> m_workerFilter;
};
