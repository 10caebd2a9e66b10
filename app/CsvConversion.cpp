#include "app/CsvConversion.h"

#include "document/CsvExport.h"
#include "document/TzkReader.h"
#include "document/myutils.h"
#include "platform/ByteFiles.h"
#include "platform/ProgramOutput.h"
#include "platform/ScratchArea.h"
#include "platform/WorkerThreads.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcConversion, "ovix.conversion")

namespace
{

/// myutils::fileType's answers.
enum FileType { OtherFile = 0, SorFile = 1, TzkFile = 2 };

enum class Work {
    SorToCsv, ///< read, parse, write the CSV file
    ReadTzk,  ///< read and parse only
    Refused,  ///< not converted for a reason known beforehand
};

struct Source {
    QByteArray path;
    QByteArray csvPath;
    Work work = Work::SorToCsv;
    QString refusal; ///< Refused: the reason
};

struct Outcome {
    QString reason; ///< empty when the source was handled
    bool written = false;
};

bool endsWithSor(const QByteArray &name)
{
    return name.size() >= 4 && name.right(4).toLower() == ".sor";
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

/// The place of a file's CSV text: in the output folder, or beside the file.
QByteArray csvPathOf(const QByteArray &path, const QByteArray &outputDirectory)
{
    const QByteArray folder = outputDirectory.isEmpty() ? ByteFiles::directoryOf(path) : outputDirectory;
    return joined(folder, CsvConversion::csvName(ByteFiles::nameOf(path)));
}

/// Two sources meeting in one CSV file: neither wins silently.
void refuseSharedCsvPaths(QList<Source> &sources, const QString &reasonPattern)
{
    QHash<QByteArray, int> users;
    for (const Source &source : qAsConst(sources)) {
        if (source.work == Work::SorToCsv)
            ++users[source.csvPath];
    }
    for (Source &source : sources) {
        if (source.work == Work::SorToCsv && users.value(source.csvPath) > 1) {
            source.work = Work::Refused;
            source.refusal = reasonPattern.arg(ByteFiles::displayName(source.csvPath));
        }
    }
}

/// A worker's own memory for one file at a time: the file's bytes, then its CSV text. A
/// larger file or text goes to memory of its own.
struct Scratch {
    char *data = nullptr;
    qint64 size = 0;
};

/// Room for a trace file of some 100,000 points, and pieces of its CSV text of some 3,000
/// lines each: most files are read in one go, and a text takes a few writes.
constexpr size_t scratchInputBytes = 192 * 1024;
constexpr size_t scratchBytes = scratchInputBytes + 64 * 1024;

Outcome writeCsv(const Source &source, const SorReadResult &trace, const CsvConversion::Options &options,
                 char *room, qint64 roomBytes)
{
    QString reason;
    // A freshly opened trace shows its raw samples: the same text as its window's export.
    CsvExport::Pieces text(trace.data.gen, trace.data.fxd, trace.data.samples, options.withHeader);
    QByteArray ownRoom;
    if (!room || roomBytes < CsvExport::Pieces::smallestRoom) {
        ownRoom.resize(int(scratchBytes - scratchInputBytes));
        room = ownRoom.data();
        roomBytes = ownRoom.size();
    }
    const auto next = [&](const char *&data) {
        data = room;
        return text.next(room, roomBytes);
    };
    if (!ByteFiles::writeWhole(source.csvPath, next, reason))
        return {reason};
    return {QString(), true};
}

Outcome convertOne(const Source &source, const CsvConversion::Options &options, const Scratch &scratch)
{
    if (source.work == Work::Refused)
        return {source.refusal};
    QByteArray bytes;
    QString reason;
    const qint64 inputRoom = qMin<qint64>(scratch.size, scratchInputBytes);
    if (!ByteFiles::readWhole(source.path, scratch.data, inputRoom, bytes, reason))
        return {reason};
    if (source.work == Work::ReadTzk) {
        const TzkReadResult trace = TzkReader::parse(bytes);
        return {trace.ok() ? QString() : TzkReader::reasonText(trace)};
    }
    const SorReadResult trace = SorReader::parse(bytes, options.groupIndex);
    if (!trace.ok())
        return {SorReader::reasonText(trace)};
    // The pieces of the text take the rest of the scratch memory.
    return writeCsv(source, trace, options, scratch.data ? scratch.data + inputRoom : nullptr,
                    scratch.size - inputRoom);
}

Outcome convertGuarded(const Source &source, const CsvConversion::Options &options, const Scratch &scratch)
{
    try {
        return convertOne(source, options, scratch);
    } catch (const std::bad_alloc &) {
        return {CsvConversion::tr("not enough memory to convert it")};
    }
}

/// Hands the sources to workers on all cores, each of which converts one file at a time from
/// its bytes to its CSV file (a text made and freed on one thread costs the least), and takes
/// their outcomes back in the sources' order on the calling thread, each as soon as it and
/// every one before it is known.
class ParallelRun
{
public:
    ParallelRun(const QList<Source> &sources, const CsvConversion::Options &options)
        : m_sources(sources), m_options(options), m_outcomes(size_t(sources.size())),
          m_finished(size_t(sources.size()), false)
    {
    }

    CsvConversion::Result run()
    {
        const int count = m_sources.size();
        const int wanted = m_options.threads > 0 ? m_options.threads : QThread::idealThreadCount();
        const int threads = std::min(std::max(wanted, 1), count);
        const ScratchArea scratch(threads, scratchBytes);
        const auto scratchOf = [&scratch](int i) {
            return Scratch{scratch.part(i), qint64(scratch.part(i) ? scratch.partBytes() : 0)};
        };
        const WorkerThreads workers(threads, [&](int i) { work(scratchOf(i)); });
        if (workers.started() == 0)
            work(scratchOf(0));
        CsvConversion::Result result;
        for (int i = 0; i < count; ++i)
            take(i, result);
        return result; // the workers end first
    }

private:
    void work(const Scratch &scratch)
    {
        for (int i = m_next++; i < m_sources.size(); i = m_next++) {
            Outcome outcome = convertGuarded(m_sources.at(i), m_options, scratch);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_outcomes[size_t(i)] = std::move(outcome);
            m_finished[size_t(i)] = true;
            if (i == m_awaited) // the calling thread waits for no other
                m_changed.notify_one();
        }
    }

    void take(int i, CsvConversion::Result &result)
    {
        Outcome outcome;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_awaited = i;
            m_changed.wait(lock, [&] { return m_finished[size_t(i)]; });
            outcome = std::move(m_outcomes[size_t(i)]);
        }
        const Source &source = m_sources.at(i);
        if (outcome.written) {
            result.written << source.csvPath;
            if (m_debugAskedFor) // else the line would be made only to be dropped
                qCDebug(lcConversion).noquote()
                    << ByteFiles::displayName(source.path) << "->" << ByteFiles::displayName(source.csvPath);
        }
        if (outcome.reason.isEmpty())
            return;
        const CsvConversion::Problem problem{source.path, outcome.reason};
        result.problems << problem;
        if (m_options.onProblem)
            m_options.onProblem(problem);
    }

    const QList<Source> &m_sources;
    const CsvConversion::Options &m_options;
    const bool m_debugAskedFor = ProgramOutput::debugAskedFor();
    std::atomic<int> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_changed; ///< the awaited outcome is in
    int m_awaited = 0;                 ///< guarded by m_mutex
    std::vector<Outcome> m_outcomes;   ///< guarded by m_mutex
    std::vector<bool> m_finished;      ///< guarded by m_mutex
};

CsvConversion::Result failedAtOnce(const QByteArray &path, const QString &reason,
                                   const CsvConversion::Options &options)
{
    CsvConversion::Result result;
    result.problems << CsvConversion::Problem{path, reason};
    if (options.onProblem)
        options.onProblem(result.problems.constFirst());
    return result;
}

/// The names in the order of a folder listing: by name, letter case ignored.
void sortByName(QByteArrayList &names)
{
    std::vector<std::pair<QString, QByteArray>> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QByteArray &name : qAsConst(names))
        keyed.emplace_back(QFile::decodeName(name), name);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const int byText = QString::compare(a.first, b.first, Qt::CaseInsensitive);
        return byText != 0 ? byText < 0 : a.second < b.second;
    });
    names.clear();
    for (const auto &entry : keyed)
        names << entry.second;
}

