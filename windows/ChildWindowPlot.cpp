// What a trace window supplies to its plot view: the traces painted into the cached image, the
// overview map's thumbnail, the markers and fitted lines drawn on every paint, the scale of the
// active trace, and the conversion between levels and panel pixels.

#include "windows/ChildWindow.h"

#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "plotting/SorTracePainter.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace
{

QPen dashedRedPen(qreal dash, qreal gap)
{
    QPen pen(Qt::red, 1);
    pen.setDashPattern({dash, gap});
    return pen;
}

/// Paints one trace into the image; the trace keeps the scale it was painted with, which the
/// cursors and markers use until the next painting.
QVector<DrawnLabel> paintTrace(QPixmap &image, Sorfile &trace, const TracePlotParams &params)
{
    QPainter painter(&image);
    const SorTracePainter::Result painted = SorTracePainter::paint(painter, trace, params);
    if (painted.pixelsPerPoint)
        trace.setPixelsPerPoint(*painted.pixelsPerPoint);
    return painted.labels;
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
    for (Sorfile *trace : qAsConst(m_traces)) {
        if (trace == activeTrace || !trace->isVisible())
            continue;
        TracePlotParams further = params;
        further.further = TracePlotParams::ReferenceAxes{traceLengthRatio(activeTrace, trace),
                                                         activeTrace->minLevel(), activeTrace->maxLevel()};
        paintTrace(image, *trace, further);
    }
    m_labelKeepOut = shownMarkerLines();
    params.labelKeepOut = m_labelKeepOut;
    if (selectedEventRow >= 0)
        params.selected = selectedEventRow;
    m_drawnLabels = paintTrace(image, *activeTrace, params);
}

void ChildWindow::scheduleLabelRedraw()
{
    if (!labelRedrawTimer) {
        labelRedrawTimer = new QTimer(this);
        labelRedrawTimer->setSingleShot(true);
        labelRedrawTimer->setInterval(150);
        connect(labelRedrawTimer, &QTimer::timeout, this, [this] {
            if (activeTrace)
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
    SorTracePainter::drawThumbnail(painter, *activeTrace, QSize(PlotView::mapSize, PlotView::mapSize));
}

double ChildWindow::pixelsPerPoint() const
{
    return activeTrace ? activeTrace->pixelsPerPoint() : 0.0;
}

double ChildWindow::maxZoomX() const
{
    return activeTrace ? activeTrace->maxZoomX() : 0.0;
}

double ChildWindow::maxZoomY() const
{
    return activeTrace ? activeTrace->maxZoomY() : 0.0;
}

// --- positions and pixels ---------------------------------------------------------------------------

int ChildWindow::levelPixel(double level) const
{
    if (!activeTrace)
        return PlotView::topMargin;
    double low = activeTrace->minLevel();
    double high = activeTrace->maxLevel();
    TraceColumns::effectiveLevelRange(low, high);
    return TraceColumns::LevelAxis(plot->plotHeightPx(), plot->zoomFactorY(), plot->scrollY(), low, high)
        .y(-level);
}

int ChildWindow::levelOffsetAt(int marker) const
{
    return levelPixel(activeTrace->levelAt(plot->markerPosition(marker))) - PlotView::topMargin;
}

double *ChildWindow::markerField(int marker)
{
    switch (marker) {
    case MarkerCentre:
        return &marker0;
    case MarkerLeftStart:
        return &marker3;
    case MarkerLeftEnd:
        return &marker4;
    case MarkerRightStart:
        return &marker5;
    case MarkerRightEnd:
        return &marker6;
    case MarkerDragCentre:
        return &dragPos0;
    case MarkerDragLeftStart:
        return &dragPos3;
    case MarkerDragLeftEnd:
        return &dragPos4;
    case MarkerDragRightStart:
        return &dragPos5;
    case MarkerDragRightEnd:
        return &dragPos6;
    default:
        return nullptr;
    }
}

double ChildWindow::markerPosition(int marker) const
{
    // The drag positions are written only: they have no pixel.
    if (marker < MarkerCentre || marker > MarkerRightEnd)
        return 0.0;
    const double *field = const_cast<ChildWindow *>(this)->markerField(marker);
    return field ? *field : 0.0;
}

void ChildWindow::setMarkerFromPixel(int marker, int x)
{
    if (double *field = markerField(marker))
        *field = plot->positionAt(x);
}

// --- overlay -------------------------------------------------------------------------------------

QString ChildWindow::hoverText() const
{
    const double hoverPos = plot->hoverPosition();
    const double level = std::floor(activeTrace->levelAt(hoverPos) * 1000.0 + 0.5) / 1000.0;
    return QStringLiteral("%1; %2 %3")
        .arg(activeTrace->distanceFromStartText(hoverPos), QString::number(level, 'g', 6), tr("dB"));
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
    if (calcMode == CalcFivePoint) {
        view.drawMarker(painter, view.markerPixel(MarkerCentre), MarkerCentre, QPen(Qt::red, 4), -1);
        view.drawMarker(painter, view.markerPixel(MarkerLeftStart), MarkerLeftStart, pen1, -1);
        view.drawMarker(painter, view.markerPixel(MarkerRightStart), MarkerRightStart, pen1, -1);
        view.drawMarker(painter, view.markerPixel(MarkerLeftEnd), MarkerLeftEnd, pen2, -1);
        view.drawMarker(painter, view.markerPixel(MarkerRightEnd), MarkerRightEnd, pen2, -1);
        if (fitValid) {
            painter.setPen(pen3);
            drawFittedLine(painter, marker3, marker4, fitSlopeL, fitOffsetL);
            drawFittedLine(painter, marker5, marker6, fitSlopeR, fitOffsetR);
        }
        return;
    }
    view.drawCursorPair(painter);
    if (calcMode == CalcLsa && fitValid) {
        painter.setPen(pen3);
        drawFittedLine(painter, view.cursorAPosition(), view.cursorBPosition(), fitSlopeL, fitOffsetL);
    }
}

void ChildWindow::drawFittedLine(QPainter &painter, double from, double to, double slope, double offset)
{
    const double levelFrom = slope * from + offset;
    const double levelTo = slope * to + offset;
    if (!std::isfinite(levelFrom) || !std::isfinite(levelTo))
        return;
    // The fitted values are levels below zero as Sorfile::levelAt gives them (0 or negative).
    painter.drawLine(plot->pixelOf(from), levelPixel(levelFrom), plot->pixelOf(to), levelPixel(levelTo));
}
