#include <QtTest>

#include "document/SettingsFile.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "platform/SingleInstance.h"
#include "support/WrittenTraces.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

namespace
{

constexpr int timeLimitMs = 30000;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// A trace whose file holds no group index: the reader takes the default one.
QByteArray traceWithoutGroupIndex()
{
    SorTraceData trace = SorReader::parse(WrittenTraces::file(3000, 1)).data;
    trace.fxd.groupIndex = 0;
    return SorWriter::write(trace);
}

} // namespace

// The program as a batch tool: started as a separate process with its own configuration and
// runtime folders, it converts a folder's .sor files to CSV without a display and without
// waiting on any dialog, says what failed on standard error and ends with a status that tells.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        program = QCoreApplication::applicationDirPath() + "/OvixViewer";
        if (!QFileInfo(program).isExecutable())
            QSKIP("the program was not built beside the tests");
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath("runtime"));
        QVERIFY(QFile::setPermissions(root.filePath("runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // This process looks for the running instance's socket in the same runtime folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime")));
        a = WrittenTraces::file(3000, 1);
        b = WrittenTraces::file(2500, 2);
    }

    void init()
    {
        work = std::make_unique<QTemporaryDir>();
        QVERIFY(work->isValid());
    }

    void convertsBesideTheFiles()
    {
        const QString dir = folder("in", true);
        QProcess p;
        run(p, {"-oxscsv", dir, "ignored.sor"});
        QCOMPARE(p.exitCode(), 1); // the broken file
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, true));
        QCOMPARE(readAll(dir + "/B.csv"), WrittenTraces::csvOf(b, true));
        QVERIFY(!QFile::exists(dir + "/broken.csv"));
        QCOMPARE(QDir(dir + "/sub").entryList(QDir::Files), QStringList{"inner.sor"});
        QCOMPARE(readAll(dir + "/notes.csv"), QByteArray("keep"));
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(errors.contains(dir + "/broken.sor: not an SR-4731 revision 2 file"), qPrintable(errors));
    }

    // No display and no platform chosen: the program picks the offscreen platform itself.
    void withoutDisplayAndWithoutHeaders()
    {
        const QString dir = folder("in", false);
        QProcess p;
        QProcessEnvironment env = environment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        run(p, {"-oxscsvw" + dir}, env);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, false));
        QCOMPARE(readAll(dir + "/B.csv"), WrittenTraces::csvOf(b, false));
    }

    void intoTheChosenFolder()
    {
        const QString dir = folder("in", false);
        const QString out = folder("out", false, true);
        QProcess p;
        run(p, {"-oxscsv", dir, "-oxsd" + out});
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(readAll(out + "/a.csv"), WrittenTraces::csvOf(a, true));
        QCOMPARE(readAll(out + "/B.csv"), WrittenTraces::csvOf(b, true));
        QVERIFY(!QFile::exists(dir + "/a.csv"));

        QProcess missing;
        run(missing, {"-oxscsv", dir, "-oxsd" + work->filePath("nowhere")});
        QCOMPARE(missing.exitCode(), 1);
        QVERIFY(!QFile::exists(dir + "/a.csv"));
    }

    // Not a folder after -oxscsv: the files named open, every window is exported and the
    // program ends.
    void exportsTheOpenedFiles()
    {
        const QString dir = folder("in", false);
        QProcess p;
        run(p, {dir + "/a.sor", dir + "/B.SOR", "-oxscsvw" + work->filePath("not-a-folder")});
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, false));
        QCOMPARE(readAll(dir + "/B.csv"), WrittenTraces::csvOf(b, false));

        // As a separate argument the name is a file to open too: it does not exist, which is
        // said, and the status tells; the files that opened are exported all the same.
        QFile::remove(dir + "/a.csv");
        QProcess q;
        run(q, {dir + "/a.sor", "-oxscsv", work->filePath("not-a-folder")});
        QCOMPARE(q.exitCode(), 1);
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, true));
    }

    // A conversion reads the settings and writes none of them: a missing settings folder stays
    // missing; a damaged settings.cf stays as it was, is told of once on standard error, and
    // its group index out of range is not used for a trace that has none.
    void conversionLeavesTheSettingsAlone()
    {
        const QString dir = folder("in", false);
        const QByteArray noGroupIndex = traceWithoutGroupIndex();
        QVERIFY(WrittenTraces::write(dir + "/nogi.sor", noGroupIndex));
        QProcessEnvironment env = environment();
        const QString config = work->filePath("config");
        env.insert("XDG_CONFIG_HOME", config);

        QProcess first;
        run(first, {"-oxscsv", dir}, env);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(config + "/OvixViewer"));

        SettingsValues values;
        values.setDefaults(SettingsValues::allDefaults, "/program");
        values.groupIndex = 15370;
        const QByteArray damaged = SettingsFile::encode(values);
        const QString settingsFolder = config + "/OvixViewer";
        QVERIFY(QDir().mkpath(settingsFolder));
        QVERIFY(WrittenTraces::write(settingsFolder + "/settings.cf", damaged));
        QVERIFY(QFile::remove(dir + "/nogi.csv"));

        QProcess second;
        run(second, {"-oxscsv", dir}, env);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(readAll(settingsFolder + "/settings.cf"), damaged);
        QCOMPARE(QDir(settingsFolder).entryList(QDir::Files), QStringList{"settings.cf"});
        const QStringList told =
            QString::fromLocal8Bit(second.readAllStandardError()).split('\n').filter("settings.cf");
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(settingsFolder + "/settings.cf is damaged"), qPrintable(told.first()));
        QCOMPARE(readAll(dir + "/nogi.csv"), WrittenTraces::csvOf(noGroupIndex, true));
    }

    // A second start hands its conversion to the running instance, which converts and ends.
    void secondStartHandsOver()
    {
        const QString dir = folder("in", false);
        QProcess first;
        start(first, {}, environment());
        QVERIFY2(waitUntilListening(first), "the first start did not become the running instance");

        QProcess second;
        run(second, {"-oxscsv", dir});
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(first.waitForFinished(timeLimitMs));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, true));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning() << "left in" << work->path();
    }

