#pragma once

#include "instrument/usb/TraceLibrary.h"

#include <QVector>
#include <QtGlobal>

// What the USB measurement worker does with a finished set of points: the library turns the
// summed raw values into levels, and the noise filter smooths the levels with a window that
// follows the pulse and the sampling. Any thread (the library keeps no state); the caller has
// checked that the entries it needs are there.
namespace DevConProcessing
{

/// Sums' tail points that give the dark level.
constexpr int DarkTail = 40;

/// Pulse length g in points of the spacing s (100 ps per 10000 points): (pulse ns + 300) x
/// 100000 / (2 s), truncated; 0 when s is not positive.
int pulsePoints(int pulseWidthNs, int spacing);
/// The filter window of g: g / 3, made odd, held within 3 .. 15.
int noiseWindow(int g);
/// Integer mean of the last 40 levels; 0 when there are fewer.
int noiseMean(const quint16 *levels, int points);

/// Levels of the sums (Logsx with the dark tail); returns the largest level.
quint16 levelsOfSums(const TraceLibraryEntries &library, const quint64 *sums, quint16 *levels, int points);

/// Smooths the first `points` levels in place (NoiseFilter over a copy of them, the launch
/// span 2 g left as it is).
void filterNoise(const TraceLibraryEntries &library, quint16 *levels, int points, int pulseWidthNs,
                 int spacing);

/// The smallest and largest of the first `points` levels.
void levelRange(const quint16 *levels, int points, quint16 &smallest, quint16 &largest);

} // namespace DevConProcessing
