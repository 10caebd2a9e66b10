#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

class QPagedPaintDevice;

// Puts report page images on the sheets of a paged device, a printer or a PDF writer: one image
// per sheet, each where the print window's printable area lies on the paper. GUI thread.
namespace ReportSheets
{

/// Paints the pages on device, one sheet each. shift is the
/// printable area's top-left on the paper minus the top-left of the device's paint rectangle,
/// in device pixels. False when the device could not be opened or a new sheet not begun.
bool paint(QPagedPaintDevice &device, const QList<QImage> &pages, const QPointF &shift);

} // namespace ReportSheets
