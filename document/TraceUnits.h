#pragma once

#include <QString>

// Acquisition constants that follow from the measurement choices, and the small unit
// conversions shared by the trace document, its painting and the windows.
namespace TraceUnits
{

/// Pulse width in ns of a pulse index; an index outside the table gives the first entry.
int pulseWidthNs(int pulseIndex);

/// Data spacing (time of 10000 points, 100 ps) of a resolution of the sampling variant's
/// list. The range index does not change it. An index outside the list gives its first entry.
int dataSpacingFor(int rangeIndex, int resolutionIndex, bool extendedRange, int samplingVariant);

/// Data spacing of instruments whose sampling follows the range alone.
int dataSpacingByRange(int rangeIndex);

/// Rounds half away from zero (the program's rule for every whole-number result).
double roundHalfAway(double value);

/// "%1 nm" with the integer wavelength.
QString formatWavelength(int nm);

/// From 1000 ns on whole microseconds with "us", else nanoseconds with "ns".
QString formatPulseWidth(int ns);

/// Screen x of a data-point position: 30 px left margin, minus the horizontal scroll.
int pointToScreenX(double position, int scrollX, double pixelsPerPoint);

/// Screen y of a level (dB below zero) in a plot of the given height: 20 px top margin.
int levelToScreenY(double level, int height, double zoomY, int scrollY, double minLevel, double maxLevel);

} // namespace TraceUnits
