// The shared plot of the trace windows: rendering through the client, the overlay, zoom, scroll
// bars, overview map, cursors, and the mouse and keys on the plot.

#include "windows/TracePlotView.h"

#include "document/FivePointMarkers.h"
#include "plotting/CursorMarker.h"
#include "windows/GraphicPanel.h"
#include "windows/ResultText.h"
#include "windows/TracePlotClient.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// The two text baselines lie 15 and 29 px below the box's top, so this height has to grow with the
// font or the number of lines.
constexpr int hintBoxHeight = 34; ///< px, two lines of hint text
const QColor hintBoxFill(255, 255, 224);
const QColor areaFill(0, 255, 0, 40); ///< light enough to see the trace through it while dragging

// Qt counts dash lengths in pen widths; with a pen 1 wide they are pixels.
QPen dashedRedPen(qreal dash, qreal gap)
{
    QPen pen(Qt::red, 1);
    pen.setDashPattern({dash, gap});
    return pen;
}

/// Pixels an arrow key moves: 1 for the fresh press and 10 repeats, then 5, from the 31st repeat 10.
int keyStep(int repeatCount)
{
    return repeatCount > 30 ? 10 : (repeatCount > 10 ? 5 : 1);
}

bool isCursor(int marker)
{
    return marker == MarkerCursorA || marker == MarkerCursorB;
}

// Relies on the four side markers having consecutive values from MarkerLeftStart to
// MarkerRightEnd. Cursors, the hover line and the pair are not among them.
bool isFivePointMarker(int marker)
{
    return marker == MarkerCentre || (marker >= MarkerLeftStart && marker <= MarkerRightEnd);
}

} // namespace

// The client is stored but not called in here, so it may still be under construction; it has to
// outlive the view. The bars are set before their signals are connected.
TracePlotView::TracePlotView(TracePlotClient &client, const Widgets &widgets, QObject *parent)
    : QObject(parent), client(client), ui(widgets)
{
    syncScrollBar(ui.horizontalBar, m_x, false);
    syncScrollBar(ui.verticalBar, m_y, false);
    ui.mapWidget->hide();
    connectWidgets();
}

void TracePlotView::connectWidgets()
{
    // The leave signals stay unconnected: the hover line stays where the mouse left the plot,
    // and a map drag ends only with the release.
    GraphicPanel *plot = ui.plot;
    connect(plot, &GraphicPanel::Resized, this, &TracePlotView::resize);
    connect(plot, &GraphicPanel::Paint, this, &TracePlotView::paint);
    connect(plot, &GraphicPanel::MousePress, this,
            [this](int x, int y, Qt::MouseButton) { mousePress(x, y); });
    connect(plot, &GraphicPanel::MouseMove, this, &TracePlotView::mouseMove);
    connect(plot, &GraphicPanel::MouseRealease, this,
            [this](int x, int y, Qt::MouseButton) { mouseRelease(x, y); });
    connect(plot, &GraphicPanel::MouseWheel, this, &TracePlotView::wheel);
    GraphicPanel *map = ui.map;
    connect(map, &GraphicPanel::Paint, this, &TracePlotView::paintMap);
    connect(map, &GraphicPanel::MousePress, this, [this](int x, int y, Qt::MouseButton) { mapPress(x, y); });
    connect(map, &GraphicPanel::MouseMove, this, &TracePlotView::mapMove);
    connect(map, &GraphicPanel::MouseRealease, this, [this] { mapDragging = false; });
    // Every change of a bar's value, not only a dragged slider: the arrows and the page clicks
    // scroll the plot too. The view's own updates of the bars are made with signals blocked.
    connect(ui.horizontalBar, &QScrollBar::valueChanged, this, [this](int value) { scrollTo(m_x, value); });
    connect(ui.verticalBar, &QScrollBar::valueChanged, this, [this](int value) { scrollTo(m_y, value); });
    // The map and its show button take turns: one click swaps them. The next zoom change decides
    // anew in updateMapVisibility.
    connect(ui.showMapButton, &QAbstractButton::clicked, this, [this] {
        ui.mapWidget->show();
        ui.showMapButton->hide();
    });
    connect(ui.hideMapButton, &QAbstractButton::clicked, this, [this] {
        ui.mapWidget->hide();
        ui.showMapButton->show();
    });
}

// --- rendering -----------------------------------------------------------------------------------

