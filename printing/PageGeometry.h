#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QPrinter;

// The sheet and its printable area in preview pixels, taken from a printer. Every page image of
// a report has the size of the printable area. Plain value.
struct PageGeometry {
    QSizeF paperSize{-1, -1}; ///< whole sheet, preview pixels
    QSizeF pageSize{-1, -1};  ///< printable area, preview pixels
    // Printable area on the sheet; right and bottom are its last column and row (QRect rule).
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    /// From the printer's page (printable) and paper rectangles in device units, scaled by the
    /// preview's dots per printer dot in x and y.
    static PageGeometry fromRects(const QRect &page, const QRect &paper, double sx, double sy);

    /// From a printer, for a preview of the given logical dots per inch.
    static PageGeometry fromPrinter(const QPrinter &printer, double previewDpiX, double previewDpiY);

    /// Usable width and height of a page: the printable area's extent, truncated.
    int usableWidth() const { return int(right - left); }
    int usableHeight() const { return int(bottom - top); }

    /// Size of the page images: the page size rounded, at least 1 x 1.
    QSize imageSize() const;

    /// Left and top of the printable area on the sheet.
    QPointF offset() const { return {left, top}; }
};
