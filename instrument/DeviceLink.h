#pragma once

#include "document/MeasuredBlock.h"
#include "document/MeasurementParameters.h"
#include "instrument/protocol/UsbProtocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

// What the main window and the device list dock use of the device manager: the calls they make
// and the reports they receive. The device manager lives on the GUI thread and relays its
// workers' reports as signals emitted there; it shows nothing itself: warnings and the take-over
// question travel as signals to the main window. Owned by the main window.
class DeviceLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// False when the program has no way to reach an instrument; the main window then keeps
    /// every instrument command disabled.
    virtual bool isAvailable() const = 0;

    /// Starts looking for a USB instrument: first 3000 ms from now, then every 3000 ms.
    virtual void StartPolling() = 0;

    /// An instrument of any kind is connected.
    virtual bool IsConnected() const = 0;
    /// The instrument needs no calibration (device type 2) or has been calibrated.
    virtual bool IsCalibrated() const = 0;
    /// The identity of the connected instrument, as DeviceDetected gave it, less the
    /// high-resolution and two-wavelength-module flags (both clear); device type 0 without one.
    virtual UsbProtocol::Identity GetDeviceInfo() const = 0;
    /// Starts a measurement; it ends with exactly one MeasurementStopped.
    virtual void StartMeasurement(bool automatic, bool checkActiveFibre, bool checkQuality,
                                  MeasurementParameters mp, bool secondTrace, bool highResolution) = 0;
    /// Asks the running measurement to end; does not wait.
    virtual void StopMeasurement() = 0;
    /// Calibrates the instrument (device type 1); true when it confirmed. Blocks below a second.
    virtual bool Calibrate() = 0;
    /// The hidden service command of the connected USB instrument.
    virtual void SendServiceCommand() = 0;
    /// Ends every measurement and link within a bounded time; the main window calls it when it closes.
    virtual void Shutdown() = 0;

public slots:
    // Requests of the device list dock (network instruments).
    virtual void SearchDevicesTCP() = 0;
    virtual void ConnectDeviceTCPSlot(int tcpdevid) = 0;
    virtual void ConnectDeviceTCPSlot(QString ip, ushort port) = 0;
    virtual void DisconnectDeviceTCPSlot() = 0;
    /// The user's answer to TakeOverQuestion.
    virtual void AnswerTakeOver(bool takeOver, QString ip, ushort port) = 0;

signals:
    /// An instrument was identified (USB or network).
    void DeviceDetected(UsbProtocol::Identity identity);
    /// The connected instrument was lost.
    void DeviceDisconnected();
    /// The network link was lost or disconnected (after DeviceDisconnected).
    void NetworkDeviceDisconnected();
    /// A network instrument was connected while a USB one was: the USB instrument was let go
    /// (no DeviceDisconnected); the network one's DeviceDetected follows.
    void UsbInstrumentReleased();
    /// One block of a running measurement, as a value.
    void ChangeProgress(MeasuredBlock block);
    /// The running measurement ended (exactly once per measurement).
    void MeasurementStopped();
    /// The instrument found light on the fibre before measuring.
    void FiberIsActive();
    /// Connection quality: -1 unknown, 0 good, other values bad.
    void FiberQualitySignal(int qual);
    /// A network instrument was found (index in the found list, or -1 for a typed address).
    void DeviceDetectedTCP(QString ipport, int tcpdevid, QString waves, QString otdr, QString mfid,
                           QString omid);
    /// A network connection failed or was declined.
    void UnableToConnectTCP();
    /// A warning for the user (translated title and text).
    void WarningMessage(QString title, QString text);
    /// Another computer controls the network instrument: ask whether to take it over, and
    /// answer with AnswerTakeOver.
    void TakeOverQuestion(QString title, QString text, QString ip, ushort port);
};
