#include <QtTest>

#include "document/SettingsFile.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "platform/SingleInstance.h"
#include "support/FileBytes.h"
#include "support/TestPaths.h"
#include "support/TestTime.h"
#include "support/WrittenTraces.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using FileBytes::put;
using FileBytes::readAll;

constexpr int timeLimitMs = 30000;

/// Exit code of the shell when it could not set up what the test needs (not the program's).
constexpr int setupFailed = 77;

QByteArrayList lines(const QByteArray &text)
{
    QByteArrayList all = text.split('\n');
    if (all.last().isEmpty())
        all.removeLast();
    return all;
}

/// A trace whose file holds no group index: the reader takes the default one.
QByteArray traceWithoutGroupIndex()
{
    SorTraceData trace = SorReader::parse(WrittenTraces::file(3000, 1)).data;
    trace.fxd.groupIndex = 0;
    return SorWriter::write(trace);
}

/// A trace of our writer with one value changed.
QByteArray traceWith(void (*change)(SorTraceData &))
{
    SorTraceData trace = SorReader::parse(WrittenTraces::file(3000, 1)).data;
    change(trace);
    return SorWriter::write(trace);
}

/// Octal escapes of bytes for the shell's printf.
QString printfEscaped(const QByteArray &bytes)
{
    QString escaped;
    for (const char c : bytes)
        escaped += QStringLiteral("\\%1").arg(uint(static_cast<unsigned char>(c)), 3, 8, QLatin1Char('0'));
    return escaped;
}

} // namespace