/// Why the output folder cannot take the CSV files; empty when it can (or none is chosen).
QString outputFolderProblem(const QByteArray &folder)
{
    if (folder.isEmpty() || ByteFiles::isDirectory(folder))
        return QString();
    struct stat status;
    if (::stat(folder.constData(), &status) == 0)
        return CsvConversion::tr("the output folder is a file, not a folder");
    return CsvConversion::tr("the output folder does not exist");
}

} // namespace

CsvConversion::Result CsvConversion::convertDirectory(const QByteArray &directory, const Options &options)
{
    if (const QString problem = outputFolderProblem(options.outputDirectory); !problem.isEmpty())
        return failedAtOnce(options.outputDirectory, problem, options);
    QByteArrayList names;
    QString reason;
    if (!ByteFiles::entryNames(directory, names, reason))
        return failedAtOnce(directory, reason, options);
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QByteArray &n) { return !endsWithSor(n); }),
        names.end());
    sortByName(names);

    const QByteArray folder = directory.isEmpty() ? QByteArray(".") : directory;
    QList<Source> sources;
    for (const QByteArray &name : qAsConst(names)) {
        const QByteArray path = joined(folder, name);
        sources.append({path, csvPathOf(path, options.outputDirectory), Work::SorToCsv, QString()});
    }
    refuseSharedCsvPaths(sources,
                         tr("another file of the folder gives the same CSV file %1; neither is converted"));
    return ParallelRun(sources, options).run();
}

