#pragma once

// The trace-processing library's levels and smoothing written out as their definitions read
// (include/OvixLib.h), plainly and slowly, for the library's quick code to be held against. No
// Qt: the fuzz targets use it too.

#include "OvixLib.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ReferenceLevels
{

/// The median of values (of an even count, the mean of the middle two).
inline double medianOf(std::vector<double> values)
{
    const size_t n = values.size();
    const auto middle = values.begin() + std::ptrdiff_t(n / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (n % 2)
        return *middle;
    // The largest of the lower half is the other middle value.
    return (*std::max_element(values.begin(), middle) + *middle) / 2;
}

/// Logsx's levels, point by point with log10. tailPoints > 0.
inline std::vector<uint16_t> levelsOf(const std::vector<uint64_t> &sums, int tailPoints, int offset)
{
    const size_t n = sums.size();
    const size_t tail = std::min(size_t(tailPoints), n);
    double darkSum = 0;
    for (size_t i = n - tail; i < n; ++i)
        darkSum += double(sums[i]);
    const double dark = darkSum / double(tail);
    double squares = 0;
    for (size_t i = n - tail; i < n; ++i)
        squares += (double(sums[i]) - dark) * (double(sums[i]) - dark);
    const double fullScale =
        std::max(1.0, std::round(dark / OVIX_RAW_PEDESTAL)) * double(OVIX_RAW_FULL_SCALE);
    const double floor = std::max(1.0, std::sqrt(squares / double(tail)));
    std::vector<uint16_t> levels(n);
    for (size_t i = 0; i < n; ++i) {
        const double signal = std::max(floor, double(sums[i]) - dark);
        const double level = std::round(5000.0 * std::log10(fullScale / signal)) + offset;
        levels[i] = uint16_t(std::clamp(level, 0.0, double(OVIX_LEVEL_MAX)));
    }
    return levels;
}

/// NoiseFilter's smoothing, point by point with sorts. strength >= 0.
inline std::vector<uint16_t> filtered(const std::vector<uint16_t> &o, int strength, int window, int eventSpan,
                                      int noiseMean)
{
    const int64_t n = int64_t(o.size());
    const int64_t half = std::max(3, window) / 2;
    std::vector<uint16_t> out(o.size());
    for (int64_t i = 0; i < n; ++i) {
        if (i < eventSpan) {
            out[size_t(i)] = o[size_t(i)];
            continue;
        }
        const bool inNoise = noiseMean > 0 && o[size_t(i)] >= noiseMean;
        const int64_t h = inNoise ? 2 * half : half;
        const int64_t r = std::max<int64_t>(h, 8);
        std::vector<double> steps;
        steps.reserve(size_t(std::min<int64_t>(2 * r, n)));
        for (int64_t j = std::max<int64_t>(0, i - r); j < std::min(n - 1, i + r); ++j)
            steps.push_back(double(o[size_t(j + 1)]) - double(o[size_t(j)]));
        if (steps.empty()) {
            out[size_t(i)] = o[size_t(i)];
            continue;
        }
        const double slope = medianOf(steps);
        double noise = 0;
        if (noiseMean > 0) {
            noise = 5000.0 / std::log(10.0) * std::pow(10.0, (double(o[size_t(i)]) - noiseMean) / 5000.0);
        } else {
            std::vector<double> deviations;
            for (double d : steps)
                deviations.push_back(std::fabs(d - slope));
            noise = medianOf(deviations);
        }
        const double threshold = strength * noise;
        std::vector<double> carried;
        for (int64_t j = std::max<int64_t>(0, i - h); j <= std::min(n - 1, i + h); ++j)
            carried.push_back(double(o[size_t(j)]) - slope * double(j - i));
        // The lower middle value of the carried levels.
        std::vector<double> sorted = carried;
        const auto lowerMiddle = sorted.begin() + std::ptrdiff_t((sorted.size() - 1) / 2);
        std::nth_element(sorted.begin(), lowerMiddle, sorted.end());
        const double m = *lowerMiddle;
        double sum = 0;
        int count = 0;
        for (double t : carried) {
            if (std::fabs(t - m) <= threshold) {
                sum += t;
                ++count;
            }
        }
        out[size_t(i)] = uint16_t(std::clamp(std::round(sum / count), 0.0, double(OVIX_LEVEL_MAX)));
        // A reflection: far above the smoothed level, beyond 1 dB and twice the threshold there.
        if (noiseMean > 0) {
            const double smoothed = out[size_t(i)];
            const double there = 5000.0 / std::log(10.0) * std::pow(10.0, (smoothed - noiseMean) / 5000.0);
            if (double(o[size_t(i)]) + std::max(1000.0, 2.0 * strength * there) < smoothed)
                out[size_t(i)] = o[size_t(i)];
        }
    }
    return out;
}

} // namespace ReferenceLevels
