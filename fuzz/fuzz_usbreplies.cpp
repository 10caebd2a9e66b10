// Feeds any bytes to the USB instruments' reply decoders: the identification replies of device
// types 1 to 4, the options and calibration replies, the reply collector (the bytes split into
// reads) and the HID report descriptor.
#include "instrument/link/HidReportDescriptor.h"
#include "instrument/protocol/UsbProtocol.h"

#include <cstdint>
#include <cstdlib>

using namespace UsbProtocol;

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void identities(const QByteArray &bytes)
{
    if (const auto id = decodeIdentity1(bytes)) {
        check(bytes.size() >= 41 && id->name.size() <= 13);
        Identity completed = *id;
        applyOptions(completed, decodeOptions(bytes));
        check(completed.wavelengthCount == id->wavelengthCount ||
              (id->wavelengthCount == 2 && completed.wavelengthCount == 5));
    }
    if (const auto id = decodeIdentity2(bytes))
        check(id->wavelengths.size() <= 4 && id->waveCodes.size() == id->wavelengths.size() &&
              id->wavelengthCount == id->wavelengths.size() && id->samplingVariant <= 4);
    if (const auto id = decodeIdentity3(bytes))
        check(bytes.size() >= 38 && id->name.size() <= 13);
    if (const auto id = decodeHidIdentity(bytes))
        check(bytes.size() > 8 && id->name.size() <= quint8(bytes[8]));
    decodeOptions(bytes);
    isCalibrationConfirmed(bytes);
}

void collected(const QByteArray &bytes)
{
    // The first byte cuts the rest into reads of that many bytes (at least one).
    if (bytes.isEmpty())
        return;
    const int step = qMax(1, int(quint8(bytes[0])));
    for (const ReplyShape &shape : {identityReplyShape(1), identityReplyShape(2), identityReplyShape(3),
                                    optionsReplyShape(), calibrationReplyShape()}) {
        ReplyCollector collector(shape);
        for (int at = 1; at < bytes.size(); at += step) {
            if (collector.add(bytes.mid(at, step)))
                break;
        }
        const QByteArray reply = collector.reply();
        check(reply.isEmpty() || (shape.isComplete(reply) && reply.size() < bytes.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    identities(bytes);
    collected(bytes);
    const HidReportLengths lengths = HidReportLengths::fromDescriptor(bytes);
    check(lengths.input >= 0 && lengths.input <= (1 << 21) + 1 && lengths.output >= 0 &&
          lengths.output <= (1 << 21) + 1);
    return 0;
}
