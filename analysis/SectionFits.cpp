#include "SectionFits.h"

#include "platform/TraceMath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace analysis
{

int32_t endSectionLength(const SearchContext &ctx)
{
    return 2 * ctx.scales().window;
}

int32_t reflectancePeakWindow(const SearchContext &ctx)
{
    return std::max(49, 2 * ctx.scales().pulse + 4);
}

namespace
{

/// A point position as it comes back from an event time (100 ps): the editor reads the markers
/// back from the times, so the search fits exactly the sections the editor will fit.
double onTimeGrid(double points, int32_t dataSpacing)
{
    return TraceMath::timeToPoint(TraceMath::pointToTime(points, dataSpacing), dataSpacing).value_or(points);
}

/// Right section of a fibre end: from where the trace has sunk by the end-of-fibre threshold
/// below the fibre line (into the noise), so that the loss is the drop into the noise floor.
double endSectionStart(const SearchContext &ctx, const FoundEvent &e)
{
    const int32_t la = static_cast<int32_t>(std::ceil(e.leftStart));
    const int32_t lb = static_cast<int32_t>(std::floor(e.leftEnd));
    const int32_t from = static_cast<int32_t>(std::ceil(e.deadZoneEnd));
    if (lb - la < 4)
        return e.deadZoneEnd;
    const WindowLine left = ctx.sums().line(la, lb);
    const int32_t q = std::max(4, ctx.scales().pulse);
    for (int32_t j = from; j + q <= ctx.size() - 8; ++j)
        if (ctx.sums().mean(j, j + q) - left.at(j) >= ctx.params().endOfFibreThreshold)
            return j;
    return e.deadZoneEnd;
}

/// Pulses of this many points and more leave a short fibre few of the windows of several pulses
/// its noise is measured over.
constexpr int32_t LongPulsePoints = 16;

/// Variance of a line fitted over [a, b) where it is read at x, from the spread of the section's
/// own samples about it; 0 where the noise measured along the trace is to be trusted. A section
/// shorter than a long pulse, read far from its middle, may be far noisier than the windows of
/// several pulses measured on a short fibre make it.
double ownLineVariance(const SearchContext &ctx, int64_t a, int64_t b, double x)
{
    const double count = static_cast<double>(b - a);
    if (count < 4 || count >= ctx.scales().pulse || ctx.scales().pulse < LongPulsePoints)
        return 0;
    const WindowLine line = ctx.sums().line(int32_t(a), int32_t(b));
    std::vector<double> &v = ctx.scratch();
    v.clear();
    for (int64_t j = a; j < b; ++j)
        v.push_back(std::abs(ctx.raw()[j] - line.at(double(j))));
    const double spread = 1.4826 * medianInPlace(v.data(), static_cast<int64_t>(v.size()));
    const double sxx = count * (count * count - 1) / 12.0;
    return spread * spread * (1.0 / count + (x - line.centre) * (x - line.centre) / sxx);
}

/// Spread of a two-line loss at `position` from the noise: the lines' own uncertainty where they
/// are read, with the sections rounded to points as the loss calculation rounds them.
double lossNoiseOf(const SearchContext &ctx, const FoundEvent &e)
{
    auto point = [&](double x) { return std::clamp<int64_t>(std::llround(x), 0, ctx.size()); };
    const int64_t la = point(e.leftStart), lb = point(e.leftEnd);
    const int64_t ra = point(e.rightStart), rb = point(e.rightEnd);
    const CorrelatedNoise &noise = ctx.noise();
    const double left =
        std::max(noise.lineVariance(la, lb, e.position), ownLineVariance(ctx, la, lb, e.position));
    const double right =
        std::max(noise.lineVariance(ra, rb, e.position), ownLineVariance(ctx, ra, rb, e.position));
    return std::sqrt(left + right) / 1000.0;
}

/// Whether the left section of event k shows the fibre's attenuation: half a pulse of clean
/// fibre at least, clear of the launch's dead zone, with a slope the noise cannot have
/// made. A shorter one reads the tail of the event before it and may even seem to rise.
bool isTellingSection(const SearchContext &ctx, const std::vector<FoundEvent> &events, size_t k,
                      const TraceMath::LineFit &left)
{
    const FoundEvent &e = events[k];
    const double shortest = std::max(16.0, 0.5 * ctx.scales().pulse);
    if (e.leftEnd - e.leftStart < shortest)
        return false;
    if (k > 0 && events[k - 1].launch &&
        e.leftStart < events[k - 1].deadZoneEnd - 1.0) // a time rounds to a point
        return false;
    return *left.attenuation >= 0 && TraceMath::isHonestAttenuation(left);
}

} // namespace

void fitSections(const SearchContext &ctx, std::vector<FoundEvent> &events)
{
    const SearchParams &p = ctx.params();
    const TraceMath::Samples raw{ctx.raw(), ctx.size()};
    const int32_t n = ctx.size();
    for (size_t k = 0; k < events.size(); ++k) {
        FoundEvent &e = events[k];
        if (k == 0)
            e.leftStart = e.launch && e.launchCableStart >= 0 ? e.launchCableStart : e.position;
        else
            e.leftStart = events[k - 1].deadZoneEnd;
        e.leftEnd = e.position;
        e.rightStart = e.end ? endSectionStart(ctx, e) : e.deadZoneEnd;
        if (k + 1 < events.size())
            e.rightEnd = events[k + 1].position;
        else
            e.rightEnd = e.end ? std::min<double>(n, e.rightStart + endSectionLength(ctx)) : n;
        e.rightEnd = std::max(e.rightEnd, e.rightStart);
        for (double *v : {&e.position, &e.leftStart, &e.leftEnd, &e.rightStart, &e.rightEnd})
            *v = onTimeGrid(*v, p.dataSpacing);

        const auto &left = ctx.levelLine(e.leftStart, e.leftEnd);
        const auto loss = TraceMath::twoLineLoss(left, ctx.levelLine(e.rightStart, e.rightEnd), e.position);
        e.lossValid = loss.has_value();
        e.loss = loss ? loss->loss : 0.0;
        e.lossNoise = e.lossValid ? lossNoiseOf(ctx, e) : 0.0;
        // The launch cable before the start of the fibre is no part of the fibre's attenuation.
        e.attenuation = !e.launch && left && left->attenuation ? *left->attenuation : 0.0;
        e.attenuationValid =
            e.launch || (left && left->attenuation && isTellingSection(ctx, events, k, *left));
        e.reflectance = 0;
        e.reflectanceOwn = true;
        if (e.reflective) {
            const double peakAt = std::floor(e.position) +
                                  TraceMath::peakOffsetAfter(raw, e.position, reflectancePeakWindow(ctx));
            e.reflectanceOwn = k + 1 >= events.size() || peakAt < std::floor(events[k + 1].position);
            // A peak in "no data" samples has no level to measure: the reflectance is not set.
            e.reflectance = TraceMath::eventReflectance(raw, raw, e.position, p.pulseWidthNs,
                                                        p.backscatterCoefficient, reflectancePeakWindow(ctx))
                                .value_or(TraceMath::NotSetReflectance);
        }
    }
}

namespace
{

/// A loss counts when the noise cannot have made it, and the loss threshold lies within its reach:
/// a loss measured a little below the threshold may well be one at the threshold.
constexpr double LossSignificance = 4.0;
constexpr double LossAllowance = 2.0;

bool passes(const SearchContext &ctx, const FoundEvent &e)
{
    if (e.launch || e.end)
        return true;
    const SearchParams &p = ctx.params();
    const double loss = std::abs(e.loss) * 1000.0, noise = e.lossNoise * 1000.0; // sample units
    if (e.lossValid && loss >= LossSignificance * noise && loss + LossAllowance * noise >= p.lossThreshold)
        return true;
    return e.reflective && e.reflectanceOwn && e.reflectance != 0 &&
           e.reflectance > -static_cast<int32_t>(p.reflectanceThreshold);
}

} // namespace

bool applyThresholds(const SearchContext &ctx, std::vector<FoundEvent> &events)
{
    bool dropped = false;
    for (int round = 0; round < 4; ++round) {
        fitSections(ctx, events);
        // Drop only the weakest failing event per round: its neighbours' sections grow and their
        // losses change once it is gone.
        auto weakest = events.end();
        for (auto it = events.begin(); it != events.end(); ++it)
            if (!passes(ctx, *it) &&
                (weakest == events.end() || std::abs(it->loss) < std::abs(weakest->loss)))
                weakest = it;
        if (weakest == events.end())
            return dropped;
        // Everything that fails goes in the last round, so the work stays bounded.
        if (round == 3) {
            events.erase(std::remove_if(events.begin(), events.end(),
                                        [&](const FoundEvent &e) { return !passes(ctx, e); }),
                         events.end());
        } else {
            const double limit = std::abs(weakest->loss) * 1.5;
            events.erase(std::remove_if(events.begin(), events.end(),
                                        [&](const FoundEvent &e) {
                                            return !passes(ctx, e) && std::abs(e.loss) <= limit;
                                        }),
                         events.end());
        }
        dropped = true;
    }
    fitSections(ctx, events);
    return dropped;
}

} // namespace analysis
