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
/// How far (sample units, 0.001 dB) a saturated stretch may lie below the trace's strongest
/// level: the ceiling shifts a little with the receiver's gain.
constexpr int32_t CeilingMargin = 1000;
/// How far (sample units) the trace's median level must lie below the ceiling for a stretch
/// there to be saturated.
constexpr int32_t CeilingHeadroom = 3000;
/// Largest step between neighbours of a stretch held at the ceiling (rounding and drift).
constexpr int32_t FlatStep = 2;
/// Points before and after a run held at the ceiling that its edges take.
constexpr int32_t SaturationEdge = 2;
/// Clear windows the fibre's slope is measured on at least, and their shortest length.
constexpr int32_t MinSlopeWindows = 16;
constexpr int32_t MinSlopeWindow = 16;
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
    : m_raw(raw), m_size(n), m_params(params), m_storage(storage)
{
    const auto pulse = TraceMath::pulseLengthInPoints(params.pulseWidthNs, params.dataSpacing);
    m_scales = scalesFor(pulse.value_or(1), n);
    const auto km = TraceMath::pointsToKilometres(1.0, params.dataSpacing, params.groupIndex);
    m_pointsPerKm = km && *km > 0 ? 1.0 / *km : 0.0;

    // A single sample far below both neighbours is a dropout of the receiver, not a feature:
    // leave it out of the detection (reflection peaks point the other way and stay).
    m_storage.despiked.assign(raw, raw + n);
    for (int32_t i = 1; i + 1 < n; ++i)
        m_storage.despiked[i] = std::min(raw[i], std::max(raw[i - 1], raw[i + 1]));
    m_storage.sums.build(m_storage.despiked.data(), n);
    measureNoise();
}

int32_t SearchContext::roughSignalEnd() const
{
    // The receiver's floor beyond a fibre end lies flat, far weaker than the fibre before it: the
    // signal ends after the last window that stands clearly above the trace's last stretch.
    // Where the fibre fills blocks enough, their neighbours outvote the one across the end; a
    // fibre of a few blocks (a short trace, or a short fibre on a long range) is split off.
    const int32_t m = m_scales.window;
    const int32_t tail = std::max(32, m_size / 16);
    if (m_size < 4 * m + tail)
        return m_size;
    std::vector<double> &v = m_storage.scratch;
    v.assign(m_storage.despiked.end() - tail, m_storage.despiked.end());
    const double floorLevel = medianInPlace(v.data(), tail);
    const double clearly = std::max(3000.0, 6.0 * m_sampleNoise.at(m_size - tail / 2.0, 1.0));
    for (int32_t i = m_size - tail - m; i >= 0; i -= std::max(1, m / 4)) {
        if (m_storage.sums.mean(i, i + m) < floorLevel - clearly) {
            // The fibre's last point clearly above the floor ends it.
            int32_t end = i + m;
            while (end > i + 1 && m_storage.despiked[end - 1] >= floorLevel - clearly)
                --end;
            const bool fewBlocks = end < ShortTraceBlocks * m_scales.block;
            return fewBlocks && end >= 2 * m && m_size - end >= 2 * m ? end : m_size;
        }
    }
    return m_size;
}

void SearchContext::findSaturated()
{
    m_saturated.clear();
    m_ceilingRuns.clear();
    const uint16_t *s = m_storage.despiked.data();
    if (m_size < 2)
        return;
    // Only a trace whose strongest level stands far above its typical one reaches a ceiling: the
    // quietest stretch of a noise-only trace is no saturation.
    const int32_t ceiling = *std::min_element(s, s + m_size);
    std::vector<double> &v = m_storage.scratch;
    v.assign(s, s + m_size);
    if (medianInPlace(v.data(), m_size) < ceiling + CeilingHeadroom)
        return;
    const int32_t fewest = std::max(3, m_scales.pulse / 4);
    for (int32_t i = 0; i < m_size;) {
        int32_t j = i + 1;
        while (j < m_size && s[j] <= ceiling + CeilingMargin &&
               std::abs(int32_t(s[j]) - s[j - 1]) <= FlatStep)
            ++j;
        if (s[i] <= ceiling + CeilingMargin && j - i >= fewest) {
            m_ceilingRuns.emplace_back(i, j);
            const int32_t a = std::max(0, i - SaturationEdge);
            const int32_t b = std::min(m_size, j + m_scales.pulse);
            if (!m_saturated.empty() && a <= m_saturated.back().second)
                m_saturated.back().second = std::max(m_saturated.back().second, b);
            else
                m_saturated.emplace_back(a, b);
        }
        i = j;
    }
}

