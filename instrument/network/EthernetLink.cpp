// Sending, receiving and watching the link of the network worker. Loop thread only.

#include "instrument/network/Ethernet.h"
#include "instrument/network/EthernetLog.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

using namespace UdpProtocol;

// The address text is parsed once here, so that isFromTarget compares ready host addresses for
// each datagram. An empty text gives a null host.
void Ethernet::setTarget(const QString &address, quint16 port)
{
    m_targetAddress = address;
    m_targetPort = port;
    m_targetHost = address.isEmpty() ? QHostAddress() : QHostAddress(address);
}

void Ethernet::SendDatagram(const QByteArray &payload, quint8 type, qint64 id, const QString &address,
                            quint16 port)
{
    // Without a socket or a target the message is dropped silently, so callers need not test for
    // either first.
    if (!m_socket || address.isEmpty() || port == 0)
        return;
    const bool idGiven = id >= 0;
    // A negative id means that the caller has none: the header then carries a random number and
    // idGiven stays false.
    const quint32 headerId = idGiven ? quint32(id) : QRandomGenerator::global()->generate();
    const QByteArray datagram = encodeMessage(type, headerId, idGiven, payload);
    // A UDP write is done (or refused) at once; there is nothing to wait for.
    if (m_socket->writeDatagram(datagram, QHostAddress(address), port) != datagram.size())
        qCWarning(lcEthernet) << "cannot send to" << address << port << m_socket->errorString();
}

void Ethernet::SendCommand(const QByteArray &command)
{
    SendDatagram(command, CommandMessage, -1, m_targetAddress, m_targetPort);
}

bool Ethernet::isFromTarget(const Received &datagram) const
{
    // A dual-stack socket can report an IPv4 sender in its IPv6-mapped form, which would not equal
    // the plain IPv4 target without this conversion.
    return datagram.sender.isEqual(m_targetHost, QHostAddress::ConvertV4MappedToIPv4) &&
           datagram.senderPort == m_targetPort;
}

// Restarts the silence clock. Invalidating the probe timer lets the next quiet spell send its
// first keep-alive without waiting out keepAliveEveryMs.
void Ethernet::heardFromInstrument()
{
    m_lastHeard.start();
    m_lastProbe.invalidate();
}

// Stopped, when a measurement is running, goes out before DeviceDisconnected. reportStopped emits
// once per measurement, so the later call in runMeasurement adds nothing.
void Ethernet::loseLink()
{
    m_connected.store(false);
    clearTarget();
    if (m_state.load() == Measuring)
        reportStopped();
    emit DeviceDisconnected();
}

int Ethernet::checkSilence()
{
    // An unstarted timer has no meaningful elapsed time, so silence is counted from this first
    // check.
    if (!m_lastHeard.isValid())
        m_lastHeard.start();
    const qint64 silence = m_lastHeard.elapsed();
    if (silence > m_timings.connectionLostAfterMs) {
        qCDebug(lcEthernet) << "connection lost after" << silence << "ms of silence";
        loseLink();
        return ConnectionLost;
    }
    if (silence > m_timings.keepAliveAfterMs &&
        (!m_lastProbe.isValid() || m_lastProbe.elapsed() >= m_timings.keepAliveEveryMs)) {
        m_lastProbe.start();
        SendDatagram(QByteArray(), KeepAliveMessage, -1, m_targetAddress, m_targetPort);
    }
    return 0;
}

int Ethernet::ReceiveDatagram(int timeoutMs, Received &out, bool interruptOnStop)
{
    if (!m_socket)
        return Timeout;
    // A timeout of -1 would make the deadline last forever, so negative values become 0. A
    // datagram that is already waiting is still read then.
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    while (!m_socket->hasPendingDatagrams()) {
        if (shouldEnd() || (interruptOnStop && m_userStop.load()))
            return Interrupted;
        if (m_connected.load() && checkSilence() == ConnectionLost)
            return ConnectionLost;
        if (deadline.hasExpired()) {
            qCDebug(lcEthernet) << "timeout";
            return Timeout;
        }
        // Waiting in slices lets the loop notice a stop, the end of the worker or a silent link
        // before the full timeout has passed.
        const qint64 slice = qMin<qint64>(deadline.remainingTime(), m_timings.wakeSliceMs);
        m_socket->waitForReadyRead(int(qMax<qint64>(slice, 1)));
    }

    // The size must be read before the datagram is taken: the received data is cut at
    // ReceiveBufferSize and no longer shows that it was longer.
    const qint64 size = m_socket->pendingDatagramSize();
    const QNetworkDatagram datagram = m_socket->receiveDatagram(ReceiveBufferSize);
    out.sender = datagram.senderAddress();
    out.senderPort = quint16(qMax(0, datagram.senderPort()));
    out.header = Header();
    out.payload.clear();
    // Datagrams that do not count as news from the instrument must not hide its silence.
    const auto unheard = [this](int code) {
        return m_connected.load() && checkSilence() == ConnectionLost ? int(ConnectionLost) : code;
    };
    if (hasTarget() && !m_acceptAnySender && !isFromTarget(out))
        return unheard(Foreign);
    if (size > ReceiveBufferSize)
        return unheard(Malformed); // cut by the receive buffer
    const Datagram decoded = decodeDatagram(datagram.data());
    if (decoded.kind == Datagram::Malformed)
        return unheard(Malformed);
    // With m_acceptAnySender set, a message from elsewhere is still delivered, but it does not
    // restart the silence clock of the target.
    const bool fromInstrument = !hasTarget() || isFromTarget(out);
    if (fromInstrument)
        heardFromInstrument();
    else if (unheard(0) == ConnectionLost)
        return ConnectionLost;
    if (decoded.kind == Datagram::KeepAliveAnswer) {
        qCDebug(lcEthernet) << "Keep alive recieved";
        return KeepAliveAnswer;
    }
    out.header = decoded.header;
    out.payload = decoded.payload;
    return out.payload.size();
}

int Ethernet::ReceiveReply(int timeoutMs, Received &out, bool interruptOnStop)
{
    // One deadline covers all the receives: with 1000 ms, a foreign datagram after 300 ms leaves
    // 700 ms for the reply.
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        const int result = ReceiveDatagram(int(deadline.remainingTime()), out, interruptOnStop);
        if (result >= 0 || result == Timeout || result == ConnectionLost || result == Interrupted)
            return result;
        // Needed because ReceiveDatagram reads waiting datagrams even at timeout 0, so a stream of
        // unwanted ones could keep this loop going.
        if (deadline.hasExpired())
            return Timeout;
    }
}

void Ethernet::ReceiveIdle()
{
    // The content is not used; the receive is run for its upkeep of the link, namely the silence
    // check and the keep-alive probes.
    Received dropped;
    ReceiveDatagram(m_timings.idleReceiveMs, dropped);
}
