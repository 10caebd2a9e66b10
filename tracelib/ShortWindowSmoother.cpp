#include "ShortWindowSmoother.h"

#include "HalfUnits.h"
#include "VectorUnit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OVIX_X86 1
#endif

namespace
{

/// One point in each lane: eight whole numbers, one register of a 256-bit vector unit.
constexpr int32_t LaneCount = ShortWindowSmoother::BatchPoints;
typedef int32_t Lanes __attribute__((vector_size(4 * LaneCount)));
typedef uint16_t LevelLanes __attribute__((vector_size(2 * LaneCount)));

/// The largest half-width served: the wide windows in the noise (twice as wide) then hold 28
/// steps and 29 levels, within a network of 32.
constexpr int32_t LargestHalf = 7;

/// Beyond the largest distance between two carried levels of a block: a limit this large lets
/// every level in.
constexpr int32_t LimitForAll = 1 << 30;

/// Two slots of a network: the smaller value goes to the first.
struct Comparator {
    uint8_t low;
    uint8_t high;
};

/// The comparators of a sorting network that two output ranks depend on, over the slots of
/// values, and the slots where those ranks end up.
struct Network {
    std::array<Comparator, 256> pairs{};
    int count = 0;
    int lowSlot = 0;
    int highSlot = 0;
};

/// Batcher's odd-even merge sort of Count values padded to Size (a power of two) with values
/// above all, less every comparator that only moves a padding value (the padding is tracked
/// instead: a comparator that would bring a real value down past it renames the two slots)
/// and every comparator whose outputs reach neither rank low nor rank high.
template <int Size> constexpr Network networkFor(int count, int low, int high)
{
    Network all;
    std::array<int, Size> slot{};
    std::array<bool, Size> padding{};
    for (int k = 0; k < Size; ++k) {
        slot[size_t(k)] = k;
        padding[size_t(k)] = k >= count;
    }
    for (int p = 1; p < Size; p *= 2) {
        for (int k = p; k >= 1; k /= 2) {
            for (int j = k % p; j + k < Size; j += 2 * k) {
                for (int i = 0; i < k && i + j + k < Size; ++i) {
                    if ((i + j) / (2 * p) != (i + j + k) / (2 * p))
                        continue;
                    const size_t a = size_t(i + j);
                    const size_t b = size_t(i + j + k);
                    if (padding[b])
                        continue;
                    if (padding[a]) {
                        const int moved = slot[a];
                        slot[a] = slot[b];
                        slot[b] = moved;
                        padding[a] = false;
                        padding[b] = true;
                        continue;
                    }
                    all.pairs[size_t(all.count++)] = Comparator{uint8_t(slot[a]), uint8_t(slot[b])};
                }
            }
        }
    }
    all.lowSlot = slot[size_t(low)];
    all.highSlot = slot[size_t(high)];
    std::array<bool, Size> needed{};
    needed[size_t(all.lowSlot)] = true;
    needed[size_t(all.highSlot)] = true;
    std::array<bool, 256> kept{};
    for (int c = all.count - 1; c >= 0; --c) {
        const Comparator pair = all.pairs[size_t(c)];
        if (needed[pair.low] || needed[pair.high]) {
            kept[size_t(c)] = true;
            needed[pair.low] = needed[pair.high] = true;
        }
    }
    Network cut;
    cut.lowSlot = all.lowSlot;
    cut.highSlot = all.highSlot;
    for (int c = 0; c < all.count; ++c) {
        if (kept[size_t(c)])
            cut.pairs[size_t(cut.count++)] = all.pairs[size_t(c)];
    }
    return cut;
}

constexpr int networkSize(int values)
{
    return values <= 16 ? 16 : 32;
}

} // namespace

bool ShortWindowSmoother::fits(int32_t half)
{
    return half >= 1 && half <= LargestHalf && VectorUnit::present();
}

// The functions from here to the end of the block below run only where fits() has found the
// vector unit they are compiled for.
#ifdef OVIX_X86
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#endif

namespace
{

Lanes splat(int32_t value)
{
    return Lanes{} + value;
}

/// The levels at[0 .. LaneCount - 1], one in each lane.
Lanes levelsFrom(const uint16_t *at)
{
#ifdef OVIX_X86
    return Lanes(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at))));
#else
    LevelLanes levels;
    std::memcpy(&levels, at, sizeof levels);
    return __builtin_convertvector(levels, Lanes);
#endif
}

