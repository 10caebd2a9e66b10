#pragma once

#include "instrument/DeviceLink.h"

#include <QMetaObject>

// Stands in for the device manager while the program has no instrument support: it reaches
// no instrument and reports nothing, so the instrument commands stay disabled.
class NoDeviceLink : public DeviceLink
{
    Q_OBJECT

public:
    using DeviceLink::DeviceLink;

    bool isAvailable() const override { return false; }
    void StartPolling() override {}
    bool IsConnected() const override { return false; }
    bool IsCalibrated() const override { return false; }
    UsbProtocol::Identity GetDeviceInfo() const override { return {}; }
    /// Nothing to measure with: the measurement ends at once.
    void StartMeasurement(bool, bool, bool, MeasurementParameters, bool, bool) override
    {
        QMetaObject::invokeMethod(this, &DeviceLink::MeasurementStopped, Qt::QueuedConnection);
    }
    void StopMeasurement() override {}
    bool Calibrate() override { return false; }
    void SendServiceCommand() override {}
    void Shutdown() override {}
    void SearchDevicesTCP() override {}
    void ConnectDeviceTCPSlot(int) override {}
    void ConnectDeviceTCPSlot(QString, ushort) override {}
    void DisconnectDeviceTCPSlot() override {}
    void AnswerTakeOver(bool, QString, ushort) override {}
};
