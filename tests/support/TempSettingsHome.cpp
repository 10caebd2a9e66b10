/*
 * Swaps four environment variables in the constructor and puts them back in the destructor, with
 * every path built from the temporary folder. Code that looks up its folders must run while the
 * object lives, and overlapping objects must be destroyed in reverse order.
 */
#include "support/TempSettingsHome.h"

#include <QDir>
#include <QFile>

TempSettingsHome::TempSettingsHome()
    : m_saved{{"XDG_CONFIG_HOME", false, {}},
              {"HOME", false, {}},
              {"APPDATA", false, {}},
              {"USERPROFILE", false, {}}}
{
    // An unset variable and one set to nothing both read as empty, so wasSet keeps the difference
    // for the destructor.
    for (Saved &saved : m_saved) {
        saved.wasSet = qEnvironmentVariableIsSet(saved.name);
        saved.value = qgetenv(saved.name);
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("HOME", QFile::encodeName(home()));
    qunsetenv("APPDATA");
    qunsetenv("USERPROFILE");
}

TempSettingsHome::~TempSettingsHome()
{
    for (const Saved &saved : m_saved) {
        if (saved.wasSet)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
}

QString TempSettingsHome::configHome() const
{
    return m_dir.filePath(QStringLiteral("config"));
}

QString TempSettingsHome::home() const
{
    return m_dir.filePath(QStringLiteral("home"));
}

QString TempSettingsHome::settingsFolder() const
{
    return QDir(configHome()).filePath(QStringLiteral("OvixViewer"));
}

QString TempSettingsHome::settingsFile(const QString &name) const
{
    return QDir(settingsFolder()).filePath(name);
}

bool TempSettingsHome::writeSettingsFile(const QString &name, const QByteArray &bytes) const
{
    if (!QDir().mkpath(settingsFolder()))
        return false;
    QFile file(settingsFile(name));
    // Opening this way truncates an existing file, and a short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TempSettingsHome::readSettingsFile(const QString &name) const
{
    QFile file(settingsFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
