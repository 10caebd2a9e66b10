// Any bytes through the .sor reader: no crash, no hang, and nothing kept beyond what the
// input can hold. A file the reader accepts must also write and read back.
#include "document/SorReader.h"
#include "document/SorWriter.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace
{

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

constexpr size_t smallestEvent = 43; ///< the fixed fields and a 0 byte for the comment

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessages); // the reader's debug lines would only slow the run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const SorReadResult result = SorReader::parse(bytes);
    const SorTraceData &trace = result.data;

    check(size_t(trace.samples.size()) * 2 <= size);
    check(size_t(trace.events.size()) * smallestEvent <= size);
    size_t foreignBytes = 0;
    for (const SorForeignBlock &block : trace.foreignBlocks)
        foreignBytes += size_t(block.bytes.size());
    check(foreignBytes <= size);

    if (result.ok()) {
        const SorReadResult again = SorReader::parse(SorWriter::write(trace));
        check(again.ok());
        check(again.data.samples == trace.samples);
        check(again.data.events.size() == trace.events.size());
        check(again.data.foreignBlocks.size() == trace.foreignBlocks.size());
        check(again.storedChecksum == again.computedChecksum);
    }
    return 0;
}
