#pragma once

#include "document/TraceWindowTypes.h"
#include "windows/PlotView.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>

class GraphicPanel;
class QAbstractButton;
class QPainter;
class QPen;
class QScrollBar;
class QWidget;
class TracePlotClient;

// The plot of a trace window, shared by both kinds of trace window: zoom and scroll of the two
// axes with their scroll bars, the overview map, the cursors A and B with the hover line, the
// cached plot image with the overlay drawn on every paint, area zoom, and the mouse, wheel and
// arrow keys on the plot. The window (the client) paints its documents and keeps what is its own
// (the five-point markers, the read-outs). The arithmetic is PlotView's; this class keeps the
// widgets in step with it. Pixels are those of the plot panel. GUI thread only.
class TracePlotView : public QObject
{
    Q_OBJECT

public:
    /// The widgets of the window's form that the view drives; all must exist.
    struct Widgets {
        QWidget *window = nullptr; ///< takes the keyboard focus on a press on the plot
        GraphicPanel *plot = nullptr;
        GraphicPanel *map = nullptr;
        QScrollBar *horizontalBar = nullptr;
        QScrollBar *verticalBar = nullptr;
        QWidget *mapWidget = nullptr;
        QAbstractButton *showMapButton = nullptr;
        QAbstractButton *hideMapButton = nullptr;
    };

    /// client: kept, not owned; it outlives the view (the view is its child).
    TracePlotView(TracePlotClient &client, const Widgets &widgets, QObject *parent);

    // --- rendering ------------------------------------------------------------------------------
    /// The traces changed: the cached plot and map images are rendered anew when next painted
    /// (or read); keepRelativeScroll (after a resize or the first trace): the view keeps its
    /// relative place along each zoomed axis at once.
    void redraw(bool keepRelativeScroll);
    /// Repaints only the overlay above the cached plot image.
    void updateOverlay();
    /// The cached plot image that paint events copy, rendered first when it is stale.
    const QPixmap &plotImage() const;
    /// How many times the traces were rendered into the plot image (for tests and benches).
    int renderCount() const { return renders; }
    /// A marker (MarkerId) at its place on the panel; cursor B's image keeps clear of cursor A's.
    void drawMarker(QPainter &painter, int marker, const QPen &pen) const;
    /// Cursor A (red, dashes 8, 4) and cursor B (red, dashes 4, 8).
    void drawCursorPair(QPainter &painter) const;

    // --- zoom and scroll ------------------------------------------------------------------------
    /// By 2 around the active cursor (marker 0 in the five-point mode), then repaints.
    void zoomX(bool zoomIn);
    void zoomY(bool zoomIn);
    void cancelZoom(bool redraw);
    /// A new active trace: the zooms are multiplied so that the scale per pixel stays; a zoom
    /// outside the trace's range (or not a finite number) cancels the zoom. Does not repaint.
    void carryZoom(double factorX, double factorY);
    bool toggleAreaZoom();
    bool toggleGrid();
    /// Which zoom commands can act on the client's trace.
    ZoomStates zoomStates() const;
    /// Emits zoomStatesChanged.
    void refreshZoomIcons();
    void updateMapVisibility();
    void moveViewportFromMap(int x, int y);

    double zoomFactorX() const { return m_x.zoom; }
    double zoomFactorY() const { return m_y.zoom; }
    int scrollX() const { return m_x.scroll; }
    int scrollY() const { return m_y.scroll; }
    int scrollMaxX() const { return m_x.scrollMax; }
    int scrollMaxY() const { return m_y.scrollMax; }
    MapRect mapViewRect() const { return mapView; }
    int panelWidthPx() const { return panelWidth; }
    int panelHeightPx() const { return panelHeight; }
    int plotWidthPx() const { return plotWidth; }
    int plotHeightPx() const { return plotHeight; }
    bool isGridShown() const { return gridShown; }
    bool isAreaZoomArmed() const { return areaZoomArmed; }

