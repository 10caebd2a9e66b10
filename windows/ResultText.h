#pragma once

#include <QString>

#include <optional>

// Wording of the values that a trace window's status bar shows: cursor levels and the results
// of the calculation modes. Pure functions; any thread.
namespace ResultText
{

/// The text of a value that cannot be computed.
QString noValue();

/// floor(value x 1000 + 0.5) / 1000, the rounding of every read-out; empty when the value is
/// not finite or floor(value x 1000 + 0.5) does not fit a signed 32-bit integer.
std::optional<double> roundTo3(double value);

/// A number in the shortest form of up to 6 significant digits; never "-0".
QString number(double value);

/// "%1 %2" with the value rounded to 3 decimals and the unit, or "---" when it cannot be rounded.
QString valueText(double value, const QString &unit);
QString valueText(const std::optional<double> &value, const QString &unit);

/// The hover box's second line: on which side of the hover line each cursor lies, an arrow
/// pointing towards it ("← A; B →"); a cursor right under the line has no arrow.
QString cursorHint(double hoverPosition, double cursorA, double cursorB);

} // namespace ResultText
