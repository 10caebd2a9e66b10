#pragma once

#include "document/MeasuredBlock.h"

class ProgramSettings;
class Sorfile;

// A measurement of the network simulator (network_instrument_sim) without the network: its
// instrument's new measurement trace, prepared as the device manager announces the instrument, and
// the block of the simulated fibre that the simulator sends for the trace's choices. The user
// guide's measuring picture is made of these. GUI thread (the trace is a document of it).
namespace SimMeasurement
{

/// The range index of 20 km in the simulator's range list: its fibre (18 km) fills most of it.
int networkRange20Km();

/// A new measurement trace (owned by the caller) of the simulator's instrument, set to 20 km with
/// the default pulse and resolution of that range and the given averaging index.
Sorfile *networkTrace(ProgramSettings *settings, quint8 averagingIndex);

/// The block the simulator sends for the trace's choices: the standard fibre sampled as
/// SimNetworkInstrument::sampling does, `seconds` into the averaging at `percent`.
MeasuredBlock networkBlock(const Sorfile &trace, int seconds, int percent);

} // namespace SimMeasurement
