// The edge-keeping smoothing of levels: NoiseFilter and FilterNoise_e1 (see include/OvixLib.h).
//
// Every point needs two medians: of the steps around it (the trend) and of the levels carried
// along that trend. Both windows move up one point at a time. The steps are kept sorted, and only
// the steps that leave and enter the window are placed. Carried levels are taken as keys that do
// not depend on the point (2 o[j] - 2 slope x j): while the trend stays the same, which it does
// over most of a trace, only the keys that leave and enter are counted against the last median.
// Everything is counted in half units of a level, so medians, sums and comparisons are exact
// integers and the result is that of the plain definition.
//
// The windows the instruments use (up to 15 points) are smoothed away from the block's ends by
// ShortWindowSmoother, eight points at once in vector registers, where the processor has them;
// this file's sliding windows serve every other window, the ends of the block and older
// processors.

#include "FloorLimits.h"
#include "HalfUnits.h"
#include "OvixLib.h"
#include "ShortWindowSmoother.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#define OVIX_EXPORT __attribute__((visibility("default")))

namespace
{

/// Steps to each side over which the trend and the noise are judged, at least.
constexpr int32_t TrendReach = 8;

/// Windows up to this size are searched front to back: fewer mispredicted branches than a
/// binary search.
constexpr size_t ShortWindow = 48;

/// When the trend changes, the median is sought from the last one over at most this many keys
/// before the window is sorted afresh.
constexpr int NearSteps = 3;

/// The first index of the ascending values[0 .. n - 1] whose value is not below value.
template <typename T, typename Less>
size_t firstNotBelow(const T *values, size_t n, const T &value, Less less)
{
    if (n <= ShortWindow) {
        size_t k = 0;
        while (k < n && less(values[k], value))
            ++k;
        return k;
    }
    return size_t(std::lower_bound(values, values + n, value, less) - values);
}

/// One past the last index of the ascending values[0 .. n - 1] whose value is not above value.
template <typename T, typename Less> size_t pastNotAbove(const T *values, size_t n, const T &value, Less less)
{
    if (n <= ShortWindow) {
        size_t k = 0;
        while (k < n && !less(value, values[k]))
            ++k;
        return k;
    }
    return size_t(std::upper_bound(values, values + n, value, less) - values);
}

/// Puts value at index at of the ascending values[0 .. n - 1] and moves it to where it belongs.
/// Passed by value: it may be one of values.
template <typename T, typename Less> void settle(T *values, size_t n, size_t at, T value, Less less)
{
    while (at + 1 < n && less(values[at + 1], value)) {
        values[at] = values[at + 1];
        ++at;
    }
    while (at > 0 && less(value, values[at - 1])) {
        values[at] = values[at - 1];
        --at;
    }
    values[at] = value;
}

/// Of the run of values equal to leaving, the one nearest to where entering goes: of equal values
/// any may leave, and this one moves past the fewest others.
template <typename T, typename Less>
size_t leavingPlace(const T *values, size_t n, const T &leaving, const T &entering, Less less)
{
    if (less(leaving, entering))
        return pastNotAbove(values, n, leaving, less) - 1;
    return firstNotBelow(values, n, leaving, less);
}

/// The steps o[j+1] - o[j] for j in first .. last - 1 as i moves up one point at a time, kept
/// sorted, so that their median (the trend) costs no sort per point. Along a fibre most steps
/// are equal, and a step that leaves the window is mostly the same as the one that enters it.
class SlidingSteps
{
public:
    SlidingSteps(const uint16_t *original, int32_t points, int32_t reach)
        : o(original), points(points), reach(reach)
    {
    }

    /// Moves the window to point i (i never decreases) and returns the number of steps in it.
    size_t moveTo(int32_t i)
    {
        const int32_t wantFirst = i - std::min(i, reach);
        const int32_t wantLast = int32_t(std::min<int64_t>(points - 1, int64_t(i) + reach));
        if (!started || wantFirst > last) {
            sorted.clear();
            first = last = wantFirst;
            started = true;
        }
        while (first < wantFirst && last < wantLast)
            replace(step(first++), step(last++));
        while (first < wantFirst)
            remove(step(first++));
        while (last < wantLast)
            insert(step(last++));
        return sorted.size();
    }

