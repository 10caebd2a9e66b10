#pragma once

// The event search behind DoAutoanalysis: finds the launch, the events along the fibre and its end
// on the raw samples, and measures them with the program's loss calculations.

#include "SearchTypes.h"

#include <cstdint>
#include <vector>

namespace analysis
{

/// The events of a trace in order of distance: the launch first, the fibre end (end == true) last
/// when the fibre ends inside the trace. Empty when the trace shows no fibre or is too short for
/// one pulse. The parameters must be usable (positive spacing, group index and pulse width).
std::vector<FoundEvent> findEvents(const uint16_t *samples, int32_t n, const SearchParams &params);

/// Fewest points a trace needs for a search with this pulse length (points).
int32_t minimumPointsFor(int32_t pulsePoints);

} // namespace analysis
