#pragma once

#include <QString>

class QPainter;
class QPixmap;

// What a trace window supplies to its plot view (TracePlotView): the scale, the largest zooms and
// the painting of its own documents, the markers beyond the two cursors and the hover line, and
// what follows a cursor's move. Positions are those of the trace the cursors belong to (data
// points of the active trace, or samples of an older-format document). GUI thread.
class TracePlotClient
{
public:
    /// True when a trace is shown: the plot paints it, the mouse and the zoom act on it.
    virtual bool hasPlotTrace() const = 0;
    /// Pixels per position at the current zoom; 0 without a trace.
    virtual double pixelsPerPoint() const = 0;
    /// The largest zooms of the trace; 0 without one.
    virtual double maxZoomX() const = 0;
    virtual double maxZoomY() const = 0;

    /// Paints the traces onto the plot image (white, of the panel's size) with the view's zoom
    /// and scroll.
    virtual void paintTraces(QPixmap &image) = 0;
    /// Paints the whole trace onto the overview map's image (white, mapSize square).
    virtual void paintThumbnail(QPixmap &image) = 0;
    /// Cursors, markers and fitted lines over the copied plot image.
    virtual void paintMarkers(QPainter &painter) = 0;
    /// First line of the hover box: what lies under the hover line.
    virtual QString hoverText() const = 0;
    /// Pixels from the top of the plot area to the trace's level at a marker: the point the
    /// vertical zoom keeps in place.
    virtual int levelOffsetAt(int marker) const = 0;

    /// The five-point mode: a press picks one of markers 0 and 3 to 6, the zoom keeps marker 0
    /// in place and the cursors do not take the active role.
    virtual bool fivePointMode() const = 0;
    /// Position of marker 0 or 3 to 6 (the view keeps the cursors and the hover line).
    virtual double markerPosition(int marker) const = 0;
    /// The mouse has taken marker 0 or 3 to 6; the markers' places now are where its moves count from.
    virtual void pressOtherMarker(int marker) = 0;
    /// Moves marker 0 or 3 to 6 by delta positions from where the markers stood at the press.
    virtual void moveOtherMarker(int marker, double delta) = 0;
    /// A cursor has moved to plot x: its read-outs follow.
    virtual void cursorMoved(bool isA, int x) = 0;
    /// An arrow key at zoom 1 steps the active cursor (or marker) by delta pixels.
    virtual void stepMarker(int delta) = 0;
    /// A position taken from a pixel, kept to where the trace has positions.
    virtual double keepInside(double position) const { return position; }

protected:
    ~TracePlotClient() = default;
};
