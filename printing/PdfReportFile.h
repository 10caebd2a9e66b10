#pragma once

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QString>

// Writes report pages to a PDF file, one page image per sheet on the paper and margins the
// report was laid out for. The file is written whole or not at all: an old file of that name
// stays until the new one is complete. GUI thread.
class PdfReportFile
{
public:
    /// layout: paper and margins of the pages; dotsPerInch: resolution of the page images;
    /// pageOffset: where the printable area lies on the paper, in image pixels. False, with the
    /// reason, when the file could not be written.
    static bool write(const QString &path, const QList<QImage> &pages, const QPageLayout &layout,
                      int dotsPerInch, const QPointF &pageOffset, QString *reason);
};
