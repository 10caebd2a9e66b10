// Feeds arbitrary bytes to the printsettings.cf reader and checks that what it reads
// survives a write and a second read unchanged.
#include "printing/PrintSettings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PrintSettings first =
        PrintSettings::fromBytes(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    const QByteArray written = first.toBytes();
    const PrintSettings second = PrintSettings::fromBytes(written);
    if (second.toBytes() != written)
        std::abort();
    return 0;
}
