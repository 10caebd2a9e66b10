#pragma once

// Where exactly an event starts and where the trace is back on the fibre's backscatter after it.

#include "SearchContext.h"
#include "SearchTypes.h"

#include <optional>

namespace analysis
{

/// A reflection near point `near`, looked for inside [lo, hi): the peak is the highest level
/// (smallest sample) close to it, the start the point where the trace leaves the backscatter line
/// before the peak (fractional), the dead zone ends where the trace is back on the line after it.
std::optional<FoundEvent> locateReflection(const SearchContext &ctx, int32_t near, int32_t lo, int32_t hi);

/// A step (splice, bend, gain or fibre end without reflection) near point `near` inside [lo, hi):
/// the start of the pulse-long ramp between the level lines either side that fits the samples best.
/// The lines span `fitLength` points either side (0: twice the short detection window); `tight`:
/// as close to the next event as tight line fits come.
std::optional<FoundEvent> locateStep(const SearchContext &ctx, int32_t near, int32_t lo, int32_t hi,
                                     int32_t fitLength = 0, bool tight = false);

/// Places a fibre end found as a step: a reflection right there makes it a reflective end (the noise
/// beyond hides it from the statistics); without one the trace falls into the noise along a
/// curve, not a straight ramp, and the end starts where the trace leaves the fibre line for good.
/// `lo` is the start of the clean stretch before it.
void refineEndPosition(const SearchContext &ctx, FoundEvent &end, double lo);

/// The launch at the front panel: position from the acquisition offset, dead zone until the trace
/// settles on the first fibre section.
FoundEvent locateLaunch(const SearchContext &ctx);

} // namespace analysis
