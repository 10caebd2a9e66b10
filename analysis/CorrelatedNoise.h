#pragma once

// How noisy the mean of a window of samples is, for windows of any length, along the trace. The
// noise of a real trace is not white: the receiver's bandwidth and the averaging correlate
// neighbouring points, so a long window averages far less noise away than its point count says.
// The level of the noise changes along the trace and is measured in blocks on neighbouring points;
// how it averages over longer windows is the instrument's and is measured over the whole trace at
// window lengths 1, 4, 16, ... Past the longest length measured, means average about as white noise
// does, a little slower where the noise drifts slowly.

#include "NoiseProfile.h"
#include "StretchCursor.h"
#include "TraceSums.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace analysis
{

class CorrelatedNoise
{
public:
    /// Measures the noise up to windows of `longestWindow` points; the level in blocks of
    /// `blockSize` points, none across `split`, from no window that reaches into `saturated`
    /// (sorted, [begin, end) in points: held at the receiver's ceiling, no noise to measure).
    /// `values` and `scratch` are reused storage.
    void build(const TraceSums &sums, int32_t longestWindow, int32_t blockSize, std::vector<double> &values,
               std::vector<double> &scratch, int32_t split = INT32_MAX, const Stretches &saturated = {});

    /// Measures again how the noise averages over long windows, leaving out the windows that
    /// reach into the given stretches (sorted, [begin, end) in points): events found there.
    /// Returns how much less noisy the longest windows are now (1: not at all).
    double measureShape(const TraceSums &sums, const Stretches &excluded, std::vector<double> &scratch);

    /// Variance (sample units squared) of the mean of `count` consecutive samples near `position`.
    double meanVariance(double position, double count) const;

    /// Variance of a least-squares line fitted over [a, b) and read at x.
    double lineVariance(int64_t a, int64_t b, double x) const;

private:
    /// Window length x variance of its mean, in units of the local level squared, for a window of
    /// `count` points.
    double density(double count) const;
    double measuredDensity(double count) const;
    /// Measures the shape on the windows that end before point n.
    void measureShapeBefore(const TraceSums &sums, int32_t n, const Stretches &excluded,
                            std::vector<double> &scratch);
    /// Measures the shape of a fibre split off the receiver's floor; false when nothing changed.
    bool measureFibreShape(const TraceSums &sums, const Stretches &excluded, std::vector<double> &scratch);

    NoiseProfile m_level; // spread of single points, from their second differences
    Stretches m_saturated;
    int32_t m_split = INT32_MAX; // where the fibre gives way to the receiver's floor
    bool m_fibreShape = false;   // the shape is the split fibre's own
    int32_t m_longestWindow = 1;
    std::vector<int32_t> m_windows; // 1, 4, 16, ...
    std::vector<double> m_density;  // window length x variance of its mean / level squared
    mutable double m_lastCount = -1, m_lastDensity = 0;
};

// The line steps ask at every point they look at: inline.

inline double CorrelatedNoise::density(double count) const
{
    // The line steps ask for one window length over and over.
    if (count == m_lastCount)
        return m_lastDensity;
    m_lastCount = count;
    m_lastDensity = measuredDensity(count);
    return m_lastDensity;
}

inline double CorrelatedNoise::meanVariance(double position, double count) const
{
    count = std::max(1.0, count);
    const double level = m_level.at(position, 1.0);
    return std::max(level * level * density(count), 0.09) / count;
}

inline double CorrelatedNoise::lineVariance(int64_t a, int64_t b, double x) const
{
    const double count = static_cast<double>(b - a);
    if (count < 2)
        return meanVariance(a, 1.0) * 1e6;
    const double centre = a + (count - 1) / 2.0;
    const double sxx = count * (count * count - 1) / 12.0;
    return meanVariance(centre, count) * (1.0 + count * (x - centre) * (x - centre) / sxx);
}

} // namespace analysis
