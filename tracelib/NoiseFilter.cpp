// The edge-keeping smoothing of levels: NoiseFilter and FilterNoise_e1 (see include/OvixLib.h).
//
// Every point needs two medians: of the steps around it (the trend) and of the levels carried
// along that trend. Both windows move up one point at a time, so each is kept sorted and only the
// points that enter and leave it are placed. Carried levels are kept as keys that do not depend
// on the point (2 o[j] - 2 slope x j); while the trend stays the same, which it does over most of
// a trace, the order of the keys stays too. Everything is counted in half units of a level, so
// medians, sums and comparisons are exact integers.

#include "OvixLib.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#define OVIX_EXPORT __attribute__((visibility("default")))

namespace
{

/// Steps to each side over which the trend and the noise are judged, at least.
constexpr int32_t TrendReach = 8;

/// Windows up to this size are searched front to back: fewer mispredicted branches than a
/// binary search.
constexpr size_t ShortWindow = 48;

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
/// as i moves up one point at a time. In half units the carried level is 2 o[j] - slope2 (j - i)
/// = key(j) + slope2 i with key(j) = 2 o[j] - slope2 j: the keys are kept sorted, and only when
/// the trend changes are they computed again (and, being nearly in order still, re-sorted cheaply).
class SlidingCarried
{
public:
    SlidingCarried(const uint16_t *original, int32_t points, int32_t half)
        : o(original), points(points), half(half)
    {
    }

    /// Whether the keys are those of slope2 (the window need not be at i yet).
    bool follows(int64_t slope2) const { return started && trend == slope2; }

    /// Moves the window to point i (i never decreases) with the trend slope2 (half units per point).
    void moveTo(int32_t i, int64_t slope2)
    {
        const int32_t wantFirst = i - std::min(i, half);
        const int32_t wantLast = int32_t(std::min<int64_t>(points - 1, int64_t(i) + half)); // inclusive
        if (!started || wantFirst > last) {
            sorted.clear();
            keySum = 0;
            trend = slope2;
            first = wantFirst;
            last = wantFirst - 1;
            started = true;
        }
        while (first < wantFirst && last < wantLast)
            replace(first++, ++last);
        while (first < wantFirst)
            remove(first++);
        while (last < wantLast)
            insert(++last);
        if (slope2 != trend)
            retrend(slope2);
    }

    /// The carried levels about their lower median m: the sum of those within limit of m and
    /// their count (at least one, m itself), in half units.
    void aroundMedian(int32_t i, int64_t limit, int64_t &sum2, int64_t &count) const
    {
        const size_t n = sorted.size();
        if (sorted[n - 1].key - sorted[0].key <= limit) {
            count = int64_t(n);
            sum2 = keySum + count * trend * i;
            return;
        }
        const size_t middle = (n - 1) / 2;
        const int64_t m = sorted[middle].key;
        int64_t keys = m;
        size_t low = middle;
        size_t high = middle + 1;
        while (low > 0 && m - sorted[low - 1].key <= limit)
            keys += sorted[--low].key;
        while (high < n && sorted[high].key - m <= limit)
            keys += sorted[high++].key;
        count = int64_t(high - low);
        sum2 = keys + count * trend * i;
    }

private:
    struct Entry {
        int64_t key;
        int32_t point;
    };
    static bool before(const Entry &a, const Entry &b) { return a.key < b.key; }

    Entry entryOf(int32_t j) const { return {2 * int64_t(o[j]) - trend * j, j}; }

    /// Where point j's entry is: among the entries of its key.
    size_t placeOfPoint(int32_t j) const
    {
        size_t k = firstNotBelow(sorted.data(), sorted.size(), entryOf(j), before);
        while (sorted[k].point != j)
            ++k;
        return k;
    }

    void replace(int32_t leaving, int32_t entering)
    {
        const Entry out = entryOf(leaving);
        const Entry in = entryOf(entering);
        keySum += in.key - out.key;
        // Entries of equal keys differ only in their point: the one nearest to where the entering
        // entry goes takes the leaving point's place, and leaves instead.
        const size_t at = leavingPlace(sorted.data(), sorted.size(), out, in, before);
        if (sorted[at].point != leaving)
            sorted[placeOfPoint(leaving)].point = sorted[at].point;
        settle(sorted.data(), sorted.size(), at, in, before);
    }

