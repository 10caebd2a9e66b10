/*
 * Forwards datagrams through two loopback sockets, one for each side, and counts those it drops.
 * The worker must send first, because its address is learned from its datagrams and replies go to
 * the latest sender.
 */
#include "support/UdpRelay.h"

#include <QNetworkDatagram>

UdpRelay::UdpRelay(const QHostAddress &instrument, quint16 instrumentPort, QObject *parent)
    : QObject(parent), m_instrument(instrument), m_instrumentPort(instrumentPort)
{
    // Port 0 lets the system pick a free port, so several relays can run side by side.
    if (!m_front.bind(QHostAddress(QHostAddress::LocalHost), 0) ||
        !m_back.bind(QHostAddress(QHostAddress::LocalHost), 0))
        qFatal("the relay cannot bind to the loopback address");
    connect(&m_front, &QUdpSocket::readyRead, this, &UdpRelay::fromWorker);
    connect(&m_back, &QUdpSocket::readyRead, this, &UdpRelay::fromInstrument);
}

void UdpRelay::cutFromInstrument(int ms)
{
    m_cutUntil.setRemainingTime(ms);
}

void UdpRelay::fromWorker()
{
    while (m_front.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_front.receiveDatagram();
        // Noted before the filter runs, so even a dropped datagram tells where replies go.
        m_worker = d.senderAddress();
        m_workerPort = quint16(d.senderPort());
        if (m_workerFilter && m_workerFilter(d.data())) {
            ++droppedFromWorker;
            continue;
        }
        m_back.writeDatagram(d.data(), m_instrument, m_instrumentPort);
    }
}

void UdpRelay::fromInstrument()
{
    while (m_back.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_back.receiveDatagram();
        // A negative time passed to cutFromInstrument makes the timer run forever, which counts as
        // no outage here.
        const bool cut = !m_cutUntil.isForever() && !m_cutUntil.hasExpired();
        if (cut || (m_filter && m_filter(d.data())) || m_workerPort == 0) {
            ++droppedFromInstrument;
            continue;
        }
        m_front.writeDatagram(d.data(), m_worker, m_workerPort);
    }
}
