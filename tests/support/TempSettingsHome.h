#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the per-user folders at a fresh temporary folder for the life of the object:
// XDG_CONFIG_HOME and HOME lead into it, APPDATA and USERPROFILE are unset. The settings
// folder then is configHome()/OvixViewer and the default autosave folder home().
// The old environment comes back on destruction.
class TempSettingsHome
{
public:
    TempSettingsHome();
    ~TempSettingsHome();
    TempSettingsHome(const TempSettingsHome &) = delete;
    TempSettingsHome &operator=(const TempSettingsHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString configHome() const;
    QString home() const;
    /// The program's settings folder (not created).
    QString settingsFolder() const;
    /// Full path of a file in the settings folder.
    QString settingsFile(const QString &name) const;

    /// Creates the settings folder and writes bytes into one of its files.
    bool writeSettingsFile(const QString &name, const QByteArray &bytes) const;
    /// Content of a file of the settings folder; empty when it is missing.
    QByteArray readSettingsFile(const QString &name) const;

private:
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    QTemporaryDir m_dir;
    Saved m_saved[4];
};
