#pragma once

#include <QCoreApplication>

#include <QList>
#include <QString>
#include <QStringList>

class ProgramSettings;

// Converts every .sor file of one directory (not of its subdirectories) into a CSV file,
// beside it or in an output directory, without any dialog: the command line's batch
// conversion. Each CSV file is written whole or not at all (QSaveFile). A file that cannot
// be read, is rejected by the reader or cannot be written is a problem of its own; the others
// go on. Two sources that would give the same CSV file are both problems and neither is
// written. No widgets; GUI thread (the trace reader's documents are QObjects).
class CsvConversion
{
    Q_DECLARE_TR_FUNCTIONS(CsvConversion)

public:
    struct Problem {
        QString path;   ///< the .sor file, or the output directory
        QString reason; ///< translated
    };

    struct Result {
        QStringList written; ///< CSV paths, in the order of the sources
        QList<Problem> problems;
        bool ok() const { return problems.isEmpty(); }
    };

    /// settings: the reader's default group index; may be null.
    static Result convertDirectory(const QString &directory, const QString &outputDirectory, bool withHeader,
                                   ProgramSettings *settings);

    /// The CSV base name of a trace file name: the name without its .sor extension (any case).
    static QString baseName(const QString &fileName);

    /// One line per problem on standard error.
    static void report(const Result &result);
};
