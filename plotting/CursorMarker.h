#pragma once

#include <QPen>
#include <QSize>

class QPainter;

// The picture of one cursor or marker (MarkerId 0 to 6) over a plot: a vertical line from the
// top of the plot area to its bottom with the given pen, and the marker's 16 x 16 image beside
// it (right of the line when it fits). Nothing is drawn left of the plot area or right of the
// panel. GUI thread; used by trace windows and report pages.
class CursorMarker
{
public:
    struct Place {
        int x = 0;       ///< px in the paint area
        int marker = 0;  ///< MarkerId
        int otherX = -1; ///< x of the other cursor: cursor B's image steps down when the two are close
        QSize area;      ///< px, the whole paint area
    };

    static void draw(QPainter &painter, const Place &place, const QPen &pen);
};

/// CursorMarker::draw, for callers that hold a painter pointer; nothing without a painter.
inline void drawCursorMarker(QPainter *painter, const CursorMarker::Place &place, const QPen &pen)
{
    if (painter)
        CursorMarker::draw(*painter, place, pen);
}
