/*
 * Drives a real MainWindow and checks what a measurement leaves behind: trace data, window titles,
 * status text, command states, autosaved files and dialogs. init gives a test row its own settings
 * home, scripted dialogs and port list; makeWindow then builds device and window, and a connectTo
 * overload waits for the measurement window. Reports arrive asynchronously, so the tests spin the
 * event loop until a condition holds or a time limit passes. What a test configures in a
 * simulator, the port list or the dialog queues has to be in place before the step that consults
 * it.
 */
#include <QtTest>

#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "instrument/OvixDevice.h"
#include "platform/SaveQueue.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimNetworkInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "sim/SimSerialPorts.h"
#include "support/FastInstrumentTimings.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "support/TestTime.h"
#include "windows/ChildWindow.h"
#include "windows/DeviceList.h"
#include "windows/DeviceListItem.h"
#include "windows/InfoBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

#if __has_include("instrument/usb/DevCon.h")
// Set when the USB worker header is found. Without it the data functions leave out their serial
// rows, and the tests that measure over USB alone skip themselves.
#define OVIX_HAS_USB_WORKER 1
#endif

// Measuring from the main window with the simulated instruments behind the real device
// manager: a network instrument on loopback (live, averaged, automatic, lost, busy elsewhere,
// light on the fibre) and a USB serial instrument on a pseudo-terminal.
namespace
{

// A ceiling for qWaitFor, not a delay: the wait returns as soon as its condition holds, so a
// generous value costs time when a test fails, not when it passes.
const int Bound =
    TestTime::deadlineMs(8000); ///< ms: every expected report of a short exchange comes well within this

EthernetTimings fastUdpTimings()
{
    EthernetTimings t = FastInstrumentTimings::ethernetMeasuring(400, 200, 1500);
    t.discoveryLimitMs = 1000;
    return t;
}

UsbTimings fastUsbTimings()
{
    UsbTimings t = FastInstrumentTimings::usb();
    t.workerStopWaitMs = 3000;
    return t;
}

// Index passed to InfoBox::value. The row reads "Search..." while an automatic measurement looks
// for its parameters, and the pulse width once data has come.
constexpr int pulseRow = 8; ///< of an information box

} // namespace