/// Writes the lanes (each within 0 .. 65535) to at[0 .. LaneCount - 1].
void storeLevels(Lanes levels, uint16_t *at)
{
#ifdef OVIX_X86
    const __m128i low = _mm256_castsi256_si128(__m256i(levels));
    const __m128i high = _mm256_extracti128_si256(__m256i(levels), 1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(at), _mm_packus_epi32(low, high));
#else
    for (int32_t l = 0; l < LaneCount; ++l)
        at[l] = uint16_t(levels[l]);
#endif
}

/// Whether no lane of a mask is set.
bool noneOf(Lanes mask)
{
#ifdef OVIX_X86
    return _mm256_testz_si256(__m256i(mask), __m256i(mask)) != 0;
#else
    for (int32_t l = 0; l < LaneCount; ++l) {
        if (mask[l])
            return false;
    }
    return true;
#endif
}

Lanes smaller(Lanes a, Lanes b)
{
#ifdef OVIX_X86
    return Lanes(_mm256_min_epi32(__m256i(a), __m256i(b)));
#else
    const Lanes first = a < b;
    return (a & first) | (b & ~first);
#endif
}

Lanes larger(Lanes a, Lanes b)
{
#ifdef OVIX_X86
    return Lanes(_mm256_max_epi32(__m256i(a), __m256i(b)));
#else
    const Lanes first = a > b;
    return (a & first) | (b & ~first);
#endif
}

/// The values of ranks Low and High (from 0) among values[0 .. Count - 1], lane by lane, found
/// by ordering the values in place far enough.
template <int Count, int Low, int High> void placeRanks(Lanes *values, Lanes &low, Lanes &high)
{
    static constexpr Network network = networkFor<networkSize(Count)>(Count, Low, High);
#pragma GCC unroll 256
    for (int c = 0; c < network.count; ++c) {
        const int a = network.pairs[size_t(c)].low;
        const int b = network.pairs[size_t(c)].high;
        const Lanes smallest = smaller(values[a], values[b]);
        values[b] = larger(values[a], values[b]);
        values[a] = smallest;
    }
    low = values[network.lowSlot];
    high = values[network.highSlot];
}

/// Twice the median of an even count of values (the sum of the middle two), lane by lane.
/// values is reordered.
template <int Count> Lanes twiceMedianOf(Lanes *values)
{
    Lanes low;
    Lanes high;
    placeRanks<Count, Count / 2 - 1, Count / 2>(values, low, high);
    return low + high;
}

/// The levels of means sum2 / 2 / count lane by lane, with the same operations as roundedMean():
/// floor(mean + 1/2) is what it takes for a positive mean, and 0 and 65535 hold it as it does.
Lanes roundedMeans(Lanes sum2, Lanes count)
{
#ifdef OVIX_X86
    __m128i halves[2];
    for (int half = 0; half < 2; ++half) {
        const __m128i sums =
            half ? _mm256_extracti128_si256(__m256i(sum2), 1) : _mm256_castsi256_si128(__m256i(sum2));
        const __m128i counts =
            half ? _mm256_extracti128_si256(__m256i(count), 1) : _mm256_castsi256_si128(__m256i(count));
        const __m256d mean = _mm256_div_pd(_mm256_div_pd(_mm256_cvtepi32_pd(sums), _mm256_set1_pd(2.0)),
                                           _mm256_cvtepi32_pd(counts));
        __m256d level = _mm256_floor_pd(_mm256_add_pd(mean, _mm256_set1_pd(0.5)));
        level = _mm256_min_pd(_mm256_max_pd(level, _mm256_setzero_pd()), _mm256_set1_pd(OVIX_LEVEL_MAX));
        halves[half] = _mm256_cvttpd_epi32(level);
    }
    return Lanes(_mm256_set_m128i(halves[1], halves[0]));
#else
    Lanes levels;
    for (int32_t l = 0; l < LaneCount; ++l)
        levels[l] = roundedMean(sum2[l], count[l]);
    return levels;
#endif
}

