/*
 * Converts between the instrument's UDP bytes and structures, and does the arithmetic of splitting
 * a block into packets. Received bytes go first through decodeDatagram, which parts header from
 * payload; the payload then goes to the decoder for the expected reply, which returns nullopt when
 * its checks fail. Outgoing payloads are framed by encodeMessage. BlockLayout fixes the number and
 * sizes of a block's packets, and PacketMap records which are still missing, in the form of the
 * bitmap that is sent to the instrument.
 */
#include "instrument/protocol/UdpProtocol.h"

#include "document/myutils.h"

#include <QStringList>
#include <QtEndian>

namespace UdpProtocol
{

namespace
{
constexpr int NameOffset = 9;
constexpr int NameSize = 14;
// The fields adjoin: the name fills bytes 9 to 22, four two-byte wavelengths 23 to 30, and their
// one-byte codes 31 to 34.
constexpr int WavelengthOffset = 23;
constexpr int WaveCodeOffset = 31;
constexpr int WavelengthSlots = 4;
constexpr int ModelCodeOffset = 44;
constexpr int DescriptionInRecord = 7;
constexpr int DescriptionInInformationReply = 2;

// The array must already reach past the value's last byte: nothing is checked or enlarged here.
// The same holds for putUInt32.
void putUInt16(QByteArray &bytes, int pos, quint16 value)
{
    qToLittleEndian(value, bytes.data() + pos);
}

void putUInt32(QByteArray &bytes, int pos, quint32 value)
{
    qToLittleEndian(value, bytes.data() + pos);
}
} // namespace

QByteArray discoveryPayload()
{
    return QByteArrayLiteral("?OVIX?");
}

QByteArray encodeDatagram(const Header &header, const QByteArray &payload)
{
    QByteArray bytes(HeaderSize, '\0');
    bytes[0] = 1;
    // The lowest bit carries idGiven and the type sits above it: type 3 with a given id becomes 7,
    // without one 6.
    bytes[1] = char((header.messageType << 1) | (header.idGiven ? 1 : 0));
    putUInt32(bytes, 2, header.id);
    putUInt32(bytes, 6, header.payloadLength);
    putUInt16(bytes, 10, header.packetIndex);
    return bytes + payload;
}

QByteArray encodeMessage(quint8 messageType, quint32 id, bool idGiven, const QByteArray &payload)
{
    Header header;
    header.messageType = messageType;
    header.idGiven = idGiven;
    header.id = id;
    header.payloadLength = quint32(payload.size());
    return encodeDatagram(header, payload);
}

Datagram decodeDatagram(const QByteArray &bytes)
{
    Datagram datagram;
    // A keep-alive answer is known by its length alone and has no header to decode, so this test
    // comes before the header is read.
    if (bytes.size() == KeepAliveAnswerSize) {
        datagram.kind = Datagram::KeepAliveAnswer;
        return datagram;
    }
    if (bytes.size() < HeaderSize)
        return datagram;
    Header &header = datagram.header;
    header.messageType = quint8(bytes[1]) >> 1;
    header.idGiven = (quint8(bytes[1]) & 1) != 0;
    header.id = myutils::readUInt32(bytes, 2);
    header.payloadLength = myutils::readUInt32(bytes, 6);
    header.packetIndex = myutils::readUInt16(bytes, 10);
    // The size check above keeps the subtraction from going negative, which the unsigned cast
    // would turn into a huge limit. Bytes beyond the announced length are left out of the payload.
    if (header.payloadLength > quint32(bytes.size() - HeaderSize))
        return datagram; // cut short: the rest of the announced payload is not there
    datagram.payload = bytes.mid(HeaderSize, int(header.payloadLength));
    datagram.kind = Datagram::Message;
    return datagram;
}

// --- instrument description ----------------------------------------------------------------

quint8 DeviceDescription::samplingVariant() const
{
    // The number picks the group and the flag the variant within it: 153 gives 0 whatever the
    // flag, 160 with flag 0 gives 1, and 165 with a nonzero flag gives 4.
    if (hardwareNumber < 154)
        return 0;
    if (hardwareNumber <= 164)
        return variantFlag == 0 ? 1 : 2;
    return variantFlag == 0 ? 3 : 4;
}

QString DeviceDescription::modelText() const
{
    static const char *const models[] = {"Tx2", "Tx1", "Tx0", "Tx0+"};
    return modelCode < 4 ? QString::fromLatin1(models[modelCode]) : QStringLiteral("---");
}

QString DeviceDescription::wavelengthText() const
{
    QStringList parts;
    for (short nm : wavelengths)
        parts << QString::number(nm);
    return parts.join(QLatin1Char('/'));
}

std::optional<DeviceDescription> decodeDeviceDescription(const QByteArray &bytes, int offset)
{
    if (offset < 0 || bytes.size() - offset < DeviceDescriptionSize)
        return std::nullopt;
    const QByteArray d = bytes.mid(offset, DeviceDescriptionSize);
    DeviceDescription description;
    description.variantFlag = quint8(d[0]);
    description.serialNumber = myutils::readUInt32(d, 1);
    description.hardwareNumber = myutils::readUInt16(d, 7);
    QByteArray name = d.mid(NameOffset, NameSize);
    // A name that fills all 14 bytes has no terminating zero and is kept whole.
    const int end = name.indexOf('\0');
    if (end >= 0)
        name.truncate(end);
    description.name = QString::fromUtf8(name);
    for (int slot = 0; slot < WavelengthSlots; ++slot) {
        const quint16 nm = myutils::readUInt16(d, WavelengthOffset + 2 * slot);
        // An empty slot is skipped in both lists, which keeps them parallel: with slots 1310, 0,
        // 1550 the second wavelength still gets the code of the third slot. BuildParameterCommand
        // relies on this when it looks up a code by wavelength index.
        if (nm == 0)
            continue;
        description.wavelengths << short(nm);
        description.waveCodes << quint8(d[WaveCodeOffset + slot]);
    }
    description.modelCode = quint8(d[ModelCodeOffset]);
    return description;
}

QByteArray encodeDeviceDescription(const DeviceDescription &description)
{
    QByteArray d(DeviceDescriptionSize, '\0');
    d[0] = char(description.variantFlag);
    putUInt32(d, 1, description.serialNumber);
    putUInt16(d, 7, description.hardwareNumber);
    // The limit counts UTF-8 bytes, not characters. The replacement is as long as what it
    // replaces, so the fields behind the name do not shift.
    const QByteArray name = description.name.toUtf8().left(NameSize);
    d.replace(NameOffset, name.size(), name);
    // Slots beyond the list stay zero, which the decoder reads as empty.
    for (int slot = 0; slot < WavelengthSlots && slot < description.wavelengths.size(); ++slot) {
        putUInt16(d, WavelengthOffset + 2 * slot, quint16(description.wavelengths[slot]));
        if (slot < description.waveCodes.size())
            d[WaveCodeOffset + slot] = char(description.waveCodes[slot]);
    }
    d[ModelCodeOffset] = char(description.modelCode);
    return d;
}

QString DeviceInfoRecord::busyText() const
{
    return QStringLiteral("Прибор управляется с ПК ip:%1.%2.%3.%4 порт:%5")
        .arg(controllerAddress[0])
        .arg(controllerAddress[1])
        .arg(controllerAddress[2])
        .arg(controllerAddress[3])
        .arg(port);
}

std::optional<DeviceInfoRecord> decodeDeviceInfoRecord(const QByteArray &payload)
{
    if (payload.size() != DeviceInfoRecordSize)
        return std::nullopt;
    DeviceInfoRecord record;
    record.controlledElsewhere = (quint8(payload[0]) & 1) != 0;
    for (int i = 0; i < 4; ++i)
        record.controllerAddress[i] = quint8(payload[1 + i]);
    record.port = myutils::readUInt16(payload, 5);
    // Dereferenced without a test, so DeviceInfoRecordSize must leave room for a whole description
    // after the seven leading bytes.
    record.description = *decodeDeviceDescription(payload, DescriptionInRecord);
    return record;
}

QByteArray encodeDeviceInfoRecord(const DeviceInfoRecord &record)
{
    QByteArray bytes(DescriptionInRecord, '\0');
    bytes[0] = record.controlledElsewhere ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        bytes[1 + i] = char(record.controllerAddress[i]);
    putUInt16(bytes, 5, record.port);
    return bytes + encodeDeviceDescription(record.description);
}

// --- connect ---------------------------------------------------------------------------------

std::optional<ConnectReply> decodeConnectReply(const QByteArray &payload)
{
    if (payload.size() != 4)
        return std::nullopt;
    ConnectReply reply;
    reply.accepted = payload[0] == 0;
    reply.largestDatagram = myutils::readUInt16(payload, 2);
    return reply;
}

bool isReceivableDatagramSize(quint16 largestDatagram)
{
    // Levels take two bytes, so an odd payload would split one between packets. Computing in int
    // lets a size below HeaderSize come out negative and be refused.
    const int payload = int(largestDatagram) - HeaderSize;
    return payload >= 2 && payload % 2 == 0 && largestDatagram <= ReceiveBufferSize;
}

// --- commands ----------------------------------------------------------------------------------

QByteArray SimpleCommand::encode() const
{
    return QByteArray(1, letter) + QByteArray(1, '\0');
}

QByteArray ParameterCommand::encode() const
{
    QByteArray bytes("f", 1);
    bytes += '\0';
    bytes += char(waveCode);
    bytes += char(averagingIndex);
    // Range and pulse travel as index plus one, so index 0 is sent as 1; averaging and resolution
    // go unchanged.
    bytes += char(rangeIndex + 1);
    bytes += char(pulseIndex + 1);
    bytes += char(resolutionIndex);
    return bytes;
}

std::optional<ParameterCommand> ParameterCommand::decode(const QByteArray &payload)
{
    // A zero range or pulse byte has no index, since taking one off would fall below 0.
    if (payload.size() < 7 || !isReplyTo(payload, 'f') || payload[4] == 0 || payload[5] == 0)
        return std::nullopt;
    ParameterCommand command;
    command.waveCode = quint8(payload[2]);
    command.averagingIndex = quint8(payload[3]);
    command.rangeIndex = quint8(payload[4]) - 1;
    command.pulseIndex = quint8(payload[5]) - 1;
    command.resolutionIndex = quint8(payload[6]);
    return command;
}

bool isReplyTo(const QByteArray &payload, char letter)
{
    return payload.size() >= 2 && payload[0] == letter && payload[1] == 0;
}

std::optional<DeviceDescription> decodeInformationReply(const QByteArray &payload)
{
    if (payload.isEmpty() || payload[0] != 'h')
        return std::nullopt;
    return decodeDeviceDescription(payload, DescriptionInInformationReply);
}

std::optional<bool> decodeActiveFibreReply(const QByteArray &payload)
{
    if (payload.size() < 3 || !isReplyTo(payload, 'g'))
        return std::nullopt;
    // A zero byte yields true, on which StartMeasurement ends with FiberIsActive. That caller
    // dereferences the result untested, because exchange has already required the letter and 3
    // bytes; the two conditions must stay in step.
    return payload[2] == 0;
}

std::optional<quint32> decodeParameterReply(const QByteArray &payload)
{
    if (payload.size() < 6 || !isReplyTo(payload, 'f'))
        return std::nullopt;
    return myutils::readUInt32(payload, 2);
}

std::optional<int> decodeQualityReply(const QByteArray &payload)
{
    if (payload.size() < 3 || !isReplyTo(payload, 'i'))
        return std::nullopt;
    return int(qint8(payload[2])); // a signed byte: 0xFF is -1, "unknown"
}

// --- block transfer -------------------------------------------------------------------------------

std::optional<BlockLayout> BlockLayout::make(quint32 points, int largestPayload)
{
    // The bound on points also keeps the later conversions to int in range, and a zero payload
    // size must not reach the division below.
    if (points == 0 || points > MaxPointsPerBlock || largestPayload < 2 || largestPayload % 2 != 0)
        return std::nullopt;
    const qint64 bytes = 2 * qint64(points);
    // Rounds up: 1000 points are 2000 bytes, which at 600 bytes a packet need 4 packets, the last
    // holding 200. An exact multiple such as 1800 bytes gives 3, with a full last one.
    const qint64 packets = (bytes + largestPayload - 1) / largestPayload;
    if (packets > MaxPacketsPerBlock)
        return std::nullopt;
    BlockLayout layout;
    layout.points = points;
    layout.largestPayload = largestPayload;
    layout.packets = int(packets);
    layout.lastPacketBytes = int(bytes - (packets - 1) * largestPayload);
    return layout;
}

// Every packet starts as missing, so the bitmap of a freshly reset map asks for the whole block,
// as askAgain does for the next one.
void PacketMap::reset(int packets)
{
    m_missing.fill(true, qMax(0, packets));
    m_received = 0;
}

bool PacketMap::markReceived(int index)
{
    // A repeated packet is not counted again; otherwise the block could seem complete with others
    // still missing.
    if (!isMissing(index))
        return false;
    m_missing[index] = false;
    ++m_received;
    return true;
}

// The bitmap then has no bit set, which is the form of an acknowledgement. ReceiveDataPacket uses
// this when a finished block is sent again.
void PacketMap::markAllReceived()
{
    m_missing.fill(false);
    m_received = m_missing.size();
}

QByteArray PacketMap::bitmap() const
{
    return bitmapOf(m_missing);
}

QByteArray PacketMap::bitmapOf(const QVector<bool> &missing)
{
    // A set bit means missing, lowest bit first: of 10 packets with 0 and 9 missing, the two bytes
    // are 0x01 and 0x02.
    QByteArray bytes((missing.size() + 7) / 8, '\0');
    for (int i = 0; i < missing.size(); ++i) {
        if (missing[i])
            bytes[i / 8] = char(quint8(bytes[i / 8]) | (1u << (i % 8)));
    }
    return bytes;
}

std::optional<std::pair<QString, quint16>> parseAddressPort(const QString &text)
{
    // Splitting at the last colon leaves earlier ones in the address. A missing colon or an empty
    // address part is refused by the next test; the address itself is not examined.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return std::make_pair(text.left(colon).trimmed(), quint16(port));
}

std::pair<QString, quint16> discoveryTarget()
{
    const QString text = qEnvironmentVariable(DiscoveryTargetVariable);
    // An unset or empty variable falls through to the defaults without a warning.
    if (!text.isEmpty()) {
        if (const auto parsed = parseAddressPort(text))
            return *parsed;
        qWarning("%s is not address:port; using the broadcast address", DiscoveryTargetVariable);
    }
    return {QString::fromLatin1(DefaultDiscoveryAddress), DefaultDiscoveryPort};
}

} // namespace UdpProtocol
