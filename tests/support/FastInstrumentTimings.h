#pragma once

#include "instrument/network/Ethernet.h"
#include "instrument/usb/UsbTimings.h"

// The instruments' time constants shortened for the simulated instruments on this machine, so
// that searches, replies and losses come within a test's patience. Tests change the few they
// depend on.
namespace FastInstrumentTimings
{

/// The USB search and identification: a poll every 100 ms, replies bounded by a second or two
/// (they come at once; the bounds outlast a loaded machine's pauses).
UsbTimings usb();

/// As usb(), with the reply bounds a few hundred ms: for instruments that do not answer on
/// purpose, where every wait runs to its bound.
UsbTimings usbSilent();

/// The network worker on loopback: discovery, replies and shut-down shortened; keep-alive, the
/// loss of the link and the block transfer keep the worker's own values.
EthernetTimings ethernet();

/// The network worker for measuring: as ethernet(), with the block transfer shortened too and
/// the keep-alive and the loss of the link after the given silences.
EthernetTimings ethernetMeasuring(int keepAliveAfterMs, int keepAliveEveryMs, int connectionLostAfterMs);

} // namespace FastInstrumentTimings
