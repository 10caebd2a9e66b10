#include "EndOfFibre.h"

#include <algorithm>
#include <cmath>

namespace analysis
{

namespace
{

double sampleNoiseIn(const SearchContext &ctx, int32_t a, int32_t b)
{
    return 1.4826 * medianStepIn(ctx.raw(), a, b - 1, ctx.scratch()) / std::sqrt(2.0);
}

double medianLevelIn(const SearchContext &ctx, int32_t a, int32_t b)
{
    std::vector<double> &v = ctx.scratch();
    v.assign(ctx.raw() + a, ctx.raw() + b);
    return medianInPlace(v.data(), static_cast<int64_t>(v.size()));
}

int32_t afterLength(const SearchContext &ctx)
{
    return std::max(4 * ctx.scales().window, 256);
}

/// Whether [a, b) may be the fibre before it going on: no clipped floor, no noise far above the
/// fibre's, no drop far into the noise (a connector a little above the threshold drops less).
bool quietBackscatterIn(const SearchContext &ctx, int32_t a, int32_t b, double leftNoise, double leftLevel,
                        double leftSlope)
{
    // A floor clipped by the instrument (one lowest level, often repeated) is no backscatter.
    const uint16_t lowest = *std::max_element(ctx.raw() + a, ctx.raw() + b);
    if (std::count(ctx.raw() + a, ctx.raw() + b, lowest) * 10 >= b - a)
        return false;
    const double noise = sampleNoiseIn(ctx, a, b);
    if (noise >= 500.0 && noise >= 4.0 * leftNoise)
        return false;
    const double drop = medianLevelIn(ctx, a, b) - (leftLevel + leftSlope * ((a + b - 1) / 2.0));
    return drop < 2.0 * ctx.params().endOfFibreThreshold;
}

/// Whether the trace's last stretch, after event k, still carries backscatter going on from the
/// fibre before the event: about as quiet as that fibre and falling as a fibre does. Then the
/// fibre ends beyond the trace, whatever the event lost.
bool fibreRunsPastTrace(const SearchContext &ctx, const FoundEvent &e, int32_t la, int32_t lb,
                        double leftLevel, double leftSlope)
{
    const int32_t n = ctx.size();
    const int32_t from = static_cast<int32_t>(std::ceil(std::max(e.deadZoneEnd, e.rightStart)));
    const int32_t a = std::max(from, n - afterLength(ctx));
    if (n - a < std::max(16, 2 * ctx.scales().pulse) || ctx.pointsPerKm() <= 0)
        return false;
    // From the event to the trace's end, not only at the end: far from the event a receiver's
    // floor may lie where the fibre line would.
    const double leftNoise = std::max(sampleNoiseIn(ctx, la, lb), 1.0);
    const int32_t length = n - a;
    for (int32_t u = n - length; u >= from; u -= length)
        if (!quietBackscatterIn(ctx, u, u + length, leftNoise, leftLevel, leftSlope))
            return false;
    const double noise = sampleNoiseIn(ctx, a, n);
    const WindowLine line = ctx.sums().line(a, n);
    const double cnt = static_cast<double>(line.count);
    const double slopeError = std::max(noise, 0.5) / std::sqrt(cnt * (cnt * cnt - 1) / 12.0);
    // The same fibre falls as it did before the event: a receiver's floor or tail does not.
    const double kmScale = ctx.pointsPerKm() / 1000.0;
    const double dbPerKm = line.slope * kmScale, leftDbPerKm = leftSlope * kmScale;
    return line.slope > 4.0 * slopeError && leftDbPerKm > 0 &&
           std::abs(dbPerKm - leftDbPerKm) <= 0.5 * leftDbPerKm + 3.0 * slopeError * kmScale;
}

} // namespace

bool isBeyondFibre(const SearchContext &ctx, int32_t a, int32_t b, const SectionBefore &left)
{
    const double leftLevel = left.level, leftSlope = left.slope;
    const SearchParams &p = ctx.params();
    const int32_t length = b - a;
    if (length < 8)
        return false;
    // Sunk by the end-of-fibre threshold below the fibre line, as a whole.
    const double expected = leftLevel + leftSlope * ((a + b - 1) / 2.0);
    if (medianLevelIn(ctx, a, b) - expected >= p.endOfFibreThreshold)
        return true;
    // Noise where backscatter was: four times that of the section before (the smaller of its own
    // and the local one; its own, a median over the whole section, only when it matters).
    const double noise = sampleNoiseIn(ctx, a, b);
    if (noise >= 500.0 && (noise >= 4.0 * ctx.sampleNoise(left.start) ||
                           noise >= 4.0 * sampleNoiseIn(ctx, left.start, left.end)))
        return true;
    // A decaying tail: both halves fall much faster than any fibre, by far more than the noise.
    if (length >= 2 * ctx.scales().window && ctx.pointsPerKm() > 0) {
        const int32_t mid = a + length / 2;
        const double leftDbPerKm = std::abs(leftSlope) * ctx.pointsPerKm() / 1000.0;
        auto fallsFast = [&](int32_t u, int32_t v) {
            const double extra = ctx.sums().line(u, v).slope - leftSlope; // sample units per point
            return extra * ctx.pointsPerKm() / 1000.0 > std::max(3.0, 2.0 * leftDbPerKm) &&
                   extra * (v - u) > 10.0 * std::max(noise, 1.0);
        };
        if (fallsFast(a, mid) && fallsFast(mid, b))
            return true;
    }
    return false;
}

int findEndOfFibre(const SearchContext &ctx, const std::vector<FoundEvent> &events)
{
    const SearchParams &p = ctx.params();
    for (size_t k = 0; k < events.size(); ++k) {
        const FoundEvent &e = events[k];
        if (e.launch)
            continue;
        const int32_t la = static_cast<int32_t>(std::ceil(e.leftStart));
        const int32_t lb = static_cast<int32_t>(std::floor(e.leftEnd));
        const bool leftSection = lb - la >= 4;
        const WindowLine line = leftSection ? ctx.sums().line(la, lb) : WindowLine{};
        // Backscatter to the end of the trace: the fibre ends beyond it.
        if (leftSection &&
            fibreRunsPastTrace(ctx, e, la, lb, line.mean - line.slope * line.centre, line.slope))
            return -1;
        if (e.lossValid && e.loss * 1000.0 >= p.endOfFibreThreshold)
            return static_cast<int>(k);
        // The stretch right after the event, whatever was found in it: beyond a fibre end the
        // search finds noise and ghosts, which must not hide the end.
        const int32_t a = static_cast<int32_t>(std::ceil(e.rightStart));
        const int32_t b = std::min(ctx.size(), a + afterLength(ctx));
        if (!leftSection)
            continue;
        const SectionBefore left{line.mean - line.slope * line.centre, line.slope, la, lb};
        if (!isBeyondFibre(ctx, a, b, left))
            continue;
        // On a short trace that stretch may reach past the next event into the noise beyond the
        // real end: what lies before the next event must be beyond the fibre too.
        const bool shortTrace = ctx.size() < 4 * ctx.scales().block;
        if (shortTrace && k + 1 < events.size()) {
            const int32_t next = static_cast<int32_t>(std::floor(events[k + 1].position));
            if (next < b && next - a >= 8 && !isBeyondFibre(ctx, a, next, left))
                continue;
        }
        return static_cast<int>(k);
    }
    return -1;
}

} // namespace analysis
