#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Sorfile;

// The re-analysis of .sor files in place, without widgets: each file is read, its events are
// searched again by the event-search library and the file is written back whole with them.
// A file is never left half-written and never loses its events: when the library is missing,
// the search finds nothing or the write fails, the old file stays as it was. Blocks of other
// makers go back into the file as they were read. GUI thread (the search blocks it).
namespace BatchAnalysis
{

/// The analysis thresholds written into a file and used by its search.
struct Thresholds {
    quint16 loss = 0;        ///< 0.001 dB
    quint16 reflectance = 0; ///< magnitude, 0.001 dB
    quint16 endOfFiber = 0;  ///< 0.001 dB
    qint16 backscatter = 0;  ///< magnitude, 0.1 dB
};

enum class Outcome {
    Rewritten,      ///< the file now holds the events found
    Unreadable,     ///< the file could not be read
    Broken,         ///< not a valid .sor file
    LibraryMissing, ///< the event-search library could not be loaded; the file is unchanged
    NoEvents,       ///< the search found no event; the file keeps its old events
    WriteFailed,    ///< the new file could not be written; the old one is unchanged
};

struct FileResult {
    QString path;
    Outcome outcome = Outcome::Unreadable;
    int eventCount = 0; ///< events written, for Rewritten
    QString detail;     ///< the system's reason for a failure (a file error, the library's), may be empty
};

/// Reads a .sor file into a new document (no settings, not a measurement) without telling
/// the user anything; on failure returns null and fills failure (Unreadable or Broken).
std::unique_ptr<Sorfile> loadTrace(const QString &path, FileResult &failure);

/// Re-analyses one file: with the thresholds given, or with the file's own when none are.
FileResult analyseFile(const QString &path, const std::optional<Thresholds> &thresholds);

/// Called before each file with its index and the number of files; false cancels the run.
using Proceed = std::function<bool(int index, int total)>;

struct RunResult {
    QList<FileResult> files;     ///< one per file handled, in order
    bool cancelled = false;      ///< stopped by proceed before the last file
    bool libraryMissing = false; ///< stopped at the first file the library could not analyse
    QString libraryError;        ///< why the library could not be loaded
    int rewrittenCount() const;
};

/// Re-analyses the files in order. Stops before a file when proceed says so, and at the first
/// file that finds the library missing (the files after it are not touched either).
RunResult analyseFiles(const QStringList &paths, const std::optional<Thresholds> &thresholds,
                       const Proceed &proceed = {});

/// The user's text of an outcome other than Rewritten, translated (context BatchPrint).
QString outcomeText(Outcome outcome);

/// The outcome's text with the reason, when there is one, in brackets.
QString describe(const FileResult &result);

} // namespace BatchAnalysis
