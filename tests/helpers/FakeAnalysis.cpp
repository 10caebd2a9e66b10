// A stand-in for the event-search library: returns FAKE_EVENT_COUNT as its count and fills
// fixed records, so that the bridge can be tested without the real search.
#include "AnalysisAbi.h"

#include <cstring>

namespace
{
struct LastCall {
    int32_t n;
    uint16_t lossThreshold, reflectanceThreshold, endOfFibreThreshold;
    int16_t backscatter, pulseWidth;
    int32_t dataSpacing, groupIndex;
} lastCall;

// "Сварка" (a splice) in Windows-1251.
const char spliceComment[] = "\xD1\xE2\xE0\xF0\xEA\xE0";
const char longComment[] = "0123456789012345678901234567890123456789012345678901234567890123456789"
                           "0123456789012345678901234567890123456789012345678901234567890123456789"
                           "0123456789012345678901234567890123456789012345678901234567890123456789"
                           "0123456789012345678901234567890123456789"
                           "01234567890123456789012345678901234567890123456789";
} // namespace

extern "C" __attribute__((visibility("default"))) int16_t
DoAutoanalysis(int32_t n, const uint16_t *, uint16_t lossThreshold, uint16_t reflectanceThreshold,
               uint16_t endOfFibreThreshold, int16_t backscatter, int16_t pulseWidthNs, int32_t, int32_t,
               int32_t dataSpacing, int32_t groupIndex, AnalysisEvent *out)
{
    lastCall = {n,           lossThreshold, reflectanceThreshold, endOfFibreThreshold,
                backscatter, pulseWidthNs,  dataSpacing,          groupIndex};
    const int filled = FAKE_EVENT_COUNT < ANALYSIS_MAX_EVENTS ? FAKE_EVENT_COUNT : ANALYSIS_MAX_EVENTS;
    for (int i = 0; i < filled; ++i) {
        AnalysisEvent &e = out[i];
        std::memset(&e, 0, sizeof e);
        // One time unit per point at the spacing the tests use (10000): event i at point 10 + 20 i.
        e.time = 10 + 20 * i;
        e.reflectance = i == 1 ? -45000 : 0;
        for (int m = 0; m < 5; ++m)
            e.markers[m] = e.time - 8 + 4 * m;
        e.markers[4] = e.time;
        e.attenuation = 350;
        e.loss = static_cast<int16_t>(100 * (i + 1));
        e.code = i == filled - 1 ? "0E9999" : (i == 1 ? "1F9999" : "0F9999");
        e.technique = "LS";
        e.comment = i == 1 ? spliceComment : (i == 2 ? longComment : "");
    }
    // The last record of a full buffer lies beyond any test trace.
    if (filled == ANALYSIS_MAX_EVENTS)
        out[filled - 1].time = 1 << 30;
    return FAKE_EVENT_COUNT;
}

extern "C" __attribute__((visibility("default"))) void FakeLastCall(int32_t *values)
{
    values[0] = lastCall.n;
    values[1] = lastCall.lossThreshold;
    values[2] = lastCall.reflectanceThreshold;
    values[3] = lastCall.endOfFibreThreshold;
    values[4] = lastCall.backscatter;
    values[5] = lastCall.pulseWidth;
    values[6] = lastCall.dataSpacing;
    values[7] = lastCall.groupIndex;
}
