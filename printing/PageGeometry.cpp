/*
 * Converts a printer's page and paper rectangles from device dots to preview pixels. fromPrinter
 * works out the two scales and leaves the arithmetic to fromRects.
 */
#include "printing/PageGeometry.h"

#include <QPrinter>

#include <cmath>

PageGeometry PageGeometry::fromRects(const QRect &page, const QRect &paper, double sx, double sy)
{
    PageGeometry g;
    g.pageSize = QSizeF(page.width() * sx, page.height() * sy);
    g.paperSize = QSizeF(paper.width() * sx, paper.height() * sy);
    g.left = page.left() * sx;
    g.top = page.top() * sy;
    // QRect::right() is left + width - 1: a page 100 dots wide starting at 10 gives, at scale 1,
    // right 109 and a usable width of 99.
    g.right = page.right() * sx;
    g.bottom = page.bottom() * sy;
    return g;
}

PageGeometry PageGeometry::fromPrinter(const QPrinter &printer, double previewDpiX, double previewDpiY)
{
    const int printerDpiX = printer.logicalDpiX();
    const int printerDpiY = printer.logicalDpiY();
    // A 96 dpi preview of a 600 dpi printer gives 0.16, so 4800 dots become 768 pixels. A printer
    // that reports no resolution gets scale 1, which avoids a division by zero.
    const double sx = printerDpiX > 0 ? previewDpiX / printerDpiX : 1.0;
    const double sy = printerDpiY > 0 ? previewDpiY / printerDpiY : 1.0;
    return fromRects(printer.pageRect(QPrinter::DevicePixel).toRect(),
                     printer.paperRect(QPrinter::DevicePixel).toRect(), sx, sy);
}

QSize PageGeometry::imageSize() const
{
    // A sheet smaller than its margins leaves no printable area; a page still needs a pixel.
    const auto side = [](double v) { return std::isfinite(v) && v >= 1 ? int(std::lround(v)) : 1; };
    return QSize(side(pageSize.width()), side(pageSize.height()));
}