// A redraw only marks the cached images as stale and asks for a paint: they are rendered when
// the panel is painted, so a window that nobody sees renders nothing, and the many requests
// of opening, tiling or resizing a window give one render. What reads the painted scale
// (pixels per point) renders first, so that it never sees a scale older than the view.

void TracePlotView::redraw(bool keepRelativeScroll)
{
    // A panel without a size has nothing to render, so the map is left as it is too.
    if (!requestRender(keepRelativeScroll))
        return;
    mapStale = true;
    ui.map->update();
    updateMapViewport();
}

/// A new view of the same traces: the map's thumbnail stays, only its frame of the view moves.
void TracePlotView::redrawView()
{
    if (requestRender(false))
        updateMapViewport();
}

// Marks the plot image as stale and asks for a paint; returns false when the panel has no area.
// With keepRelativeScroll, a zoomed axis first gets its scroll fitted to the present plot size,
// which resize has stored before it calls redraw.
bool TracePlotView::requestRender(bool keepRelativeScroll)
{
    if (keepRelativeScroll) {
        // An axis at zoom 1 shows its whole length and has no scroll to carry over.
        if (m_x.zoom > 1.0) {
            PlotView::keepRelativeScroll(m_x, plotWidth);
            syncScrollBar(ui.horizontalBar, m_x, true);
        }
        if (m_y.zoom > 1.0) {
            PlotView::keepRelativeScroll(m_y, plotHeight);
            syncScrollBar(ui.verticalBar, m_y, true);
        }
    }
    // Asked for even when there is nothing to render, so that the panel does not keep an old
    // picture.
    ui.plot->update();
    if (panelWidth <= 0 || panelHeight <= 0) {
        // The null image makes paint() fill the panel with white.
        plotPixmap = QPixmap();
        plotStale = false;
        return false;
    }
    plotStale = true;
    return true;
}

void TracePlotView::renderIfStale() const
{
    // The images are a cache of what the view shows: bringing them up to date changes nothing
    // a caller can see but the time it takes.
    if (plotStale)
        const_cast<TracePlotView *>(this)->renderPlot();
}

void TracePlotView::renderPlot()
{
    // Cleared before the painting, not after: setMarkerFromPixel below reads paintedScale, which
    // calls renderIfStale, and a flag still set would start this render again without end.
    plotStale = false;
    if (panelWidth <= 0 || panelHeight <= 0)
        return;
    // The image is allocated anew only when the panel's size has changed; otherwise its memory is
    // reused.
    if (plotPixmap.size() != QSize(panelWidth, panelHeight))
        plotPixmap = QPixmap(panelWidth, panelHeight);
    plotPixmap.fill(Qt::white);
    if (client.hasPlotTrace()) {
        ++renders;
        // The painting also settles the client's pixels per point. The hover position below is
        // worked out from that scale, so it has to come second.
        client.paintTraces(plotPixmap);
        // The hover line stays at the mouse's pixel; what lies under it changes with the view.
        setMarkerFromPixel(MarkerHover, hoverX);
    }
}

const QPixmap &TracePlotView::plotImage() const
{
    renderIfStale();
    return plotPixmap;
}

// The order matters: the client knows the scale of its last painting, so a pending render has to
// run before it is asked.
double TracePlotView::paintedScale() const
{
    renderIfStale();
    return client.pixelsPerPoint();
}

void TracePlotView::resize(int width, int height)
{
    // The sizes are stored before the redraw, which fits the scrolls to them. Without a trace that
    // is all that happens; a later redraw picks them up.
    panelWidth = width;
    panelHeight = height;
    plotWidth = width - PlotView::leftMargin;
    plotHeight = height - PlotView::topMargin - PlotView::bottomMargin;
    if (client.hasPlotTrace())
        redraw(true);
}

void TracePlotView::updateOverlay()
{
    ui.plot->update();
}

void TracePlotView::paint(QPainter &painter)
{
    renderIfStale();
    if (plotPixmap.isNull() || !client.hasPlotTrace()) {
        painter.fillRect(QRect(0, 0, ui.plot->width(), ui.plot->height()), Qt::white);
        return;
    }
    // Painted from back to front: the cached image, the hover box and zoom area, then the markers.
    // Moving a cursor or the mouse thus repaints the overlay without rendering the curves again.
    painter.drawPixmap(0, 0, plotPixmap);
    drawCursorHints(painter, client.hoverText());
    client.paintMarkers(painter);
}

