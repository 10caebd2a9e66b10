/*
 * Fills a simulated bus and shares its ports and HID interface with each set-up made, so later
 * changes to them reach existing set-ups.
 */
#include "support/SimUsbBus.h"

SimUsbBus::SimUsbBus(const QList<SimSerialInstrument *> &serial,
                     const QList<std::shared_ptr<SimHidInstrument>> &hidInstruments)
{
    for (SimSerialInstrument *sim : serial)
        ports->add(*sim);
    hid->instruments = hidInstruments;
}

OvixDeviceSetup SimUsbBus::setup(const UsbTimings &timings) const
{
    OvixDeviceSetup s;
    s.usb = timings;
    s.serialPorts = ports;
    s.hid = hid;
    return s;
}
