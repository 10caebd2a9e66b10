#include <QtTest>

#include "app/About.h"
#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"
#include "platform/FileNameCodec.h"
#include "platform/SaveQueue.h"
#include "platform/StartupMessage.h"
#include "platform/TopLevelWindow.h"
#include "printing/BatchPrint.h"
#include "printing/PrintWidget.h"
#include "support/FileBytes.h"
#include "support/PlotPainting.h"
#include "support/ScriptedDialogs.h"
#include "support/SorFixture.h"
#include "support/TempSettingsHome.h"
#include "support/TestTime.h"
#include "support/TraceWindowFixture.h"
#include "support/WrittenTraces.h"
#include "windows/ChildWindow.h"
#include "windows/TZKWindow.h"

#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTextCodec>

#include <cstdio>

#include <sys/stat.h>

namespace
{

QStringList titles(const QList<QAction *> &actions)
{
    QStringList t;
    for (const QAction *a : actions)
        t << a->text();
    return t;
}

QStringList checkedTitles(const QList<QAction *> &actions)
{
    QStringList t;
    for (const QAction *a : actions)
        if (a->isChecked())
            t << a->text();
    return t;
}

/// Plot renders of each trace window so far.
QList<int> renderCounts(const QList<ChildWindow *> &windows)
{
    QList<int> counts;
    for (const ChildWindow *window : windows)
        counts << window->plotView().renderCount();
    return counts;
}

/// Delivers what is waiting (layouts, paints) a few times over, without waiting on the clock.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QStringList windowFiles(const MainWindow &w)
{
    QStringList names;
    for (const ChildWindow *c : w.traceWindows())
        names << c->activeFileName();
    return names;
}

QMenu *recentFilesMenu(const MainWindow &w)
{
    QMenu *file = w.menuBar()->actions().at(0)->menu();
    for (QAction *a : file->actions())
        if (a->menu() && a->text() == QLatin1String("Recent files"))
            return a->menu();
    return nullptr;
}

// Debug lines the window writes ("Save", "SaveAs"), counted while an object of this class lives.
class DebugLines
{
public:
    DebugLines()
    {
        lines().clear();
        previous = qInstallMessageHandler(&DebugLines::handle);
    }
    ~DebugLines() { qInstallMessageHandler(previous); }
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { lines() << text; }
    QtMessageHandler previous;
};

} // namespace

