#pragma once

#include <QString>

// Where the program keeps its per-user files. The names follow the platform the
// program came from: APPDATA and USERPROFILE win when they are set.
namespace AppPaths
{

/// Folder of settings.cf, template.cf, operators.cf and printsettings.cf:
/// $APPDATA/OvixViewer, else the user's configuration folder + /OvixViewer. Not created here.
QString settingsFolder();

/// Full path of one file in the settings folder.
QString settingsFile(const QString &name);

/// Default folder of autosaved measurements: $USERPROFILE, else the home folder.
QString defaultAutosaveFolder();

/// The folder a file dialog or file browser starts in: lastFolder (absolute) when it is an
/// existing folder, else the home folder.
QString startFolder(const QString &lastFolder);

} // namespace AppPaths
