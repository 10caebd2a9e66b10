// The plot of a trace window: rendering the traces into the cached image, the overlay drawn on
// every paint (cursors, markers, hover line and hint box, area-zoom rectangle), the conversion
// between panel pixels and positions, and the mouse on the plot.

#include "windows/ChildWindow.h"

#include "document/CursorMarker.h"
#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "windows/ResultText.h"

#include "ui_ChildWindow.h"

#include <QPainter>

#include <cmath>

namespace
{

constexpr int hintBoxHeight = 34; ///< px, two lines of hint text
const QColor hintBoxFill(255, 255, 224);
const QColor areaFill(0, 255, 0, 40); ///< light enough to see the trace through it while dragging

QPen dashedRedPen(qreal dash, qreal gap, int width = 1)
{
    QPen pen(Qt::red, width);
    pen.setDashPattern({dash, gap});
    return pen;
}

} // namespace

// --- rendering -----------------------------------------------------------------------------------

void ChildWindow::redrawIfSor(bool keepRelativeScroll)
{
    if (!tzkFlag)
        redrawPlot(keepRelativeScroll);
}

void ChildWindow::redrawPlot(bool keepRelativeScroll)
{
    if (keepRelativeScroll) {
        if (m_viewX.zoom > 1.0) {
            PlotView::keepRelativeScroll(m_viewX, plotWidth);
            syncScrollBar(ui->hScrollBar, m_viewX, true);
        }
        if (m_viewY.zoom > 1.0) {
            PlotView::keepRelativeScroll(m_viewY, plotHeight);
            syncScrollBar(ui->vScrollBar, m_viewY, true);
        }
    }
    if (panelWidth <= 0 || panelHeight <= 0) {
        plotPixmap = QPixmap();
        return;
    }
    if (plotPixmap.size() != QSize(panelWidth, panelHeight))
        plotPixmap = QPixmap(panelWidth, panelHeight);
    plotPixmap.fill(Qt::white);
    if (activeTrace) {
        // Every further trace on the active trace's axes, the active trace last and on top.
        for (Sorfile *trace : qAsConst(m_traces)) {
            if (trace == activeTrace || !trace->isVisible())
                continue;
            trace->drawPlot(&plotPixmap, panelHeight, panelWidth, m_viewX.zoom, m_viewX.scroll, m_viewY.zoom,
                            m_viewY.scroll, gridShown, -1, traceLengthRatio(activeTrace, trace),
                            activeTrace->minLevel(), activeTrace->maxLevel(), true);
        }
        activeTrace->drawPlot(&plotPixmap, panelHeight, panelWidth, m_viewX.zoom, m_viewX.scroll,
                              m_viewY.zoom, m_viewY.scroll, gridShown, selectedEventRow, -1, 0, 0, true);
        // The hover line stays at the mouse's pixel; what lies under it changes with the view.
        setMarkerFromPixel(MarkerHover, hoverX);
    }
    ui->graphP->update();
    drawMapPixmap();
}

void ChildWindow::GraphResize(int width, int height)
{
    panelWidth = width;
    panelHeight = height;
    plotWidth = width - PlotView::leftMargin;
    plotHeight = height - PlotView::topMargin - PlotView::bottomMargin;
    if (traceShown)
        redrawIfSor(true);
}

// --- positions and pixels ---------------------------------------------------------------------------

int ChildWindow::levelPixel(double level) const
{
    if (!activeTrace)
        return PlotView::topMargin;
    double low = activeTrace->minLevel();
    double high = activeTrace->maxLevel();
    TraceColumns::effectiveLevelRange(low, high);
    return TraceColumns::LevelAxis(plotHeight, m_viewY.zoom, m_viewY.scroll, low, high).y(-level);
}