// QtTest runs init and cleanup around each data row, so the members below are rebuilt for every
// row and nothing carries over. The window is not built in init, because some tests must first add
// a serial port that the device is to find.
class TestMainWindowMeasuring : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsHome> home;
    std::unique_ptr<ProgramSettings> spareSettings; ///< for traces the test makes itself
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::shared_ptr<SimSerialPorts> ports;
    std::unique_ptr<MainWindow> window;
    // Borrowed: the main window takes ownership in makeWindow. It is null before makeWindow and
    // dangles once the window is gone, which is why cleanup clears it right after resetting the
    // window.
    OvixDevice *device = nullptr;

    // Dereferences the pointer unchecked, so makeWindow has to run first.
    MainWindow &w() { return *window; }
    QString autosaveFolder() const { return QDir(home->home()).filePath(QStringLiteral("autosave")); }

    // Builds the real device manager on simulated back ends and hands it to a new main window. The
    // setup shares the port list with the test through a shared_ptr, so ports added beforehand are
    // there when the device starts looking.
    void makeWindow()
    {
        OvixDeviceSetup setup;
        setup.usb = fastUsbTimings();
        setup.udp = fastUdpTimings();
        setup.serialPorts = ports;
        setup.hid = std::make_shared<SimHidBackend>();
        auto made = std::make_unique<OvixDevice>(setup);
        // The raw pointer has to be taken before the move on the next line, which leaves made
        // empty.
        device = made.get();
        window = std::make_unique<MainWindow>(nullptr, SettingsAccess::ReadWrite, std::move(made));
        window->resize(1000, 700);
        window->show();
    }

    /// The dock's road: a typed address; the main window prepares the measurement window.
    ChildWindow *connectTo(const SimNetworkInstrument &net)
    {
        // Needs makeWindow to have run. On a timeout the result is null rather than a failed
        // check, so callers verify the pointer before using it.
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        if (!QTest::qWaitFor([&] { return w().measurementTraceWindow() != nullptr; }, Bound))
            return nullptr;
        return w().measurementTraceWindow();
    }

    /// Opens the main window with the serial instrument among its ports; the measurement window
    /// once the instrument is found, or null.
    ChildWindow *connectTo(const SimSerialInstrument &serial)
    {
        // The port goes into the list before the window and its device exist. This overload calls
        // makeWindow itself, unlike the network one, so a caller must not build a window first.
        ports->add(serial);
        makeWindow();
        if (!QTest::qWaitFor([&] { return w().measurementTraceWindow() != nullptr; }, Bound))
            return nullptr;
        return w().measurementTraceWindow();
    }

    // Reads the parameters, changes one field and writes them back, so range, pulse and the others
    // keep their values. The tests use index 0 for live runs and index 1 for averaged ones.
    static void setAveraging(Sorfile *trace, quint8 index)
    {
        MeasurementParameters mp = trace->measurementParameters();
        mp.averagingIndex = index;
        trace->setMeasurementParameters(mp);
    }

    // Waits for the run to end and then drains the save queue, so a caller may look at the
    // autosaved file straight away. The queue is drained after a timeout too; the result still
    // tells whether the measurement ended in time.
    bool measurementEnds(int ms = Bound)
    {
        const bool ended = QTest::qWaitFor([&] { return !w().isMeasuring(); }, ms);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        return ended;
    }

    // Texts come in the order the dialogs appeared, so a test can compare the whole list as well
    // as search it.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Shown &s : dialogs->shown)
            texts << s.text;
        return texts;
    }

    /// A live run in the measurement window, from Start to Stop: it ends with blocks of its own.
    void liveRun(Sorfile *trace)
    {
        // Index 0 makes the run live: it goes on until the menu command is given a second time.
        setAveraging(trace, 0);
        // On a second run the trace still holds the points of the first, so hasData alone would be
        // true at once. Comparing with the earlier points makes the wait last until a block of
        // this run is shown.
        const QVector<quint16> before = trace->displayedPoints();
        w().onMenuMeasurement();
        QVERIFY(w().isMeasuring());
        QVERIFY(
            QTest::qWaitFor([&] { return trace->hasData() && trace->displayedPoints() != before; }, Bound));
        // The same slot starts and stops. A failed QVERIFY in this helper returns from the helper
        // alone, so callers check QTest::currentTestFailed afterwards before they go on.
        w().onMenuMeasurement();
        QVERIFY(measurementEnds());
    }

    /// Autosave of the template off from now on (the window's own settings).
    static void stopAutosaving(Sorfile *trace, const QString &folder)
    {
        // Changes the settings object the trace itself uses, not spareSettings. The first flag
        // after the name is the one that turns autosave on: init passes true there, this call
        // false.
        QVERIFY(trace->settings()
                    ->setTemplate(QStringLiteral("RUN"), false, false, false, false, false, false, folder)
                    .ok);
    }

    // Bare file names without the folder, so they are compared with QFileInfo::fileName and not
    // with a full path.
    QStringList savedFiles() const
    {
        return QDir(autosaveFolder()).entryList({QStringLiteral("*.sor")}, QDir::Files);
    }

    QString windowsMenuText()
    {
        // One string serves both for contains checks and as the message of a failed check.
        QStringList listed;
        for (const QAction *a : w().windowListActions())
            listed << a->text();
        return listed.join(QLatin1Char('|'));
    }

    // Goes through the command's QAction, as a click in the menu would, and fails if the command
    // is missing or disabled. The name stays a const char * so that QVERIFY2 can print it.
    void trigger(const char *command)
    {
        CommandAction *c = w().command(QString::fromLatin1(command));
        QVERIFY2(c && c->isEnabled(), command);
        c->primary()->trigger();
    }

