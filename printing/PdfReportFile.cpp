/*
 * Paints the page images into a PDF through a QSaveFile, whose content replaces the target at the
 * commit. The failure paths before that return with the old file untouched.
 */
#include "printing/PdfReportFile.h"

#include "printing/ReportSheets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

bool PdfReportFile::write(const QString &path, const QList<QImage> &pages, const QPageLayout &layout,
                          int dotsPerInch, const QPointF &pageOffset, QString *reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(qMax(1, dotsPerInch));
        writer.setPageLayout(layout);
        writer.setTitle(QFileInfo(path).completeBaseName());
        writer.setCreator(QCoreApplication::applicationName());
        // The writer's painter starts at the top left of the paint rectangle, while pageOffset
        // counts from the corner of the paper. With an offset of 38 and a paint rectangle that
        // starts at 37, the images shift by 1 pixel.
        const QPointF paintTopLeft = layout.paintRectPixels(writer.resolution()).topLeft();
        painted = ReportSheets::paint(writer, pages, pageOffset - paintTopLeft);
    } // the writer finishes the document here
    if (!painted) {
        file.cancelWriting();
        if (reason)
            *reason = QCoreApplication::translate("PdfReportFile", "the pages could not be drawn");
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}
