#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

// The USB instruments' side of the link that the device manager speaks: the request framings of
// the serial device types 1 to 3 and of the HID reports of device type 4, the identification and
// option replies, and the instrument identity they fill. Pure values and functions on bytes
// (QtCore only), usable on any thread. Every decoder checks the length of what came before it
// reads a byte: a reply too short for its fields answers std::nullopt.
namespace UsbProtocol
{

enum DeviceType {
    NoDevice = 0,
    UsbCdc = 1,  ///< serial, requests 0x13 and a letter
    OtdrCdc = 2, ///< serial, requests of a bare letter
    UsbCdcH = 3, ///< serial, requests 0x37 and a code
    Hid = 4,
    Network = 5
};

constexpr int RequestSize = 10;       ///< a request: the bytes named, then zeros
constexpr int ReadChunk = 32768;      ///< largest single read of a reply
constexpr int ReplyByteLimit = 65536; ///< bytes read while one reply is awaited, at most
constexpr quint8 Lead1 = 0x13;        ///< first byte of every type 1 request and reply
constexpr quint8 Lead3 = 0x37;        ///< first byte of every type 3 request and reply
constexpr quint8 CalibratedMark = 0x11;
constexpr quint8 CalibrationConfirmed = 0xAA;
constexpr quint16 HidVendor = 0x0000;
constexpr quint16 HidProduct = 0x0001;
constexpr quint16 SerialVendor = 0x0000;

/// The serial device type of a USB vendor and product id (products 2, 3, 4 of vendor 0), else 0.
int serialDeviceType(quint16 vendor, quint16 product);

/// A request of the given bytes padded with zeros to size.
QByteArray request(std::initializer_list<quint8> bytes, int size = RequestSize);

// --- requests ---------------------------------------------------------------------------------
QByteArray identityRequest(int deviceType); ///< empty for types without a serial identification
QByteArray optionsRequest();                ///< type 1: 0x13 'q'
QByteArray calibrationRequest();            ///< type 1: 0x13 'W' 0, 15 bytes
/// The hidden service command of a type; empty for the types that have none (2, 5, 0). For
/// type 4 the output report of the given length.
QByteArray serviceRequest(int deviceType, int hidOutputLength = 0);
/// An output report of type 4: byte 0 report id 0, byte 1 the command, then the parameters,
/// zeros to the output length. Empty when the length cannot hold them.
QByteArray hidReport(int outputLength, quint8 command, std::initializer_list<quint8> parameters = {});
constexpr quint8 HidIdentityCommand = 4;
constexpr quint8 HidServiceCommand = 2;

/// What identifies the reply to a request: its first bytes and the bytes its fields need.
struct ReplyShape {
    QByteArray prefix;
    int size = 0;
    bool isComplete(const QByteArray &bytes) const
    {
        return bytes.size() >= size && bytes.startsWith(prefix);
    }
    /// Whether bytes may still grow into the reply (they begin as the reply begins).
    bool mayBecome(const QByteArray &bytes) const;
};
ReplyShape identityReplyShape(int deviceType);

/// Gathers the reads that make up one awaited reply. A read that cannot begin or continue the
/// reply is not it and is dropped; bytes beyond ReplyByteLimit in all are not taken in.
class ReplyCollector
{
public:
    explicit ReplyCollector(ReplyShape shape) : m_shape(std::move(shape)) {}
    /// Takes one read; true once the reply is complete.
    bool add(const QByteArray &chunk);
    bool isComplete() const { return m_shape.isComplete(m_buffer); }
    /// Too many bytes have come without the reply.
    bool isExhausted() const { return m_received > ReplyByteLimit; }
    /// The reply once complete, else empty.
    QByteArray reply() const { return isComplete() ? m_buffer : QByteArray(); }

private:
    ReplyShape m_shape;
    QByteArray m_buffer;
    qint64 m_received = 0;
};
ReplyShape optionsReplyShape();
ReplyShape calibrationReplyShape();

// --- identity -----------------------------------------------------------------------------------

/// What the device manager knows of the connected instrument (USB or network); DeviceDetected
/// carries it to the main window.
struct Identity {
    int deviceType = NoDevice;
    bool extendedRange = false;
    quint8 samplingVariant = 0; ///< 0 to 4
    bool highResolution = false;
    quint8 twoWavelengthModule = 0;
    short wavelength = 0;           ///< nm
    quint16 wavelengthCount = 0;    ///< 5 marks the two-wavelength module of type 1
    QList<short> wavelengths;       ///< nm (types 2 and 5)
    QList<unsigned char> waveCodes; ///< one per listed wavelength
    QString serial;                 ///< decimal digits
    QString name;
    QString model;
    bool calibrated = false;   ///< type 1: the identity said so
    bool optionsReply = false; ///< type 1: the options request was answered
};

/// "Tx2", "Tx1", "Tx0", "Tx0+" for model codes 0 to 3, "---" for any other.
QString modelText(int code);

/// Type 1 identity reply (0x13 'E' 0, at least 41 bytes): serial number (signed), name,
/// wavelength count and wavelength, model, calibration mark.
std::optional<Identity> decodeIdentity1(const QByteArray &reply);

/// The options reply of type 1 (0x13 'q', at least 5 bytes).
struct Options {
    bool extendedRange = false;
    quint8 samplingVariant = 0;
};
std::optional<Options> decodeOptions(const QByteArray &reply);
/// Completes a type 1 identity with the options reply or its absence: the options flag, high
/// resolution, extended ranges, sampling variant, and the two-wavelength module (count 2 with
/// options becomes count 5).
void applyOptions(Identity &identity, const std::optional<Options> &options);

/// Type 2 identity reply ('h', one byte, the 45-byte description).
std::optional<Identity> decodeIdentity2(const QByteArray &reply);
/// Type 3 identity reply (0x37, at least 38 bytes).
std::optional<Identity> decodeIdentity3(const QByteArray &reply);
/// Type 4 identity input report (byte 0 the report id); nullopt when the name length does not
/// fit the report.
std::optional<Identity> decodeHidIdentity(const QByteArray &report);

/// Whether a reply confirms the calibration (0x13 'W' 0 0xAA).
bool isCalibrationConfirmed(const QByteArray &reply);

/// The wavelength code handed to a USB measurement: type 2 the code at the wavelength index
/// (0 when there is none), type 1: 0 at 1625 nm, else 1; types 3 and 4: 0.
int measurementWaveCode(const Identity &identity, int wavelengthIndex);

} // namespace UsbProtocol

Q_DECLARE_METATYPE(UsbProtocol::Identity)
