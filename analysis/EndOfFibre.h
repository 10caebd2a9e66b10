#pragma once

// Where the fibre ends: the first event whose loss reaches the end-of-fibre threshold, or after
// which the trace carries no backscatter any more (only noise, or the decaying tail of the
// receiver after a strong reflection).

#include "SearchContext.h"
#include "SearchTypes.h"

#include <vector>

namespace analysis
{

/// Index of the end-of-fibre event in the sorted list, or -1 when the fibre runs on past the trace.
int findEndOfFibre(const SearchContext &ctx, const std::vector<FoundEvent> &events);

/// True when the stretch [a, b) of the trace is no fibre backscatter continuing the section
/// before it (whose slope is leftSlope sample units per point and sample noise leftNoise).
bool isBeyondFibre(const SearchContext &ctx, int32_t a, int32_t b, double leftLevel, double leftSlope,
                   double leftNoise);

} // namespace analysis
