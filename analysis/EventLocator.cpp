#include "EventLocator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace analysis
{

namespace
{

int32_t smallestSampleIn(const uint16_t *s, int32_t a, int32_t b)
{
    int32_t best = a;
    for (int32_t i = a; i < b; ++i)
        if (s[i] < s[best])
            best = i;
    return best;
}

/// First point from `from` on (before `limit`) where the trace is back on fibre backscatter: a short
/// line from there falls like the fibre, and lies no higher than `highestLevel` (a sample value:
/// the flat top of a saturated reflection is no fibre). `limit` when the trace does not settle.
int32_t settlesOn(const SearchContext &ctx, int32_t from, int32_t limit, double highestLevel)
{
    const TraceSums &sums = ctx.sums();
    const int32_t q = std::max(ctx.scales().pulse, 12);
    for (int32_t j = ctx.pastSaturation(from); j + q <= limit; ++j) {
        const WindowLine line = sums.line(j, j + q);
        // A line may fall like the fibre with the last point of a steep edge at its start.
        if (line.mean < highestLevel || ctx.raw()[j] < highestLevel)
            continue;
        const double slopeError = ctx.sampleNoise(j) * std::sqrt(12.0 / (double(q) * q * q));
        const double fibreSlope = ctx.localSlope(j);
        if (std::abs(line.slope - fibreSlope) <= 4.0 * slopeError + 0.5 * std::abs(fibreSlope))
            return j;
    }
    return limit;
}

/// Spread of single samples about a line over [a, b): unlike neighbouring differences, it holds
/// the full noise of single points however much neighbouring points are correlated.
double spreadAbout(const SearchContext &ctx, const WindowLine &line, int32_t a, int32_t b)
{
    std::vector<double> &v = ctx.scratch();
    v.clear();
    for (int32_t j = a; j < b; ++j)
        v.push_back(std::abs(ctx.raw()[j] - line.at(j)));
    return 1.4826 * medianInPlace(v.data(), static_cast<int64_t>(v.size()));
}

/// How far after an event's start its dead zone may reach at most.
int32_t deadZoneLimit(const SearchContext &ctx, int32_t start, int32_t hi)
{
    const SearchScales &sc = ctx.scales();
    return std::min<int64_t>(hi, int64_t(start) + 16 * sc.pulse + 64 + sc.window);
}

} // namespace

std::optional<FoundEvent> locateReflection(const SearchContext &ctx, int32_t near, int32_t lo, int32_t hi)
{
    const SearchScales &sc = ctx.scales();
    const uint16_t *s = ctx.raw();
    const int32_t w = sc.pulse;
    const int32_t a = std::max(lo, near - w), b = std::min(hi, near + 2 * w + 2);
    if (b <= a)
        return std::nullopt;
    const int32_t peak = smallestSampleIn(s, a, b);

    // Backscatter line before the reflection, fitted clear of its rising edge.
    const int32_t baseEnd = std::max(lo, peak - 2 * w - 2);
    const int32_t baseStart = std::max(lo, baseEnd - sc.window);
    if (baseEnd - baseStart < 4)
        return std::nullopt;
    const WindowLine base = ctx.sums().line(baseStart, baseEnd);
    // Correlated noise strays further from the line than neighbouring differences show.
    const double noise = std::max(ctx.sampleNoise(peak), spreadAbout(ctx, base, baseStart, baseEnd));
    const double threshold = std::max(3.0 * noise, 2.0);
    auto excess = [&](int32_t j) { return base.at(j) - s[j]; };
    if (excess(peak) <= threshold)
        return std::nullopt;

    int32_t j = peak;
    while (j - 1 >= baseStart && excess(j - 1) > threshold)
        --j;
    FoundEvent e;
    e.reflective = true;
    e.peak = peak;
    if (j - 1 >= baseStart) {
        const double e0 = excess(j - 1), e1 = excess(j);
        const double f = e1 > e0 ? std::clamp((threshold - e0) / (e1 - e0), 0.0, 1.0) : 0.0;
        e.position = j - 1 + f;
    } else {
        e.position = j;
    }

    // Back on the backscatter after the peak (the receiver may take a while to recover).
    const int32_t start = static_cast<int32_t>(std::floor(e.position));
    const int32_t limit = deadZoneLimit(ctx, start, hi);
    const double height = base.at(peak) - s[peak];
    int32_t dead = settlesOn(ctx, peak + 1, limit, s[peak] + 0.8 * height);
    if (dead >= limit - std::max(12, w))
        dead = std::min(hi, start + sc.gap); // never settles: a fibre end, judged later
    e.deadZoneEnd = std::min<double>(hi, std::max(dead, start + w + 1));
    return e;
}

std::optional<FoundEvent> locateStep(const SearchContext &ctx, int32_t near, int32_t lo, int32_t hi,
                                     int32_t fitLength, bool tight)
{
    const SearchScales &sc = ctx.scales();
    const TraceSums &sums = ctx.sums();
    const int32_t w = sc.pulse;
    // The step statistic is largest while its left window ends at or after the start and its right
    // window begins after the ramp: the start lies at `near` or up to a gap after it.
    // A small step seen by long fits keeps a good part of them on both sides, not a few points
    // that cannot measure it.
    const int32_t keep = fitLength > 0 ? std::max(8, fitLength / 4) : 4;
    if (fitLength > 0)
        hi -= ctx.nextEventMargin(tight); // as the line steps do, clear of the next event's start
    const int32_t searchLo = std::max(lo + keep, near - w - 2);
    const int32_t searchHi = std::min(hi - w - 1 - keep, near + sc.gap);
    const int32_t fit = fitLength > 0 ? fitLength : 2 * sc.window;
    const int32_t fitLo = std::max(lo, searchLo - fit);
    const int32_t fitHi = std::min(hi, searchHi + w + 1 + fit);
    if (searchHi < searchLo || searchLo - fitLo < 4 || fitHi - (searchHi + w) < 4)
        return std::nullopt;

    // Model: a line up to p, a straight ramp over the pulse, a line from p + w on; both lines are
    // fitted for every p, so the start and the levels are estimated together.
    sums.prepareSquares(fitLo, fitHi);
    double bestCost = std::numeric_limits<double>::max();
    int32_t best = near;
    for (int32_t p = searchLo; p <= searchHi; ++p) {
        const WindowLine left = sums.line(fitLo, p + 1);
        const WindowLine right = sums.line(p + w, fitHi);
        const double l0 = left.mean - left.slope * left.centre, l1 = left.slope;
        const double r0 = right.mean - right.slope * right.centre, r1 = right.slope;
        double cost = sums.squaredResidual(fitLo, p + 1, l0, l1) + sums.squaredResidual(p + w, fitHi, r0, r1);
        if (w > 1) {
            const double yl = l0 + l1 * p, yr = r0 + r1 * (p + w);
            const double c1 = (yr - yl) / w;
            cost += sums.squaredResidual(p + 1, p + w, yl - c1 * p, c1);
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = p;
        }
    }
    FoundEvent e;
    e.position = best;
    e.deadZoneEnd = std::min<double>(hi, best + w + 1 + std::max(1, w / 4));
    return e;
}

void refineEndPosition(const SearchContext &ctx, FoundEvent &end, double lo)
{
    const SearchScales &sc = ctx.scales();
    // The noise beyond the end hides a reflection from the statistics; look at the end itself.
    const auto reflection = locateReflection(ctx, static_cast<int32_t>(end.position),
                                             static_cast<int32_t>(std::ceil(lo)), ctx.size());
    if (reflection && std::abs(reflection->position - end.position) <= sc.gap) {
        end.position = reflection->position;
        end.peak = reflection->peak;
        end.reflective = true;
        end.deadZoneEnd = std::max(end.deadZoneEnd, reflection->deadZoneEnd);
        return;
    }
    const uint16_t *s = ctx.raw();
    const int32_t near = static_cast<int32_t>(end.position);
    const int32_t fitEnd = std::max(static_cast<int32_t>(std::ceil(lo)), near - sc.gap);
    const int32_t fitStart = std::max(static_cast<int32_t>(std::ceil(lo)), fitEnd - 4 * sc.window);
    if (fitEnd - fitStart < 8)
        return;
    const WindowLine line = ctx.sums().line(fitStart, fitEnd);
    const double threshold = std::max(3.0 * spreadAbout(ctx, line, fitStart, fitEnd), 2.0);
    auto drop = [&](int32_t j) { return s[j] - line.at(j); };
    // From deep in the fall, back to the last point still on the line.
    int32_t j = std::min(ctx.size() - 1, near + sc.pulse);
    if (drop(j) <= threshold)
        return;
    while (j - 1 >= fitEnd && drop(j - 1) > threshold)
        --j;
    if (j - 1 < fitEnd)
        return;
    const double d0 = drop(j - 1), d1 = drop(j);
    end.position = j - 1 + (d1 > d0 ? std::clamp((threshold - d0) / (d1 - d0), 0.0, 1.0) : 0.0);
}

namespace
{

/// The front panel's own reflection at `front` and the receiver's recovery after it.
FoundEvent frontPanel(const SearchContext &ctx, int32_t front)
{
    const SearchScales &sc = ctx.scales();
    const int32_t n = ctx.size();
    FoundEvent e;
    e.launch = true;
    e.position = front;
    const int32_t lookEnd = std::min(n, front + 2 * sc.pulse + 4);
    int32_t peak = front;
    for (int32_t i = front; i < lookEnd; ++i)
        if (ctx.raw()[i] < ctx.raw()[peak])
            peak = i;
    const int32_t limit = deadZoneLimit(ctx, front, n);
    const int32_t dead = std::max(settlesOn(ctx, peak + 1, limit, 0.0), std::min(n, front + sc.pulse + 1));
    e.deadZoneEnd = dead;
    if (ctx.raw()[peak] + std::max(3.0 * ctx.sampleNoise(dead), 2.0) < ctx.sums().mean(dead, dead + 4)) {
        e.reflective = true;
        e.peak = peak;
    }
    return e;
}

} // namespace

FoundEvent locateLaunch(const SearchContext &ctx)
{
    const SearchParams &p = ctx.params();
    const SearchScales &sc = ctx.scales();
    const int32_t n = ctx.size();
    // Data point 0 lies before the front panel when the acquisition offset is negative; the fibre
    // under test starts the user offset beyond the panel (after a launch cable, say).
    const double pointsPerTime = 10000.0 / p.dataSpacing;
    const double front =
        std::clamp(std::round(-double(p.acquisitionOffset) * pointsPerTime), 0.0, double(n - 1));
    const double start =
        std::clamp(std::round(front + std::max(0, p.userOffset) * pointsPerTime), 0.0, double(n - 1));

    FoundEvent panel = frontPanel(ctx, static_cast<int32_t>(front));
    if (start < panel.deadZoneEnd + 8)
        return panel;

    // The start of the fibre lies down the trace: the launch is the event there, usually the
    // connector of the launch cable, measured against the cable's own stretch before it.
    const int32_t near = static_cast<int32_t>(start);
    const int32_t lo = static_cast<int32_t>(panel.deadZoneEnd);
    FoundEvent launch;
    if (auto r = locateReflection(ctx, near, lo, n); r && std::abs(r->position - start) <= sc.pulse + 2) {
        launch = *r;
    } else {
        launch.position = start;
        launch.deadZoneEnd = std::min<double>(n, start + sc.pulse + 1);
    }
    launch.launch = true;
    launch.launchCableStart = panel.deadZoneEnd;
    return launch;
}

} // namespace analysis
