// What a trace window supplies to its plot view: the traces painted into the cached image, the
// overview map's thumbnail, the markers and fitted lines drawn on every paint, the scale of the
// active trace, and the conversion between levels and panel pixels.

#include "windows/ChildWindow.h"

#include "document/Sorfile.h"
#include "platform/TraceMath.h"
#include "plotting/TracePlotParams.h"
#include "windows/SorTraceItem.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

QPen dashedRedPen(qreal dash, qreal gap)
{
    QPen pen(Qt::red, 1);
    pen.setDashPattern({dash, gap});
    return pen;
}

/// Paints one trace into the image; its item keeps the scale it was painted with, which the
/// cursors and markers use until the next painting.
QVector<DrawnLabel> paintTrace(QPixmap &image, TraceItem &item, const TracePlotParams &params)
{
    QPainter painter(&image);
    return item.paint(painter, params);
}

} // namespace

// --- rendering -----------------------------------------------------------------------------------

void ChildWindow::redrawPlot(bool keepRelativeScroll)
{
    plot->redraw(keepRelativeScroll);
}

void ChildWindow::paintTraces(QPixmap &image)
{
    const TracePlotView &view = *plot;
    TracePlotParams params;
    params.area = QSize(view.panelWidthPx(), view.panelHeightPx());
    params.x = {view.zoomFactorX(), view.scrollX()};
    params.y = {view.zoomFactorY(), view.scrollY()};
    params.grid = view.isGridShown();
    // Every further trace on the active trace's axes, the active trace last and on top.
    const Sorfile *const active = activeTrace();
    for (const auto &item : m_items) {
        if (item.get() == activeItem || !item->isVisible() || !active)
            continue;
        const Sorfile &reference = *active;
        TracePlotParams further = params;
        further.further = TracePlotParams::ReferenceAxes{
            traceLengthRatio(&reference, &item->trace()), reference.minLevel(), reference.maxLevel(),
            reference.pointToDistance(reference.fibreStart().point())};
        paintTrace(image, *item, further);
    }
    m_labelKeepOut = shownMarkerLines();
    params.labelKeepOut = m_labelKeepOut;
    if (selectedEventRow >= 0)
        params.selected = selectedEventRow;
    m_drawnLabels = paintTrace(image, *activeItem, params);
}

void ChildWindow::scheduleLabelRedraw()
{
    if (!labelRedrawTimer) {
        labelRedrawTimer = new QTimer(this);
        labelRedrawTimer->setSingleShot(true);
        labelRedrawTimer->setInterval(150);
        connect(labelRedrawTimer, &QTimer::timeout, this, [this] {
            if (activeTrace())
                redrawPlot(false);
        });
    }
    labelRedrawTimer->start();
}

/// The positions of the cursor or marker lines the overlay draws over the plot.
QVector<double> ChildWindow::shownMarkerLines() const
{
    const TracePlotView &view = *plot;
    QVector<double> lines =
        calcMode == CalcFivePoint
            ? QVector<double>{view.markerPosition(MarkerCentre), view.markerPosition(MarkerLeftStart),
                              view.markerPosition(MarkerLeftEnd), view.markerPosition(MarkerRightStart),
                              view.markerPosition(MarkerRightEnd)}
            : QVector<double>{view.cursorAPosition(), view.cursorBPosition()};
    // A position that is no number would never equal itself and repaint the plot for ever.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](double p) { return !std::isfinite(p); }),
                lines.end());
    return lines;
}

void ChildWindow::paintThumbnail(QPixmap &image)
{
    QPainter painter(&image);
    activeItem->paintThumbnail(painter, QSize(PlotView::mapSize, PlotView::mapSize));
}

double ChildWindow::pixelsPerPoint() const
{
    return activeItem ? activeItem->pixelsPerPoint() : 0.0;
}

double ChildWindow::maxZoomX() const
{
    return activeItem ? activeItem->maxZoomX() : 0.0;
}

double ChildWindow::maxZoomY() const
{
    return activeItem ? activeItem->maxZoomY() : 0.0;
}

