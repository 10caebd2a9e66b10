/*
 * Drives the batch window as a user would, by filling its fields, picking rows and pressing its
 * buttons, then checks the lists, the dialogs, the saved settings and the files on disk. A test
 * puts trace files in a temporary folder, opens a window on it and moves rows from the explorer
 * list to the chosen files before it presses Next. Dialogs are answered from queues in the shared
 * environment and recorded there, so an answer has to be queued before the click that needs it.
 * One window class serves two modes: printing, which opens a separate print window, and
 * autoanalysis, which rewrites the chosen files.
 */
#include <QtTest>

#include "document/Autoanalysis.h"
#include "document/ProgramSettings.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"
#include "platform/CLineEdit.h"
#include "printing/BatchPrint.h"
#include "printing/PrintSettings.h"
#include "printing/PrintWidget.h"
#include "printing/ReportPrintWindows.h"
#include "support/FileBytes.h"
#include "support/SyntheticTrace.h"
#include "support/WindowTestEnvironment.h"
#include "support/WrittenTraces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace
{

/// A trace with a splice, a connector and the fibre end, as our writer stores it.
QByteArray traceFile(unsigned seed)
{
    // The parsed file serves as a template: its header data are kept, just the samples are
    // replaced by the synthetic ones, and the result is written again. Both steps take the same
    // point count and seed, so the new samples go into a file made for that many points.
    SyntheticTrace::Description d;
    d.events = {{1.0, 0.5, 0}, {2.5, 0.3, -40}};
    d.fibreEndKm = 4.5;
    d.endReflectanceDb = -20;
    d.seed = seed;
    const SyntheticTrace::Trace synthetic = SyntheticTrace::generate(d);
    SorReadResult read = SorReader::parse(WrittenTraces::file(d.points, seed));
    read.data.samples = TracePoints(synthetic.samples.begin(), synthetic.samples.end());
    return SorWriter::write(read.data);
}

// Returns -1 when there is nothing to read, so a PDF that was not written cannot match a real page
// count.
int pdfPages(const QString &path)
{
    // Page objects; the page tree is "/Type /Pages".
    const QByteArray bytes = FileBytes::readAll(path);
    // The first search text is the beginning of the second, so it finds the page tree nodes too
    // and they have to be taken off. Three pages under one tree node give 4 - 1 = 3.
    return bytes.isEmpty() ? -1 : bytes.count("/Type /Page") - bytes.count("/Type /Pages");
}

// Finds a widget at any depth by its object name and type. A missing one ends the whole run
// through qFatal, so callers use the result without a null check. Renaming a widget in the form
// therefore stops these tests rather than failing one of them.
template <typename T> T *child(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Gives the texts from top to bottom, so a comparison with a string list checks the order of the
// rows as well as their content.
QStringList rowTexts(QWidget &window, const char *list)
{
    QStringList texts;
    auto *widget = child<QListWidget>(window, list);
    for (int row = 0; row < widget->count(); ++row)
        texts << widget->item(row)->text();
    return texts;
}

// Replaces the present selection by the given rows. They must exist, because item() returns null
// for a row outside the list and the result is used at once.
void selectRows(QWidget &window, const char *list, const QList<int> &rows)
{
    auto *widget = child<QListWidget>(window, list);
    widget->clearSelection();
    for (const int row : rows)
        widget->item(row)->setSelected(true);
}

// Imitates the user typing a text and leaving the field. setText() alone does not count as
// finished editing, so a focus-out event is handed straight to the edit. sendEvent() returns after
// the event is handled, so the check of the text has been done by then, and the window need not be
// shown or hold the focus.
void leaveEdit(QWidget &window, const char *name, const QString &text)
{
    auto *edit = child<CLineEdit>(window, name);
    edit->setText(text);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

// Collects hidden print windows as well as visible ones, since topLevelWidgets() lists both. A
// window that has been deleted is no longer in it.
QList<PrintWidget *> printWindows()
{
    QList<PrintWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *print = qobject_cast<PrintWidget *>(w))
            windows << print;
    }
    return windows;
}

} // namespace