double *ChildWindow::markerField(int marker)
{
    switch (marker) {
    case MarkerCentre:
        return &marker0;
    case MarkerCursorA:
        return &cursorA;
    case MarkerCursorB:
        return &cursorB;
    case MarkerLeftStart:
        return &marker3;
    case MarkerLeftEnd:
        return &marker4;
    case MarkerRightStart:
        return &marker5;
    case MarkerRightEnd:
        return &marker6;
    case MarkerHover:
        return &hoverPos;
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
    // Only markers 0 to 6 and the hover line have a pixel; the drag positions are written only.
    if (marker < MarkerCentre || marker > MarkerHover || marker == MarkerPair)
        return 0.0;
    return *const_cast<ChildWindow *>(this)->markerField(marker);
}

int ChildWindow::markerPixel(int marker) const
{
    const double scale = activeTrace ? activeTrace->pixelsPerPoint() : 0.0;
    return PlotView::positionToPixel(markerPosition(marker), scale, m_viewX.scroll);
}

void ChildWindow::setMarkerFromPixel(int marker, int x)
{
    double *field = markerField(marker);
    if (!field)
        return;
    const double scale = activeTrace ? activeTrace->pixelsPerPoint() : 0.0;
    *field = PlotView::pixelToPosition(x, scale, m_viewX.scroll, panelWidth);
}

// --- overlay -------------------------------------------------------------------------------------

void ChildWindow::updateOverlay()
{
    ui->graphP->update();
}

void ChildWindow::GraphPaint(QPainter &painter)
{
    if (plotPixmap.isNull() || !activeTrace) {
        painter.fillRect(QRect(0, 0, ui->graphP->width(), ui->graphP->height()), Qt::white);
        return;
    }
    painter.drawPixmap(0, 0, plotPixmap);
    drawCursorHints(painter, hoverText());
    drawOverlay(painter);
}

QString ChildWindow::hoverText() const
{
    const double level = std::floor(activeTrace->levelAt(hoverPos) * 1000.0 + 0.5) / 1000.0;
    return QStringLiteral("%1; %2 %3")
        .arg(activeTrace->distanceFromStartText(hoverPos), QString::number(level, 'g', 6), tr("dB"));
}

void ChildWindow::drawMarkers(QPainter *painter, int x, int marker, const QPen &pen, int otherX) const
{
    drawCursorMarker(painter, x, marker, pen, otherX, panelWidth, panelHeight);
}

void ChildWindow::drawOverlay(QPainter &painter)
{
    const QPen pen1 = dashedRedPen(8, 4);
    const QPen pen2 = dashedRedPen(4, 8);
    const QPen pen3(Qt::red, 2);
    if (calcMode == CalcFivePoint) {
        drawMarkers(&painter, markerPixel(MarkerCentre), MarkerCentre, QPen(Qt::red, 4), -1);
        drawMarkers(&painter, markerPixel(MarkerLeftStart), MarkerLeftStart, pen1, -1);
        drawMarkers(&painter, markerPixel(MarkerRightStart), MarkerRightStart, pen1, -1);
        drawMarkers(&painter, markerPixel(MarkerLeftEnd), MarkerLeftEnd, pen2, -1);
        drawMarkers(&painter, markerPixel(MarkerRightEnd), MarkerRightEnd, pen2, -1);
        if (fitValid) {
            painter.setPen(pen3);
            drawFittedLine(painter, marker3, marker4, fitSlopeL, fitOffsetL);
            drawFittedLine(painter, marker5, marker6, fitSlopeR, fitOffsetR);
        }
        return;
    }
    const int xA = markerPixel(MarkerCursorA);
    const int xB = markerPixel(MarkerCursorB);
    drawMarkers(&painter, xA, MarkerCursorA, pen1, -1);
    drawMarkers(&painter, xB, MarkerCursorB, pen2, xA);
    if (calcMode == CalcLsa && fitValid) {
        painter.setPen(pen3);
        drawFittedLine(painter, cursorA, cursorB, fitSlopeL, fitOffsetL);
    }
}

void ChildWindow::drawFittedLine(QPainter &painter, double from, double to, double slope, double offset)
{
    const double levelFrom = slope * from + offset;
    const double levelTo = slope * to + offset;
    if (!std::isfinite(levelFrom) || !std::isfinite(levelTo))
        return;
    const double scale = activeTrace->pixelsPerPoint();
    const int xFrom = PlotView::positionToPixel(from, scale, m_viewX.scroll);
    const int xTo = PlotView::positionToPixel(to, scale, m_viewX.scroll);
    // The fitted values are levels below zero as Sorfile::levelAt gives them (0 or negative).
    painter.drawLine(xFrom, levelPixel(levelFrom), xTo, levelPixel(levelTo));
}

void ChildWindow::drawCursorHints(QPainter &painter, const QString &text)
{
    const bool inPlot = hoverX >= PlotView::leftMargin && hoverX < panelWidth &&
                        hoverY >= PlotView::topMargin && hoverY < panelHeight - PlotView::bottomMargin;
    if (hoverShown && inPlot) {
        const QString hint = ResultText::cursorHint(hoverPos, cursorA, cursorB);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        painter.setFont(font);
        const QRect panel(0, 0, panelWidth, panelHeight);
        const int w = qMax(painter.boundingRect(panel, Qt::AlignLeft, text).width(),
                           painter.boundingRect(panel, Qt::AlignLeft, hint).width());
        int x = hoverX;
        if (w + x + 6 >= panelWidth)
            x = panelWidth - w - 7;
        int y = hoverY;
        int bottom = y + hintBoxHeight;
        if (bottom >= panelHeight) {
            y = panelHeight - 35;
            bottom = panelHeight - 1;
        }
        painter.setPen(Qt::red);
        painter.drawLine(hoverX, PlotView::topMargin, hoverX, panelHeight - PlotView::bottomMargin);
        const QRect box(QPoint(x + 1, y), QPoint(x + w + 16, bottom));
        painter.fillRect(box, hintBoxFill);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x + 10, y + 15), text);
        painter.drawText(QPoint(x + 10, y + 29), hint);
    }
    if (areaZoomArmed && mousePressed) {
        const QRect area = QRect(areaStart, areaEnd).normalized();
        painter.fillRect(area, areaFill);
        painter.setPen(Qt::red);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

// --- mouse on the plot -------------------------------------------------------------------------------

void ChildWindow::GraphMousePress(int x, int y, Qt::MouseButton)
{
    setFocus();
    hoverShown = false;
    mousePressed = true;
    if (areaZoomArmed) {
        areaStart = areaEnd = QPoint(x, y);
    } else {
        dragMarker(x, true);
    }
    updateOverlay();
}

void ChildWindow::GraphMouseMove(int x, int y)
{
    if (!traceShown)
        return;
    if (!mousePressed) {
        hoverShown = true;
        hoverX = x;
        hoverY = y;
        setMarkerFromPixel(MarkerHover, x);
    } else if (areaZoomArmed) {
        areaEnd = QPoint(x, y);
    } else {
        dragMarker(x, false);
    }
    updateOverlay();
}

void ChildWindow::GraphMouseRelease(int x, int y, Qt::MouseButton)
{
    mousePressed = false;
    if (calcMode != CalcFivePoint && (draggedMarker == MarkerCursorA || draggedMarker == MarkerCursorB))
        activeCursor = draggedMarker;
    if (areaZoomArmed) {
        areaEnd = QPoint(x, y);
        if (activeTrace)
            areaZoom(activeTrace->maxZoomX(), activeTrace->maxZoomY());
        areaZoomArmed = false;
        refreshZoomIcons();
    }
    updateOverlay();
}

void ChildWindow::GraphMouseLeave()
{
    hoverShown = false;
    updateOverlay();
}

void ChildWindow::GraphWheel(bool up)
{
    if (!activeTrace)
        return;
    // Around the hover line: the point under the mouse stays in place.
    const int centreY = levelPixel(activeTrace->levelAt(hoverPos)) - PlotView::topMargin;
    zoomAxisY(up, 2.0, centreY, activeTrace->maxZoomY());
    zoomAxisX(up, 2.0, hoverX - PlotView::leftMargin, activeTrace->maxZoomX());
    redrawIfSor(false);
    refreshZoomIcons();
}
