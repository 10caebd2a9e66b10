/*
 * Pins down which environment variable decides the settings and autosave folders, by changing
 * variables of the test's own process and asking AppPaths again.
 */
#include <QtTest>

#include "platform/AppPaths.h"

class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void settingsFolderFollowsAppDataThenConfigHome()
    {
        QTemporaryDir tmp;
        qputenv("APPDATA", tmp.filePath("appdata").toUtf8());
        QCOMPARE(AppPaths::settingsFolder(), QDir(tmp.filePath("appdata")).filePath("OvixViewer"));
        QCOMPARE(AppPaths::settingsFile("settings.cf"),
                 QDir(tmp.filePath("appdata/OvixViewer")).filePath("settings.cf"));

        // APPDATA has to be gone before the second half, which checks the folder taken in its
        // absence.
        qunsetenv("APPDATA");
        qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toUtf8());
        QCOMPARE(AppPaths::settingsFolder(), QDir(tmp.filePath("config")).filePath("OvixViewer"));
    }

    void autosaveFolderFollowsUserProfileThenHome()
    {
        QTemporaryDir tmp;
        qputenv("USERPROFILE", tmp.path().toUtf8());
        // Unlike the settings folder, this is the profile folder itself, with no OvixViewer below
        // it.
        QCOMPARE(AppPaths::defaultAutosaveFolder(), tmp.path());
        qunsetenv("USERPROFILE");
        qputenv("HOME", tmp.filePath("home").toUtf8());
        QCOMPARE(AppPaths::defaultAutosaveFolder(), tmp.filePath("home"));
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
