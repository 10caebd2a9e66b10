#pragma once

#include "document/MeasurementParameters.h"

#include <QVector>

// The automatic choice of range: a block measured at a range is kept when the trace rises out
// of the noise late enough; otherwise the next shorter range is tried. Levels are in 0.001 dB
// below zero, so a larger level is a weaker signal. Pure function, any thread.
namespace AutoRange
{

/// The index at which the trace leaves the noise, as the range check sees it.
int noiseEdge(const QVector<quint16> &levels);

/// Checks one block measured with mp. When the range is not accepted, mp's range index is
/// lowered by one and its pulse and resolution indexes become that range's defaults. Returns
/// whether the range (as mp now holds it) is accepted: always at range 0, and for blocks too
/// short to judge (50 levels or fewer).
bool checkNoiseRange(const QVector<quint16> &levels, MeasurementParameters &mp, int deviceType,
                     bool extendedRange, int samplingVariant);

} // namespace AutoRange
