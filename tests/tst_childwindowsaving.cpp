/*
 * Runs a ChildWindow against real files in a temporary folder and checks what saving, autosaving,
 * CSV export and closing leave on disk, in the traces and in the emitted signals. A typical test
 * builds traces with makeTrace(), shows them with openWindow(), queues dialog answers in
 * ScriptedDialogs, acts on the window and then compares bytes and state. Writes pass through the
 * shared SaveQueue, so a test calls waitFor() before it looks at the disk, or holds the queue to
 * look at the time in between. The settings live for the whole run, while the dialogs and the
 * folder are new for each test row.
 */
#include <QtTest>

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/TraceFiles.h"
#include "platform/SaveQueue.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "support/TraceWindowFixture.h"
#include "windows/ChildWindow.h"
#include "windows/InfoBox.h"
#include "windows/SorTraceItem.h"
#include "windows/TraceItem.h"

#include <QAbstractButton>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Button = QMessageBox::StandardButton;

// Tests fill this by position, as in {file, 50000, false, true}, so the order of the members is
// part of its use: swapping the two flags would still compile and would change what the tests
// mean. Members left out keep their defaults, which makes {path("f.sor")} an unmodified file
// trace.
struct TraceSpec {
    QString path; ///< the trace's file path (need not exist)
    qint32 dataSpacing = 50000;
    bool measurement = false;
    bool modified = false;
};

/// A falling trace of 4000 points.
Sorfile *makeTrace(const TraceSpec &spec)
{
    // The trace has no parent and is handed over as a raw pointer. Once a window has it, the
    // window decides its life: closing a trace destroys it, which the closing tests observe
    // through QPointer.
    auto *trace = new Sorfile(nullptr, spec.measurement);
    // Parameters are read, changed and written back as a whole, so the fields not named here keep
    // the values a new Sorfile has. The 1550 set next reappears in autosave names such as
    // OTDR1550NM001.sor.
    SorGenParams gen = trace->genParams();
    gen.nominalWavelength = 1550;
    trace->setGenParams(gen);
    SorFxdParams fxd = trace->fxdParams();
    fxd.dataSpacing = spec.dataSpacing;
    fxd.groupIndex = 146800;
    fxd.pulseWidth = 100;
    trace->setFxdParams(fxd);
    TracePoints samples(4000);
    // A slope with a sawtooth on it, repeating after five points: point 4 gets 2000 + 12 + 120 =
    // 2132 and point 5 gets 2000 + 15 + 0 = 2015. The largest value is 14117 at point 3999, so
    // nothing wraps in 16 bits.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = quint16(2000 + 3 * i + (i % 5) * 30);
    trace->setSamples(samples);
    // A measurement trace counts as having data only once told so. Without this the window would
    // refuse to save it, as measurementWithoutDataIsNeverSaved() shows with a bare Sorfile.
    if (spec.measurement)
        trace->setHasData(true);
    trace->setFilePath(spec.path);
    if (spec.modified)
        trace->setModified();
    return trace;
}

/// Cursor times stored in a .sor file: (A, B), or (-1, -1) when it cannot be read.
QPair<qint32, qint32> storedCursors(const QString &path)
{
    // The file is parsed into a separate trace, so the result depends on the bytes on disk and not
    // on what the window's own trace holds in memory.
    Sorfile trace(nullptr, false);
    if (!trace.loadSor(FileBytes::readAll(path), path))
        return {-1, -1};
    return {trace.cursorATime(), trace.cursorBTime()};
}

// Finds a control by its object name, so renaming a widget in the information box breaks the tests
// at run time and not at compile time: findChild() then returns null and the callers click it
// unchecked.
QAbstractButton *boxButton(Sorfile *trace, const char *name)
{
    return TraceWindowFixture::infoBoxOf(trace)->findChild<QAbstractButton *>(name);
}

// Hidden files are included so that a temporary file left behind by a save shows up in the
// comparison. The list is sorted by name, which lets tests compare it with a literal list, and a
// folder that doesn't exist gives an empty one.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The settings are declared after the home they live in, so even without cleanupTestCase() they
// would be destroyed first. Windows are not members: they belong to the test function and are gone
// before cleanup() takes away the dialogs and the folder.
class TestChildWindowSaving : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsHome> home;
    // Shared by all tests of the run, so a value that one test stores is still there for the next.
    // Tests that depend on the template or the last directory set it themselves.
    std::unique_ptr<ProgramSettings> settings;
    // Stands in for the dialogs: it hands out queued answers and records what was shown. A dialog
    // for which no answer is queued counts as cancelled, and several tests rely on that.
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<QTemporaryDir> dir;

    // The first trace enters through setFirstTrace() and the rest through addTrace() as file
    // traces, so a second wavelength has to be added by the test itself. An empty list gives a
    // window without traces. Events are processed before returning, so the showing and layout of
    // the window are not still pending when the test starts.
    std::unique_ptr<ChildWindow> openWindow(const QList<Sorfile *> &traces)
    {
        auto window = std::make_unique<ChildWindow>(settings.get());
        window->resize(900, 600);
        window->show();
        if (!traces.isEmpty())
            window->setFirstTrace(traces.first());
        for (int i = 1; i < traces.size(); ++i)
            window->addTrace(traces.at(i), false, TraceFromFile);
        QCoreApplication::processEvents();
        return window;
    }

    QString path(const QString &name) const { return dir->filePath(name); }

    // Positions may be fractional. The saving test uses that to see how they are rounded when they
    // are turned into stored times.
    void setCursors(ChildWindow &w, double a, double b) { w.plotView().setCursorPositions(a, b); }

    /// Nothing of the window names a trace outside its list, and every trace that left is gone.
    void checkNoDangling(ChildWindow &w, const QList<QPointer<Sorfile>> &all)
    {
        // This is a reference to the window's own list, not a snapshot. A failing check in this
        // helper returns only from the helper, so a caller that must stop has to ask
        // QTest::currentTestFailed().
        const QList<Sorfile *> &list = w.traceList();
        for (Sorfile *named :
             {w.activeTraceDocument(), w.measurementTraceDocument(), w.secondTraceDocument()})
            QVERIFY(!named || list.contains(named));
        // Holds in both directions: a window with traces has an active one, and an empty window
        // has none.
        QCOMPARE(!list.isEmpty(), w.activeTraceDocument() != nullptr);
        // Checks both leaks and early deletion: a trace that left the list must be destroyed, and
        // one still listed must be alive. A destroyed trace gives a null pointer here, which the
        // list doesn't contain, so both sides are false and agree.
        for (const QPointer<Sorfile> &trace : all)
            QCOMPARE(!trace.isNull(), list.contains(trace.data()));
        // Everything that reads the traces still works.
        w.updateCursorReadouts();
        w.actionStates();
        w.redrawPlot(false);
        w.grab();
    }

    // The title becomes the start of autosave names and, when asked for, the name of a subfolder;
    // the folder is where autosave writes. A failure in here is recorded but doesn't stop the
    // calling test.
    void useTemplate(const QString &title, const QString &folder)
    {
        QVERIFY(settings->setTemplate(title, false, true, false, false, false, false, folder).ok);
    }

