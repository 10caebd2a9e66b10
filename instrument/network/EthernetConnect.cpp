// Discovery, connect, take-over, disconnect and the information request of the network
// worker. Loop thread only.

#include "instrument/network/Ethernet.h"
#include "instrument/network/EthernetLog.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>

using namespace UdpProtocol;

// Sends one discovery message and lists each usable answer. The limit is tested only between
// waits: with the default times, an answer at 9900 ms starts one more wait of up to 2000 ms, so a
// discovery can last nearly 12 s.
void Ethernet::Discover()
{
    std::pair<QString, quint16> target;
    {
        QMutexLocker locker(&m_lock);
        target = m_discoveryTarget;
    }
    // Must be reset after the loop, or datagrams from other senders would be taken as the
    // target's.
    m_acceptAnySender = true;
    SendDatagram(discoveryPayload(), DiscoveryMessage, -1, target.first, target.second);
    QElapsedTimer whole;
    whole.start();
    // Until a reply time-out passes without an answer; bounded as a whole so that a peer that
    // keeps answering cannot hold the worker.
    while (whole.elapsed() < m_timings.discoveryLimitMs) {
        Received reply;
        const int result = ReceiveDatagram(m_timings.replyTimeoutMs, reply);
        if (result == Timeout || result == ConnectionLost || result == Interrupted)
            break;
        // Foreign, malformed and keep-alive datagrams do not end the search; the next wait starts
        // with the full time-out.
        if (result < 0)
            continue;
        const auto record = decodeDeviceInfoRecord(reply.payload);
        if (!record)
            continue;
        if (record->controlledElsewhere && hasTarget() &&
            reply.sender.isEqual(m_targetHost, QHostAddress::ConvertV4MappedToIPv4) &&
            record->port == m_targetPort)
            continue; // the instrument this program controls
        // An IPv4 sender may arrive in its IPv6-mapped form; it is turned into plain dotted text.
        // The port listed is the one in the record, not the one the datagram came from.
        QHostAddress sender = reply.sender;
        bool isV4 = false;
        const quint32 v4 = sender.toIPv4Address(&isV4);
        const QString address = isV4 ? QHostAddress(v4).toString() : sender.toString();
        const DeviceDescription &description = record->description;
        int index = 0;
        {
            // The index is taken under the same lock as the append, since the GUI thread may clear
            // the list at any moment. It is what RequestConnect expects back.
            QMutexLocker locker(&m_lock);
            m_found.append(DeviceAddress{address, record->port});
            index = m_found.size() - 1;
        }
        emit DeviceDetected(address + QLatin1Char(':') + QString::number(record->port), index,
                            description.wavelengthText(), description.serialText(), description.name,
                            description.modelText());
    }
    m_acceptAnySender = false;
}

// Forgetting the target means a later Disconnect() sends nothing and reports no disconnection.
void Ethernet::failConnect()
{
    clearTarget();
    m_manualConnect = false;
    emit UnableToConnect();
}

