// Painting an older-format trace: the plot of its window with the distance grid and the
// segment marks, and the overview map. The arithmetic of the columns is in TzkColumns; the
// grid and the column drawing are the SR-4731 trace's.
#include "document/Tzkfile.h"

#include "document/TraceUnits.h"
#include "document/TzkColumns.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace
{

// Painting and levelAtScreen must use the same left margin, or the level found under x would
// belong to another sample than the one drawn there.
constexpr int leftMargin = 30;
constexpr int topMargin = 20;
constexpr int bottomMargin = 30;
constexpr int smallestPlot = 32;     ///< px; nothing is painted in a smaller plot area
constexpr int secondTraceShift = 20; ///< px the second trace of a two-trace file is drawn lower

} // namespace

int Tzkfile::levelAtScreen(int x, int plotHeight, int scrollX, double zoomY, int scrollY) const
{
    const int n = sampleCount();
    // The scale and the middle line are the ones the latest drawPlot stored, so the height, scroll
    // and zoom passed in should be those of that painting.
    const double perSample = pixelsPerPoint();
    const int span = TzkColumns::valueSpan(m_minima[0], m_maxima[0]);
    // An all-zero trace (or one not painted yet) lies on the middle line.
    if (n == 0 || span == 0 || !(perSample > 0.0) || !std::isfinite(perSample))
        return -scrollY + zeroLineOffset();
    const double position = TraceUnits::roundHalfAway((double(x) - leftMargin + scrollX) / perSample);
    // An x left of the margin gives the first sample and an x beyond the trace the last one, so
    // the index is valid for any x.
    const int i = int(qBound(0.0, position, double(n - 1)));
    return int(TraceUnits::roundHalfAway(zoomY * plotHeight * m_trace.samples.at(i) / span)) - scrollY +
           zeroLineOffset();
}

void Tzkfile::drawPlot(QPaintDevice *device, int height, int width, double zoomX, int scrollX, double zoomY,
                       int scrollY, bool logarithmic, int selectedSegment)
{
    if (!device)
        return;
    QPainter painter(device);
    // paint changes this copy through a reference. When the plot is too small it returns early,
    // and the old scale is stored back unchanged.
    double perSample = pixelsPerPoint();
    paint(painter, height, width, zoomX, scrollX, zoomY, scrollY, perSample, m_segmentScale, logarithmic,
          selectedSegment);
    setPixelsPerPoint(perSample);
}

void Tzkfile::paint(QPainter &painter, int height, int width, double zoomX, int scrollX, double zoomY,
                    int scrollY, double &pixelsPerSample, QVector<double> &segmentScales, bool logarithmic,
                    int selectedSegment)
{
    const int plotWidth = width - leftMargin;
    const int plotHeight = height - topMargin - bottomMargin;
    // With the margins, the smallest painted device is 62 px wide and 82 px high. Returning here
    // also keeps the stored scales of the last real painting.
    if (plotWidth < smallestPlot || plotHeight < smallestPlot)
        return;

    qint32 zeroLine = zeroLineOffset();
    const bool twoTraces = hasSecondTrace();
    // Both traces are computed for a plot 20 px shorter, which leaves room for the shift of the
    // second one. At height 450 each gets 380 px instead of 400, and the shifted trace ends at 20
    // + 380 = 400.
    const int columnHeight = twoTraces ? height - secondTraceShift : height;
    const TraceColumnList first = traceColumns(0, logarithmic, columnHeight, width, zoomX, scrollX, zoomY,
                                               scrollY, pixelsPerSample, segmentScales, zeroLine);
    TraceColumnList second;
    if (twoTraces)
        second = traceColumns(1, logarithmic, columnHeight, width, zoomX, scrollX, zoomY, scrollY,
                              pixelsPerSample, segmentScales, zeroLine);
    // Stored for levelAtScreen. Both traces use the same height and zoom, so the second call gave
    // the same middle line as the first.
    setZeroLineOffset(zeroLine);

    drawDistanceGrid(painter, width, height, zoomX, scrollX, true, traceLength());
    // Has to follow traceColumns, which refills the segment scales that the marks are placed with.
    if (selectedSegment >= 0)
        drawSegmentMarks(painter, height, scrollX, selectedSegment);
    painter.setPen(Qt::black);
    painter.drawLine(leftMargin, topMargin, leftMargin, height);
    painter.drawLine(0, topMargin, width, topMargin);

    drawColumns(painter, first, plotWidth, plotHeight, zeroLine, leftMargin, topMargin);
    if (twoTraces) {
        // drawColumns takes no colour argument, so the document's own colour is switched for the
        // second trace and must be put back, or later paintings would start with blue.
        const QColor own = color();
        setColor(Qt::blue);
        drawColumns(painter, second, plotWidth, plotHeight, zeroLine, leftMargin,
                    topMargin + secondTraceShift);
        setColor(own);
    }
}