private slots:
    void initTestCase()
    {
        // The temporary home has to exist before ProgramSettings is created, so that the settings
        // are kept there and not in the user's own configuration.
        home = std::make_unique<TempSettingsHome>();
        QVERIFY(home->isValid());
        settings = std::make_unique<ProgramSettings>();
    }

    void init()
    {
        // Runs before each data row as well as each plain test, so unused answers, recorded
        // dialogs and files don't carry over from one row to the next.
        dialogs = std::make_unique<ScriptedDialogs>();
        dir = std::make_unique<QTemporaryDir>();
        settings->setLastDirectory(dir->path());
        // The tooltip belongs to the whole application, and the autosave tests compare its text. A
        // hint left from an earlier row could make a failed autosave look as if it had announced
        // success.
        QToolTip::hideText();
    }

    void cleanup()
    {
        // The order matters. The queue is released before it is waited for, and it is empty before
        // the dialogs and the folder go, because a pending write still needs its folder and a
        // failing one may still show a message.
        SaveQueue::instance().setHeld(false); // a test that failed while holding it
        SaveQueue::instance().waitFor();
        dialogs.reset();
        dir.reset();
    }

    void cleanupTestCase()
    {
        // The reverse of initTestCase(): the settings go while their home still exists.
        settings.reset();
        home.reset();
    }

    // --- save and save as ---------------------------------------------------------------------

    void saveOverwritesTheFileWithTheTracesOwnSpacing()
    {
        // The active trace has 5000, the other 10000 (100 ps per 10000 points): each stores the
        // window's cursors with its own spacing, halves away from zero.
        const QString fileA = path("a.sor");
        const QString fileB = path("b.sor");
        Sorfile *a = makeTrace({fileA, 50000, false, true});
        Sorfile *b = makeTrace({fileB, 100000, false, true});
        QVERIFY(FileBytes::put(fileA, "old bytes of a"));
        QVERIFY(FileBytes::put(fileB, "old bytes of b"));
        auto w = openWindow({a, b});
        setCursors(*w, 1234.5, 3000.25);
        // Overwriting a trace's own file is not news for the recent files list, so this spy must
        // stay silent. Compare saveAs(), where a new name is announced once.
        QSignalSpy recent(w.get(), &ChildWindow::AddRecentFileSignal);

        QVERIFY(w->save(b, false));
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QVERIFY(w->saveActiveTrace());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(dialogs->shown.size(), 0);
        QCOMPARE(recent.count(), 0);
        QVERIFY(!a->isModified());
        QVERIFY(!b->isModified());
        QCOMPARE(FileBytes::readAll(fileB), b->saveSor());
        // A spacing of 50000 gives 5 time units per point: 1234.5 becomes 6172.5 and is stored as
        // 6173, and 3000.25 becomes 15001.25 and is stored as 15001. With 100000 the factor is 10,
        // so the other file holds 12345 and, from 30002.5, 30003.
        QCOMPARE(storedCursors(fileA), qMakePair(6173, 15001));
        QCOMPARE(storedCursors(fileB), qMakePair(12345, 30003));
        QCOMPARE(a->filePath(), fileA);
    }

    // A trace can have a path whose file no longer exists. Saving then doesn't recreate the file
    // silently but turns into a save as, and cancelling that leaves the trace modified.
    void saveOfAGoneFileAsksForAName()
    {
        Sorfile *trace = makeTrace({path("gone.sor"), 50000, false, true});
        auto w = openWindow({trace});
        QVERIFY(!w->save(trace, false)); // the dialog is cancelled
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(dialogs->count("save"), 1);
        QCOMPARE(dialogs->shown.at(0).title, QStringLiteral("Save file as"));
        // For a save dialog the recorded text is the place where it starts, here the last
        // directory that init() had set.
        QCOMPARE(dialogs->shown.at(0).text, dir->path());
        QVERIFY(trace->isModified());
        QVERIFY(!QFile::exists(path("gone.sor")));
    }

    // How the format follows from name and filter. An extension in the name counts in either case
    // and is kept as typed; without one the filter decides, and a filter offering both gives .sor.
    // When only *.csv is offered, a name ending in .sor still becomes CSV and gets .csv added.
    void saveAs_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("csv");
        QTest::newRow("name without extension") << "trace"
                                                << "*.sor *.csv"
                                                << "trace.sor" << false;
        QTest::newRow("name with .CSV") << "trace.CSV"
                                        << "*.sor *.csv"
                                        << "trace.CSV" << true;
        QTest::newRow("csv filter, name without extension") << "trace"
                                                            << "*.csv"
                                                            << "trace.csv" << true;
        QTest::newRow("sor filter, .SOR name") << "trace.SOR"
                                               << "*.sor"
                                               << "trace.SOR" << false;
        QTest::newRow("csv filter, .sor name") << "trace.sor"
                                               << "*.csv"
                                               << "trace.sor.csv" << true;
    }

    void saveAs()
    {
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(bool, csv);
        QVERIFY(QDir(dir->path()).mkdir("out"));
        const QString oldPath = path("old/first.sor");
        Sorfile *trace = makeTrace({oldPath, 50000, false, true});
        auto w = openWindow({trace});
        // Set to a folder other than the target, so that a change of the last directory can be
        // told from no change. Only a .sor save moves it.
        settings->setLastDirectory(path("old"));
        QSignalSpy recent(w.get(), &ChildWindow::AddRecentFileSignal);
        dialogs->fileNames << path("out/" + answer);
        dialogs->filters << filter;

        QVERIFY(w->saveActiveTraceAs());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        const QString target = path("out/" + written);
        // An exact comparison of the folder: it catches a wrong extension, a second file and a
        // leftover temporary file alike.
        QCOMPARE(entries(path("out")), QStringList{written});
        // CSV is treated as an export: the trace keeps its path, its title and its unsaved
        // changes. Saving as .sor gives the trace a new home instead, so the path, window title,
        // information box, last directory and recent files follow.
        if (csv) {
            QCOMPARE(FileBytes::readAll(target), trace->toCsv(true));
            QVERIFY(trace->isModified());
            QCOMPARE(trace->filePath(), oldPath);
            QCOMPARE(w->windowTitle(), QStringLiteral("first.sor"));
            QCOMPARE(TraceWindowFixture::infoBoxOf(trace)->value(0), QStringLiteral("first.sor"));
            QCOMPARE(settings->lastDirectory(), path("old"));
            QCOMPARE(recent.count(), 0);
        } else {
            QCOMPARE(FileBytes::readAll(target), trace->saveSor());
            QVERIFY(!trace->isModified());
            QCOMPARE(trace->filePath(), target);
            QCOMPARE(w->windowTitle(), written);
            QCOMPARE(TraceWindowFixture::infoBoxOf(trace)->value(0), written);
            QCOMPARE(settings->lastDirectory(), path("out"));
            QCOMPARE(recent.count(), 1);
            QCOMPARE(recent.at(0).at(0).toString(), target);
        }
    }

    void measurementWithoutDataIsNeverSaved()
    {
        // Gives autosave a folder it could write to. An empty folder afterwards is then due to the
        // missing data and not to a missing autosave folder.
        useTemplate("OTDR", dir->path());
        auto *trace = new Sorfile(nullptr, true);
        auto w = openWindow({trace});
        QVERIFY(!w->save(trace, true));
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QVERIFY(!w->saveAs(trace));
        SaveQueue::instance().waitFor(); // the file reaches the disk
        w->autosave(false);
        SaveQueue::instance().waitFor(); // the file reaches the disk
        // Having nothing to export is not a failure, so this returns true although no file is
        // written. The save calls above return false for the same trace.
        QVERIFY(w->exportCsv(true, dir->path()));
        QCOMPARE(dialogs->shown.size(), 0);
        QCOMPARE(entries(dir->path()), QStringList());
    }

    // --- writes that fail -----------------------------------------------------------------------

    void failedWriteKeepsTheOldFileAndTheState_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason"); ///< how the message ends: the system's words
        // Each reason is the exact end of the message. Two are worded by the program and two are
        // the system's own error texts, so those rows depend on the system's language.
        QTest::newRow("a folder in the file's place") << "folder"
                                                      << "it is not a regular file";
        QTest::newRow("file size limit") << "limit"
                                         << "File too large";
        QTest::newRow("read-only folder") << "readonly"
                                          << "Permission denied";
        // Refused even for root, who could write it: its owner made it read-only.
        QTest::newRow("read-only file") << "readonlyfile"
                                        << "it is read-only";
    }

    void failedWriteKeepsTheOldFileAndTheState()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        if (how == "readonly" && geteuid() == 0)
            QSKIP("root writes into read-only folders; the size-limit row covers the failure");
        QVERIFY(QDir(dir->path()).mkdir("sub"));
        const QString file = path("sub/t.sor");
        // The old content is 3000 bytes of one letter, so a file that was truncated, partly
        // overwritten or replaced can't be mistaken for it.
        const QByteArray old = QByteArray(3000, 'o');
        if (how == "folder")
            QVERIFY(QDir(dir->path()).mkdir("sub/t.sor"));
        else
            QVERIFY(FileBytes::put(file, old));
        Sorfile *trace = makeTrace({file, 50000, false, true});
        Sorfile *other = makeTrace({path("other.sor"), 50000, false, false});
        auto w = openWindow({trace, other});
        QSignalSpy recent(w.get(), &ChildWindow::AddRecentFileSignal);
        QSignalSpy closing(w.get(), &ChildWindow::CloseSignal);
        // Permissions are taken away only now, after the old file has been put in place and the
        // window opened. Doing it earlier would make the preparation fail instead of the save.
        if (how == "readonly")
            QFile::setPermissions(path("sub"), QFile::ReadOwner | QFile::ExeOwner);
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        if (how == "readonlyfile")
            QVERIFY(QFile::setPermissions(file, readOnly));
        std::unique_ptr<FileSizeLimit> limit;
        // The limit applies while the writes run and is far below what 4000 samples need, so a
        // write starts and then breaks off part way. It stays in force until limit.reset() below.
        if (how == "limit") {
            limit = std::make_unique<FileSizeLimit>(1024);
            QVERIFY(limit->isActive());
        }

        // Results are collected first and checked after the limit and the permissions are
        // restored. A failing QVERIFY leaves the function at once, which would otherwise leave
        // behind a folder that the cleanup can't empty.
        const bool saved = w->save(trace, false);
        SaveQueue::instance().waitFor(); // the file reaches the disk
        dialogs->fileNames << file;      // save as onto the same place
        const bool savedAs = w->saveAs(trace);
        SaveQueue::instance().waitFor(); // the file reaches the disk
        // Answers the question about unsaved changes with Yes, so the close has to save first and
        // runs into the same failure.
        dialogs->buttons << Button::Yes;
        const bool closed = w->closeTrace(trace, false);
        // CSV text stops part way too, and says so in the same words.
        const QString csv = path("sub/t.csv");
        if (how == "limit") {
            dialogs->fileNames << csv;
            QVERIFY(!w->saveAs(trace));
            SaveQueue::instance().waitFor(); // the file reaches the disk
        }
        limit.reset();
        QFile::setPermissions(path("sub"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(!saved);
        QVERIFY(!savedAs);
        QVERIFY(!closed); // a close that needed the save does not close
        if (how == "folder")
            QVERIFY(QFileInfo(file).isDir());
        else
            QCOMPARE(FileBytes::readAll(file), old);
        // The mask drops the file type and keeps the permission bits. They must still be 0444: a
        // refused save may not make the file writable on its way.
        if (how == "readonlyfile") {
            struct stat status;
            QVERIFY(::stat(QFile::encodeName(file).constData(), &status) == 0);
            QCOMPARE(status.st_mode & 07777, mode_t(0444));
        }
        QVERIFY(trace->isModified());
        QCOMPARE(trace->filePath(), file);
        QCOMPARE(w->traceList(), (QList<Sorfile *>{trace, other}));
        QCOMPARE(recent.count(), 0);
        QCOMPARE(closing.count(), 0);
        // The old entry is alone in the folder, so the failed writes left neither a temporary file
        // nor, in the size limit row, a partial CSV file.
        QCOMPARE(entries(path("sub")), QStringList{"t.sor"});
        // One message each for save, save as and the close; the size limit row adds the CSV
        // attempt as the fourth.
        QCOMPARE(dialogs->count("message"), how == "limit" ? 4 : 3);
        int csvMessages = 0;
        for (const ScriptedDialogs::Shown &shown : qAsConst(dialogs->shown)) {
            if (shown.kind == "message") {
                QCOMPARE(shown.title, QStringLiteral("Error"));
                // Adds 1 for a message that names the CSV file. The two paths differ in their
                // endings, so a message about one file isn't counted for the other.
                csvMessages += shown.text.contains(csv);
                QVERIFY(shown.text.contains(file) || shown.text.contains(csv));
                QVERIFY2(shown.text.endsWith(": " + reason), qPrintable(shown.text));
            }
        }
        QCOMPARE(csvMessages, how == "limit" ? 1 : 0);
    }

    // --- a slow disk ----------------------------------------------------------------------------

    // Save returns before the disk has the file: the window answers meanwhile, and a second
    // save of the same file follows the first instead of being refused as a replaced file.
    void saveAnswersWhileTheDiskHoldsTheFile()
    {
        const QString file = path("slow.sor");
        QVERIFY(FileBytes::put(file, "old bytes"));
        Sorfile *trace = makeTrace({file, 50000, false, true});
        auto w = openWindow({trace});
        // While the queue is held, save() still returns and clears the modified mark, but the
        // bytes don't reach the file. That makes the state in between observable without depending
        // on timing.
        SaveQueue::instance().setHeld(true);
        QVERIFY(w->saveActiveTrace());
        QVERIFY(!trace->isModified());
        QCOMPARE(FileBytes::readAll(file), QByteArray("old bytes")); // still on its way
        // Moving the cursors also makes the second save differ from the first, since cursor times
        // are stored in the file. The final comparison can then tell which of the two ended up on
        // disk.
        setCursors(*w, 1000.0, 2000.0);                              // the window answers
        trace->setModified();
        QVERIFY(w->saveActiveTrace());
        // Taken while the queue is still held, so this is the content of the second save. After
        // the release the file must match it, which means the two writes ran in the order they
        // were asked for.
        const QByteArray second = trace->saveSor();
        SaveQueue::instance().setHeld(false);
        SaveQueue::instance().waitFor();
        QCOMPARE(dialogs->shown.size(), 0);
        QCOMPARE(FileBytes::readAll(file), second);
        QCOMPARE(entries(dir->path()), QStringList{"slow.sor"});
        // The trace knows its file as it now is: a third save is no replaced file either.
        trace->setModified();
        QVERIFY(w->saveActiveTrace());
        SaveQueue::instance().waitFor();
        QCOMPARE(dialogs->shown.size(), 0);
    }

    // A save that fails on its way to disk (here: the file was replaced meanwhile) is told, and
    // the trace keeps its changes; a trace closed meanwhile waits for it, so nothing is lost.
    void aSaveThatFailsLateIsToldAndKeepsTheChanges_data()
    {
        QTest::addColumn<bool>("closeAtOnce");
        QTest::newRow("told when it ends") << false;
        QTest::newRow("closing waits for it") << true;
    }

    void aSaveThatFailsLateIsToldAndKeepsTheChanges()
    {
        QFETCH(bool, closeAtOnce);
        const QString file = path("t.sor");
        QVERIFY(FileBytes::put(file, "old bytes"));
        Sorfile *trace = makeTrace({file, 50000, false, true});
        trace->setFileIdentity(ByteFiles::identityOf(QFile::encodeName(file))); // as opening does
        Sorfile *other = makeTrace({path("other.sor"), 50000, false, false});
        auto w = openWindow({trace, other});
        // The trace may be destroyed if the close goes wrong. The guard is checked before the raw
        // pointer is used again.
        const QPointer<Sorfile> guard(trace);
        SaveQueue::instance().setHeld(true);
        QVERIFY(w->saveActiveTrace());
        QVERIFY(!trace->isModified());
        // Someone puts another file in its place before the disk has taken the save.
        QVERIFY(FileBytes::put(path("theirs"), "their bytes"));
        QVERIFY(QFile::rename(file, path("moved")));
        QVERIFY(QFile::rename(path("theirs"), file));
        QVERIFY(trace->isModified() == false);
        SaveQueue::instance().setHeld(false);
        // Closing has to wait for the pending write. Its failure brings the modified mark back,
        // and only then does the close ask about unsaved changes; a close that didn't wait would
        // see an unmodified trace and drop it.
        if (closeAtOnce) {
            dialogs->buttons << Button::Cancel; // the save-changes question that follows
            QVERIFY(!w->closeTrace(trace, false));
            QCOMPARE(dialogs->count("question"), 1);
        } else {
            // No waitFor() here: the event loop runs for up to ten seconds until the message turns
            // up, which shows that the failure is told without anyone asking for it.
            QVERIFY(QTest::qWaitFor([&] { return dialogs->count("message") == 1; }, 10000));
        }
        QVERIFY(guard);
        QVERIFY(w->traceList().contains(trace));
        QVERIFY(trace->isModified());
        QCOMPARE(trace->filePath(), file);
        QCOMPARE(dialogs->count("message"), 1);
        // This is the first dialog recorded in both rows, so when closing, the failure is told
        // before the question about unsaved changes is asked.
        QVERIFY2(dialogs->shown.first().text.contains("no longer the file that was opened"),
                 qPrintable(dialogs->shown.first().text));
        QCOMPARE(FileBytes::readAll(file), QByteArray("their bytes"));
        QCOMPARE(entries(dir->path()), (QStringList{"moved", "t.sor"}));
    }

    // An autosave that fails on its way gives the trace back its measurement name, and leaves
    // alone a file put in place of its reservation.
    void anAutosaveThatFailsLateLeavesNoFile()
    {
        const QString folder = path("auto");
        QVERIFY(QDir().mkpath(folder));
        useTemplate("RUN", folder);
        Sorfile *trace = makeTrace({QString(), 50000, true, true});
        // The name of a measurement that has no path yet. It is kept to check that a failed
        // autosave restores it, because the trace already takes the reserved file name when
        // autosave() returns.
        const QString name = trace->fileName();
        auto w = openWindow({trace});
        QSignalSpy autosaved(w.get(), &ChildWindow::AutosavedSignal);
        SaveQueue::instance().setHeld(true);
        w->autosave(false);
        // Autosave creates a file under the chosen number at once, before the data is written, so
        // the name is taken even while the queue is held.
        const QStringList reserved = QDir(folder).entryList(QDir::Files);
        QCOMPARE(reserved.size(), 1);
        QCOMPARE(trace->fileName(), reserved.first());
        QCOMPARE(autosaved.count(), 0); // not on disk yet
        // The reservation is taken away: the save's file is not the one it was written for.
        const QString reservation = QDir(folder).filePath(reserved.first());
        QVERIFY(FileBytes::put(path("theirs"), "their bytes"));
        // The system call replaces an existing file in one step, unlike QFile::rename(), so the
        // reserved name is never free in between.
        QVERIFY(::rename(QFile::encodeName(path("theirs")).constData(),
                         QFile::encodeName(reservation).constData()) == 0);
        SaveQueue::instance().setHeld(false);
        SaveQueue::instance().waitFor();
        QCOMPARE(dialogs->count("message"), 1);
        QCOMPARE(autosaved.count(), 0);
        QCOMPARE(trace->fileName(), name);
        QVERIFY(trace->filePath().isEmpty());
        QVERIFY(trace->isModified());
        QCOMPARE(w->windowTitle(), name);
        // The reserved name is still there but holds the other file's bytes. Removing the
        // reservation after a failure must therefore not go by name alone. Hidden files are listed
        // too, to catch a leftover temporary file.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), reserved);
        QCOMPARE(FileBytes::readAll(reservation), QByteArray("their bytes"));
    }

    // --- autosave -------------------------------------------------------------------------------

    void autosaveNumbering_data()
    {
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<bool>("intoTitleFolder");
        QTest::addColumn<QString>("expected"); ///< relative to the autosave folder
        // Names are made of the title, the wavelength from makeTrace(), NM and a number of at
        // least three digits. After 999 the number grows to four digits instead of starting again.
        // The expected names are written out in full, so they don't depend on
        // TraceFiles::numberedName().
        QTest::newRow("first") << QList<int>{} << false << "OTDR1550NM001.sor";
        QTest::newRow("after 001 and 002") << QList<int>{1, 2} << false << "OTDR1550NM003.sor";
        QList<int> all;
        for (int n = 1; n <= 999; ++n)
            all << n;
        QTest::newRow("after 999") << all << false << "OTDR1550NM1000.sor";
        QTest::newRow("title folder, created") << QList<int>{} << true << "OTDR/OTDR1550NM001.sor";
    }

    void autosaveNumbering()
    {
        QFETCH(QList<int>, taken);
        QFETCH(bool, intoTitleFolder);
        QFETCH(QString, expected);
        useTemplate("OTDR", dir->path());
        for (int n : taken)
            QVERIFY(FileBytes::put(path(TraceFiles::numberedName("OTDR1550NM", n)), "old"));
        Sorfile *trace = makeTrace({QString(), 50000, true, true});
        auto w = openWindow({trace});

        w->autosave(intoTitleFolder);
        SaveQueue::instance().waitFor(); // the file reaches the disk
        const QString target = path(expected);
        QCOMPARE(dialogs->shown.size(), 0);
        QCOMPARE(FileBytes::readAll(target), trace->saveSor());
        QCOMPARE(trace->filePath(), target);
        QCOMPARE(trace->fileName(), QFileInfo(target).fileName());
        QVERIFY(!trace->isModified());
        QCOMPARE(QToolTip::text(), "Measure is saved: " + trace->fileName());
        // Numbering may only add a file: the ones that already had a number must keep their
        // content.
        for (int n : taken)
            QCOMPARE(FileBytes::readAll(path(TraceFiles::numberedName("OTDR1550NM", n))), QByteArray("old"));
    }

    void autosaveAsksForAMissingFolder()
    {
        const QString missing = path("missing");
        useTemplate("T", missing);
        Sorfile *trace = makeTrace({QString(), 50000, true, true});
        auto w = openWindow({trace});

        // No folder answer is queued, so the question is cancelled. The missing folder must not be
        // created, and the trace stays modified for the second attempt.
        w->autosave(false);              // refused
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(dialogs->count("folder"), 1);
        QCOMPARE(dialogs->shown.at(0).title, QStringLiteral("Select autosave directory"));
        QCOMPARE(dialogs->shown.at(0).text, missing);
        QVERIFY(trace->isModified());
        QCOMPARE(entries(dir->path()), QStringList());

        QVERIFY(QDir(dir->path()).mkdir("chosen"));
        dialogs->fileNames << path("chosen");
        w->autosave(false);
        SaveQueue::instance().waitFor(); // the file reaches the disk
        // The chosen folder is written back to the settings, so later autosaves use it without
        // asking again.
        QCOMPARE(settings->autosaveFolder(), path("chosen"));
        QCOMPARE(entries(path("chosen")), QStringList{"T1550NM001.sor"});
    }

    // With a title folder requested, "." would mean the autosave folder itself and ".." its
    // parent. Neither is a folder of its own, so the autosave is refused with a message and both
    // levels must stay unchanged.
    void autosaveRefusesATitleThatNamesNoFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }

    void autosaveRefusesATitleThatNamesNoFolder()
    {
        QFETCH(QString, title);
        QVERIFY(QDir(dir->path()).mkdir("auto"));
        useTemplate(title, path("auto"));
        Sorfile *trace = makeTrace({QString(), 50000, true, true});
        auto w = openWindow({trace});
        w->autosave(true);
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(dialogs->count("message"), 1);
        QCOMPARE(entries(dir->path()), QStringList{"auto"});
        QCOMPARE(entries(path("auto")), QStringList());
        QVERIFY(trace->isModified());
        QCOMPARE(QToolTip::text(), QString());
    }

    void failedAutosaveLeavesNoFileAndNoHint()
    {
        useTemplate("OTDR", dir->path());
        // Number 001 is taken, so the failing save works under 002. The test can then check two
        // things at once: 002 disappears and 001 stays.
        QVERIFY(FileBytes::put(path("OTDR1550NM001.sor"), "old"));
        Sorfile *trace = makeTrace({QString(), 50000, true, true});
        auto w = openWindow({trace});
        // Nothing is left of it while the user reads why, either: the program may end meanwhile.
        QStringList whileTold;
        // Runs at the moment the message is shown and records the folder as it is then. A check
        // after the autosave alone would not notice a file that is removed only once the message
        // is closed.
        dialogs->whileNextShown = [&](const ScriptedDialogs::Shown &) { whileTold = entries(dir->path()); };
        {
            // The wait belongs inside the block: the write happens through the queue, and it has
            // to run before the limit ends.
            FileSizeLimit limit(1024);
            QVERIFY(limit.isActive());
            w->autosave(false);
            SaveQueue::instance().waitFor(); // the file reaches the disk
        }
        QCOMPARE(whileTold, QStringList{"OTDR1550NM001.sor"});
        QCOMPARE(entries(dir->path()), QStringList{"OTDR1550NM001.sor"});
        QCOMPARE(dialogs->count("message"), 1);
        QVERIFY2(dialogs->shown.last().text.endsWith(": File too large"),
                 qPrintable(dialogs->shown.last().text));
        QVERIFY(trace->isModified());
        QCOMPARE(trace->filePath(), QString());
        QCOMPARE(QToolTip::text(), QString());
    }

    // --- CSV export -----------------------------------------------------------------------------

    void csvExport()
    {
        QVERIFY(QDir(dir->path()).mkdir("files"));
        QVERIFY(QDir(dir->path()).mkdir("out"));
        // Only the last extension is exchanged, so a.SOR.sor becomes a.SOR.csv. The trace files
        // themselves are not on disk; for an export beside them it is enough that their folder
        // exists.
        Sorfile *a = makeTrace({path("files/a.SOR.sor"), 50000, false, false});
        Sorfile *b = makeTrace({path("gone/b.sor"), 50000, false, false});
        auto w = openWindow({a, b});

        // Beside the files: the trace whose folder has gone is skipped.
        QVERIFY(w->exportCsv(true, QString()));
        QCOMPARE(entries(path("files")), QStringList{"a.SOR.csv"});
        QCOMPARE(FileBytes::readAll(path("files/a.SOR.csv")), a->toCsv(true));

        // With a folder given, the place of the traces no longer matters, so b is exported
        // although its own folder is gone. The flag is the one passed to toCsv(), here false.
        QVERIFY(w->exportCsv(false, path("out")));
        QCOMPARE(entries(path("out")), (QStringList{"a.SOR.csv", "b.csv"}));
        QCOMPARE(FileBytes::readAll(path("out/b.csv")), b->toCsv(false));
        QCOMPARE(dialogs->shown.size(), 0);

        // A folder that does not exist is not created; each failure is reported.
        QVERIFY(!w->exportCsv(true, path("nowhere")));
        // Two traces make two messages: the export goes on after the first failure instead of
        // stopping there.
        QCOMPARE(dialogs->count("message"), 2);
        QVERIFY(!QFileInfo::exists(path("nowhere")));
    }

    // --- filter ---------------------------------------------------------------------------------

    void filterIsKeptForTheNextWindow()
    {
        const QString store = QDir(home->configHome()).filePath("Marvex/Marvex.conf");
        auto first = openWindow({makeTrace({path("a.sor")})});
        // The starting value is read and not assumed, because the settings are shared with the
        // other tests. The second window toggles it back, so the stored value ends where it began.
        const bool before = first->actionStates().filterOn;
        QCOMPARE(first->toggleFilter(), !before);
        QCOMPARE(first->traceList().first()->isFiltered(), !before);
        QVERIFY(QFile::exists(store)); // the temporary settings home, not the user's

        auto second = openWindow({makeTrace({path("b.sor")})});
        QCOMPARE(second->actionStates().filterOn, !before);
        QCOMPARE(second->traceList().first()->isFiltered(), !before);
        QCOMPARE(second->toggleFilter(), before);
        // Opened without traces, so the state it reports comes from the settings and not from a
        // trace.
        auto third = openWindow({});
        QCOMPARE(third->actionStates().filterOn, before);
    }

    // --- information boxes ----------------------------------------------------------------------

    void infoBoxButtons()
    {
        Sorfile *a = makeTrace({path("a.sor")});
        Sorfile *b = makeTrace({path("b.sor")});
        auto w = openWindow({a, b});

        // One colour for two clicks: the second click finds no answer, counts as cancelled and
        // must leave the red in place.
        dialogs->colors << QColor(Qt::red);
        boxButton(b, "bColor")->click();
        QCOMPARE(w->item(b)->colour(), QColor(Qt::red));
        boxButton(b, "bColor")->click(); // cancelled
        QCOMPARE(w->item(b)->colour(), QColor(Qt::red));
        QCOMPARE(dialogs->count("color"), 2);

        boxButton(b, "cbVisible")->click();
        QVERIFY(!w->item(b)->isVisible());
        boxButton(b, "rbReper")->click();
        QCOMPARE(w->activeTraceDocument(), b);
        QVERIFY(w->item(b)->isVisible()); // the reference trace is always drawn

        const QPointer<InfoBox> box = TraceWindowFixture::infoBoxOf(a);
        QSignalSpy addMode(w.get(), &ChildWindow::AddModeSignal);
        boxButton(a, "bClose")->click();
        QCOMPARE(w->traceList(), QList<Sorfile *>{b});
        QCOMPARE(addMode.count(), 1);
        // The box can't be destroyed inside the click of its own button, so its deletion is
        // deferred. No event loop runs here to carry that out, so the test delivers the deferred
        // deletions itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
    }

    // --- closing questions ------------------------------------------------------------------------

    void closingQuestions_data()
    {
        // The buttons are passed as int, a type QVariant knows without registration, and are
        // turned back into a button in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("saveAsAnswer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes, over the file") << int(Button::Yes) << true << "" << true << true;
        QTest::newRow("yes, file gone, name given") << int(Button::Yes) << false << "new.sor" << true << true;
        QTest::newRow("yes, file gone, dialog cancelled")
            << int(Button::Yes) << false << "" << false << false;
        QTest::newRow("no") << int(Button::No) << true << "" << true << false;
        QTest::newRow("cancel") << int(Button::Cancel) << true << "" << false << false;
    }

    void closingQuestions()
    {
        QFETCH(int, answer);
        QFETCH(bool, fileExists);
        QFETCH(QString, saveAsAnswer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        const QString file = path("t.sor");
        if (fileExists)
            QVERIFY(FileBytes::put(file, "old"));
        Sorfile *trace = makeTrace({file, 50000, false, true});
        // Taken before the close, because the trace no longer exists once it has been closed.
        const QByteArray bytes = trace->saveSor();
        auto w = openWindow({trace});
        QSignalSpy closing(w.get(), &ChildWindow::CloseSignal);
        dialogs->buttons << Button(answer);
        if (!saveAsAnswer.isEmpty())
            dialogs->fileNames << path(saveAsAnswer);

        // There is no waitFor() after this: the file is read straight away, so a close that saves
        // must have the bytes on disk by the time it returns.
        QCOMPARE(w->closeActiveTrace(), closed);
        const ScriptedDialogs::Shown question = dialogs->shown.at(0);
        QCOMPARE(question.title, QStringLiteral("Confirm"));
        QCOMPARE(question.text, QStringLiteral("Save changes made to file?\nt.sor"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(closing.count(), closed ? 1 : 0);
        QCOMPARE(w->traceList().isEmpty(), closed);
        const QString written = saveAsAnswer.isEmpty() ? file : path(saveAsAnswer);
        QCOMPARE(FileBytes::readAll(written) == bytes, saved);
        // The pointer may be used only if the close was refused; otherwise it names a destroyed
        // trace.
        if (!closed)
            QVERIFY(trace->isModified());
    }

    void answersToAllReachLaterTracesAndWindows_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes to all") << int(Button::YesToAll);
        QTest::newRow("no to all") << int(Button::NoToAll);
    }

    void answersToAllReachLaterTracesAndWindows()
    {
        QFETCH(int, answer);
        const bool yes = answer == Button::YesToAll;
        QStringList files;
        QList<QByteArray> contents;
        QList<Sorfile *> traces;
        for (const char *name : {"a.sor", "b.sor", "c.sor", "d.sor"}) {
            files << path(name);
            QVERIFY(FileBytes::put(files.last(), "old"));
            traces << makeTrace({files.last(), 50000, false, true});
            contents << traces.last()->saveSor();
        }
        // Three traces in one window and one in another, with a single answer queued. The answer
        // has to reach the later traces of the same window and then, through the two flags, the
        // next window.
        auto first = openWindow(traces.mid(0, 3));
        auto second = openWindow(traces.mid(3));
        dialogs->buttons << Button(answer);

        bool yesToAll = false;
        bool noToAll = false;
        QVERIFY(first->closeForExit(yesToAll, noToAll));
        QCOMPARE(yesToAll, yes);
        QCOMPARE(noToAll, !yes);
        // The flags come from the first window and go in unchanged, so this window closes without
        // asking.
        QVERIFY(second->closeForExit(yesToAll, noToAll));

        QCOMPARE(dialogs->count("question"), 1);
        QCOMPARE(dialogs->shown.at(0).buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                                   QMessageBox::NoToAll | QMessageBox::Cancel);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(FileBytes::readAll(files.at(i)) == contents.at(i), yes);
        QVERIFY(first->traceList().isEmpty());
        QVERIFY(second->traceList().isEmpty());
    }

    void refusedWindowCloseForgetsTheAnswers()
    {
        // None of these files exists on disk. With No to all that doesn't matter, since nothing is
        // saved and the window closes.
        Sorfile *a = makeTrace({path("a.sor"), 50000, false, true});
        Sorfile *b = makeTrace({path("b.sor"), 50000, false, true});
        auto w = openWindow({a, b});
        dialogs->buttons << Button::NoToAll;
        // No to all for a, then b closes; a fresh window with Yes and a cancelled dialog stays.
        bool yes = false;
        bool no = false;
        QVERIFY(w->closeForExit(yes, no));
        QVERIFY(no);

        Sorfile *c = makeTrace({path("c.sor"), 50000, false, true});
        Sorfile *d = makeTrace({path("d.sor"), 50000, false, true});
        auto other = openWindow({c, d});
        dialogs->buttons << Button::YesToAll;
        yes = no = false;
        // Yes to all would have set a flag, but the refused close clears both. Otherwise a later
        // attempt to exit would act on an answer given for one that was called off.
        QVERIFY(!other->closeForExit(yes, no)); // c has no file and its dialog is cancelled
        QVERIFY(!yes);
        QVERIFY(!no);
        QCOMPARE(other->traceList().size(), 2);
    }

    // --- closing measurement traces -------------------------------------------------------------

    void stopQuestionGuardsARunningMeasurement()
    {
        Sorfile *measurement = makeTrace({QString(), 50000, true, false});
        Sorfile *file = makeTrace({path("f.sor")});
        auto w = openWindow({measurement, file});
        // From here on the window counts as measuring, which isMeasuring() confirms below. The
        // measurement trace itself is unmodified, so the questions that follow are only about
        // stopping.
        w->setMeasurementState(false, false);
        QSignalSpy stop(w.get(), &ChildWindow::StopMeasurementSignal);
        QSignalSpy closedMeasurement(w.get(), &ChildWindow::MeasureTraceClosed);

        dialogs->buttons << Button::Cancel;
        QVERIFY(!w->closeTrace(measurement, false));
        QCOMPARE(dialogs->shown.at(0).title, QStringLiteral("Measurement is in progress now"));
        QCOMPARE(dialogs->shown.at(0).text, QStringLiteral("Do you want to stop measurement?"));
        QCOMPARE(dialogs->shown.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(w->isMeasuring());
        QCOMPARE(w->measurementTraceDocument(), measurement);
        QCOMPARE(stop.count(), 0);

        dialogs->buttons << Button::Ok;
        // Closing the measurement trace stops the measurement, reports the trace as closed and
        // passes the active role to the file trace that remains.
        QVERIFY(w->closeTrace(measurement, false));
        QCOMPARE(stop.count(), 1);
        QCOMPARE(closedMeasurement.count(), 1);
        QVERIFY(!w->isMeasuring());
        QCOMPARE(w->measurementTraceDocument(), nullptr);
        QCOMPARE(w->activeTraceDocument(), file);
    }

    void silentCloseOfTheSecondWavelengthKeepsTheMeasurement()
    {
        Sorfile *measurement = makeTrace({QString(), 50000, true, false});
        Sorfile *second = makeTrace({QString(), 50000, true, false});
        auto w = openWindow({measurement});
        // Has to be added by hand with its own kind, since openWindow() would add it as a file
        // trace and secondTraceDocument() would not refer to it.
        w->addTrace(second, false, TraceSecondWavelength);
        w->setMeasurementState(false, false);
        QSignalSpy closing(w.get(), &ChildWindow::CloseSignal);
        QSignalSpy closedMeasurement(w.get(), &ChildWindow::MeasureTraceClosed);
        QSignalSpy stop(w.get(), &ChildWindow::StopMeasurementSignal);
        const QPointer<Sorfile> secondAlive(second);

        // The flag makes the close silent: no question is asked although a measurement is running,
        // and the measurement goes on with its first trace.
        QVERIFY(w->closeTrace(second, true));
        QCOMPARE(w->traceList(), QList<Sorfile *>{measurement});
        QCOMPARE(w->measurementTraceDocument(), measurement);
        QCOMPARE(w->secondTraceDocument(), nullptr);
        QVERIFY(secondAlive.isNull());
        QVERIFY(w->isMeasuring());
        // Counts can't be negative, so a sum of zero means that none of the three signals was
        // sent.
        QCOMPARE(closing.count() + closedMeasurement.count() + stop.count(), 0);
        QCOMPARE(dialogs->shown.size(), 0);
    }

    void tracesClosedInEveryOrder_data()
    {
        QTest::addColumn<QList<int>>("order"); ///< 0 measurement, 1 second, 2 file; -1 the window's close
        QTest::addColumn<int>("active");
        // Starts in ascending order because std::next_permutation() stops after the last ordering;
        // from a later start some would be missed. Six orders with three choices of the active
        // trace make 18 rows, and the two window closes are added after them.
        QList<int> order{0, 1, 2};
        do {
            for (int active = 0; active < 3; ++active) {
                const QString name = QStringLiteral("order %1%2%3, active %4")
                                         .arg(order[0])
                                         .arg(order[1])
                                         .arg(order[2])
                                         .arg(active);
                QTest::newRow(qPrintable(name)) << order << active;
            }
        } while (std::next_permutation(order.begin(), order.end()));
        QTest::newRow("window close") << QList<int>{-1} << 2;
        QTest::newRow("file, then window close") << QList<int>{2, -1} << 0;
    }

    void tracesClosedInEveryOrder()
    {
        QFETCH(QList<int>, order);
        QFETCH(int, active);
        const QList<Sorfile *> traces{makeTrace({QString(), 50000, true, false}),
                                      makeTrace({QString(), 100000, true, false}),
                                      makeTrace({path("f.sor"), 25000, false, false})};
        QList<QPointer<Sorfile>> alive;
        for (Sorfile *trace : traces)
            alive << trace;
        auto w = openWindow({traces[0]});
        w->addTrace(traces[1], false, TraceSecondWavelength);
        w->addTrace(traces[2], false, TraceFromFile);
        w->setActiveTrace(traces[active], true);
        w->setMeasurementState(false, false);
        QSignalSpy closing(w.get(), &ChildWindow::CloseSignal);
        QSignalSpy closedMeasurement(w.get(), &ChildWindow::MeasureTraceClosed);
        QSignalSpy stop(w.get(), &ChildWindow::StopMeasurementSignal);
        // More answers than should be needed. A question asked twice then shows up in the count at
        // the end instead of changing the course of the test through a cancelled dialog.
        for (int i = 0; i < 3; ++i)
            dialogs->buttons << Button::Ok;

        for (int index : order) {
            // May be destroyed by the close that follows. Afterwards it is only compared as an
            // address and never followed.
            Sorfile *previousActive = w->activeTraceDocument();
            if (index < 0) {
                QVERIFY(w->close());
            } else if (alive[index]) {
                QVERIFY(w->closeTrace(alive[index], false));
            }
            checkNoDangling(*w, alive);
            const QList<Sorfile *> &left = w->traceList();
            // When the active trace has left, the first remaining one takes over; a close of
            // another trace makes no demand here.
            if (!left.isEmpty() && !left.contains(previousActive))
                QCOMPARE(w->activeTraceDocument(), left.first());
            // The checks in checkNoDangling() return only from that function. Without this the
            // loop would go on with a window already known to be in a bad state.
            if (QTest::currentTestFailed())
                return;
        }
        // Whatever the order, every trace has gone, the window asked once to be closed, and
        // the measurement ended once.
        QVERIFY(w->traceList().isEmpty());
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closedMeasurement.count(), 1);
        QCOMPARE(stop.count(), 1);
        QCOMPARE(dialogs->count("question"), 1);
        QVERIFY(!w->isMeasuring());
        // Carries out the deletions still pending and then draws the empty window once more, so a
        // leftover reference to a trace or its box would be met while painting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->grab();
    }
};

// Supplies main() with an application object, which the widgets need. The generated moc code is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestChildWindowSaving)
#include "tst_childwindowsaving.moc"
