#pragma once

#include "sim/SimFibre.h"
#include "sim/SimHidInstrument.h"
#include "sim/SimSerialInstrument.h"

#include <functional>
#include <memory>

// One simulated USB instrument of a device type: a serial one on a pseudo-terminal for types 1
// to 3 (its settings changed first by `change`), the HID one for type 4.
struct SimUsbInstrument {
    std::unique_ptr<SimSerialInstrument> serial;
    std::shared_ptr<SimHidInstrument> hid;

    explicit SimUsbInstrument(int type,
                              const std::function<void(SimSerialInstrument::Config &)> &change = {});

    bool isStreaming() const { return serial ? serial->isStreaming() : hid->isStreaming(); }
    void unplug();
    void setSilent(bool silent);
    /// The fibre the instrument measures (the HID instrument's is the default one).
    SimFibre &fibre() { return serial ? serial->fibre() : hidFibre; }

    SimFibre hidFibre;
};