    void insert(int32_t j)
    {
        const Entry e = entryOf(j);
        keySum += e.key;
        sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), e, before), e);
    }

    void remove(int32_t j)
    {
        const size_t at = placeOfPoint(j);
        keySum -= sorted[at].key;
        sorted.erase(sorted.begin() + std::ptrdiff_t(at));
    }

    void retrend(int64_t slope2)
    {
        const int64_t change = trend - slope2;
        trend = slope2;
        keySum = 0;
        for (Entry &e : sorted) {
            e.key += change * e.point;
            keySum += e.key;
        }
        // A small change of the trend moves few keys past each other: insertion sort.
        for (size_t k = 1; k < sorted.size(); ++k)
            settle(sorted.data(), k + 1, k, sorted[k], before);
    }

    const uint16_t *o;
    int32_t points;
    int32_t half;
    bool started = false;
    int64_t trend = 0;
    int64_t keySum = 0;
    int32_t first = 0;
    int32_t last = -1;
    std::vector<Entry> sorted;
};

/// The largest whole distance of half units within 2 x threshold (threshold never negative).
int64_t limitOf(double threshold)
{
    const double limit = std::floor(2 * threshold);
    if (!(limit < 9.0e18))
        return std::numeric_limits<int64_t>::max();
    return int64_t(limit);
}

class Smoother
{
public:
    Smoother(const uint16_t *original, int32_t points, int32_t strength, int32_t noiseMean, int32_t half)
        : o(original), points(points), strength(strength), noiseMean(noiseMean),
          narrowSteps(original, points, std::max(half, TrendReach)),
          wideSteps(original, points, std::max(2 * half, TrendReach)), narrow(original, points, half),
          wide(original, points, 2 * half), narrowHalf(half), wideHalf(2 * half)
    {
        if (noiseMean > 0)
            knownLimits.assign(KnownLimits, KnownLimit{});
    }

    uint16_t at(int32_t i, bool inNoise)
    {
        SlidingSteps &window = inNoise ? wideSteps : narrowSteps;
        if (window.moveTo(i) == 0)
            return o[i];
        // The trend around i, and the noise: from the noise floor when it is known, else from
        // the steps about the trend.
        const int64_t slope2 = window.twiceMedian();
        const int64_t limit = noiseMean > 0
                                  ? limitAtFloor(o[i])
                                  : limitOf(strength * (double(window.fourTimesSpread(slope2)) / 4));
        // The window's levels carried along the trend to i. Beside an edge, i's own side holds
        // the larger part of the window, so their median lies on it.
        const int32_t half = inNoise ? wideHalf : narrowHalf;
        const int32_t lo = i - std::min(i, half);
        const int32_t hi = int32_t(std::min<int64_t>(points - 1, int64_t(i) + half));
        SlidingCarried &carried = inNoise ? wide : narrow;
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

    /// The level of a mean sum2 / 2 / count, rounded half away from zero as std::round does,
    /// held within 0 .. 65535.
    static uint16_t roundedMean(int64_t sum2, int64_t count)
    {
        const double mean = double(sum2) / 2 / double(count);
        if (!(mean > 0))
            return 0;
        if (mean >= OVIX_LEVEL_MAX)
            return uint16_t(OVIX_LEVEL_MAX);
        const int32_t whole = int32_t(mean);
        return uint16_t(whole + (mean - whole >= 0.5 ? 1 : 0));
    }

    /// The limit for a level when the noise floor lies at noiseMean: the noise has the power of
    /// a signal at the floor. Kept for the levels met lately (a small table: a large one would
    /// cost more to clear on every call than it saves).
    int64_t limitAtFloor(uint16_t level)
    {
        KnownLimit &known = knownLimits[level % KnownLimits];
        if (known.level != level) {
            const double noise =
                5000.0 / std::log(10.0) * std::pow(10.0, (double(level) - noiseMean) / 5000.0);
            known.level = level;
            known.limit = limitOf(strength * noise);
        }
        return known.limit;
    }

    struct KnownLimit {
        int32_t level = -1;
        int64_t limit = 0;
    };
    static constexpr size_t KnownLimits = 4096;

    const uint16_t *o;
    int32_t points;
    int32_t strength;
    int32_t noiseMean;
    SlidingSteps narrowSteps;
    SlidingSteps wideSteps;
    SlidingCarried narrow;
    SlidingCarried wide;
    std::vector<KnownLimit> knownLimits;
    int32_t narrowHalf;
    int32_t wideHalf;
};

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
    Smoother smoother(original, points, strength, noiseMean, half);
    for (int32_t i = 0; i < points; ++i) {
        if (i < eventSpan) {
            levels[i] = original[i];
            continue;
        }
        const bool inNoise = noiseMean > 0 && original[i] >= noiseMean;
        levels[i] = smoother.at(i, inNoise);
    }
}

extern "C" OVIX_EXPORT void FilterNoise_e1(uint16_t *levels, int32_t points, int32_t strength, int32_t window)
{
    NoiseFilter(levels, levels, strength, window, 0, points, 0);
}
