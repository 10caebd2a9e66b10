#include "EventSearch.h"

#include "EndOfFibre.h"
#include "EventDetector.h"
#include "EventLocator.h"
#include "SearchContext.h"
#include "SectionFits.h"
#include "document/TraceMath.h"

#include <algorithm>
#include <cmath>

namespace analysis
{

namespace
{

constexpr int MaxDetectionRounds = 6;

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

/// Turns the candidates of one stretch into located events, reflections first; a step candidate
/// next to a located reflection is that reflection's own loss.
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
        const bool ownedByReflection =
            std::any_of(found.begin() + first, found.end(), [&](const FoundEvent &r) {
                return c.runEnd + reach > r.position && c.runStart - reach < r.deadZoneEnd;
            });
        if (ownedByReflection)
            continue;
        if (auto e = locateStep(ctx, c.index, s.lo, s.hi))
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

void detectEvents(const SearchContext &ctx, std::vector<FoundEvent> &events)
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
            candidates.clear();
            found.clear();
            detectCandidates(ctx, s.lo, s.hi, candidates);
            locateCandidates(ctx, candidates, s, found);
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
    SearchContext ctx(samples, n, params);

    std::vector<FoundEvent> events{locateLaunch(ctx)};
    if (events.front().deadZoneEnd >= n - 8)
        return {};
    detectEvents(ctx, events);
    applyThresholds(ctx, events);

    const int end = findEndOfFibre(ctx, events);
    if (end >= 0) {
        events.resize(static_cast<size_t>(end) + 1);
        events.back().end = true;
        if (!events.back().reflective && events.size() > 1) {
            refineEndPosition(ctx, events.back(), events[events.size() - 2].deadZoneEnd);
            fitSections(ctx, events);
        }
        fitSections(ctx, events);
    }
    if (events.size() == 1 && !showsFibre(ctx, events.front()))
        return {};
    return events;
}

} // namespace analysis
