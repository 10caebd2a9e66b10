// Any bytes through the .sor reader: no crash, no hang, nothing kept beyond what the input
// can hold, and no accepted trace with a group index, pulse width or point count that makes
// it meaningless. A file the reader accepts must also write and read back, and then go
// through everything a window does with it: the document (with its noise filter), the CSV
// text, the information texts and the arithmetic of painting at views drawn from the input.
#include "FuzzSupport.h"

#include "document/InfoItems.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"
#include "plotting/SorTracePainter.h"

using FuzzSupport::check;

namespace
{

constexpr size_t smallestEvent = 43; ///< the fixed fields and a 0 byte for the comment
constexpr int csvHeaderLines = 6;

void checkRoundTrip(const SorTraceData &trace)
{
    const SorReadResult again = SorReader::parse(SorWriter::write(trace));
    check(again.ok());
    check(again.data.samples == trace.samples);
    check(again.data.events.size() == trace.events.size());
    check(again.data.foreignBlocks.size() == trace.foreignBlocks.size());
    check(again.storedChecksum == again.computedChecksum);
}

int lineCount(const QByteArray &text)
{
    return int(text.count('\n'));
}

/// One line a displayed point, after the header lines when asked for.
void checkCsv(const Sorfile &trace, bool withHeader)
{
    const int points = trace.displayedPoints().size();
    check(lineCount(trace.toCsv(withHeader)) == points + (withHeader ? csvHeaderLines : 0));
}

/// A view of the plot as a window or a report may ask for it.
void checkPainting(Sorfile &trace, FuzzSupport::Draw &draw)
{
    for (int view = 0; view < 3; ++view) {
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
        if (view != 0)
            params.further =
                TracePlotParams::ReferenceAxes{draw.below(1000) / 100.0, trace.minLevel(), trace.maxLevel()};
        double pixelsPerPoint = 1.0;
        const TraceColumnList columns = SorTracePainter(trace, params).traceColumns(pixelsPerPoint);
        check(columns.size() == qMax(0, width - 30));
        trace.distanceText(draw.below(1u << 20));
        trace.levelToY(trace.maxLevel(), height, zoomY, scrollY);
    }
}

void checkDocument(const QByteArray &bytes, FuzzSupport::Draw &draw)
{
    Sorfile trace(nullptr, false);
    check(trace.loadSor(bytes, QStringLiteral("/traces/fuzz.sor")).ok());
    const int points = trace.rawPoints().size();
    check(trace.filteredPoints().size() == points);
    check(trace.pointCount() == points);
    for (int i = 0; i < trace.eventCount(); ++i) {
        const double position = trace.eventPosition(i);
        check(position >= 0.0 && position <= qMax(0, points - 1));
    }
    checkCsv(trace, true);
    trace.setFiltered(true);
    checkCsv(trace, false);
    for (int id = 0; id < InfoItems::count; ++id)
        trace.infoValue(id);
    trace.infoBoxRows();
    trace.fiberLengthText();
    trace.computeEndToEndLoss();
    checkPainting(trace, draw);
    check(SorReader::parse(trace.saveSor()).ok());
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
    const SorReadResult result = SorReader::parse(bytes);
    const SorTraceData &trace = result.data;

    check(size_t(trace.samples.size()) * 2 <= size);
    check(size_t(trace.events.size()) * smallestEvent <= size);
    size_t foreignBytes = 0;
    for (const SorForeignBlock &block : trace.foreignBlocks)
        foreignBytes += size_t(block.bytes.size());
    check(foreignBytes <= size);

    if (result.ok()) {
        // What the reader lets through gives a meaningful trace.
        check(trace.fxd.groupIndex >= SorReader::lowestGroupIndex &&
              trace.fxd.groupIndex <= SorReader::highestGroupIndex);
        check(trace.fxd.pulseWidth > 0);
        check(trace.dataPts.pointCount == trace.samples.size());
        checkRoundTrip(trace);
        FuzzSupport::Draw draw(data, size);
        checkDocument(bytes, draw);
    }
    return 0;
}
