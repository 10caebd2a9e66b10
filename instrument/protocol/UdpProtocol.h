#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <optional>

// The UDP protocol of network instruments: datagram framing, the instrument description, the
// command and reply bytes, the layout of a measurement block in packets and the bit map of lost
// packets. Pure values and functions on bytes (QtCore only), usable on any thread. Everything
// that comes from the network is checked here before the worker uses it: a decoder answers
// std::nullopt for a datagram that is too short or inconsistent, never reads past its end.
namespace UdpProtocol
{

constexpr int HeaderSize = 12;
constexpr int KeepAliveAnswerSize = 4; ///< a datagram of exactly 4 bytes, no header
constexpr int DeviceDescriptionSize = 45;
constexpr int DeviceInfoRecordSize = 52; ///< payload of a discovery or take-over reply
constexpr int ReceiveBufferSize = 32768; ///< largest datagram the worker reads
constexpr quint16 DefaultDiscoveryPort = 50006;
const char *const DefaultDiscoveryAddress = "255.255.255.255";
/// Environment variable with the discovery target as "address:port".
const char *const DiscoveryTargetVariable = "OVIX_UDP_DISCOVERY";
/// Bounds on what an instrument may announce for one block.
constexpr quint32 MaxPointsPerBlock = 1u << 20;
constexpr int MaxPacketsPerBlock = 65536; ///< the packet index is 16-bit

enum MessageType : quint8 {
    DiscoveryMessage = 0,
    ConnectMessage = 1,
    TakeOverMessage = 2,
    KeepAliveMessage = 5,
    CommandMessage = 100,
    DisconnectMessage = 127
};

/// The 6 characters of a discovery message.
QByteArray discoveryPayload();

struct Header {
    quint8 messageType = 0;
    bool idGiven = false; ///< false when the id is random
    quint32 id = 0;       ///< block id on data packets
    quint32 payloadLength = 0;
    quint16 packetIndex = 0;
};

/// Header and payload as one datagram.
QByteArray encodeDatagram(const Header &header, const QByteArray &payload);
/// A message of the worker: the header's length field is the payload's size, packet index 0.
QByteArray encodeMessage(quint8 messageType, quint32 id, bool idGiven, const QByteArray &payload);

struct Datagram {
    enum Kind {
        Malformed,       ///< shorter than a header (but not 4 bytes), or cut short
        KeepAliveAnswer, ///< exactly 4 bytes
        Message
    };
    Kind kind = Malformed;
    Header header;
    QByteArray payload; ///< exactly header.payloadLength bytes of a Message
};

/// Classifies a received datagram. A header that announces more payload than the datagram holds
/// makes it Malformed; bytes beyond the announced length are not part of the payload.
Datagram decodeDatagram(const QByteArray &bytes);

// --- instrument description ----------------------------------------------------------------

/// The 45-byte description of an instrument (also sent by USB device type 2).
struct DeviceDescription {
    quint8 variantFlag = 0;
    quint32 serialNumber = 0;
    quint16 hardwareNumber = 0;
    QString name;                   ///< UTF-8 up to the first 0 byte
    QList<short> wavelengths;       ///< nm, the non-zero ones in order
    QList<unsigned char> waveCodes; ///< the code at the same position as each listed wavelength
    quint8 modelCode = 0;

    bool extendedRanges() const { return hardwareNumber > 128; }
    /// 0 to 4, from the hardware number and the variant flag.
    quint8 samplingVariant() const;
    QString serialText() const { return QString::number(serialNumber); }
    /// "Tx2", "Tx1", "Tx0", "Tx0+" for codes 0 to 3, "---" otherwise.
    QString modelText() const;
    /// The first listed wavelength, 0 when there is none.
    short wavelength() const { return wavelengths.isEmpty() ? short(0) : wavelengths.first(); }
    /// "1310/1550/1625".
    QString wavelengthText() const;
};

/// Reads a description at offset; nullopt when fewer than 45 bytes follow it.
std::optional<DeviceDescription> decodeDeviceDescription(const QByteArray &bytes, int offset);

struct DeviceInfoRecord {
    bool controlledElsewhere = false;
    std::array<quint8, 4> controllerAddress{}; ///< IPv4 of the controlling computer, written order
    quint16 port = 0;                          ///< the instrument's listed port
    DeviceDescription description;

