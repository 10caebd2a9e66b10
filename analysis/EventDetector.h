#pragma once

// Finds the places in a clean stretch of trace where something happens: a step of the level
// (loss or gain) or a peak (reflection) that stands out of the noise measured around it.

#include "SearchContext.h"

#include <cstdint>
#include <vector>

namespace analysis
{

struct Candidate {
    int32_t index = 0;   ///< strongest point of the run
    double strength = 0; ///< its statistic in units of the noise
    bool peak = false;   ///< a reflection (else a step)
    int32_t runStart = 0, runEnd = 0;
    int32_t window = 0; ///< length of the line fits that showed a step; 0 for the short windows
    bool tight = false; ///< the line fits skipped only the ramp (SearchContext::lineStepAt)
    double step = 0;    ///< the step there, sample units (> 0: loss)
};

/// Detection thresholds in units of the noise.
constexpr double StepSignificance = 5.0;
constexpr double PeakSignificance = 6.0;
/// Steps between long line fits: their noise comes from the trace's measured correlation.
constexpr double LineStepSignificance = 4.0;

/// Appends the candidates of the stretch [lo, hi) to `out`: one per run of significant statistics.
/// Steps smaller than half the loss threshold are left out.
void detectCandidates(const SearchContext &ctx, int32_t lo, int32_t hi, std::vector<Candidate> &out);

/// Appends the steps between line fits of `window` points either side that stand out of the
/// correlated noise in [lo, hi): small steps show where the fibre either side is long enough to
/// average the noise away. A step inside a fit bends that line: the opposite, smaller step this
/// shows beside a stronger one is left out. `tight` fits skip only the ramp after the point.
void detectLineSteps(const SearchContext &ctx, int32_t lo, int32_t hi, int32_t window,
                     std::vector<Candidate> &out, bool tight = false);

} // namespace analysis
