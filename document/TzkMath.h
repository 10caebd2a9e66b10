#pragma once

#include "document/TzkTraceData.h"

// The arithmetic of older-format traces that needs no document: the logarithmic form of a
// sample, the distance step of a range, and the checks that make a segment list usable for
// distances. Pure functions; any thread.
namespace TzkMath
{

/// 0 for 0, otherwise sign(v) x round(20 x log10(|v|)), halves away from zero.
qint16 logarithmicValue(qint16 value);
TzkSamples logarithmicSamples(const TzkSamples &samples);

/// Metres covered by one sample at coefficient 1 for a range index 0..9 (an index outside the
/// table gives the step of the nearest end of it).
double distanceStep(int rangeIndex);

/// A coefficient that distances may be divided by: a positive finite number.
bool usableCoefficient(float coefficient);

/// Segments that every distance and painting operation can walk: the first starts at sample 0,
/// each ends where the next starts and not before its own start, the last ends at n - 1 or n,
/// and every coefficient is usable. An empty list is sound.
bool segmentsAreSound(const ShorteningSegmentList &segments, int sampleCount);

} // namespace TzkMath