int32_t SearchContext::pastSaturation(int32_t point) const
{
    const auto after = std::upper_bound(m_ceilingRuns.begin(), m_ceilingRuns.end(), point,
                                        [](int32_t p, const auto &run) { return p < run.second; });
    if (after == m_ceilingRuns.end() || point < after->first)
        return point;
    return std::min(m_size, after->second + SaturationEdge);
}

void SearchContext::measureNoise()
{
    findSaturated();
    const int32_t m = m_scales.window;
    const int32_t block = m_scales.block;
    m_sampleNoise.buildSampleNoise(m_storage.despiked.data(), m_size, block, m_storage.scratch);
    // Blocks that reach over the fibre's end measure its noise and slope on the receiver's floor.
    const int32_t split = roughSignalEnd();
    if (split < m_size)
        m_sampleNoise.buildSampleNoise(m_storage.despiked.data(), m_size, block, m_storage.scratch, split);
    // The instrument's filters correlate the noise over a pulse or a few: windows several pulses
    // long show the full correlation.
    m_noise.build(m_storage.sums, std::max(64, 8 * m_scales.pulse), block, m_storage.values,
                  m_storage.scratch, split, m_saturated);

    measureSlope(split);

    // Spread of the full-window statistics on the trace itself: it carries the noise as the
    // detection sees it, correlations of the instrument's filters included. The statistics vary
    // slowly over a window, so a sample every few points measures them as well.
    const int32_t stride = std::max(1, m / 8);
    const int32_t begin = m;
    const int32_t end = m_size - m_scales.gap - m;
    if (end <= begin)
        return;
    std::vector<double> &values = m_storage.values;
    std::vector<double> &peaks = m_storage.peaks;
    values.clear();
    peaks.clear();
    // Statistics whose windows reach into a saturated stretch are left out, unless that leaves
    // none: a trace held at its ceiling nearly throughout still needs a figure.
    std::vector<char> &clippedAt = m_storage.flags;
    clippedAt.clear();
    StretchCursor clipped(m_saturated);
    for (int32_t i = begin; i < end; i += stride) {
        const PointStatistics st = rawStatistics(i, 0, m_size);
        values.push_back(st.step);
        peaks.push_back(st.peak);
        clippedAt.push_back(clipped.reaches(i - m, i + m_scales.gap + m));
    }
    if (std::find(clippedAt.begin(), clippedAt.end(), 0) != clippedAt.end())
        for (size_t k = 0; k < clippedAt.size(); ++k)
            if (clippedAt[k])
                values[k] = peaks[k] = std::nan("");
    m_stepSpread.buildSpread(values, begin, stride, block, 0.3, m_storage.scratch, split);
    m_peakSpread.buildSpread(peaks, begin, stride, block, 0.3, m_storage.scratch, split);
}

void SearchContext::measureSlope(int32_t split)
{
    // Window slopes: their block median ignores the events. A window that reaches into a
    // saturated stretch holds no fibre; where such stretches leave the fibre before the split few
    // windows of their full length (long pulses on a short fibre), shorter windows measure it.
    std::vector<double> &values = m_storage.values;
    for (int32_t length = m_scales.window;; length /= 2) {
        const int32_t stride = std::max(1, length / 8);
        values.clear();
        int32_t windows = 0, clear = 0, clearBeforeSplit = 0;
        StretchCursor clipped(m_saturated);
        for (int32_t i = 0; i + length < m_size; i += stride) {
            const bool isClear = !clipped.reaches(i, i + length);
            ++windows;
            clear += isClear;
            clearBeforeSplit += isClear && i + length <= split;
            values.push_back(isClear ? m_storage.sums.line(i, i + length).slope : std::nan(""));
        }
        const bool enough = clearBeforeSplit >= MinSlopeWindows || clear == windows;
        if (!enough && length / 2 >= MinSlopeWindow)
            continue;
        // A trace held at its ceiling nearly throughout still needs a figure.
        if (clear == 0)
            for (int32_t i = 0, k = 0; i + length < m_size; i += stride, ++k)
                values[static_cast<size_t>(k)] = m_storage.sums.line(i, i + length).slope;
        m_slope.buildMedian(values, 0, stride, m_scales.block, m_storage.scratch, split);
        return;
    }
}

