/*
 * Plays the instrument's end of the UDP protocol from socket signals and single-shot timers. Each
 * datagram goes from readPending to handle, which answers it or passes a command message on to
 * handleCommand or handleBitmap. Command 'd' fixes the packet layout and the peer and starts a
 * cycle: startBlock sends a block, handleBitmap resends what the peer reports missing, and a
 * bitmap with nothing missing schedules the next block. The parameters of the last decoded 'f'
 * decide how the fibre is sampled, so they should arrive before 'd'. Command 'e' or a disconnect
 * clears m_sending, which ends the cycle.
 */
#include "sim/SimNetworkInstrument.h"

#include "document/TraceUnits.h"
#include "sim/SimFibre.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QtEndian>

using namespace UdpProtocol;

SimNetworkInstrument::SimNetworkInstrument(const Config &config, QObject *parent)
    : QObject(parent), m_config(config)
{
    const QHostAddress host(config.bindAddress);
    // Checked before binding, so a refused address leaves the socket unbound and only m_bindError
    // tells why. A failed bind to a chosen port is reported the same way, while port 0 ends the
    // program.
    if (!host.isLoopback()) {
        m_bindError = QStringLiteral("%1 is not a loopback address").arg(config.bindAddress);
        return;
    }
    if (!m_socket.bind(host, config.bindPort)) {
        m_bindError = m_socket.errorString();
        if (config.bindPort == 0)
            qFatal("the simulated instrument cannot bind to %s", qPrintable(config.bindAddress));
        return;
    }
    connect(&m_socket, &QUdpSocket::readyRead, this, &SimNetworkInstrument::readPending);
    if (config.controlledElsewhere) {
        controller = QHostAddress(QStringLiteral("192.168.1.20")); // only named, never sent to
        controllerPort = 5000;
    }
}

SimNetworkInstrument::Config SimNetworkInstrument::defaultConfig()
{
    Config config;
    config.description.variantFlag = 1;
    config.description.serialNumber = 4021;
    config.description.hardwareNumber = 160;
    config.description.name = QStringLiteral("Sim-OTDR");
    config.description.wavelengths = {1310, 1550};
    config.description.waveCodes = {3, 7};
    config.description.modelCode = 1;
    return config;
}

void SimNetworkInstrument::setMuted(bool muted)
{
    m_muted = muted;
}

QByteArray SimNetworkInstrument::datagram(quint8 type, quint32 id, const QByteArray &payload,
                                          quint16 packetIndex, bool idGiven)
{
    Header header;
    header.messageType = type;
    header.idGiven = idGiven;
    header.id = id;
    header.payloadLength = quint32(payload.size());
    header.packetIndex = packetIndex;
    return encodeDatagram(header, payload);
}

SimFibre::Sampling SimNetworkInstrument::sampling() const
{
    const DeviceDescription &d = m_config.description;
    const double metresPerPoint = SimFibre::metresPerPoint(TraceUnits::dataSpacingFor(
        m_parameters.rangeIndex, m_parameters.resolutionIndex, d.extendedRanges(), d.samplingVariant()));
    const int points =
        m_config.pointsPerBlock > 0
            ? int(m_config.pointsPerBlock)
            : SimFibre::pointsFor(SimFibre::rangeMetres(m_parameters.rangeIndex, d.extendedRanges()),
                                  metresPerPoint);
    return SimFibre::samplingOf(points, metresPerPoint, m_parameters.pulseIndex);
}

int SimNetworkInstrument::wavelengthOf(quint8 waveCode) const
{
    const DeviceDescription &d = m_config.description;
    // The two lists run in parallel: with the default codes 3 and 7, code 7 is at position 1 and
    // gives 1550. An unknown code, or one without a partner, falls back to the description's
    // wavelength().
    const int at = d.waveCodes.indexOf(waveCode);
    return at >= 0 && at < d.wavelengths.size() ? d.wavelengths[at] : d.wavelength();
}

QVector<quint16> SimNetworkInstrument::blockLevels(int blockNumber) const
{
    const SimFibre::Sampling s = sampling();
    const int points = s.points;
    if (m_config.levels == Fibre)
        return m_fibre.levels(s);
    QVector<quint16> levels(points);
    for (int i = 0; i < points; ++i) {
        // EarlyEdge is flat at 25000 except for the last 50 points at 20000. In the ramp, point 10
        // of block 2 is 1000 + 10 + 2 = 1012, and the cast wraps sums above 65535.
        if (m_config.levels == EarlyEdge)
            levels[i] = i >= points - 50 ? 20000 : 25000;
        else
            levels[i] = quint16(1000 + i + blockNumber);
    }
    return levels;
}

