// Zoom, scroll bars and the overview map of a trace window. The arithmetic is PlotView's; this
// file keeps the widgets in step with it.

#include "windows/ChildWindow.h"

#include "document/Sorfile.h"

#include "ui_ChildWindow.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

// --- zoom ---------------------------------------------------------------------------------------

void ChildWindow::syncScrollBar(QScrollBar *bar, const AxisView &axis, bool visible)
{
    {
        // The bar's value-changed slot would repaint: the caller repaints once.
        const QSignalBlocker blocker(bar);
        // The range goes in before the value because setValue clamps to the range in force. After
        // zooming in from a scrollMax of 0 to one of 400, a scroll of 150 set first would be cut
        // to 0 and the bar would disagree with the view.
        bar->setRange(0, axis.scrollMax);
        bar->setValue(axis.scroll);
        bar->setSingleStep(1);
    }
    bar->setVisible(visible);
}

// Common path for both axes: PlotView changes the zoom and scroll held in axis, then the bar and
// the map follow from the result. The returned flag decides whether the bar is shown. Nothing is
// repainted here, so zoomX and zoomY do that themselves afterwards.
void ChildWindow::zoomAxis(AxisView &axis, bool zoomIn, double factor, int centre, double maxZoom, int extent,
                           QScrollBar *bar)
{
    const bool zoomed = PlotView::zoomAxis(axis, zoomIn, factor, centre, maxZoom, extent);
    syncScrollBar(bar, axis, zoomed);
    updateMapVisibility();
}

void ChildWindow::zoomAxisX(bool zoomIn, double factor, int centre, double maxZoom)
{
    zoomAxis(m_viewX, zoomIn, factor, centre, maxZoom, plotWidth, ui->hScrollBar);
}

void ChildWindow::zoomAxisY(bool zoomIn, double factor, int centre, double maxZoom)
{
    zoomAxis(m_viewY, zoomIn, factor, centre, maxZoom, plotHeight, ui->vScrollBar);
}

void ChildWindow::zoomX(bool zoomIn)
{
    if (!activeTrace)
        return;
    // The zoom is anchored on the centre marker in five-point mode and on the active cursor
    // otherwise. The pixel is counted from the panel's edge, while the axis arithmetic works from
    // the edge of the plot area, hence the margin taken off.
    const int anchor = markerPixel(calcMode == CalcFivePoint ? int(MarkerCentre) : activeCursor);
    zoomAxisX(zoomIn, 2.0, anchor - PlotView::leftMargin, activeTrace->maxZoomX());
    redrawIfSor(false);
}

void ChildWindow::zoomY(bool zoomIn)
{
    if (!activeTrace)
        return;
    // The vertical anchor is not a marker's own pixel but the height of the trace under it: marker
    // position, then level at that position, then pixel. The point of the curve being examined is
    // thus the centre of the zoom.
    const double position =
        calcMode == CalcFivePoint ? marker0 : (activeCursor == MarkerCursorA ? cursorA : cursorB);
    const int centre = levelPixel(activeTrace->levelAt(position)) - PlotView::topMargin;
    zoomAxisY(zoomIn, 2.0, centre, activeTrace->maxZoomY());
    redrawIfSor(false);
}

// Both views are replaced before the bars are synchronised, since the bars copy their range and
// value from them. Pass redraw as false when the caller repaints anyway; the bars and the map are
// brought up to date either way.
void ChildWindow::cancelZoom(bool redraw)
{
    m_viewX = AxisView();
    m_viewY = AxisView();
    syncScrollBar(ui->hScrollBar, m_viewX, false);
    syncScrollBar(ui->vScrollBar, m_viewY, false);
    if (redraw)
        redrawIfSor(false);
    updateMapVisibility();
}

void ChildWindow::areaZoom(double maxZoomX, double maxZoomY)
{
    // The corners of the dragged rectangle are panel pixels, passed with the panel size and the
    // zoom limits. Both axes change in one call, so each bar's visibility is taken from its own
    // zoom afterwards: a zoom of 1.0 hides it.
    PlotView::areaZoom(m_viewX, m_viewY, areaStart.x(), areaStart.y(), areaEnd.x(), areaEnd.y(), maxZoomX,
                       maxZoomY, panelWidth, panelHeight);
    syncScrollBar(ui->hScrollBar, m_viewX, m_viewX.zoom > 1.0);
    syncScrollBar(ui->vScrollBar, m_viewY, m_viewY.zoom > 1.0);
    redrawIfSor(false);
    updateMapVisibility();
}

bool ChildWindow::toggleAreaZoom()
{
    // This only arms or disarms the mode and returns the new state; the view itself changes in
    // areaZoom.
    areaZoomArmed = !areaZoomArmed;
    return areaZoomArmed;
}

bool ChildWindow::toggleGrid()
{
    gridShown = !gridShown;
    redrawIfSor(false);
    return gridShown;
}

ZoomStates ChildWindow::zoomStates(double maxZoomX, double maxZoomY) const
{
    return PlotView::zoomStates(m_viewX, m_viewY, maxZoomX, maxZoomY);
}

ZoomStates ChildWindow::zoomActionStates() const
{
    // Without a trace there is no zoom limit to ask for, so zero is passed for both axes instead
    // of dereferencing a null pointer.
    if (!activeTrace)
        return zoomStates(0.0, 0.0);
    return zoomStates(activeTrace->maxZoomX(), activeTrace->maxZoomY());
}

