// Saving a trace of the window: over its own file, or under a name the user chooses as an
// SR-4731 file or as CSV text. Every file is written whole; a failure is shown and the trace keeps
// its name and its modified flag. A trace file reaches the disk on the save queue
// (DocumentSaves), CSV text at once.

#include "windows/ChildWindow.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceFiles.h"
#include "document/myutils.h"
#include "platform/UserDialogs.h"
#include "windows/DocumentSaves.h"
#include "windows/InfoBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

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
    emit SaveStartedSignal();
    QString reason;
    if (TraceFiles::writeWhole(path, bytes, &reason))
        return true;
    DocumentSaves::tellFailure(this, path, reason);
    return false;
}

bool ChildWindow::saveReported(Sorfile *trace, const QString &path, ByteFiles::Identity &identity,
                               const DocumentSaves::Ending &ending)
{
    emit SaveStartedSignal();
    DocumentSaves::Ending told = ending;
    const QPointer<Sorfile> guard(trace);
    told.failed = [this, guard, ending] {
        if (ending.failed)
            ending.failed();
        if (guard)
            showTraceName(guard);
    };
    return DocumentSaves::begin(this, trace, path, trace->saveSor(), identity, told);
}

void ChildWindow::showTraceName(Sorfile *trace)
{
    // The title names the active trace; a trace saved while it closes may be another one.
    if (trace == activeTrace())
        setWindowTitle(trace->fileName());
    if (infoBox(trace))
        infoBox(trace)->setFileName(trace->fileName());
}

bool ChildWindow::save(Sorfile *trace, bool force)
{
    if (!trace || hasNothingToSave(trace))
        return false;
    const QString path = trace->filePath();
    if (path.isEmpty() || (!force && !QFileInfo::exists(path)))
        return saveAs(trace);
    storeCursorsInTrace(trace);
    if (!saveReported(trace, path, trace->fileIdentity()))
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
    if (csv) // a copy: the trace keeps its name and its modified flag
        return writeReported(path, trace->toCsv(true));
    ByteFiles::Identity written; // the user chose it: whatever it is now
    if (!saveReported(trace, path, written))
        return false;
    trace->setFilePath(path);
    trace->setFileIdentity(written);
    showTraceName(trace);
    if (settings)
        settings->setLastDirectory(myutils::dirName(path));
    emit AddRecentFileSignal(path);
    return true;
}

bool ChildWindow::saveActiveTrace()
{
    return save(activeTrace(), false);
}

bool ChildWindow::saveActiveTraceAs()
{
    return saveAs(activeTrace());
}