// Goes through up to three exchanges, each given its own reply time-out: discovery for the
// description, take-over if asked for, then connect. m_connected is set only after all of them
// succeed and the datagram size fits.
void Ethernet::ConnectTarget(bool takeOver)
{
    if (!hasTarget() || m_targetHost.isNull() || m_targetPort == 0) {
        failConnect();
        return;
    }
    Received reply;
    SendDatagram(discoveryPayload(), DiscoveryMessage, -1, m_targetAddress, m_targetPort);
    int result = ReceiveReply(m_timings.replyTimeoutMs, reply);
    const auto record = result >= 0 ? decodeDeviceInfoRecord(reply.payload) : std::nullopt;
    if (!record) {
        failConnect();
        return;
    }
    ParseDeviceRecord(record->description);

    if (takeOver) {
        SendDatagram(QByteArray(), TakeOverMessage, -1, m_targetAddress, m_targetPort);
        result = ReceiveReply(m_timings.replyTimeoutMs, reply);
        const auto released = result >= 0 ? decodeDeviceInfoRecord(reply.payload) : std::nullopt;
        // An answer alone is not enough: the new record must also show that the instrument is no
        // longer controlled elsewhere.
        if (!released || released->controlledElsewhere) {
            failConnect();
            return;
        }
    } else if (record->controlledElsewhere) {
        // Not a failed connect: the target and m_manualConnect stay set, and the signal carries
        // the address and port that RequestTakeOver needs.
        emit ReconnectRequest(record->busyText(), m_targetAddress, m_targetPort);
        return;
    }

    SendDatagram(QByteArray(), ConnectMessage, -1, m_targetAddress, m_targetPort);
    result = ReceiveReply(m_timings.replyTimeoutMs, reply);
    const auto accepted = result >= 0 ? decodeConnectReply(reply.payload) : std::nullopt;
    if (!accepted || !accepted->accepted) {
        failConnect();
        return;
    }
    // Packets of a size this worker cannot take whole would be lost or misread, block after
    // block, for as long as the measurement ran: refuse the instrument now and release it.
    if (!isReceivableDatagramSize(accepted->largestDatagram)) {
        qCWarning(lcEthernet).noquote()
            << QStringLiteral("network instrument %1:%2 sends datagrams of %3 bytes; this program takes even "
                              "sizes from %4 to %5 bytes: not connected")
                   .arg(m_targetAddress)
                   .arg(m_targetPort)
                   .arg(accepted->largestDatagram)
                   .arg(HeaderSize + 2)
                   .arg(ReceiveBufferSize);
        // Sent before failConnect(), which clears the address it goes to.
        SendDatagram(QByteArray(), DisconnectMessage, -1, m_targetAddress, m_targetPort);
        emit DatagramSizeRefused(accepted->largestDatagram);
        failConnect();
        return;
    }
    m_largestPayload = accepted->largestPayload();
    heardFromInstrument();
    // Set before the signal, so a receiver that asks isConnected() finds the state already
    // changed.
    m_connected.store(true);
    emitDeviceConnected();
    // A typed-in instrument did not come from the found list, so it is announced here with index
    // -1, which RequestConnect would refuse.
    if (m_manualConnect) {
        const DeviceDescription &d = m_description;
        emit DeviceDetected(m_targetAddress + QLatin1Char(':') + QString::number(m_targetPort), -1,
                            d.wavelengthText(), d.serialText(), d.name, d.modelText());
        m_manualConnect = false;
    }
}

// Stores the description and the values derived from it, for emitDeviceConnected() to report.
// While connecting this happens before the instrument has accepted, so a stored description does
// not prove a connection.
void Ethernet::ParseDeviceRecord(const DeviceDescription &description)
{
    m_description = description;
    m_extendedRange = description.extendedRanges();
    m_samplingVariant = description.samplingVariant();
    m_waveCodes = description.waveCodes;
}

void Ethernet::emitDeviceConnected()
{
    const DeviceDescription &d = m_description;
    emit DeviceConnected(m_extendedRange, m_samplingVariant, d.wavelength(), ushort(d.wavelengths.size()),
                         d.wavelengths, d.waveCodes, d.serialText(), d.name, d.modelText());
}

// Tries up to three times, 500 ms each by default, so a silent instrument costs about 1.5 s. The
// local connection is dropped whether or not an answer came. The shut-down case only sets the
// acknowledgement StopThread() waits for, even when there was no target; the user case emits a
// signal.
void Ethernet::Disconnect(bool userDisconnect)
{
    const bool hadTarget = hasTarget();
    bool lost = false;
    for (int attempt = 0; hadTarget && attempt < 3 && !lost; ++attempt) {
        SendDatagram(QByteArray(), DisconnectMessage, -1, m_targetAddress, m_targetPort);
        QDeadlineTimer deadline(m_timings.disconnectReplyMs);
        bool answered = false;
        while (!answered && !deadline.hasExpired()) {
            Received reply;
            // Other datagrams use up the same deadline, so a stream of them cannot lengthen a try.
            const int result = ReceiveReply(int(deadline.remainingTime()), reply);
            // A lost link ends all tries, an interruption only the current one.
            if (result == ConnectionLost || result == Interrupted) {
                lost = result == ConnectionLost;
                break;
            }
            answered = result > 0 && reply.header.messageType == DisconnectMessage;
            if (result == Timeout)
                break;
        }
        if (answered)
            break;
    }
    m_connected.store(false);
    clearTarget();
    if (!userDisconnect)
        m_shutdownAcknowledged.store(true);
    else if (hadTarget && !lost) // a lost link has already been reported
        emit DeviceDisconnected();
}

// Without a usable answer nothing is emitted and the earlier description stays in force.
void Ethernet::RequestInformationReply()
{
    if (!m_connected.load())
        return;
    SendCommand(informationCommand().encode());
    Received reply;
    if (ReceiveReply(m_timings.replyTimeoutMs, reply) < 0)
        return;
    if (const auto description = decodeInformationReply(reply.payload)) {
        ParseDeviceRecord(*description);
        emitDeviceConnected();
    }
}
