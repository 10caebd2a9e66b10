/*
 * Builds the request bytes for the serial and HID instruments, gathers the replies from separate
 * reads and decodes them into an Identity. A ReplyShape ties the two directions together:
 * ReplyCollector uses it to decide which reads belong to the awaited reply, and the decoders of
 * serial replies test the same shape before they read any field. The byte readers and offset
 * constants at the top do no bounds checks of their own, so each decoder has to establish the
 * length first. For type 1 the identity is finished in two steps, decodeIdentity1 and then
 * applyOptions. Apart from the collector's buffer and byte count, nothing keeps state.
 */
#include "instrument/protocol/UsbProtocol.h"

#include "instrument/protocol/UdpProtocol.h"

#include <QtEndian>

namespace UsbProtocol
{

namespace
{

// The cast to unsigned matters where char is signed: the byte 0xAA would otherwise widen to -86
// instead of 170. The position must already be known to lie inside the bytes.
quint8 byteAt(const QByteArray &bytes, int pos)
{
    return quint8(bytes[pos]);
}

// Least significant byte first, from any alignment: the bytes 0x1E 0x05 give 0x051E, which is
// 1310.
quint16 uint16At(const QByteArray &bytes, int pos)
{
    return qFromLittleEndian<quint16>(bytes.constData() + pos);
}

quint32 uint32At(const QByteArray &bytes, int pos)
{
    return qFromLittleEndian<quint32>(bytes.constData() + pos);
}

/// A text field: UTF-8 up to its first 0 byte or the end of the field.
QString textField(const QByteArray &bytes, int pos, int size)
{
    const QByteArray field = bytes.mid(pos, size);
    // A name that fills its whole field has no 0 byte, so -1 here means the full field is text.
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

// Type 1 identity reply.
constexpr int Id1SerialAt = 4;
constexpr int Id1NameAt = 11;
constexpr int Id1NameSize = 13;
constexpr int Id1CountAt = 24;
constexpr int Id1WavelengthAt = 25;
constexpr int Id1ModelAt = 38;
constexpr int Id1CalibrationAt = 40;
// One past the last field read, the calibration byte at 40. A field added behind it must raise
// this size, because decodeIdentity1 checks nothing else before reading.
constexpr int Id1Size = 41;

// Type 3 identity reply.
constexpr int Id3SerialAt = 3;
constexpr int Id3NameAt = 10;
constexpr int Id3NameSize = 13;
constexpr int Id3CountAt = 23;
constexpr int Id3WavelengthAt = 24;
constexpr int Id3ModelAt = 37;
constexpr int Id3Size = 38;

// Type 2: 'h', one byte, the description.
constexpr int Id2DescriptionAt = 2;
// 2 + 45 = 47 bytes.
constexpr int Id2Size = Id2DescriptionAt + UdpProtocol::DeviceDescriptionSize;

// Type 4 identity report; L is the name length in byte 8.
constexpr int HidSerialAt = 2;
constexpr int HidNameLengthAt = 8;
constexpr int HidNameAt = 9;
// This offset and the two below are added to the name length. With a 5-byte name the count is at
// 15, the wavelength at 16 and 17 and the model at 29.
constexpr int HidCountAfterName = 10;
constexpr int HidWavelengthAfterName = 11;
constexpr int HidModelAfterName = 24;

constexpr int OptionsSize = 5;
constexpr int CalibrationRequestSize = 15;

} // namespace

int serialDeviceType(quint16 vendor, quint16 product)
{
    if (vendor != SerialVendor)
        return NoDevice;
    switch (product) {
    case 2:
        return UsbCdc;
    case 3:
        return OtdrCdc;
    case 4:
        return UsbCdcH;
    default:
        return NoDevice;
    }
}

QByteArray request(std::initializer_list<quint8> bytes, int size)
{
    // The larger of the two sizes is taken so that a list longer than size is sent whole and the
    // loop below never writes past the end.
    QByteArray r(qMax(size, int(bytes.size())), '\0');
    int i = 0;
    for (quint8 b : bytes)
        r[i++] = char(b);
    return r;
}

QByteArray identityRequest(int deviceType)
{
    switch (deviceType) {
    case UsbCdc:
        return request({Lead1, 'E'});
    case OtdrCdc:
        return request({'h'});
    case UsbCdcH:
        return request({Lead3, 0x04});
    default:
        return {};
    }
}

QByteArray optionsRequest()
{
    return request({Lead1, 'q'});
}

QByteArray calibrationRequest()
{
    // The explicit size replaces the default of 10, so 12 zeros follow the three named bytes.
    return request({Lead1, 'W', 0}, CalibrationRequestSize);
}

QByteArray serviceRequest(int deviceType, int hidOutputLength)
{
    switch (deviceType) {
    case UsbCdc:
        // Sizes are given here and for type 3 because these commands go out without the usual
        // padding to 10 bytes.
        return request({Lead1, 'M', 0, 0}, 4);
    case UsbCdcH:
        return request({Lead3, 0x02}, 2);
    case Hid:
        return hidReport(hidOutputLength, HidServiceCommand);
    default:
        return {};
    }
}

QByteArray hidReport(int outputLength, quint8 command, std::initializer_list<quint8> parameters)
{
    // Two bytes are taken by the report id and the command. An output length of 0, the default in
    // serviceRequest, therefore gives an empty result rather than a write out of range.
    if (outputLength < 2 + int(parameters.size()))
        return {};
    QByteArray report(outputLength, '\0');
    report[1] = char(command);
    int i = 2;
    for (quint8 b : parameters)
        report[i++] = char(b);
    return report;
}

bool ReplyShape::mayBecome(const QByteArray &bytes) const
{
    // Only the bytes both sides have are compared. For the prefix 0x13 'E' 0, a first read of 0x13
    // alone still fits, while 0x13 'q' does not; an empty buffer always fits.
    const int n = qMin(bytes.size(), prefix.size());
    return bytes.left(n) == prefix.left(n);
}

bool ReplyCollector::add(const QByteArray &chunk)
{
    if (isComplete() || isExhausted() || chunk.isEmpty())
        return isComplete();
    // Counted before the prefix is looked at, so dropped reads also use up the limit and a stream
    // of unrelated data cannot keep the collector waiting forever.
    m_received += chunk.size();
    if (isExhausted()) {
        m_buffer.clear();
        return false;
    }
    m_buffer += chunk;
    // Tests the joined buffer, not the chunk, since a reply may be split inside its prefix. On a
    // mismatch everything gathered goes, including the earlier part; once the full prefix has
    // matched, later reads cannot cause this.
    if (!m_shape.mayBecome(m_buffer))
        m_buffer.clear();
    return isComplete();
}

ReplyShape identityReplyShape(int deviceType)
{
    switch (deviceType) {
    case UsbCdc:
        // The size of 3 keeps request() from padding the prefix to 10 bytes, which would demand
        // zeros where the serial number and other fields stand.
        return {request({Lead1, 'E', 0}, 3), Id1Size};
    case OtdrCdc:
        return {QByteArray("h"), Id2Size};
    case UsbCdcH:
        return {request({Lead3}, 1), Id3Size};
    default:
        return {};
    }
}

ReplyShape optionsReplyShape()
{
    return {request({Lead1, 'q'}, 2), OptionsSize};
}

ReplyShape calibrationReplyShape()
{
    // All four bytes are prefix, so a reply with any other fourth byte never completes this shape.
    return {request({Lead1, 'W', 0, CalibrationConfirmed}, 4), 4};
}

QString modelText(int code)
{
    static const char *const models[] = {"Tx2", "Tx1", "Tx0", "Tx0+"};
    return code >= 0 && code < 4 ? QString::fromLatin1(models[code]) : QStringLiteral("---");
}

std::optional<Identity> decodeIdentity1(const QByteArray &reply)
{
    if (!identityReplyShape(UsbCdc).isComplete(reply))
        return std::nullopt;
    Identity id;
    id.deviceType = UsbCdc;
    // Read as signed, unlike types 3 and 4: four 0xFF bytes give "-1" here but "4294967295" there.
    id.serial = QString::number(qint32(uint32At(reply, Id1SerialAt)));
    id.name = textField(reply, Id1NameAt, Id1NameSize);
    id.wavelengthCount = byteAt(reply, Id1CountAt);
    id.wavelength = qint16(uint16At(reply, Id1WavelengthAt));
    id.model = modelText(byteAt(reply, Id1ModelAt));
    id.calibrated = byteAt(reply, Id1CalibrationAt) == CalibratedMark;
    return id;
}

std::optional<Options> decodeOptions(const QByteArray &reply)
{
    if (!optionsReplyShape().isComplete(reply))
        return std::nullopt;
    Options options;
    // The byte is compared as signed, so 2 to 127 mean extended ranges, while 0, 1 and everything
    // from 0x80 up do not.
    options.extendedRange = qint8(reply[4]) > 1;
    options.samplingVariant = options.extendedRange ? 1 : 0;
    return options;
}

void applyOptions(Identity &identity, const std::optional<Options> &options)
{
    // The mere arrival of an options reply sets both flags; its content decides only the range and
    // the sampling variant.
    identity.optionsReply = options.has_value();
    identity.highResolution = options.has_value();
    identity.extendedRange = options && options->extendedRange;
    identity.samplingVariant = options ? options->samplingVariant : 0;
    identity.twoWavelengthModule = 0;
    // Meant to run once per decoded identity: the count of 2 is overwritten with 5, so a second
    // call would no longer recognise the module and would leave twoWavelengthModule at 0.
    if (options && identity.wavelengthCount == 2) {
        identity.twoWavelengthModule = 1;
        identity.wavelengthCount = 5;
    }
}

std::optional<Identity> decodeIdentity2(const QByteArray &reply)
{
    if (!identityReplyShape(OtdrCdc).isComplete(reply))
        return std::nullopt;
    const auto description = UdpProtocol::decodeDeviceDescription(reply, Id2DescriptionAt);
    if (!description)
        return std::nullopt;
    Identity id;
    id.deviceType = OtdrCdc;
    id.serial = description->serialText();
    id.name = description->name;
    id.wavelengths = description->wavelengths;
    id.waveCodes = description->waveCodes;
    id.wavelengthCount = quint16(id.wavelengths.size());
    id.wavelength = description->wavelength();
    id.model = description->modelText();
    const quint16 h = description->hardwareNumber;
    id.extendedRange = description->extendedRanges();
    id.samplingVariant = description->samplingVariant();
    // A higher threshold than the one for extended ranges: hardware number 140 has extended ranges
    // but not high resolution, 161 has both.
    id.highResolution = h > 160;
    return id;
}

std::optional<Identity> decodeIdentity3(const QByteArray &reply)
{
    if (!identityReplyShape(UsbCdcH).isComplete(reply))
        return std::nullopt;
    Identity id;
    id.deviceType = UsbCdcH;
    id.serial = QString::number(uint32At(reply, Id3SerialAt));
    id.name = textField(reply, Id3NameAt, Id3NameSize);
    id.wavelengthCount = byteAt(reply, Id3CountAt);
    id.wavelength = qint16(uint16At(reply, Id3WavelengthAt));
    id.model = modelText(byteAt(reply, Id3ModelAt));
    return id;
}

std::optional<Identity> decodeHidIdentity(const QByteArray &report)
{
    // Checked in two steps because the length needed depends on a byte of the report itself. The
    // name length must be readable before the second check can use it; with a 5-byte name that
    // check asks for at least 30 bytes.
    if (report.size() <= HidNameLengthAt)
        return std::nullopt;
    const int nameLength = byteAt(report, HidNameLengthAt);
    if (report.size() <= HidModelAfterName + nameLength)
        return std::nullopt; // the name would run past the fields that follow it
    Identity id;
    id.deviceType = Hid;
    id.serial = QString::number(uint32At(report, HidSerialAt));
    id.name = textField(report, HidNameAt, nameLength);
    id.wavelengthCount = byteAt(report, HidCountAfterName + nameLength);
    id.wavelength = qint16(uint16At(report, HidWavelengthAfterName + nameLength));
    const int model = byteAt(report, HidModelAfterName + nameLength);
    // The HID instruments know three models; another code names none.
    id.model = model <= 2 ? modelText(model) : QString();
    return id;
}

bool isCalibrationConfirmed(const QByteArray &reply)
{
    return calibrationReplyShape().isComplete(reply);
}

int measurementWaveCode(const Identity &identity, int wavelengthIndex)
{
    switch (identity.deviceType) {
    case OtdrCdc:
        // The index comes from the caller's wavelength choice and is checked against waveCodes
        // itself, the list that is read.
        return wavelengthIndex >= 0 && wavelengthIndex < identity.waveCodes.size()
                   ? identity.waveCodes[wavelengthIndex]
                   : 0;
    case UsbCdc:
        return identity.wavelength == 1625 ? 0 : 1;
    default:
        return 0;
    }
}

} // namespace UsbProtocol
