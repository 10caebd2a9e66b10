#include <QtTest>

#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "app/RunningInstance.h"
#include "platform/SingleInstance.h"
#include "printing/BatchPrint.h"
#include "printing/PrintWidget.h"
#include "support/TestPaths.h"
#include "support/TestTime.h"
#include "support/WindowTestEnvironment.h"
#include "support/WrittenTraces.h"

#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QUuid>

#include <functional>
#include <memory>

namespace
{

// Exit codes of tests/helpers/instance_peer.cpp.
constexpr int peerAcknowledged = 0;
constexpr int peerBecameRunningInstance = 2;

/// A later start of the program (tests/helpers/instance_peer.cpp) that offers the empty command
/// line to the running instance: its exit code, -1 when it does not end. This thread's event
/// loop serves the instance's socket meanwhile.
int laterStart()
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(TestPaths::besideTest(QStringLiteral("instance_peer")),
               {QStringLiteral("send"), QStringLiteral("5000")});
    peer.closeWriteChannel();
    QDeadlineTimer deadline(TestTime::deadlineMs(30000));
    while (peer.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return peer.state() == QProcess::NotRunning && peer.exitStatus() == QProcess::NormalExit ? peer.exitCode()
                                                                                             : -1;
}

/// The visible top-level windows of a class.
template <typename T> QList<T *> shown()
{
    QList<T *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
            windows << window;
    }
    return windows;
}

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            names << QString::fromLatin1(w->metaObject()->className());
    }
    return names;
}

