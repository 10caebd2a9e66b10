// Any bytes through the .tzk reader: no crash, no hang, and nothing kept beyond the format's
// bounds. A file the reader accepts must also write, read back to the same trace, and write
// the same bytes again; then it goes through what its window does with it: the document, its
// information texts, distances and the arithmetic of painting at views drawn from the input.
#include "FuzzSupport.h"

#include "document/TzkMath.h"
#include "document/TzkReader.h"
#include "document/TzkWriter.h"
#include "document/Tzkfile.h"
#include "plotting/TzkTracePainter.h"

using FuzzSupport::check;

namespace
{

constexpr size_t smallestSegment = 13; ///< start, end, coefficient and the name's NUL

void checkPainting(const Tzkfile &trace, FuzzSupport::Draw &draw)
{
    for (int view = 0; view < 4; ++view) {
        const int width = int(draw.below(3000));
        const int height = int(draw.below(2000));
        const double zoomX = 1.0 + draw.below(1000) / 10.0;
        const double zoomY = 1.0 + draw.below(320) / 10.0;
        const int scrollX = int(draw.below(1u << 20));
        const int scrollY = int(draw.below(1u << 16));
        TracePlotParams params;
        params.area = QSize(width, height);
        params.x = {zoomX, scrollX};
        params.y = {zoomY, scrollY};
        params.logarithmic = view >= 2;
        TzkTracePainter::Result scales;
        const TraceColumnList columns = TzkTracePainter(trace, params).traceColumns(view % 2, height, scales);
        check(columns.isEmpty() || columns.size() == width - 30);
        const int x = int(draw.below(unsigned(qMax(width, 1))));
        const int sample = trace.screenToSample(x, width - 30, zoomX, scrollX);
        check(sample >= 0 && sample <= trace.sampleCount());
        trace.distanceText(x, width - 30, zoomX, scrollX);
    }
}

void checkDocument(const QByteArray &bytes, FuzzSupport::Draw &draw)
{
    Tzkfile trace(nullptr);
    check(trace.read(bytes, QStringLiteral("/traces/fuzz.tzk")).ok());
    for (int item = 0; item < Tzkfile::infoCaptionCount; ++item) {
        trace.infoValue(item);
        trace.infoCaption(item);
    }
    double previous = 0.0;
    for (int sample = 0; sample <= trace.sampleCount(); sample += qMax(1, trace.sampleCount() / 64)) {
        const double distance = trace.sampleToDistance(sample);
        check(distance >= previous); // distances grow along the trace
        previous = distance;
    }
    checkPainting(trace, draw);
    check(TzkReader::parse(trace.toByteArray()).ok());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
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
        FuzzSupport::Draw draw(data, size);
        checkDocument(bytes, draw);
    }
    return 0;
}
