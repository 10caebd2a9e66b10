/*
 * Runs an OvixDevice against simulated USB instruments and logs its signals by name in events,
 * with their values in separate lists. A test calls detect, then start, then one of the waits. The
 * waits keep the event loop running, which the delivery of signals from another thread depends on.
 */
#include "support/UsbMeasurementRig.h"

#include "app/CrossThreadTypes.h"
#include "support/FastInstrumentTimings.h"
#include "support/SimUsbBus.h"
#include "support/TestTime.h"

#include <QtTest>

DevConTimings UsbMeasurementRig::fastTimings()
{
    DevConTimings t;
    // The instrument's replies and blocks come at once; the bounds end a measurement only when
    // the instrument is silent on purpose, and must outlast a loaded machine's pauses.
    t.replyMs = TestTime::deadlineMs(2000);
    // Only the bounds on silence are stretched; pauses and slices stay fixed. With a factor of 3
    // this becomes 9000 ms while stopResendMs stays 50.
    t.qualityReplyMs = TestTime::deadlineMs(3000);
    t.stopReplyMs = TestTime::deadlineMs(1500);
    t.stopResendMs = 50;
    t.dataSilenceMs = TestTime::deadlineMs(2000);
    t.readSliceMs = 20;
    t.registerPauseMs = 20;
    t.commandGapMs = 5;
    t.drainQuietMs = 10;
    t.hidReportMs = 100;
    t.hidHalfBlockMs = 300;
    return t;
}

UsbMeasurementRig::UsbMeasurementRig(SimSerialInstrument *serial, std::shared_ptr<SimHidInstrument> hid,
                                     const QString &libraryPath, const DevConTimings &timings)
{
    // Comes before the connections, since queued signals can carry only types known to Qt's
    // meta-type system.
    CrossThreadTypes::registerAll();
    SimUsbBus bus;
    // This replaces the whole bus, so the HID instrument has to be added afterwards or it would be
    // lost.
    if (serial)
        bus = SimUsbBus({serial});
    if (hid)
        bus.hid->instruments << hid;
    bus.hid->others.clear();
    m_ports = bus.ports;
    m_hid = bus.hid;
    OvixDeviceSetup setup = bus.setup(FastInstrumentTimings::usb());
    setup.traceLibraryPath = libraryPath;
    // The timings are captured by value because the factory can run after the constructor's
    // arguments are gone. Each worker gets its own counter, so its clock reads 0, ClockStepMs, 2 x
    // ClockStepMs and so on.
    setup.workerFactory = [timings] {
        // The worker reads its clock when averaging starts and once per block: each reading is
        // one step later, so an averaged measurement has the same blocks on any machine.
        auto readings = std::make_shared<qint64>(0);
        return new DevCon(timings, [readings] { return (*readings)++ * ClockStepMs; });
    };
    m_device = std::make_unique<OvixDevice>(setup);
    OvixDevice *d = m_device.get();
    // These texts are what waitFor matches. Two differ from their signals: FiberQualitySignal is
    // logged as FiberQuality and WarningMessage as Warning.
    connect(d, &OvixDevice::DeviceDetected, this, [this] { events << "DeviceDetected"; });
    connect(d, &OvixDevice::DeviceDisconnected, this, [this] { events << "DeviceDisconnected"; });
    connect(d, &OvixDevice::MeasurementStopped, this, [this] { events << "MeasurementStopped"; });
    connect(d, &OvixDevice::FiberIsActive, this, [this] { events << "FiberIsActive"; });
    connect(d, &OvixDevice::FiberQualitySignal, this, [this](int quality) {
        events << "FiberQuality";
        qualities << quality;
    });
    connect(d, &OvixDevice::WarningMessage, this, [this](QString, QString text) {
        events << "Warning";
        warnings << text;
    });
    connect(d, &OvixDevice::ChangeProgress, this, [this](MeasuredBlock block) {
        events << "ChangeProgress";
        blocks << block;
    });
}

UsbMeasurementRig::UsbMeasurementRig(SimUsbInstrument &instrument)
    : UsbMeasurementRig(instrument.serial.get(), instrument.hid)
{
}

UsbMeasurementRig::~UsbMeasurementRig()
{
    // The device goes first, while the lists its handlers write to still exist.
    m_device.reset();
}

bool UsbMeasurementRig::detect()
{
    m_device->StartPolling();
    return waitFor(QStringLiteral("DeviceDetected"));
}

void UsbMeasurementRig::start(const MeasurementParameters &mp, bool automatic, bool checkActive,
                              bool checkQuality, bool secondTrace)
{
    // The parameters move behind the three flags here, and the last argument is fixed to false.
    m_device->StartMeasurement(automatic, checkActive, checkQuality, mp, secondTrace, false);
}

bool UsbMeasurementRig::waitFor(const QString &event, int n, int ms)
{
    // An event logged before the call counts too, so the wait can succeed at once.
    return QTest::qWaitFor([&] { return count(event) >= n; }, TestTime::deadlineMs(ms));
}

bool UsbMeasurementRig::stopAfterBlocks(int blocks)
{
    // When too few blocks arrive, this returns without stopping the measurement.
    if (!waitFor(QStringLiteral("ChangeProgress"), blocks))
        return false;
    stop();
    return waitForEnd();
}

bool UsbMeasurementRig::waitForEnd(int ms)
{
    if (!waitFor(QStringLiteral("MeasurementStopped"), 1, ms))
        return false;
    // The signal alone does not end the wait: the device must also report that it is idle. Each of
    // the two waits gets the full ms, so a failure can take twice as long.
    if (!QTest::qWaitFor([&] { return !m_device->isMeasuring(); }, TestTime::deadlineMs(ms)))
        return false;
    // Keeps the event loop going a little longer, so that late signals are logged before the
    // caller checks the lists.
    QTest::qWait(100);
    return true;
}
