#pragma once

#include <QString>

// The command line of one start as the single message handed to the running instance:
// every argument after the program's own path, decoded, each followed by one double quote.
// There is no escaping; no arguments give the empty message. Plain function, any thread.
class StartupMessage
{
public:
    /// argv[0] (the program) is skipped. Arguments are decoded as file names: with the
    /// system's file-name encoding (UTF-8 on a normal Linux system), so that non-ASCII paths
    /// arrive as the same text; on Windows with the Windows-1251 code page.
    static QString fromArguments(int argc, const char *const *argv);
};