    /// The text shown when another computer controls the instrument (not translated).
    QString busyText() const;
};

/// A discovery or take-over reply payload; nullopt unless it is exactly 52 bytes.
std::optional<DeviceInfoRecord> decodeDeviceInfoRecord(const QByteArray &payload);
/// The 52-byte payload of a record (the simulated instruments send it).
QByteArray encodeDeviceInfoRecord(const DeviceInfoRecord &record);
QByteArray encodeDeviceDescription(const DeviceDescription &description);

// --- connect ---------------------------------------------------------------------------------

struct ConnectReply {
    bool accepted = false;
    quint16 largestDatagram = 0; ///< bytes, header included
    /// Largest payload per data packet; 0 when the datagram size leaves no room for a level.
    quint16 largestPayload() const
    {
        return largestDatagram > HeaderSize + 1 ? largestDatagram - HeaderSize : 0;
    }
};
/// nullopt unless the payload has exactly 4 bytes.
std::optional<ConnectReply> decodeConnectReply(const QByteArray &payload);
/// Whether the worker can take data packets of this largest datagram size (header included):
/// room for one level, whole levels per packet (an odd payload would split a level between two
/// packets) and no larger than the receive buffer, which would cut every full packet short.
bool isReceivableDatagramSize(quint16 largestDatagram);

// --- commands (type 100: a letter, then 0, then the arguments) -------------------------------

struct SimpleCommand {
    char letter = 0;
    QByteArray encode() const;
};
inline SimpleCommand informationCommand()
{
    return {'h'};
}
inline SimpleCommand activeFibreCommand()
{
    return {'g'};
}
inline SimpleCommand qualityCommand()
{
    return {'i'};
}
inline SimpleCommand startCommand()
{
    return {'d'};
}
inline SimpleCommand stopCommand()
{
    return {'e'};
}

struct ParameterCommand {
    quint8 waveCode = 0;
    quint8 averagingIndex = 0;
    quint8 rangeIndex = 0; ///< choice index; sent plus one
    quint8 pulseIndex = 0; ///< choice index; sent plus one
    quint8 resolutionIndex = 0;
    QByteArray encode() const; ///< 7 bytes
    static std::optional<ParameterCommand> decode(const QByteArray &payload);
};

/// Whether the payload begins with the letter and 0 (the form of every command reply but 'h').
bool isReplyTo(const QByteArray &payload, char letter);
/// 'h' reply: 'h', one byte, the description.
std::optional<DeviceDescription> decodeInformationReply(const QByteArray &payload);
/// 'g' reply: true when there is light on the fibre.
std::optional<bool> decodeActiveFibreReply(const QByteArray &payload);
/// 'f' reply: points per block.
std::optional<quint32> decodeParameterReply(const QByteArray &payload);
/// 'i' reply: the quality byte, signed (-1, sent as 0xFF, is "unknown").
std::optional<int> decodeQualityReply(const QByteArray &payload);

// --- block transfer -----------------------------------------------------------------------------

/// How one block of levels travels in packets: every packet but the last holds the largest
/// payload, the last the rest. A block whose size is not a multiple of the largest payload has
/// one more, shorter packet.
struct BlockLayout {
    quint32 points = 0;
    int largestPayload = 0; ///< bytes
    int packets = 0;
    int lastPacketBytes = 0;

    /// nullopt for zero points, more points than MaxPointsPerBlock, a payload below 2 bytes or
    /// of an odd size (levels would straddle packets) or more packets than a 16-bit index counts.
    static std::optional<BlockLayout> make(quint32 points, int largestPayload);
    int packetBytes(int index) const { return index == packets - 1 ? lastPacketBytes : largestPayload; }
    /// Index of the first level of a packet.
    int firstLevel(int index) const { return index * (largestPayload / 2); }
};

/// Which packets of the open block are still missing.
class PacketMap
{
public:
    void reset(int packets);
    /// True when the packet was missing until now; false for a repeat or an index outside.
    bool markReceived(int index);
    void markAllReceived();
    int packets() const { return m_missing.size(); }
    int receivedCount() const { return m_received; }
    bool complete() const { return m_received == m_missing.size(); }
    bool isMissing(int index) const { return index >= 0 && index < m_missing.size() && m_missing[index]; }
    /// One bit per packet, least significant first, set = missing; whole bytes rounded up.
    QByteArray bitmap() const;
    static QByteArray bitmapOf(const QVector<bool> &missing);

private:
    QVector<bool> m_missing;
    int m_received = 0;
};

/// Parses "address:port"; nullopt when either part is unusable.
std::optional<std::pair<QString, quint16>> parseAddressPort(const QString &text);
/// The discovery target from the environment, else 255.255.255.255 port 50006.
std::pair<QString, quint16> discoveryTarget();

} // namespace UdpProtocol