private slots:
    void initTestCase()
    {
        ResourceBundle::registerAll();
        CrossThreadTypes::registerAll();
    }

    // The order matters: the temporary home comes first, because autosaveFolder reads it and the
    // settings objects are meant to live in it. The template is written before spareSettings and
    // before a test builds its window, so that the window finds autosave switched on.
    void init()
    {
        home = std::make_unique<TempSettingsHome>();
        {
            // Every finished measurement is saved by the template, into a folder of the test's.
            ProgramSettings settings;
            QVERIFY(QDir().mkpath(autosaveFolder()));
            QVERIFY(settings
                        .setTemplate(QStringLiteral("RUN"), true, false, false, false, false, false,
                                     autosaveFolder())
                        .ok);
        }
        spareSettings = std::make_unique<ProgramSettings>();
        dialogs = std::make_unique<ScriptedDialogs>();
        ports = std::make_shared<SimSerialPorts>();
    }

    // The window goes first, since it owns the device and may hold a trace that uses
    // spareSettings. The dialogs outlive it, so a question raised while it closes still meets the
    // script, and the home goes last. The port list is simply replaced by the next init.
    void cleanup()
    {
        window.reset();
        device = nullptr;
        dialogs.reset();
        spareSettings.reset();
        home.reset();
    }

    void liveMeasurementGrowsAndStops()
    {
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeWindow();
        ChildWindow *measuring = connectTo(net);
        QVERIFY(measuring);
        QVERIFY(w().command(QStringLiteral("Start measurement"))->isEnabled());
        Sorfile *trace = measuring->measurementTraceDocument();
        setAveraging(trace, 0);
        w().onMenuCheckConnectionQuality(); // the instrument answers "bad"

        w().onMenuMeasurement();
        QVERIFY(w().isMeasuring());
        // A live trace shows each block as it comes: block 2 or a later one (each block's levels
        // are its number above a ramp; a busy machine may show block 3 before the test looks).
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QVector<quint16> shown = trace->displayedPoints();
                // The first level gives the block number: 1002 means block 2. An empty trace gives
                // -1, which fails the first half of the condition, so blockLevels is not asked
                // about it. Comparing the whole trace makes sure the points belong to one block
                // and are not a mixture of two.
                const int block = shown.isEmpty() ? -1 : shown.first() - 1000;
                return block >= 2 && shown == net.blockLevels(block);
            },
            Bound));
        QVERIFY(measuring->isConnectionQualityShown());
        // Painting happens later in the event loop, after the data has changed, so the count is
        // waited for and not read at once.
        QVERIFY(QTest::qWaitFor([&] { return measuring->blockRepaintCount() > 0; }, Bound));
        QCOMPARE(measuring->infoBox(trace)->value(10), QStringLiteral("Live"));

        w().onMenuMeasurement(); // the running kind stops
        // The stop has been asked for but has not finished: until the instrument is done the
        // command is disabled, so a third press cannot start a new run. It comes back enabled and
        // unchecked after the end.
        QVERIFY(!w().command(QStringLiteral("Start measurement"))->isEnabled());
        QVERIFY(measurementEnds());
        QVERIFY(!measuring->isMeasuring());
        QVERIFY(w().command(QStringLiteral("Start measurement"))->isEnabled());
        QVERIFY(!w().command(QStringLiteral("Start measurement"))->isChecked());
        QVERIFY(trace->hasData());
        QVERIFY(QFileInfo::exists(trace->filePath())); // autosaved
        QCOMPARE(dialogs->shown.size(), 0);

        // The window goes by the file's name, in the Windows menu too; the status bar says
        // where the file went until the next measurement starts.
        QCOMPARE(measuring->windowTitle(), trace->fileName());
        QStringList listed;
        for (const QAction *a : w().windowListActions())
            listed << a->text();
        QVERIFY2(listed.contains(trace->fileName()), qPrintable(listed.join('|')));
        const QString said = QStringLiteral("Saved: ") + QDir::toNativeSeparators(trace->filePath());
        QCOMPARE(w().statusText(), said);
        // Keeps the event loop running for a while, to show that no later event wipes the message.
        QTest::qWait(100);
        QCOMPARE(w().statusText(), said);
        w().onMenuMeasurement();
        QVERIFY(w().isMeasuring());
        QCOMPARE(w().statusText(), QString());
        // Stops the second run, so that the test does not leave while the window is still
        // measuring.
        w().onMenuMeasurement();
        QVERIFY(measurementEnds());
    }

    void averagedMeasurementEndsAnalysedAndSaved()
    {
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        net.config().levels = SimNetworkInstrument::Fibre;
        makeWindow();
        ChildWindow *measuring = connectTo(net);
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        setAveraging(trace, 1); // 15 s, the shortest the instrument knows
        // Read after setAveraging, so the copy already carries averaging index 1 and writing it
        // back does not undo it.
        MeasurementParameters mp = trace->measurementParameters();
        mp.rangeIndex = 6; // 20 km, "2.5 m": the whole fibre
        mp.pulseIndex = 3;
        mp.resolutionIndex = 5;
        trace->setMeasurementParameters(mp);

        w().onMenuMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return trace->hasData(); }, Bound));
        // The menu command is not given a second time: an averaged run has to finish on its own.
        // The limit is 30 s because the nominal averaging time of 15 s is longer than what Bound
        // is meant for.
        QVERIFY(measurementEnds(30000)); // by itself
        QVERIFY(!measuring->isMeasuring());
        QCOMPARE(measuring->measurementProgressBar()->value(), 100);
        QVERIFY2(trace->eventCount() >= 2, qPrintable(QString::number(trace->eventCount())));

        // The autosave file holds what the window shows.
        const QStringList saved = QDir(autosaveFolder()).entryList({QStringLiteral("*.sor")}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(QFileInfo(trace->filePath()).fileName(), saved.first());
        QFile file(trace->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A separate document reads the file from disk, so the comparison covers writing and
        // parsing and not just the trace in memory.
        Sorfile reread(nullptr, false);
        QVERIFY(reread.loadSor(file.readAll(), trace->filePath()));
        QCOMPARE(reread.rawPoints(), trace->rawPoints());
        QCOMPARE(reread.eventCount(), trace->eventCount());
        QCOMPARE(dialogs->shown.size(), 0);
    }

    // The user's road: a measurement saved by the template, then, with autosave off, a live
    // measurement stopped by hand. The live trace is a new document: its own name, no file.
    void aRunAfterAnAutosaveIsANewMeasurement_data()
    {
        QTest::addColumn<bool>("network");
        // The flag selects the transport. The body is shared, so both instruments are held to the
        // same naming and saving rules.
        QTest::newRow("network") << true;
#ifdef OVIX_HAS_USB_WORKER
        QTest::newRow("serial type 1") << false;
#endif
    }

    void aRunAfterAnAutosaveIsANewMeasurement()
    {
        QFETCH(bool, network);
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        // Filled in the serial row alone, but declared at this level so that the instrument lives
        // until the end of the test. The network simulator exists in both rows and is left
        // unconnected in the serial one.
        std::unique_ptr<SimSerialInstrument> serial;
        ChildWindow *measuring = nullptr;
        if (network) {
            makeWindow();
            measuring = connectTo(net);
        } else {
            serial = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type1());
            QVERIFY(serial->isValid());
            measuring = connectTo(*serial);
        }
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        QCOMPARE(trace->fileName(), QStringLiteral("New measurement1"));
        liveRun(trace);
        if (QTest::currentTestFailed())
            return;
        // Path and bytes of the first file are kept as a reference: later runs reuse the same
        // trace object, whose path changes, while this file must stay as it is, byte for byte.
        const QString first = trace->filePath();
        QCOMPARE(savedFiles(), QStringList{QFileInfo(first).fileName()});
        const QByteArray firstBytes = FileBytes::readAll(first);
        QVERIFY(!firstBytes.isEmpty());
        QCOMPARE(measuring->windowTitle(), QFileInfo(first).fileName());
        stopAutosaving(trace, autosaveFolder());

        liveRun(trace);
        if (QTest::currentTestFailed())
            return;
        // With autosave off the second run must not inherit the first file's path. An inherited
        // path would let a plain Save overwrite the first measurement. The status text is empty
        // because nothing was saved.
        QVERIFY(trace->isModified());
        QVERIFY(trace->filePath().isEmpty());
        QCOMPARE(trace->fileName(), QStringLiteral("New measurement2"));
        QCOMPARE(measuring->windowTitle(), QStringLiteral("New measurement2"));
        QCOMPARE(measuring->infoBox(trace)->value(0), QStringLiteral("New measurement2"));
        QVERIFY2(windowsMenuText().contains(QStringLiteral("New measurement2")),
                 qPrintable(windowsMenuText()));
        QCOMPARE(w().statusText(), QString());

        // File > Save asks for a name, as Save as does; cancelled, no file changes.
        trigger("Save");
        // No file name was queued, so the scripted save dialog counts as cancelled: it was shown
        // once, and the trace stays modified.
        QCOMPARE(dialogs->count(QStringLiteral("save")), 1);
        QCOMPARE(FileBytes::readAll(first), firstBytes);
        QCOMPARE(savedFiles().size(), 1);
        QVERIFY(trace->isModified());

        // A third run, again autosaved, takes the next free number and never the earlier file.
        QVERIFY(trace->settings()
                    ->setTemplate(QStringLiteral("RUN"), true, false, false, false, false, false,
                                  autosaveFolder())
                    .ok);
        liveRun(trace);
        if (QTest::currentTestFailed())
            return;
        // Two files after three runs: the first and the third. The second was never written.
        QCOMPARE(savedFiles().size(), 2);
        QVERIFY(trace->filePath() != first);
        QCOMPARE(FileBytes::readAll(first), firstBytes);
        QCOMPARE(measuring->windowTitle(), QFileInfo(trace->filePath()).fileName());
    }

    void exitAndCloseAskAboutTheNewMeasurement_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("Exit") << QStringLiteral("Exit");
        QTest::newRow("Close window") << QStringLiteral("Close window");
        QTest::newRow("Close trace") << QStringLiteral("Close trace");
    }

    void exitAndCloseAskAboutTheNewMeasurement()
    {
        QFETCH(QString, gesture);
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeWindow();
        ChildWindow *measuring = connectTo(net);
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        liveRun(trace);
        if (QTest::currentTestFailed())
            return;
        const QString first = trace->filePath();
        const QByteArray firstBytes = FileBytes::readAll(first);
        stopAutosaving(trace, autosaveFolder());
        // The second run is the unsaved one. The first was autosaved, so closing after it alone
        // would have nothing to ask.
        liveRun(trace);
        if (QTest::currentTestFailed())
            return;

        // Yes to the question: the later measurement goes to a file the user names.
        const QString later = QDir(home->home()).filePath(QStringLiteral("later.sor"));
        // Both answers are queued before the command, because the dialogs may open while trigger
        // is still running.
        dialogs->buttons << QMessageBox::Yes;
        dialogs->fileNames << later;
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid for the whole call.
        trigger(gesture.toLatin1().constData());
        QVERIFY(QTest::qWaitFor([&] { return dialogs->count(QStringLiteral("question")) >= 1; }, Bound));
        // The wait accepts one or more questions; this check then rules out that the user was
        // asked twice.
        QCOMPARE(dialogs->count(QStringLiteral("question")), 1);
        QCOMPARE(dialogs->shown.first().text, QStringLiteral("Save changes made to file?\nNew measurement2"));
        QCOMPARE(dialogs->count(QStringLiteral("save")), 1);
        QCOMPARE(FileBytes::readAll(first), firstBytes);
        Sorfile reread(nullptr, false);
        QVERIFY(reread.loadSor(FileBytes::readAll(later), later));
        // Differs from the autosaved file, so it is the later measurement that was written and not
        // a copy of the first.
        QVERIFY(FileBytes::readAll(later) != firstBytes);
    }

    // "Saved: <path>" tells of the autosave of one window: it goes with that window, and when
    // another save begins; another window closing leaves it.
    void savedPathBelongsToItsWindow_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("stays");
        // The first word of the gesture is what is done and the last is the window it is done to;
        // the test takes them apart with startsWith and endsWith. The flag tells whether the
        // status text is still there afterwards.
        QTest::newRow("its window closes") << QStringLiteral("close measuring") << false;
        QTest::newRow("its window saves as") << QStringLiteral("save measuring") << false;
        QTest::newRow("another window saves as") << QStringLiteral("save other") << false;
        QTest::newRow("another window closes") << QStringLiteral("close other") << true;
    }

    void savedPathBelongsToItsWindow()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, stays);
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeWindow();
        ChildWindow *measuring = connectTo(net);
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        liveRun(trace);
        if (QTest::currentTestFailed())
            return;
        const QString path = trace->filePath();
        const QString said = QStringLiteral("Saved: ") + QDir::toNativeSeparators(path);
        QCOMPARE(w().statusText(), said);

        // Another window: the saved file opened anew.
        QVERIFY(w().openFile(true, path));
        ChildWindow *other = w().activeChildWindow();
        QVERIFY(other && other != measuring);
        // Opening a file is not a save, so the message of the measurement window is still shown.
        QCOMPARE(w().statusText(), said);
        if (gesture.endsWith(QLatin1String("measuring"))) {
            w().onMenuWindows(0); // the Windows menu: the measurement window, created first
            QCOMPARE(w().activeChildWindow(), measuring);
        }
        if (gesture.startsWith(QLatin1String("close"))) {
            trigger("Close window");
        } else {
            dialogs->fileNames << QDir(home->home()).filePath(QStringLiteral("copy.sor"));
            trigger("Save as...");
            SaveQueue::instance().waitFor();
            QCOMPARE(dialogs->count(QStringLiteral("save")), 1);
            QVERIFY(QFileInfo::exists(QDir(home->home()).filePath(QStringLiteral("copy.sor"))));
        }
        // Both windows show a trace that is already on disk, so closing either raises no question.
        QCOMPARE(dialogs->count(QStringLiteral("question")), 0);
        QCOMPARE(w().statusText(), stays ? said : QString());
        // There are two trace windows at this point: closing leaves 1, saving under another name
        // leaves 2.
        const int windowsLeft = gesture.startsWith(QLatin1String("close")) ? 1 : 2;
        QVERIFY(QTest::qWaitFor([&] { return w().traceWindows().size() == windowsLeft; }, Bound));
        // Checked again once the window list has settled, since a window that goes later could
        // still change the text.
        QCOMPARE(w().statusText(), stays ? said : QString());
    }

    void automaticMeasurementSearchesThenMeasures()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        config.levels = SimNetworkInstrument::EarlyEdge; // the range steps down
        SimNetworkInstrument net(config);
        makeWindow();
        ChildWindow *measuring = connectTo(net);
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        setAveraging(trace, 0);

        w().onMenuAutomeasurement();
        // While one kind of measurement runs, the command of the other is disabled; the running
        // one is checked and serves as its own stop.
        QVERIFY(!w().command(QStringLiteral("Start measurement"))->isEnabled());
        QVERIFY(w().command(QStringLiteral("Start automeasurement"))->isChecked());
        QCOMPARE(measuring->infoBox(trace)->value(pulseRow),
                 QCoreApplication::translate("InfoBox", "Search..."));
        QVERIFY(QTest::qWaitFor([&] { return trace->hasData(); }, Bound));
        // At least two parameter commands show that the search moved on from its first attempt.
        // The trace must then carry the range of the last command, as that is the one its data was
        // measured with.
        QVERIFY(net.parameterCommands.size() >= 2);
        QCOMPARE(trace->measurementParameters().rangeIndex, net.parameterCommands.last().rangeIndex);
        QCOMPARE(measuring->infoBox(trace)->value(pulseRow), trace->pulseWidthText());

        w().onMenuAutomeasurement();
        QVERIFY(measurementEnds());
        QVERIFY(w().command(QStringLiteral("Start measurement"))->isEnabled());
        QVERIFY(!w().command(QStringLiteral("Start automeasurement"))->isChecked());
    }

    void instrumentLostMidMeasurement()
    {
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeWindow();
        ChildWindow *measuring = connectTo(net);
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        setAveraging(trace, 0);
        w().onMenuMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return trace->hasData(); }, Bound));

        // The instrument falls silent without saying goodbye, so the device has to notice the loss
        // by its own time limits.
        net.setMuted(true);
        QVERIFY(QTest::qWaitFor([&] { return !device->IsConnected(); }, Bound));
        QVERIFY(measurementEnds());
        // Leaves time for a second box to turn up; the exact list below would then fail.
        QTest::qWait(100);
        QCOMPARE(shownTexts(), QStringList{"Device disconnected"});
        QVERIFY(!w().measurementTraceWindow());
        QCOMPARE(measuring->traceList(), QList<Sorfile *>{trace}); // kept, as an ordinary trace
        QVERIFY(!trace->isMeasurement());
        QVERIFY(!measuring->isMeasuring());
        for (const char *a : {"Connect", "Start measurement", "Start automeasurement"})
            QVERIFY2(!w().command(QString::fromLatin1(a))->isEnabled(), a);
        // The device goes on looking for instruments after the loss.
        QVERIFY(device->isPolling());
    }

    void busyInstrumentIsTakenOverWhenTheUserSaysSo_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
    }

    void busyInstrumentIsTakenOverWhenTheUserSaysSo()
    {
        QFETCH(int, answer);
        auto config = SimNetworkInstrument::defaultConfig();
        config.controlledElsewhere = true;
        SimNetworkInstrument net(config);
        makeWindow();
        dialogs->buttons << QMessageBox::StandardButton(answer);
        // connectTo is not used here, because it would wait for a measurement window that the No
        // row must not get.
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        QVERIFY(QTest::qWaitFor([&] { return dialogs->count(QStringLiteral("question")) == 1; }, Bound));
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("Перехватить управление?"));
        if (answer == QMessageBox::Yes) {
            QVERIFY(QTest::qWaitFor([&] { return w().measurementTraceWindow() != nullptr; }, Bound));
            QCOMPARE(net.takeOversReceived, 1);
        } else {
            // Something that must not happen cannot be waited for, so a fixed time passes before
            // the checks.
            QTest::qWait(300);
            QVERIFY(!w().measurementTraceWindow());
            QCOMPARE(net.takeOversReceived, 0);
            QCOMPARE(dialogs->shown.size(), 1); // no warning after a No
        }
    }

    void lightOnTheFibreEndsTheMeasurement()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        config.lightOnFibre = true;
        SimNetworkInstrument net(config);
        makeWindow();
        ChildWindow *measuring = connectTo(net);
        QVERIFY(measuring);
        dialogs->buttons << QMessageBox::Yes; // not calibrated: calibrate, and check
        w().onMenuCheckActiveFiber();
        QVERIFY(w().checksActiveFiber());
        w().onMenuMeasurement();
        // No stop is given: the light found on the fibre ends the run before it brings data.
        QVERIFY(measurementEnds());
        QVERIFY(QTest::qWaitFor([&] { return shownTexts().contains(QStringLiteral("Fiber is active!")); },
                                Bound));
        QVERIFY(!measuring->measurementTraceDocument()->hasData());
        QVERIFY(!measuring->isMeasuring());
        QVERIFY(w().command(QStringLiteral("Start measurement"))->isEnabled());
    }

    void unconfirmedStopIsShownInABox_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("network") << true;
