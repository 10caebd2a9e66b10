// The edge-keeping smoothing of levels: NoiseFilter and FilterNoise_e1 (see include/OvixLib.h).

#include "OvixLib.h"

#include <algorithm>
#include <cmath>
#include <vector>

#define OVIX_EXPORT __attribute__((visibility("default")))

namespace
{

/// The median (of an even count, the mean of the middle two). Reorders values.
double median(std::vector<double> &values)
{
    const size_t n = values.size();
    const auto upper = values.begin() + n / 2;
    std::nth_element(values.begin(), upper, values.end());
    if (n % 2)
        return *upper;
    const double below = *std::max_element(values.begin(), upper);
    return (below + *upper) / 2;
}

uint16_t toLevel(double value)
{
    return uint16_t(std::clamp(std::round(value), 0.0, double(OVIX_LEVEL_MAX)));
}

/// Steps to each side over which the trend and the noise are judged, at least.
constexpr int32_t TrendReach = 8;

class Smoother
{
public:
    Smoother(const uint16_t *original, int32_t points, int32_t strength, int32_t noiseMean)
        : o(original), points(points), strength(strength), noiseMean(noiseMean)
    {
    }

    uint16_t at(int32_t i, int32_t half)
    {
        const int32_t reach = std::max(half, TrendReach);
        const int32_t first = std::max<int32_t>(0, i - reach);
        const int32_t last = std::min<int32_t>(points - 1, i + reach);
        if (last == first)
            return o[i];
        // The trend around i, and the noise: from the noise floor when it is known, else from
        // the steps about the trend.
        work.clear();
        for (int32_t j = first; j < last; ++j)
            work.push_back(double(o[j + 1]) - o[j]);
        const double slope = median(work);
        double noise = 0;
        if (noiseMean > 0) {
            noise = expectedNoise(o[i]);
        } else {
            for (double &d : work)
                d = std::fabs(d - slope);
            noise = median(work);
        }
        const double threshold = strength * noise;
        // The window's levels carried along the trend to i. Beside an edge, i's own side holds
        // the larger part of the window, so their median lies on it.
        const int32_t lo = std::max<int32_t>(0, i - half);
        const int32_t hi = std::min<int32_t>(points - 1, i + half);
        work.clear();
        for (int32_t j = lo; j <= hi; ++j)
            work.push_back(o[j] - slope * (j - i));
        carried = work;
        const auto middle = work.begin() + (work.size() - 1) / 2;
        std::nth_element(work.begin(), middle, work.end());
        const double reference = *middle;
        double sum = 0;
        int count = 0;
        for (double t : carried) {
            if (std::fabs(t - reference) <= threshold) {
                sum += t;
                ++count;
            }
        }
        return toLevel(sum / count); // count >= 1: the reference itself
    }

private:
    /// The rms noise of a level, 0.001 dB, when the noise floor lies at noiseMean: the noise
    /// has the power of a signal at the floor.
    double expectedNoise(uint16_t level) const
    {
        return 5000.0 / std::log(10.0) * std::pow(10.0, (double(level) - noiseMean) / 5000.0);
    }

    const uint16_t *o;
    int32_t points;
    int32_t strength;
    int32_t noiseMean;
    std::vector<double> work;
    std::vector<double> carried;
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
    Smoother smoother(original, points, strength, noiseMean);
    for (int32_t i = 0; i < points; ++i) {
        if (i < eventSpan) {
            levels[i] = original[i];
            continue;
        }
        const bool inNoise = noiseMean > 0 && original[i] >= noiseMean;
        levels[i] = smoother.at(i, inNoise ? 2 * half : half);
    }
}

extern "C" OVIX_EXPORT void FilterNoise_e1(uint16_t *levels, int32_t points, int32_t strength, int32_t window)
{
    NoiseFilter(levels, levels, strength, window, 0, points, 0);
}
