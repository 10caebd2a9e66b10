/*
 * Drives a real main window from below and above: a scripted device link emits the instrument's
 * signals and records what the window asks of it, while scripted dialogs give the user's answers.
 * A test usually calls detect() to get a measurement trace window, starts a measurement through an
 * action or directly, feeds samples with block(), and ends with MeasurementStopped or lose().
 * Answers must be queued before the step that raises the question. Signals are handled before the
 * emitting call returns, so most checks follow at once; settle() is needed only for what waits on
 * the event loop, such as merged repaints and closing windows.
 */
#include <QtTest>

#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "support/ScriptedDialogs.h"
#include "support/SorFixture.h"
#include "support/TempSettingsHome.h"
#include "windows/ChildWindow.h"
#include "windows/InfoBox.h"
#include "windows/SorTraceItem.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <utility>

// The main window between an instrument and the trace windows: measurement windows for found
// instruments, start and stop, the instrument's reports, its loss, and the action states. A
// scripted device manager stands in for the instrument here; tst_mainwindowmeasuring runs the
// same roads with the simulated instruments.
namespace
{

// A device manager that does what the test says, when it says it.
class ScriptedLink : public DeviceLink
{
public:
    // The arguments of one StartMeasurement() call, kept in call order, so a test can check which
    // kind of measurement and which options the window really asked for.
    struct Start {
        bool automatic = false;
        bool checkFibre = false;
        bool checkQuality = false;
        MeasurementParameters mp;
        bool secondTrace = false;
        bool highResolution = false;
    };

    // State that the window reads back through IsConnected(), IsCalibrated() and GetDeviceInfo().
    // detect() and lose() change connected and type together; calibrated is set by a test directly
    // and survives both.
    bool connected = false;
    bool calibrated = false;
    int type = 0;
    // Records of what the window did. They are not cleared within a test, so the counts are totals
    // since init(), and starts outlives a disconnect, which lets a test send a late block.
    QList<Start> starts;
    int stops = 0;
    int polls = 0;
    int services = 0;
    int shutdowns = 0;
    QList<bool> takeOverAnswers;

    bool isAvailable() const override { return true; }
    void StartPolling() override { ++polls; }
    bool IsConnected() const override { return connected; }
    bool IsCalibrated() const override { return calibrated; }
    UsbProtocol::Identity GetDeviceInfo() const override
    {
        // Type 0 stands for no instrument here, so after lose() the answer no longer names the
        // type that was detected.
        UsbProtocol::Identity identity = identityOf(connected ? type : 0, 1);
        // Differs on purpose from what detect() announces: the signal says high resolution is
        // supported, this answer says it is not. A trace's highResolutionSupported() therefore
        // tells which of the two identities it was prepared from.
        identity.highResolution = false;
        identity.twoWavelengthModule = 0;
        return identity;
    }
    void StartMeasurement(bool automatic, bool checkFibre, bool checkQuality, MeasurementParameters mp,
                          bool secondTrace, bool highResolution) override
    {
        // Only recorded; no block or end report follows by itself. The window stays measuring
        // until the test emits something.
        starts << Start{automatic, checkFibre, checkQuality, mp, secondTrace, highResolution};
    }
    // Counts the request without emitting MeasurementStopped, so a test can look at the state
    // between the stop command and the end report.
    void StopMeasurement() override { ++stops; }
    // Reports success but leaves calibrated as it was, so an instrument that a test declared
    // uncalibrated stays so even after the user has agreed to calibrate.
    bool Calibrate() override { return true; }
    void SendServiceCommand() override { ++services; }
    void Shutdown() override { ++shutdowns; }
    void SearchDevicesTCP() override {}
    void ConnectDeviceTCPSlot(int) override {}
    void ConnectDeviceTCPSlot(QString, ushort) override {}
    void DisconnectDeviceTCPSlot() override {}
    void AnswerTakeOver(bool takeOver, QString, ushort) override { takeOverAnswers << takeOver; }

