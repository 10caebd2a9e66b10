/*
 * Turns measurement indexes into pulse widths and data spacings, formats units, and maps points
 * and levels to screen pixels. Indexes are checked against fixed tables and fall back to a first
 * entry, while rates pass through one spacing formula. Screen results share one rounding rule and
 * a clamp to int. The functions keep no state between calls.
 */
#include "document/TraceUnits.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace
{

// Rate values (Hz) of the resolutions 0.05 m .. 40 m.
const qint64 resolutionRates[11] = {1920000000, 960000000, 480000000, 240000000, 120000000, 80000000,
                                    40000000,   20000000,  10000000,  5000000,   2500000};

// Rate values (Hz) by range index for instruments that sample by range.
const qint64 rangeRates[8] = {240000000, 120000000, 80000000, 40000000, 20000000, 10000000, 5000000, 2500000};

const int pulseWidths[9] = {4, 10, 30, 100, 300, 1000, 3000, 10000, 20000};

/// First entry of the sampling variant's resolution list within the full rate table.
int firstRateOfVariant(int samplingVariant)
{
    if (samplingVariant == 3 || samplingVariant == 4)
        return 0;
    if (samplingVariant == 1 || samplingVariant == 2)
        return 1;
    return 3;
}

int spacingOfRate(qint64 rate)
{
    // A rate of 240000000 gives 1e14 / 480000000 = 208333.3, so 208333; the slowest rate, 2500000,
    // gives 20000000, which still fits an int.
    return static_cast<int>(TraceUnits::roundHalfAway(1e14 / (2.0 * static_cast<double>(rate))));
}

int clampToInt(double value)
{
    // NaN and both infinities become 0, not the nearest int limit; qBound cannot order a NaN.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(
        qBound<double>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

} // namespace

namespace TraceUnits
{

int pulseWidthNs(int pulseIndex)
{
    return pulseWidths[(pulseIndex >= 0 && pulseIndex < 9) ? pulseIndex : 0];
}

int dataSpacingFor(int, int resolutionIndex, bool, int samplingVariant)
{
    const int first = firstRateOfVariant(samplingVariant);
    // The list shrinks as its start moves: variant 0 starts at entry 3 and has 8 entries, so index
    // 7 reaches the last rate and index 8 falls back to 240000000.
    const int count = 11 - first;
    const int index = (resolutionIndex >= 0 && resolutionIndex < count) ? resolutionIndex : 0;
    return spacingOfRate(resolutionRates[first + index]);
}

int dataSpacingByRange(int rangeIndex)
{
    return spacingOfRate(rangeRates[(rangeIndex >= 0 && rangeIndex < 8) ? rangeIndex : 0]);
}

double roundHalfAway(double value)
{
    return std::round(value);
}

QString formatWavelength(int nm)
{
    return QStringLiteral("%1 %2").arg(nm).arg(QCoreApplication::translate("Sorfile", "nm"));
}

QString formatPulseWidth(int ns)
{
    if (ns >= 1000)
        return QStringLiteral("%1 %2").arg(ns / 1000).arg(QCoreApplication::translate("Sorfile", "us"));
    return QStringLiteral("%1 %2").arg(ns).arg(QCoreApplication::translate("Sorfile", "ns"));
}

int pointToScreenX(double position, int scrollX, double pixelsPerPoint)
{
    return clampToInt(roundHalfAway(position * pixelsPerPoint) + 30.0 - scrollX);
}

int levelToScreenY(double level, int height, double zoomY, int scrollY, double minLevel, double maxLevel)
{
    const double span = maxLevel - minLevel;
    // A flat or reversed range counts as a span of 1, which avoids dividing by zero. The two
    // products below are rounded separately, as LevelAxis describes its offset; rounding their sum
    // could shift a point by one pixel.
    const double scale = zoomY * height / (span > 0.0 ? span : 1.0);
    return clampToInt(roundHalfAway(level * scale) + roundHalfAway(-minLevel * scale) + 20.0 - scrollY);
}

} // namespace TraceUnits
