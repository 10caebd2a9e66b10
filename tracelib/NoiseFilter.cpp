// The edge-keeping smoothing of levels: NoiseFilter and FilterNoise_e1 (see include/OvixLib.h).

#include "OvixLib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#define OVIX_EXPORT __attribute__((visibility("default")))

namespace
{

/// The lower median of the steps between neighbours within lo..hi.
int medianStep(const uint16_t *o, int32_t lo, int32_t hi, std::vector<int> &steps)
{
    steps.clear();
    for (int32_t j = lo; j < hi; ++j)
        steps.push_back(std::abs(int(o[j + 1]) - int(o[j])));
    if (steps.empty())
        return 0;
    const auto middle = steps.begin() + (steps.size() - 1) / 2;
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

uint16_t smoothedAt(const uint16_t *o, int32_t i, int32_t half, int32_t points, int32_t strength,
                    std::vector<int> &steps)
{
    const int32_t lo = std::max<int32_t>(0, i - half);
    const int32_t hi = std::min<int32_t>(points - 1, i + half);
    const long threshold = long(strength) * medianStep(o, lo, hi, steps);
    long sum = 0;
    int count = 0;
    for (int32_t j = lo; j <= hi; ++j) {
        if (std::labs(long(o[j]) - long(o[i])) <= threshold) {
            sum += o[j];
            ++count;
        }
    }
    return uint16_t(std::lround(double(sum) / count)); // count >= 1: o[i] itself
}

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
    const int32_t wideHalf = 2 * half;
    std::vector<int> steps;
    steps.reserve(size_t(2 * wideHalf));
    for (int32_t i = 0; i < points; ++i) {
        if (i < eventSpan) {
            levels[i] = original[i];
            continue;
        }
        const bool inNoise = noiseMean > 0 && original[i] >= noiseMean;
        levels[i] = smoothedAt(original, i, inNoise ? wideHalf : half, points, strength, steps);
    }
}

extern "C" OVIX_EXPORT void FilterNoise_e1(uint16_t *levels, int32_t points, int32_t strength, int32_t window)
{
    NoiseFilter(levels, levels, strength, window, 0, points, 0);
}