    /// Twice the median of the steps (of an even count, the sum of the middle two).
    int64_t twiceMedian() const
    {
        const size_t n = sorted.size();
        if (n % 2)
            return 2 * int64_t(sorted[n / 2]);
        return int64_t(sorted[n / 2 - 1]) + sorted[n / 2];
    }

    /// Twice the median of |step - slope2 / 2|, times two again: the noise seen in the steps
    /// about the trend, in quarter units (exact whether the count is odd or even).
    int64_t fourTimesSpread(int64_t slope2) const
    {
        // The steps are sorted: those below the trend, read backwards, and those at or above it
        // are two ascending runs of distances. Walk them together to the middle.
        const size_t n = sorted.size();
        size_t below = size_t(std::lower_bound(sorted.begin(), sorted.end(), slope2,
                                               [](int32_t s, int64_t t) { return 2 * int64_t(s) < t; }) -
                              sorted.begin());
        size_t above = below;
        auto next = [&]() {
            const int64_t down = below > 0 ? slope2 - 2 * int64_t(sorted[below - 1]) : -1;
            const int64_t up = above < n ? 2 * int64_t(sorted[above]) - slope2 : -1;
            if (up < 0 || (down >= 0 && down < up)) {
                --below;
                return down;
            }
            ++above;
            return up;
        };
        int64_t previous = 0;
        int64_t current = 0;
        for (size_t k = 0; k <= n / 2; ++k) {
            previous = current;
            current = next();
        }
        return n % 2 ? 2 * current : previous + current;
    }

private:
    int32_t step(int32_t j) const { return int32_t(o[j + 1]) - int32_t(o[j]); }

    void replace(int32_t leaving, int32_t entering)
    {
        if (leaving == entering)
            return;
        const std::less<int32_t> less;
        settle(sorted.data(), sorted.size(),
               leavingPlace(sorted.data(), sorted.size(), leaving, entering, less), entering, less);
    }

    void insert(int32_t v) { sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), v), v); }
    void remove(int32_t v) { sorted.erase(std::lower_bound(sorted.begin(), sorted.end(), v)); }

    const uint16_t *o;
    int32_t points;
    int32_t reach;
    bool started = false;
    int32_t first = 0;
    int32_t last = 0; ///< one past the last step in the window
    std::vector<int32_t> sorted;
};

/// The levels o[j] for j in i - half .. i + half (within the block), carried along a trend to i,
/// as i moves up one point at a time, and their lower median. In half units the carried level is
/// 2 o[j] - slope2 (j - i) = key(j) + slope2 i with key(j) = 2 o[j] - slope2 j. While the trend
/// stays the same, which it does over most of a trace, only the keys that leave and enter the
/// window are counted against the median, and the median moves to the next key when the counts
/// say so; a new trend counts the keys again against the carried level of the last median.
class CarriedMedian
{
public:
    CarriedMedian(const uint16_t *original, int32_t points, int32_t half)
        : o(original), points(points), half(half)
    {
    }

    /// Whether the median is counted with slope2 (the window need not be at i yet).
    bool follows(int64_t slope2) const { return started && trend == slope2; }

    /// Moves the window to point i (i never decreases) with the trend slope2 (half units per point).
    void moveTo(int32_t i, int64_t slope2)
    {
        const int32_t wantFirst = i - std::min(i, half);
        const int32_t wantLast = int32_t(std::min<int64_t>(points - 1, int64_t(i) + half)); // inclusive
        if (!started || wantFirst > last) {
            first = wantFirst;
            last = wantLast;
            trend = slope2;
            started = true;
            recount();
            carriedTo = i;
            return;
        }
        if (slope2 != trend) {
            // A new trend: the carried level of the last median is mostly near the new one.
            // Counted from there when it is, else sorted afresh.
            const int64_t level = median + trend * carriedTo;
            first = wantFirst;
            last = wantLast;
            trend = slope2;
            setMedian(level - slope2 * i);
            carriedTo = i;
            if (!walkToRank(NearSteps))
                recount();
            return;
        }
        carriedTo = i;
        while (first < wantFirst)
            count(key(first++), -1);
        while (last < wantLast)
            count(key(++last), +1);
        walkToRank(std::numeric_limits<int>::max());
    }