#ifdef OVIX_HAS_USB_WORKER
        QTest::newRow("serial") << false;
#endif
    }

    void unconfirmedStopIsShownInABox()
    {
        QFETCH(bool, network);
        auto config = SimNetworkInstrument::defaultConfig();
        config.answerStop = false;
        SimNetworkInstrument net(config);
        std::unique_ptr<SimSerialInstrument> serial;
        ChildWindow *measuring = nullptr;
        if (network) {
            makeWindow();
            measuring = connectTo(net);
        } else {
            serial = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type2());
            QVERIFY(serial->isValid());
            // The serial counterpart of answerStop = false, set before connecting.
            serial->setNeverAnswer("e");
            measuring = connectTo(*serial);
        }
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        setAveraging(trace, 0);
        w().onMenuMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return trace->hasData(); }, Bound));

        // Serial packets merged by a busy machine may cost a block: told on a second line of the box.
        const QString unconfirmed =
            QStringLiteral("The instrument did not confirm the end of the measurement.");
        // Has to be announced before the stop that causes the warning; QtTest also fails the test
        // if the message does not come. The text is escaped because its full stop would match any
        // character, and the pattern is left open at the end since a second line may follow.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(unconfirmed)));
        w().onMenuMeasurement();
        QVERIFY(measurementEnds());
        QVERIFY(QTest::qWaitFor([&] { return !dialogs->shown.isEmpty(); }, Bound));
        QTest::qWait(100);
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().kind, QStringLiteral("message"));
        // Compares the first line alone, so a box that also reports a lost block still passes.
        QCOMPARE(dialogs->shown.first().text.split(QLatin1Char('\n')).first(), unconfirmed);
        QVERIFY(trace->hasData()); // what was measured stays
        QVERIFY(w().command(QStringLiteral("Start measurement"))->isEnabled());
    }

    // A USB instrument is connected; the user connects a network one from the dock. The USB one
    // is let go with a word why, the network row stays connected, and the dock disconnects it.
    void usbThenNetworkThroughTheDock()
    {
        SimSerialInstrument usb(SimSerialInstrument::type2());
        QVERIFY(usb.isValid());
        // Added before makeWindow, as in the serial connectTo. This test connects without
        // measuring, so it needs no USB worker and is not skipped without one.
        ports->ports.append({usb.node(), usb.deviceType()});
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeWindow();
        QVERIFY(QTest::qWaitFor([&] { return device->deviceType() == 2; }, Bound));
        QVERIFY(QTest::qWaitFor([&] { return w().measurementTraceWindow() != nullptr; }, Bound));

        w().onMenuConnectEthernet();
        auto *dock = w().findChild<DeviceList *>();
        QVERIFY(dock && dock->isVisible());
        dock->findChild<QLineEdit *>(QStringLiteral("tbIP"))->setText(net.address());
        dock->findChild<QLineEdit *>(QStringLiteral("tbPort"))->setText(QString::number(net.port()));
        QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("bConnect")), Qt::LeftButton);
        // The device reports type 2 for the USB instrument and type 5 for the network one, so the
        // change of number shows that the new instrument has taken over.
        QVERIFY(
            QTest::qWaitFor([&] { return device->deviceType() == 5 && dock->items().size() == 1; }, Bound));
        QTest::qWait(100); // a late loss report would come now
        DeviceListItem *row = dock->items().first();
        QVERIFY(row->isConnected());
        QVERIFY(row->isRowEnabled());
        QCOMPARE(device->portName(), QString()); // the USB port is free for others
        const QStringList told = shownTexts();
        QVERIFY2(!told.contains(QStringLiteral("Device disconnected")), qPrintable(told.join('|')));
        QVERIFY(told.contains(
            QStringLiteral("The USB instrument was released: the network instrument takes its place.")));
        QCOMPARE(w().measurementTraceWindow()->measurementTraceDocument()->mainframeId(),
                 net.config().description.name);

        // The connected row disconnects; no take-over question about this very computer.
        const int shownBefore = dialogs->shown.size();
        QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("bConnect")), Qt::LeftButton);
        // Once the network instrument is gone the device may have found the USB one again before
        // the condition is looked at, so either state ends the wait.
        QVERIFY(QTest::qWaitFor([&] { return !device->IsConnected() || device->deviceType() == 2; }, Bound));
        QVERIFY(QTest::qWaitFor([&] { return !row->isConnected(); }, Bound));
        for (int i = shownBefore; i < dialogs->shown.size(); ++i)
            QVERIFY(dialogs->shown[i].kind != QStringLiteral("question"));
        QCOMPARE(net.disconnectsReceived, 1);
    }

    // A type 2 or 3 instrument that does not say who it is: announced by its type, it measures.
    void usbInstrumentWithoutIdentityMeasures_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("type 2") << 2;
        QTest::newRow("type 3") << 3;
    }
    void usbInstrumentWithoutIdentityMeasures()
    {
#ifndef OVIX_HAS_USB_WORKER
        QSKIP("this build has no USB measurement worker yet");
#else
        QFETCH(int, type);
        SimSerialInstrument sim(SimSerialInstrument::ofType(type));
        QVERIFY(sim.isValid());
        // The request left unanswered differs by type. The second byte array gets an explicit
        // length of one.
        sim.setNeverAnswer(type == 2 ? QByteArray("h") : QByteArray("\x04", 1));
        ChildWindow *measuring = connectTo(sim);
        QVERIFY(measuring);
        Sorfile *trace = measuring->measurementTraceDocument();
        // The placeholders stand in the trace when the instrument gives no identity; the
        // measurement below must work regardless.
        QCOMPARE(trace->mainframeId(), QStringLiteral("---"));
        QCOMPARE(trace->mainframeSerial(), QStringLiteral("---"));
        setAveraging(trace, 0);
        w().onMenuMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return trace->hasData(); }, Bound));
        w().onMenuMeasurement();
        QVERIFY(measurementEnds());
        QVERIFY(trace->displayedPoints().size() > 100);
