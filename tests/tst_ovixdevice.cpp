/*
 * Runs the device manager against simulated serial, HID and network instruments and checks its
 * state together with the number and order of its signals. makeDevice builds it on a simulated bus
 * and writes the signals by name into a shared log; a test then starts an action, waits for a name
 * and compares what was recorded. USB measurements go to a fake worker steered by static flags,
 * network ones to the manager's own UDP worker. The flags are reset before each test, and a
 * hanging worker is released before the manager is destroyed.
 */
#include "app/CrossThreadTypes.h"
#include "document/myutils.h"
#include "instrument/OvixDevice.h"
#include "instrument/link/TermiosSerialLink.h"
#include "sim/SimDiscoveryHub.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimNetworkInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "sim/SimSerialPorts.h"
#include "support/DeviceTypeRows.h"
#include "support/FastInstrumentTimings.h"
#include "support/SimUsbBus.h"
#include "support/SimUsbInstrument.h"
#include "support/TestTime.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

// The device manager's life with an instrument: presence watch and loss, calibration, the
// service command, measurements handed to a worker and their reports, shut-down, and the
// network instruments' worker and its reports.
namespace
{

// Also the unit of the quiet waits below: 3 * PollMs gives several ticks in which an unwanted
// repeat would show.
constexpr int PollMs = 100;
const int Bound = TestTime::deadlineMs(5000); ///< ms: every expected report comes well within this

// The stop wait of 1000 ms is tied to the hung-worker test, which expects that number in two log
// messages and counts it twice in its time limit.
UsbTimings fastTimings()
{
    UsbTimings t = FastInstrumentTimings::usb();
    t.pollMs = PollMs;
    t.workerStopWaitMs = 1000;
    t.calibrationReplyMs =
        FastInstrumentTimings::usbSilent().calibrationReplyMs; // waited in full when unconfirmed
    return t;
}

// A stand-in for the USB measurement worker: it uses the port it is given, reports a block
// now and then and ends with one Stopped when asked to stop (or, when told to hang, only when
// released).
class FakeWorker : public UsbMeasurementWorker
{
public:
    // The flags are static because the manager makes the worker itself, through the factory, and a
    // test must set them before the object exists. They are atomic because Start() blocks in its
    // loops while the test thread changes them.
    static std::atomic<int> made;
    static std::atomic<bool> hang;
    static std::atomic<bool> release;
    static std::atomic<bool> loseDevice;
    // Not guarded: Init() fills it before Start() runs, and the tests read it only after the first
    // block has arrived.
    UsbMeasurementSetup setup;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};

    FakeWorker() { ++made; }
    void Init(const UsbMeasurementSetup &s) override { setup = s; }
    void StopMeasurement() override { stop.store(true); }
    // Blocks until the measurement ends, so it needs a thread of its own. Its order is fixed: one
    // request through the port, one block, then Stopped, and after that the loss if there was one.
    void Start() override
    {
        running.store(true);
        if (setup.port)
            setup.port->write(UsbProtocol::request({0x13, 'Y'})); // the port is this worker's now
        MeasurementParameters mp = setup.parameters;
        // Sent before the loop, so a ChangeProgress in the log tells a test that the worker is
        // running and its setup is complete.
        emit ChangeProgress(MeasuredBlock{QVector<quint16>{5, 1, 9}, 3, 1, 9, mp, -1, -1, 0});
        // A lost instrument ends the loop without any stop request, as it would in the middle of a
        // measurement.
        while (!stop.load() && !loseDevice.load())
            QThread::msleep(2);
        // A hanging worker has seen the stop request but holds Stopped back until it is released.
        while (hang.load() && !release.load())
            QThread::msleep(2);
        // Stopped goes out before the loss; workerLosingTheInstrumentDisconnects() expects the
        // manager to pass them on in this order.
        emit Stopped();
        if (loseDevice.load())
            emit DeviceDisconnected();
        running.store(false);
    }
};
std::atomic<int> FakeWorker::made{0};
std::atomic<bool> FakeWorker::hang{false};
std::atomic<bool> FakeWorker::release{false};
std::atomic<bool> FakeWorker::loseDevice{false};

// The device manager's reports in the order they arrive.
struct Log {
    // One name per signal, in order of arrival; the lists below hold the values that came with
    // some of them.
    QStringList events;
    QList<QVector<quint16>> blocks;
    QList<int> detectedTypes;
    QStringList detectedTcp;
    QStringList warnings;
    QStringList question;
    int count(const QString &name) const { return events.count(name); }
    // The count runs over the whole log, so a second occurrence needs n = 2, and a name already
    // logged returns at once. Events are processed while waiting, which is what delivers signals
    // queued from other threads.
    bool waitFor(const QString &name, int n = 1, int ms = Bound)
    {
        return QTest::qWaitFor([&] { return count(name) >= n; }, ms);
    }
};

} // namespace

