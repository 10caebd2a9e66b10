// The arithmetic of the columns is in TzkColumns; the grid and the strokes are those of every
// trace plot.
#include "plotting/TzkTracePainter.h"

#include "document/PlotArea.h"
#include "document/TraceUnits.h"
#include "document/TzkColumns.h"
#include "document/Tzkfile.h"
#include "plotting/PlotGrid.h"
#include "plotting/TraceStroke.h"

#include <QPainter>

#include <cmath>

constexpr int left = PlotArea::leftMargin;
constexpr int top = PlotArea::topMargin;
constexpr int bottom = PlotArea::bottomMargin;

namespace
{

constexpr int secondTraceShift = 20; ///< px the second trace of a two-trace file is drawn lower

} // namespace

// Both arguments are kept by reference and must outlive the painter object.
TzkTracePainter::TzkTracePainter(const Tzkfile &trace, const TracePlotParams &params)
    : m_trace(trace), m_params(params)
{
}

TzkTracePainter::Result TzkTracePainter::paint(QPainter &painter, const Tzkfile &trace,
                                               const TracePlotParams &params)
{
    return TzkTracePainter(trace, params).paint(painter);
}

TzkTracePainter::Result TzkTracePainter::paint(QPainter &painter) const
{
    // Starts from the document's own scales, so a plot too small to draw hands them back
    // unchanged.
    Result result{m_trace.pixelsPerPoint(), m_trace.segmentScale(), m_trace.zeroLineOffset()};
    const int width = m_params.width();
    const int height = m_params.height();
    const int plotWidth = width - left;
    const int plotHeight = height - top - bottom;
    if (plotWidth < PlotArea::smallestPlot || plotHeight < PlotArea::smallestPlot)
        return result;

    const bool twoTraces = m_trace.hasSecondTrace();
    // Both curves are laid out 20 px shorter, so that the second, drawn that much lower, still
    // ends at the plot's bottom.
    const int columnHeight = twoTraces ? height - secondTraceShift : height;
    // The column calls share result and must come before the marks and strokes, which read the
    // segment scales and the middle line from it; a second trace's call overwrites what the first
    // wrote.
    const TraceColumnList first = traceColumns(0, columnHeight, result);
    TraceColumnList second;
    if (twoTraces)
        second = traceColumns(1, columnHeight, result);

    // The older-format plot always shows its grid.
    TracePlotParams grid = m_params;
    grid.grid = true;
    PlotGrid::drawDistanceGrid(painter, grid, {m_trace.traceLength(), 0.0});
    // One selected segment brings out the marks of the others too; with none selected no mark is
    // drawn.
    if (m_params.selected && *m_params.selected >= 0)
        drawSegmentMarks(painter, result.segmentScales);
    painter.setPen(Qt::black);
    painter.drawLine(left, top, left, height);
    painter.drawLine(0, top, width, top);

    TraceStroke::draw(painter, first,
                      {QRect(left, top, plotWidth, plotHeight), result.zeroLineOffset, m_trace.color()});
    if (twoTraces)
        TraceStroke::draw(painter, second,
                          {QRect(left, top + secondTraceShift, plotWidth, plotHeight), result.zeroLineOffset,
                           QColor(Qt::blue)});
    return result;
}

TraceColumnList TzkTracePainter::traceColumns(int trace, int height, Result &scales) const
{
    const int plotWidth = m_params.width() - left;
    const int plotHeight = height - top - bottom;
    const bool logarithmic = m_params.logarithmic;
    const TzkSamples &values = m_trace.samples(trace, logarithmic);
    const int n = values.size();
    // Index of the level range: 0 and 1 are the linear first and second trace, 2 and 3 the
    // logarithmic ones.
    const int array = (logarithmic ? 2 : 0) + (trace == 1 ? 1 : 0);

    // Width of the whole trace in pixels: 800 px at zoom 2.5 give 2000, and with 4000 samples that
    // is 0.5 px per sample.
    const double span = plotWidth * m_params.x.zoom;
    // Without samples or a finite positive width the horizontal scales passed in stay as they are.
    if (n > 0 && span > 0.0 && std::isfinite(span)) {
        scales.pixelsPerSample = span / n;
        scales.segmentScales = TzkColumns::segmentScales(m_trace.segments(), n, span);
    }
    // Half the zoomed height, scroll left out: 400 px at zoom 1 give 200. Set before the early
    // return, so it is updated even when no column comes back.
    scales.zeroLineOffset = qint32(TraceUnits::roundHalfAway(plotHeight * m_params.y.zoom / 2.0));

    TraceColumnList columns;
    const int valueSpan = TzkColumns::valueSpan(m_trace.minimum(array), m_trace.maximum(array));
    if (valueSpan == 0 || plotWidth <= 0 || !(span > 0.0) || !std::isfinite(span))
        return columns;
    const QVector<double> positions =
        TzkColumns::samplePositions(m_trace.segments(), scales.segmentScales, n);
    TzkColumns::plotColumns(values.constData(), positions.constData(), n, m_params.x.scroll,
                            TzkColumns::ValueAxis(plotHeight, m_params.y.zoom, m_params.y.scroll, valueSpan),
                            plotWidth, columns);
    return columns;
}

void TzkTracePainter::drawSegmentMarks(QPainter &painter, const QVector<double> &segmentScales) const
{
    const int selected = *m_params.selected;
    const int height = m_params.height();
    const int scrollX = m_params.x.scroll;
    const ShorteningSegmentList &segments = m_trace.segments();
    // The scales can be the document's own and fewer than the segments; the smaller count keeps
    // both indexes in range.
    const int count = qMin(segments.size(), segmentScales.size());
    if (selected < 0 || selected >= segments.size())
        return;
    painter.setPen(Qt::red);
    double position = 0.0; // px from the trace start
    int selectedLeft = 0;
    int selectedRight = 0;
    for (int i = 0; i < count; ++i) {
        // The running position is rounded, not each width, so rounding errors do not add up along
        // the trace.
        const int x = int(TraceUnits::roundHalfAway(position)) - scrollX + left;
        if (i > 0)
            painter.drawLine(x, height - 20, x, height);
        const ShorteningSegment &s = segments.at(i);
        position += double(s.end - s.start) * segmentScales.at(i);
        if (i == selected) {
            selectedLeft = x;
            // One pixel short of the next segment's start. With 100 samples at 0.5 px and then 200
            // at 0.25, the second segment runs from 50 to 99, before margin and scroll.
            selectedRight = int(TraceUnits::roundHalfAway(position)) - scrollX + left - 1;
        }
    }
    if (selected < count)
        painter.fillRect(QRect(QPoint(selectedLeft, height - 20), QPoint(selectedRight, height - 1)),
                         QColor(0, 0, 0, 120));
}

void TzkTracePainter::drawThumbnail(QPainter &painter, const Tzkfile &trace, const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The plot of an area the margins larger is exactly the map.
    TracePlotParams whole;
    whole.area = QSize(size.width() + left, size.height() + top + bottom);
    Result scales;
    const TraceColumnList columns = TzkTracePainter(trace, whole).traceColumns(0, whole.height(), scales);
    // The columns' y includes the top margin; with an area starting at 0 the stroke takes it off
    // again, so the map has no margin.
    TraceStroke::draw(painter, columns, {QRect(QPoint(0, 0), size), scales.zeroLineOffset, trace.color()});
}
