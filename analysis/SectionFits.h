#pragma once

// The loss calculations on the events found: neighbouring events share the stretch of fibre between
// them (the right section of one is the left section of the next), and loss, attenuation and
// reflectance come from the program's own calculations (TraceMath), so that opening an event in the
// editor gives the same numbers.

#include "SearchContext.h"
#include "SearchTypes.h"

#include <vector>

namespace analysis
{

/// Points after the last event that its right section spans when the fibre ends there.
int32_t endSectionLength(const SearchContext &ctx);

/// Sets every event's sections from its neighbours and computes its loss, attenuation and
/// reflectance. Events must be sorted by position.
void fitSections(const SearchContext &ctx, std::vector<FoundEvent> &events);

/// Peak window of the reflectance: the editor's 49 points, wider for long pulses.
int32_t reflectancePeakWindow(const SearchContext &ctx);

/// Drops events below the thresholds (the launch always stays) and fits the sections again until
/// nothing changes. Returns true when some event was dropped.
bool applyThresholds(const SearchContext &ctx, std::vector<FoundEvent> &events);

} // namespace analysis
