// The older-format window's plot: rendering through the document's painting, the overlay of
// cursors and hover line, cursor moves and read-outs, the mouse, zoom and scrolling.

#include "windows/TZKWindow.h"

#include "document/Tzkfile.h"

#include "ui_ChildWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace
{

QPen dashedRedPen(qreal dash, qreal gap)
{
    QPen pen(Qt::red, 1);
    pen.setDashPattern({dash, gap});
    return pen;
}

} // namespace

// --- rendering ---------------------------------------------------------------------------------

void TZKWindow::redrawPlot(bool keepRelativeScroll)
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
    if (!tzkFile || panelWidth <= 0 || panelHeight <= 0) {
        plotPixmap = QPixmap();
        ui->graphP->update();
        return;
    }
    if (plotPixmap.size() != QSize(panelWidth, panelHeight))
        plotPixmap = QPixmap(panelWidth, panelHeight);
    plotPixmap.fill(Qt::white);
    tzkFile->drawPlot(&plotPixmap, panelHeight, panelWidth, m_viewX.zoom, m_viewX.scroll, m_viewY.zoom,
                      m_viewY.scroll, filterOn, selectedSegmentRow);
    // The hover line stays at the mouse's pixel; what lies under it changes with the view.
    setMarkerFromPixel(MarkerHover, hoverX);
    ui->graphP->update();
    drawMapPixmap();
}

void TZKWindow::drawMapPixmap()
{
    if (mapPixmap.isNull())
        mapPixmap = QPixmap(PlotView::mapSize, PlotView::mapSize);
    mapPixmap.fill(Qt::white);
    if (tzkFile)
        tzkFile->drawThumbnail(&mapPixmap, PlotView::mapSize, PlotView::mapSize);
    {
        QPainter painter(&mapPixmap);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, PlotView::mapSize - 2, PlotView::mapSize - 2);
    }
    ui->mapGraph->update();
    updateMapViewport();
}

bool TZKWindow::toggleLogScale()
{
    filterOn = !filterOn;
    redrawPlot(false);
    return filterOn;
}

void TZKWindow::GraphPaint(QPainter &painter)
{
    if (!tzkFile || plotPixmap.isNull()) {
        painter.fillRect(QRect(0, 0, ui->graphP->width(), ui->graphP->height()), Qt::white);
        return;
    }
    painter.drawPixmap(0, 0, plotPixmap);
    drawCursorHints(painter, tzkFile->distanceText(hoverX, plotWidth, m_viewX.zoom, m_viewX.scroll));
    const int xA = markerPixel(MarkerCursorA);
    drawMarkers(&painter, xA, MarkerCursorA, dashedRedPen(8, 4), -1);
    drawMarkers(&painter, markerPixel(MarkerCursorB), MarkerCursorB, dashedRedPen(4, 8), xA);
}

void TZKWindow::GraphResize(int width, int height)
{
    ChildWindow::GraphResize(width, height);
    if (traceShown)
        redrawPlot(true);
}

// --- cursors -------------------------------------------------------------------------------------

int TZKWindow::markerPixel(int marker) const
{
    if (marker != MarkerCursorA && marker != MarkerCursorB && marker != MarkerHover)
        return PlotView::positionToPixel(0.0, 0.0, m_viewX.scroll);
    const double scale = tzkFile ? tzkFile->pixelsPerPoint() : 0.0;
    return PlotView::positionToPixel(markerPosition(marker), scale, m_viewX.scroll);
}

void TZKWindow::setMarkerFromPixel(int marker, int x)
{
    if (marker != MarkerCursorA && marker != MarkerCursorB && marker != MarkerHover)
        return;
    double *field = markerField(marker);
    const double scale = tzkFile ? tzkFile->pixelsPerPoint() : 0.0;
    // A panel narrower than its margin (not laid out yet) would give a place left of the start.
    const double last = tzkFile ? tzkFile->sampleCount() : 0.0;
    *field = std::clamp(PlotView::pixelToPosition(x, scale, m_viewX.scroll, panelWidth), 0.0, last);
}

void TZKWindow::showReadouts(int xA, int xB)
{
    if (!tzkFile)
        return;
    const double zoom = m_viewX.zoom;
    const int scroll = m_viewX.scroll;
    cursorAText->setText(tzkFile->distanceText(xA, plotWidth, zoom, scroll));
    cursorBText->setText(tzkFile->distanceText(xB, plotWidth, zoom, scroll));
    // The span between the cursors as the distance of a point that far from the view's start:
    // length x |xA - xB| / (zoom x plotWidth), whatever the scroll.
    resultLabel->setText(
        tzkFile->distanceText(PlotView::leftMargin + std::abs(xA - xB) - scroll, plotWidth, zoom, scroll));
}

void TZKWindow::moveCursor(bool isA, int x)
{
    x = std::max(x, PlotView::leftMargin);
    if (x >= panelWidth)
        x = panelWidth - 1;
    setMarkerFromPixel(isA ? MarkerCursorA : MarkerCursorB, x);
    if (isA)
        showReadouts(x, markerPixel(MarkerCursorB));
    else
        showReadouts(markerPixel(MarkerCursorA), x);
}

void TZKWindow::moveMarker(int marker, int x)
{
    if (marker == MarkerCursorA || marker == MarkerCursorB)
        moveCursor(marker == MarkerCursorA, x);
}

