#pragma once

#include "instrument/DeviceLink.h"
#include "instrument/network/Ethernet.h"
#include "instrument/protocol/UsbProtocol.h"
#include "instrument/usb/TraceLibrary.h"
#include "instrument/usb/UsbMeasurementWorker.h"
#include "instrument/usb/UsbTimings.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QTimer>

#include <atomic>
#include <memory>

class HidBackend;
class HidDevice;
class SerialLink;
class SerialPortSource;

/// What the device manager is built from. Empty members take the machine's own: the serial
/// ports with an instrument's ids (and those of OVIX_SERIAL_DEVICES), the HID interfaces through
/// hidapi, libovix_lib.so beside the executable. Tests put simulated instruments in their place.
struct OvixDeviceSetup {
    UsbTimings usb;
    EthernetTimings udp;
    std::shared_ptr<SerialPortSource> serialPorts;
    std::shared_ptr<HidBackend> hid;
    QString traceLibraryPath;
    /// Makes the worker of each USB measurement (empty: DevCon); a factory that makes none
    /// leaves USB measurements unable to start.
    UsbWorkerFactory workerFactory;
};

// The one object through which the program talks to an instrument. It searches every 3000 ms
// for a USB instrument while none is connected (serial ports of device types 1 to 3 first, then
// the HID instrument of type 4), identifies it and announces it with DeviceDetected, checks on
// each tick that it is still present, calibrates it, sends the service command, and runs
// measurements on the UDP worker (network instruments, type 5, which it creates at start) or on
// a new USB measurement worker per measurement, passing every report of the workers on.
//
// Threads: everything here runs on the GUI thread; the serial identification, calibration and
// service exchanges block it, each for less than a second; the HID identity report, which may
// take up to 3 s, is awaited by a timer without blocking. Workers run on the global thread pool and
// report through queued signals; a USB worker is the only user of the port while it runs.
// Ownership: owns the open port or HID device, the UDP worker and the last USB worker.
class OvixDevice : public DeviceLink
{
    Q_OBJECT

public:
    explicit OvixDevice(QObject *parent = nullptr);
    explicit OvixDevice(OvixDeviceSetup setup, QObject *parent = nullptr);
    /// Shuts down when that has not been done.
    ~OvixDevice() override;

    bool isAvailable() const override { return true; }
    void StartPolling() override;
    bool IsConnected() const override
    {
        return m_identity.deviceType != UsbProtocol::NoDevice && !isIdentifyingHid();
    }
    bool IsCalibrated() const override;
    UsbProtocol::Identity GetDeviceInfo() const override;
    void StartMeasurement(bool automatic, bool checkActiveFibre, bool checkQuality, MeasurementParameters mp,
                          bool secondTrace, bool highResolution) override;
    void StopMeasurement() override;
    bool Calibrate() override;
    void SendServiceCommand() override;
    void Shutdown() override;

    // --- for tests and the main window's state ---------------------------------------------------
    int deviceType() const { return m_identity.deviceType; }
    const UsbProtocol::Identity &identity() const { return m_identity; }
    /// The device node of the open serial instrument; empty when none.
    QString portName() const;
    bool isPolling() const { return m_poll.isActive(); }
    /// The HID instrument's identity report is awaited (the search waits meanwhile).
    bool isIdentifyingHid() const { return m_hidReplyWait.isActive(); }
    /// A USB measurement's task is still running.
    bool isMeasuring() const;
    const TraceLibrary &traceLibrary() const { return m_library; }
    Ethernet *udpWorker() const { return m_udp.get(); }

public slots:
    /// The poll: searches while nothing is connected, else checks that the USB instrument is there.
    void TimerTicks();

    // relays of the workers' reports
    void OnDeviceProgressChanged(MeasuredBlock block);
    void OnDeviceStopMeasurement();
    void OnDeviceDisconnected();
    void OnFiberIsActive();
    void OnFiberQuality(int qual);
    /// A USB measurement ends early: the reason on standard error and to the user.
    void OnMeasurementProblem(QString reason);
    void DeviceDetectedTCPSlot(QString ipport, int tcpdevid, QString waves, QString otdr, QString mfid,
                               QString omid);
    void DeviceConnectedTCPSlot(bool hasmoreranges, uchar hasmoreres, short nw, ushort nwl,
                                QList<short> waves, QList<unsigned char> wavesid, QString otdr, QString mfid,
                                QString omid);
    void UnableToConnectTCPSlot();
    void TCPReconnectRequestSlot(QString reqstring, QString ip, ushort port);

    // requests of the device list dock
    void SearchDevicesTCP() override;
    void ConnectDeviceTCPSlot(int tcpdevid) override;
    void ConnectDeviceTCPSlot(QString ip, ushort port) override;
    void DisconnectDeviceTCPSlot() override;
    void AnswerTakeOver(bool takeOver, QString ip, ushort port) override;

signals:
    /// Reaches the running workers' StopMeasurement directly.
    void StopMeasurementSignal();

private:
    void connectUdpWorker();
    // search, identification, presence (OvixDeviceSearch.cpp)
    bool FindComPort();
    bool FindHidDevice(bool checkOnly);
    bool CheckComPort() const;
    void DetectDevice();
    bool IdentifyDevice();
    bool IdentifyUsbCdc();
    bool IdentifyOtdrCdc();
    bool IdentifyUsbCdcH();
    bool IdentifyHid();
    void takeHidIdentity();
    void announce();
    void notIdentified();
    UsbProtocol::Identity unknownIdentity() const;
    bool sendRequest(const QByteArray &request);
    QByteArray awaitReply(const UsbProtocol::ReplyShape &shape, int boundMs);
    void drainInput();
    bool hidReportLengthsUsable(const HidDevice &device) const;
    void tellOnce(const QString &subject, const QString &reason);
    void Disconnect();
    void ClosePort();
    void forgetIdentity();
    // measurements (OvixDevice.cpp)
    bool startUsbWorker(const UsbMeasurementSetup &setup);
    void endMeasurementAtOnce();
    bool waitForWorker(int boundMs);
    void pause(int ms);

    OvixDeviceSetup m_setup;
    bool m_calibrated = false;
    UsbProtocol::Identity m_identity; ///< device type 0: none
    QTimer m_poll;
    QTimer m_hidReplyWait;              ///< reads the HID identity report while it is awaited
    QDeadlineTimer m_hidReplyDue;       ///< the end of that wait
    std::shared_ptr<SerialLink> m_port; ///< types 1 to 3; shared with a running worker
    std::shared_ptr<HidDevice> m_hid;   ///< type 4; shared with a running worker
    TraceLibrary m_library;
    bool m_libraryProblemTold = false;
    std::shared_ptr<UsbMeasurementWorker> m_worker;  ///< the last USB measurement's
    std::shared_ptr<std::atomic<bool>> m_workerDone; ///< set by the worker's task when it returns
    std::unique_ptr<Ethernet> m_udp;
    QString m_lastTold;                   ///< the last problem written to standard error (told once)
    QString m_connectProblem;             ///< why the network worker refused the last connection, if it said
    QString m_connectTarget;              ///< "address:port" of the last connection asked for, when known
    QHash<int, QString> m_foundAddresses; ///< "address:port" of each instrument found, by its index
    bool m_shutDown = false;
};