class TestOvixDevice : public QObject
{
    Q_OBJECT

private:
    // Shared with the bus setup and kept here so that the tests can read how often a port was
    // opened.
    std::shared_ptr<SimSerialPorts> ports;
    std::shared_ptr<SimHidBackend> hid;
    std::unique_ptr<OvixDevice> device;
    Log log;
    // Set by the factory at the start of a USB measurement; null again once that worker is
    // deleted.
    QPointer<FakeWorker> lastWorker;

    // Builds the manager on the given simulations and connects the log. Without a worker the
    // factory is still set but returns null, which is the case of a build that cannot measure over
    // USB.
    void makeDevice(const QList<SimSerialInstrument *> &sims,
                    const QList<std::shared_ptr<SimHidInstrument>> &hidSims = {},
                    const QString &libraryPath = QString(), bool withWorker = true)
    {
        const SimUsbBus bus(sims, hidSims);
        ports = bus.ports;
        hid = bus.hid;
        OvixDeviceSetup setup = bus.setup(fastTimings());
        setup.udp = FastInstrumentTimings::ethernetMeasuring(3000, 300, 6000);
        setup.traceLibraryPath = libraryPath;
        if (withWorker)
            setup.workerFactory = [this] {
                auto *w = new FakeWorker;
                lastWorker = w;
                return w;
            };
        else
            setup.workerFactory = []() -> UsbMeasurementWorker * { return nullptr; };
        device = std::make_unique<OvixDevice>(setup);
        OvixDevice *d = device.get();
        // With the test object as context, slots for signals from other threads run in the test's
        // thread, so the log needs no lock.
        connect(d, &OvixDevice::DeviceDetected, this, [this](UsbProtocol::Identity identity) {
            log.events << "DeviceDetected";
            log.detectedTypes << identity.deviceType;
        });
        connect(d, &OvixDevice::DeviceDisconnected, this, [this] { log.events << "DeviceDisconnected"; });
        connect(d, &OvixDevice::NetworkDeviceDisconnected, this,
                [this] { log.events << "NetworkDeviceDisconnected"; });
        connect(d, &OvixDevice::UsbInstrumentReleased, this,
                [this] { log.events << "UsbInstrumentReleased"; });
        connect(d, &OvixDevice::MeasurementStopped, this, [this] { log.events << "MeasurementStopped"; });
        connect(d, &OvixDevice::ChangeProgress, this, [this](MeasuredBlock block) {
            log.events << "ChangeProgress";
            log.blocks << block.levels;
        });
        connect(d, &OvixDevice::FiberIsActive, this, [this] { log.events << "FiberIsActive"; });
        connect(d, &OvixDevice::FiberQualitySignal, this, [this](int) { log.events << "FiberQuality"; });
        connect(
            d, &OvixDevice::DeviceDetectedTCP, this,
            [this](QString ipport, int index, QString waves, QString serial, QString name, QString model) {
                log.events << "DeviceDetectedTCP";
                // The six values are joined by blanks so that a test can compare the whole report
                // as one string.
                log.detectedTcp << QStringList{ipport, QString::number(index), waves, serial, name, model}
                                       .join(QLatin1Char(' '));
            });
        connect(d, &OvixDevice::UnableToConnectTCP, this, [this] { log.events << "UnableToConnectTCP"; });
        connect(d, &OvixDevice::WarningMessage, this, [this](QString title, QString text) {
            log.events << "WarningMessage";
            log.warnings << title + ": " + text;
        });
        connect(d, &OvixDevice::TakeOverQuestion, this,
                [this](QString title, QString text, QString ip, ushort port) {
                    log.events << "TakeOverQuestion";
                    // Address and port are kept as text in places 2 and 3; the answer has to hand
                    // them back.
                    log.question = QStringList{title, text, ip, QString::number(port)};
                });
    }

    void makeDevice(SimSerialInstrument &sim) { makeDevice(QList<SimSerialInstrument *>{&sim}); }

    /// Polls until the instrument is announced.
    bool detect()
    {
        // Needs makeDevice() first. Gives false when no instrument is announced within the bound.
        device->StartPolling();
        return log.waitFor("DeviceDetected");
    }

    /// A measurement of parameters(): not automatic, without the checks.
    void startMeasurement() { device->StartMeasurement(false, false, false, parameters(), false, false); }