// The main window's commands with real trace windows: creating and listing them, files from
// every road, the start-up delay of the command line, keys and the close-down.
class TestMainCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        ResourceBundle::registerAll();
        QVERIFY(files.isValid());
        for (const QString name : {"a.sor", "c.sor", "b.tzk"})
            QVERIFY(
                WrittenTraces::write(files.filePath(name), WrittenTraces::file(2000, name.at(0).unicode())));
        QVERIFY(WrittenTraces::write(files.filePath("broken.sor"), "no trace"));
        // In a folder of its own, so that it is no neighbour of the traces above.
        QVERIFY(QDir(files.path()).mkpath("older"));
        QVERIFY(WrittenTraces::write(files.filePath("older/empty.tzk"), QByteArray()));
        QVERIFY(WrittenTraces::write(files.filePath("notes.txt"), "text"));
        // Names of traces on things that are no trace files; a read would wait or never end.
        QVERIFY(QDir(files.path()).mkpath("odd"));
        QVERIFY(::mkfifo(QFile::encodeName(files.filePath("odd/pipe.sor")).constData(), 0644) == 0);
        QVERIFY(QDir(files.path()).mkpath("odd/folder.tzk"));
        QVERIFY(QFile::link("/dev/zero", files.filePath("odd/zeros.sor")));
        SorTraceData meaningless = SorReader::parse(WrittenTraces::file(2000, 'm')).data;
        meaningless.fxd.groupIndex = 1;
        QVERIFY(WrittenTraces::write(files.filePath("odd/group-index.sor"), SorWriter::write(meaningless)));
        SorTraceData tiny = SorReader::parse(WrittenTraces::file(2000, 't')).data;
        tiny.fxd.dataSpacing = 1; // the whole trace within a hundredth of a millimetre
        QVERIFY(WrittenTraces::write(files.filePath("odd/data-spacing.sor"), SorWriter::write(tiny)));
        QFile sparse(files.filePath("odd/sparse.sor"));
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(3LL * 1024 * 1024 * 1024));
    }

    void init()
    {
        dialogs = std::make_unique<ScriptedDialogs>();
        window = std::make_unique<MainWindow>();
        window->onMenuChooseLanguage(LanguageSwitch::English);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        window.reset();
        dialogs.reset();
    }

    void windowsListedInOpeningOrder()
    {
        for (const char *name : {"a.sor", "c.sor", "a.sor"})
            QVERIFY(window->openFile(true, path(name)));
        QCOMPARE(windowFiles(*window), QStringList({"a.sor", "c.sor", "a.sor"}));
        QCOMPARE(titles(window->windowListActions()), QStringList({"a.sor", "c.sor", "a.sor"}));
        QCOMPARE(window->windowListActions().at(2)->isChecked(), true);
        QCOMPARE(checkedTitles(window->windowListActions()).size(), 1);

        window->windowListActions().at(0)->trigger();
        QCOMPARE(window->activeChildWindow(), window->traceWindows().at(0));
        QVERIFY(window->windowListActions().at(0)->isChecked());
        QCOMPARE(checkedTitles(window->windowListActions()).size(), 1);

        // The same file twice: two windows, one recent entry.
        const QStringList recent = titles(recentFilesMenu(*window)->actions());
        QCOMPARE(recent.count(path("a.sor")), 1);
        QCOMPARE(recent.count(path("c.sor")), 1);
        QVERIFY(dialogs->shown.isEmpty());
    }

    void actionStatesFollowTheActiveWindow()
    {
        QVERIFY(!window->command("Save")->isEnabled());
        QVERIFY(window->openFile(true, path("a.sor")));
        for (const char *name : {"Save", "Add trace", "Close trace", "Zoom in X", "Previous file"})
            QVERIFY2(window->command(name)->isEnabled(), name);
        QVERIFY(!window->command("Zoom out X")->isEnabled());

        window->onMenuZoomInX();
        QVERIFY(window->activeChildWindow()->plotView().zoomFactorX() > 1.0);
        QVERIFY(window->command("Zoom out X")->isEnabled());
        QVERIFY(window->command("Cancel zoom")->isEnabled());
        window->onMenuCancelZoom();
        QCOMPARE(window->activeChildWindow()->plotView().zoomFactorX(), 1.0);
        QVERIFY(!window->command("Zoom out X")->isEnabled());
        QVERIFY(window->command("Area zoom")->isEnabled());

        window->onMenuShowGrid();
        QVERIFY(!window->command("Show grid")->isChecked());
        QVERIFY(!window->activeChildWindow()->plotView().isGridShown());

        window->onMenuChangeCalcMode(3);
        QCOMPARE(window->activeChildWindow()->calculationMode(), 3);
        QCOMPARE(checkedTitles(window->command("Losses LSA")->actions()).size(), 1);
        QVERIFY(!window->command("Attenuation 2P")->isChecked());
    }

    void filesThatOpenNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("boxText"); // "" when no box is expected
        QTest::newRow("missing") << "missing.sor"
                                 << "@path";
        QTest::newRow("broken") << "broken.sor"
                                << "File is broken or its format is wrong";
        QTest::newRow("empty older-format file") << "older/empty.tzk"
                                                 << "File is broken or its format is wrong";
        QTest::newRow("other type") << "notes.txt"
                                    << "";
        QTest::newRow("pipe") << "odd/pipe.sor"
                              << "@path: is not a regular file (a pipe, socket or device)";
        QTest::newRow("folder") << "odd/folder.tzk"
                                << "@path: is a folder, not a file";
        QTest::newRow("link to a device") << "odd/zeros.sor"
                                          << "@path: is not a regular file (a pipe, socket or device)";
        QTest::newRow("3 GB sparse file") << "odd/sparse.sor"
                                          << "@path: is larger than 64 MiB";
        QTest::newRow("group index 0.00001")
            << "odd/group-index.sor"
            << "File is broken or its format is wrong\n@path: a group index of 0.00001, outside 1.0 to 2.0";
        QTest::newRow("data spacing 1")
            << "odd/data-spacing.sor"
            << "File is broken or its format is wrong\n@path: a data spacing of 1, "
               "below 500 (points closer than about 1 mm)";
    }

    void filesThatOpenNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, boxText);
        const QStringList recent = titles(recentFilesMenu(*window)->actions());
        dialogs->fileNames << path(name);
        QElapsedTimer clock;
        clock.start();
        window->onMenuOpen();
        // Refused at once, without reading the file: the window never freezes.
        QVERIFY2(clock.elapsed() < TestTime::deadlineMs(2000), qPrintable(QString::number(clock.elapsed())));
        QVERIFY(window->traceWindows().isEmpty());
        QCOMPARE(titles(recentFilesMenu(*window)->actions()), recent);
        if (boxText.isEmpty()) {
            QCOMPARE(dialogs->count("message"), 0);
        } else {
            QCOMPARE(dialogs->count("message"), 1);
            const QString text = dialogs->shown.last().text;
            const QString expected = QString(boxText).replace("@path", QDir::toNativeSeparators(path(name)));
            QVERIFY2(boxText == "@path" ? text == path(name) : text.startsWith(expected), qPrintable(text));
        }
    }

    void addTraceGoesIntoTheCurrentWindow()
    {
        window->onMenuAdd(); // no window: nothing, not even a dialog
        QCOMPARE(dialogs->count("open"), 0);
        QVERIFY(window->openFile(true, path("a.sor")));
        dialogs->fileNames << path("c.sor");
        window->onMenuAdd();
        QCOMPARE(window->traceWindows().size(), 1);
        QCOMPARE(window->activeChildWindow()->traceList().size(), 2);
    }

    void previousAndNextFile()
    {
        // Sorted: a.sor, b.tzk, broken.sor, c.sor (notes.txt is not a trace).
        QVERIFY(window->openFile(true, path("c.sor")));
        window->onMenuNextFile(1);
        QCOMPARE(windowFiles(*window), QStringList({"c.sor", "a.sor"}));
        window->onMenuNextFile(0); // before a.sor: c.sor, wrapping
        QCOMPARE(windowFiles(*window), QStringList({"c.sor", "a.sor", "c.sor"}));
    }

    void dropOpensInDropOrder()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("c.sor")), QUrl("http://example.invalid/x.sor"),
                      QUrl::fromLocalFile(path("a.sor"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        QCOMPARE(windowFiles(*window), QStringList({"c.sor", "a.sor"}));
        // The URL that is not a local file named an empty path.
        QCOMPARE(dialogs->count("message"), 1);
        QCOMPARE(dialogs->shown.first().text, QString());

        QMimeData text;
        text.setText("a.sor");
        QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        textEnter.ignore();
        QCoreApplication::sendEvent(window.get(), &textEnter);
        QVERIFY(!textEnter.isAccepted());
    }

    // Names that are no valid UTF-8 (bytes ff fe; a Windows-1251 name) open from the command
    // line's arguments, from Open and from a drop, under a UTF-8 locale.
    void namesOfAnyBytesOpen()
    {
        QTextCodec *const before = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        FileNameCodec::installForUtf8Locale();
        const QByteArray folder = QFile::encodeName(files.path());
        const QByteArrayList names{"good\xff\xfe.sor", "\xce\xf2\xf7\xb8\xf2.sor", "dropped\xff.sor"};
        for (const QByteArray &name : names)
            QVERIFY(WrittenTraces::write(QFile::decodeName(folder + "/odd/" + name),
                                         WrittenTraces::file(2000, 'n')));

        window->HandleArguments(StartupMessage::decoded({folder + "/odd/" + names.at(0)}));
        dialogs->fileNames << QFile::decodeName(folder + "/odd/" + names.at(1));
        window->onMenuOpen();
        QMimeData data;
        data.setData("text/uri-list",
                     "file://" + (folder + "/odd/" + names.at(2)).toPercentEncoding("/") + "\r\n");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        QTRY_COMPARE_WITH_TIMEOUT(window->traceWindows().size(), 3, TestTime::deadlineMs(5000));
        QByteArrayList opened;
        for (const ChildWindow *w : window->traceWindows())
            opened << QFile::encodeName(w->activeFilePath());
        QTextCodec::setCodecForLocale(before);
        QCOMPARE(dialogs->count("message"), 0);
        // Open and the drop at once; the command line's arguments after the start-up delay.
        QCOMPARE(opened.size(), 3);
        for (const QByteArray &name : names)
            QVERIFY2(opened.contains(folder + "/odd/" + name), name.toHex().constData());
    }

    // Dropped and recent files take the same road as Open: a pipe is refused, it does not hang.
    void pipeFromEveryRoadIsRefused()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("odd/pipe.sor"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        QVERIFY(window->traceWindows().isEmpty());
        QCOMPARE(dialogs->count("message"), 1);

        // A recent file that has become a pipe since it was opened.
        const QString recent = path("odd/recent.sor");
        QVERIFY(WrittenTraces::write(recent, WrittenTraces::file(2000, 'r')));
        QVERIFY(window->openFile(true, recent));
        QVERIFY(QFile::remove(recent));
        QVERIFY(::mkfifo(QFile::encodeName(recent).constData(), 0644) == 0);
        QAction *entry = nullptr;
        for (QAction *a : recentFilesMenu(*window)->actions())
            if (a->text() == recent)
                entry = a;
        QVERIFY(entry);
        entry->trigger();
        QVERIFY(QFile::remove(recent));
        QCOMPARE(window->traceWindows().size(), 1);
        QCOMPARE(dialogs->count("message"), 2);
        for (const ScriptedDialogs::Shown &shown : qAsConst(dialogs->shown))
            QVERIFY2(shown.text.endsWith("is not a regular file (a pipe, socket or device)"),
                     qPrintable(shown.text));
    }

    // The start's messages wait for the second tick and keep their order; a message between
    // the first and the second tick runs at once.
    void startupTimer()
    {
        window->HandleMessage(message({path("a.sor")}));
        QTest::qWait(100);
        window->HandleMessage(message({path("c.sor")}));
        QTest::qWait(150);
        QVERIFY(window->traceWindows().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(windowFiles(*window), QStringList({"a.sor", "c.sor"}), 2000);

        window->HandleMessage(message({path("a.sor")})); // after the start: at once
        QCOMPARE(window->traceWindows().size(), 3);
    }

    void betweenTheTicksRunsFirst()
    {
        window->HandleMessage(message({path("a.sor")}));
        QTest::qWait(250); // first tick passed (200 ms), second not yet (400 ms)
        if (!window->traceWindows().isEmpty())
            QSKIP("the machine is too slow for the timing of this test");
        window->HandleMessage(message({path("c.sor")}));
        QCOMPARE(windowFiles(*window), QStringList({"c.sor"}));
        QTRY_COMPARE_WITH_TIMEOUT(windowFiles(*window), QStringList({"c.sor", "a.sor"}), 2000);
    }

    void messagesWaitForAModalDialog()
    {
        passStartup();
        QDialog modal;
        modal.setModal(true);
        modal.show();
        window->HandleMessage(message({path("a.sor")}));
        window->HandleMessage(message({path("c.sor")}));
        QTest::qWait(300);
        QVERIFY(window->traceWindows().isEmpty());
        modal.close();
        QTRY_COMPARE_WITH_TIMEOUT(windowFiles(*window), QStringList({"a.sor", "c.sor"}), 2000);
    }

    void zoomKeysAndSaveKeys()
    {
        DebugLines debug;
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); // no window: Save disabled
        QVERIFY(!DebugLines::lines().contains("Save"));
        QVERIFY(window->openFile(true, path("a.sor")));
        ChildWindow *w = window->activeChildWindow();

        QTest::keyClick(window.get(), Qt::Key_Q);
        QCOMPARE(w->plotView().zoomFactorY(), 2.0);
        QTest::keyClick(window.get(), Qt::Key_X);
        QCOMPARE(w->plotView().zoomFactorX(), 2.0);
        QVERIFY(window->command("Cancel zoom")->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_C);
        QCOMPARE(w->plotView().zoomFactorX(), 1.0);
        QCOMPARE(w->plotView().zoomFactorY(), 1.0);
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ShiftModifier); // not a command
        QCOMPARE(w->plotView().zoomFactorY(), 1.0);

        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(DebugLines::lines().contains("Save"));
        QVERIFY(DebugLines::lines().contains("SaveAs"));
    }

    void windowClosingOnItsOwnRequest()
    {
        QVERIFY(window->openFile(true, path("a.sor")));
        QVERIFY(window->openFile(true, path("c.sor")));
        window->onMenuCloseTrace(); // the last trace of the current window: the window goes
        QTRY_COMPARE(windowFiles(*window), QStringList({"a.sor"}));
        QCOMPARE(titles(window->windowListActions()), QStringList({"a.sor"}));
        ChildWindow *other = new ChildWindow(nullptr);
        window->OnChildWindowClose(other); // not one of ours: nothing
        delete other;
        QCOMPARE(window->traceWindows().size(), 1);
    }

    void closeDownClosesEveryWindowAndEndsMessages()
    {
        passStartup();
        QVERIFY(window->openFile(true, path("a.sor")));
        QVERIFY(window->openFile(true, path("c.sor")));
        QVERIFY(window->close());
        QTRY_VERIFY(window->traceWindows().isEmpty());
        window->HandleMessage(message({path("a.sor")}));
        QVERIFY(window->traceWindows().isEmpty());
    }

    // File > Open starts in the folder of the last file opened; on a first start, or when that
    // folder is gone, in the home folder (never in the program's own folder).
    void openStartsInTheLastFolderElseHome()
    {
        window.reset();
        QFile::remove(home.settingsFile("settings.cf")); // a first start
        window = std::make_unique<MainWindow>();
        window->onMenuChooseLanguage(LanguageSwitch::English);
        window->onMenuOpen(); // cancelled
        QCOMPARE(dialogs->shown.last().kind, QString("open"));
        QCOMPARE(dialogs->shown.last().text, home.home());

        QVERIFY(QDir(files.path()).mkdir("route"));
        QVERIFY(QFile::copy(path("a.sor"), path("route/a.sor")));
        dialogs->fileNames << path("route/a.sor");
        window->onMenuOpen();
        window->onMenuOpen();
        QCOMPARE(dialogs->shown.last().text, path("route"));

        QVERIFY(QDir(path("route")).removeRecursively());
        window->onMenuOpen();
        QCOMPARE(dialogs->shown.last().text, home.home());
    }

    // About and the batch windows open centred on the main window, the print window by the same
    // rule (on the small offscreen screen it fills the screen's width).
    void secondaryWindowsOpenOverTheMainWindow()
    {
        window->showNormal();
        window->setGeometry(150, 200, 520, 360);
        QVERIFY(window->openFile(true, path("a.sor")));
        const QPoint centre = window->frameGeometry().center();
        const auto opened = [](const char *className) {
            QWidget *found = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits(className))
                    found = w;
            return found;
        };
        const auto closeIt = [](QWidget *w) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        window->onMenuAbout();
        QWidget *about = opened("About");
        QVERIFY(about);
        QCOMPARE(about->frameGeometry().center(), centre);
        closeIt(about);

        for (const bool autoanalysis : {false, true}) {
            autoanalysis ? window->onMenuBatchAutoAnalysis() : window->onMenuBatchPrint();
            QWidget *batch = opened("BatchPrint");
            QVERIFY(batch);
            QCOMPARE(batch->frameGeometry().center(), centre);
            closeIt(batch);
        }

        window->onMenuPrint();
        QWidget *print = opened("PrintWidget");
        QVERIFY(print);
        const QRect screen = window->screen()->availableGeometry();
        QCOMPARE(print->frameGeometry(),
                 TopLevelWindow::centredRect(print->frameGeometry().size(), window->frameGeometry(), screen));
        QVERIFY(screen.contains(print->frameGeometry().topLeft()));
        closeIt(print);
    }

    // File > Print with an older-format window and a .sor window: the report holds the pages of
    // both, and the .tzk plot is drawn in the colour its window shows it in.
    void printHoldsTheOlderFormatWindowToo()
    {
        QVERIFY(window->openFile(true, path("a.sor")));
        QVERIFY(window->openFile(true, QFINDTESTDATA("../fuzz/seeds/tzkreader/v12-segments.tzk")));
        auto *older = qobject_cast<TZKWindow *>(window->activeChildWindow());
        QVERIFY(older);
        const QColor magenta(200, 0, 200);
        dialogs->colors.enqueue(magenta);
        older->InfoBoxColorButtonClicked();

        window->onMenuPrint();
        PrintWidget *print = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<PrintWidget *>(w))
                print = qobject_cast<PrintWidget *>(w);
        QVERIFY(print);
        QCOMPARE(print->traceBoxes().size(), 2); // the active .tzk window first, ticked
        const int olderPages = print->PageCount();
        QVERIFY(olderPages >= 1);
        using PlotPainting::magentaPixels;
        QVERIFY(magentaPixels(print->pages().first()) > 50);
        print->traceBoxes().at(1)->click();
        QVERIFY(print->PageCount() > olderPages);
        print->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void saveWritesOnlyTheFileThatWasOpened_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow(".sor") << path("a.sor");
        QTest::newRow(".tzk") << QFINDTESTDATA("../fuzz/seeds/tzkreader/v12-segments.tzk");
    }

    // The file lies in a folder that others may write. Saves go on writing it, again and again;
    // but when someone puts a link to another file (one they could not write themselves) or
    // another file in its place, Save writes nothing and says why.
    void saveWritesOnlyTheFileThatWasOpened()
    {
        QFETCH(QString, source);
        QTemporaryDir shared;
        QTemporaryDir elsewhere;
        const QString opened = shared.filePath("t." + QFileInfo(source).suffix());
        const QString secret = elsewhere.filePath("private.txt");
        QVERIFY(QFile::copy(source, opened));
        QVERIFY(FileBytes::put(secret, "private"));
        QVERIFY(window->openFile(true, opened));
        for (int save = 0; save < 2; ++save)
            window->onMenuSave();
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(dialogs->count("message"), 0);

        for (const bool link : {true, false}) {
            // Made beside it and renamed over it, as one replaces a file in one step.
            const QString replacement = opened + ".new";
            QVERIFY(link ? QFile::link(secret, replacement) : FileBytes::put(replacement, "someone else's"));
            QVERIFY(::rename(QFile::encodeName(replacement).constData(),
                             QFile::encodeName(opened).constData()) == 0);
            const int told = dialogs->count("message");
            window->onMenuSave();
            SaveQueue::instance().waitFor(); // the file reaches the disk
            QCOMPARE(FileBytes::readAll(secret), QByteArray("private"));
            if (!link)
                QCOMPARE(FileBytes::readAll(opened), QByteArray("someone else's"));
            QCOMPARE(dialogs->count("message"), told + 1);
            QVERIFY2(dialogs->shown.last().text.contains("it is no longer the file that was opened"),
                     qPrintable(dialogs->shown.last().text));
        }
    }

    // Tile keeps every window inside the work area, however many there are.
    void tileFitsTheArea_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
        QTest::newRow("4") << 4;
        QTest::newRow("6") << 6;
    }
    void tileFitsTheArea()
    {
        QFETCH(int, count);
        window->showNormal();
        window->resize(760, 520);
        for (int i = 0; i < count; ++i)
            QVERIFY(window->openFile(true, path(i % 2 ? "c.sor" : "a.sor")));
        window->command("Tile windows")->primary()->trigger();
        auto *area = window->findChild<QMdiArea *>();
        const QRect work = area->viewport()->rect();
        QCOMPARE(window->width(), 760); // the main window did not grow to make room
        for (QMdiSubWindow *sub : area->subWindowList()) {
            QVERIFY2(work.contains(sub->geometry()), qPrintable(QString("%1x%2 at %3,%4 outside %5x%6")
                                                                    .arg(sub->width())
                                                                    .arg(sub->height())
                                                                    .arg(sub->x())
                                                                    .arg(sub->y())
                                                                    .arg(work.width())
                                                                    .arg(work.height())));
        }
    }

    // A plot is rendered when it is painted, and once: of the windows the command line opens
    // one over another only the one on top renders; a window brought up renders then; tiling
    // shows every window and each renders once more, at its new size.
    void plotsRenderOnceWhenShown()
    {
        constexpr int count = 4;
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << path(i % 2 ? "c.sor" : "a.sor");
        window->HandleArguments(files);
        OVIX_TRY_COMPARE(window->traceWindows().size(), count, 5000);
        const QList<ChildWindow *> windows = window->traceWindows();
        OVIX_TRY_COMPARE(windows.last()->plotView().renderCount(), 1, 5000);
        settle();
        QCOMPARE(renderCounts(windows), QList<int>({0, 0, 0, 1}));

        window->windowListActions().at(0)->trigger();
        OVIX_TRY_COMPARE(windows.first()->plotView().renderCount(), 1, 5000);
        settle();
        QCOMPARE(renderCounts(windows), QList<int>({1, 0, 0, 1}));

        window->command("Tile windows")->primary()->trigger();
        OVIX_TRY_COMPARE(renderCounts(windows), QList<int>({2, 1, 1, 2}), 5000);
        settle();
        QCOMPARE(renderCounts(windows), QList<int>({2, 1, 1, 2}));
        TraceWindowFixture::keepPicture(window.get(), "tiled-windows.png");
    }

    // The status-bar boxes and the event-type box show their longest entry whole in each
    // language, also after a switch at run time and in a window too narrow for its status bar.
    void combosFitTheirEntries()
    {
        QVERIFY(window->openFile(true, path("a.sor")));
        ChildWindow *trace = window->activeChildWindow();
        for (const int language : {LanguageSwitch::Russian, LanguageSwitch::English}) {
            window->onMenuChooseLanguage(language);
            window->showNormal();
            window->resize(640, 480); // narrower than the status bar wants
            QCoreApplication::processEvents();
            for (const char *name : {"cbCursorsMode", "cbMode", "cbEventType"}) {
                auto *box = trace->findChild<QComboBox *>(name);
                QVERIFY2(box, name);
                int longest = 0;
                for (int i = 0; i < box->count(); ++i)
                    longest = qMax(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
                const QString what = QString("%1 in language %2: %3 px for %4 px of text")
                                         .arg(name)
                                         .arg(language)
                                         .arg(box->minimumWidth())
                                         .arg(longest);
                QVERIFY2(box->minimumWidth() >= longest + 16, qPrintable(what)); // text and arrow
                if (box->isVisible())
                    QVERIFY2(box->width() >= box->minimumWidth(), qPrintable(what));
            }
        }
    }

private:
    QString path(const QString &name) const { return files.filePath(name); }
    static QString message(const QStringList &arguments)
    {
        QString text;
        for (const QString &a : arguments)
            text += a + QLatin1Char('"');
        return text;
    }
    void passStartup()
    {
        window->HandleMessage(QString());
        QTest::qWait(500);
    }

    TempSettingsHome home;
    QTemporaryDir files;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