    /// The carried levels within limit of their lower median: their sum and their count (at
    /// least one, the median itself), in half units.
    void aroundMedian(int32_t i, int64_t limit, int64_t &sum2, int64_t &included) const
    {
        int64_t distances = 0;
        int64_t n = 0;
        int64_t offset = -trend * first - median; // key(j) - median = 2 o[j] + offset
        for (int32_t j = first; j <= last; ++j, offset -= trend) {
            const int64_t distance = 2 * int64_t(o[j]) + offset;
            const bool near = distance <= limit && -distance <= limit;
            distances += near ? distance : 0;
            n += near ? 1 : 0;
        }
        included = n;
        sum2 = distances + n * (median + trend * i);
    }

private:
    /// Moves the median key by key until it has its rank, at most steps keys; whether it has it.
    /// The median need not be a key to start with.
    bool walkToRank(int steps)
    {
        const int64_t rank = (int64_t(last) - first) / 2; // of the lower median, from 0
        while (below > rank) {
            if (steps-- == 0)
                return false;
            // The median moves down to the next smaller key.
            int64_t next = std::numeric_limits<int64_t>::min();
            for (int32_t j = first; j <= last; ++j) {
                const int64_t k = key(j);
                if (k < median)
                    next = std::max(next, k);
            }
            setMedian(next);
        }
        while (below + equal <= rank) {
            if (steps-- == 0)
                return false;
            int64_t next = std::numeric_limits<int64_t>::max();
            for (int32_t j = first; j <= last; ++j) {
                const int64_t k = key(j);
                if (k > median)
                    next = std::min(next, k);
            }
            setMedian(next);
        }
        return true;
    }

    int64_t key(int32_t j) const { return 2 * int64_t(o[j]) - trend * j; }

    void count(int64_t k, int sign)
    {
        if (k < median)
            below += sign;
        else if (k == median)
            equal += sign;
    }

    /// Makes k the median: counts the keys below and at it.
    void setMedian(int64_t k)
    {
        median = k;
        below = 0;
        equal = 0;
        for (int32_t j = first; j <= last; ++j) {
            const int64_t other = key(j);
            below += other < k ? 1 : 0;
            equal += other == k ? 1 : 0;
        }
    }

    void recount()
    {
        scratch.clear();
        for (int32_t j = first; j <= last; ++j)
            scratch.push_back(key(j));
        const auto middle = scratch.begin() + std::ptrdiff_t((scratch.size() - 1) / 2);
        std::nth_element(scratch.begin(), middle, scratch.end());
        setMedian(*middle);
    }

    const uint16_t *o;
    int32_t points;
    int32_t half;
    bool started = false;
    int64_t trend = 0;
    int32_t first = 0;
    int32_t last = -1;
    int64_t median = 0;
    int32_t carriedTo = 0; ///< the point the median was last counted for
    int64_t below = 0;     ///< keys in the window below the median
    int64_t equal = 0;     ///< keys in the window equal to it
    std::vector<int64_t> scratch;
};

class Smoother
{
public:
    /// limits is null when the noise floor is not known.
    Smoother(const uint16_t *original, int32_t points, int32_t strength, int32_t half, FloorLimits *limits)
        : o(original), points(points), strength(strength), limits(limits),
          narrowSteps(original, points, std::max(half, TrendReach)),
          wideSteps(original, points, std::max(2 * half, TrendReach)), narrow(original, points, half),
          wide(original, points, 2 * half), narrowHalf(half), wideHalf(2 * half)
    {
    }

    uint16_t at(int32_t i, bool inNoise)
    {
        SlidingSteps &window = inNoise ? wideSteps : narrowSteps;
        if (window.moveTo(i) == 0)
            return o[i];
        // The trend around i, and the noise: from the noise floor when it is known, else from
        // the steps about the trend.
        const int64_t slope2 = window.twiceMedian();
        const int64_t limit =
            limits ? limits->of(o[i]) : limitOf(strength * (double(window.fourTimesSpread(slope2)) / 4));
        // The window's levels carried along the trend to i. Beside an edge, i's own side holds
        // the larger part of the window, so their median lies on it.
        const int32_t half = inNoise ? wideHalf : narrowHalf;
        const int32_t lo = i - std::min(i, half);
        const int32_t hi = int32_t(std::min<int64_t>(points - 1, int64_t(i) + half));
        CarriedMedian &carried = inNoise ? wide : narrow;
        int64_t sum2 = 0;
        int64_t count = 0;
        int64_t levels = 0;
        if (!carried.follows(slope2) && spread(lo, hi, slope2, levels) <= limit) {
            // The trend has changed, but all the levels lie within the threshold of the median,
            // whichever it is: no need to sort them.
            count = hi - lo + 1;
            const int64_t offsets = (int64_t(lo) + hi) * count / 2 - count * i; // sum of j - i
            sum2 = 2 * levels - slope2 * offsets;
        } else {
            carried.moveTo(i, slope2);
            carried.aroundMedian(i, limit, sum2, count);
        }
        return roundedMean(sum2, count);
    }

private:
    /// The largest carried level less the smallest over lo .. hi, half units; levels receives
    /// the sum of o[lo .. hi].
    int64_t spread(int32_t lo, int32_t hi, int64_t slope2, int64_t &levels) const
    {
        int64_t smallest = std::numeric_limits<int64_t>::max();
        int64_t largest = std::numeric_limits<int64_t>::min();
        int64_t sum = 0;
        for (int32_t j = lo; j <= hi; ++j) {
            const int64_t key = 2 * int64_t(o[j]) - slope2 * j;
            smallest = std::min(smallest, key);
            largest = std::max(largest, key);
            sum += o[j];
        }
        levels = sum;
        return largest - smallest;
    }