void SimNetworkInstrument::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        handle(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}

void SimNetworkInstrument::reply(quint8 type, quint32 id, const QByteArray &payload, const QHostAddress &to,
                                 quint16 toPort)
{
    if (m_muted)
        return;
    Q_ASSERT(to.isLoopback());
    m_socket.writeDatagram(datagram(type, id, payload), to, toPort);
}

DeviceInfoRecord SimNetworkInstrument::record(bool controlled) const
{
    DeviceInfoRecord r;
    r.controlledElsewhere = controlled;
    if (controlled) {
        const quint32 v4 = controller.toIPv4Address();
        r.controllerAddress = {{quint8(v4 >> 24), quint8(v4 >> 16), quint8(v4 >> 8), quint8(v4)}};
    }
    r.port = port();
    r.description = m_config.description;
    return r;
}

void SimNetworkInstrument::answerDiscovery(const QHostAddress &sender, quint16 senderPort, quint32 id)
{
    reply(DiscoveryMessage, id, encodeDeviceInfoRecord(record(!controller.isNull())), sender, senderPort);
}

void SimNetworkInstrument::handle(const QByteArray &bytes, const QHostAddress &sender, quint16 senderPort)
{
    const Datagram request = decodeDatagram(bytes);
    // A muted instrument drops the request here, before the counters and lists of what it saw can
    // change.
    if (request.kind != Datagram::Message || m_muted)
        return;
    const quint32 id = request.header.id;
    switch (request.header.messageType) {
    case DiscoveryMessage:
        if (request.payload == discoveryPayload())
            answerDiscovery(sender, senderPort, id);
        break;
    case ConnectMessage: {
        // Byte 0 is the status, byte 1 stays zero, and bytes 2 and 3 hold the largest datagram in
        // little endian: 1024 goes out as 00 04.
        QByteArray payload(4, '\0');
        payload[0] = char(m_config.connectStatus);
        qToLittleEndian(m_config.largestDatagram, payload.data() + 2);
        if (m_config.connectStatus == 0) {
            controller = sender;
            controllerPort = senderPort;
        }
        // The controller has already changed when this delayed answer leaves. The lambda copies
        // what it needs from the request, and reply checks for muting again at that later time.
        QTimer::singleShot(m_config.connectReplyDelayMs, this,
                           [=] { reply(ConnectMessage, id, payload, sender, senderPort); });
        break;
    }
    case TakeOverMessage:
        ++takeOversReceived;
        // Done before the record is built, so the answer reports the instrument as free; without
        // the release it still names the old controller.
        if (m_config.releaseOnTakeOver)
            controller = QHostAddress();
        reply(TakeOverMessage, id, encodeDeviceInfoRecord(record(!controller.isNull())), sender, senderPort);
        break;
    case KeepAliveMessage:
        ++keepAlivesReceived;
        if (m_config.answerKeepAlive)
            m_socket.writeDatagram(QByteArray(KeepAliveAnswerSize, '\x55'), sender, senderPort);
        break;
    case CommandMessage:
        // Both kinds share one message type: a given id marks a bitmap about a block, and no id
        // marks a letter command.
        if (request.header.idGiven)
            handleBitmap(request);
        else
            handleCommand(request, sender, senderPort);
        break;
    case DisconnectMessage:
        ++disconnectsReceived;
        m_sending = false;
        controller = QHostAddress();
        reply(DisconnectMessage, id, QByteArray(1, '\0'), sender, senderPort);
        break;
    default:
        break;
    }
}

