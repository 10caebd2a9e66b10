/*
 * Passes each discovery message that arrives on a loopback socket to the registered instruments,
 * together with the sender's address and the request's id, so that they can answer the sender
 * themselves.
 */
#include "sim/SimDiscoveryHub.h"

#include "instrument/protocol/UdpProtocol.h"
#include "sim/SimNetworkInstrument.h"

#include <QNetworkDatagram>

SimDiscoveryHub::SimDiscoveryHub(QObject *parent) : QObject(parent)
{
    if (!m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        qFatal("the simulated broadcast cannot bind to 127.0.0.1");
    connect(&m_socket, &QUdpSocket::readyRead, this, &SimDiscoveryHub::readPending);
}

void SimDiscoveryHub::readPending()
{
    // Drains the socket, because one readyRead may stand for several datagrams.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        const UdpProtocol::Datagram request = UdpProtocol::decodeDatagram(d.data());
        if (request.kind != UdpProtocol::Datagram::Message ||
            request.header.messageType != UdpProtocol::DiscoveryMessage)
            continue;
        ++discoveriesReceived;
        for (const auto &instrument : m_instruments) {
            // The QPointer is null once its instrument has been destroyed.
            if (instrument)
                instrument->answerDiscovery(d.senderAddress(), quint16(d.senderPort()), request.header.id);
        }
    }
}