    const uint16_t *o;
    int32_t points;
    int32_t strength;
    FloorLimits *limits;
    SlidingSteps narrowSteps;
    SlidingSteps wideSteps;
    CarriedMedian narrow;
    CarriedMedian wide;
    int32_t narrowHalf;
    int32_t wideHalf;
};

} // namespace

namespace
{

/// How far above the smoothed level an original one must stand to be a reflection, not noise.
constexpr double ReflectionMargin = 1000.0;

/// A reflection narrower than the window is a minority in its own window and would be smoothed
/// away as a spike of noise: where the original stands far above the smoothed level (the noise
/// there known from the floor), it is kept.
void keepReflections(uint16_t *levels, const uint16_t *original, int32_t strength, int32_t eventSpan,
                     int32_t points, int32_t noiseMean)
{
    if (noiseMean <= 0)
        return;
    for (int32_t i = std::max(0, eventSpan); i < points; ++i) {
        if (double(original[i]) + ReflectionMargin >= double(levels[i]))
            continue; // nearly every point: the power is computed for the few others only
        const double noise =
            5000.0 / std::log(10.0) * std::pow(10.0, (double(levels[i]) - noiseMean) / 5000.0);
        if (double(original[i]) + 2.0 * strength * noise < double(levels[i]))
            levels[i] = original[i];
    }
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
    // A negative strength would leave no level within the threshold, not even the median's own:
    // it smooths as little as strength 0.
    strength = std::max<int32_t>(0, strength);
    // A window beyond the block reaches the same points as one as wide as the block.
    const int32_t half =
        int32_t(std::min<int64_t>(std::max<int32_t>(3, window), 2 * int64_t(points) + 1) / 2);
    std::unique_ptr<FloorLimits> limits;
    if (noiseMean > 0)
        limits = std::make_unique<FloorLimits>(strength, noiseMean);
    // The short windows the instruments use are smoothed in batches away from the block's ends;
    // everything else point after point with sliding sorted windows.
    Smoother anyWindow(original, points, strength, half, limits.get());
    std::unique_ptr<ShortWindowSmoother> shortWindow;
    if (ShortWindowSmoother::fits(half))
        shortWindow =
            std::make_unique<ShortWindowSmoother>(original, points, strength, noiseMean, half, limits.get());
    const int32_t batchFirst = std::max(eventSpan, shortWindow ? shortWindow->firstPoint() : points);
    const int32_t batchEnd = shortWindow ? shortWindow->endPoint() : 0;
    for (int32_t i = 0; i < points;) {
        if (i >= batchFirst && i + ShortWindowSmoother::BatchPoints <= batchEnd) {
            shortWindow->smoothBatch(i, levels);
            i += ShortWindowSmoother::BatchPoints;
            continue;
        }
        if (i < eventSpan) {
            levels[i] = original[i];
        } else {
            const bool inNoise = noiseMean > 0 && original[i] >= noiseMean;
            levels[i] = anyWindow.at(i, inNoise);
        }
        ++i;
    }
    keepReflections(levels, original, strength, eventSpan, points, noiseMean);
}

extern "C" OVIX_EXPORT void FilterNoise_e1(uint16_t *levels, int32_t points, int32_t strength, int32_t window)
{
    NoiseFilter(levels, levels, strength, window, 0, points, 0);
}