void TracePlotView::drawMarker(QPainter &painter, int marker, const QPen &pen) const
{
    // Cursor B is drawn knowing where A stands; the other markers get -1 for no neighbour.
    const int otherX = marker == MarkerCursorB ? markerPixel(MarkerCursorA) : -1;
    CursorMarker::draw(painter, {markerPixel(marker), marker, otherX, QSize(panelWidth, panelHeight)}, pen);
}

void TracePlotView::drawCursorPair(QPainter &painter) const
{
    // A has the long dashes and B the short ones, so the two can be told apart in the same red.
    drawMarker(painter, MarkerCursorA, dashedRedPen(8, 4));
    drawMarker(painter, MarkerCursorB, dashedRedPen(4, 8));
}

void TracePlotView::drawCursorHints(QPainter &painter, const QString &text) const
{
    // In the margins there is no trace under the mouse, so neither line nor box is drawn. A press
    // clears hoverShown, which hides them during a drag as well.
    const bool inPlot = hoverX >= PlotView::leftMargin && hoverX < panelWidth &&
                        hoverY >= PlotView::topMargin && hoverY < panelHeight - PlotView::bottomMargin;
    if (hoverShown && inPlot) {
        const QString hint = ResultText::cursorHint(hoverPos, cursorA, cursorB);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        painter.setFont(font);
        const QRect panel(0, 0, panelWidth, panelHeight);
        // The box is as wide as the longer of its two lines, measured in the font set just above.
        const int w = qMax(painter.boundingRect(panel, Qt::AlignLeft, text).width(),
                           painter.boundingRect(panel, Qt::AlignLeft, hint).width());
        int x = hoverX;
        // Near the right edge the box moves left while the red line stays at hoverX: a text 100
        // wide at x 450 in a panel 500 wide gets x 393.
        if (w + x + 6 >= panelWidth)
            x = panelWidth - w - 7;
        int y = hoverY;
        int bottom = y + hintBoxHeight;
        // Likewise at the lower edge: with y 280 in a panel 300 high the bottom would be 314, so
        // the box is put at 265 to 299.
        if (bottom >= panelHeight) {
            y = panelHeight - 35;
            bottom = panelHeight - 1;
        }
        painter.setPen(Qt::red);
        painter.drawLine(hoverX, PlotView::topMargin, hoverX, panelHeight - PlotView::bottomMargin);
        const QRect box(QPoint(x + 1, y), QPoint(x + w + 16, bottom));
        painter.fillRect(box, hintBoxFill);
        // A 1 px outline is drawn one pixel beyond a QRect's right and bottom edges; the
        // adjustment keeps it on the filled area.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x + 10, y + 15), text);
        painter.drawText(QPoint(x + 10, y + 29), hint);
    }
    if (areaZoomArmed && mousePressed) {
        // The drag may run up or to the left; normalizing gives a rectangle with positive width
        // and height in every direction.
        const QRect area = QRect(areaStart, areaEnd).normalized();
        painter.fillRect(area, areaFill);
        painter.setPen(Qt::red);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

// --- zoom ----------------------------------------------------------------------------------------

void TracePlotView::syncScrollBar(QScrollBar *bar, const AxisView &axis, bool visible)
{
    {
        // The bar's value-changed slot would repaint: the caller repaints once.
        const QSignalBlocker blocker(bar);
        // The range has to come before the value, because the bar cuts a value to the range it has
        // at that moment.
        bar->setRange(0, axis.scrollMax);
        bar->setValue(axis.scroll);
        bar->setSingleStep(1);
    }
    bar->setVisible(visible);
}

// Changes one axis and brings its bar and the map's visibility in line, without a repaint. The
// callers ask for that themselves, so that wheel can zoom both axes and render once.
void TracePlotView::zoomAxis(AxisView &axis, bool zoomIn, double factor, int centre, double maxZoom,
                             int extent, QScrollBar *bar)
{
    const bool zoomed = PlotView::zoomAxis(axis, zoomIn, factor, centre, maxZoom, extent);
    syncScrollBar(bar, axis, zoomed);
    updateMapVisibility();
}

// centre is counted in pixels from the left edge of the plot area, not of the panel, which is why
// callers subtract the left margin.
void TracePlotView::zoomAxisX(bool zoomIn, double factor, int centre)
{
    zoomAxis(m_x, zoomIn, factor, centre, client.maxZoomX(), plotWidth, ui.horizontalBar);
}

// centre is counted from the top of the plot area, which is how the client's levelOffsetAt
// answers.
void TracePlotView::zoomAxisY(bool zoomIn, double factor, int centre)
{
    zoomAxis(m_y, zoomIn, factor, centre, client.maxZoomY(), plotHeight, ui.verticalBar);
}

void TracePlotView::zoomX(bool zoomIn)
{
    if (!client.hasPlotTrace())
        return;
    // The point that keeps its place is marker 0 in the five-point mode, otherwise the cursor last
    // used on its own.
    const int anchor = client.fivePointMode() ? int(MarkerCentre) : activeCursor;
    zoomAxisX(zoomIn, 2.0, markerPixel(anchor) - PlotView::leftMargin);
    redrawView();
}

void TracePlotView::zoomY(bool zoomIn)
{
    if (!client.hasPlotTrace())
        return;
    const int anchor = client.fivePointMode() ? int(MarkerCentre) : activeCursor;
    zoomAxisY(zoomIn, 2.0, client.levelOffsetAt(anchor));
    redrawView();
}

// With redrawNow false, as carryZoom calls it, the plot shows the reset view only after the
// caller's own redraw.
void TracePlotView::cancelZoom(bool redrawNow)
{
    m_x = AxisView();
    m_y = AxisView();
    syncScrollBar(ui.horizontalBar, m_x, false);
    syncScrollBar(ui.verticalBar, m_y, false);
    if (redrawNow)
        redrawView();
    updateMapVisibility();
}

// Multiplies both zooms by the given factors and keeps the scrolls, if the result is still a valid
// view; otherwise both axes are reset. A zoom of 4 with factor 0.5 becomes 2 and stays if its
// scroll fits, while factor 0.2 gives 0.8 and resets X and Y together. The caller has to redraw.
void TracePlotView::carryZoom(double factorX, double factorY)
{
    m_y.zoom *= factorY;
    m_x.zoom *= factorX;
    // An infinite or NaN factor must not reach the calculation of the scroll range.
    const bool finite = std::isfinite(m_x.zoom) && std::isfinite(m_y.zoom);
    m_x.scrollMax = finite ? PlotView::scrollMaximum(plotWidth, m_x.zoom) : 0;
    m_y.scrollMax = finite ? PlotView::scrollMaximum(plotHeight, m_y.zoom) : 0;
    // Finiteness needs its own test: comparisons with NaN are false, so the limits alone would let
    // it through.
    const bool outside = !finite || m_x.scrollMax < m_x.scroll || m_x.zoom < 1.0 ||
                         m_x.zoom > client.maxZoomX() || m_y.scrollMax < m_y.scroll || m_y.zoom < 1.0 ||
                         m_y.zoom > client.maxZoomY();
    if (outside) {
        cancelZoom(false);
        return;
    }
    syncScrollBar(ui.horizontalBar, m_x, m_x.zoom > 1.0);
    syncScrollBar(ui.verticalBar, m_y, m_y.zoom > 1.0);
}

void TracePlotView::areaZoom()
{
    // The corners are panel pixels in the order of the drag. Both axes change in this one call, so
    // the bars are synchronized afterwards and the plot is redrawn once.
    PlotView::areaZoom(m_x, m_y, areaStart.x(), areaStart.y(), areaEnd.x(), areaEnd.y(), client.maxZoomX(),
                       client.maxZoomY(), panelWidth, panelHeight);
    syncScrollBar(ui.horizontalBar, m_x, m_x.zoom > 1.0);
    syncScrollBar(ui.verticalBar, m_y, m_y.zoom > 1.0);
    redrawView();
    updateMapVisibility();
}

bool TracePlotView::toggleAreaZoom()
{
    // Arming changes nothing on the plot yet: the next press sets the corner, and the release
    // zooms and disarms.
    areaZoomArmed = !areaZoomArmed;
    return areaZoomArmed;
}

bool TracePlotView::toggleGrid()
{
    gridShown = !gridShown;
    redrawView();
    return gridShown;
}

ZoomStates TracePlotView::zoomStates() const
{
    // Without a trace there are no limits to ask for, so zero stands for both largest zooms.
    if (!client.hasPlotTrace())
        return PlotView::zoomStates(m_x, m_y, 0.0, 0.0);
    return PlotView::zoomStates(m_x, m_y, client.maxZoomX(), client.maxZoomY());
}

// The zoom functions do not call this themselves; wheel and mouseRelease do so after their change,
// and other callers have to as well.
void TracePlotView::refreshZoomIcons()
{
    emit zoomStatesChanged(zoomStates(), areaZoomArmed);
}

// --- scrolling -------------------------------------------------------------------------------------

void TracePlotView::scrollTo(AxisView &axis, int value)
{
    // The upper bound is kept at 0 or more because std::clamp requires the lower bound not to
    // exceed it.
    axis.scroll = std::clamp(value, 0, std::max(0, axis.scrollMax));
    redrawView();
}

void TracePlotView::scrollByKey(AxisView &axis, QScrollBar *bar, int delta)
{
    int scroll = axis.scroll + delta;
    if (scroll < 0)
        scroll = 0;
    // Keys stop one short of the end: with scrollMax 100, a step of 10 from 95 gives 99. With
    // scrollMax 0 the scroll stays 0.
    if (scroll >= axis.scrollMax)
        scroll = std::max(0, axis.scrollMax - 1);
    axis.scroll = scroll;
    {
        // An unblocked setValue would come back through scrollTo and ask for a second redraw.
        const QSignalBlocker blocker(bar);
        bar->setValue(scroll);
    }
    redrawView();
}

// Left and Right scroll a zoomed plot and step the active marker at zoom 1. Up and Down scroll and
// do nothing at zoom 1. W swaps the active cursor.
void TracePlotView::handleKey(int key, int repeatCount)
{
    const int step = keyStep(repeatCount);
    const int direction = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (m_x.zoom != 1.0) {
            scrollByKey(m_x, ui.horizontalBar, direction * step);
        } else if (client.hasPlotTrace()) {
            client.stepMarker(direction * step);
            updateOverlay();
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_y.zoom > 1.0)
            scrollByKey(m_y, ui.verticalBar, direction * step);
        break;
    case Qt::Key_W:
        // In the other cursor modes a press does not choose between A and B, and in the five-point
        // mode the cursors are not the active markers.
        if (cursorMode == CursorNearer && !client.fivePointMode())
            activeCursor = activeCursor == MarkerCursorA ? MarkerCursorB : MarkerCursorA;
        break;
    default:
        break;
    }
}

// --- overview map ----------------------------------------------------------------------------------

void TracePlotView::renderMap()
{
    mapStale = false;
    // The map has a fixed size, so its image is allocated once and then painted over.
    if (mapPixmap.isNull())
        mapPixmap = QPixmap(PlotView::mapSize, PlotView::mapSize);
    mapPixmap.fill(Qt::white);
    if (client.hasPlotTrace())
        client.paintThumbnail(mapPixmap);
    // Opened after the client has finished, since the client may use a QPainter of its own and a
    // pixmap takes one at a time.
    QPainter painter(&mapPixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, PlotView::mapSize - 2, PlotView::mapSize - 2);
}

void TracePlotView::updateMapViewport()
{
    mapView = PlotView::mapViewport(m_x, m_y);
    ui.map->update();
}

void TracePlotView::paintMap(QPainter &painter)
{
    // The thumbnail is rendered when the map is painted, like the plot. The red frame is drawn on
    // the panel and not into the image, so scrolling moves it without a new thumbnail.
    if (mapStale)
        renderMap();
    // Before the first redraw there may be no image yet.
    if (mapPixmap.isNull())
        painter.fillRect(0, 0, PlotView::mapSize, PlotView::mapSize, Qt::white);
    else
        painter.drawPixmap(0, 0, mapPixmap);
    painter.setPen(Qt::red);
    painter.drawRect(mapView.left, mapView.top, mapView.right - mapView.left, mapView.bottom - mapView.top);
}

void TracePlotView::updateMapVisibility()
{
    // One zoomed axis is enough to bring up the map. This overrides an earlier click on the show
    // or hide button.
    const bool zoomed = m_x.zoom > 1.0 || m_y.zoom > 1.0;
    ui.mapWidget->setVisible(zoomed);
    ui.showMapButton->setVisible(!zoomed);
}

void TracePlotView::moveViewportFromMap(int x, int y)
{
    PlotView::moveViewportFromMap(m_x, m_y, mapView, x, y);
    // Both bars are blocked: each valueChanged would run scrollTo and its redraw, while mapPress
    // and mapMove redraw once for both axes.
    const QSignalBlocker blockX(ui.horizontalBar);
    const QSignalBlocker blockY(ui.verticalBar);
    ui.horizontalBar->setValue(m_x.scroll);
    ui.verticalBar->setValue(m_y.scroll);
}

void TracePlotView::mapPress(int x, int y)
{
    x = std::clamp(x, 0, PlotView::mapSize - 1);
    y = std::clamp(y, 0, PlotView::mapSize - 1);
    // A press on the frame (or just beside it) grabs the view without moving it.
    if (!PlotView::pressHitsFrame(mapView, x, y))
        moveViewportFromMap(x, y);
    // Set for a press anywhere on the map, so the moves that follow drag the view until the
    // release.
    mapDragging = true;
    redrawView();
}

void TracePlotView::mapMove(int x, int y)
{
    if (!mapDragging)
        return; // a mouse passing over the map moves nothing
    // A drag that leaves the map goes on with the nearest point on its edge.
    moveViewportFromMap(std::clamp(x, 0, PlotView::mapSize - 1), std::clamp(y, 0, PlotView::mapSize - 1));
    redrawView();
}

// --- positions, cursors and markers ------------------------------------------------------------------

int TracePlotView::pixelOf(double position) const
{
    // Works with the scale of the present view, as positionAt does, so a pixel and its position
    // convert back and forth alike. Either call may start a pending render.
    return PlotView::positionToPixel(position, paintedScale(), m_x.scroll);
}

double TracePlotView::positionAt(int x) const
{
    return PlotView::pixelToPosition(x, paintedScale(), m_x.scroll, panelWidth);
}

// The view keeps the cursors and the hover line itself; the five-point markers belong to the
// client. An unknown marker, the pair included, reads as 0.
double TracePlotView::markerPosition(int marker) const
{
    switch (marker) {
    case MarkerCursorA:
        return cursorA;
    case MarkerCursorB:
        return cursorB;
    case MarkerHover:
        return hoverPosition();
    case MarkerCentre:
    case MarkerLeftStart:
    case MarkerLeftEnd:
    case MarkerRightStart:
    case MarkerRightEnd:
        return client.markerPosition(marker);
    default:
        return 0.0;
    }
}

double TracePlotView::hoverPosition() const
{
    // The hover line keeps its pixel: the render of a new view puts another position under it.
    renderIfStale();
    return hoverPos;
}

int TracePlotView::markerPixel(int marker) const
{
    return pixelOf(markerPosition(marker));
}

void TracePlotView::setMarkerFromPixel(int marker, int x)
{
    // The client limits the position to where its trace has data, so a cursor placed to the right
    // of the curve's end is stored at that end.
    const double position = client.keepInside(positionAt(x));
    switch (marker) {
    case MarkerCursorA:
        cursorA = position;
        break;
    case MarkerCursorB:
        cursorB = position;
        break;
    case MarkerHover:
        hoverPos = position;
        break;
    // The five-point markers are not set from here: they move through the client's
    // moveOtherMarker.
    default:
        break;
    }
}

// Stores the positions as given: no limiting to the trace, no read-outs and no repaint, all of
// which are up to the caller.
void TracePlotView::setCursorPositions(double a, double b)
{
    cursorA = a;
    cursorB = b;
}

void TracePlotView::moveCursor(bool isA, int x)
{
    // Keeps the cursor within the plot, from the left margin to the panel's last pixel column.
    x = std::max(x, PlotView::leftMargin);
    if (x >= panelWidth)
        x = panelWidth - 1;
    setMarkerFromPixel(isA ? MarkerCursorA : MarkerCursorB, x);
    // Told after the position is stored, so that a client reading the cursors already finds the
    // new place.
    client.cursorMoved(isA, x);
}

void TracePlotView::moveMarker(int marker, int x)
{
    switch (marker) {
    case MarkerCentre:
    case MarkerLeftStart:
    case MarkerLeftEnd:
    case MarkerRightStart:
    case MarkerRightEnd:
        // The press makes the client note where its markers stand. The delta that follows is the
        // distance from the marker's present position to x, so the marker is sent to x.
        client.pressOtherMarker(marker);
        client.moveOtherMarker(marker, positionAt(x) - markerPosition(marker));
        break;
    case MarkerCursorA:
    case MarkerCursorB:
        moveCursor(marker == MarkerCursorA, x);
        break;
    default:
        break;
    }
}

// Handles both the press and the moves that follow it. The press settles draggedMarker, and the
// moves use it unchanged, so a marker passing another one is not swapped for it.
void TracePlotView::dragMarker(int x, bool press)
{
    if (!client.hasPlotTrace())
        return;
    if (press && client.fivePointMode()) {
        // A press takes a marker; only a drag moves it.
        draggedMarker = FivePointMarkers::pick(x, markerPixel(MarkerCentre), markerPixel(MarkerLeftStart),
                                               markerPixel(MarkerLeftEnd), markerPixel(MarkerRightStart),
                                               markerPixel(MarkerRightEnd));
        pressX = x;
        markerDragging = false;
        client.pressOtherMarker(draggedMarker);
        return;
    }
    if (!press && client.fivePointMode() && isFivePointMarker(draggedMarker)) {
        // A click with a slight tremor must not shift a marker. Once the threshold is passed,
        // markerDragging stays set, so the marker can also be dragged back to where it began.
        if (!markerDragging && std::abs(x - pressX) < QApplication::startDragDistance())
            return;
        markerDragging = true;
        // The distance is measured from the press and not from the previous move, so rounding does
        // not add up during a drag.
        client.moveOtherMarker(draggedMarker, positionAt(x) - positionAt(pressX));
        return;
    }
    const int xA = markerPixel(MarkerCursorA);
    const int xB = markerPixel(MarkerCursorB);
    if (press) {
        switch (cursorMode) {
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
            // A press half-way between the two takes B.
            draggedMarker = std::abs(x - xA) < std::abs(x - xB) ? MarkerCursorA : MarkerCursorB;
            break;
        }
    }
    if (draggedMarker != MarkerPair) {
        moveMarker(draggedMarker, x);
        return;
    }
    // The pair keeps its spacing and is centred on the mouse.
    const int half = std::abs(xB - xA) / 2;
    // If either cursor would leave the plot, neither moves; stopping just one would change their
    // distance.
    if (x - half < PlotView::leftMargin || x + half >= panelWidth)
        return;
    // The cursor on the left goes to the left place, whichever it is: with A at 100 and B at 200,
    // a mouse at 300 puts A at 250 and B at 350.
    moveCursor(xA < xB, x - half);
    moveCursor(!(xA < xB), x + half);
}

// --- mouse on the plot -------------------------------------------------------------------------------

void TracePlotView::mousePress(int x, int y)
{
    ui.window->setFocus();
    // The hover line and box stay away while the button is down; the first move after the release
    // brings them back.
    hoverShown = false;
    mousePressed = true;
    if (areaZoomArmed)
        areaStart = areaEnd = QPoint(x, y);
    else
        dragMarker(x, true);
    updateOverlay();
}

void TracePlotView::mouseMove(int x, int y)
{
    if (!client.hasPlotTrace())
        return;
    if (!mousePressed) {
        hoverShown = true;
        // The pixel is kept besides the position, because a later render works out the position
        // under the same pixel again.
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

void TracePlotView::mouseRelease(int x, int y)
{
    mousePressed = false;
    // The pair is no cursor of its own: the zoom commands keep the last single one.
    if (!client.fivePointMode() && isCursor(draggedMarker))
        activeCursor = draggedMarker;
    if (areaZoomArmed) {
        areaEnd = QPoint(x, y);
        if (client.hasPlotTrace())
            areaZoom();
        // One drag uses up the arming, with or without a trace. It is cleared before
        // refreshZoomIcons, so that the signal reports it as off.
        areaZoomArmed = false;
        refreshZoomIcons();
    }
    updateOverlay();
}

void TracePlotView::wheel(bool up)
{
    if (!client.hasPlotTrace())
        return;
    // Around the hover line: the point under the mouse stays in place.
    zoomAxisY(up, 2.0, client.levelOffsetAt(MarkerHover));
    // The hover pixel serves as the horizontal centre just as its level does for the vertical one.
    // Both axes are changed before the single redraw.
    zoomAxisX(up, 2.0, hoverX - PlotView::leftMargin);
    redrawView();
    refreshZoomIcons();
}
