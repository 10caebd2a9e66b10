#pragma once

#include <QByteArrayList>
#include <QStringList>

// The command line of one start: every argument after the program's own path, as the bytes
// the system gave (for file names that must come through unchanged) and as text. Plain
// functions, any thread.
class StartupMessage
{
public:
    /// argv[0] (the program) is skipped.
    static QByteArrayList arguments(int argc, const char *const *argv);

    /// The arguments decoded as file names: with the system's file-name encoding (UTF-8 on a
    /// normal Linux system), so that non-ASCII paths arrive as the same text; on Windows with
    /// the Windows-1251 code page.
    static QStringList decoded(const QByteArrayList &arguments);
};
