#include "printing/BatchAnalysis.h"

#include "document/Autoanalysis.h"
#include "document/SorReader.h"
#include "document/Sorfile.h"
#include "document/TraceFiles.h"
#include "platform/ByteFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace BatchAnalysis
{

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchPrint", text);
}

FileResult failed(const QString &path, Outcome outcome, const QString &detail = QString())
{
    FileResult result;
    result.path = path;
    result.outcome = outcome;
    result.detail = detail;
    return result;
}

/// The file's bytes, or nothing with the reason in error. Read as the window and the
/// conversion read: a pipe, a device or a folder is refused at once, without blocking in open(),
/// and so is a file too large to be a trace.
std::optional<QByteArray> readFile(const QString &path, QString &error)
{
    QByteArray bytes;
    if (!ByteFiles::readWhole(QFile::encodeName(path), bytes, error))
        return std::nullopt;
    return bytes;
}

} // namespace

QString outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Rewritten:
        return QString();
    case Outcome::Unreadable:
        return tr("The file could not be read");
    case Outcome::Broken:
        return tr("File is broken or its format is wrong");
    case Outcome::LibraryMissing:
        return tr("The event search could not be run");
    case Outcome::NoEvents:
        return tr("No event was found; the file was left as it was");
    case Outcome::WriteFailed:
        return tr("The file could not be written; it was left as it was");
    }
    return QString();
}

QString describe(const FileResult &result)
{
    const QString text = outcomeText(result.outcome);
    return result.detail.isEmpty() ? text : tr("%1 (%2)").arg(text, result.detail);
}

std::unique_ptr<Sorfile> loadTrace(const QString &path, FileResult &failure)
{
    QString error;
    const std::optional<QByteArray> bytes = readFile(path, error);
    if (!bytes) {
        failure = failed(path, Outcome::Unreadable, error);
        return nullptr;
    }
    // Checked first: a broken file is counted by the caller rather than shown in a box of its own.
    auto trace = std::make_unique<Sorfile>(nullptr, false);
    if (!SorReader::parse(*bytes).ok() || !trace->loadSor(*bytes, path)) {
        failure = failed(path, Outcome::Broken);
        return nullptr;
    }
    return trace;
}

FileResult analyseFile(const QString &path, const std::optional<Thresholds> &thresholds)
{
    FileResult failure;
    const std::unique_ptr<Sorfile> loaded = loadTrace(path, failure);
    if (!loaded)
        return failure;
    Sorfile &trace = *loaded;
    if (thresholds)
        trace.setThresholds(thresholds->loss, thresholds->reflectance, thresholds->endOfFiber,
                            thresholds->backscatter);

    KeyEventList events;
    SorEventsTrailer trailer;
    Autoanalysis analysis(&trace);
    const int count = analysis.run(events, trailer);
    if (count < 0)
        return failed(path, Outcome::LibraryMissing, analysis.errorText());
    // A search that finds nothing (or could not use the trace) would strip the file of its
    // events for good: the file keeps them.
    if (count == 0)
        return failed(path, Outcome::NoEvents);
    trace.setKeyEvents(events, trailer);

    QString error;
    if (!TraceFiles::writeWhole(path, trace.saveSor(), &error))
        return failed(path, Outcome::WriteFailed, error);
    FileResult result;
    result.path = path;
    result.outcome = Outcome::Rewritten;
    result.eventCount = count;
    return result;
}

int RunResult::rewrittenCount() const
{
    return int(std::count_if(files.cbegin(), files.cend(),
                             [](const FileResult &f) { return f.outcome == Outcome::Rewritten; }));
}

RunResult analyseFiles(const QStringList &paths, const std::optional<Thresholds> &thresholds,
                       const Proceed &proceed)
{
    RunResult run;
    for (int i = 0; i < paths.size(); ++i) {
        if (proceed && !proceed(i, paths.size())) {
            run.cancelled = true;
            break;
        }
        FileResult result = analyseFile(paths.at(i), thresholds);
        if (result.outcome == Outcome::LibraryMissing) {
            // Every later file would fail the same way.
            run.libraryMissing = true;
            run.libraryError = result.detail;
            run.files.append(result);
            break;
        }
        run.files.append(result);
    }
    return run;
}

} // namespace BatchAnalysis
