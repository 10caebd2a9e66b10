#pragma once

#include "document/MeasuredBlock.h"
#include "document/MeasurementParameters.h"
#include "instrument/protocol/UsbProtocol.h"
#include "instrument/usb/TraceLibrary.h"

#include <QObject>
#include <QVector>

#include <functional>

class HidDevice;
class SerialLink;

/// What a USB measurement starts with: the instrument, its open link, the library entries and
/// the request. The link stays the device manager's; the worker is its only user until Start
/// returns.
struct UsbMeasurementSetup {
    UsbProtocol::Identity identity; ///< device type, ranges, sampling variant, options reply
    bool secondTrace = false;       ///< the measurement window takes a second wavelength's trace
    SerialLink *port = nullptr;     ///< device types 1 to 3
    HidDevice *hid = nullptr;       ///< device type 4
    TraceLibraryEntries library;
    bool automatic = false;
    bool checkActiveFibre = false;
    bool checkQuality = false;
    MeasurementParameters parameters; ///< byte 5 automatic, 6 quality check, 7 active-fibre check
    int waveCode = 0;
    bool highResolution = false; ///< the trace's choice
};

// One measurement on a USB instrument, from start to end. Created by the device manager for
// every measurement (no parent, GUI thread), given its setup, then Start runs on a thread of
// the global pool until the measurement has ended. Reports only through its signals (queued to
// the device manager); every measurement ends with exactly one Stopped.
class UsbMeasurementWorker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// GUI thread, before Start.
    virtual void Init(const UsbMeasurementSetup &setup) = 0;
    /// Runs the measurement; returns when it has ended. Pool thread.
    virtual void Start() = 0;
    /// Asks the measurement to end. Any thread (connected directly).
    virtual void StopMeasurement() = 0;

signals:
    void ChangeProgress(MeasuredBlock block);
    void Stopped();
    void DeviceDisconnected();
    void FiberIsActive();
    /// Connection quality: 0 good, 1 poor, -1 when it could not be judged.
    void FiberQualitySignal(int qual);
    /// Why the measurement is ending early (translated, one line); Stopped follows.
    void MeasurementProblem(QString reason);
};

/// Makes the worker of one measurement.
using UsbWorkerFactory = std::function<UsbMeasurementWorker *()>;
