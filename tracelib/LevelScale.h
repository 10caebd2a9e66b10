// The level of one summed raw value, once the block's dark level and passes are known.

#ifndef OVIX_LEVEL_SCALE_H
#define OVIX_LEVEL_SCALE_H

#include "OvixLib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/// What turns a sum into a level (see Logsx in OvixLib.h).
struct LevelScale {
    static constexpr double LevelsPerNeper = 5000.0 / 2.302585092994045684; // 5000 / ln 10
    /// A quick level this close to the middle between two levels is computed again the slow way.
    static constexpr double NearHalf = 1e-6;

    double darkMean = 0;       ///< counts
    double floor = 1;          ///< the smallest signal, counts
    double fullScale = 1;      ///< the signal at 0 dB, counts
    double fullScaleLevel = 0; ///< 5000 log10(fullScale)
    int32_t offset = 0;

    double signalOf(uint64_t sum) const { return std::max(floor, double(sum) - darkMean); }

    /// round(5000 log10(fullScale / signal)). The natural logarithm is several times quicker than
    /// log10 and, with the division left out, the quick value differs from the exact one only far
    /// below a thousandth of a level: only a value that lies that close to the middle between two
    /// levels is computed again the slow way, so the result is the same.
    double roundedLevelOf(double signal) const
    {
        const double quick = fullScaleLevel - std::log(signal) * LevelsPerNeper;
        double below = double(int64_t(quick)); // |quick| stays far below 2^63
        if (below > quick)
            below -= 1;
        const double fraction = quick - below;
        if (std::fabs(fraction - 0.5) > NearHalf)
            return below + double(fraction > 0.5); // no branch: whether it rounds up is chance
        return exactLevelOf(signal);
    }

    double exactLevelOf(double signal) const { return std::round(5000.0 * std::log10(fullScale / signal)); }

    static uint16_t clamped(double level)
    {
        if (!(level > 0))
            return 0;
        return level >= OVIX_LEVEL_MAX ? uint16_t(OVIX_LEVEL_MAX) : uint16_t(level);
    }

    uint16_t levelOf(uint64_t sum) const { return clamped(roundedLevelOf(signalOf(sum)) + offset); }
};

#endif // OVIX_LEVEL_SCALE_H