    // Index 1 selects the second wavelength; the auto and check flags are left alone, as
    // StartMeasurement() takes them as arguments.
    static MeasurementParameters parameters()
    {
        MeasurementParameters mp;
        mp.wavelengthIndex = 1;
        mp.rangeIndex = 4;
        mp.pulseIndex = 2;
        mp.resolutionIndex = 1;
        mp.averagingIndex = 3;
        return mp;
    }

private slots:
    void initTestCase()
    {
        // Values that travel in queued signals between threads must be known to the meta-type
        // system before the first such signal.
        CrossThreadTypes::registerAll();
        qputenv(UdpProtocol::DiscoveryTargetVariable, "127.0.0.1:9"); // nothing leaves the machine
    }

    // Runs before each test and each data row, so a flag set by one row does not reach the next.
    void init()
    {
        FakeWorker::made = 0;
        FakeWorker::hang = false;
        FakeWorker::release = false;
        FakeWorker::loseDevice = false;
    }

    void cleanup()
    {
        // Release comes first: destroying the manager with a worker still hanging would run into
        // its stop waits. This also runs after a failed test, whatever state that left.
        FakeWorker::release = true;
        device.reset();
        ports.reset();
        hid.reset();
        // Cleared last, so that reports arriving while the manager goes down are dropped too.
        log = Log();
    }

    // --- presence ------------------------------------------------------------------------------

    void unplugGivesOneDisconnectWithinOnePoll_data() { addDeviceTypeRows({1, 2, 3, 4}); }

    void unplugGivesOneDisconnectWithinOnePoll()
    {
        QFETCH(int, type);
        SimUsbInstrument sim(type);
        // A simulation of the given type is either a HID or a serial instrument, and the bus gets
        // only that one.
        if (sim.hid)
            makeDevice({}, {sim.hid});
        else
            makeDevice(*sim.serial);
        QVERIFY(detect());
        QCOMPARE(log.detectedTypes, QList<int>{type});
        // Present: the ticks go on and open nothing again.
        QTest::qWait(3 * PollMs);
        QVERIFY(device->IsConnected());
        // One of the two counters stays 0, so the sum works for both kinds: one open for the whole
        // presence.
        QCOMPARE(ports->opens + hid->opens, 1);
        QVERIFY(device->isPolling());

        sim.unplug();
        // The next tick of the poll tells.
        device->TimerTicks();
        // The tick is called by hand, so the loss must be found in that single call and not after
        // some later timer.
        QCOMPARE(log.count("DeviceDisconnected"), 1);
        QTest::qWait(3 * PollMs);
        QCOMPARE(log.count("DeviceDisconnected"), 1);
        QVERIFY(!device->IsConnected());
        QVERIFY(!device->isPolling()); // the main window starts it again
        // Still 1: neither the loss nor the waits after it opened the port again.
        QCOMPARE(ports->opens + hid->opens, 1);
    }