CsvConversion::Result CsvConversion::convertFiles(const QByteArrayList &paths, const Options &options)
{
    if (const QString problem = outputFolderProblem(options.outputDirectory); !problem.isEmpty())
        return failedAtOnce(options.outputDirectory, problem, options);
    QList<Source> sources;
    QSet<QByteArray> seen;
    for (const QByteArray &path : paths) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        Source source{path, csvPathOf(path, options.outputDirectory), Work::SorToCsv, QString()};
        switch (myutils::fileType(ByteFiles::displayName(path))) {
        case SorFile:
            break;
        case TzkFile:
            source.work = Work::ReadTzk;
            break;
        default:
            source.work = Work::Refused;
            // A folder here was meant to be converted, but only the one after -oxscsv is.
            source.refusal = ByteFiles::isDirectory(path)
                                 ? tr("is a folder; a folder is converted only as the argument after -oxscsv")
                                 : ByteFiles::fileProblem(path);
            if (source.refusal.isEmpty())
                source.refusal = tr("not a trace file (.sor or .tzk)");
        }
        sources.append(source);
    }
    refuseSharedCsvPaths(sources, tr("another file gives the same CSV file %1; neither is converted"));
    return ParallelRun(sources, options).run();
}

QByteArray CsvConversion::csvName(const QByteArray &traceName)
{
    // Only the file's own extension goes: "route.sorted.sor" gives "route.sorted.csv".
    return (endsWithSor(traceName) ? traceName.chopped(4) : traceName) + ".csv";
}

QByteArray CsvConversion::line(const Problem &problem)
{
    return ByteFiles::lineText(problem.path) + ": " + ByteFiles::lineText(problem.reason.toLocal8Bit()) +
           '\n';
}

void CsvConversion::report(const Problem &problem)
{
    const QByteArray text = line(problem);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}