PointStatistics SearchContext::rawStatistics(int32_t i, int32_t lo, int32_t hi) const
{
    PointStatistics st;
    const int32_t m = m_scales.window;
    const int32_t w = m_scales.pulse;
    const int32_t la = std::max(lo, i - m), lb = i;
    const int32_t ra = i + m_scales.gap, rb = std::min(hi, i + m_scales.gap + m);
    const int32_t pb = std::min(i + w, ra);
    const int32_t minCount = std::max(8, std::min(m, 2 * w));
    if (lb - la < minCount || rb - ra < minCount || pb <= i)
        return st;
    const double slope = localSlope(i);
    const double cl = (la + lb - 1) / 2.0, cr = (ra + rb - 1) / 2.0, cp = (i + pb - 1) / 2.0;
    const double ml = m_storage.sums.mean(la, lb), mr = m_storage.sums.mean(ra, rb),
                 mp = m_storage.sums.mean(i, pb);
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
    const double reach = std::max(16.0, 2.0 * m_scales.pulse);
    const double bound = 4.0 * sampleNoise(i) * reach;
    const double m = m_scales.window, w = m_scales.pulse;
    const double stepSpread = std::min(m_stepSpread.at(i, 1.0), bound * std::sqrt(2.0 / m));
    const double peakSpread = std::min(m_peakSpread.at(i, 1.0), bound * std::sqrt(1.0 / w + 1.0 / m));
    st.stepNoise = st.stepNoise == 1.0 ? stepSpread : std::sqrt(st.stepNoise) * stepSpread;
    st.peakNoise = st.peakNoise == 1.0 ? peakSpread : std::sqrt(st.peakNoise) * peakSpread;
    return st;
}

double SearchContext::measureNoiseBeside(const std::vector<FoundEvent> &events)
{
    Stretches excluded;
    excluded.reserve(events.size());
    for (const FoundEvent &e : events) {
        const int32_t a = static_cast<int32_t>(std::floor(e.position)) - m_scales.pulse;
        const int32_t b = static_cast<int32_t>(std::ceil(e.deadZoneEnd)) + 1;
        if (!excluded.empty() && a <= excluded.back().second)
            excluded.back().second = std::max(excluded.back().second, b);
        else
            excluded.emplace_back(a, b);
    }
    return m_noise.measureShape(m_storage.sums, excluded, m_storage.scratch);
}

LineStep SearchContext::lineStepAt(int32_t i, int32_t lo, int32_t hi, int32_t window, bool tight) const
{
    LineStep st;
    const int32_t la = std::max(lo, i - window), lb = i;
    // The next event may start up to a pulse before where it was placed at first (a reflection
    // found as a step): long fits stop short of it, as its few points would bend them. Tight fits
    // look only where the events are a few pulses apart, placed to the point.
    const int32_t gap = tight ? m_scales.ramp : m_scales.gap;
    const int32_t ra = i + gap, rb = std::min(hi - nextEventMargin(tight), i + gap + window);
    // Windows cut short by the stretch's ends still count while they keep a quarter of their length.
    const int32_t minCount = std::max(8, window / 4);
    if (lb - la < minCount || rb - ra < minCount)
        return st;
    const WindowLine left = m_storage.sums.line(la, lb), right = m_storage.sums.line(ra, rb);
    // So close to its neighbours, a fit may reach into their fall (the curve of an end into the
    // noise, say): tight fits count only where both lie on fibre.
    if (tight && !(sameFibreEitherSide(left, right) && nothingStandsAbove(left, la, lb) &&
                   nothingStandsAbove(right, ra, rb)))
        return st;
    st.step = right.at(i) - left.at(i);
    st.noise = std::sqrt(m_noise.lineVariance(la, lb, i) + m_noise.lineVariance(ra, rb, i));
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
    auto it = m_levelLines.find(key);
    if (it == m_levelLines.end()) {
        const TraceMath::Samples raw{m_raw, m_size};
        it = m_levelLines
                 .emplace(key, TraceMath::leastSquaresLine(raw, a, b, m_params.dataSpacing,
                                                           m_params.groupIndex, true))
                 .first;
    }
    return it->second;
}

} // namespace analysis
