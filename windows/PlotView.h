#pragma once

// The zoom, scroll and overview-map arithmetic of a trace window's plot, free of widgets so
// that it can be tested alone. Pixels are those of the plot panel: the plot area starts 30 px
// from the left and 20 px from the top and leaves 30 px at the bottom.

/// One axis of the view: zoom 1.0 shows the whole trace; scroll is the pixel offset of the
/// view into the zoomed plot, from 0 to scrollMax.
struct AxisView {
    double zoom = 1.0;
    int scroll = 0;
    int scrollMax = 0;

    bool isZoomed() const { return zoom != 1.0; }
};

/// The red frame of the overview map: the part of the whole trace that the plot shows.
struct MapRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

/// Which zoom commands can do something.
struct ZoomStates {
    bool inX = false, outX = false, inY = false, outY = false, area = false, cancel = false;
};

namespace PlotView
{

constexpr int leftMargin = 30;
constexpr int topMargin = 20;
constexpr int bottomMargin = 30;
constexpr int mapSize = 120;

/// Largest scroll offset at a zoom along an axis of extent pixels: round((extent-1)(zoom-1)).
int scrollMaximum(int extent, double zoom);

/// Recomputes the axis's largest scroll and keeps the scroll inside 0..scrollMax.
void setScrollRange(AxisView &axis, int extent);

/// After a resize: the view keeps its relative place along the axis.
void keepRelativeScroll(AxisView &axis, int extent);

/// Zooms one axis by factor around pixel centre of the plot area (centre stays in place),
/// never past maxZoom. Returns true when the axis's scroll bar is to be shown. A factor or a
/// largest zoom that is not a finite number greater than 0 leaves the axis at zoom 1.
bool zoomAxis(AxisView &axis, bool zoomIn, double factor, int centre, double maxZoom, int extent);

/// Zooms both axes to the rectangle dragged between (x0, y0) and (x1, y1), panel pixels.
/// Corners outside the plot area are clamped to it on both sides.
void areaZoom(AxisView &x, AxisView &y, int x0, int y0, int x1, int y1, double maxZoomX, double maxZoomY,
              int panelWidth, int panelHeight);

/// Which zoom commands can act, given the active trace's largest zooms.
ZoomStates zoomStates(const AxisView &x, const AxisView &y, double maxZoomX, double maxZoomY);

/// The overview map's frame for the view.
MapRect mapViewport(const AxisView &x, const AxisView &y);

/// Centres the view on a point of the overview map (clamped to the map).
void moveViewportFromMap(AxisView &x, AxisView &y, const MapRect &frame, int mapX, int mapY);

/// True when a press at (mapX, mapY) lies on the frame or near it, so that it starts a drag
/// without moving the view.
bool pressHitsFrame(const MapRect &frame, int mapX, int mapY);

/// Panel x of a sample position: round(pixelsPerPoint * position) - scrollX + 30.
int positionToPixel(double position, double pixelsPerPoint, int scrollX);

/// Sample position of a panel x (clamped to the plot area); a whole sample below 2 pixels per
/// sample. 0 when the scale cannot be used.
double pixelToPosition(int x, double pixelsPerPoint, int scrollX, int panelWidth);

} // namespace PlotView
