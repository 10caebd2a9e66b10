// The smoothing counts in half units of a level (twice the level), so that medians of an even
// count, sums and comparisons with a threshold are exact whole numbers.

#ifndef OVIX_HALF_UNITS_H
#define OVIX_HALF_UNITS_H

#include "OvixLib.h"

#include <cmath>
#include <cstdint>
#include <limits>

/// The largest whole distance of half units within 2 x threshold (threshold never negative).
inline int64_t limitOf(double threshold)
{
    const double limit = std::floor(2 * threshold);
    if (!(limit < 9.0e18))
        return std::numeric_limits<int64_t>::max();
    return int64_t(limit);
}

/// The level of a mean sum2 / 2 / count, rounded half away from zero as std::round does, held
/// within 0 .. 65535. The mean is a fraction of denominator 2 count: it is either a whole and a
/// half exactly or far from one, so adding a half and cutting off is exact.
inline uint16_t roundedMean(int64_t sum2, int64_t count)
{
    const double mean = double(sum2) / 2 / double(count);
    if (!(mean > 0))
        return 0;
    if (mean >= OVIX_LEVEL_MAX)
        return uint16_t(OVIX_LEVEL_MAX);
    return uint16_t(int32_t(mean + 0.5));
}

#endif // OVIX_HALF_UNITS_H
