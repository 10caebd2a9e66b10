// Levels of summed raw detector values: Logsx and LogsSH (see include/OvixLib.h).

#include "OvixLib.h"

#include <algorithm>
#include <cmath>

#define OVIX_EXPORT __attribute__((visibility("default")))

namespace
{

struct DarkLevel {
    double mean = 0;  ///< counts
    double noise = 0; ///< rms around the mean, counts
};

DarkLevel darkLevel(const uint64_t *sums, int32_t points, int32_t tailPoints)
{
    DarkLevel dark;
    const int32_t tail = std::min(tailPoints, points);
    if (tail <= 0)
        return dark;
    const uint64_t *first = sums + (points - tail);
    double sum = 0;
    for (int32_t i = 0; i < tail; ++i)
        sum += double(first[i]);
    dark.mean = sum / tail;
    double squares = 0;
    for (int32_t i = 0; i < tail; ++i) {
        const double d = double(first[i]) - dark.mean;
        squares += d * d;
    }
    dark.noise = std::sqrt(squares / tail);
    return dark;
}

/// round(5000 log10(fullScale / signal)) with fullScaleLevel = 5000 log10(fullScale). The natural
/// logarithm is several times quicker than log10 and, with the division left out, the quick value
/// differs from the exact one only far below a thousandth of a level: only a value that lies that
/// close to the middle between two levels is computed again the slow way, so the result is the
/// same.
double roundedLevelOf(double fullScale, double fullScaleLevel, double signal)
{
    constexpr double LevelsPerNeper = 5000.0 / 2.302585092994045684; // 5000 / ln 10
    const double quick = fullScaleLevel - std::log(signal) * LevelsPerNeper;
    double below = double(int64_t(quick)); // |quick| stays far below 2^63
    if (below > quick)
        below -= 1;
    const double fraction = quick - below;
    if (std::fabs(fraction - 0.5) > 1e-6)
        return below + double(fraction > 0.5); // no branch: whether it rounds up is chance
    return std::round(5000.0 * std::log10(fullScale / signal));
}

uint16_t clampLevel(double level)
{
    if (!(level > 0))
        return 0;
    return level >= OVIX_LEVEL_MAX ? uint16_t(OVIX_LEVEL_MAX) : uint16_t(level);
}

} // namespace

extern "C" OVIX_EXPORT uint16_t Logsx(const uint64_t *sums, uint16_t *levels, int32_t points,
                                      int32_t tailPoints, int32_t levelOffset)
{
    if (!sums || !levels || points <= 0)
        return 0;
    const DarkLevel dark = darkLevel(sums, points, tailPoints);
    const double passes = std::max(1.0, std::round(dark.mean / OVIX_RAW_PEDESTAL));
    const double fullScale = passes * OVIX_RAW_FULL_SCALE;
    const double floor = std::max(1.0, dark.noise);
    const double fullScaleLevel = 5000.0 * std::log10(fullScale);
    uint16_t largest = 0;
    for (int32_t i = 0; i < points; ++i) {
        const double signal = std::max(floor, double(sums[i]) - dark.mean);
        const double level = roundedLevelOf(fullScale, fullScaleLevel, signal) + levelOffset;
        levels[i] = clampLevel(level);
        largest = std::max(largest, levels[i]);
    }
    return largest;
}

extern "C" OVIX_EXPORT uint16_t LogsSH(const uint64_t *sums, uint16_t *levels, const uint16_t *firstStage,
                                       int32_t points, int32_t tailPoints, int32_t levelOffset,
                                       uint16_t joinPoint)
{
    if (!sums || !levels || !firstStage || points <= 0)
        return 0;
    const uint16_t longest = Logsx(sums, levels, points, tailPoints, levelOffset);
    if (joinPoint == 0)
        return longest;
    const int32_t join = std::min<int32_t>(joinPoint, points);
    std::copy(firstStage, firstStage + join, levels);
    const int32_t span = std::min<int32_t>(OVIX_JOIN_SPAN, points - join);
    double difference = 0;
    for (int32_t i = join; i < join + span; ++i)
        difference += double(firstStage[i]) - double(levels[i]);
    const double shift = span > 0 ? std::round(difference / span) : 0.0;
    for (int32_t i = join; i < points; ++i)
        levels[i] = clampLevel(std::round(levels[i] + shift));
    return *std::max_element(levels, levels + points);
}
