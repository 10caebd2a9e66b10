// Any bytes through the .tzk reader: no crash, no hang, and nothing kept beyond the format's
// bounds. A file the reader accepts must also write, read back to the same trace, and write
// the same bytes again.
#include "document/TzkMath.h"
#include "document/TzkReader.h"
#include "document/TzkWriter.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace
{

constexpr size_t smallestSegment = 13; ///< start, end, coefficient and the name's NUL

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const TzkReadResult result = TzkReader::parse(bytes);
    const TzkTraceData &trace = result.data;

    check(trace.samples.size() <= TzkTraceData::maximumSamples);
    check(trace.samplesB.size() <= TzkTraceData::maximumSamples);
    check(trace.segments.size() <= 1 || size_t(trace.segments.size()) * smallestSegment <= size);

    if (result.ok()) {
        check(trace.samples.size() >= TzkTraceData::minimumSamples);
        check(TzkMath::segmentsAreSound(trace.segments, trace.samples.size()));
        const QByteArray written = TzkWriter::write(trace);
        const TzkReadResult again = TzkReader::parse(written);
        check(again.ok());
        check(again.data.samples == trace.samples);
        check(again.data.samplesB == trace.samplesB);
        if (trace.segments.isEmpty() && TzkWriter::versionOf(trace) == '1') {
            // Written as V1.1, a trace without segments reads back with one of its coefficient.
            check(again.data.segments.size() == 1);
            check(again.data.segments.first().coefficient == trace.shortening);
        } else {
            check(again.data.segments.size() == trace.segments.size());
            for (int i = 0; i < trace.segments.size(); ++i)
                check(again.data.segments.at(i).coefficient == trace.segments.at(i).coefficient);
        }
        check(TzkWriter::write(again.data) == written);
    }
    return 0;
}