    // Builds the identity that detect() announces. A wavelength count of 5 also marks the
    // two-wavelength module, so detect(1, 5) gives such an instrument, while the default count of
    // 1 gives one without it.
    static UsbProtocol::Identity identityOf(int deviceType, ushort wavelengthCount)
    {
        UsbProtocol::Identity identity;
        identity.deviceType = deviceType;
        identity.highResolution = true;
        identity.twoWavelengthModule = wavelengthCount == 5 ? 1 : 0;
        identity.wavelength = 1310;
        identity.wavelengthCount = wavelengthCount;
        identity.serial = QStringLiteral("4021");
        identity.name = QStringLiteral("Sim-OTDR");
        identity.model = QStringLiteral("Tx1");
        return identity;
    }
    void detect(int deviceType, ushort wavelengthCount = 1)
    {
        // The state is set before the signal: the window may call IsConnected() or GetDeviceInfo()
        // while handling it and must get answers that agree with the announcement. lose() keeps
        // the same order.
        connected = true;
        type = deviceType;
        emit DeviceDetected(identityOf(deviceType, wavelengthCount));
    }
    void lose()
    {
        connected = false;
        type = 0;
        emit DeviceDisconnected();
    }
    // Sends one block of 3000 samples rising by one from level, so the first displayed point
    // identifies the block a trace took: block(7000) runs from 7000 to 9999. It needs at least one
    // recorded start, because the parameters are those of the last one. A wave of 0 names no
    // wavelength.
    void block(quint16 level, short wave = 0, int percent = -1)
    {
        QVector<quint16> levels(3000);
        for (int i = 0; i < levels.size(); ++i)
            levels[i] = quint16(level + i);
        emit ChangeProgress(MeasuredBlock{levels, levels.size(), levels.first(), levels.last(),
                                          starts.last().mp, -1, percent, wave});
    }
};

// Scripted answers, and something that happens while a question is open.
class DialogsWithInterlude : public ScriptedDialogs
{
public:
    // Runs once, inside the next question. It is a way to have the instrument vanish while the
    // window is still waiting for the user.
    std::function<void()> duringQuestion;

    QMessageBox::StandardButton question(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                         const QString &text, QMessageBox::StandardButtons offered,
                                         QMessageBox::StandardButton defaultButton) override
    {
        // The base class records the question and takes the queued answer first; the interlude
        // runs after that. The question is thus entered in shown ahead of any message the
        // interlude causes, and the caller gets its answer with the world already changed.
        const QMessageBox::StandardButton answer =
            ScriptedDialogs::question(parent, icon, title, text, offered, defaultButton);
        // The member is emptied before the function runs, so a further question raised from inside
        // the interlude does not start it again.
        if (duringQuestion)
            std::exchange(duringQuestion, nullptr)();
        return answer;
    }
};

} // namespace

// Every test row gets its own settings home, dialogs, link and window from init(), and cleanup()
// takes them down again, so counters and window numbering start afresh each time.
class TestMainWindowInstrument : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsHome> home;
    std::unique_ptr<ProgramSettings> spareSettings; ///< for traces the test makes itself
    std::unique_ptr<DialogsWithInterlude> dialogs;
    std::unique_ptr<MainWindow> window;
    // Borrowed: the link is handed over to the window in init(), so this pointer must not be used
    // once the window has been destroyed.
    ScriptedLink *link = nullptr;

    // The raw reference for direct calls such as startMeasurement(false), which bypass the action.
    // The actions themselves are looked up by their English command text, and a text without a
    // command would be dereferenced as null.
    MainWindow &w() { return *window; }
    CommandAction &action(const char *text) { return *window->command(QString::fromLatin1(text)); }
    bool enabled(const char *text) { return action(text).isEnabled(); }
    QMdiArea *area() { return window->findChild<QMdiArea *>(); }
    int windowCount() { return area()->subWindowList().size(); }

    /// A .sor file in the test's home; empty when it could not be written.
    QString writeSorFile(const QString &name)
    {
        // The file closes when the function returns, so its bytes are complete on disk by the time
        // the caller opens the path.
        const QString path = QDir(home->home()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(SorFixture::standardFile()) < 0)
            return QString();
        return path;
    }

    /// A .sor window with one file trace, the active one.
    ChildWindow *openFileWindow()
    {
        // Gives null when either the writing or the opening failed; callers check this before they
        // use the window. The true passed to openFile() asks for a window of its own, whereas
        // false adds to the present one, as the test with nine files does.
        const QString path = writeSorFile(QStringLiteral("file.sor"));
        return !path.isEmpty() && window->openFile(true, path) ? window->activeChildWindow() : nullptr;
    }

    // The user's way to start, through the action. Since the same command stops a running
    // measurement, calling this twice would start and then stop.
    void startMeasurement() { action("Start measurement").primary()->trigger(); }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Shown &s : dialogs->shown)
            texts << s.text;
        return texts;
    }

    // Runs the event loop for two repaint frames, long enough for a pending merged repaint to be
    // painted and for windows or traces marked for later deletion to go.
    void settle() { QTest::qWait(2 * ChildWindow::blockFrameMs); }

    /// A 1550 nm trace of the instrument's, added to window as the measurement's second wavelength.
    Sorfile *addSecondWavelength(ChildWindow &window)
    {
        // The parameter hides the member of the same name, so the trace goes to the given trace
        // window and not to the main window. The window takes it over: closing the measurement
        // trace deletes this one too, so the returned pointer is good only until then.
        auto *second = new Sorfile(spareSettings.get(), true);
        second->initNewMeasurement(1, 0, 0, 1, 1550, 5, {}, QStringLiteral("4021"),
                                   QStringLiteral("Sim-OTDR"), QStringLiteral("Tx1"), 0, spareSettings.get());
        window.addTrace(second, false, TraceSecondWavelength);
        return second;
    }

