/*
 * Resolves test files and programs to full paths, giving an empty text instead of a path that
 * failed its check.
 */
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace TestPaths
{

QString corpusDir()
{
    // An empty variable falls back to the compiled-in folder, but a value that names no folder
    // does not: the result is then empty.
    const QString fromEnv = qEnvironmentVariable("OVIX_CORPUS_DIR");
    const QString dir = fromEnv.isEmpty() ? QStringLiteral(OVIX_CORPUS_DIR) : fromEnv;
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString corpusFile(const QString &name)
{
    const QString dir = corpusDir();
    if (dir.isEmpty())
        return QString();
    const QString path = QDir(dir).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

QString besideTest(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString builtProgram()
{
    const QString program = besideTest(QStringLiteral("OvixViewer"));
    return QFileInfo(program).isExecutable() ? program : QString();
}

} // namespace TestPaths
