// Saving a trace of the window: over its own file, or under a name the user chooses as an
// SR-4731 file or as CSV text. Every file is written whole (TraceFiles::writeWhole); a failure is shown
// and the trace keeps its name and its modified flag.

#include "windows/ChildWindow.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceFiles.h"
#include "document/myutils.h"
#include "platform/UserDialogs.h"
#include "windows/InfoBox.h"

#include <QDir>
#include <QFileInfo>

namespace
{

const QString saveFilter = QStringLiteral("*.sor *.csv;;*.sor;;*.csv");

/// A measurement trace that has received nothing has nothing to keep.
bool hasNothingToSave(const Sorfile *trace)
{
    return trace->isMeasurement() && !trace->hasData();
}

} // namespace

void ChildWindow::storeCursorsInTrace(Sorfile *trace) const
{
    if (trace)
        trace->setCursorTimes(trace->pointToTime(plot->cursorAPosition()),
                              trace->pointToTime(plot->cursorBPosition()));
}

bool ChildWindow::writeReported(const QString &path, const QByteArray &bytes)
{
    ByteFiles::Identity any;
    return writeReported(path, bytes, any);
}

bool ChildWindow::writeReported(const QString &path, const QByteArray &bytes, ByteFiles::Identity &identity,
                                const std::function<void()> &beforeReport)
{
    emit SaveStartedSignal();
    QString reason;
    if (TraceFiles::writeWhole(path, bytes, identity, &reason))
        return true;
    if (beforeReport)
        beforeReport();
    UserDialogs::instance().message(
        this, QMessageBox::Critical, tr("Error"),
        tr("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), reason));
    return false;
}

bool ChildWindow::save(Sorfile *trace, bool force)
{
    if (!trace || hasNothingToSave(trace))
        return false;
    const QString path = trace->filePath();
    if (path.isEmpty() || (!force && !QFileInfo::exists(path)))
        return saveAs(trace);
    storeCursorsInTrace(trace);
    if (!writeReported(path, trace->saveSor(), trace->fileIdentity()))
        return false;
    trace->clearModified();
    return true;
}

bool ChildWindow::saveAs(Sorfile *trace)
{
    if (!trace || hasNothingToSave(trace))
        return false;
    QString filter;
    const QString answer = UserDialogs::instance().saveFileName(
        this, tr("Save file as"), settings ? settings->lastDirectory() : QString(), saveFilter, &filter);
    if (answer.isEmpty())
        return false;
    storeCursorsInTrace(trace);
    const bool csv = TraceFiles::isCsvChoice(answer, filter);
    const QString path =
        TraceFiles::withExtension(answer, csv ? QStringLiteral(".csv") : QStringLiteral(".sor"));
    ByteFiles::Identity written; // the user chose it: whatever it is now
    if (!writeReported(path, csv ? trace->toCsv(true) : trace->saveSor(), written))
        return false;
    if (csv)
        return true; // CSV text is a copy: the trace keeps its name and its modified flag
    trace->setFilePath(path);
    trace->setFileIdentity(written);
    // The title names the active trace; a trace saved while it closes may be another one.
    if (trace == activeTrace)
        setWindowTitle(trace->fileName());
    if (infoBox(trace))
        infoBox(trace)->setFileName(trace->fileName());
    if (settings)
        settings->setLastDirectory(myutils::dirName(path));
    emit AddRecentFileSignal(path);
    return true;
}

bool ChildWindow::saveActiveTrace()
{
    return save(activeTrace, false);
}

bool ChildWindow::saveActiveTraceAs()
{
    return saveAs(activeTrace);
}
