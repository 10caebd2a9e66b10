#include "ShortWindowSmoother.h"

#include "HalfUnits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OVIX_X86 1
#endif

namespace
{
/// Whole numbers worked on at once: one register of the processor's 256-bit vector unit.
constexpr int32_t LaneCount = 8;
typedef int32_t Lanes __attribute__((vector_size(4 * LaneCount)));
typedef uint16_t LevelLanes __attribute__((vector_size(2 * LaneCount)));
/// Registers for the narrow windows (16 steps, up to 15 levels) and the wide ones (up to 28
/// steps, up to 29 levels).
constexpr int NarrowVectors = 16 / LaneCount;
constexpr int WideVectors = 32 / LaneCount;

/// The largest half-width whose wide windows (twice as wide, in the noise) fit the registers.
constexpr int32_t LargestHalf = 7;
} // namespace

/// The windows around one point: their size, the masks and factors that follow from it, and
/// the medians found last.
struct ShortWindowSmoother::Kind {
    Kind(int32_t half, int32_t reach) : half(half), reach(reach)
    {
        for (int k = 0; k < WideVectors; ++k) {
            for (int32_t l = 0; l < LaneCount; ++l) {
                const int32_t lane = k * LaneCount + l;
                steps[k][l] = lane < 2 * reach ? -1 : 0;
                levels[k][l] = lane < 2 * half + 1 ? -1 : 0;
                toCentre[k][l] = half - lane;
            }
        }
    }

    int32_t half;
    int32_t reach;
    Lanes steps[WideVectors];    ///< the lanes of the 2 x reach steps
    Lanes levels[WideVectors];   ///< the lanes of the 2 x half + 1 levels
    Lanes toCentre[WideVectors]; ///< i - j for the level of each lane
    int32_t lowerStep = 0;       ///< the lower middle step last found
    int32_t lowerSpread = 0;     ///< the lower middle distance of a step from the trend last found
    int32_t carriedMedian = 0;   ///< the median carried level last found (twice the level)
};

bool ShortWindowSmoother::fits(int32_t half)
{
#ifdef OVIX_X86
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt"))
        return false;
#endif
    return half <= LargestHalf;
}

// The functions from here to the end of the block below run only where fits() has found the
// vector unit they are compiled for.
#ifdef OVIX_X86
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif
#endif

namespace
{

/// Steps the median is walked from the last one, value by value, before it is sought afresh.
constexpr int MostWalk = 6;

/// Beyond the largest distance between two carried levels of a block: a limit this large lets
/// every level in.
constexpr int32_t LimitForAll = 1 << 30;

Lanes splat(int32_t value)
{
    return Lanes{} + value;
}

Lanes levelsFrom(const uint16_t *at)
{
    LevelLanes levels;
    std::memcpy(&levels, at, sizeof levels);
    return __builtin_convertvector(levels, Lanes);
}

/// a where mask, else b (mask lanes are all ones or all zeros).
Lanes choose(Lanes mask, Lanes a, Lanes b)
{
    return (a & mask) | (b & ~mask);
}

Lanes smaller(Lanes a, Lanes b)
{
    return choose(a < b, a, b);
}

Lanes larger(Lanes a, Lanes b)
{
    return choose(a > b, a, b);
}

/// One bit per lane of a mask, lane 0 the lowest.
uint32_t bitsOf(Lanes mask)
{
#ifdef OVIX_X86
    return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(__m256i(mask))));
#else
    uint32_t bits = 0;
    for (int32_t l = 0; l < LaneCount; ++l)
        bits |= uint32_t(mask[l] & 1) << l;
    return bits;
#endif
}

/// Folds the upper half of the lanes onto the lower, three times: lane 0 then holds all.
Lanes halved(Lanes v, int step)
{
    switch (step) {
    case 0:
        return __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
    case 1:
        return __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
    default:
        return __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
    }
}

int32_t sumOf(Lanes v)
{
    for (int step = 0; step < 3; ++step)
        v += halved(v, step);
    return v[0];
}

int32_t smallestOf(Lanes v)
{
    for (int step = 0; step < 3; ++step)
        v = smaller(v, halved(v, step));
    return v[0];
}

int32_t largestOf(Lanes v)
{
    for (int step = 0; step < 3; ++step)
        v = larger(v, halved(v, step));
    return v[0];
}

