#pragma once

#include <QString>

// Where the tests find the third-party trace files. They live beside the project, not in it,
// so tests that need them skip when the folder is absent.
namespace TestPaths
{

/// Folder of the third-party .sor files, or an empty text when it is not there.
QString corpusDir();

/// Full path of one corpus file, or an empty text when it is not there.
QString corpusFile(const QString &name);

/// Full path of a file built beside the test program (a library or program it loads or starts).
QString besideTest(const QString &name);

/// Full path of the program built beside the tests, or an empty text when it is not there.
QString builtProgram();

} // namespace TestPaths

/// Skips the current QtTest function when the named corpus file is missing.
#define REQUIRE_CORPUS_FILE(var, name)                                                                       \
    const QString var = TestPaths::corpusFile(name);                                                         \
    if (var.isEmpty())                                                                                       \
    QSKIP(qPrintable(QStringLiteral("corpus file %1 is not available").arg(name)))