TraceColumnList Tzkfile::traceColumns(int trace, bool logarithmic, int height, int width, double zoomX,
                                      int scrollX, double zoomY, int scrollY, double &pixelsPerSample,
                                      QVector<double> &segmentScales, qint32 &zeroLineOffset) const
{
    const int plotWidth = width - leftMargin;
    const int plotHeight = height - topMargin - bottomMargin;
    const TzkSamples &values = samples(trace, logarithmic);
    const int n = values.size();
    // Matches the array order of updateExtremes: 0 and 1 are the linear traces, 2 and 3 the
    // logarithmic ones.
    const int array = (logarithmic ? 2 : 0) + (trace == 1 ? 1 : 0);

    const double span = plotWidth * zoomX;
    // A plot 800 px wide at zoomX 2 spans 1600 px, so 3200 samples get 0.5 px each. Without
    // samples or a finite span the caller's scales keep their earlier values.
    if (n > 0 && span > 0.0 && std::isfinite(span)) {
        pixelsPerSample = span / n;
        segmentScales = TzkColumns::segmentScales(m_trace.segments, n, span);
    }
    zeroLineOffset = qint32(TraceUnits::roundHalfAway(plotHeight * zoomY / 2.0));

    TraceColumnList columns;
    const int valueSpan = TzkColumns::valueSpan(m_minima[array], m_maxima[array]);
    // The scales and the middle line are already set here, so they are up to date even when there
    // are no columns to draw.
    if (valueSpan == 0 || plotWidth <= 0 || !(span > 0.0) || !std::isfinite(span))
        return columns;
    const QVector<double> positions = TzkColumns::samplePositions(m_trace.segments, segmentScales, n);
    TzkColumns::plotColumns(values.constData(), positions.constData(), n, scrollX,
                            TzkColumns::ValueAxis(plotHeight, zoomY, scrollY, valueSpan), plotWidth, columns);
    return columns;
}

void Tzkfile::drawSegmentMarks(QPainter &painter, int height, int scrollX, int selectedSegment) const
{
    // The scales date from the last painting and may be fewer than the segments; the smaller count
    // keeps both lists within bounds.
    const int count = qMin(segmentCount(), m_segmentScale.size());
    if (selectedSegment < 0 || selectedSegment >= segmentCount())
        return;
    painter.setPen(Qt::red);
    double position = 0.0; // px from the trace start
    int selectedLeft = 0;
    int selectedRight = 0;
    for (int i = 0; i < count; ++i) {
        const int x = int(TraceUnits::roundHalfAway(position)) - scrollX + leftMargin;
        if (i > 0)
            painter.drawLine(x, height - 20, x, height);
        const ShorteningSegment &s = m_trace.segments.at(i);
        // Positions add up as doubles and are rounded only for drawing, so rounding errors do not
        // build up. Segments 0..100 at 2 px and 100..300 at 1 px, unscrolled, put the mark at 30 +
        // 200 = 230 and the second segment's right edge at 429.
        position += double(s.end - s.start) * m_segmentScale.at(i);
        if (i == selectedSegment) {
            selectedLeft = x;
            selectedRight = int(TraceUnits::roundHalfAway(position)) - scrollX + leftMargin - 1;
        }
    }
    // A QRect built from two points includes both, hence the - 1 on the right and bottom edges.
    // The fill is translucent, so what lies under it stays visible.
    if (selectedSegment < count)
        painter.fillRect(QRect(QPoint(selectedLeft, height - 20), QPoint(selectedRight, height - 1)),
                         QColor(0, 0, 0, 120));
}

void Tzkfile::drawThumbnail(QPaintDevice *device, int height, int width) const
{
    if (!device || width <= 0 || height <= 0)
        return;
    double perSample = 0.0;
    QVector<double> scales;
    qint32 zeroLine = 0;
    // traceColumns subtracts the plot margins, so they are added first: a 200 x 60 map passes 230
    // x 110 and gets columns for exactly 200 x 60. The scales go to locals, which leaves those of
    // the main plot untouched.
    const TraceColumnList columns =
        traceColumns(0, false, height + topMargin + bottomMargin, width + leftMargin, 1.0, 0, 1.0, 0,
                     perSample, scales, zeroLine);
    QPainter painter(device);
    drawColumns(painter, columns, width, height, zeroLine, 0, 0);
}
