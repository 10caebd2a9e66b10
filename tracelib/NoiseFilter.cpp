// The edge-keeping smoothing of levels: NoiseFilter and FilterNoise_e1 (see include/OvixLib.h).

#include "OvixLib.h"

#include <algorithm>
#include <cmath>
#include <vector>

#define OVIX_EXPORT __attribute__((visibility("default")))

namespace
{

uint16_t toLevel(double value)
{
    return uint16_t(std::clamp(std::round(value), 0.0, double(OVIX_LEVEL_MAX)));
}

/// Steps to each side over which the trend and the noise are judged, at least.
constexpr int32_t TrendReach = 8;

/// The steps o[j+1] - o[j] for j in first .. last - 1 as i moves up one point at a time, kept
/// sorted, so that their median (the trend) costs no sort per point.
class SlidingSteps
{
public:
    SlidingSteps(const int32_t *steps, int32_t points, int32_t reach) : d(steps), points(points), reach(reach)
    {
        sorted.reserve(size_t(2 * reach + 2));
    }

    /// Moves the window to point i (i never decreases) and returns the number of steps in it.
    size_t moveTo(int32_t i)
    {
        const int32_t wantFirst = std::max<int32_t>(0, i - reach);
        const int32_t wantLast = std::min<int32_t>(points - 1, i + reach);
        if (!started || wantFirst > last) {
            sorted.clear();
            first = last = wantFirst;
            started = true;
        }
        while (first < wantFirst)
            remove(d[first++]);
        while (last < wantLast)
            insert(d[last++]);
        return sorted.size();
    }

    /// The median of the steps (of an even count, the mean of the middle two).
    double median() const
    {
        const size_t n = sorted.size();
        if (n % 2)
            return sorted[n / 2];
        return (double(sorted[n / 2 - 1]) + double(sorted[n / 2])) / 2;
    }

    int32_t firstStep() const { return first; }
    int32_t endStep() const { return last; }

private:
    void insert(int32_t v) { sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), v), v); }
    void remove(int32_t v) { sorted.erase(std::lower_bound(sorted.begin(), sorted.end(), v)); }

    const int32_t *d;
    int32_t points;
    int32_t reach;
    bool started = false;
    int32_t first = 0;
    int32_t last = 0; ///< one past the last step in the window
    std::vector<int32_t> sorted;
};

class Smoother
{
public:
    Smoother(const uint16_t *original, int32_t points, int32_t strength, int32_t noiseMean, int32_t half)
        : o(original), points(points), strength(strength), noiseMean(noiseMean), steps(size_t(points)),
          narrow(steps.data(), points, std::max(half, TrendReach)),
          wide(steps.data(), points, std::max(2 * half, TrendReach))
    {
        for (int32_t j = 0; j + 1 < points; ++j)
            steps[size_t(j)] = int32_t(o[j + 1]) - int32_t(o[j]);
        if (noiseMean > 0)
            noiseOfLevel.assign(size_t(OVIX_LEVEL_MAX) + 1, -1.0);
    }

    uint16_t at(int32_t i, int32_t half, bool inNoise)
    {
        SlidingSteps &window = inNoise ? wide : narrow;
        if (window.moveTo(i) == 0)
            return o[i];
        // The trend around i, and the noise: from the noise floor when it is known, else from
        // the steps about the trend.
        const double slope = window.median();
        double noise = 0;
        if (noiseMean > 0) {
            noise = expectedNoise(o[i]);
        } else {
            work.clear();
            for (int32_t j = window.firstStep(); j < window.endStep(); ++j)
                work.push_back(std::fabs(double(steps[size_t(j)]) - slope));
            noise = median(work);
        }
        const double threshold = strength * noise;
        // The window's levels carried along the trend to i. Beside an edge, i's own side holds
        // the larger part of the window, so their median lies on it.
        // The slope is a whole or half number: twice the carried levels are whole numbers,
        // compared and summed exactly.
        const int32_t lo = std::max<int32_t>(0, i - half);
        const int32_t hi = std::min<int32_t>(points - 1, i + half);
        const int64_t slope2 = int64_t(slope * 2);
        carried.clear();
        for (int32_t j = lo; j <= hi; ++j)
            carried.push_back(2 * int64_t(o[j]) - slope2 * (j - i));
        const auto middle = carried.begin() + (carried.size() - 1) / 2;
        std::nth_element(carried.begin(), middle, carried.end());
        const int64_t reference = *middle;
        const double threshold2 = 2 * threshold;
        int64_t sum2 = 0;
        int count = 0;
        for (int64_t t : carried) {
            if (double(std::llabs(t - reference)) <= threshold2) {
                sum2 += t;
                ++count;
            }
        }
        return toLevel(double(sum2) / 2 / count); // count >= 1: the reference itself
    }

private:
    /// The median (of an even count, the mean of the middle two). Reorders values.
    static double median(std::vector<double> &values)
    {
        const size_t n = values.size();
        const auto upper = values.begin() + n / 2;
        std::nth_element(values.begin(), upper, values.end());
        if (n % 2)
            return *upper;
        const double below = *std::max_element(values.begin(), upper);
        return (below + *upper) / 2;
    }

    /// The rms noise of a level, 0.001 dB, when the noise floor lies at noiseMean: the noise
    /// has the power of a signal at the floor. Computed once per level value.
    double expectedNoise(uint16_t level)
    {
        double &known = noiseOfLevel[level];
        if (known < 0)
            known = 5000.0 / std::log(10.0) * std::pow(10.0, (double(level) - noiseMean) / 5000.0);
        return known;
    }

    const uint16_t *o;
    int32_t points;
    int32_t strength;
    int32_t noiseMean;
    std::vector<int32_t> steps;
    SlidingSteps narrow;
    SlidingSteps wide;
    std::vector<double> noiseOfLevel;
    std::vector<double> work;
    std::vector<int64_t> carried;
};

} // namespace

extern "C" OVIX_EXPORT void NoiseFilter(uint16_t *levels, const uint16_t *original, int32_t strength,
                                        int32_t window, int32_t eventSpan, int32_t points, int32_t noiseMean)
{
    if (!levels || !original || points <= 0)
        return;
    std::vector<uint16_t> copy;
    if (levels == original) {
        copy.assign(original, original + points);
        original = copy.data();
    }
    const int32_t half = std::max<int32_t>(3, window) / 2;
    Smoother smoother(original, points, strength, noiseMean, half);
    for (int32_t i = 0; i < points; ++i) {
        if (i < eventSpan) {
            levels[i] = original[i];
            continue;
        }
        const bool inNoise = noiseMean > 0 && original[i] >= noiseMean;
        levels[i] = smoother.at(i, inNoise ? 2 * half : half, inNoise);
    }
}

extern "C" OVIX_EXPORT void FilterNoise_e1(uint16_t *levels, int32_t points, int32_t strength, int32_t window)
{
    NoiseFilter(levels, levels, strength, window, 0, points, 0);
}
