#pragma once

#include "instrument/OvixDevice.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialInstrument.h"
#include "sim/SimSerialPorts.h"

#include <QList>

#include <memory>

// The USB side a test lets the device manager search: serial ports listing the given simulated
// serial instruments, and the HID interface offering the given simulated HID instruments beside
// interfaces of other ids.
struct SimUsbBus {
    std::shared_ptr<SimSerialPorts> ports = std::make_shared<SimSerialPorts>();
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();

    SimUsbBus() = default;
    explicit SimUsbBus(const QList<SimSerialInstrument *> &serial,
                       const QList<std::shared_ptr<SimHidInstrument>> &hidInstruments = {});

    /// A device manager set-up that searches this bus with the given timings.
    OvixDeviceSetup setup(const UsbTimings &timings) const;
};
