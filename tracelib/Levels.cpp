// Levels of summed raw detector values: Logsx and LogsSH (see include/OvixLib.h).

#include "LevelScale.h"
#include "OvixLib.h"
#include "VectorLevels.h"

#include <algorithm>
#include <cmath>

// Turns summed raw counts into levels that grow as the signal weakens. Logsx takes the dark mean
// and noise from the block's last points, derives the scale from them and converts each sum
// through LevelScale. LogsSH runs Logsx over the whole block first, then puts firstStage at the
// start and shifts the rest to meet it.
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
    // Without a tail both values stay 0, which leaves Logsx with one pass and a floor of 1.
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

} // namespace

extern "C" OVIX_EXPORT uint16_t Logsx(const uint64_t *sums, uint16_t *levels, int32_t points,
                                      int32_t tailPoints, int32_t levelOffset)
{
    if (!sums || !levels || points <= 0)
        return 0;
    const DarkLevel dark = darkLevel(sums, points, tailPoints);
    LevelScale scale;
    scale.darkMean = dark.mean;
    // Each pass adds one pedestal to the dark mean: a mean of 2.6 pedestals rounds to 3 passes.
    const double passes = std::max(1.0, std::round(dark.mean / OVIX_RAW_PEDESTAL));
    scale.fullScale = passes * OVIX_RAW_FULL_SCALE;
    // At least 1, so the logarithm never sees zero or a negative signal.
    scale.floor = std::max(1.0, dark.noise);
    scale.fullScaleLevel = 5000.0 * std::log10(scale.fullScale);
    scale.offset = levelOffset;
    uint16_t largest = 0;
    int32_t done = 0;
    if (VectorLevels::available())
        done = VectorLevels::fill(scale, sums, levels, points, largest);
    // Takes up where the vector code stopped, or from 0 without it.
    for (int32_t i = done; i < points; ++i) {
        levels[i] = scale.levelOf(sums[i]);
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
    // firstStage must hold join + span levels; span is 0 when the join reaches the block's end.
    const int32_t span = std::min<int32_t>(OVIX_JOIN_SPAN, points - join);
    double difference = 0;
    for (int32_t i = join; i < join + span; ++i)
        difference += double(firstStage[i]) - double(levels[i]);
    // Differences of 10 and 11 average 10.5 and shift by 11.
    const double shift = span > 0 ? std::round(difference / span) : 0.0;
    for (int32_t i = join; i < points; ++i)
        levels[i] = LevelScale::clamped(std::round(levels[i] + shift));
    // Searched again, since the copy and shift outdate Logsx's maximum.
    return *std::max_element(levels, levels + points);
}
