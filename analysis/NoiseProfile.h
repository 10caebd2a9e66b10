#pragma once

// How noisy a trace is along its length. The noise of an OTDR trace grows with distance, so the
// spread is measured in blocks and interpolated between block centres. No block reaches over a
// given point (where the fibre gives way to the receiver's noise): a block on both sides would
// take its figure from whichever side holds more of it.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace analysis
{

class NoiseProfile
{
public:
    /// Robust spread (1.4826 x median absolute deviation from the block median) of the values
    /// measured every `stride` points from `begin` on (values[k] belongs to point begin + k x stride),
    /// in blocks of blockSize points, none across `split`; never below `floor`. NaN values are
    /// left out. `scratch` is reused storage.
    void buildSpread(const std::vector<double> &values, int32_t begin, int32_t stride, int32_t blockSize,
                     double floor, std::vector<double> &scratch, int32_t split = INT32_MAX);

    /// Median of such values in blocks (used for the local slope of the fibre).
    void buildMedian(const std::vector<double> &values, int32_t begin, int32_t stride, int32_t blockSize,
                     std::vector<double> &scratch, int32_t split = INT32_MAX);

    /// Noise of single samples from their first differences, in blocks (sample units, at least 0.5).
    void buildSampleNoise(const uint16_t *samples, int32_t n, int32_t blockSize, std::vector<double> &scratch,
                          int32_t split = INT32_MAX);

    /// The value at a position, interpolated between block centres; `fallback` with no blocks.
    double at(double position, double fallback = 1.0) const;
    bool empty() const { return m_centres.empty(); }

private:
    /// Smooths the blocks from `first` on, and keeps their figures to their own side of the
    /// split: the blocks before it end with their last point, those after begin with their first.
    void smoothAcrossBlocks(size_t first = 0);
    void closeSide(size_t first, double firstPoint, double lastPoint);
    template <typename Reduce>
    void buildBlocks(const std::vector<double> &values, int32_t begin, int32_t stride, int32_t blockSize,
                     std::vector<double> &scratch, Reduce reduce, int32_t split);

    std::vector<double> m_centres;
    std::vector<double> m_values;
};

/// Median of v[0..count) (reorders v).
double medianInPlace(double *v, int64_t count);

/// Median of |samples[i + 1] - samples[i]| for i in [a, b), the element medianInPlace would pick;
/// 0 for an empty range. `scratch` is reused storage.
double medianStepIn(const uint16_t *samples, int32_t a, int32_t b, std::vector<double> &scratch);

// Asked for at nearly every point the detection looks at: inline.

inline double NoiseProfile::at(double position, double fallback) const
{
    if (m_centres.empty())
        return fallback;
    if (position <= m_centres.front())
        return m_values.front();
    if (position >= m_centres.back())
        return m_values.back();
    // Blocks are of equal length but the last: guess the block, then step to the right one.
    const double step = m_centres.size() > 1 ? (m_centres[1] - m_centres[0]) : 1.0;
    size_t lo = static_cast<size_t>(
        std::clamp((position - m_centres.front()) / step, 0.0, double(m_centres.size() - 2)));
    while (lo > 0 && m_centres[lo] > position)
        --lo;
    while (lo + 2 < m_centres.size() && m_centres[lo + 1] < position)
        ++lo;
    const size_t hi = lo + 1;
    if (m_centres[hi] <= m_centres[lo]) // a split profile repeats the centre at the split
        return m_values[hi];
    const double f = (position - m_centres[lo]) / (m_centres[hi] - m_centres[lo]);
    return m_values[lo] + f * (m_values[hi] - m_values[lo]);
}

} // namespace analysis