private slots:
    void initTestCase()
    {
        // Done once, before init() builds the first main window.
        ResourceBundle::registerAll();
        CrossThreadTypes::registerAll();
    }

    void init()
    {
        // Comes first so that the settings objects and the window created below find the temporary
        // home in place. The dialogs, too, exist before the window that may ask something.
        home = std::make_unique<TempSettingsHome>();
        spareSettings = std::make_unique<ProgramSettings>();
        dialogs = std::make_unique<DialogsWithInterlude>();
        auto scripted = std::make_unique<ScriptedLink>();
        // Taken before the move: afterwards the unique_ptr is empty and this is the test's only
        // access to the link.
        link = scripted.get();
        window = std::make_unique<MainWindow>(nullptr, SettingsAccess::ReadWrite, std::move(scripted));
        window->resize(1000, 700);
        window->show();
    }

    void cleanup()
    {
        // Reverse order of creation: the window goes while the dialogs, the settings used by extra
        // traces and the temporary home still exist. It also destroys the link, so link dangles
        // until the next init().
        window.reset();
        dialogs.reset();
        spareSettings.reset();
        home.reset();
    }

    void actionStatesFollowTheInstrument_data()
    {
        // The column automatic picks which of the two commands the test runs; it does not say that
        // the other is unavailable, as both are expected to be enabled for every type once an
        // instrument is there.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<bool>("calibration");
        QTest::newRow("type 1, measurement") << 1 << false << true << true;
        QTest::newRow("type 2, automeasurement") << 2 << true << true << false;
        QTest::newRow("type 3") << 3 << false << false << false;
        QTest::newRow("type 4") << 4 << true << false << false;
        QTest::newRow("network") << 5 << false << false << false;
    }

    void actionStatesFollowTheInstrument()
    {
        QFETCH(int, type);
        QFETCH(bool, automatic);
        QFETCH(bool, checks);
        QFETCH(bool, calibration);
        // Before any instrument is found nothing can be started, and building the window has
        // already begun one search.
        QVERIFY(!enabled("Connect") && !enabled("Start measurement") && !enabled("Start automeasurement"));
        QCOMPARE(link->polls, 1);

        link->detect(type);
        QVERIFY(w().measurementTraceWindow());
        QCOMPARE(windowCount(), 1);
        QCOMPARE(dialogs->shown.size(), 0); // no window to offer
        for (const char *a : {"Connect", "Start measurement", "Start automeasurement"})
            QVERIFY2(enabled(a), a);
        QCOMPARE(enabled("Check active fiber"), checks);
        QCOMPARE(enabled("Check connection quality"), checks);
        QCOMPARE(action("Device Calibration").isVisible(), calibration);

        // Measuring: the running kind is its own stop command, the other kind waits.
        CommandAction &running = action(automatic ? "Start automeasurement" : "Start measurement");
        CommandAction &other = action(automatic ? "Start measurement" : "Start automeasurement");
        running.primary()->trigger();
        QVERIFY(w().isMeasuring());
        QCOMPARE(link->starts.size(), 1);
        QCOMPARE(link->starts[0].automatic, automatic);
        QVERIFY(running.isChecked() && running.isEnabled());
        QVERIFY(!other.isEnabled());
        QVERIFY(w().measurementTraceWindow()->isMeasuring());
        QVERIFY(!enabled("Save")); // the measurement window is active and measuring

        // Stopping: all four wait for the end report.
        running.primary()->trigger();
        // The request has gone out once, but the window still counts as measuring. Both commands
        // stay disabled so that a further click can neither send another stop nor begin a start
        // ahead of the end report.
        QCOMPARE(link->stops, 1);
        QVERIFY(!running.isEnabled() && !other.isEnabled());
        QVERIFY(w().isMeasuring());

        emit link->MeasurementStopped();
        QVERIFY(!w().isMeasuring());
        QVERIFY(running.isEnabled() && other.isEnabled());
        QVERIFY(!running.isChecked() && !other.isChecked());
        QVERIFY(!w().measurementTraceWindow()->isMeasuring());

        // Lost: nothing to connect to or start, the search starts again.
        link->lose();
        for (const char *a : {"Connect", "Start measurement", "Start automeasurement", "Check active fiber",
                              "Check connection quality"})
            QVERIFY2(!enabled(a), a);
        QVERIFY(!action("Device Calibration").isVisible());
        // One search from the beginning and one for the loss. No block was received in this test,
        // so the measurement window goes with the instrument instead of staying as a file trace.
        QCOMPARE(link->polls, 2);
        QCOMPARE(shownTexts(), QStringList{"Device disconnected"});
        QVERIFY(!w().measurementTraceWindow());
    }

    void measuringEndsByEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("stop") << "stop";
        QTest::newRow("failure") << "failure";
        QTest::newRow("disconnect") << "disconnect";
        QTest::newRow("disconnect, then a late end report") << "late end";
        QTest::newRow("window closed") << "window closed";
        QTest::newRow("measurement trace closed") << "trace closed";
    }

    void measuringEndsByEveryRoad()
    {
        QFETCH(QString, road);
        link->detect(1);
        // Guarded, because some roads destroy the window; the later check of its state is made
        // only if it still exists.
        QPointer<ChildWindow> measuring = w().measurementTraceWindow();
        w().startMeasurement(false);
        link->block(5000);
        QVERIFY(w().isMeasuring());

        if (road == "stop") {
            // While a measurement runs, the same call means stop. The link emits nothing on its
            // own, so the end report has to follow by hand.
            w().startMeasurement(false);
            emit link->MeasurementStopped();
        } else if (road == "failure") {
            emit link->MeasurementStopped(); // the instrument ended it
        } else if (road == "disconnect" || road == "late end") {
            link->lose();
            // The loss has already ended the measurement, so this second end must change nothing.
            if (road == "late end")
                emit link->MeasurementStopped();
        } else {
            // Two questions are expected on these roads, in this order: whether to stop the
            // running measurement, then whether to save the trace that has received a block.
            dialogs->buttons << QMessageBox::Ok << QMessageBox::No; // stop it; do not save
            if (road == "window closed")
                QVERIFY(measuring->close());
            else
                QVERIFY(measuring->closeTrace(measuring->measurementTraceDocument(), false));
            QCOMPARE(link->stops, 1);
            QVERIFY(!w().measurementTraceWindow());
            // Stopping: no start until the end is reported.
            QVERIFY(!enabled("Start measurement") && !enabled("Start automeasurement"));
            emit link->MeasurementStopped();
        }
        QVERIFY(!w().isMeasuring());
        // Stop, failure and closing leave the instrument connected, so the commands must come
        // back; after a loss they must stay off. The link's own flag gives the right expectation
        // for every road.
        const bool connected = link->connected;
        QCOMPARE(enabled("Start measurement"), connected);
        QCOMPARE(enabled("Start automeasurement"), connected);
        QCOMPARE(enabled("Connect"), connected);
        QVERIFY(!action("Start measurement").isChecked());
        if (measuring)
            QVERIFY(!measuring->isMeasuring());
        settle();

        // Whatever ended it, the next instrument measures again from a clean state.
        dialogs->buttons << QMessageBox::Yes;
        link->detect(1);
        w().startMeasurement(false);
        QVERIFY(w().isMeasuring());
        QVERIFY(action("Start measurement").isChecked());
    }

    void startWithoutWindowPreparesOne()
    {
        link->detect(3);
        QPointer<ChildWindow> first = w().measurementTraceWindow();
        dialogs->buttons << QMessageBox::No; // the empty trace: no save
        QVERIFY(first->closeTrace(first->measurementTraceDocument(), false));
        settle();
        // The instrument is still connected but has no window. Starting must remain possible; the
        // fibre check is off because type 3 does not offer it.
        QVERIFY(!w().measurementTraceWindow());
        QVERIFY(enabled("Connect") && enabled("Start measurement"));
        QVERIFY(!enabled("Check active fiber"));

        action("Start measurement").primary()->trigger();
        ChildWindow *second = w().measurementTraceWindow();
        QVERIFY(second);
        QVERIFY(first.isNull()); // the emptied window closed
        QVERIFY(w().isMeasuring());
        QCOMPARE(link->starts.size(), 1);
        // The number goes on from the trace prepared at detection, although that one has been
        // closed: the second trace prepared by this main window is number 2.
        QCOMPARE(second->measurementTraceDocument()->fileName(), QStringLiteral("New measurement2"));
        // Prepared from the identity the device manager keeps: high resolution not supported.
        QVERIFY(!second->measurementTraceDocument()->highResolutionSupported());
    }

    void newWindowQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loseDuringQuestion");
        QTest::newRow("No: into the current window") << int(QMessageBox::No) << false;
        QTest::newRow("Yes: a new window") << int(QMessageBox::Yes) << false;
        QTest::newRow("No, but the instrument went meanwhile") << int(QMessageBox::No) << true;
        QTest::newRow("Yes, but the instrument went meanwhile") << int(QMessageBox::Yes) << true;
    }

    void newWindowQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, loseDuringQuestion);
        ChildWindow *fileWindow = openFileWindow();
        QVERIFY(fileWindow);
        Sorfile *fileTrace = fileWindow->traceList().first();
        dialogs->buttons << QMessageBox::StandardButton(answer);
        // The loss is signalled from within the handling of DeviceDetected, so the window gets its
        // answer for an instrument that no longer exists. Both answers must then lead to the same
        // result: nothing is added anywhere.
        if (loseDuringQuestion) // found, then gone before the user answers
            dialogs->duringQuestion = [this] { link->lose(); };
        link->detect(1);
        // The first entry is used because in the rows with a loss the disconnect message may be
        // recorded behind the question.
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("Connecting device"));
        QCOMPARE(dialogs->shown.first().text, QStringLiteral("Do you want to create new window?"));
        settle();

        if (loseDuringQuestion) {
            QVERIFY(!w().measurementTraceWindow());
            QCOMPARE(windowCount(), 1);
            // Comparing the whole list shows that no measurement trace was put in and that the
            // file trace is still the same object.
            QCOMPARE(fileWindow->traceList(), QList<Sorfile *>{fileTrace});
            QVERIFY(!enabled("Connect") && !enabled("Start measurement"));
            w().startMeasurement(false); // the Return key's road: nothing starts
            QVERIFY(link->starts.isEmpty());
            QCOMPARE(windowCount(), 1);
            return;
        }
        if (answer == QMessageBox::No) {
            // With No the measurement joins the file trace, so the window holds two traces and
            // becomes the measurement window; with Yes the file window is left as it was and a
            // second one opens.
            QCOMPARE(w().measurementTraceWindow(), fileWindow);
            QCOMPARE(fileWindow->traceList().size(), 2);
            QCOMPARE(windowCount(), 1);
            QVERIFY(fileWindow->measurementTraceDocument()->isMeasurement());
        } else {
            QVERIFY(w().measurementTraceWindow() != fileWindow);
            QCOMPARE(windowCount(), 2);
            QCOMPARE(fileWindow->traceList(), QList<Sorfile *>{fileTrace});
        }
    }

    void aFileTraceAddedBesideTheMeasurementIsNoMeasurement()
    {
        link->detect(1, 5);
        ChildWindow *measuring = w().measurementTraceWindow();
        Sorfile *first = measuring->measurementTraceDocument();
        Sorfile *second = addSecondWavelength(*measuring);

        // The answer for the file dialog that Add trace opens; it must be queued before the action
        // is triggered.
        dialogs->fileNames << writeSorFile(QStringLiteral("beside.sor"));
        action("Add trace").primary()->trigger();
        QCOMPARE(measuring->traceCount(), 3);
        Sorfile *fromFile = measuring->traceList().last();
        // A copy taken before measuring, to be compared with the points after both blocks have
        // arrived.
        const QVector<quint16> filePoints = fromFile->displayedPoints();
        QCOMPARE(measuring->measurementTraceDocument(), first);
        QCOMPARE(measuring->secondTraceDocument(), second);
        // Three traces are in the window, but only one counts as a file trace: the measurement and
        // its second wavelength are left out of this count.
        QCOMPARE(measuring->actionStates().fileTraceCount, 1);
        QCOMPARE(measuring->item(fromFile)->role(), TraceFromFile);

        // The blocks of both wavelengths go to the pair; the file trace keeps its name and samples.
        startMeasurement();
        link->block(11000, 1310);
        link->block(22000, 1550);
        emit link->MeasurementStopped();
        QCOMPARE(first->displayedPoints().first(), quint16(11000));
        QCOMPARE(second->displayedPoints().first(), quint16(22000));
        QCOMPARE(fromFile->displayedPoints(), filePoints);
        QCOMPARE(fromFile->fileName(), QStringLiteral("beside.sor"));
        QVERIFY(!fromFile->isModified());
    }

    void closingTheMeasurementTakesItsSecondWavelength()
    {
        ChildWindow *fileWindow = openFileWindow();
        QVERIFY(fileWindow);
        Sorfile *fromFile = fileWindow->traceList().first();
        // Puts all three traces into one window, so that closing the measurement has to remove two
        // of them and spare the third.
        dialogs->buttons << QMessageBox::No; // into the file trace's window
        link->detect(1, 5);
        QCOMPARE(w().measurementTraceWindow(), fileWindow);
        Sorfile *first = fileWindow->measurementTraceDocument();
        Sorfile *second = addSecondWavelength(*fileWindow);
        // Watches for deletion. Once the measurement is closed the plain pointer second may no
        // longer be followed.
        QPointer<Sorfile> secondLeft(second);
        startMeasurement();
        link->block(11000, 1310);
        link->block(22000, 1550);
        emit link->MeasurementStopped();

        // The measurement trace made active through its box, then File > Close trace.
        QRadioButton *reference = fileWindow->infoBox(first)->findChild<QRadioButton *>();
        QVERIFY(reference);
        // Close trace works on the active trace, so without this click it could close another one
        // than the measurement.
        reference->click();
        QCOMPARE(fileWindow->activeTraceDocument(), first);
        dialogs->buttons << QMessageBox::No; // the measurement is not saved
        action("Close trace").primary()->trigger();
        // Gone without settle(): the second wavelength is deleted within the close command itself,
        // and a single save answer served for the pair.
        QVERIFY(secondLeft.isNull());
        QCOMPARE(fileWindow->traceList(), QList<Sorfile *>{fromFile});
        QVERIFY(!fileWindow->measurementTraceDocument());
        QVERIFY(!fileWindow->secondTraceDocument());
        QCOMPARE(fileWindow->actionStates().fileTraceCount, 1);
        QCOMPARE(fileWindow->activeTraceDocument(), fromFile);
        QVERIFY(!w().measurementTraceWindow());
    }

    void aLostMeasurementStaysAsAFileTrace()
    {
        // Nine file traces and the measurement: the window is full.
        ChildWindow *fileWindow = openFileWindow();
        QVERIFY(fileWindow);
        // Eight more files go into the same window, from file2.sor to file9.sor, which with the
        // first makes nine.
        for (int k = 2; k <= 9; ++k)
            QVERIFY(w().openFile(false, writeSorFile(QStringLiteral("file%1.sor").arg(k))));
        QCOMPARE(fileWindow->traceCount(), 9);
        dialogs->buttons << QMessageBox::No; // into the file traces' window
        link->detect(1);
        QCOMPARE(w().measurementTraceWindow(), fileWindow);
        Sorfile *measured = fileWindow->measurementTraceDocument();
        // Ten traces are held but nine are counted, because the measurement is not a file trace
        // yet. After the loss it becomes one, and the count rises to ten with no trace added.
        QCOMPARE(fileWindow->actionStates().fileTraceCount, 9);
        startMeasurement();
        // One block decides the outcome: a trace with samples is kept when the instrument goes, an
        // empty one is removed.
        link->block(7000);
        link->lose();
        emit link->MeasurementStopped();
        settle();

        // Ten ordinary traces: no room for another file.
        QCOMPARE(fileWindow->traceCount(), 10);
        QVERIFY(!fileWindow->measurementTraceDocument());
        QCOMPARE(fileWindow->item(measured)->role(), TraceFromFile);
        QCOMPARE(fileWindow->actionStates().fileTraceCount, 10);
        QVERIFY(!enabled("Add trace"));

        // Closing a file trace counts the kept measurement still.
        action("Close trace").primary()->trigger();
        QCOMPARE(fileWindow->traceCount(), 9);
        QVERIFY(fileWindow->holdsTrace(measured));
        QCOMPARE(fileWindow->actionStates().fileTraceCount, 9);
        QVERIFY(enabled("Add trace"));
    }

    void lostBeforeAnyBlockLeavesNothing_data()
    {
        QTest::addColumn<bool>("ownWindow");
        QTest::addColumn<bool>("editedParameters");
        QTest::newRow("own window") << true << false;
        QTest::newRow("own window, texts entered") << true << true;
        QTest::newRow("beside a file trace") << false << false;
        QTest::newRow("beside a file trace, texts entered") << false << true;
    }

    void lostBeforeAnyBlockLeavesNothing()
    {
        QFETCH(bool, ownWindow);
        QFETCH(bool, editedParameters);
        ChildWindow *fileWindow = ownWindow ? nullptr : openFileWindow();
        if (!ownWindow)
            dialogs->buttons << QMessageBox::No; // into the file trace's window
        link->detect(1);
        QPointer<ChildWindow> measuring = w().measurementTraceWindow();
        // Both pointers are guarded, since the trace is expected to be deleted and, in the rows
        // with its own window, the window as well.
        QPointer<Sorfile> trace = measuring->measurementTraceDocument();
        // A modified trace would normally be a reason to ask about saving. Without samples there
        // is nothing worth keeping, so the loss must remove it silently in this case too.
        if (editedParameters)
            trace->setModified(); // as a cable name typed into the parameters window does
        w().startMeasurement(false);
        // Drops the new-window question recorded during detection, so that the comparison below
        // sees only what the loss itself caused.
        dialogs->shown.clear();

        link->lose();
        emit link->MeasurementStopped();
        settle();
        QCOMPARE(shownTexts(), QStringList{"Device disconnected"}); // and no save question
        QVERIFY(trace.isNull());
        QVERIFY(!w().isMeasuring());
        if (ownWindow) {
            // The window was made for the measurement alone, so it closes together with its empty
            // trace. A window shared with a file trace stays, and that trace is untouched.
            QCOMPARE(windowCount(), 0);
        } else {
            QCOMPARE(windowCount(), 1);
            QCOMPARE(fileWindow->traceList().size(), 1);
            QVERIFY(!fileWindow->traceList().first()->isModified());
            QVERIFY(!fileWindow->isMeasuring());
        }
    }

    void lostAfterBlocksKeepsTheTrace()
    {
        link->detect(1);
        ChildWindow *measuring = w().measurementTraceWindow();
        Sorfile *trace = measuring->measurementTraceDocument();
        w().startMeasurement(false);
        link->block(7000);
        link->lose();
        QCOMPARE(measuring->traceList(), QList<Sorfile *>{trace});
        // The same object stays in the window and only changes its kind, from a measurement to an
        // ordinary trace.
        QVERIFY(!trace->isMeasurement());
        QVERIFY(trace->hasData());
        QCOMPARE(trace->displayedPoints().first(), quint16(7000));
        link->block(9000); // a late block has nowhere to go
        QCOMPARE(trace->displayedPoints().first(), quint16(7000));
    }

    void secondWavelengthBlocksFindTheirTrace()
    {
        link->detect(1, 5);
        ChildWindow *measuring = w().measurementTraceWindow();
        Sorfile *first = measuring->measurementTraceDocument();
        Sorfile *second = addSecondWavelength(*measuring);
        w().startMeasurement(false);
        // Read from the recorded start: with a second wavelength in the window the instrument is
        // asked for both.
        QVERIFY(link->starts.last().secondTrace);

        link->block(11000, 1310);
        link->block(22000, 1550);
        // A block that names no wavelength belongs to the first trace. Its points therefore begin
        // at 12000 instead of 11000, while the second trace keeps 22000.
        link->block(12000, 0);
        QCOMPARE(first->displayedPoints().first(), quint16(12000));
        QCOMPARE(second->displayedPoints().first(), quint16(22000));
        // All three blocks carry the parameters of the same start, so the differing indexes show
        // that each trace holds to its own wavelength and does not take over the block's.
        QCOMPARE(second->measurementParameters().wavelengthIndex, quint8(1));
        QCOMPARE(first->measurementParameters().wavelengthIndex, quint8(0));
        emit link->MeasurementStopped();
        QVERIFY(!measuring->isMeasuring());
    }

    void blockRepaintsAreMergedIntoFrames()
    {
        link->detect(2);
        ChildWindow *measuring = w().measurementTraceWindow();
        w().startMeasurement(false);
        // Lets any repaint left from detection or starting pass before the count is read, so the
        // differences below come from the blocks alone.
        settle();
        const int before = measuring->blockRepaintCount();
        // The event loop does not run between these calls, so all 40 blocks fall into one frame.
        // The last one begins at 3000 + 39 = 3039, and that is what the single repaint must show.
        for (int i = 0; i < 40; ++i)
            link->block(quint16(3000 + i));
        QCOMPARE(measuring->blockRepaintCount(), before); // none yet: the frame has not come
        settle();
        QCOMPARE(measuring->blockRepaintCount(), before + 1);
        QCOMPARE(measuring->measurementTraceDocument()->displayedPoints().first(), quint16(3039));
        // The end does not wait for the frame: it paints what came, then analyses.
        link->block(4000);
        emit link->MeasurementStopped();
        // Counted without settle(): one repaint for the merged frame and one made by the end
        // report for the block at 4000.
        QCOMPARE(measuring->blockRepaintCount(), before + 2);
    }

    void reportsReachTheUser()
    {
        link->detect(1);
        ChildWindow *measuring = w().measurementTraceWindow();
        w().startMeasurement(false);

        // A negative value hides the display, while 0 is a proper value that shows it. The order
        // 1, -1, 0 makes each step change the state.
        emit link->FiberQualitySignal(1);
        QVERIFY(measuring->isConnectionQualityShown());
        emit link->FiberQualitySignal(-1);
        QVERIFY(!measuring->isConnectionQualityShown());
        emit link->FiberQualitySignal(0);
        QVERIFY(measuring->isConnectionQualityShown());

        emit link->FiberIsActive();
        emit link->WarningMessage(QStringLiteral("Error"), QStringLiteral("<b>not bold</b>"));
        // The three quality reports opened no dialog. Only the active fibre and the warning did,
        // and the warning's title and text arrive unchanged.
        QCOMPARE(dialogs->shown.size(), 2);
        QCOMPARE(dialogs->shown[0].title, QStringLiteral("Warning!"));
        QCOMPARE(dialogs->shown[0].text, QStringLiteral("Fiber is active!"));
        QCOMPARE(dialogs->shown[0].icon, QMessageBox::Warning);
        QCOMPARE(dialogs->shown[1].title, QStringLiteral("Error"));
        QCOMPARE(dialogs->shown[1].text, QStringLiteral("<b>not bold</b>"));

        // The take-over question: the user's answer goes back; no answer keeps the other computer's.
        dialogs->buttons << QMessageBox::Yes << QMessageBox::No;
        // Three questions meet two queued answers: Yes gives true, No gives false, and the third,
        // left unanswered, must also give false.
        for (int i = 0; i < 3; ++i)
            emit link->TakeOverQuestion(QStringLiteral("Перехватить управление?"), QStringLiteral("busy"),
                                        QStringLiteral("127.0.0.1"), 50010);
        QCOMPARE(link->takeOverAnswers, (QList<bool>{true, false, false}));
        QCOMPARE(dialogs->shown.last().kind, QStringLiteral("question"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("Перехватить управление?"));

        // With the measurement window gone the reports are dropped.
        emit link->MeasurementStopped();
        dialogs->buttons << QMessageBox::No;
        measuring->closeTrace(measuring->measurementTraceDocument(), false);
        // Nothing is compared after these two; they must merely pass without a window to receive
        // them. The block still has parameters to carry because the earlier start is on record.
        emit link->FiberQualitySignal(1);
        link->block(100);
    }

    void checkSwitches_data()
    {
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loseDuringQuestion");
        QTest::addColumn<bool>("expected");
        // NoButton marks the row in which no answer is queued, because none may be asked for.
        QTest::newRow("calibrated: no question") << true << int(QMessageBox::NoButton) << false << true;
        QTest::newRow("not calibrated, No") << false << int(QMessageBox::No) << false << false;
        QTest::newRow("not calibrated, Yes") << false << int(QMessageBox::Yes) << false << true;
        QTest::newRow("not calibrated, Yes, instrument gone")
            << false << int(QMessageBox::Yes) << true << false;
    }

    void checkSwitches()
    {
        QFETCH(bool, calibrated);
        QFETCH(int, answer);
        QFETCH(bool, loseDuringQuestion);
        QFETCH(bool, expected);
        // Set before detection, so the window meets an instrument in this state from the start.
        link->calibrated = calibrated;
        link->detect(1);
        if (answer != QMessageBox::NoButton)
            dialogs->buttons << QMessageBox::StandardButton(answer);
        if (loseDuringQuestion)
            dialogs->duringQuestion = [this] { link->lose(); };
        action("Check active fiber").primary()->trigger();
        const int questions = dialogs->count(QStringLiteral("question"));
        // Asked exactly once for an uncalibrated instrument, whatever the answer. An agreed
        // calibration switches the check on, unless the instrument went while the question was
        // open.
        QCOMPARE(questions, calibrated ? 0 : 1);
        if (!calibrated)
            QCOMPARE(dialogs->shown.first().text,
                     QStringLiteral("Device is not calibrated. Do you want to calibrate it?"));
        QCOMPARE(w().checksActiveFiber(), expected);
        // One command can stand behind several actions, and each of them must show the same state.
        // This matters after a refusal, as the click itself has already toggled the action that
        // was triggered.
        for (QAction *a : action("Check active fiber").actions())
            QCOMPARE(a->isChecked(), expected);
        if (loseDuringQuestion)
            return;

        action("Check connection quality").primary()->trigger();
        // No further answer is queued, yet this switch goes on in every row that gets here,
        // including the one in which calibration was refused.
        QVERIFY(w().checksConnectionQuality());
        QVERIFY(action("Check connection quality").isChecked());
        w().startMeasurement(false);
        QCOMPARE(link->starts.last().checkFibre, expected);
        QVERIFY(link->starts.last().checkQuality);
        emit link->MeasurementStopped();

        // Off again; the next start carries that.
        action("Check connection quality").primary()->trigger();
        // Triggering toggles, so the fibre check is clicked only where it is on; in the refused
        // row a click would ask about calibration again.
        if (expected)
            action("Check active fiber").primary()->trigger();
        QVERIFY(!w().checksActiveFiber() && !w().checksConnectionQuality());
        w().startMeasurement(true);
        QVERIFY(!link->starts.last().checkFibre && !link->starts.last().checkQuality);
        QVERIFY(link->starts.last().automatic);
    }

    void serviceKeyAndShutdown()
    {
        link->detect(1);
        // The service command needs Ctrl, Alt and Shift together with B. The second event lacks
        // Shift and must leave the count at 1.
        QKeyEvent service(QEvent::KeyPress, Qt::Key_B,
                          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        w().onKeyPressed(&service, false);
        QCOMPARE(link->services, 1);
        QKeyEvent plainB(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
        w().onKeyPressed(&plainB, false);
        QCOMPARE(link->services, 1);

        // Close-down: the windows' questions first; the links end only when all have gone.
        w().startMeasurement(false);
        // Cancel at the question about the running measurement keeps the main window open and the
        // link working.
        dialogs->buttons << QMessageBox::Cancel;
        QVERIFY(!w().close());
        QCOMPARE(link->shutdowns, 0);
        dialogs->buttons << QMessageBox::Ok << QMessageBox::No;
        QVERIFY(w().close());
        QCOMPARE(link->shutdowns, 1);
        // One stop in total, which shows that the cancelled attempt sent none: the measurement is
        // stopped only once the user has agreed.
        QCOMPARE(link->stops, 1);
    }
};

// Supplies main() with an application object, which the widgets need. The generated code is
// included below because the test class, with its Q_OBJECT, is defined in a source file and not in
// a header.
QTEST_MAIN(TestMainWindowInstrument)
#include "tst_mainwindowinstrument.moc"
