// The exported entry point of libAnalysis.so.

#include "AnalysisAbi.h"
#include "EventSearch.h"
#include "platform/TraceMath.h"

#include <algorithm>
#include <vector>

namespace
{

// At this limit 16,777,216 samples of at most 65535 add up to less than 2^40.
constexpr int32_t MaxPoints = 1 << 24; // far beyond any instrument; keeps the running sums exact

// The first character tells reflective (1) from not (0), the second an end (E) from another event
// (F): a reflective end gives 1E9999. The strings are literals, so the pointer stays valid after
// the call.
const char *codeFor(const analysis::FoundEvent &e)
{
    if (e.end)
        return e.reflective ? "1E9999" : "0E9999";
    return e.reflective ? "1F9999" : "0F9999";
}

void fillRecord(const analysis::FoundEvent &e, int32_t dataSpacing, AnalysisEvent &out)
{
    out.time = TraceMath::pointToTime(e.position, dataSpacing);
    // A non-reflective event reports 0, whatever its reflectance field holds.
    out.reflectance = e.reflective ? e.reflectance : 0;
    // The order is part of the record: left section, right section, then the event itself, so the
    // fifth marker equals `time`.
    const double markers[5] = {e.leftStart, e.leftEnd, e.rightStart, e.rightEnd, e.position};
    for (int i = 0; i < 5; ++i)
        out.markers[i] = TraceMath::pointToTime(markers[i], dataSpacing);
    // The marker value keeps an unmeasured attenuation apart from a measured one.
    out.attenuation =
        e.attenuationValid ? TraceMath::attenuationField(e.attenuation) : TraceMath::NotSetAttenuation;
    out.loss = TraceMath::lossField(e.loss);
    out.code = codeFor(e);
    out.technique = "LS";
    out.comment = "";
}

} // namespace

// Returns the number of records written to `out`, 0 when nothing was found, or -1 for rejected
// arguments or a failed search; on -1 `out` is left untouched.
extern "C" __attribute__((visibility("default"))) int16_t
DoAutoanalysis(int32_t n, const uint16_t *samples, uint16_t lossThreshold, uint16_t reflectanceThreshold,
               uint16_t endOfFibreThreshold, int16_t backscatterCoefficient, int16_t pulseWidthNs,
               int32_t acquisitionOffset, int32_t userOffset, int32_t dataSpacing, int32_t groupIndex,
               AnalysisEvent *out)
{
    // Checked before the search, which divides by the data spacing when it places the launch.
    if (n <= 0 || n > MaxPoints || !samples || !out || pulseWidthNs <= 0 || dataSpacing <= 0 ||
        groupIndex <= 0)
        return -1;
    analysis::SearchParams params;
    params.lossThreshold = lossThreshold;
    params.reflectanceThreshold = reflectanceThreshold;
    params.endOfFibreThreshold = endOfFibreThreshold;
    params.backscatterCoefficient = backscatterCoefficient;
    params.pulseWidthNs = pulseWidthNs;
    params.acquisitionOffset = acquisitionOffset;
    params.userOffset = userOffset;
    params.dataSpacing = dataSpacing;
    params.groupIndex = groupIndex;

    std::vector<analysis::FoundEvent> events;
    try {
        events = analysis::findEvents(samples, n, params);
    } catch (...) { // out of memory: no exception may cross the C interface
        return -1;
    }
    // Events past the limit are dropped from the back of the list; `out` needs room for
    // ANALYSIS_MAX_EVENTS records.
    const size_t count = std::min<size_t>(events.size(), ANALYSIS_MAX_EVENTS);
    for (size_t i = 0; i < count; ++i)
        fillRecord(events[i], dataSpacing, out[i]);
    return static_cast<int16_t>(count);
}