// The program as a batch tool: started as a separate process with its own configuration and
// runtime folders, it converts a folder's .sor files to CSV in its own process, without a
// display and without waiting on any dialog, whatever else runs; it says each file it did
// not convert on standard error, and nothing else, and ends with a status that tells.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        program = TestPaths::builtProgram();
        if (program.isEmpty())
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
        run(p, {"-oxscsv", dir});
        QCOMPARE(p.exitCode(), 1); // the broken file
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, true));
        QCOMPARE(readAll(dir + "/B.csv"), WrittenTraces::csvOf(b, true));
        QVERIFY(!QFile::exists(dir + "/broken.csv"));
        QCOMPARE(QDir(dir + "/sub").entryList(QDir::Files), QStringList{"inner.sor"});
        QCOMPARE(readAll(dir + "/notes.csv"), QByteArray("keep"));
        // One line, the reader's reason in words, and nothing else.
        QCOMPARE(lines(p.readAllStandardError()),
                 QByteArrayList{QFile::encodeName(dir) + "/broken.sor: not an SR-4731 revision 2 file"});
    }

    // Started by root from a terminal, or from cron, there is often no runtime folder named:
    // Qt's notice that it takes one of its own is nothing the user can act on.
    void windowProgramWithoutRuntimeFolderSaysNothing()
    {
        QProcessEnvironment env = environment();
        env.remove("XDG_RUNTIME_DIR");
        env.insert("HOME", work->filePath("home")); // the window program keeps its settings there
        env.insert("XDG_CONFIG_HOME", work->filePath("config"));
        QProcess window;
        start(window, program, {}, env);
        QTest::qWait(2500);
        window.kill();
        window.waitForFinished(10000);
        QCOMPARE(window.readAllStandardError(), QByteArray());
    }

    // No display, no platform chosen, no runtime folder: the conversion needs none of them,
    // writes nothing but the CSV files (no settings) and says nothing when all went well.
    void goodFilesWithoutDisplayGiveNoOutput()
    {
        const QString dir = folder("in", false);
        QProcess p;
        QProcessEnvironment env = environment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("XDG_RUNTIME_DIR");
        run(p, {"-oxscsvw" + dir}, env);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardError(), QByteArray());
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, false));
        QCOMPARE(readAll(dir + "/B.csv"), WrittenTraces::csvOf(b, false));
        QVERIFY(!QFileInfo::exists(root.filePath("config/OvixViewer/settings.cf")));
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

    // A settings.cf that cannot be read is said in one line; the defaults are used and the
    // conversion goes on (a trace without a group index gets the program's own).
    void unreadableSettingsAreSaid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder")
            << "folder"
            << "settings.cf cannot be read (is a folder, not a file). Default values are used.";
        QTest::newRow("pipe")
            << "fifo"
            << "settings.cf cannot be read (is not a regular file (a pipe, socket or device)).";
        QTest::newRow("larger than 16 MB")
            << "large"
            << "settings.cf is too large to be a settings file. Default values "
               "are used.";
        QTest::newRow("no permission") << "permission"
                                       << "settings.cf cannot be read (cannot be read: Permission denied).";
    }

    void unreadableSettingsAreSaid()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (kind == "permission" && ::geteuid() == 0)
            QSKIP("root reads files without permission");
        const QString dir = folder("in", false);
        const QByteArray noGroupIndex = traceWithoutGroupIndex();
        QVERIFY(WrittenTraces::write(dir + "/nogi.sor", noGroupIndex));
        const QString config = work->filePath("config");
        const QString settingsFile = config + "/OvixViewer/settings.cf";
        const QByteArray settingsPath = QFile::encodeName(settingsFile);
        QVERIFY(QDir().mkpath(config + "/OvixViewer"));
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(settingsFile));
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(settingsPath.constData(), 0644) == 0);
        } else {
            SettingsValues values;
            values.setDefaults(SettingsValues::allDefaults, "/program");
            values.groupIndex = 147000; // would be used if the file were read
            QVERIFY(WrittenTraces::write(settingsFile, SettingsFile::encode(values)));
            if (kind == "large")
                QVERIFY(QFile(settingsFile).resize(16 * 1024 * 1024 + 1));
            else
                QVERIFY(QFile::setPermissions(settingsFile, QFile::WriteOwner));
        }
        QProcessEnvironment env = environment();
        env.insert("XDG_CONFIG_HOME", config);
        QProcess p;
        run(p, {"-oxscsv", dir}, env);
        QCOMPARE(p.exitCode(), 0);
        const QByteArrayList told = lines(p.readAllStandardError());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith("The file " + settingsPath + " "), told.first().constData());
        QVERIFY2(told.first().contains(reason.toUtf8()), told.first().constData());
        QCOMPARE(readAll(dir + "/nogi.csv"), WrittenTraces::csvOf(noGroupIndex, true));
    }

    // Debug lines come back when the user asks for them.
    void debugOutputOnRequest()
    {
        const QString dir = folder("in", false);
        QProcess p;
        QProcessEnvironment env = environment();
        env.insert("QT_LOGGING_RULES", "ovix.conversion.debug=true");
        run(p, {"-oxscsv", dir}, env);
        QCOMPARE(p.exitCode(), 0);
        const QByteArray said = p.readAllStandardError();
        QVERIFY2(said.contains(QFile::encodeName(dir) + "/B.SOR -> " + QFile::encodeName(dir) + "/B.csv"),
                 said.constData());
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
        QCOMPARE(lines(missing.readAllStandardError()),
                 QByteArrayList{QFile::encodeName(work->filePath("nowhere")) +
                                ": the output folder does not exist"});
        QVERIFY(!QFile::exists(dir + "/a.csv"));
    }

    // Arguments that make no sense together are said, each with what is wrong: those the
    // conversion does not understand end it with status 2 before anything is written.
    void argumentsThatMakeNoSense_data()
    {
        QTest::addColumn<QStringList>("arguments"); // @in, @in2: folders of traces; @file: a file
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said"); // the lines of standard error
        QTest::newRow("a file after the folder")
            << QStringList{"-oxscsv", "@in", "x.sor"} << 2
            << QStringList{"x.sor: not understood: a folder to convert takes only -oxsd besides it"};
        QTest::newRow("a second conversion")
            << QStringList{"-oxscsv", "@in", "-oxscsv", "@work/missing"} << 2
            << QStringList{"-oxscsv: not understood: a folder to convert takes only -oxsd besides it",
                           "@work/missing: not understood: a folder to convert takes only -oxsd besides it"};
        QTest::newRow("a second output folder among files")
            << QStringList{"@in/a.sor", "-oxscsv", "@work/missing", "-oxsd@in2", "-oxsd@in"} << 2
            << QStringList{"-oxsd@in: not understood: given twice"};
        QTest::newRow("the output folder is a file")
            << QStringList{"-oxscsv", "@in", "-oxsd@file"} << 1
            << QStringList{"@file: the output folder is a file, not a folder"};
        QTest::newRow("the first folder is missing")
            << QStringList{"-oxscsv", "@work/missing", "@in2"} << 1
            << QStringList{"@work/missing: cannot be read: No such file or directory",
                           "@in2: is a folder; a folder is converted only as the argument after -oxscsv"};
    }

    void argumentsThatMakeNoSense()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        const QString in = folder("in", false);
        const QString in2 = folder("in2", false);
        const QString file = work->filePath("file");
        QVERIFY(put(file, "text"));
        const auto expand = [&](QString text) {
            return text.replace("@in2", in2)
                .replace("@in", in)
                .replace("@file", file)
                .replace("@work", work->path());
        };
        QStringList expanded;
        for (const QString &argument : qAsConst(arguments))
            expanded << expand(argument);
        QProcess p;
        run(p, expanded);
        QCOMPARE(p.exitCode(), status);
        QByteArrayList expected;
        for (const QString &line : qAsConst(said))
            expected << QFile::encodeName(expand(line));
        QCOMPARE(lines(p.readAllStandardError()), expected);
        QVERIFY(!QFile::exists(in + "/a.csv"));
        QVERIFY(!QFile::exists(in2 + "/a.csv"));
    }

    // Not a folder after -oxscsv: the files named are exported beside themselves.
    void exportsTheNamedFiles()
    {
        const QString dir = folder("in", false);
        QProcess p;
        run(p, {dir + "/a.sor", dir + "/B.SOR", "-oxscsvw" + work->filePath("not-a-folder")});
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, false));
        QCOMPARE(readAll(dir + "/B.csv"), WrittenTraces::csvOf(b, false));

        // As a separate argument the name is a file too: it does not exist, which is said,
        // and the status tells; the other file is exported all the same.
        QFile::remove(dir + "/a.csv");
        QProcess q;
        run(q, {dir + "/a.sor", "-oxscsv", work->filePath("not-a-folder")});
        QCOMPARE(q.exitCode(), 1);
        QCOMPARE(lines(q.readAllStandardError()),
                 QByteArrayList{QFile::encodeName(work->filePath("not-a-folder")) +
                                ": cannot be read: No such file or directory"});
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, true));
    }

    // Each conversion runs in its own process: neither is handed to the other or dropped.
    void twoConversionsStartedTogether()
    {
        const QString good = folder("good", false);
        const QString damaged = folder("damaged", true);
        QProcess first, second;
        start(first, program, {"-oxscsv", good}, environment());
        start(second, program, {"-oxscsv", damaged}, environment());
        QVERIFY(first.waitForFinished(timeLimitMs));
        QVERIFY(second.waitForFinished(timeLimitMs));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(first.readAllStandardError(), QByteArray());
        QCOMPARE(lines(second.readAllStandardError()).size(), 1);
        for (const QString &dir : {good, damaged}) {
            QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, true));
            QCOMPARE(readAll(dir + "/B.csv"), WrittenTraces::csvOf(b, true));
        }
    }

    // With the program already open (in another folder), a conversion still runs on its
    // own and gives its own status, relative paths count from the caller's folder, a quote in
    // a folder's name is part of the name, and the open program stays open. Files to open
    // are handed over with absolute paths, whole.
    void besideARunningInstance()
    {
        QDir(work->path()).mkpath("elsewhere");
        QProcess running;
        start(running, program, {}, environment(), work->filePath("elsewhere"));
        QVERIFY2(waitUntilListening(running), "the first start did not become the running instance");

        const QString damaged = folder("damaged", true);
        QProcess conversion;
        run(conversion, {"-oxscsv", damaged});
        QCOMPARE(conversion.exitCode(), 1);
        QCOMPARE(lines(conversion.readAllStandardError()),
                 QByteArrayList{QFile::encodeName(damaged) + "/broken.sor: not an SR-4731 revision 2 file"});
        QCOMPARE(readAll(damaged + "/a.csv"), WrittenTraces::csvOf(a, true));

        const QString here = folder("B", false);
        QProcess relative;
        run(relative, {"-oxscsv", "."}, environment(), here);
        QCOMPARE(relative.exitCode(), 0);
        QCOMPARE(readAll(here + "/a.csv"), WrittenTraces::csvOf(a, true));

        const QString plain = folder("q", false);
        const QString quoted = folder("q\"uote", false);
        QProcess withQuote;
        run(withQuote, {"-oxscsv", quoted});
        QCOMPARE(withQuote.exitCode(), 0);
        QCOMPARE(readAll(quoted + "/a.csv"), WrittenTraces::csvOf(a, true));
        QVERIFY(!QFile::exists(plain + "/a.csv"));

        // Files to open: wanted.sor and q"uote.sor exist only in B.
        QVERIFY(WrittenTraces::write(here + "/wanted.sor", a));
        QVERIFY(WrittenTraces::write(here + "/q\"uote.sor", b));
        running.readAllStandardError(); // what the window program said at its start
        QProcess handOver;
        run(handOver, {"wanted.sor", "q\"uote.sor", "missing.sor"}, environment(), here);
        QCOMPARE(handOver.exitCode(), 0);
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += running.readAllStandardError()).contains("missing.sor"), 15000);
        QTest::qWait(300);
        said += running.readAllStandardError();
        // The one line is about the missing file in B; the others opened without a word, and
        // debug lines stay off in the window program too.
        QVERIFY2(lines(said).size() == 1, said.constData());
        QVERIFY2(said.contains(QFile::encodeName(here) + "/missing.sor\n"), said.constData());

        QCOMPARE(running.state(), QProcess::Running);
        running.terminate();
        if (!running.waitForFinished(5000)) {
            running.kill();
            running.waitForFinished(5000);
        }
    }

    // Entries named .sor that are not converted: each gets its line and the status is 1;
    // the good file beside them is converted.
    void everySkippedEntryIsSaid_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("dangling symbolic link")
            << QByteArray("dangling") << QByteArray("x.sor")
            << QByteArray("is a symbolic link to a file that does not exist");
        QTest::newRow("symbolic link loop")
            << QByteArray("loop") << QByteArray("x.sor")
            << QByteArray("cannot be read: Too many levels of symbolic links");
        QTest::newRow("pipe") << QByteArray("fifo") << QByteArray("x.sor")
                              << QByteArray("is not a regular file (a pipe, socket or device)");
        QTest::newRow("folder") << QByteArray("folder") << QByteArray("x.SOR")
                                << QByteArray("is a folder, not a file");
        QTest::newRow("undecodable name, broken file")
            << QByteArray("broken") << QByteArray("\xc1\xe8\xf2\xfb\xe9.sor")
            << QByteArray("not an SR-4731 revision 2 file");
        QTest::newRow("empty file") << QByteArray("empty") << QByteArray("e.sor")
                                    << QByteArray("the file is empty");
        QTest::newRow("group index 1") << QByteArray("groupIndex") << QByteArray("g.sor")
                                       << QByteArray("a group index of 0.00001, outside 1.0 to 2.0");
        QTest::newRow("pulse width -1")
            << QByteArray("pulseWidth") << QByteArray("p.sor") << QByteArray("a pulse width of -1 ns");
    }

    void everySkippedEntryIsSaid()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, reason);
        const QString dir = folder("in", false);
        const QByteArray path = QFile::encodeName(dir) + '/' + name;
        if (kind == "dangling")
            QVERIFY(::symlink("nowhere.sor", path.constData()) == 0);
        else if (kind == "loop")
            QVERIFY(::symlink(name.constData(), path.constData()) == 0);
        else if (kind == "fifo")
            QVERIFY(::mkfifo(path.constData(), 0644) == 0);
        else if (kind == "folder")
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
        else if (kind == "groupIndex")
            QVERIFY(put(path, traceWith([](SorTraceData &t) { t.fxd.groupIndex = 1; })));
        else if (kind == "pulseWidth")
            QVERIFY(put(path, traceWith([](SorTraceData &t) { t.fxd.pulseWidth = -1; })));
        else
            QVERIFY(put(path, kind == "broken" ? QByteArray("not a trace") : QByteArray()));
        QProcess p;
        run(p, {"-oxscsv", dir});
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(lines(p.readAllStandardError()), QByteArrayList{path + ": " + reason});
        QCOMPARE(readAll(dir + "/a.csv"), WrittenTraces::csvOf(a, true));
    }

    // Windows-1251 names (from a FAT stick), of the folder and of the file: read and written
    // through their bytes.
    void windows1251NamesAreConverted()
    {
        const QByteArray folderName = "\xcf\xe0\xef\xea\xe0";    // "Папка"
        const QByteArray traceName = "\xd2\xf0\xe0\xf1\xf1\xe0"; // "Трасса"
        const QByteArray dir = QFile::encodeName(work->path()) + '/' + folderName;
        QVERIFY(::mkdir(dir.constData(), 0755) == 0);
        QVERIFY(put(dir + '/' + traceName + ".sor", a));
        QProcess p;
        runInShell(p,
                   QStringLiteral("exec \"$0\" -oxscsv \"$1/$(printf '%1')\"").arg(printfEscaped(folderName)),
                   {program, work->path()});
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardError(), QByteArray());
        QCOMPARE(readAll(dir + '/' + traceName + ".csv"), WrittenTraces::csvOf(a, true));
    }

    // A file-size limit fails the write with the system's reason instead of killing the
    // program; the old CSV file stays whole and no part-written file is left.
    void fileSizeLimitIsAMessage()
    {
        const QString dir = folder("in", false);
        QVERIFY(WrittenTraces::write(dir + "/a.csv", "stale"));
        QProcess p;
        runInShell(p, QStringLiteral("ulimit -f 8 || exit %1; exec \"$0\" -oxscsv \"$1\"").arg(setupFailed),
                   {program, dir});
        QCOMPARE(p.exitCode(), 1);
        const QByteArrayList said = lines(p.readAllStandardError());
        QCOMPARE(said.size(), 2);
        QCOMPARE(said.at(0), QFile::encodeName(dir) + "/a.sor: " + QFile::encodeName(dir) +
                                 "/a.csv cannot be written: File too large");
        QCOMPARE(readAll(dir + "/a.csv"), QByteArray("stale"));
        QCOMPARE(QDir(dir).entryList({"*.csv*"}, QDir::Files | QDir::Hidden),
                 QStringList({"a.csv", "notes.csv"}));
    }

    // A full disk, on a small file system of its own (skipped where one cannot be mounted).
    void fullDiskIsAMessage()
    {
        const QString dir = folder("in", false);
        const QString out = folder("out", false, true);
        QProcess p;
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=16k tmpfs \"$2\" 2>/dev/null || exit %1; "
                           "exec \"$0\" -oxscsv \"$1\" -oxsd\"$2\"")
                .arg(setupFailed);
        start(p, "unshare", {"-m", "sh", "-c", script, program, dir, out}, environment());
        finish(p);
        const QByteArray said = p.readAllStandardError();
        if (p.exitCode() == setupFailed || said.startsWith("unshare"))
            QSKIP("no small file system can be mounted here");
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(said.contains("cannot be written: No space left on device"), said.constData());
    }

    // A CSV file that is a symbolic link, or that its owner made read-only, is not replaced.
    void linkedAndReadOnlyCsvAreRefused()
    {
        const QString dir = folder("in", false);
        const QString target = work->filePath("someone-else.txt");
        QVERIFY(WrittenTraces::write(target, "not yours"));
        QVERIFY(QFile::link(target, dir + "/a.csv"));
        QVERIFY(WrittenTraces::write(dir + "/B.csv", "old"));
        QVERIFY(
            QFile::setPermissions(dir + "/B.csv", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QProcess p;
        run(p, {"-oxscsv", dir});
        QCOMPARE(p.exitCode(), 1);
        const QByteArray d = QFile::encodeName(dir);
        QCOMPARE(lines(p.readAllStandardError()),
                 QByteArrayList({d + "/a.sor: " + d + "/a.csv is a symbolic link; it is not replaced",
                                 d + "/B.SOR: " + d + "/B.csv is read-only; it is not replaced"}));
        QCOMPARE(readAll(target), QByteArray("not yours"));
        QVERIFY(QFileInfo(dir + "/a.csv").isSymLink());
        QCOMPARE(readAll(dir + "/B.csv"), QByteArray("old"));
    }

    // The conversion loads no window library: a script's conversion starts fast.
    void entryNeedsNoWindowLibraries()
    {
        QProcess objdump;
        objdump.start("objdump", {"-p", program});
        if (!objdump.waitForFinished(timeLimitMs) || objdump.exitCode() != 0)
            QSKIP("objdump is not at hand");
        const QByteArray headers = objdump.readAllStandardOutput();
        QVERIFY(headers.contains("NEEDED               libQt5Core"));
        for (const char *library : {"libQt5Gui", "libQt5Widgets", "libQt5PrintSupport", "libQt5Network"})
            QVERIFY2(!headers.contains(library), library);
    }

    // Without the window program beside it, the entry says so instead of failing silently.
    void missingWindowProgramIsSaid()
    {
        const QString alone = work->filePath("OvixViewer");
        QVERIFY(QFile::copy(program, alone));
        QProcess p;
        start(p, alone, {"a.sor"}, environment());
        finish(p);
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(lines(p.readAllStandardError()),
                 QByteArrayList{QFile::encodeName(work->filePath("OvixViewerWindow")) +
                                " cannot be started: No such file or directory"});
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning() << "left in" << work->path();
        work->setAutoRemove(!QTest::currentTestFailed());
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
        env.insert("LC_ALL", "C.UTF-8"); // the system's reasons in English
        env.remove("LANG");
        env.remove("LANGUAGE");
        env.remove("QT_LOGGING_RULES");
        env.remove("APPDATA");
        env.remove("USERPROFILE");
        return env;
    }

    void start(QProcess &process, const QString &executable, const QStringList &arguments,
               const QProcessEnvironment &env, const QString &folder = QString())
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.isEmpty() ? work->path() : folder);
        process.start(executable, arguments);
        QVERIFY(process.waitForStarted(TestTime::deadlineMs(30000)));
    }

    void run(QProcess &process, const QStringList &arguments) { run(process, arguments, environment()); }

    void run(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env,
             const QString &folder = QString())
    {
        start(process, program, arguments, env, folder);
        finish(process);
    }

    /// script in sh, with $0, $1... from arguments; a failed set-up skips the test.
    void runInShell(QProcess &process, const QString &script, const QStringList &arguments)
    {
        start(process, "/bin/sh", QStringList{"-c", script} + arguments, environment());
        finish(process);
        if (process.exitCode() == setupFailed)
            QSKIP("the shell could not set up the test");
    }

    void finish(QProcess &process)
    {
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
        QDeadlineTimer deadline(TestTime::deadlineMs(60000));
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
