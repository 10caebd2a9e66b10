#pragma once

#include "document/MeasuredBlock.h"
#include "instrument/OvixDevice.h"
#include "instrument/usb/DevCon.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "sim/SimSerialPorts.h"
#include "support/SimUsbInstrument.h"

#include <QObject>
#include <QStringList>

#include <memory>

// A device manager that measures with the real worker over the program's own links against one
// simulated USB instrument (a pseudo-terminal for device types 1 to 3, the HID interface for
// type 4), with short time bounds and an averaging clock that moves ClockStepMs a reading.
// Records the manager's reports in the order they arrive. GUI thread.
class UsbMeasurementRig : public QObject
{
    Q_OBJECT

public:
    static constexpr int ClockStepMs = 5000; ///< an averaging of 15 s: three blocks
    static constexpr int Bound = 8000;       ///< ms: every expected report comes well within this

    static DevConTimings fastTimings();

    explicit UsbMeasurementRig(SimSerialInstrument *serial, std::shared_ptr<SimHidInstrument> hid = {},
                               const QString &libraryPath = QString(),
                               const DevConTimings &timings = fastTimings());
    /// The rig measuring against the given instrument of a device type.
    explicit UsbMeasurementRig(SimUsbInstrument &instrument);
    ~UsbMeasurementRig() override;

    OvixDevice &device() { return *m_device; }
    /// Polls until the instrument is announced.
    bool detect();
    void start(const MeasurementParameters &mp, bool automatic = false, bool checkActive = false,
               bool checkQuality = false, bool secondTrace = false);
    void stop() { m_device->StopMeasurement(); }

    int count(const QString &event) const { return events.count(event); }
    bool waitFor(const QString &event, int n = 1, int ms = Bound);
    /// Waits for the end of the measurement and a little more, so that a second stop report
    /// would have come.
    bool waitForEnd(int ms = Bound);
    /// Waits for `blocks` blocks of the running measurement, stops it and waits for its end.
    bool stopAfterBlocks(int blocks = 1);

    QStringList events;
    QList<MeasuredBlock> blocks;
    QList<int> qualities;
    QStringList warnings;

private:
    std::shared_ptr<SimSerialPorts> m_ports;
    std::shared_ptr<SimHidBackend> m_hid;
    std::unique_ptr<OvixDevice> m_device;
};