bool ChildWindow::fivePointMode() const
{
    return activeItem && activeItem->markers().calculation && calcMode == CalcFivePoint;
}

double ChildWindow::keepInside(double position) const
{
    return activeItem ? activeItem->keepInside(position) : position;
}

double ChildWindow::levelOf(const Sorfile &trace, double position) const
{
    // A "no data" sample (other makers' files start with some) has no level: read-outs and the
    // results of the cursors say "---" there instead of -65.535 dB.
    if (const SorTraceItem *shown = item(&trace))
        return shown->readingAt(position);
    const double level = trace.levelAt(position);
    return level == -TraceMath::NoDataSample / 1000.0 ? std::numeric_limits<double>::quiet_NaN() : level;
}

// --- positions and pixels ---------------------------------------------------------------------------

int ChildWindow::levelPixel(double level) const
{
    const SorTraceItem *shown = item(activeTrace());
    return shown ? shown->levelPixel(*plot, level) : PlotView::topMargin;
}

int ChildWindow::levelOffsetAt(int marker) const
{
    return activeItem->levelOffsetAt(*plot, marker);
}

double ChildWindow::markerPosition(int marker) const
{
    const FivePointMarkers::Markers &m = fivePointMarkers();
    switch (marker) {
    case MarkerCentre:
        return m.centre;
    case MarkerLeftStart:
        return m.leftStart;
    case MarkerLeftEnd:
        return m.leftEnd;
    case MarkerRightStart:
        return m.rightStart;
    case MarkerRightEnd:
        return m.rightEnd;
    default:
        return 0.0;
    }
}

// --- overlay -------------------------------------------------------------------------------------

QString ChildWindow::hoverText() const
{
    return activeItem->hoverText(*plot);
}

void ChildWindow::paintMarkers(QPainter &painter)
{
    const QPen pen1 = dashedRedPen(8, 4);
    const QPen pen2 = dashedRedPen(4, 8);
    const QPen pen3(Qt::red, 2);
    const TracePlotView &view = *plot;
    // The labels of the plot keep clear of these lines: once they stop moving, the plot is
    // painted again around them (while they move, only this overlay is).
    if (shownMarkerLines() != m_labelKeepOut)
        scheduleLabelRedraw();
    if (!activeItem || !activeItem->markers().calculation) {
        view.drawCursorPair(painter);
        return;
    }
    if (calcMode == CalcFivePoint) {
        view.drawMarker(painter, MarkerCentre, QPen(Qt::red, 4));
        view.drawMarker(painter, MarkerLeftStart, pen1);
        view.drawMarker(painter, MarkerRightStart, pen1);
        view.drawMarker(painter, MarkerLeftEnd, pen2);
        view.drawMarker(painter, MarkerRightEnd, pen2);
        if (const std::optional<TraceMath::TwoLineLoss> &fit = fivePointFit()) {
            const FivePointMarkers::Markers &m = fivePointMarkers();
            painter.setPen(pen3);
            drawFittedLine(painter, {m.leftStart, m.leftEnd, fit->left.slope, fit->left.intercept});
            drawFittedLine(painter, {m.rightStart, m.rightEnd, fit->right.slope, fit->right.intercept});
        }
        return;
    }
    view.drawCursorPair(painter);
    if (calcMode == CalcLsa && m_lsaFit) {
        painter.setPen(pen3);
        drawFittedLine(
            painter, {view.cursorAPosition(), view.cursorBPosition(), m_lsaFit->slope, m_lsaFit->intercept});
    }
}

void ChildWindow::drawFittedLine(QPainter &painter, const FittedLine &line)
{
    const double levelFrom = line.slope * line.from + line.offset;
    const double levelTo = line.slope * line.to + line.offset;
    if (!std::isfinite(levelFrom) || !std::isfinite(levelTo))
        return;
    // The fitted values are levels below zero as Sorfile::levelAt gives them (0 or negative).
    painter.drawLine(plot->pixelOf(line.from), levelPixel(levelFrom), plot->pixelOf(line.to),
                     levelPixel(levelTo));
}