// QtTest runs init() before and cleanup() after each test, and again for each row of a test that
// has a _data function. So no test sees the files, settings or dialogs of another, and an edit
// made in one row does not reach the next.
class TestBatchPrint : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Made first and released last, so that the folder and the settings live entirely within
        // the environment.
        env = std::make_unique<WindowTestEnvironment>();
        files = std::make_unique<QTemporaryDir>();
        QVERIFY(files->isValid());
        settings = std::make_unique<ProgramSettings>();
        // The batch window takes its start folder from here when it is built, so a test that wants
        // another folder must set it before making the window.
        settings->setLastDirectory(files->path());
        // The path is static and outlives a test. It is reset here and in cleanup(), or the
        // missing library of one test would be carried into the next.
        Autoanalysis::setLibraryPath(QString());
    }

    void cleanup()
    {
        // A failed check returns from the test at once and can leave a print window open. Such
        // windows have to go before the settings and the folder they were opened with.
        qDeleteAll(printWindows());
        Autoanalysis::setLibraryPath(QString());
        settings.reset();
        files.reset();
        env.reset();
    }

    void thresholdsFromSettings()
    {
        // Stored values are whole numbers without a sign: thousandths for loss, reflectance and
        // fibre end, tenths for backscatter. The fields show reflectance and backscatter as
        // negative, so 40000 becomes "-40.000" and 800 becomes "-80.0".
        settings->setAnalysisParameters(settings->groupIndex(), 200, 40000, 3000, 800);
        BatchPrint window(settings.get(), nullptr);
        // The window is never shown here, so isVisible() would be false in both modes.
        // isVisibleTo() tells whether the box would appear if the window did.
        QVERIFY(!child<QGroupBox>(window, "gbAutoanalysis")->isVisibleTo(&window));
        QCOMPARE(window.windowTitle(), QString("Batch print"));

        window.SetAutoanalysisMode();
        QVERIFY(child<QGroupBox>(window, "gbAutoanalysis")->isVisibleTo(&window));
        QCOMPARE(window.windowTitle(), QString("Batch autoanalysis"));
        QCOMPARE(child<QLineEdit>(window, "tbLT")->text(), QString("0.200"));
        QCOMPARE(child<QLineEdit>(window, "tbRT")->text(), QString("-40.000"));
        QCOMPARE(child<QLineEdit>(window, "tbET")->text(), QString("3.000"));
        QCOMPARE(child<QLineEdit>(window, "tbBC")->text(), QString("-80.0"));
    }

    // A text outside its range brings the box and the last accepted text back; one inside
    // it becomes the value that Next uses.
    void thresholdEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); ///< empty when accepted
        QTest::addColumn<QString>("shown");   ///< the edit's text afterwards
        QTest::newRow("loss too high") << "tbLT"
                                       << "40"
                                       << "Value must be between 0.01 and 35"
                                       << "0.200";
        // An empty field is refused with the same message as a number out of range.
        QTest::newRow("loss not a number") << "tbLT"
                                           << ""
                                           << "Value must be between 0.01 and 35"
                                           << "0.200";
        QTest::newRow("fibre end too low") << "tbET"
                                           << "0.001"
                                           << "Value must be between 0.01 and 35"
                                           << "3.000";
        // The lower limit of -65.535 is the largest value the stored form can hold: 65535
        // thousandths in a quint16.
        QTest::newRow("reflectance too high") << "tbRT"
                                              << "-5"
                                              << "Value must be between -65.535 and -10"
                                              << "-40.000";
        QTest::newRow("backscatter too low") << "tbBC"
                                             << "-95"
                                             << "Value must be between -90 and -60"
                                             << "-80.0";
        // An accepted text stays as typed and is not padded to three decimals, so "-45.5" is
        // expected rather than "-45.500".
        QTest::newRow("reflectance accepted") << "tbRT"
                                              << "-45.5"
                                              << ""
                                              << "-45.5";
        QTest::newRow("backscatter accepted") << "tbBC"
                                              << "-81.5"
                                              << ""
                                              << "-81.5";
    }
    void thresholdEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        settings->setAnalysisParameters(settings->groupIndex(), 200, 40000, 3000, 800);
        BatchPrint window(settings.get(), nullptr);
        window.SetAutoanalysisMode();
        // The temporary byte array lives until the end of the full statement, so the name stays
        // valid during the call.
        leaveEdit(window, edit.toLatin1().constData(), text);
        QCOMPARE(child<QLineEdit>(window, edit.toLatin1().constData())->text(), shown);
        if (message.isEmpty()) {
            QCOMPARE(env->dialogs.shown.size(), 0);
        } else {
            QCOMPARE(env->dialogs.shown.size(), 1);
            QCOMPARE(env->dialogs.shown.first().title, QString("Input error"));
            QCOMPARE(env->dialogs.shown.first().text, message);
            QCOMPARE(env->dialogs.shown.first().icon, QMessageBox::Critical);
        }
        // All four values are compared, so an edit that ends up in the wrong threshold is noticed
        // too.
        const BatchAnalysis::Thresholds t = window.chosenThresholds();
        QCOMPARE(t.loss, quint16(200));
        // An accepted "-45.5" is stored as 45500. A refused "-5" leaves the 40000 from the
        // settings.
        QCOMPARE(t.reflectance, quint16(edit == "tbRT" && message.isEmpty() ? 45500 : 40000));
        QCOMPARE(t.endOfFiber, quint16(3000));
        // In tenths here, so "-81.5" gives 815.
        QCOMPARE(t.backscatter, qint16(edit == "tbBC" && message.isEmpty() ? 815 : 800));
    }

    void explorerAndChosenFiles()
    {
        QDir dir(files->path());
        QVERIFY(dir.mkdir("sub"));
        // The folder has to exist before its file can be written. The content "x" is no trace, yet
        // the files are listed, so the explorer goes by name. The text file is left out, and the
        // inner file shows up after its folder is entered.
        for (const char *name : {"a.sor", "b.sor", "notes.txt", "sub/inner.sor"})
            QVERIFY(WrittenTraces::write(dir.filePath(name), "x"));
        BatchPrint window(settings.get(), nullptr);
        QCOMPARE(child<QLineEdit>(window, "tbDirectory")->text(),
                 QDir::toNativeSeparators(dir.absolutePath()));
        // The parent row comes first, then folders, then files, and the row numbers used below
        // depend on this order: 0 is "..", 1 is "sub", 2 is "a.sor" and 3 is "b.sor".
        QCOMPARE(rowTexts(window, "lwExplorer"), (QStringList{"..", "sub", "a.sor", "b.sor"}));

        // A file chosen by double click and again by ">>>" is there once.
        auto *explorer = child<QListWidget>(window, "lwExplorer");
        // Row 3 is "b.sor", so it heads the chosen list. Adding all then appends just "a.sor",
        // which shows that the list keeps the order of choosing and is not sorted.
        window.on_lwExplorer_itemDoubleClicked(explorer->item(3));
        child<QPushButton>(window, "bAddAll")->click();
        QCOMPARE(rowTexts(window, "lwFiles"), (QStringList{"b.sor", "a.sor"}));

        // ">" with the ".." row and two files selected adds only the files.
        child<QPushButton>(window, "bDeleteAll")->click();
        QCOMPARE(window.chosenFiles().size(), 0);
        selectRows(window, "lwExplorer", {0, 2, 3});
        child<QPushButton>(window, "bAddFile")->click();
        QCOMPARE(rowTexts(window, "lwFiles"), (QStringList{"a.sor", "b.sor"}));
        // With several rows selected the ".." row is passed over and not followed, so the explorer
        // stays where it was.
        QCOMPARE(window.currentDirectory(), dir);

        // "<" removes the selected files.
        selectRows(window, "lwFiles", {0});
        child<QPushButton>(window, "bDeleteFile")->click();
        QCOMPARE(rowTexts(window, "lwFiles"), QStringList{"b.sor"});

        // Into a directory and back up.
        selectRows(window, "lwExplorer", {1});
        child<QPushButton>(window, "bAddFile")->click();
        QCOMPARE(rowTexts(window, "lwExplorer"), (QStringList{"..", "inner.sor"}));
        QCOMPARE(child<QLineEdit>(window, "tbDirectory")->text(),
                 QDir::toNativeSeparators(dir.filePath("sub")));
        window.ActivateExplorerRow(0);
        QCOMPARE(window.currentDirectory(), dir);

        // At a drive root there is no ".." row; rows past the listing do nothing.
        window.on_cbDrives_activated(0);
        QVERIFY(window.currentDirectory().isRoot());
        QVERIFY(!rowTexts(window, "lwExplorer").contains(".."));
        window.ActivateExplorerRow(100000);
        window.ActivateExplorerRow(-1);
        // The "b.sor" left after the removal above is still there: changing folders and the
        // out-of-range rows have not touched the chosen list.
        QCOMPARE(window.chosenFiles().size(), 1);
    }

    // The last folder used, else the home folder (never the program's own folder).
    void startFolder_data()
    {
        QTest::addColumn<QString>("last");  ///< below the files folder; "@" for none at all
        QTest::addColumn<QString>("start"); ///< "@home" for the home folder
        QTest::newRow("last folder used") << "sub"
                                          << "sub";
        QTest::newRow("last folder gone") << "gone"
                                          << "@home";
        QTest::newRow("none yet") << "@"
                                  << "@home";
    }
    void startFolder()
    {
        QFETCH(QString, last);
        QFETCH(QString, start);
        // Just "sub" is created, so the "gone" row names a folder that does not exist.
        QVERIFY(QDir(files->path()).mkdir("sub"));
        settings->setLastDirectory(last == "@" ? QString() : files->filePath(last));
        const QString expected = start == "@home" ? env->home.home() : files->filePath(start);
        // Switching to autoanalysis happens after the window is built and must not move it to
        // another folder.
        for (const bool autoanalysis : {false, true}) {
            BatchPrint window(settings.get(), nullptr);
            if (autoanalysis)
                window.SetAutoanalysisMode();
            QCOMPARE(window.currentDirectory().absolutePath(), QDir(expected).absolutePath());
            QCOMPARE(child<QLineEdit>(window, "tbDirectory")->text(), QDir::toNativeSeparators(expected));
        }
    }

    // Enter in the path field opens the folder typed; anything else brings the shown path back.
    void typedPath_data()
    {
        QTest::addColumn<QString>("typed");   ///< "@files" stands for the files folder
        QTest::addColumn<QString>("opened");  ///< below the files folder; "@home" the home folder
        QTest::addColumn<QString>("message"); ///< start of the box's text; empty for none
        QTest::newRow("absolute") << "@files/sub/inner"
                                  << "sub/inner"
                                  << "";
        QTest::newRow("relative to the folder shown") << "sub"
                                                      << "sub"
                                                      << "";
        // The path is reduced before it is shown, so the field ends with "sub" and not with the
        // typed "sub/inner/..".
        QTest::newRow("up") << "sub/inner/.."
                            << "sub"
                            << "";
        QTest::newRow("home") << "~"
                              << "@home"
                              << "";
        // "." as the opened folder means that the explorer has not moved from the files folder.
        QTest::newRow("missing") << "nowhere"
                                 << "."
                                 << "There is no folder ";
        QTest::newRow("a file") << "a.sor"
                                << "."
                                << "There is no folder ";
        // Blank input restores the path without a message, unlike a wrong name.
        QTest::newRow("empty") << "  "
                               << "."
                               << "";
    }
    void typedPath()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        QVERIFY(QDir(files->path()).mkpath("sub/inner"));
        QVERIFY(WrittenTraces::write(files->filePath("sub/b.sor"), "x"));
        QVERIFY(WrittenTraces::write(files->filePath("a.sor"), "x"));
        BatchPrint window(settings.get(), nullptr);
        window.show();
        auto *path = child<QLineEdit>(window, "tbDirectory");
        QVERIFY(!path->isReadOnly());
        path->setFocus();
        // With the old path selected, the first key replaces it. Otherwise the typed text would be
        // added to the path already shown.
        path->selectAll();
        // replace() changes the string in place, so the later check that the message contains the
        // typed text compares with the real path and not with "@files".
        QTest::keyClicks(path, typed.replace("@files", files->path()));
        QTest::keyClick(path, Qt::Key_Return);

        // cleanPath() removes the "." that rows without a move leave at the end, so "files/."
        // compares equal to "files".
        const QString expected =
            QDir::cleanPath(opened == "@home" ? env->home.home() : QDir(files->path()).filePath(opened));
        QCOMPARE(window.currentDirectory().absolutePath(), expected);
        QCOMPARE(path->text(), QDir::toNativeSeparators(expected));
        // Two rows end in "sub". The listing is compared there to show that the explorer was
        // filled again along with the path.
        if (opened == "sub")
            QCOMPARE(rowTexts(window, "lwExplorer"), (QStringList{"..", "inner", "b.sor"}));
        if (message.isEmpty()) {
            QCOMPARE(env->dialogs.shown.size(), 0);
        } else {
            QCOMPARE(env->dialogs.shown.size(), 1);
            QVERIFY2(env->dialogs.shown.first().text.startsWith(message),
                     qPrintable(env->dialogs.shown.first().text));
            QVERIFY(env->dialogs.shown.first().text.contains(typed));
        }
    }

    // Every readable file is rewritten with the thresholds shown, a broken one is named in the
    // one box at the end, and the thresholds become the program's defaults.
    void batchAutoanalysis()
    {
        const QStringList names = {"one.sor", "broken.sor", "two.sor"};
        // The order matches the names, so index 1 is the file that cannot be read.
        const QList<QByteArray> old = {traceFile(1), "broken", traceFile(2)};
        for (int i = 0; i < 3; ++i)
            QVERIFY(WrittenTraces::write(files->filePath(names[i]), old[i]));
        settings->setAnalysisParameters(settings->groupIndex(), 200, 40000, 3000, 800);
        BatchPrint window(settings.get(), nullptr);
        window.SetAutoanalysisMode();
        window.show();
        // Sorted, the files are broken, one, two, and the ".." row shifts each by one. The indexes
        // 1, 0, 2 thus activate rows 2, 1, 3 and choose one, broken, two. The broken file sits in
        // the middle, so the run has to go on after a failure.
        for (int row : {1, 0, 2}) // the listing is sorted by name
            window.ActivateExplorerRow(row + 1);
        // Changes one threshold, so the checks below can tell the value on screen (45500) from the
        // stored one (40000).
        leaveEdit(window, "tbRT", "-45.5");
        // The click below does not return until the run is over, so the answer must already be
        // waiting.
        env->dialogs.buttons.enqueue(QMessageBox::Yes);
        child<QPushButton>(window, "bNext")->click();

        // Asked once, before anything is written; No is the default.
        QCOMPARE(env->dialogs.count("question"), 1);
        // Taken out of the record, so that the later count of one dialog is the summary alone.
        const ScriptedDialogs::Shown question = env->dialogs.shown.takeFirst();
        QCOMPARE(question.kind, QString("question"));
        // The count includes the broken file: it is the number chosen, not the number that can be
        // read.
        QVERIFY2(question.text.startsWith(
                     "3 files will be analysed again and overwritten; their stored events are replaced."),
                 qPrintable(question.text));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.title, QString("Batch autoanalysis"));

        for (const int i : {0, 2}) {
            const SorReadResult now = SorReader::parse(FileBytes::readAll(files->filePath(names[i])));
            QVERIFY(now.ok());
            // The threshold used is also stored in the rewritten file.
            QCOMPARE(now.data.fxd.reflectanceThreshold, quint16(45500));
            QVERIFY(now.data.events.size() >= 2);
        }
        // A file that could not be read keeps its bytes exactly.
        QCOMPARE(FileBytes::readAll(files->filePath("broken.sor")), old[1]);
        // The edited value is now the default, while loss and backscatter, which were not edited,
        // keep theirs.
        QCOMPARE(settings->reflectanceThreshold(), quint16(45500));
        QCOMPARE(settings->lossThreshold(), quint16(200));
        QCOMPARE(settings->backscatterCoefficient(), quint16(800));
        QCOMPARE(settings->lastDirectory(), QDir(files->path()).absolutePath());
        QCOMPARE(env->dialogs.shown.size(), 1);
        QVERIFY(env->dialogs.shown.first().text.startsWith(
            "Batch autoanalysis finished\nFiles rewritten: 2. Files failed: 1.\n\n"));
        QCOMPARE(env->dialogs.shown.first().icon, QMessageBox::Warning); // a file was left out
        QVERIFY(env->dialogs.shown.first().text.contains("broken.sor"));
        QVERIFY(!env->dialogs.shown.first().text.contains("one.sor"));
        QVERIFY(!window.isVisible());
    }

    // A run in which every file was rewritten ends with a plain information, not a warning.
    void successfulRunIsAnInformation()
    {
        for (const char *name : {"one.sor", "two.sor"})
            QVERIFY(WrittenTraces::write(files->filePath(name), traceFile(4)));
        BatchPrint window(settings.get(), nullptr);
        window.SetAutoanalysisMode();
        window.show();
        child<QPushButton>(window, "bAddAll")->click();
        env->dialogs.buttons.enqueue(QMessageBox::Yes);
        child<QPushButton>(window, "bNext")->click();

        QCOMPARE(env->dialogs.shown.size(), 2);
        QCOMPARE(env->dialogs.shown.at(0).kind, QString("question"));
        const ScriptedDialogs::Shown summary = env->dialogs.shown.at(1);
        QCOMPARE(summary.kind, QString("message"));
        // The whole text is compared, so no list of failed files may follow the counts.
        QCOMPARE(summary.text, QString("Batch autoanalysis finished\nFiles rewritten: 2. Files failed: 0."));
        QCOMPARE(summary.title, QString("Batch autoanalysis"));
        QCOMPARE(summary.icon, QMessageBox::Information);
        QVERIFY(!window.isVisible());
    }

    // No (or the default of a run without an answer) overwrites nothing and keeps the window
    // with its list; one file is asked about in the singular.
    void refusedRewriteChangesNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(QMessageBox::No);
        // NoButton marks the row in which no answer is queued, so the dialog falls back on its own
        // default.
        QTest::newRow("default") << int(QMessageBox::NoButton);
    }
    void refusedRewriteChangesNothing()
    {
        QFETCH(int, answer);
        const QByteArray old = traceFile(5);
        QVERIFY(WrittenTraces::write(files->filePath("one.sor"), old));
        settings->setAnalysisParameters(settings->groupIndex(), 200, 40000, 3000, 800);
        BatchPrint window(settings.get(), nullptr);
        window.SetAutoanalysisMode();
        window.show();
        child<QPushButton>(window, "bAddAll")->click();
        // The loss is changed to 0.5, which would be stored as 500. The 200 expected at the end
        // proves that a refused run does not save the thresholds either.
        leaveEdit(window, "tbLT", "0.5");
        if (answer != QMessageBox::NoButton)
            env->dialogs.buttons.enqueue(QMessageBox::StandardButton(answer));
        child<QPushButton>(window, "bNext")->click();

        QCOMPARE(env->dialogs.shown.size(), 1);
        QCOMPARE(env->dialogs.shown.first().text,
                 QString("The file will be analysed again and overwritten; its stored events are replaced."
                         "\n\nDo you want to go on?"));
        QCOMPARE(FileBytes::readAll(files->filePath("one.sor")), old);
        QCOMPARE(settings->lossThreshold(), quint16(200));
        QVERIFY(window.isVisible());
        QCOMPARE(window.chosenFiles().size(), 1);
    }

    // Without the search library nothing is rewritten, the user is told once, and the window
    // stays with its list.
    void batchAutoanalysisWithoutLibrary()
    {
        // Points into the temporary folder, where no such file is made, so loading has to fail on
        // whatever machine runs the test.
        Autoanalysis::setLibraryPath(files->filePath("libMissingAnalysis.so"));
        const QByteArray old = traceFile(3);
        for (const char *name : {"one.sor", "two.sor"})
            QVERIFY(WrittenTraces::write(files->filePath(name), old));
        settings->setAnalysisParameters(settings->groupIndex(), 200, 40000, 3000, 800);
        BatchPrint window(settings.get(), nullptr);
        window.SetAutoanalysisMode();
        window.show();
        child<QPushButton>(window, "bAddAll")->click();
        leaveEdit(window, "tbLT", "0.5");
        env->dialogs.buttons.enqueue(QMessageBox::Yes);
        child<QPushButton>(window, "bNext")->click();

        for (const char *name : {"one.sor", "two.sor"})
            QCOMPARE(FileBytes::readAll(files->filePath(name)), old);
        // The question and one message: the missing library is reported once for the run, not once
        // for each of the two files. The question still comes first, which is why Yes is queued.
        QCOMPARE(env->dialogs.shown.size(), 2);
        QVERIFY(env->dialogs.shown.last().text.contains("libMissingAnalysis.so"));
        QCOMPARE(settings->lossThreshold(), quint16(200));
        QVERIFY(window.isVisible());
        QCOMPARE(window.chosenFiles().size(), 2);
    }

    // Three files of which one is broken: a print window with two entries, both checked, in
    // the chosen order, that prints its pages to the PDF and keeps the normal report's options.
    void batchPrint()
    {
        const QStringList names = {"b.sor", "broken.sor", "a.sor"};
        // Index 1 gets a single letter in place of a trace. The others take their index as seed,
        // so the two readable traces are made with different seeds, 0 and 2.
        for (int i = 0; i < 3; ++i)
            QVERIFY(WrittenTraces::write(files->filePath(names[i]), i == 1 ? QByteArray("x") : traceFile(i)));
        BatchPrint window(settings.get(), nullptr);
        window.show();
        for (int row : {2, 3, 1}) // after "..": a, b, broken
            window.ActivateExplorerRow(row);
        // Choosing a file does not read it, so the broken one is still in the list. It is found
        // out when Next is pressed.
        QCOMPARE(rowTexts(window, "lwFiles"), names);
        child<QPushButton>(window, "bNext")->click();

        QVERIFY(!window.isVisible());
        QCOMPARE(env->dialogs.shown.size(), 1);
        QVERIFY(env->dialogs.shown.first().text.contains("broken.sor"));
        const QList<PrintWidget *> opened = printWindows();
        QCOMPARE(opened.size(), 1);
        PrintWidget &print = *opened.first();
        QVERIFY(print.isVisible());
        QCOMPARE(print.traceBoxes().size(), 2);
        QCOMPARE(print.traceBoxes()[0]->text(), QString("b.sor"));
        QCOMPARE(print.traceBoxes()[1]->text(), QString("a.sor"));
        QVERIFY(print.traceBoxes()[0]->isChecked() && print.traceBoxes()[1]->isChecked());
        // At least one page for each of the two traces. This also rules out a match with the -1
        // that pdfPages() gives for a missing file.
        QVERIFY(print.PageCount() >= 2);

        const QString pdf = files->filePath("batch.pdf");
        auto *printers = child<QComboBox>(print, "cbPrinter");
        printers->setCurrentIndex(printers->count() - 1); // "PDF file"
        // The name for the file dialog that printing to PDF opens, queued before the click for the
        // same reason as the button answers.
        env->dialogs.fileNames.enqueue(pdf);
        child<QPushButton>(print, "bPrint")->click();
        QCOMPARE(pdfPages(pdf), print.PageCount());
        // Read back from the settings file on disk, not from the window, so this shows what
        // printing has really saved.
        const PrintSettings saved = PrintSettings::fromBytes(env->home.readSettingsFile("printsettings.cf"));
        QVERIFY(saved.option(PrintSettings::Markers));
        QVERIFY(saved.option(PrintSettings::UserScale));

        // The documents belong to the print window and go with it.
        QPointer<QObject> document = print.findChild<Sorfile *>();
        QVERIFY(document);
        print.close();
        // Closing merely schedules the deletion, and no event loop is running here to carry it
        // out. Posted deletions are therefore sent by hand. The reference to the print window must
        // not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!document);
    }

    // The main window's Batch print and Batch autoanalysis open a window of their own.
    void openedByThePrintWindows()
    {
        ReportPrintWindows windows;
        QVERIFY(!windows.hasBatchWindow()); // not before the settings are known
        windows.setSettings(settings.get());
        QVERIFY(windows.hasBatchWindow());
        // The same object opens both modes in turn, so the second pass also shows that it can open
        // a new window after the first was deleted.
        for (const bool autoanalysis : {false, true}) {
            windows.showBatchWindow(autoanalysis);
            BatchPrint *opened = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Hidden windows are in the list of top-level widgets as well, so visibility picks
                // out the one just opened.
                if (auto *batch = qobject_cast<BatchPrint *>(w); batch && batch->isVisible())
                    opened = batch;
            }
            QVERIFY(opened);
            QCOMPARE(opened->isAutoanalysisMode(), autoanalysis);
            // This window comes from the heap and frees itself. The windows that the other tests
            // build on the stack must not have this attribute, as closing one would delete an
            // object that was not made with new.
            QVERIFY(opened->testAttribute(Qt::WA_DeleteOnClose));
            QVERIFY(!opened->isModal());
            QPointer<BatchPrint> gone = opened;
            opened->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!gone);
        }
    }

    // Next without chosen files in print mode gives no message and leaves the window open.
    void emptyListDoesNothing()
    {
        BatchPrint window(settings.get(), nullptr);
        window.show();
        child<QPushButton>(window, "bNext")->click();
        QVERIFY(window.isVisible());
        QCOMPARE(printWindows().size(), 0);
        QCOMPARE(env->dialogs.shown.size(), 0);
    }

    // A picture of the window for a look, when asked.
    void picture()
    {
        const QString folder = qEnvironmentVariable("OVIX_SCREENSHOT_DIR");
        // The test is skipped, not failed, in ordinary runs. When the variable is set the folder
        // must already exist, or saving returns false and the test fails.
        if (folder.isEmpty())
            QSKIP("set OVIX_SCREENSHOT_DIR to save a picture of the window");
        for (const char *name : {"route 1.sor", "route 2.sor"})
            QVERIFY(WrittenTraces::write(files->filePath(name), "x"));
        QVERIFY(QDir(files->path()).mkdir("archive"));
        BatchPrint window(settings.get(), nullptr);
        window.SetAutoanalysisMode();
        // Row 2 is "route 1.sor", after ".." and "archive", so the picture shows one chosen file
        // beside the full listing.
        window.ActivateExplorerRow(2);
        window.show();
        QVERIFY(window.grab().save(QDir(folder).filePath("batchautoanalysis.png")));
    }

private:
    // Members are destroyed in reverse order, so even without cleanup() the settings go first and
    // the environment last.
    std::unique_ptr<WindowTestEnvironment> env;
    std::unique_ptr<QTemporaryDir> files;
    // Windows receive this as a plain pointer and do not own it, so it has to outlive them.
    std::unique_ptr<ProgramSettings> settings;
};

// Builds a main() with the application object that widgets need. The moc output is included below
// it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestBatchPrint)
#include "tst_batchprint.moc"
