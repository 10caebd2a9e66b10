#include "SearchContext.h"

#include "platform/TraceMath.h"

#include <algorithm>
#include <cmath>

namespace analysis
{

namespace
{
/// Traces of fewer blocks than this measure their noise and slope apart on either side of the end.
constexpr int32_t ShortTraceBlocks = 4;
} // namespace

SearchScales scalesFor(int32_t pulsePoints, int32_t n)
{
    SearchScales s;
    s.pulse = std::max(1, pulsePoints);
    s.gap = 3 * s.pulse + 4;
    s.ramp = s.pulse + std::max(2, s.pulse / 4);
    s.window = std::max(4 * s.pulse, 32);
    // Short traces get shorter windows, so that a few windows still fit.
    s.window = std::max(8, std::min(s.window, (n - s.gap) / 4));
    s.block = std::max(1024, 16 * (2 * s.window + s.gap));
    return s;
}

SearchContext::SearchContext(const uint16_t *raw, int32_t n, const SearchParams &params,
                             SearchStorage &storage)
    : raw_(raw), n_(n), params_(params), storage_(storage)
{
    const auto pulse = TraceMath::pulseLengthInPoints(params.pulseWidthNs, params.dataSpacing);
    scales_ = scalesFor(pulse.value_or(1), n);
    const auto km = TraceMath::pointsToKilometres(1.0, params.dataSpacing, params.groupIndex);
    pointsPerKm_ = km && *km > 0 ? 1.0 / *km : 0.0;

    // A single sample far below both neighbours is a dropout of the receiver, not a feature:
    // leave it out of the detection (reflection peaks point the other way and stay).
    storage_.despiked.assign(raw, raw + n);
    for (int32_t i = 1; i + 1 < n; ++i)
        storage_.despiked[i] = std::min(raw[i], std::max(raw[i - 1], raw[i + 1]));
    storage_.sums.build(storage_.despiked.data(), n);
    measureNoise();
}

int32_t SearchContext::roughSignalEnd() const
{
    // The receiver's floor beyond a fibre end lies flat, far weaker than the fibre before it: the
    // signal ends after the last window that stands clearly above the trace's last stretch.
    // Where the fibre fills blocks enough, their neighbours outvote the one across the end; a
    // fibre of a few blocks (a short trace, or a short fibre on a long range) is split off.
    const int32_t m = scales_.window;
    const int32_t tail = std::max(32, n_ / 16);
    if (n_ < 4 * m + tail)
        return n_;
    std::vector<double> &v = storage_.scratch;
    v.assign(storage_.despiked.end() - tail, storage_.despiked.end());
    const double floorLevel = medianInPlace(v.data(), tail);
    const double clearly = std::max(3000.0, 6.0 * sampleNoise_.at(n_ - tail / 2.0, 1.0));
    for (int32_t i = n_ - tail - m; i >= 0; i -= std::max(1, m / 4)) {
        if (storage_.sums.mean(i, i + m) < floorLevel - clearly) {
            const int32_t end = i + m;
            const bool fewBlocks = end < ShortTraceBlocks * scales_.block;
            return fewBlocks && end >= 2 * m && n_ - end >= 2 * m ? end : n_;
        }
    }
    return n_;
}

void SearchContext::measureNoise()
{
    const int32_t m = scales_.window;
    const int32_t block = scales_.block;
    sampleNoise_.buildSampleNoise(storage_.despiked.data(), n_, block, storage_.scratch);
    // Blocks that reach over the fibre's end measure its noise and slope on the receiver's floor.
    const int32_t split = roughSignalEnd();
    if (split < n_)
        sampleNoise_.buildSampleNoise(storage_.despiked.data(), n_, block, storage_.scratch, split);
    // The instrument's filters correlate the noise over a pulse or a few: windows several pulses
    // long show the full correlation.
    noise_.build(storage_.sums, std::max(64, 8 * scales_.pulse), block, storage_.values, storage_.scratch,
                 split);

    // The statistics vary slowly over a window, so a sample every few points measures them as well.
    const int32_t stride = std::max(1, m / 8);
    std::vector<double> &values = storage_.values;
    values.clear();
    // Local slope: window slopes, their block median ignores the events.
    for (int32_t i = 0; i + m < n_; i += stride)
        values.push_back(storage_.sums.line(i, i + m).slope);
    slope_.buildMedian(values, 0, stride, block, storage_.scratch, split);

    // Spread of the full-window statistics on the trace itself: it carries the noise as the
    // detection sees it, correlations of the instrument's filters included.
    const int32_t begin = m;
    const int32_t end = n_ - scales_.gap - m;
    if (end <= begin)
        return;
    std::vector<double> &peaks = storage_.peaks;
    values.clear();
    peaks.clear();
    for (int32_t i = begin; i < end; i += stride) {
        const PointStatistics st = rawStatistics(i, 0, n_);
        values.push_back(st.step);
        peaks.push_back(st.peak);
    }
    stepSpread_.buildSpread(values, begin, stride, block, 0.3, storage_.scratch, split);
    peakSpread_.buildSpread(peaks, begin, stride, block, 0.3, storage_.scratch, split);
}

PointStatistics SearchContext::rawStatistics(int32_t i, int32_t lo, int32_t hi) const
{
    PointStatistics st;
    const int32_t m = scales_.window;
    const int32_t w = scales_.pulse;
    const int32_t la = std::max(lo, i - m), lb = i;
    const int32_t ra = i + scales_.gap, rb = std::min(hi, i + scales_.gap + m);
    const int32_t pb = std::min(i + w, ra);
    const int32_t minCount = std::max(8, std::min(m, 2 * w));
    if (lb - la < minCount || rb - ra < minCount || pb <= i)
        return st;
    const double slope = localSlope(i);
    const double cl = (la + lb - 1) / 2.0, cr = (ra + rb - 1) / 2.0, cp = (i + pb - 1) / 2.0;
    const double ml = storage_.sums.mean(la, lb), mr = storage_.sums.mean(ra, rb),
                 mp = storage_.sums.mean(i, pb);
    st.step = (mr - slope * (cr - i)) - (ml - slope * (cl - i));
    const double baseLeft = ml + slope * (cp - cl);
    const double baseRight = mr - slope * (cr - cp);
    st.peak = std::min(baseLeft, baseRight) - mp;
    st.valid = true;
    // Variance ratios to full windows: 1 (as initialised) for full windows, exactly as the
    // divisions below would give it.
    if (lb - la == m && rb - ra == m && pb - i == w)
        return st;
    st.stepNoise = (1.0 / (lb - la) + 1.0 / (rb - ra)) / (2.0 / m);
    const double side = std::min(lb - la, rb - ra);
    st.peakNoise = (1.0 / (pb - i) + 1.0 / side) / (1.0 / w + 1.0 / m);
    return st;
}

PointStatistics SearchContext::statisticsAt(int32_t i, int32_t lo, int32_t hi) const
{
    PointStatistics st = rawStatistics(i, lo, hi);
    if (!st.valid)
        return st;
    // The spreads are those of the statistics along the trace; where events fill most of a
    // block (a short, quiet trace) they measure the events. Noise correlated over L points
    // spreads a mean of m points by at most its single points' noise x sqrt(L / m), and the
    // neighbouring differences see that noise at least sqrt(L) times too low: beyond twice that,
    // the spread is the events'.
    const double reach = std::max(16.0, 2.0 * scales_.pulse);
    const double bound = 4.0 * sampleNoise(i) * reach;
    const double m = scales_.window, w = scales_.pulse;
    const double stepSpread = std::min(stepSpread_.at(i, 1.0), bound * std::sqrt(2.0 / m));
    const double peakSpread = std::min(peakSpread_.at(i, 1.0), bound * std::sqrt(1.0 / w + 1.0 / m));
    st.stepNoise = st.stepNoise == 1.0 ? stepSpread : std::sqrt(st.stepNoise) * stepSpread;
    st.peakNoise = st.peakNoise == 1.0 ? peakSpread : std::sqrt(st.peakNoise) * peakSpread;
    return st;
}

double SearchContext::measureNoiseBeside(const std::vector<FoundEvent> &events)
{
    std::vector<std::pair<int32_t, int32_t>> excluded;
    excluded.reserve(events.size());
    for (const FoundEvent &e : events) {
        const int32_t a = static_cast<int32_t>(std::floor(e.position)) - scales_.pulse;
        const int32_t b = static_cast<int32_t>(std::ceil(e.deadZoneEnd)) + 1;
        if (!excluded.empty() && a <= excluded.back().second)
            excluded.back().second = std::max(excluded.back().second, b);
        else
            excluded.emplace_back(a, b);
    }
    return noise_.measureShape(storage_.sums, excluded, storage_.scratch);
}

LineStep SearchContext::lineStepAt(int32_t i, int32_t lo, int32_t hi, int32_t window, bool tight) const
{
    LineStep st;
    const int32_t la = std::max(lo, i - window), lb = i;
    // The next event may start up to a pulse before where it was placed at first (a reflection
    // found as a step): long fits stop short of it, as its few points would bend them. Tight fits
    // look only where the events are a few pulses apart, placed to the point.
    const int32_t gap = tight ? scales_.ramp : scales_.gap;
    const int32_t ra = i + gap, rb = std::min(hi - nextEventMargin(tight), i + gap + window);
    // Windows cut short by the stretch's ends still count while they keep a quarter of their length.
    const int32_t minCount = std::max(8, window / 4);
    if (lb - la < minCount || rb - ra < minCount)
        return st;
    const WindowLine left = storage_.sums.line(la, lb), right = storage_.sums.line(ra, rb);
    // So close to its neighbours, a fit may reach into their fall (the curve of an end into the
    // noise, say): tight fits count only where both lie on fibre.
    if (tight && !(sameFibreEitherSide(left, right) && nothingStandsAbove(left, la, lb) &&
                   nothingStandsAbove(right, ra, rb)))
        return st;
    st.step = right.at(i) - left.at(i);
    st.noise = std::sqrt(noise_.lineVariance(la, lb, i) + noise_.lineVariance(ra, rb, i));
    st.valid = true;
    return st;
}

double SearchContext::slopeError(const WindowLine &line) const
{
    const double count = static_cast<double>(line.count);
    return sampleNoise(line.centre) * std::sqrt(12.0 / (count * count * count));
}

bool SearchContext::nothingStandsAbove(const WindowLine &line, int32_t a, int32_t b) const
{
    // Samples are levels below full scale: a reflection lies below the line.
    const double limit = 6.0 * sampleNoise(line.centre) + 2.0;
    const uint16_t *s = despiked();
    for (int32_t j = a; j < b; ++j)
        if (line.at(j) - s[j] > limit)
            return false;
    return true;
}

bool SearchContext::sameFibreEitherSide(const WindowLine &left, const WindowLine &right) const
{
    auto likeFibre = [&](const WindowLine &line) {
        const double fibre = localSlope(line.centre);
        return std::abs(line.slope - fibre) <= 4.0 * slopeError(line) + 0.5 * std::abs(fibre);
    };
    // A splice leaves the fibre's slope as it was; a fit over part of a reflection or a fall does not.
    const double apart = std::abs(left.slope - right.slope);
    const double errors = std::hypot(slopeError(left), slopeError(right));
    return likeFibre(left) && likeFibre(right) &&
           apart <= 4.0 * errors + 0.2 * std::abs(localSlope((left.centre + right.centre) / 2.0));
}

const std::optional<TraceMath::LineFit> &SearchContext::levelLine(double a, double b) const
{
    const auto key = std::make_pair(a, b);
    auto it = levelLines_.find(key);
    if (it == levelLines_.end()) {
        const TraceMath::Samples raw{raw_, n_};
        it = levelLines_
                 .emplace(key, TraceMath::leastSquaresLine(raw, a, b, params_.dataSpacing, params_.groupIndex,
                                                           true))
                 .first;
    }
    return it->second;
}

} // namespace analysis
