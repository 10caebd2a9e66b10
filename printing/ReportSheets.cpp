#include "printing/ReportSheets.h"

#include <QPagedPaintDevice>
#include <QPainter>

bool ReportSheets::paint(QPagedPaintDevice &device, const QList<QImage> &pages, const QPointF &shift,
                         int first, int last)
{
    if (last < 0 || last >= pages.size())
        last = pages.size() - 1;
    first = qMax(0, first);
    if (first > last)
        return true; // no blank sheet for an empty report
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = first; i <= last; ++i) {
        if (i > first && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        painter.translate(shift);
        painter.drawImage(0, 0, pages.at(i));
        painter.restore();
    }
    return painter.end();
}
