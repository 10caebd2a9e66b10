/*
 * Turns precomputed columns into one-pixel-wide vertical lines and lone points inside the place's
 * area; each column's y is moved from plot to place coordinates first.
 */
#include "plotting/TraceStroke.h"

#include "document/PlotArea.h"

#include <QPainter>
#include <QVarLengthArray>

void TraceStroke::draw(QPainter &painter, const TraceColumnList &columns, const Place &place)
{
    const QRect &area = place.area;
    painter.setClipRect(area.left(), area.top(), area.width(), area.height());
    QColor colour = place.colour;
    colour.setAlpha(191);
    painter.setPen(QPen(colour, 0));

    // One batch of lines; a column whose stroke has no length is a single point.
    const int shift = place.yOffset + area.top() - PlotArea::topMargin;
    // Columns beyond the area's width would be clipped anyway; with fewer columns the right part
    // stays blank.
    const int shown = qMin(area.width(), columns.size());
    QVarLengthArray<QLine, 2048> lines;
    QVarLengthArray<QPoint, 512> points;
    for (int i = 0; i < shown; ++i) {
        const TraceColumn &c = columns.at(i);
        if (TraceColumns::isEmpty(c))
            continue;
        const int x = area.left() + i;
        if (c.y1 == c.y2)
            points.append(QPoint(x, shift + c.y1));
        else
            lines.append(QLine(x, shift + c.y1, x, shift + c.y2));
    }
    painter.drawLines(lines.constData(), lines.size());
    painter.drawPoints(points.constData(), points.size());
    // Clipping is switched off rather than restored, so a clip set by the caller is lost here.
    painter.setClipping(false);
}