/// Values in Vectors registers; the lanes beyond the values hold the largest whole number, so
/// that they rank above every value and the rank of a value is that among the values alone.
template <int Vectors> struct RankedValues {
    Lanes v[Vectors];

    /// The values below pivot, and those not above it.
    void countAround(int32_t pivot, int32_t &below, int32_t &notAbove) const
    {
        const Lanes p = splat(pivot);
        uint32_t lower = 0;
        uint32_t notHigher = 0;
        for (int k = 0; k < Vectors; ++k) {
            lower |= bitsOf(v[k] < p) << (k * LaneCount);
            notHigher |= bitsOf(v[k] <= p) << (k * LaneCount);
        }
        below = __builtin_popcount(lower);
        notAbove = __builtin_popcount(notHigher);
    }

    int32_t largestBelow(int32_t pivot) const
    {
        const Lanes p = splat(pivot);
        Lanes best = splat(std::numeric_limits<int32_t>::min());
        for (int k = 0; k < Vectors; ++k)
            best = larger(best, choose(v[k] < p, v[k], best));
        return largestOf(best);
    }

    int32_t smallestAbove(int32_t pivot) const
    {
        const Lanes p = splat(pivot);
        Lanes best = splat(std::numeric_limits<int32_t>::max());
        for (int k = 0; k < Vectors; ++k)
            best = smaller(best, choose(v[k] > p, v[k], best));
        return smallestOf(best);
    }

    int32_t sortedValue(int32_t rank) const
    {
        std::array<int32_t, Vectors * LaneCount> all;
        std::memcpy(all.data(), v, sizeof v);
        std::nth_element(all.begin(), all.begin() + rank, all.end());
        return all[size_t(rank)];
    }

    /// The value of the given rank (from 0), sought from guess: the values move little from one
    /// point to the next, so it is mostly found at once or a value or two away. notAbove
    /// receives the number of values not above it.
    int32_t valueOfRank(int32_t rank, int32_t guess, int32_t &notAbove) const
    {
        int32_t pivot = guess;
        for (int walked = 0;; ++walked) {
            int32_t below = 0;
            countAround(pivot, below, notAbove);
            if (below <= rank && rank < notAbove)
                return pivot;
            if (walked == MostWalk) {
                pivot = sortedValue(rank);
                countAround(pivot, below, notAbove);
                return pivot;
            }
            pivot = below > rank ? largestBelow(pivot) : smallestAbove(pivot);
        }
    }

    /// The sum of the values of ranks rank and rank + 1 (the middle two of an even count);
    /// lower receives the first.
    int32_t middlePair(int32_t rank, int32_t guess, int32_t &lower) const
    {
        int32_t notAbove = 0;
        lower = valueOfRank(rank, guess, notAbove);
        return lower + (notAbove > rank + 1 ? lower : smallestAbove(lower));
    }
};

/// The rounded mean of count carried levels whose sum is sum2 (twice the levels), as
/// roundedMean() has it, by a multiplication: floor((sum2 + count) / (2 count)) for sum2 > 0.
/// The reciprocal is 2^40 / (2 count) rounded up; with sums below 2^27 and counts up to 32 its
/// excess stays below a 2^-13th, too little to reach the next whole number.
uint16_t roundedShortMean(int32_t sum2, int32_t count)
{
    static const std::array<uint64_t, 2 *LaneCount *WideVectors + 1> reciprocals = [] {
        std::array<uint64_t, 2 * LaneCount * WideVectors + 1> r{};
        for (size_t c = 1; c < r.size(); ++c)
            r[c] = ((uint64_t(1) << 40) + 2 * c - 1) / (2 * c);
        return r;
    }();
    if (sum2 <= 0)
        return 0;
    const uint64_t level = (uint64_t(sum2) + uint64_t(count)) * reciprocals[size_t(count)] >> 40;
    return uint16_t(std::min<uint64_t>(level, OVIX_LEVEL_MAX));
}

