/*
 * Creates either serial or hid, never both; the other calls choose by whether serial is set.
 */
#include "support/SimUsbInstrument.h"

SimUsbInstrument::SimUsbInstrument(int type, const std::function<void(SimSerialInstrument::Config &)> &change)
{
    if (type == 4) {
        hid = std::make_shared<SimHidInstrument>();
        return;
    }
    // The settings are changed before the instrument is built from them; type 4 never gets here,
    // so change is ignored for it.
    SimSerialInstrument::Config c = SimSerialInstrument::ofType(type);
    if (change)
        change(c);
    serial = std::make_unique<SimSerialInstrument>(c);
}

void SimUsbInstrument::unplug()
{
    if (serial)
        serial->unplug();
    else
        hid->unplug();
}

void SimUsbInstrument::setSilent(bool silent)
{
    if (serial)
        serial->setSilent(silent);
    else
        hid->setSilent(silent);
}