    // --- positions, cursors and markers ---------------------------------------------------------
    /// Panel x of a position: round(pixels per point x position) - scrollX + 30.
    int pixelOf(double position) const;
    /// Position under a panel x (clamped to the plot area); 0 without a scale.
    double positionAt(int x) const;
    /// Position of a marker (MarkerId 0 to 6, 8); 0 for any other number.
    double markerPosition(int marker) const;
    /// Panel x of a marker's position; position 0 for a number outside the list.
    int markerPixel(int marker) const;
    /// Sets cursor A, cursor B or the hover line from a panel x; other numbers write nothing.
    void setMarkerFromPixel(int marker, int x);
    /// Moves a cursor to plot x (kept inside the plot area); the client shows the read-outs.
    void moveCursor(bool isA, int x);
    /// Cursor A or B: moveCursor; markers 0 and 3 to 6: the client; other numbers: nothing.
    void moveMarker(int marker, int x);
    /// A press (press true) picks the marker under the mouse by the cursor mode; a move drags it.
    /// A cursor jumps to the press; a marker of the five-point mode stays until the mouse has
    /// travelled the platform's drag distance, and then follows the mouse's travel from the press.
    void dragMarker(int x, bool press);
    /// Sets both cursors' positions; moves nothing on the screen.
    void setCursorPositions(double a, double b);
    double cursorAPosition() const { return cursorA; }
    double cursorBPosition() const { return cursorB; }
    /// Position under the hover line, of the view as it is now (rendered first when stale).
    double hoverPosition() const;
    int hoverPixelX() const { return hoverX; }
    /// 1 cursor A, 2 cursor B: the cursor the zoom keeps in place and the arrow keys move.
    int activeCursorNumber() const { return activeCursor; }
    /// The marker the mouse dragged last (MarkerId).
    int lastDraggedMarker() const { return draggedMarker; }
    void setCursorMode(int mode) { cursorMode = mode; }
    /// Arrow keys: scroll a zoomed axis, or step the active cursor; W swaps the active cursor.
    void handleKey(int key, int repeatCount);

signals:
    void zoomStatesChanged(const ZoomStates &states, bool areaZoomArmed);

private:
    /// Marks the plot image stale and asks for a paint; false when the panel has no size yet.
    bool requestRender(bool keepRelativeScroll);
    void redrawView();
    void renderIfStale() const;
    /// Renders the traces into the cached plot image.
    void renderPlot();
    void renderMap();
    /// The client's pixels per point, of a render of the current view.
    double paintedScale() const;

    void connectWidgets();
    void resize(int width, int height);
    void paint(QPainter &painter);
    void drawCursorHints(QPainter &painter, const QString &text) const;
    void mousePress(int x, int y);
    void mouseMove(int x, int y);
    void mouseRelease(int x, int y);
    void wheel(bool up);
    void paintMap(QPainter &painter);
    void mapPress(int x, int y);
    void mapMove(int x, int y);
    void scrollTo(AxisView &axis, int value);
    void scrollByKey(AxisView &axis, QScrollBar *bar, int delta);
    void syncScrollBar(QScrollBar *bar, const AxisView &axis, bool visible);
    void zoomAxisX(bool zoomIn, double factor, int centre);
    void zoomAxisY(bool zoomIn, double factor, int centre);
    void zoomAxis(AxisView &axis, bool zoomIn, double factor, int centre, double maxZoom, int extent,
                  QScrollBar *bar);
    void areaZoom();
    void updateMapViewport();

    TracePlotClient &client;
    Widgets ui;
    QPixmap plotPixmap; ///< cached plot panel, rendered when painted after a redraw
    QPixmap mapPixmap;  ///< cached overview map, the same
    bool plotStale = false;
    bool mapStale = false;
    AxisView m_x;       ///< horizontal zoom and scroll (px), extent plotWidth
    AxisView m_y;       ///< vertical zoom and scroll (px), extent plotHeight
    MapRect mapView;    ///< frame of the view in the overview map
    int panelWidth = 0; ///< px, plot panel
    int panelHeight = 0;
    int plotWidth = 0;  ///< px, panelWidth - 30
    int plotHeight = 0; ///< px, panelHeight - 50
    bool gridShown = true;
    bool hoverShown = true;
    bool mousePressed = false;
    int pressX = 0;              ///< px, where the mouse took a marker of the five-point mode
    bool markerDragging = false; ///< that marker has begun to follow the mouse
    bool areaZoomArmed = false;
    bool mapDragging = false;
    QPoint areaStart; ///< px, first corner of the area-zoom rectangle
    QPoint areaEnd;   ///< px, second corner
    int cursorMode = CursorNearer;
    int draggedMarker = MarkerCursorB;
    int activeCursor = MarkerCursorB;
    double cursorA = 0.0; ///< positions
    double cursorB = 0.0;
    double hoverPos = 0.0;
    int hoverX = 0; ///< px, mouse of the hover line
    int hoverY = 0;
    int renders = 0; ///< traces rendered into plotPixmap
};