/// The smoothed levels of the points from .. from + LaneCount - 1 with the windows of half-width
/// Half (steps over Reach = max(Half, 8) to each side), one point in each lane.
template <int Half> Lanes smoothLanes(const ShortWindowSmoother::Block &block, int32_t from, Lanes own)
{
    constexpr int Reach = std::max(Half, 8);
    constexpr int StepCount = 2 * Reach;
    constexpr int LevelCount = 2 * Half + 1;
    const uint16_t *o = block.o;

    // The trend: the median of the steps around each point.
    Lanes steps[StepCount];
    Lanes level = levelsFrom(o + from - Reach);
#pragma GCC unroll 32
    for (int k = 0; k < StepCount; ++k) {
        const Lanes next = levelsFrom(o + from - Reach + k + 1);
        steps[k] = next - level;
        level = next;
    }
    Lanes limit;
    Lanes slope2;
    if (block.limits) {
        slope2 = twiceMedianOf<StepCount>(steps);
        // Mostly the points lie far below the floor, where every limit is 0.
        if (noneOf(own >= splat(block.limits->zeroBelowLevel()))) {
            limit = Lanes{};
        } else {
            for (int32_t l = 0; l < LaneCount; ++l)
                limit[l] = int32_t(std::min<int64_t>(block.limits->of(o[from + l]), LimitForAll));
        }
    } else {
        // The noise seen in the steps: the median distance of twice a step from the trend.
        Lanes spreads[StepCount];
        std::memcpy(spreads, steps, sizeof(Lanes) * StepCount);
        slope2 = twiceMedianOf<StepCount>(steps);
#pragma GCC unroll 32
        for (int k = 0; k < StepCount; ++k) {
            const Lanes twice = spreads[k] + spreads[k] - slope2;
            spreads[k] = larger(twice, -twice);
        }
        const Lanes fourTimesSpread = twiceMedianOf<StepCount>(spreads);
        for (int32_t l = 0; l < LaneCount; ++l) {
            const int64_t whole = limitOf(block.strength * (double(fourTimesSpread[l]) / 4));
            limit[l] = int32_t(std::min<int64_t>(whole, LimitForAll));
        }
    }

    // The levels of the window carried along the trend to each point, twice over:
    // 2 o[j] + slope2 (i - j); and their lower median.
    Lanes carried[LevelCount];
    Lanes ordered[LevelCount];
    Lanes alongTrend = slope2 * splat(Half);
#pragma GCC unroll 32
    for (int k = 0; k < LevelCount; ++k) {
        const Lanes levels = levelsFrom(o + from - Half + k);
        carried[k] = levels + levels + alongTrend;
        ordered[k] = carried[k];
        alongTrend -= slope2;
    }
    Lanes median;
    placeRanks<LevelCount, Half, Half>(ordered, median, median);

    // The mean of those within the threshold of the median.
    Lanes distances{};
    Lanes left{}; // minus the number left out
#pragma GCC unroll 32
    for (int k = 0; k < LevelCount; ++k) {
        const Lanes d = carried[k] - median;
        const Lanes out = larger(d, -d) > limit;
        distances += d & ~out;
        left += out;
    }
    const Lanes included = splat(LevelCount) + left;
    return roundedMeans(distances + included * median, included);
}

/// The batch of the points from .. from + LaneCount - 1: the narrow windows for the points
/// below the noise floor, the wide ones for those at or above it.
template <int Half>
void smoothBatchOf(const ShortWindowSmoother::Block &block, int32_t from, uint16_t *levels)
{
    const Lanes own = levelsFrom(block.o + from);
    const Lanes inNoise = block.noiseMean > 0 ? own >= splat(block.noiseMean) : Lanes{};
    if (noneOf(inNoise)) {
        storeLevels(smoothLanes<Half>(block, from, own), levels + from);
        return;
    }
    if (noneOf(~inNoise)) {
        storeLevels(smoothLanes<2 * Half>(block, from, own), levels + from);
        return;
    }
    const Lanes narrow = smoothLanes<Half>(block, from, own);
    const Lanes wide = smoothLanes<2 * Half>(block, from, own);
    storeLevels((wide & inNoise) | (narrow & ~inNoise), levels + from);
}

} // namespace

#ifdef OVIX_X86
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace
{

template <int... Halves>
ShortWindowSmoother::BatchFunction batchFor(int32_t half, std::integer_sequence<int, Halves...>)
{
    ShortWindowSmoother::BatchFunction found = nullptr;
    ((found = Halves + 1 == half ? &smoothBatchOf<Halves + 1> : found), ...);
    return found;
}

} // namespace

ShortWindowSmoother::ShortWindowSmoother(const uint16_t *original, int32_t points, int32_t strength,
                                         int32_t noiseMean, int32_t half, FloorLimits *limits)
    : m_block{original, strength, noiseMean, limits},
      m_batch(batchFor(half, std::make_integer_sequence<int, LargestHalf>{}))
{
    // Every window of a point of a batch lies within the block: the wide ones reach
    // max(2 half, 8) to each side.
    const int32_t reach = std::max(2 * half, 8);
    m_first = reach;
    m_end = points - reach;
}

void ShortWindowSmoother::smoothBatch(int32_t from, uint16_t *levels)
{
    m_batch(m_block, from, levels);
}
