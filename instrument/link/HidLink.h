#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

/// One present HID interface.
struct HidDeviceInfo {
    QString path; ///< what HidBackend::open takes, e.g. /dev/hidraw3
    quint16 vendor = 0;
    quint16 product = 0;
};

// One open HID instrument (device type 4). Reports are seen as the instrument's own software
// sees them: byte 0 is the report id (0 for an instrument without numbered reports), then the
// report's bytes; an input or output report is always its full length.
//
// Threads: one thread at a time: the device manager's (GUI) thread, or the USB measurement
// worker while it owns the instrument. Owned by the device manager.
class HidDevice
{
public:
    enum class ReadResult { Report, Timeout, Gone };

    virtual ~HidDevice() = default;
    virtual QString path() const = 0;
    /// Bytes of an input report, report id included; 0 when unknown.
    virtual int inputReportLength() const = 0;
    /// Bytes of an output report, report id included; 0 when unknown.
    virtual int outputReportLength() const = 0;
    /// Writes one output report of outputReportLength() bytes; false when the write failed.
    virtual bool writeReport(const QByteArray &report) = 0;
    /// Waits at most timeoutMs for one input report. Gone when the instrument has been removed.
    virtual ReadResult readReport(QByteArray &report, int timeoutMs) = 0;
};

// Enumerates and opens HID interfaces. GUI thread.
class HidBackend
{
public:
    virtual ~HidBackend() = default;
    /// Every present HID interface, whatever its ids.
    virtual QList<HidDeviceInfo> enumerate() = 0;
    /// Opens an interface; nullptr with the reason when that fails.
    virtual std::unique_ptr<HidDevice> open(const QString &path, QString *error) = 0;
};