    void searchGoesOnAfterALoss()
    {
        auto first = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type1());
        makeDevice(*first);
        QVERIFY(detect());
        first->unplug();
        QVERIFY(log.waitFor("DeviceDisconnected"));
        SimSerialInstrument second(SimSerialInstrument::type3());
        // From here on the bus lists the second instrument alone.
        ports->listOnly(second);
        device->StartPolling();
        // Two, because the detection of the first instrument is still in the log.
        QVERIFY(log.waitFor("DeviceDetected", 2));
        QCOMPARE(log.detectedTypes.last(), 3);
    }

    // A search that goes on after a loss (the main window starts it again) never opens the node
    // of the instrument that went. Its number goes back to the system, and the next
    // pseudo-terminal made on the machine may get it: another program's instrument, which the
    // search would lock and question.
    void aNodeThatWentIsLeftToItsNextOwner()
    {
        auto first = std::make_unique<SimSerialInstrument>(SimSerialInstrument::type1());
        makeDevice(*first);
        QVERIFY(detect());
        const QString node = first->node();
        first->unplug();
        QVERIFY(log.waitFor("DeviceDisconnected"));
        // Destroying the simulation gives its pseudo-terminal number back, so that the next one
        // made may get the same node.
        first.reset();
        // Taken after the loss: any later open by the searching manager would raise this count.
        const int opens = ports->opens;
        device->StartPolling();

        SimSerialInstrument next(SimSerialInstrument::type1());
        const SimUsbBus nextBus({&next});
        // A second manager with a bus of its own stands for the other program. It is not connected
        // to the log, so its detection does not count in the check for 1 below.
        OvixDevice nextOwner(nextBus.setup(fastTimings()));
        QSignalSpy found(&nextOwner, &OvixDevice::DeviceDetected);
        nextOwner.StartPolling();
        QVERIFY(found.wait(TestTime::deadlineMs(5000)));
        // Two ticks by hand, in case the timer has not fired since the new instrument appeared.
        device->TimerTicks();
        device->TimerTicks();
        QCOMPARE(ports->opens, opens);
        QCOMPARE(log.count("DeviceDetected"), 1);
        if (next.node() == node) // the number came back here, as it usually does
            QVERIFY(nextOwner.IsConnected());
        nextOwner.Shutdown();
    }

    // --- calibration and the service command ---------------------------------------------------

    void calibration_data()
    {
        QTest::addColumn<bool>("confirms");
        QTest::newRow("confirmed") << true;
        QTest::newRow("not confirmed") << false;
    }

    void calibration()
    {
        QFETCH(bool, confirms);
        auto config = SimSerialInstrument::type1();
        config.confirmsCalibration = confirms;
        // The reply comes late on purpose, so Calibrate() has to wait for it and cannot succeed
        // just by sending.
        config.calibrationDelayMs = 150;
        SimSerialInstrument sim(config);
        makeDevice(sim);
        QVERIFY(detect());
        QVERIFY(!device->IsCalibrated());
        QElapsedTimer clock;
        clock.start();
        // Blocks until the reply or the time limit and returns whether the instrument confirmed.
        QCOMPARE(device->Calibrate(), confirms);
        // Without a confirmation the reply time is waited in full, so this limit has to stay above
        // it.
        QVERIFY(clock.elapsed() < TestTime::deadlineMs(1000));
        QCOMPARE(device->IsCalibrated(), confirms);
        // Holds in both rows: a failed calibration must not stop the presence watch.
        QVERIFY(device->isPolling());
        // The length is given because the command ends in a zero byte, which would otherwise be
        // cut off.
        QCOMPARE(sim.count(QByteArray("\x13W\0", 3)), 1);
        QCOMPARE(sim.requests().last().size(), 3); // 0x13 'W' 0, then zeros to 15 bytes
    }

    void calibrationOnlyForType1()
    {
        SimSerialInstrument sim(SimSerialInstrument::type3());
        makeDevice(sim);
        QVERIFY(detect());
        QVERIFY(!device->Calibrate());
        // The refusal comes before anything is sent: one request in all.
        QCOMPARE(sim.requests().size(), 1); // the identification only
        // The log has to be cleared along with the manager, or detect() would be satisfied by the
        // detection of the type 3 instrument.
        device.reset();
        // Type 2 needs none.
        SimSerialInstrument type2(SimSerialInstrument::type2());
        log = Log();
        makeDevice(type2);
        QVERIFY(detect());
        // Calibrate() returning false does not mean uncalibrated: type 2 counts as calibrated from
        // its detection on and still refuses the command.
        QVERIFY(device->IsCalibrated());
        QVERIFY(!device->Calibrate());
    }

    // An empty array means that no request at all may reach the instrument.
    void serviceCommandPerType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("type 1") << 1 << QByteArray("\x13M\0\0", 4);
        QTest::newRow("type 2: nothing") << 2 << QByteArray();
        QTest::newRow("type 3") << 3 << QByteArray("\x37\x02", 2);
    }

    void serviceCommandPerType()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, sent);
        SimSerialInstrument sim(SimSerialInstrument::ofType(type));
        makeDevice(sim);
        QVERIFY(detect());
        // The identification has already been recorded; only requests from this position on belong
        // to the command.
        const int before = sim.requests().size();
        device->SendServiceCommand();
        // Leaves time for a request to reach the simulation, which matters most in the row that
        // expects none.
        QTest::qWait(50);
        const QList<QByteArray> requests = sim.requests().mid(before);
        if (sent.isEmpty()) {
            QVERIFY(requests.isEmpty());
        } else {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests[0], sent);
        }
    }

    void serviceCommandOfTheHidInstrument()
    {
        auto sim = std::make_shared<SimHidInstrument>();
        makeDevice({}, {sim});
        QVERIFY(detect());
        device->SendServiceCommand();
        QCOMPARE(sim->count(2), 1);
        const QByteArray report = sim->written().last();
        // One zero byte, the command byte 2 and 63 zeros of padding: 1 + 1 + 63 = 65 bytes.
        QCOMPARE(report, QByteArray(1, '\0') + '\x02' + QByteArray(63, '\0'));
    }

    // --- measurements ----------------------------------------------------------------------------

    void measurementIsHandedToAWorker()
    {
        auto config = SimSerialInstrument::type1();
        config.wavelength = 1625;
        SimSerialInstrument sim(config);
        makeDevice(sim);
        QVERIFY(detect());
        // The first flag, automatic, is false and the other four are true. parameters() sets none
        // of them, so the ones found in the worker's setup must come from these arguments.
        device->StartMeasurement(false, true, true, parameters(), true, true);
        QVERIFY(log.waitFor("ChangeProgress"));
        QVERIFY(device->isMeasuring());
        QVERIFY(!device->isPolling());
        QVERIFY(lastWorker);
        // A reference into the worker: it is valid only while the worker exists, so it is not used
        // after the stop below.
        const UsbMeasurementSetup &s = lastWorker->setup;
        QCOMPARE(s.identity.deviceType, 1);
        QCOMPARE(s.waveCode, 0); // 1625 nm
        QCOMPARE(int(s.parameters.autoMeasurement), 0);
        QCOMPARE(int(s.parameters.checkConnectionQuality), 1);
        QCOMPARE(int(s.parameters.checkActiveFiber), 1);
        QCOMPARE(int(s.parameters.averagingIndex), 3);
        // The flags arrive twice, as bools of the setup here and as numbers inside its parameters
        // above; the two have to agree.
        QVERIFY(s.secondTrace && s.highResolution && s.checkActiveFibre && s.checkQuality && !s.automatic);
        QVERIFY(s.library.canProcess());
        QVERIFY(QTest::qWaitFor([&] { return sim.count("\x13Y") == 1; }, Bound)); // through the port
        QCOMPARE(log.blocks.first(), (QVector<quint16>{5, 1, 9}));
        // Calibration and the service command wait while the worker owns the port.
        QVERIFY(!device->Calibrate());
        // The command is dropped and not queued: its count stays 0 while the worker holds the
        // port.
        device->SendServiceCommand();
        QTest::qWait(30);
        QCOMPARE(sim.count("\x13M"), 0);
        QCOMPARE(sim.count("\x13W"), 0);

        device->StopMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped"));
        // The stop report may arrive before the manager has finished with the worker, so the end
        // of measuring is waited for separately.
        QVERIFY(QTest::qWaitFor([&] { return !device->isMeasuring(); }, Bound));
        QVERIFY(device->isPolling());
        QTest::qWait(3 * PollMs);
        QCOMPARE(log.count("MeasurementStopped"), 1);
        QVERIFY(device->IsConnected());
    }

    void missingLibraryEndsTheMeasurementWithItsReason()
    {
        SimSerialInstrument sim(SimSerialInstrument::type3());
        makeDevice({&sim}, {}, QStringLiteral("/nonexistent/libovix_lib.so"));
        QVERIFY(detect());
        // The reason goes to the log as one line, so the line breaks of the error text are
        // replaced before comparing.
        const QString line = device->traceLibrary().errorText().replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Must stand before the action, and each call covers one message. There are two in this
        // test: the log gets the reason every time, the user only the first time.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        startMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped"));
        QCOMPARE(log.warnings.size(), 1);
        QVERIFY(log.warnings[0].startsWith(QStringLiteral("Error: ")));
        QVERIFY(log.warnings[0].contains(QStringLiteral("/nonexistent/libovix_lib.so")));
        // Told once; every such measurement still ends with one stop report.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        startMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped", 2));
        QTest::qWait(50);
        QCOMPARE(log.count("MeasurementStopped"), 2);
        QCOMPARE(log.warnings.size(), 1);
        // The measurement ends before the factory is asked, so no worker was ever made.
        QCOMPARE(FakeWorker::made.load(), 0);
    }

    // The same missing library as in the test above, but for type 2 it neither prevents the start
    // nor gives a warning.
    void type2MeasuresWithoutTheLibrary()
    {
        SimSerialInstrument sim(SimSerialInstrument::type2());
        makeDevice({&sim}, {}, QStringLiteral("/nonexistent/libovix_lib.so"));
        QVERIFY(detect());
        startMeasurement();
        QVERIFY(log.waitFor("ChangeProgress"));
        QCOMPARE(lastWorker->setup.waveCode, 7); // the code of the second wavelength
        device->StopMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped"));
        QVERIFY(log.warnings.isEmpty());
    }

    void noInstrumentOrNoWorkerEndsAtOnce()
    {
        makeDevice({}, {}, QString(), false);
        // First case: no instrument was ever detected, and the caller still gets its stop report.
        startMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped"));
        device.reset();
        log = Log();
        // Second case: an instrument is there but the factory returns null. The log was emptied so
        // that the stop of the first case is not taken for this one.
        SimSerialInstrument sim(SimSerialInstrument::type1());
        makeDevice({&sim}, {}, QString(), false);
        QVERIFY(detect());
        QTest::ignoreMessage(QtWarningMsg,
                             "no USB measurement worker in this build: the measurement cannot start");
        startMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped"));
        QTest::qWait(50);
        QCOMPARE(log.count("MeasurementStopped"), 1);
        // A measurement that could not start leaves the presence watch running.
        QVERIFY(device->isPolling());
    }

    void workerLosingTheInstrumentDisconnects()
    {
        SimSerialInstrument sim(SimSerialInstrument::type1());
        makeDevice(sim);
        QVERIFY(detect());
        startMeasurement();
        QVERIFY(log.waitFor("ChangeProgress"));
        // Polling is off during a measurement, so the loss has to come from the worker, which the
        // flag makes report it.
        sim.unplug();
        FakeWorker::loseDevice = true;
        QVERIFY(log.waitFor("DeviceDisconnected"));
        // Compares everything from the stop report to the end of the log, so a repeated stop or
        // disconnect would fail as well.
        QCOMPARE(log.events.mid(log.events.indexOf("MeasurementStopped")),
                 (QStringList{"MeasurementStopped", "DeviceDisconnected"}));
        QVERIFY(!device->IsConnected());
        QVERIFY(!device->isMeasuring());
    }

    void shutdownWhileMeasuring()
    {
        SimSerialInstrument sim(SimSerialInstrument::type1());
        makeDevice(sim);
        QVERIFY(detect());
        startMeasurement();
        QVERIFY(log.waitFor("ChangeProgress"));
        QElapsedTimer clock;
        clock.start();
        // Synchronous: the three state checks below follow without any event processing in
        // between.
        device->Shutdown();
        QVERIFY(clock.elapsed() < TestTime::deadlineMs(2000));
        QVERIFY(!device->isMeasuring());
        QVERIFY(!device->IsConnected());
        QVERIFY(!device->udpWorker());
        // The port is let go: another program may open it.
        QVERIFY(TermiosSerialLink::open(sim.node()));
        QVERIFY(log.waitFor("MeasurementStopped"));
        // Gives a second stop report the chance to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(log.count("MeasurementStopped"), 1);
        QVERIFY(!device->isPolling());
        device->StartPolling(); // nothing more after the shut-down
        QVERIFY(!device->isPolling());
    }

    void shutdownDoesNotWaitForeverForAHungWorker()
    {
        SimSerialInstrument sim(SimSerialInstrument::type1());
        makeDevice(sim);
        QVERIFY(detect());
        FakeWorker::hang = true;
        startMeasurement();
        QVERIFY(log.waitFor("ChangeProgress"));
        QElapsedTimer clock;
        clock.start();
        // Two calls for two messages: each wait that runs out logs one.
        QTest::ignoreMessage(QtWarningMsg, "the USB measurement did not end within 1000 ms");
        QTest::ignoreMessage(QtWarningMsg, "the USB measurement did not end within 1000 ms");
        device->Shutdown();
        // 2 * 1000 ms for the two waits, plus a margin that follows the speed of the machine.
        QVERIFY(clock.elapsed() < 2 * 1000 + TestTime::deadlineMs(1500)); // two waits of 1000 ms
        // The worker keeps the port until it returns; then the port goes.
        QVERIFY(!TermiosSerialLink::open(sim.node()));
        FakeWorker::release = true;
        // The worker ends in its own time, so opening is tried again and again until it succeeds.
        QVERIFY(QTest::qWaitFor([&] { return TermiosSerialLink::open(sim.node()) != nullptr; }, Bound));
    }

    // --- network instruments ---------------------------------------------------------------------

    void networkInstrumentIsRelayed()
    {
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeDevice({});
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        QVERIFY(log.waitFor("DeviceDetected"));
        QVERIFY(log.waitFor("DeviceDetectedTCP"));
        QCOMPARE(log.detectedTypes, QList<int>{5});
        // The index is -1 because the instrument was reached by its address; one found by the
        // search carries its place in the list, as in discoveryListsNetworkInstruments().
        QCOMPARE(log.detectedTcp[0],
                 QStringLiteral("127.0.0.1:%1 -1 1310/1550 4021 Sim-OTDR Tx1").arg(net.port()));
        const UsbProtocol::Identity info = device->GetDeviceInfo();
        QCOMPARE(info.deviceType, 5);
        QCOMPARE(info.wavelengths, (QList<short>{1310, 1550}));
        // One code for each wavelength, in the same order: 3 for 1310 and 7 for 1550.
        QCOMPARE(device->identity().waveCodes, (QList<unsigned char>{3, 7}));
        QVERIFY(!device->IsCalibrated());

        // The poll leaves a network instrument to its worker.
        device->StartPolling();
        QTest::qWait(3 * PollMs);
        // Polling was started, yet no USB port was opened.
        QCOMPARE(ports->opens + hid->opens, 0);

        // An automatic measurement: the worker starts its range search from the longest range.
        device->StartMeasurement(true, false, false, parameters(), false, false);
        QVERIFY(QTest::qWaitFor([&] { return !net.parameterCommands.isEmpty(); }, Bound));
        QCOMPARE(int(net.parameterCommands[0].rangeIndex), myutils::lastRangeIndex(5, true));
        device->StopMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped"));
        // The USB factory is not used for a network instrument.
        QCOMPARE(FakeWorker::made.load(), 0);

        device->DisconnectDeviceTCPSlot();
        QVERIFY(log.waitFor("DeviceDisconnected"));
        QVERIFY(!device->IsConnected());
        // The instrument itself is told as well, and just once, so that it is free for another
        // program.
        QCOMPARE(net.disconnectsReceived, 1);
    }

    void networkInstrumentTakesTheUsbOnesPlace()
    {
        SimSerialInstrument usb(SimSerialInstrument::type1());
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeDevice(usb);
        QVERIFY(detect());
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        // The first detection is the USB instrument, the second the network one.
        QVERIFY(log.waitFor("DeviceDetected", 2));
        // The USB instrument is let go, and that said once, before the network instrument is
        // announced; no loss is reported, so nothing resets the network rows.
        QCOMPARE(log.count("UsbInstrumentReleased"), 1);
        QCOMPARE(log.count("DeviceDisconnected"), 0);
        QVERIFY(log.events.indexOf("UsbInstrumentReleased") < log.events.lastIndexOf("DeviceDetected"));
        QCOMPARE(log.detectedTypes, (QList<int>{1, 5}));
        QVERIFY(device->IsConnected());
        // The port name belongs to a USB instrument and is empty once that has been let go.
        QCOMPARE(device->portName(), QString());
        device->DisconnectDeviceTCPSlot();
        QVERIFY(log.waitFor("NetworkDeviceDisconnected"));
        // The count was 0 during the change-over, so this one belongs to the network instrument:
        // its end is reported by both signals.
        QCOMPARE(log.count("DeviceDisconnected"), 1);
    }

    void networkMeasurementReportsBlocks()
    {
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeDevice({});
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        QVERIFY(log.waitFor("DeviceDetected"));
        MeasurementParameters mp = parameters();
        mp.averagingIndex = 0;
        // The third flag asks for the quality check, whose result is awaited on the next line.
        device->StartMeasurement(false, false, true, mp, false, false);
        QVERIFY(log.waitFor("FiberQuality"));
        QVERIFY(log.waitFor("ChangeProgress", 2));
        // Block 0 is compared with the levels the simulation generates for it, so the data must
        // pass through unchanged.
        QCOMPARE(log.blocks[0], net.blockLevels(0));
        device->StopMeasurement();
        QVERIFY(log.waitFor("MeasurementStopped"));
        QTest::qWait(100);
        QCOMPARE(log.count("MeasurementStopped"), 1);
    }

    void networkConnectionFailsWithAWarning()
    {
        makeDevice({});
        // Binding to port 0 lets the system choose a free port; once the socket is closed, nobody
        // listens there.
        QUdpSocket closed; // a port where nobody answers
        QVERIFY(closed.bind(QHostAddress(QHostAddress::LocalHost), 0));
        const quint16 port = closed.localPort();
        closed.close();
        device->ConnectDeviceTCPSlot(QStringLiteral("127.0.0.1"), port);
        // This is the last report of a failed attempt, so the whole log can be compared after it.
        QVERIFY(log.waitFor("UnableToConnectTCP"));
        QCOMPARE(log.events, (QStringList{"WarningMessage", "UnableToConnectTCP"}));
        // The address typed is named: it may have been mistyped.
        QCOMPARE(log.warnings,
                 QStringList{QStringLiteral("Warning!: Unable to connect device 127.0.0.1:%1").arg(port)});
    }

    void networkInstrumentWithUnreceivableDatagramsIsRefusedWithTheReason()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        // Above the limit of 32768, so the connection is refused for its datagram size although
        // the instrument does answer.
        config.largestDatagram = 40000;
        SimNetworkInstrument net(config);
        makeDevice({});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("datagrams of 40000 bytes")));
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        QVERIFY(log.waitFor("UnableToConnectTCP"));
        QCOMPARE(log.events, (QStringList{"WarningMessage", "UnableToConnectTCP"}));
        QCOMPARE(log.warnings,
                 QStringList{QStringLiteral("Warning!: Unable to connect device %1:%2\nThe instrument sends "
                                            "datagrams of 40000 bytes; this program receives even sizes "
                                            "from 14 to 32768 bytes.")
                                 .arg(net.address())
                                 .arg(net.port())});
        QVERIFY(!device->IsConnected());
        // The reason belongs to that refusal only.
        net.config().largestDatagram = 1024;
        // With a size that is accepted and no answers, the second attempt fails for another
        // reason; its warning must not repeat the text about the datagrams.
        net.setMuted(true);
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        QVERIFY(log.waitFor("UnableToConnectTCP", 2));
        QCOMPARE(
            log.warnings.last(),
            QStringLiteral("Warning!: Unable to connect device %1:%2").arg(net.address()).arg(net.port()));
    }

    void busyNetworkInstrumentAsksFirst()
    {
        auto config = SimNetworkInstrument::defaultConfig();
        // The simulation reports that another computer controls it, so the manager has to ask
        // before connecting.
        config.controlledElsewhere = true;
        SimNetworkInstrument net(config);
        makeDevice({});
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        QVERIFY(log.waitFor("TakeOverQuestion"));
        QCOMPARE(log.question[0], QStringLiteral("Перехватить управление?"));
        QCOMPARE(log.question[1],
                 QStringLiteral("Прибор управляется с ПК ip:192.168.1.20 порт:%1").arg(net.port()));
        // The manager gets address and port back with the answer, taken from the question itself.
        device->AnswerTakeOver(false, log.question[2], ushort(log.question[3].toUInt()));
        // A refusal by the user ends the attempt like a failure but without a warning, and nothing
        // is taken over.
        QVERIFY(log.waitFor("UnableToConnectTCP"));
        QCOMPARE(log.count("WarningMessage"), 0);
        QCOMPARE(net.takeOversReceived, 0);
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        // The earlier refusal is not remembered: a new attempt asks again.
        QVERIFY(log.waitFor("TakeOverQuestion", 2));
        device->AnswerTakeOver(true, log.question[2], ushort(log.question[3].toUInt()));
        QVERIFY(log.waitFor("DeviceDetected"));
        QCOMPARE(net.takeOversReceived, 1);
    }

    void discoveryListsNetworkInstruments()
    {
        SimDiscoveryHub hub;
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        hub.add(&net);
        makeDevice({});
        // Replaces the harmless target set in initTestCase() and must come before the search,
        // which sends to it.
        device->udpWorker()->setDiscoveryTarget(hub.address(), hub.port());
        device->SearchDevicesTCP();
        QVERIFY(log.waitFor("DeviceDetectedTCP"));
        QCOMPARE(log.detectedTcp[0],
                 QStringLiteral("127.0.0.1:%1 0 1310/1550 4021 Sim-OTDR Tx1").arg(net.port()));
        // The 0 is the index from the report above, not a port: the instrument is chosen by its
        // place in the list.
        device->ConnectDeviceTCPSlot(0);
        QVERIFY(log.waitFor("DeviceDetected"));
        QCOMPARE(log.detectedTypes, QList<int>{5});
    }

    void aNetworkInstrumentReleasesTheUsbOne()
    {
        SimSerialInstrument sim(SimSerialInstrument::type1());
        SimNetworkInstrument net(SimNetworkInstrument::defaultConfig());
        makeDevice(sim);
        QVERIFY(detect());
        // The counterpart of the last check: while the USB instrument is in use, its port cannot
        // be opened by others.
        QVERIFY(!TermiosSerialLink::open(sim.node()));
        device->ConnectDeviceTCPSlot(net.address(), net.port());
        QVERIFY(log.waitFor("DeviceDetected", 2));
        QCOMPARE(log.detectedTypes, (QList<int>{1, 5}));
        // The second detection is enough to wait for, because the port is let go before the
        // network instrument is announced.
        QVERIFY(TermiosSerialLink::open(sim.node()));
    }
};

// No widgets are used, so a core application is enough; its event loop still drives the timers and
// the signals between threads.
QTEST_GUILESS_MAIN(TestOvixDevice)
#include "tst_ovixdevice.moc"
