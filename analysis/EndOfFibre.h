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

/// The fibre section before a stretch that may lie beyond the fibre's end.
struct SectionBefore {
    double level = 0;           ///< its line's level at point 0, sample units
    double slope = 0;           ///< sample units per point
    int32_t start = 0, end = 0; ///< where its noise is measured, [start, end)
};

/// True when the stretch [a, b) of the trace is no fibre backscatter continuing the section
/// before it.
bool isBeyondFibre(const SearchContext &ctx, int32_t a, int32_t b, const SectionBefore &left);

} // namespace analysis
