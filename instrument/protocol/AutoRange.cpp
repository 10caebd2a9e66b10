#include "instrument/protocol/AutoRange.h"

#include "document/myutils.h"

namespace AutoRange
{

namespace
{
constexpr int NoiseTail = 50;
constexpr float AcceptedShare = 0.33333334f;
} // namespace

int noiseEdge(const QVector<quint16> &levels)
{
    const int points = levels.size();
    if (points - NoiseTail <= NoiseTail)
        return points - NoiseTail - 1; // no room for a search: the noise is not needed
    qint64 sum = 0;
    for (int i = points - NoiseTail; i < points; ++i)
        sum += levels[i];
    const qint64 noise = sum / NoiseTail;
    for (int j = NoiseTail; j <= points - NoiseTail - 1; ++j) {
        if (levels[j] > noise)
            return j;
    }
    return points - NoiseTail - 1;
}

bool checkNoiseRange(const QVector<quint16> &levels, MeasurementParameters &mp, int deviceType,
                     bool extendedRange, int samplingVariant)
{
    // Too short to have a noise tail and a trace before it: nothing to judge, keep the range.
    if (levels.size() <= NoiseTail || mp.rangeIndex == 0)
        return true;
    const float share = float(noiseEdge(levels)) / float(levels.size());
    if (share >= AcceptedShare)
        return true;
    mp.rangeIndex = quint8(mp.rangeIndex - 1);
    mp.pulseIndex = quint8(myutils::defaultPulseIndex(deviceType, extendedRange, mp.rangeIndex));
    mp.resolutionIndex =
        quint8(myutils::defaultResolutionIndex(deviceType, extendedRange, samplingVariant, mp.rangeIndex));
    return mp.rangeIndex == 0;
}

} // namespace AutoRange
