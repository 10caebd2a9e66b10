#include "EventSearch.h"

#include "EndOfFibre.h"
#include "EventDetector.h"
#include "EventLocator.h"
#include "SearchContext.h"
#include "SearchStorage.h"
#include "SectionFits.h"
#include "platform/TraceMath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace analysis
{

namespace
{

constexpr int MaxDetectionRounds = 10;
/// Detections, each with the noise measured clear of the events found before it.
constexpr int NoisePasses = 3;
/// Another pass pays only when the noise measured clear of the events is this much lower.
constexpr double MinNoiseDrop = 1.1;
/// Smallest reflection looked for where the events lie too close for the peak statistic, sample units.
constexpr double MinReflectionHeight = 1000;
/// Buffers kept for the next search: those of traces up to about half a million points.
constexpr size_t KeptStorageBytes = size_t(16) << 20;

struct Stretch {
    int32_t lo, hi;
};

/// Stretch of clean fibre after event k: from its dead zone to the next event's start.
Stretch stretchAfter(const std::vector<FoundEvent> &events, size_t k, int32_t n)
{
    const int32_t lo = static_cast<int32_t>(std::ceil(events[k].deadZoneEnd));
    const int32_t hi = k + 1 < events.size() ? static_cast<int32_t>(std::floor(events[k + 1].position)) : n;
    return {lo, std::max(lo, hi)};
}

/// Start of the strongest pulse-long bump near `near` that stands at least a decibel (and far
/// beyond the noise) above the fibre on both sides; -1 without one. A moderate reflection seen
/// through a long pulse is such a bump: its edges look like a gain and a loss a pulse apart.
int32_t bumpNear(const SearchContext &ctx, int32_t near, Stretch s)
{
    const int32_t w = ctx.scales().pulse;
    const int32_t side = std::max(8, w / 2);
    const int32_t settle = std::max(2, w / 4); // the receiver's own fall after the reflection
    const int32_t from = std::max(s.lo + side, near - w - 2);
    const int32_t to = std::min(s.hi - w - settle - side, near + ctx.scales().gap);
    double best = 0;
    int32_t at = -1;
    for (int32_t i = from; i <= to; ++i) {
        const double middle = i + (w - 1) / 2.0;
        const double level = ctx.sums().mean(i, i + w);
        const int32_t after = i + w + settle;
        const double above = std::min(ctx.sums().line(i - side, i).at(middle),
                                      ctx.sums().line(after, after + side).at(middle)) -
                             level;
        const double noise = std::sqrt(ctx.noise().meanVariance(i, w) +
                                       std::max(ctx.noise().lineVariance(i - side, i, middle),
                                                ctx.noise().lineVariance(after, after + side, middle)));
        if (above >= std::max(MinReflectionHeight, PeakSignificance * noise) && above > best) {
            best = above;
            at = i;
        }
    }
    return at;
}

/// Turns the candidates of one stretch into located events, reflections first; a step candidate
/// next to a located reflection is that reflection's own loss, and one at the edge of a
/// pulse-long bump is the edge of a reflection.
void locateCandidates(const SearchContext &ctx, const std::vector<Candidate> &candidates, Stretch s,
                      std::vector<FoundEvent> &found)
{
    const size_t first = found.size();
    // A step statistic feels a reflection while either of its windows covers the peak.
    const int32_t reach = ctx.scales().gap + ctx.scales().window;
    for (const Candidate &c : candidates)
        if (c.peak)
            if (auto e = locateReflection(ctx, c.index, s.lo, s.hi))
                found.push_back(*e);
    for (const Candidate &c : candidates) {
        if (c.peak)
            continue;
        // Long line fits hardly feel a pulse-long peak: only a step right at it is the reflection's.
        const bool ownedByReflection =
            std::any_of(found.begin() + first, found.end(), [&](const FoundEvent &r) {
                if (c.window > 0)
                    return c.index + ctx.scales().gap > r.position &&
                           c.index - ctx.scales().gap < r.deadZoneEnd;
                return c.runEnd + reach > r.position && c.runStart - reach < r.deadZoneEnd;
            });
        if (ownedByReflection)
            continue;
        // The short windows' peak statistic sees a reflection itself; where only long line fits
        // look, a step may be the edge of a pulse-long bump.
        if (const int32_t bump = c.window > 0 ? bumpNear(ctx, c.index, s) : -1; bump >= 0) {
            if (auto r = locateReflection(ctx, bump, s.lo, s.hi))
                found.push_back(*r);
            continue;
        }
        if (auto e = locateStep(ctx, c.index, s.lo, s.hi, c.window, c.tight))
            found.push_back(*e);
    }
    // Keep events apart: one that starts inside another's dead zone is the same event.
    std::sort(found.begin() + first, found.end(),
              [](const FoundEvent &a, const FoundEvent &b) { return a.position < b.position; });
    auto out = found.begin() + first;
    for (auto it = found.begin() + first; it != found.end(); ++it) {
        if (it->position < s.lo || it->deadZoneEnd > s.hi)
            continue;
        if (out != found.begin() + first && it->position < (out - 1)->deadZoneEnd) {
            if (it->reflective && !(out - 1)->reflective)
                *(out - 1) = *it;
            continue;
        }
        *out++ = *it;
    }
    found.erase(out, found.end());
}

/// What one detection over the trace looks with.
struct DetectionPass {
    bool shortWindows = true; ///< false: their statistics do not change with the noise measured again
    /// Noise of single points from which on a stretch is as noisy as the receiver beyond a fibre
    /// end (as the end of the fibre is judged), where no long fit finds a small step.
    double noiseFloor = 0;
};

DetectionPass detectionPass(const SearchContext &ctx, const FoundEvent &launch, bool shortWindows)
{
    return {shortWindows, std::max(4.0 * ctx.sampleNoise(launch.deadZoneEnd), 500.0)};
}

/// Whether the stretch is long enough for a step between line fits that skip the gap after it:
/// fits of a quarter of the shortest window either side.
bool roomForLineSteps(const SearchContext &ctx, Stretch s)
{
    const SearchScales &sc = ctx.scales();
    const int32_t fewest = std::max(8, sc.window / 2);
    return s.hi - s.lo - ctx.nextEventMargin(false) - sc.gap >= 2 * fewest;
}

/// The strongest reflection of a stretch too short for the peak statistic: a pulse-long stretch
/// at least a decibel (and far beyond the noise) above the fibre line just before it.
std::optional<FoundEvent> reflectionBesideNeighbours(const SearchContext &ctx, Stretch s)
{
    const int32_t w = ctx.scales().pulse;
    const int32_t side = std::max(8, w / 2);
    double best = 0;
    int32_t at = -1;
    for (int32_t i = s.lo + side; i + w <= s.hi; i += std::max(1, w / 4)) {
        const WindowLine before = ctx.sums().line(i - side, i);
        const double height = before.at(i + (w - 1) / 2.0) - ctx.sums().mean(i, i + w);
        const double noise =
            std::sqrt(ctx.noise().meanVariance(i, w) + ctx.noise().lineVariance(i - side, i, i));
        if (height >= std::max(MinReflectionHeight, PeakSignificance * noise) && height > best) {
            best = height;
            at = i;
        }
    }
    if (at < 0)
        return std::nullopt;
    return locateReflection(ctx, at, s.lo, s.hi);
}

/// The events of one clean stretch: what the short windows show; where they show nothing, what
/// line fits of growing length show, from the shortest length that shows anything, so that the
/// fits reach over no stronger event than the one they find.
void findInStretch(const SearchContext &ctx, Stretch s, const DetectionPass &pass,
                   std::vector<Candidate> &candidates, std::vector<FoundEvent> &found)
{
    candidates.clear();
    found.clear();
    if (pass.shortWindows) {
        detectCandidates(ctx, s.lo, s.hi, candidates);
        locateCandidates(ctx, candidates, s, found);
    }
    if (!found.empty() || ctx.sampleNoise((s.lo + s.hi) / 2.0) >= pass.noiseFloor)
        return;
    for (int32_t window = 2 * ctx.scales().window; found.empty() && window < 2 * (s.hi - s.lo); window *= 2) {
        candidates.clear();
        detectLineSteps(ctx, s.lo, s.hi, window, candidates);
        locateCandidates(ctx, candidates, s, found);
    }
    if (!found.empty() || roomForLineSteps(ctx, s))
        return;
    // Long pulses leave events a few pulses apart no room for the windows either side: a
    // reflection stands far above the fibre before it, and fits that skip only the ramp still
    // see a step where the fibre either side of it is clean.
    if (auto r = reflectionBesideNeighbours(ctx, s)) {
        found.push_back(*r);
        return;
    }
    for (int32_t window = std::max(16, ctx.scales().pulse / 2); found.empty() && window < 2 * (s.hi - s.lo);
         window *= 2) {
        candidates.clear();
        detectLineSteps(ctx, s.lo, s.hi, window, candidates, true);
        locateCandidates(ctx, candidates, s, found);
    }
}

void detectEvents(const SearchContext &ctx, std::vector<FoundEvent> &events, const DetectionPass &pass)
{
    std::vector<char> dirty(events.size(), 1);
    std::vector<Candidate> candidates;
    std::vector<FoundEvent> found, merged;
    for (int round = 0; round < MaxDetectionRounds; ++round) {
        merged.clear();
        std::vector<char> nextDirty;
        bool any = false;
        for (size_t k = 0; k < events.size(); ++k) {
            merged.push_back(events[k]);
            nextDirty.push_back(0);
            if (!dirty[k])
                continue;
            const Stretch s = stretchAfter(events, k, ctx.size());
            findInStretch(ctx, s, pass, candidates, found);
            if (found.empty())
                continue;
            any = true;
            nextDirty.back() = 1;
            for (const FoundEvent &e : found) {
                merged.push_back(e);
                nextDirty.push_back(1);
            }
        }
        events.swap(merged);
        dirty.swap(nextDirty);
        if (!any)
            break;
    }
}

/// With nothing found but the launch, the trace shows a fibre only when its first section falls
/// clearly (a flat or pure-noise trace does not).
bool showsFibre(const SearchContext &ctx, const FoundEvent &launch)
{
    const int32_t a = static_cast<int32_t>(std::ceil(launch.deadZoneEnd));
    const int32_t b = ctx.size();
    if (b - a < 16 || ctx.pointsPerKm() <= 0)
        return false;
    const WindowLine line = ctx.sums().line(a, b);
    const double cnt = static_cast<double>(line.count);
    const double sxx = cnt * (cnt * cnt - 1) / 12.0;
    const double noise = std::max(ctx.sampleNoise((a + b) / 2.0), 0.5);
    const double slopeError = noise / std::sqrt(sxx);
    const double dbPerKm = line.slope * ctx.pointsPerKm() / 1000.0;
    return line.slope > 8.0 * slopeError && dbPerKm >= 0.05 && dbPerKm <= 20.0;
}

/// Small events make the noise of long windows look larger than it is, and so hide each other:
/// each pass measures the noise clear of what the passes before it found, and looks again.
void detectEventsClearOfNoise(SearchContext &ctx, std::vector<FoundEvent> &events)
{
    detectEvents(ctx, events, detectionPass(ctx, events.front(), true));
    for (int pass = 1; pass < NoisePasses; ++pass) {
        const size_t before = events.size();
        if (ctx.measureNoiseBeside(events) < MinNoiseDrop)
            break;
        detectEvents(ctx, events, detectionPass(ctx, events.front(), false));
        if (events.size() == before)
            break;
    }
}

std::vector<FoundEvent> searchWith(SearchContext &ctx)
{
    const int32_t n = ctx.size();
    std::vector<FoundEvent> events{locateLaunch(ctx)};
    if (events.front().deadZoneEnd >= n - 8)
        return {};
    detectEventsClearOfNoise(ctx, events);
    applyThresholds(ctx, events);

    const int end = findEndOfFibre(ctx, events);
    if (end >= 0) {
        events.resize(static_cast<size_t>(end) + 1);
        events.back().end = true;
        if (!events.back().reflective && events.size() > 1) {
            refineEndPosition(ctx, events.back(), events[events.size() - 2].deadZoneEnd);
            fitSections(ctx, events);
        }
        // The end placed anew changes the last section: what it leaves below the thresholds goes.
        applyThresholds(ctx, events);
    }
    if (events.size() == 1 && !showsFibre(ctx, events.front()))
        return {};
    return events;
}

} // namespace

int32_t minimumPointsFor(int32_t pulsePoints)
{
    const SearchScales s = scalesFor(pulsePoints, 1 << 30);
    return std::max(64, 4 * s.gap + 4 * 8);
}

std::vector<FoundEvent> findEvents(const uint16_t *samples, int32_t n, const SearchParams &params)
{
    const auto pulse = TraceMath::pulseLengthInPoints(params.pulseWidthNs, params.dataSpacing);
    if (!samples || !pulse || n < minimumPointsFor(std::max(1, *pulse)))
        return {};
    SearchStorage &storage = SearchStorage::forThisThread();
    std::vector<FoundEvent> events;
    {
        SearchContext ctx(samples, n, params, storage);
        events = searchWith(ctx);
    }
    storage.trim(KeptStorageBytes);
    return events;
}

} // namespace analysis