void SimNetworkInstrument::handleCommand(const Datagram &request, const QHostAddress &sender,
                                         quint16 senderPort)
{
    if (request.payload.size() < 2)
        return;
    const char letter = request.payload[0];
    commandLetters += letter;
    const quint32 id = request.header.id;
    // The usual answer is the letter and a zero byte, to which some commands append; 'h' builds
    // its own, with 1 as the second byte.
    QByteArray answer = QByteArray(1, letter) + QByteArray(1, '\0');
    switch (letter) {
    case 'h':
        reply(CommandMessage, id, QByteArray("h\x01", 2) + encodeDeviceDescription(m_config.description),
              sender, senderPort);
        return;
    case 'g':
        answer += char(m_config.lightOnFibre ? 0 : 1);
        break;
    case 'f': {
        // A payload that does not decode leaves the previous parameters in force, and the answer
        // still gives the point count they lead to.
        if (const auto command = ParameterCommand::decode(request.payload)) {
            parameterCommands << *command;
            m_parameters = *command;
            m_fibre.setWavelength(wavelengthOf(m_parameters.waveCode));
        }
        QByteArray points(4, '\0');
        qToLittleEndian(quint32(sampling().points), points.data());
        QTimer::singleShot(m_config.parameterReplyDelayMs, this,
                           [=] { reply(CommandMessage, id, answer + points, sender, senderPort); });
        return;
    }
    case 'i':
        answer += m_config.quality;
        break;
    case 'd': {
        // The header counts towards the largest datagram, so only the rest is available for
        // levels. Without a valid layout there is no answer and the current sending state stays as
        // it was.
        const auto layout =
            BlockLayout::make(quint32(sampling().points), m_config.largestDatagram - HeaderSize);
        if (!layout)
            return;
        m_layout = *layout;
        m_peer = sender;
        m_peerPort = senderPort;
        m_sending = true;
        m_blockNumber = 0;
        m_blockId = m_config.firstBlockId;
        reply(CommandMessage, id, answer, sender, senderPort);
        QTimer::singleShot(m_config.blockIntervalMs, this, &SimNetworkInstrument::startBlock);
        return;
    }
    case 'e':
        // Sending stops even when the answer is withheld; a startBlock timer still pending then
        // finds m_sending false and returns.
        m_sending = false;
        if (!m_config.answerStop)
            return;
        break;
    default:
        return;
    }
    reply(CommandMessage, id, answer, sender, senderPort);
}

void SimNetworkInstrument::startBlock()
{
    if (!m_sending || m_muted)
        return;
    // Levels are made once per block and kept, so resent packets carry the same values; calling
    // blockLevels again would draw new noise for the Fibre profile.
    m_levels = blockLevels(m_blockNumber);
    if (m_blockNumber < m_config.incompleteBlocks) {
        // Given up at once: the requests for its last packet name a block that is gone.
        for (int index = 0; index + 1 < m_layout.packets; ++index)
            sendPacket(index);
        // Makes handleBitmap ignore requests for this block. blocksAcknowledged is not raised,
        // since no bitmap confirmed it.
        m_blockAcknowledged = true;
        ++m_blockNumber;
        ++m_blockId;
        QTimer::singleShot(m_config.blockIntervalMs, this, &SimNetworkInstrument::startBlock);
        return;
    }
    m_blockAcknowledged = false;
    for (int index = 0; index < m_layout.packets; ++index) {
        // Packets are withheld only here; handleBitmap calls sendPacket directly, so a requested
        // one does go out.
        if (!m_config.dropOnFirstSending.contains(index))
            sendPacket(index);
    }
}

void SimNetworkInstrument::sendPacket(int index)
{
    if (m_muted)
        return;
    QByteArray payload(m_layout.packetBytes(index), '\0');
    const int first = m_layout.firstLevel(index);
    // Each level takes two bytes in little endian. m_levels must cover the points m_layout was
    // made for, because the layout alone decides which levels are read.
    for (int i = 0; i < payload.size() / 2; ++i)
        qToLittleEndian(m_levels[first + i], payload.data() + 2 * i);
    Q_ASSERT(m_peer.isLoopback());
    m_socket.writeDatagram(datagram(CommandMessage, m_blockId, payload, quint16(index), true), m_peer,
                           m_peerPort);
}

void SimNetworkInstrument::handleBitmap(const Datagram &request)
{
    bitmapsReceived << request.payload;
    // A bitmap carries the id of its block plus one: block 0 is answered with id 1. Late or
    // repeated bitmaps fail this test but have already been recorded in bitmapsReceived.
    if (!m_sending || m_blockAcknowledged || request.header.id != m_blockId + 1)
        return;
    bool anyMissing = false;
    for (int index = 0; index < m_layout.packets; ++index) {
        const int byte = index / 8;
        // A set bit means the packet is missing, lowest bit first: packet 10 is bit 2 of byte 1.
        // Packets beyond the end of the bitmap count as received.
        if (byte < request.payload.size() && (quint8(request.payload[byte]) >> (index % 8)) & 1) {
            anyMissing = true;
            ++packetsResent;
            sendPacket(index);
        }
    }
    // The block stays current until a bitmap reports nothing missing, so the peer can ask
    // repeatedly.
    if (anyMissing)
        return;
    m_blockAcknowledged = true;
    ++blocksAcknowledged;
    ++m_blockNumber;
    ++m_blockId;
    QTimer::singleShot(m_config.blockIntervalMs, this, &SimNetworkInstrument::startBlock);
}
