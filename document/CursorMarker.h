#pragma once

#include <QPen>

class QPainter;

/// Draws one cursor or marker (MarkerId 0 to 6) at panel x of a plot of width x height pixels:
/// a vertical line from the top of the plot area to its bottom with the given pen, and the
/// marker's 16 x 16 image beside it (right of the line when it fits). otherX is the x of the
/// other cursor, so that cursor B's image steps down when the two are close. Nothing is drawn
/// left of the plot area or right of the panel. GUI thread; used by trace windows and report pages.
void drawCursorMarker(QPainter *painter, int x, int marker, const QPen &pen, int otherX, int width,
                      int height);