/// Point i smoothed with the windows of kind; limits as the smoother has them.
template <int Vectors>
uint16_t smoothPoint(ShortWindowSmoother::Kind &kind, const uint16_t *o, int32_t i, int32_t strength,
                     FloorLimits *limits)
{
    const Lanes none = splat(std::numeric_limits<int32_t>::max());

    // The trend: the median of the 2 x reach steps around i (an even count: the middle two).
    // Lanes beyond a window are worked out too (from levels beyond it) and left out by masks.
    Lanes stepLanes[Vectors];
    RankedValues<Vectors> steps;
    const uint16_t *stepStart = o + (i - kind.reach);
    for (int k = 0; k < Vectors; ++k) {
        stepLanes[k] = levelsFrom(stepStart + k * LaneCount + 1) - levelsFrom(stepStart + k * LaneCount);
        steps.v[k] = choose(kind.steps[k], stepLanes[k], none);
    }
    const int32_t slope2 = steps.middlePair(kind.reach - 1, kind.lowerStep, kind.lowerStep);

    int64_t limit = 0;
    if (limits) {
        limit = limits->of(o[i]);
    } else {
        // The noise seen in the steps: the median distance of twice a step from the trend.
        RankedValues<Vectors> spreads;
        for (int k = 0; k < Vectors; ++k) {
            const Lanes twice = stepLanes[k] + stepLanes[k] - splat(slope2);
            spreads.v[k] = choose(kind.steps[k], larger(twice, -twice), none);
        }
        const int32_t fourTimesSpread =
            spreads.middlePair(kind.reach - 1, kind.lowerSpread, kind.lowerSpread);
        limit = limitOf(strength * (double(fourTimesSpread) / 4));
    }
    const int32_t limit32 = int32_t(std::min<int64_t>(limit, LimitForAll));

    // The levels of the window carried along the trend to i, twice over: 2 o[j] + slope2 (i - j).
    Lanes carriedLanes[Vectors];
    RankedValues<Vectors> carried;
    Lanes lowest = none;
    Lanes highest = -none;
    const uint16_t *levelStart = o + (i - kind.half);
    for (int k = 0; k < Vectors; ++k) {
        const Lanes level = levelsFrom(levelStart + k * LaneCount);
        carriedLanes[k] = level + level + splat(slope2) * kind.toCentre[k];
        carried.v[k] = choose(kind.levels[k], carriedLanes[k], none);
        lowest = smaller(lowest, carried.v[k]);
        highest = larger(highest, choose(kind.levels[k], carriedLanes[k], -none));
    }

    int32_t median = 0;
    if (int64_t(largestOf(highest)) - smallestOf(lowest) <= limit32) {
        // Every level lies within the threshold of the median, whichever it is: no need to find it.
        median = smallestOf(lowest);
    } else {
        int32_t notAbove = 0;
        median = carried.valueOfRank(kind.half, kind.carriedMedian + slope2, notAbove);
        kind.carriedMedian = median;
    }
    const Lanes m = splat(median);
    const Lanes within = splat(limit32);
    Lanes distances{};
    uint32_t included = 0;
    for (int k = 0; k < Vectors; ++k) {
        const Lanes d = carriedLanes[k] - m;
        const Lanes near = kind.levels[k] & (d <= within) & (-d <= within);
        distances += d & near;
        included |= bitsOf(near) << (k * LaneCount);
    }
    const int32_t n = __builtin_popcount(included);
    return roundedShortMean(sumOf(distances) + n * median, n);
}

} // namespace

#ifdef OVIX_X86
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

ShortWindowSmoother::ShortWindowSmoother(const uint16_t *original, int32_t points, int32_t strength,
                                         int32_t half, FloorLimits *limits)
    : o(original), strength(strength), limits(limits)
{
    narrow = std::make_unique<Kind>(half, std::max(half, 8));
    wide = std::make_unique<Kind>(2 * half, std::max(2 * half, 8));
    // Every window of a point from here on lies within the block, and so does every register
    // read for it (up to WideVectors x LaneCount levels from the start of its windows).
    first = std::max(wide->reach, wide->half);
    end = points - WideVectors * LaneCount;
}

ShortWindowSmoother::~ShortWindowSmoother() = default;

uint16_t ShortWindowSmoother::at(int32_t i, bool inNoise)
{
    return inNoise ? smoothPoint<WideVectors>(*wide, o, i, strength, limits)
                   : smoothPoint<NarrowVectors>(*narrow, o, i, strength, limits);
}
