#pragma once

// Everything one search run shares between its units: the trace, its running sums, the scales
// derived from the pulse, and the noise measured along the trace. Built once per call; the units
// then work without allocating per point.

#include "CorrelatedNoise.h"
#include "NoiseProfile.h"
#include "SearchStorage.h"
#include "SearchTypes.h"
#include "TraceSums.h"
#include "platform/TraceMath.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace analysis
{

/// Lengths in data points that follow from the pulse.
struct SearchScales {
    int32_t pulse = 1;   ///< pulse length in points (at least 1)
    int32_t window = 32; ///< length of the level windows either side of a candidate
    int32_t gap = 8;     ///< points skipped after a candidate before the right window (dead zone)
    /// Points a step's ramp takes at most (the pulse and a little): all that tight line fits skip,
    /// on stretches too short for the gap.
    int32_t ramp = 3;
    int32_t block = 1024; ///< length of the blocks the noise is measured in
};

SearchScales scalesFor(int32_t pulsePoints, int32_t n);

/// The step and peak statistics at one point, in sample units.
struct PointStatistics {
    bool valid = false;
    double step = 0; ///< right level minus left level at the point, slope removed (> 0: loss)
    double peak = 0; ///< how far the pulse-long plateau after the point stands above both sides
    double stepNoise = 1, peakNoise = 1; ///< their expected spread from noise alone
};

/// The step between two line fits either side of a point, over windows of a given length.
struct LineStep {
    bool valid = false;
    double step = 0;  ///< right line minus left line at the point (> 0: loss), sample units
    double noise = 1; ///< its expected spread from noise alone
};

class SearchContext
{
public:
    /// Prepares a search over n raw samples (the samples must outlive the context); its buffers
    /// live in `storage`, which no other search may use meanwhile.
    SearchContext(const uint16_t *raw, int32_t n, const SearchParams &params, SearchStorage &storage);

    const SearchParams &params() const { return m_params; }
    const SearchScales &scales() const { return m_scales; }
    const uint16_t *raw() const { return m_raw; }
    int32_t size() const { return m_size; }
    /// Running sums of the samples with single-point dropouts removed (detection only).
    const TraceSums &sums() const { return m_storage.sums; }
    const uint16_t *despiked() const { return m_storage.despiked.data(); }

    /// Noise of single samples near a position (sample units).
    double sampleNoise(double position) const { return m_sampleNoise.at(position, 1.0); }
    /// Local slope of the trace (sample units per point), robust against events.
    double localSlope(double position) const { return m_slope.at(position, 0.0); }

    /// Statistics at point i with the windows kept inside [lo, hi).
    PointStatistics statisticsAt(int32_t i, int32_t lo, int32_t hi) const;

    /// Step at point i between lines fitted over `window` points before it and after its gap,
    /// kept inside [lo, hi). Its noise follows the correlated noise of the trace. `tight` fits skip
    /// only the ramp after the point and come closer to the next event.
    LineStep lineStepAt(int32_t i, int32_t lo, int32_t hi, int32_t window, bool tight = false) const;
    /// Whether two lines fitted either side of a point both fall as the same fibre does there.
    bool sameFibreEitherSide(const WindowLine &left, const WindowLine &right) const;
    /// Points that fits keep clear of the next event's placed start.
    int32_t nextEventMargin(bool tight) const
    {
        return tight ? m_scales.ramp - m_scales.pulse : m_scales.pulse;
    }

    /// The first point after the falling edge of a stretch held at the receiver's ceiling that
    /// `point` lies in; `point` itself when it lies in none.
    int32_t pastSaturation(int32_t point) const;

    /// Noise of means and line fits over windows of any length.
    const CorrelatedNoise &noise() const { return m_noise; }
    /// Measures how the noise averages over long windows again, clear of the events found
    /// (sorted by position): steps inside the windows make the noise look larger than it is.
    /// Returns how much less noisy long windows are now (1: not at all).
    double measureNoiseBeside(const std::vector<FoundEvent> &events);

    /// Level line over a section as the loss calculations fit it, remembered: neighbouring events
    /// share their sections, and the thresholds fit them again after each change.
    const std::optional<TraceMath::LineFit> &levelLine(double a, double b) const;

    /// Points per kilometre, 0 when the scale is unknown.
    double pointsPerKm() const { return m_pointsPerKm; }

    std::vector<double> &scratch() const { return m_storage.scratch; }

private:
    /// Spread of a line's slope from the noise of single points.
    double slopeError(const WindowLine &line) const;
    /// Whether no sample of [a, b) stands far above a line fitted over it (no reflection inside).
    bool nothingStandsAbove(const WindowLine &line, int32_t a, int32_t b) const;
    void measureNoise();
    /// The fibre's local slope, from windows clear of saturated stretches.
    void measureSlope(int32_t split);
    /// Stretches held at the receiver's ceiling (a saturated launch or reflection) with the
    /// pulse after them, where the receiver recovers: flat, with no noise to measure, and their
    /// edges as steep as an event.
    void findSaturated();
    /// Where the fibre gives way to the receiver's floor, roughly; n when it does not.
    int32_t roughSignalEnd() const;
    PointStatistics rawStatistics(int32_t i, int32_t lo, int32_t hi) const;

    const uint16_t *m_raw;
    int32_t m_size;
    SearchParams m_params;
    SearchScales m_scales;
    SearchStorage &m_storage;
    NoiseProfile m_sampleNoise, m_slope, m_stepSpread, m_peakSpread;
    CorrelatedNoise m_noise;
    Stretches m_saturated;
    Stretches m_ceilingRuns; // the runs held at the ceiling themselves
    double m_pointsPerKm = 0;
    mutable std::map<std::pair<double, double>, std::optional<TraceMath::LineFit>> m_levelLines;
};

} // namespace analysis