#endif
    }

    void usbTwoWavelengthMeasurement()
    {
#ifndef OVIX_HAS_USB_WORKER
        QSKIP("this build has no USB measurement worker yet");
#else
        auto config = SimSerialInstrument::type1();
        config.wavelengthCount = 2; // with the options reply: the two-wavelength module
        SimSerialInstrument sim(config);
        QVERIFY(sim.isValid());
        ChildWindow *measuring = connectTo(sim);
        QVERIFY(measuring);
        Sorfile *first = measuring->measurementTraceDocument();
        setAveraging(first, 1); // averaged: one wavelength after the other
        // As accepting "1310+1550 nm" in the parameters window does.
        auto *second = new Sorfile(spareSettings.get(), true);
        second->initNewMeasurement(1, 0, 0, 1, 1550, 5, {}, first->mainframeSerial(), first->mainframeId(),
                                   first->moduleId(), 0, spareSettings.get());
        // Both traces start with the same parameters, averaging included. The wavelength index is
        // what has to differ in the end: 0 for the first, 1 for the second.
        second->setMeasurementParameters(first->measurementParameters());
        measuring->addTrace(second, false, TraceSecondWavelength);

        w().onMenuMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return first->hasData(); }, 3 * Bound));
        // The first trace has data while the run is still going on; the longer limit leaves room
        // for the second wavelength to be averaged too.
        QVERIFY(measurementEnds(60000)); // by itself, after the second wavelength
        QVERIFY(second->hasData());
        QCOMPARE(first->measurementParameters().wavelengthIndex, quint8(0));
        QCOMPARE(second->measurementParameters().wavelengthIndex, quint8(1));
        QVERIFY(first->displayedPoints() != second->displayedPoints());
        QVERIFY(!measuring->isMeasuring());
        QVERIFY(first->eventCount() >= 1);
        QVERIFY(second->eventCount() >= 1);
        QVERIFY(w().command(QStringLiteral("Start measurement"))->isEnabled());
#endif
    }
};

// Creates the application object and runs the private slots as tests. The .moc include below is
// needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestMainWindowMeasuring)
#include "tst_mainwindowmeasuring.moc"
