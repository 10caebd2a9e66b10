/*
 * Works out per-user paths afresh on each call, caching nothing, so a changed environment variable
 * shows in the next result.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths
{

QString settingsFolder()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    // Set but empty counts as unset: both read as an empty text.
    const QString base =
        appData.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : appData;
    return QDir(base).filePath(QStringLiteral("OvixViewer"));
}

QString settingsFile(const QString &name)
{
    // An absolute name comes back unchanged, outside the settings folder.
    return QDir(settingsFolder()).filePath(name);
}

QString defaultAutosaveFolder()
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    return profile.isEmpty() ? QDir::homePath() : profile;
}

QString startFolder(const QString &lastFolder)
{
    // A relative lastFolder is resolved against the current directory.
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return QDir(lastFolder).absolutePath();
    return QDir::homePath();
}

} // namespace AppPaths
