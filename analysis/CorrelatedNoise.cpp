#include "CorrelatedNoise.h"

#include <algorithm>
#include <cmath>

namespace analysis
{

namespace
{

/// Values per block for the level: enough for a robust spread, few enough to be quick.
constexpr int32_t ValuesPerBlock = 256;
/// Values per window length for the trace-wide shape.
constexpr int32_t ValuesPerWindow = 2048;
/// Ratio of neighbouring window lengths measured.
constexpr int32_t WindowRatio = 4;
/// Growth of the density with the window length past the longest length measured, at most, as a
/// power of the length (0: white noise).
constexpr double MaxGrowthExponent = 0.15;

/// Second difference of three neighbouring window means from i on, scaled to the spread of one
/// mean: a straight fibre cancels out, and for windows longer than the correlation its variance
/// is 6 times that of a mean.
double secondDifference(const TraceSums &sums, int32_t i, int32_t m)
{
    return (sums.mean(i, i + m) - 2.0 * sums.mean(i + m, i + 2 * m) + sums.mean(i + 2 * m, i + 3 * m)) /
           std::sqrt(6.0);
}

/// Robust spread of values spread about zero (second differences are).
double spreadAboutZero(std::vector<double> &v)
{
    for (double &x : v)
        x = std::abs(x);
    return 1.4826 * medianInPlace(v.data(), static_cast<int64_t>(v.size()));
}

} // namespace

void CorrelatedNoise::build(const TraceSums &sums, int32_t longestWindow, int32_t blockSize,
                            std::vector<double> &values, std::vector<double> &scratch, int32_t split,
                            const Stretches &saturated)
{
    const int32_t n = sums.size();
    m_saturated = saturated;
    m_split = split;
    values.clear();
    const int32_t stride = std::max(1, blockSize / ValuesPerBlock);
    StretchCursor clipped(m_saturated);
    size_t kept = 0;
    for (int32_t i = 0; i + 3 <= n; i += stride) {
        const bool clear = !clipped.reaches(i, i + 3);
        kept += clear;
        values.push_back(clear ? secondDifference(sums, i, 1) : std::nan(""));
    }
    // A trace held at its ceiling nearly throughout still needs a level.
    if (kept == 0)
        for (int32_t i = 0, k = 0; i + 3 <= n; i += stride, ++k)
            values[static_cast<size_t>(k)] = secondDifference(sums, i, 1);
    // Samples are whole units: even a flat trace carries their rounding noise.
    m_level.buildSpread(values, 1, stride, blockSize, 0.3, scratch, split);
    m_longestWindow = longestWindow;
    measureShape(sums, {}, scratch);
}

double CorrelatedNoise::measureShape(const TraceSums &sums, const Stretches &excluded,
                                     std::vector<double> &scratch)
{
    const double before = m_density.empty() ? 0.0 : m_density.back();
    m_lastCount = -1;
    if (m_split >= sums.size()) {
        measureShapeBefore(sums, sums.size(), excluded, scratch);
    } else if (!measureFibreShape(sums, excluded, scratch)) {
        return 1.0;
    }
    return m_density.empty() || before <= 0 ? 1.0 : before / m_density.back();
}

bool CorrelatedNoise::measureFibreShape(const TraceSums &sums, const Stretches &excluded,
                                        std::vector<double> &scratch)
{
    // Beyond a fibre end the receiver's floor averages as the fibre does not (its levels held over
    // runs of points, its single points seemingly quiet): where the fibre is split off, the shape
    // is the fibre's own, as long as it is long enough to measure it.
    std::vector<int32_t> windows = m_windows;
    std::vector<double> density = m_density;
    measureShapeBefore(sums, m_split, excluded, scratch);
    // Clear of its events a short fibre may have no window left: the shape it showed before stands.
    if (m_windows.empty() && !excluded.empty() && m_fibreShape) {
        m_windows.swap(windows);
        m_density.swap(density);
        return false;
    }
    windows.swap(m_windows);
    density.swap(m_density);
    measureShapeBefore(sums, sums.size(), excluded, scratch);
    // A short fibre measures the long windows with its events in them: its own shape counts only
    // where it shows the noise no higher than the whole trace does.
    const size_t k = windows.size();
    m_fibreShape = k > 0 && k <= m_windows.size() && density[k - 1] <= m_density[k - 1];
    if (m_fibreShape) {
        m_windows.swap(windows);
        m_density.swap(density);
    }
    return true;
}

void CorrelatedNoise::measureShapeBefore(const TraceSums &sums, int32_t n, const Stretches &excluded,
                                         std::vector<double> &scratch)
{
    m_windows.clear();
    m_density.clear();
    for (int32_t m = 1; m <= m_longestWindow && 3 * m <= n / 4; m *= WindowRatio) {
        // A few thousand values are plenty; long windows overlap so that there are enough.
        const int32_t step = std::max({1, n / ValuesPerWindow, m / 2});
        scratch.clear();
        StretchCursor events(excluded), clipped(m_saturated);
        for (int32_t i = 0; i + 3 * m <= n; i += step) {
            if (events.reaches(i, i + 3 * m) || clipped.reaches(i, i + 3 * m))
                continue;
            scratch.push_back(secondDifference(sums, i, m) / m_level.at(i + 1.5 * m, 1.0));
        }
        if (scratch.size() < 16)
            break;
        const double spread = spreadAboutZero(scratch);
        m_windows.push_back(m);
        m_density.push_back(m * spread * spread);
    }
}

double CorrelatedNoise::measuredDensity(double count) const
{
    if (m_windows.empty())
        return 1.0;
    // The lengths either side of the window: the larger density of the two, as short windows
    // measure correlated noise too low while the correlation still reaches across them.
    size_t k = 0;
    while (k + 1 < m_windows.size() && m_windows[k + 1] <= count)
        ++k;
    const size_t upper = std::min(k + 1, m_windows.size() - 1);
    const size_t lower = upper == k && k > 0 ? k - 1 : k;
    double d = std::max(m_density[lower], m_density[upper]);
    if (count > m_windows.back() && m_windows.size() >= 2) {
        // Slow drifts of the noise keep means from averaging down as white noise does: the growth
        // seen between the two longest lengths goes on, bounded (steps left in the windows
        // look like growth too).
        const double last = m_density.back(), before = m_density[m_density.size() - 2];
        const double growth =
            std::clamp(std::log(last / before) / std::log(double(WindowRatio)), 0.0, MaxGrowthExponent);
        d *= std::pow(count / m_windows.back(), growth);
    }
    return d;
}

} // namespace analysis
