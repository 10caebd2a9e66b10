/*
 * Draws a trace in full or as a thumbnail and converts its levels to plot pixels and hover text.
 * Painting and reading are coupled: paint stores the pixel scale that levelAt hands to the trace,
 * and the readings, marker offsets and hover text all go through levelAt. They therefore follow
 * the scale of the last painting that reported one.
 */
#include "windows/SorTraceItem.h"

#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "platform/TraceMath.h"
#include "plotting/SorTracePainter.h"
#include "windows/PlotView.h"
#include "windows/ResultText.h"
#include "windows/TracePlotView.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

SorTraceItem::SorTraceItem(Sorfile &trace) : TraceItem(trace), m_trace(trace) {}

QVector<DrawnLabel> SorTraceItem::paint(QPainter &painter, const TracePlotParams &params)
{
    // The parameters arrive const, so the item's own colour goes into a copy.
    TracePlotParams own = params;
    own.colour = colour();
    const SorTracePainter::Result painted = SorTracePainter::paint(painter, m_trace, own);
    // The cursors and markers use this scale until the next painting.
    if (painted.pixelsPerPoint)
        m_pixelsPerPoint = *painted.pixelsPerPoint;
    return painted.labels;
}

void SorTraceItem::paintThumbnail(QPainter &painter, const QSize &size) const
{
    SorTracePainter::drawThumbnail(painter, m_trace, {size, colour()});
}

double SorTraceItem::levelAt(double position) const
{
    return m_trace.levelAt(position, m_pixelsPerPoint);
}

double SorTraceItem::readingAt(double position) const
{
    const double level = levelAt(position);
    // The level that stands for "no data" becomes NaN, which roundTo3 rejects, so the hover text
    // shows "---" instead of a false level.
    return level == -TraceMath::NoDataSample / 1000.0 ? std::numeric_limits<double>::quiet_NaN() : level;
}

int SorTraceItem::levelPixel(const TracePlotView &view, double level) const
{
    double low = m_trace.minLevel();
    double high = m_trace.maxLevel();
    TraceColumns::effectiveLevelRange(low, high);
    // Built from the view's current height, zoom and scroll on each call, so the pixel is right
    // after a zoom without a repaint. The axis takes levels with the opposite sign.
    return TraceColumns::LevelAxis(view.plotHeightPx(), view.zoomFactorY(), view.scrollY(), low, high)
        .y(-level);
}

int SorTraceItem::levelOffsetAt(const TracePlotView &view, int marker) const
{
    // Taking off the top margin turns a panel pixel into an offset from the top of the plot area.
    return levelPixel(view, levelAt(view.markerPosition(marker))) - PlotView::topMargin;
}

QString SorTraceItem::hoverText(const TracePlotView &view) const
{
    const double hoverPos = view.hoverPosition();
    const std::optional<double> level = ResultText::roundTo3(readingAt(hoverPos));
    return QStringLiteral("%1; %2 %3")
        .arg(m_trace.distanceFromStartText(hoverPos),
             level ? ResultText::number(*level) : ResultText::noValue(),
             QCoreApplication::translate("ChildWindow", "dB"));
}
