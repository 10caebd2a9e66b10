#pragma once

#include "document/TraceColumns.h"

#include <QColor>
#include <QRect>

class QPainter;

// Draws a trace's pixel columns: one vertical stroke per column, in the trace's colour a little
// transparent, so that traces drawn over each other stay visible.
class TraceStroke
{
public:
    /// Where the columns go: column i at x = area.left() + i, clipped to area; a column's y
    /// (20 px top margin included) moves by yOffset + area.top() - 20.
    struct Place {
        QRect area;
        int yOffset = 0;
        QColor colour;
    };

    static void draw(QPainter &painter, const TraceColumnList &columns, const Place &place);
};