template <typename T> T *child(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

// The program ends with its main window: Exit or the window's close button closes the print and
// batch windows with it (asking first while one of them is busy), the event loop ends, and a
// later start no longer hands over to this process but becomes the running instance itself.
// The process here is the program's: the running instance, its main window and the gestures.
class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ResourceBundle::registerAll();
        QVERIFY2(QFileInfo(TestPaths::besideTest("instance_peer")).isExecutable(), "instance_peer not built");
    }

    void init()
    {
        // A key of its own for every test function, inherited by the later starts.
        qputenv("OVIX_INSTANCE_KEY", QUuid::createUuid().toByteArray());
        env = std::make_unique<WindowTestEnvironment>();
        // The batch window starts in the home folder (no folder in the settings yet).
        for (const char *name : {"a.sor", "b.sor"})
            QVERIFY(WrittenTraces::write(home(name), WrittenTraces::file(2000, name[0])));
        instance = std::make_unique<SingleInstance>();
        QVERIFY(!instance->sendMessage(QString(), 1000));
        QVERIFY(instance->isPrimary());
        window = std::make_unique<MainWindow>();
        window->onMenuChooseLanguage(LanguageSwitch::English);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        RunningInstance::serve(*instance, *window);
        QVERIFY(window->openFile(true, home("a.sor")));
    }

    void cleanup()
    {
        // What a failed test leaves open goes before the next one.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != window.get() && (qobject_cast<PrintWidget *>(w) || qobject_cast<BatchPrint *>(w)))
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        instance.reset();
        env.reset();
    }

    // The user's report: Exit (or the close button) with a print or batch window open left that
    // window and the process behind. Now they close with the main window and the event loop ends.
    void exitEndsTheProgramWithItsWindows_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("byCloseButton");
        for (const char *opened : {"Print", "Batch print", "Batch autoanalysis", "batch's print window"}) {
            QTest::addRow("%s, Exit", opened) << QString(opened) << false;
            QTest::addRow("%s, close button", opened) << QString(opened) << true;
        }
    }

    void exitEndsTheProgramWithItsWindows()
    {
        QFETCH(QString, opened);
        QFETCH(bool, byCloseButton);
        QPointer<QWidget> left = open(opened);
        QVERIFY(left);
        QVERIFY(left->isVisible());

        // The event loop of the program, as WindowMain runs it; the gesture comes from within.
        QTimer::singleShot(0, this, [this, byCloseButton] { exitBy(byCloseButton); });
        bool stillRunning = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&] {
            stillRunning = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(TestTime::deadlineMs(10000));
        const int result = QApplication::exec();
        watchdog.stop();

        QVERIFY2(!stillRunning, qPrintable("the program still runs with " + visibleWindows().join(", ")));
        QCOMPARE(result, 0);
        QVERIFY(!window->isVisible());
        QCOMPARE(visibleWindows(), QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!left); // closed, and so deleted
        QTRY_VERIFY(window->traceWindows().isEmpty());
    }

    // After Exit, even with a batch window open a moment ago, a later start finds no instance to
    // hand over to: it becomes the running instance itself (before, it handed its files to the
    // process that had no main window any more, and showed nothing).
    void laterStartAfterExitBecomesTheInstance_data()
    {
        QTest::addColumn<bool>("byCloseButton");
        QTest::newRow("Exit") << false;
        QTest::newRow("close button") << true;
    }

    void laterStartAfterExitBecomesTheInstance()
    {
        QFETCH(bool, byCloseButton);
        QPointer<QWidget> batch = open("Batch autoanalysis");
        QVERIFY(batch);
        QCOMPARE(laterStart(), peerAcknowledged); // the main window is there: the start hands over

        exitBy(byCloseButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(laterStart(), peerBecameRunningInstance);
        QVERIFY(!instance->isPrimary());
    }

    // While a print goes out or a batch runs, Exit asks first (Yes/No, No the default). Yes stops
    // the work (nothing more is printed, opened or reported) and everything closes; No keeps
    // every window open and the work goes on.
    void busyWindowAsksFirst_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("byCloseButton");
        QTest::addColumn<int>("answer");
        for (const char *opened : {"Print", "Batch print", "Batch autoanalysis"}) {
            for (const bool byCloseButton : {false, true}) {
                for (const int answer : {int(QMessageBox::Yes), int(QMessageBox::No)})
                    QTest::addRow("%s, %s, %s", opened, byCloseButton ? "close button" : "Exit",
                                  answer == QMessageBox::Yes ? "Yes" : "No")
                        << QString(opened) << byCloseButton << answer;
            }
        }
    }

    void busyWindowAsksFirst()
    {
        QFETCH(QString, opened);
        QFETCH(bool, byCloseButton);
        QFETCH(int, answer);
        const bool yes = answer == QMessageBox::Yes;
        QPointer<QWidget> busy = open(opened);
        QVERIFY(busy);
        const QString pdf = home("report.pdf");
        bool asked = false;

        if (opened == "Print") {
            auto *print = qobject_cast<PrintWidget *>(busy.data());
            auto *printers = child<QComboBox>(*print, "cbPrinter");
            printers->setCurrentIndex(printers->count() - 1); // "PDF file"
            env->dialogs.fileNames.enqueue(pdf);
            env->dialogs.buttons.enqueue(QMessageBox::StandardButton(answer));
            // While the file dialog of the print is open, the main window is closed.
            env->dialogs.whileNextShown = [this, byCloseButton, print,
                                           &asked](const ScriptedDialogs::Shown &s) {
                QCOMPARE(s.kind, QString("save"));
                QVERIFY(print->isBusy());
                asked = exitWhileBusy(byCloseButton);
            };
            child<QPushButton>(*print, "bPrint")->click();
            QVERIFY(asked);
            QCOMPARE(QFileInfo::exists(pdf), !yes); // Yes: the print does not go out
        } else {
            auto *batch = qobject_cast<BatchPrint *>(busy.data());
            env->dialogs.buttons.enqueue(QMessageBox::StandardButton(answer));
            startBatchAndExitWhileBusy(*batch, byCloseButton, asked);
            QVERIFY(asked);
            if (opened == "Batch print") // Yes: the batch's print window never opens
                QCOMPARE(shown<PrintWidget>().size(), yes ? 0 : 1);
        }

        const int index = exitQuestion();
        QVERIFY(index >= 0);
        const ScriptedDialogs::Shown question = env->dialogs.shown.at(index);
        QCOMPARE(question.text,
                 QString("A print or a batch run is still under way.\n\nStop it and close the program?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::No);

        QCOMPARE(window->isVisible(), !yes);
        QCOMPARE(window->traceWindows().size(), yes ? 0 : 1);
        if (yes) {
            // Stopped: nothing was reported, printed or opened after the question.
            QCOMPARE(env->dialogs.shown.size(), index + 1);
            QCOMPARE(visibleWindows(), QStringList());
            QVERIFY(!instance->isPrimary());
            QCOMPARE(laterStart(), peerBecameRunningInstance);
            return;
        }
        // No: the work went on, the main window stays the one later starts reach.
        if (opened == "Print")
            QVERIFY(busy && busy->isVisible());
        QVERIFY(instance->isPrimary());
        QCOMPARE(laterStart(), peerAcknowledged);
        // Busy no more: the main window closes, and everything with it, without a question.
        exitBy(byCloseButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(env->dialogs.count("question"), batchQuestions(opened) + 1);
        QCOMPARE(visibleWindows(), QStringList());
    }

private:
    QString home(const QString &name) const { return QDir(env->home.home()).filePath(name); }

    /// Opens a window through the main window's command (or, for the batch's print window, a
    /// batch print that opens it) and returns it.
    QWidget *open(const QString &what)
    {
        if (what == "batch's print window") {
            auto *batch = qobject_cast<BatchPrint *>(open("Batch print"));
            if (!batch)
                return nullptr;
            child<QPushButton>(*batch, "bAddAll")->click();
            child<QPushButton>(*batch, "bNext")->click();
            const QList<PrintWidget *> prints = shown<PrintWidget>();
            return prints.size() == 1 && !batch->isVisible() ? prints.first() : nullptr;
        }
        window->command(what)->primary()->trigger();
        if (what == "Print") {
            const QList<PrintWidget *> prints = shown<PrintWidget>();
            return prints.size() == 1 ? prints.first() : nullptr;
        }
        const QList<BatchPrint *> batches = shown<BatchPrint>();
        if (batches.size() != 1 || batches.first()->isAutoanalysisMode() != (what == "Batch autoanalysis"))
            return nullptr;
        return batches.first();
    }

    /// Exit from the File menu, or the window's close button.
    void exitBy(bool byCloseButton)
    {
        if (byCloseButton)
            window->close();
        else
            window->command("Exit")->primary()->trigger();
    }

    /// The gesture while a window is busy; true when the program asked about it.
    bool exitWhileBusy(bool byCloseButton)
    {
        const int questions = env->dialogs.count("question");
        exitBy(byCloseButton);
        return env->dialogs.count("question") == questions + 1;
    }

    /// Runs the batch on the files of the home folder; while its first message is shown (the
    /// summary of an autoanalysis, the files left out of a batch print), the main window is closed.
    void startBatchAndExitWhileBusy(BatchPrint &batch, bool byCloseButton, bool &asked)
    {
        QVERIFY(WrittenTraces::write(home("broken.sor"), "not a trace"));
        batch.RefreshExplorer();
        child<QPushButton>(batch, "bAddAll")->click();
        QCOMPARE(batch.chosenFiles().size(), 3);
        if (batch.isAutoanalysisMode())
            env->dialogs.buttons.prepend(QMessageBox::Yes); // the files may be rewritten
        using Hook = std::function<void(const ScriptedDialogs::Shown &)>;
        QPointer<BatchPrint> watched = &batch;
        const Hook exitAtMessage = [this, byCloseButton, watched, &asked](const ScriptedDialogs::Shown &s) {
            QCOMPARE(s.kind, QString("message"));
            QVERIFY(watched && watched->isBusy());
            asked = exitWhileBusy(byCloseButton);
        };
        // An autoanalysis asks before it rewrites anything; its run comes after the question.
        const Hook afterQuestion = [this, exitAtMessage](const ScriptedDialogs::Shown &) {
            env->dialogs.whileNextShown = exitAtMessage;
        };
        env->dialogs.whileNextShown = batch.isAutoanalysisMode() ? afterQuestion : exitAtMessage;
        child<QPushButton>(batch, "bNext")->click();
    }

    /// Index of the main window's question among the dialogs shown; -1 when it was not asked.
    int exitQuestion() const
    {
        for (int i = 0; i < env->dialogs.shown.size(); ++i) {
            const ScriptedDialogs::Shown &s = env->dialogs.shown.at(i);
            if (s.kind == "question" && s.title == "Exit")
                return i;
        }
        return -1;
    }

    /// Questions the batch itself asks before it runs.
    static int batchQuestions(const QString &opened) { return opened == "Batch autoanalysis" ? 1 : 0; }

    std::unique_ptr<WindowTestEnvironment> env;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
