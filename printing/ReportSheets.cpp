/*
 * Draws each page image on its own sheet, giving up at the first sheet that cannot be begun.
 */
#include "printing/ReportSheets.h"

#include <QPagedPaintDevice>
#include <QPainter>

bool ReportSheets::paint(QPagedPaintDevice &device, const QList<QImage> &pages, const QPointF &shift)
{
    if (pages.isEmpty())
        return true; // no blank sheet for an empty report
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        // begin() already opens the first sheet, so three pages take two newPage() calls.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        // Without save and restore the shifts would add up, putting the third page at three times
        // shift.
        painter.save();
        painter.translate(shift);
        painter.drawImage(0, 0, pages.at(i));
        painter.restore();
    }
    return painter.end();
}
