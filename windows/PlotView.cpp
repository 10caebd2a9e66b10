/*
 * Turns zoom commands, drags and map clicks into a zoom factor and a whole-pixel scroll for each
 * axis, and converts between panel pixels, sample positions and the overview map. The two axes are
 * handled independently, and the functions keep no state beyond the AxisView objects passed in.
 * The scroll limit depends on zoom and extent, so a zoom change sets the new zoom first and then
 * calls setScrollRange, which also clamps the scroll.
 */
#include "windows/PlotView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

int roundToInt(double value)
{
    // Casting a double that does not fit an int is undefined, so NaN and infinity become 0 and
    // other values are clamped first.
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value);
    return static_cast<int>(std::clamp(rounded, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

bool usable(double value)
{
    return std::isfinite(value) && value > 0.0;
}

void resetAxis(AxisView &axis)
{
    axis.zoom = 1.0;
    axis.scroll = 0;
    axis.scrollMax = 0;
}

/// One axis of an area zoom: the dragged span of extent pixels grows to the whole plot.
void zoomAxisToSpan(AxisView &axis, int low, int span, int margin, int extent, double maxZoom)
{
    // A drag with no extent along this axis takes the largest zoom instead of dividing by 0.
    // Otherwise, 300 dragged pixels of 600 at zoom 2 give zoom 4.
    double zoom = span == 0 ? maxZoom : extent * axis.zoom / span;
    zoom = std::min(zoom, maxZoom);
    if (!std::isfinite(zoom) || zoom <= 1.0) {
        resetAxis(axis);
        return;
    }
    // The bracket is the dragged edge's offset in the old zoomed plot, so this needs the old zoom,
    // before the next line replaces it. Scroll 100, margin 30 and low 130 give 200, which becomes
    // 400 from zoom 2 to 4.
    axis.scroll = roundToInt((axis.scroll - margin + low) * zoom / axis.zoom);
    axis.zoom = zoom;
    PlotView::setScrollRange(axis, extent);
}

/// Scroll offset that puts a map position at the left (top) of the view.
void scrollFromMap(AxisView &axis, int low, int high, int mapPosition)
{
    const int shown = high - low + 1;
    // An unzoomed axis has nothing to scroll, and its zoom - 1 would make the divisor below 0.
    if (shown >= PlotView::mapSize || !axis.isZoomed())
        return;
    const int start = std::max(0, mapPosition - shown / 2);
    // Inverse of mapStart: at zoom 2 with scrollMax 600, map start 30 gives scroll 300, and
    // mapStart turns 300 back into 30.
    const double scroll =
        axis.zoom * (double(start) * axis.scrollMax) / ((axis.zoom - 1.0) * PlotView::mapSize);
    int value = std::isfinite(scroll) ? std::max(0, static_cast<int>(scroll)) : 0;
    if (value > axis.scrollMax)
        value = std::max(0, axis.scrollMax - 1);
    axis.scroll = value;
}

/// Start of the framed part along one axis of the map.
int mapStart(const AxisView &axis)
{
    if (!axis.isZoomed() || axis.scrollMax <= 0)
        return 0;
    return roundToInt(double(axis.scroll) / axis.scrollMax * PlotView::mapSize * (axis.zoom - 1.0) /
                      axis.zoom);
}

int mapLength(const AxisView &axis)
{
    // At least one pixel, so that the frame does not vanish at high zoom: 119 / 300 would round to
    // 0.
    return std::max(1, roundToInt((PlotView::mapSize - 1) / axis.zoom));
}

} // namespace

namespace PlotView
{

int scrollMaximum(int extent, double zoom)
{
    return std::max(0, roundToInt((extent - 1) * (zoom - 1.0)));
}

void setScrollRange(AxisView &axis, int extent)
{
    axis.scrollMax = scrollMaximum(extent, axis.zoom);
    axis.scroll = std::max(std::min(axis.scroll, axis.scrollMax), 0);
}

void keepRelativeScroll(AxisView &axis, int extent)
{
    if (axis.zoom <= 1.0)
        return;
    // Both old values must be read before setScrollRange overwrites them. Scroll 150 of 600
    // becomes 100 when the new maximum is 400.
    const int oldScroll = axis.scroll;
    const int oldMax = axis.scrollMax;
    setScrollRange(axis, extent);
    // With no room to scroll before, the view was at its start.
    axis.scroll = oldMax > 0 ? roundToInt(axis.scrollMax * (double(oldScroll) / oldMax)) : 0;
    axis.scroll = std::max(std::min(axis.scroll, axis.scrollMax), 0);
}

bool zoomAxis(AxisView &axis, bool zoomIn, double factor, int centre, double maxZoom, int extent)
{
    if (!usable(factor) || !usable(axis.zoom)) {
        resetAxis(axis);
        return false;
    }
    if (zoomIn) {
        if (usable(maxZoom) && maxZoom >= factor * axis.zoom) {
            // The point under centre lies at scroll + centre and moves to factor times that.
            // Scroll 100, centre 50 and factor 2 give 250, and 250 + 50 is twice 150.
            axis.scroll = roundToInt(factor * axis.scroll + centre * (factor - 1.0));
            axis.zoom *= factor;
        } else if (usable(maxZoom) && maxZoom > axis.zoom) {
            // A full step would pass the limit, so only the remaining ratio is applied: from zoom
            // 2 with limit 3 it is 1.5. At the limit neither branch runs and the view stays.
            const double ratio = maxZoom / axis.zoom;
            axis.scroll = roundToInt(ratio * axis.scroll + centre * (ratio - 1.0));
            axis.zoom = maxZoom;
        }
    } else if (axis.isZoomed()) {
        const double zoom = axis.zoom / factor;
        if (zoom > 1.0) {
            // Reverses the zoom-in formula: scroll 250, centre 50 and factor 2 give 100 again.
            // Near the start the view snaps to 0.
            axis.scroll =
                axis.scroll - centre <= 0 ? 0 : roundToInt((centre * (1.0 - factor) + axis.scroll) / factor);
            axis.zoom = zoom;
        } else {
            resetAxis(axis);
        }
    }
    if (axis.isZoomed())
        setScrollRange(axis, extent);
    return axis.isZoomed();
}

void areaZoom(AxisView &x, AxisView &y, int x0, int y0, int x1, int y1, double maxZoomX, double maxZoomY,
              int panelWidth, int panelHeight)
{
    const int plotWidth = panelWidth - leftMargin;
    const int plotHeight = panelHeight - topMargin - bottomMargin;
    if (x.zoom == maxZoomX && y.zoom == maxZoomY)
        return;
    // The inner max keeps the upper bound from falling below the lower one in a tiny panel, which
    // std::clamp does not allow.
    x0 = std::clamp(x0, leftMargin, std::max(leftMargin, panelWidth - 1));
    x1 = std::clamp(x1, leftMargin, std::max(leftMargin, panelWidth - 1));
    y0 = std::clamp(y0, topMargin, std::max(topMargin, plotHeight + topMargin - 1));
    y1 = std::clamp(y1, topMargin, std::max(topMargin, plotHeight + topMargin - 1));
    const int dx = std::abs(x0 - x1);
    const int dy = std::abs(y0 - y1);
    // A click without a drag must not zoom, since a zero span on its own means the largest zoom
    // for that axis.
    if (dx == 0 && dy == 0)
        return;
    zoomAxisToSpan(y, std::min(y0, y1), dy, topMargin, plotHeight, maxZoomY);
    zoomAxisToSpan(x, std::min(x0, x1), dx, leftMargin, plotWidth, maxZoomX);
}

ZoomStates zoomStates(const AxisView &x, const AxisView &y, double maxZoomX, double maxZoomY)
{
    ZoomStates s;
    s.inX = maxZoomX > x.zoom;
    s.outX = x.zoom > 1.0;
    s.inY = maxZoomY > y.zoom;
    s.outY = y.zoom > 1.0;
    s.area = s.inX || s.inY;
    s.cancel = s.outX || s.outY;
    return s;
}

MapRect mapViewport(const AxisView &x, const AxisView &y)
{
    MapRect frame;
    frame.left = mapStart(x);
    frame.top = mapStart(y);
    // Edges are inclusive, hence the - 1; scrollFromMap adds it back.
    frame.right = frame.left + mapLength(x) - 1;
    frame.bottom = frame.top + mapLength(y) - 1;
    return frame;
}

void moveViewportFromMap(AxisView &x, AxisView &y, const MapRect &frame, int mapX, int mapY)
{
    scrollFromMap(x, frame.left, frame.right, std::clamp(mapX, 0, mapSize - 1));
    scrollFromMap(y, frame.top, frame.bottom, std::clamp(mapY, 0, mapSize - 1));
}

bool pressHitsFrame(const MapRect &frame, int mapX, int mapY)
{
    // A frame from 30 to 89 is hit from 26 to 94, so even a one-pixel frame can be grabbed.
    return mapX >= frame.left - 4 && mapX <= frame.right + 5 && mapY >= frame.top - 4 &&
           mapY <= frame.bottom + 5;
}

int positionToPixel(double position, double pixelsPerPoint, int scrollX)
{
    return roundToInt(std::round(pixelsPerPoint * position) - scrollX + leftMargin);
}

double pixelToPosition(int x, double pixelsPerPoint, int scrollX, int panelWidth)
{
    if (!usable(pixelsPerPoint))
        return 0.0;
    x = std::max(x, leftMargin);
    if (x >= panelWidth)
        x = panelWidth - 1;
    // At 4 pixels per sample, x 131 with scroll 0 gives 25.25, which is kept; at 0.5 the result is
    // a whole sample, 202.
    const double position = (x + scrollX - leftMargin) / pixelsPerPoint;
    return pixelsPerPoint < 2.0 ? std::round(position) : position;
}

} // namespace PlotView
