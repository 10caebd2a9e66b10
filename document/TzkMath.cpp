/*
 * Turns samples into a signed logarithmic form, a range index into metres per sample, and decides
 * whether shortening coefficients and segment lists can serve as divisors and be walked from end
 * to end.
 */
#include "document/TzkMath.h"

#include "document/TraceUnits.h"

#include <cmath>

namespace TzkMath
{

qint16 logarithmicValue(qint16 value)
{
    if (value == 0)
        return 0;
    // The absolute value is taken as a double, so -32768 does not overflow: it gives -90, while
    // 100 gives 40.
    const double magnitude = TraceUnits::roundHalfAway(20.0 * std::log10(std::abs(double(value))));
    return qint16(value < 0 ? -magnitude : magnitude);
}

TzkSamples logarithmicSamples(const TzkSamples &samples)
{
    TzkSamples out(samples.size());
    for (int i = 0; i < samples.size(); ++i)
        out[i] = logarithmicValue(samples.at(i));
    return out;
}

double distanceStep(int rangeIndex)
{
    // Two shift counts per range: step = 4.6875 x 2^b1 / (2 x 2^b0).
    static const int shifts[10][2] = {{4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0},
                                      {3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}};
    const int index = qBound(0, rangeIndex, 9);
    // Index 5 gives 4.6875 / 16 = 0.29296875, and index 9 gives 4.6875 x 2 / 2 = 4.6875.
    return 4.6875 * double(1 << shifts[index][1]) / (2.0 * double(1 << shifts[index][0]));
}

bool usableCoefficient(float coefficient)
{
    return std::isfinite(coefficient) && coefficient > 0.f;
}

bool segmentsAreSound(const ShorteningSegmentList &segments, int sampleCount)
{
    if (segments.isEmpty())
        return true;
    if (segments.first().start != 0)
        return false;
    for (int i = 0; i < segments.size(); ++i) {
        const ShorteningSegment &s = segments.at(i);
        if (s.end < s.start || !usableCoefficient(s.coefficient))
            return false;
        if (i + 1 < segments.size() && segments.at(i + 1).start != s.end)
            return false;
    }
    const qint32 last = segments.last().end;
    // With 320 samples, an end of 319 or 320 passes.
    return last == sampleCount || last == sampleCount - 1;
}

} // namespace TzkMath
