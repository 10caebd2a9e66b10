#include "FloorLimits.h"

#include "HalfUnits.h"

#include <cmath>

FloorLimits::FloorLimits(int32_t strength, int32_t noiseMean)
    : m_strength(strength), m_noiseMean(noiseMean), m_recent(RecentLevels)
{
    // Far below the floor the noise is a tiny fraction of a level and the limit 0: most of a
    // trace lies there, and the power need not be computed for it. A level more than a few
    // levels below the first one with a limit lies a thousandth below the limit of 1, far
    // beyond any rounding of the power.
    m_zeroBelow = firstLevelAboveZero() - 4;
}

int64_t FloorLimits::computed(uint16_t level) const
{
    const double noise = 5000.0 / std::log(10.0) * std::pow(10.0, (double(level) - m_noiseMean) / 5000.0);
    return limitOf(m_strength * noise);
}

/// The limit grows with the level: the first level whose limit is not 0 (65536 when none is).
int32_t FloorLimits::firstLevelAboveZero() const
{
    int32_t low = 0;
    int32_t high = 65536;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        if (computed(uint16_t(middle)) > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}
