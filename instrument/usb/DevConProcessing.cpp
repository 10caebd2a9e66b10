/*
 * Converts raw sums to levels through the library, then smooths them in place and finds their
 * extremes. The filter's window and launch span both follow from the pulse length in points.
 */
#include "instrument/usb/DevConProcessing.h"

#include <algorithm>
#include <vector>

namespace DevConProcessing
{

namespace
{
constexpr int NoiseTailPoints = 40;
constexpr int FilterStrength = 4;
} // namespace

int pulsePoints(int pulseWidthNs, int spacing)
{
    if (spacing <= 0)
        return 0;
    // Widened to 64 bits because a 25000 ns pulse already makes the product 2530000000, too large
    // for int.
    return int((qint64(pulseWidthNs) + 300) * 100000 / (2 * qint64(spacing)));
}

int noiseWindow(int g)
{
    int w = g / 3;
    if (w % 2 == 0)
        ++w;
    // Both limits are odd, so clamping keeps the window odd: g = 18 gives 7, g = 100 gives 15, g =
    // 0 gives 3.
    if (w > 15)
        w = 15;
    if (w <= 1)
        w = 3;
    return w;
}

int noiseMean(const quint16 *levels, int points)
{
    if (points < NoiseTailPoints)
        return 0;
    qint64 sum = 0;
    for (int i = points - NoiseTailPoints; i < points; ++i)
        sum += levels[i];
    return int(sum / NoiseTailPoints);
}

quint16 levelsOfSums(const TraceLibraryEntries &library, const quint64 *sums, quint16 *levels, int points)
{
    return library.logsx(reinterpret_cast<const uint64_t *>(sums), levels, points, DarkTail, 0);
}

void filterNoise(const TraceLibraryEntries &library, quint16 *levels, int points, int pulseWidthNs,
                 int spacing)
{
    if (points <= 0)
        return;
    const int g = pulsePoints(pulseWidthNs, spacing);
    // The filter reads this copy while it writes levels, so smoothed values never feed later ones.
    const std::vector<quint16> copy(levels, levels + points);
    library.noiseFilter(levels, copy.data(), FilterStrength, noiseWindow(g), 2 * g, points,
                        noiseMean(levels, points));
}

void levelRange(const quint16 *levels, int points, quint16 &smallest, quint16 &largest)
{
    smallest = 0;
    largest = 0;
    // Without this return an empty range would dereference its end pointer.
    if (points <= 0)
        return;
    const auto [low, high] = std::minmax_element(levels, levels + points);
    smallest = *low;
    largest = *high;
}

} // namespace DevConProcessing