private:
    /// A folder with a.sor and B.SOR of our writer, a subfolder with a trace, an unrelated .csv
    /// and, when asked, a broken .sor.
    QString folder(const QString &name, bool withBroken, bool empty = false)
    {
        const QString dir = work->filePath(name);
        if (!QDir().mkpath(dir))
            return {};
        if (empty)
            return dir;
        WrittenTraces::write(dir + "/a.sor", a);
        WrittenTraces::write(dir + "/B.SOR", b);
        QDir(dir).mkpath("sub");
        WrittenTraces::write(dir + "/sub/inner.sor", a);
        WrittenTraces::write(dir + "/notes.csv", "keep");
        if (withBroken)
            WrittenTraces::write(dir + "/broken.sor", "not a trace");
        return dir;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OVIX_INSTANCE_KEY",
                   QStringLiteral("commandline-%1").arg(QCoreApplication::applicationPid()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.remove("APPDATA");
        env.remove("USERPROFILE");
        return env;
    }

    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work->path());
        process.start(program, arguments);
        QVERIFY(process.waitForStarted(10000));
    }

    void run(QProcess &process, const QStringList &arguments) { run(process, arguments, environment()); }

    void run(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env)
    {
        start(process, arguments, env);
        if (!process.waitForFinished(timeLimitMs)) {
            process.kill();
            process.waitForFinished(5000);
            QFAIL("the program did not end in time");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    }

    bool waitUntilListening(QProcess &process)
    {
        const QString socket = SingleInstance::socketPathForKey(environment().value("OVIX_INSTANCE_KEY"));
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            QLocalSocket probe;
            probe.connectToServer(socket);
            if (probe.waitForConnected(200)) {
                probe.abort();
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    QString program;
    QTemporaryDir root;
    std::unique_ptr<QTemporaryDir> work;
    QByteArray a, b;
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