void TZKWindow::dragMarker(int x, bool press)
{
    const int xA = markerPixel(MarkerCursorA);
    const int xB = markerPixel(MarkerCursorB);
    if (press) {
        switch (cursorMode) {
        case CursorNearer:
            // A press half-way between the two takes B.
            draggedMarker = std::abs(x - xA) < std::abs(x - xB) ? MarkerCursorA : MarkerCursorB;
            break;
        case CursorOnlyA:
            draggedMarker = MarkerCursorA;
            break;
        case CursorOnlyB:
            draggedMarker = MarkerCursorB;
            break;
        case CursorPair:
            draggedMarker = MarkerPair;
            break;
        default:
            break;
        }
    }
    if (draggedMarker != MarkerPair) {
        moveMarker(draggedMarker, x);
        return;
    }
    // The pair keeps its spacing and is centred on the mouse.
    const int half = std::abs(xB - xA) / 2;
    if (x - half < PlotView::leftMargin || x + half >= panelWidth)
        return;
    moveCursor(xA < xB, x - half);
    moveCursor(!(xA < xB), x + half);
}

// --- mouse on the plot -----------------------------------------------------------------------------

void TZKWindow::GraphMousePress(int x, int y, Qt::MouseButton)
{
    setFocus();
    hoverShown = false;
    mousePressed = true;
    if (areaZoomArmed)
        areaStart = areaEnd = QPoint(x, y);
    else
        dragMarker(x, true);
    ui->graphP->update();
}

void TZKWindow::GraphMouseMove(int x, int y)
{
    if (!tzkFile)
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
    ui->graphP->update();
}

void TZKWindow::GraphMouseRelease(int x, int y, Qt::MouseButton)
{
    mousePressed = false;
    // The pair is no cursor of its own: the zoom commands keep the last single one.
    if (draggedMarker == MarkerCursorA || draggedMarker == MarkerCursorB)
        activeCursor = draggedMarker;
    if (areaZoomArmed) {
        areaEnd = QPoint(x, y);
        if (tzkFile)
            areaZoom(tzkFile->maxZoomX(), tzkFile->maxZoomY());
        areaZoomArmed = false;
        updateZoomIcons(tzkFile ? tzkFile->maxZoomX() : 0.0, tzkFile ? tzkFile->maxZoomY() : 0.0);
        redrawPlot(false);
    }
    ui->graphP->update();
}

void TZKWindow::GraphWheel(bool up)
{
    if (!tzkFile)
        return;
    // Around the hover line: the point under the mouse stays in place. levelAtScreen is
    // measured from the top of the plot area, as the zoom's centre is.
    const int centreX = markerPixel(MarkerHover);
    const int centreY =
        tzkFile->levelAtScreen(centreX, plotHeight, m_viewX.scroll, m_viewY.zoom, m_viewY.scroll);
    zoomAxisY(up, 2.0, centreY, tzkFile->maxZoomY());
    zoomAxisX(up, 2.0, centreX - PlotView::leftMargin, tzkFile->maxZoomX());
    redrawPlot(false);
    updateZoomIcons(tzkFile->maxZoomX(), tzkFile->maxZoomY());
}

// --- zoom and scrolling ----------------------------------------------------------------------------

void TZKWindow::zoomX(bool zoomIn)
{
    if (!tzkFile)
        return;
    zoomAxisX(zoomIn, 2.0, markerPixel(activeCursor) - PlotView::leftMargin, tzkFile->maxZoomX());
    redrawPlot(false);
}

void TZKWindow::zoomY(bool zoomIn)
{
    if (!tzkFile)
        return;
    const int centre = tzkFile->levelAtScreen(markerPixel(activeCursor), plotHeight, m_viewX.scroll,
                                              m_viewY.zoom, m_viewY.scroll);
    zoomAxisY(zoomIn, 2.0, centre, tzkFile->maxZoomY());
    redrawPlot(false);
}

void TZKWindow::cancelZoom(bool redraw)
{
    ChildWindow::cancelZoom(false);
    if (redraw)
        redrawPlot(false);
}

void TZKWindow::MapGraphMousePress(int x, int y, Qt::MouseButton button)
{
    ChildWindow::MapGraphMousePress(x, y, button);
    redrawPlot(false);
}

void TZKWindow::MapGraphMouseMove(int x, int y)
{
    if (!mapDragging)
        return; // a mouse passing over the map moves nothing
    ChildWindow::MapGraphMouseMove(x, y);
    redrawPlot(false);
}

void TZKWindow::on_hScrollBar_sliderMoved(int value)
{
    m_viewX.scroll = std::clamp(value, 0, std::max(0, m_viewX.scrollMax));
    redrawPlot(false);
}

void TZKWindow::on_vScrollBar_sliderMoved(int value)
{
    m_viewY.scroll = std::clamp(value, 0, std::max(0, m_viewY.scrollMax));
    redrawPlot(false);
}

void TZKWindow::keyPressEvent(QKeyEvent *event)
{
    const int scrollX = m_viewX.scroll;
    const int scrollY = m_viewY.scroll;
    ChildWindow::keyPressEvent(event);
    // The frame scrolls by key without repainting a plot it does not paint.
    if (m_viewX.scroll != scrollX || m_viewY.scroll != scrollY)
        redrawPlot(false);
}
