#pragma once

#include <QByteArrayList>

// The command line's conversion to CSV ("-oxscsv DIR", "-oxscsvwDIR", "-oxsdOUT", or
// "-oxscsv" with files to export), run in the process that was asked for it: no main window,
// no start-up delay, no display needed, never handed to a running instance and never
// touching one, so that a script gets its own status when the CSV files are there. Problems
// go to standard error, one line each in the order of the files; settings are read, never
// written.
class CommandLineConversion
{
public:
    /// True when an argument asks for a conversion ("-oxscsv" or "-oxscsvw").
    static bool isAskedFor(const QByteArrayList &arguments);

    /// Converts as the arguments (the system's bytes) say; the exit status: 0 when every file
    /// was converted, 1 otherwise, 2 (and nothing converted) for arguments it does not
    /// understand. Needs a QCoreApplication; GUI thread.
    static int run(const QByteArrayList &arguments);
};
