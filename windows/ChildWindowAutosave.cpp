// The numbered autosave of the measurement trace and the CSV export of every trace of the window.

#include "windows/ChildWindow.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceFiles.h"
#include "document/myutils.h"
#include "platform/UserDialogs.h"
#include "windows/InfoBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QToolTip>

namespace
{

/// "." and ".." would put the title folder onto the autosave folder itself or its parent.
bool namesAFolderOfItsOwn(const QString &title)
{
    const QString trimmed = title.trimmed();
    return trimmed != QLatin1String(".") && trimmed != QLatin1String("..");
}

} // namespace

void ChildWindow::autosave(bool intoTitleFolder)
{
    Sorfile *trace = measurementTrace();
    if (!trace || !settings || !trace->hasData())
        return;
    UserDialogs &dialogs = UserDialogs::instance();
    if (!QFileInfo(settings->autosaveFolder()).isDir()) {
        const QString chosen =
            dialogs.existingDirectory(this, tr("Select autosave directory"), settings->autosaveFolder());
        if (chosen.isEmpty())
            return;
        settings->setAutosaveFolder(chosen);
    }
    const QString title = settings->templateTitle();
    QString folder = settings->autosaveFolder();
    if (intoTitleFolder) {
        if (!namesAFolderOfItsOwn(title)) {
            dialogs.message(this, QMessageBox::Critical, tr("Error"),
                            tr("The template title \"%1\" cannot name a folder.").arg(title));
            return;
        }
        folder = QDir(folder).filePath(title);
        if (!QDir().mkpath(folder)) {
            dialogs.message(this, QMessageBox::Critical, tr("Error"),
                            tr("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder)));
            return;
        }
    }
    const TemplateFlags flags = settings->templateFlags();
    const QString base =
        trace->autosaveName(title, flags.test(TemplateFlags::Wavelength), flags.test(TemplateFlags::Range),
                            flags.test(TemplateFlags::Pulse), flags.test(TemplateFlags::Resolution),
                            flags.test(TemplateFlags::Averaging));
    QString reason;
    const QString path = TraceFiles::reserveNumberedFile(folder, base, &reason);
    if (path.isEmpty()) {
        dialogs.message(this, QMessageBox::Critical, tr("Error"),
                        tr("The file %1 cannot be written: %2")
                            .arg(QDir::toNativeSeparators(QDir(folder).filePath(base)), reason));
        return;
    }
    storeCursorsInTrace(trace);
    // The save goes over the reservation only while it is still the file reserved.
    ByteFiles::Identity written = ByteFiles::identityOf(QFile::encodeName(path));
    const ByteFiles::Identity reservation = written;
    DocumentSaves::Ending ending;
    // The reservation, still empty, goes before the user is told: nothing is left of a failed
    // autosave, even when the program ends while the message shows.
    ending.failed = [path, reservation] {
        const QByteArray name = QFile::encodeName(path);
        if (ByteFiles::identityOf(name) == reservation && QFileInfo(path).size() == 0)
            QFile::remove(path);
    };
    const QPointer<ChildWindow> window(this);
    const QPointer<Sorfile> saved(trace);
    ending.written = [window, saved, path] {
        if (window)
            window->tellAutosaved(saved, path);
    };
    if (!saveReported(trace, path, written, ending))
        return;
    // The trace now goes by its file's name, in the title and in its information box.
    trace->setFilePath(path);
    trace->setFileIdentity(written);
    showTraceName(trace);
}

void ChildWindow::tellAutosaved(Sorfile *trace, const QString &path)
{
    emit AutosavedSignal(path);
    const QString name = trace ? trace->fileName() : QFileInfo(path).fileName();
    QToolTip::showText(mapToGlobal(pos()) + QPoint(width(), 5), tr("Measure is saved: ") + name);
}

bool ChildWindow::exportCsv(bool withHeader, const QString &outputDir)
{
    bool allWritten = true;
    for (Sorfile *trace : traceList()) {
        if (trace->isMeasurement() && !trace->hasData())
            continue; // nothing measured yet
        const QString name = TraceFiles::csvName(trace->fileName());
        QString folder = outputDir;
        if (folder.isEmpty()) {
            folder = myutils::dirName(trace->filePath());
            // A trace without a file, or whose folder has gone, has no place for its text.
            if (folder.isEmpty() || trace->filePath() == folder || !QFileInfo(folder).isDir())
                continue;
        }
        if (!writeReported(QDir(folder).filePath(name), trace->toCsv(withHeader)))
            allWritten = false;
    }
    return allWritten;
}