void ChildWindow::updateZoomIcons(double maxZoomX, double maxZoomY)
{
    const ZoomStates s = zoomStates(maxZoomX, maxZoomY);
    emit SetAreaScaleIconsSignal(s.inX, s.outX, s.inY, s.outY, s.area, s.cancel, areaZoomArmed);
}

void ChildWindow::refreshZoomIcons()
{
    if (activeTrace)
        updateZoomIcons(activeTrace->maxZoomX(), activeTrace->maxZoomY());
    else
        updateZoomIcons(0.0, 0.0);
}

// --- scroll bars ---------------------------------------------------------------------------------

void ChildWindow::on_hScrollBar_valueChanged(int value)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With scrollMax 100 a value of 120 becomes 100; with a negative scrollMax the
    // result is 0.
    m_viewX.scroll = std::clamp(value, 0, std::max(0, m_viewX.scrollMax));
    redrawIfSor(false);
}

void ChildWindow::on_vScrollBar_valueChanged(int value)
{
    m_viewY.scroll = std::clamp(value, 0, std::max(0, m_viewY.scrollMax));
    redrawIfSor(false);
}

void ChildWindow::on_hScrollBar_sliderMoved(int) {}

void ChildWindow::on_vScrollBar_sliderMoved(int) {}

// --- overview map ----------------------------------------------------------------------------------

void ChildWindow::drawMapPixmap()
{
    // The pixmap is allocated once and reused, so it has to be filled each time: a new QPixmap has
    // undefined contents and a reused one still shows the previous thumbnail.
    if (mapPixmap.isNull())
        mapPixmap = QPixmap(PlotView::mapSize, PlotView::mapSize);
    mapPixmap.fill(Qt::white);
    if (activeTrace)
        activeTrace->drawThumbnail(&mapPixmap, PlotView::mapSize, PlotView::mapSize, -1,
                                   activeTrace->minLevel(), activeTrace->maxLevel());
    {
        // The inner scope ends this painter before the widget is asked to update, because a pixmap
        // should not be drawn from while a painter is still active on it. The frame comes after
        // the thumbnail so that the curve cannot cover it.
        QPainter painter(&mapPixmap);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, PlotView::mapSize - 2, PlotView::mapSize - 2);
    }
    ui->mapGraph->update();
    updateMapViewport();
}

void ChildWindow::updateMapViewport()
{
    // The red frame is derived from zoom and scroll alone, so moving the view needs this call but
    // no new thumbnail.
    mapView = PlotView::mapViewport(m_viewX, m_viewY);
    ui->mapGraph->update();
}

void ChildWindow::MapGraphPaint(QPainter &painter)
{
    if (mapPixmap.isNull())
        painter.fillRect(0, 0, PlotView::mapSize, PlotView::mapSize, Qt::white);
    else
        painter.drawPixmap(0, 0, mapPixmap);
    painter.setPen(Qt::red);
    // The viewport is stored as edges while drawRect wants a size: left 20 and right 80 give a
    // width of 60.
    painter.drawRect(mapView.left, mapView.top, mapView.right - mapView.left, mapView.bottom - mapView.top);
}

void ChildWindow::updateMapVisibility()
{
    // Zoom on either axis is enough to show the map, and the button is shown exactly when the map
    // is not. This overrides a choice made with the show and hide buttons, which lasts until the
    // next zoom change.
    const bool zoomed = m_viewX.zoom > 1.0 || m_viewY.zoom > 1.0;
    ui->mapWidget->setVisible(zoomed);
    ui->bShowMap->setVisible(!zoomed);
}

void ChildWindow::on_bShowMap_clicked()
{
    ui->mapWidget->show();
    ui->bShowMap->hide();
}

void ChildWindow::on_bHideMap_clicked()
{
    ui->mapWidget->hide();
    ui->bShowMap->show();
}

void ChildWindow::moveViewportFromMap(int x, int y)
{
    // The new scroll values are written to the bars with their signals blocked; otherwise each
    // setValue could run its slot and repaint, twice per move. The callers therefore have to
    // redraw once themselves.
    PlotView::moveViewportFromMap(m_viewX, m_viewY, mapView, x, y);
    const QSignalBlocker blockX(ui->hScrollBar);
    const QSignalBlocker blockY(ui->vScrollBar);
    ui->hScrollBar->setValue(m_viewX.scroll);
    ui->vScrollBar->setValue(m_viewY.scroll);
}

void ChildWindow::MapGraphMousePress(int x, int y, Qt::MouseButton)
{
    x = std::clamp(x, 0, PlotView::mapSize - 1);
    y = std::clamp(y, 0, PlotView::mapSize - 1);
    // A press on the frame (or just beside it) grabs the view without moving it.
    if (!PlotView::pressHitsFrame(mapView, x, y))
        moveViewportFromMap(x, y);
    // Dragging starts even when the press hit the frame and moved nothing, so the frame can be
    // picked up and then pulled along by MapGraphMouseMove.
    mapDragging = true;
    redrawIfSor(false);
}

void ChildWindow::MapGraphMouseMove(int x, int y)
{
    if (!mapDragging)
        return;
    moveViewportFromMap(std::clamp(x, 0, PlotView::mapSize - 1), std::clamp(y, 0, PlotView::mapSize - 1));
    redrawIfSor(false);
}

void ChildWindow::MapGraphMouseRelease(int, int, Qt::MouseButton)
{
    mapDragging = false;
}

void ChildWindow::MapGraphMouseLeave()
{
    // Leaving the map ends the drag just as a release does; further moves are ignored until the
    // next press.
    mapDragging = false;
}
