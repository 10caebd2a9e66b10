#pragma once

#include "document/SorReader.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

// The command line's batch conversion of .sor files into CSV files, without any dialog:
// every entry of one folder whose name ends in .sor (any case; subfolders are not entered),
// or the files a command line names. Paths are the file system's bytes, so a name that is
// not valid in the system's encoding converts too.
//
// The files are converted on all cores (read, parse, format, write), each written whole or
// not at all (ByteFiles::writeWhole). Each entry that is not converted is a problem of its
// own with the reason in words (the reader's, or the system's) while the others go on; the
// problems are reported in the order of the files, as soon as each is known. Two sources that
// would give the same CSV file are both problems and neither is written. A worker holds one
// file at a time, in a scratch memory of its own that serves every file (the file's bytes,
// then its CSV text a piece at a time), so memory stays within a few files per core and a
// conversion touches little fresh memory.
//
// The CSV text is that of the trace freshly opened in a window (Sorfile::toCsv with the
// filter off). No widgets, no settings written. Call from one thread at a time; the
// problem callback runs on the calling thread.
class CsvConversion
{
    Q_DECLARE_TR_FUNCTIONS(CsvConversion)

public:
    struct Problem {
        QByteArray path; ///< the .sor file, or the folder
        QString reason;  ///< translated
    };

    struct Result {
        QByteArrayList written; ///< CSV paths, in the order of the sources
        QList<Problem> problems;
        bool ok() const { return problems.isEmpty(); }
    };

    struct Options {
        QByteArray outputDirectory; ///< an existing folder; empty: beside each trace file
        bool withHeader = true;     ///< the six header lines
        qint32 groupIndex = SorReader::defaultGroupIndex; ///< for files without one (x 100000)
        int threads = 0;                                  ///< 0: one per core
        std::function<void(const Problem &)> onProblem;   ///< each problem, in order
    };

    /// Every entry of directory whose name ends in .sor, in name order (letter case ignored).
    static Result convertDirectory(const QByteArray &directory, const Options &options);

    /// The files named, in order: each .sor file becomes CSV text; a .tzk file is only read
    /// (its rejection is a problem); any other file is a problem. The same path twice is
    /// converted once.
    static Result convertFiles(const QByteArrayList &paths, const Options &options);

    /// The CSV file name of a trace file name: its .sor extension (any case) replaced by .csv,
    /// ".csv" appended when it has none.
    static QByteArray csvName(const QByteArray &traceName);

    /// One line for standard error: the path's bytes, ": ", the reason, a line feed.
    static QByteArray line(const Problem &problem);
    /// Writes the line to standard error at once.
    static void report(const Problem &problem);
};
