/*
 * Turns computed values into read-out text. The valueText overloads pass through roundTo3 and then
 * number, and an empty optional at either stage ends as the noValue text.
 */
#include "windows/ResultText.h"

#include <cmath>
#include <limits>

namespace ResultText
{

QString noValue()
{
    return QStringLiteral("---");
}

std::optional<double> roundTo3(double value)
{
    // Halves go upwards, not away from zero: 0.0625 gives 0.063, but -0.0625 gives -0.062.
    const double scaled = std::floor(value * 1000.0 + 0.5);
    // Checked before the cast, which is undefined for a value outside the integer's range. The
    // largest magnitude is thus about 2147483.
    if (!std::isfinite(scaled) || scaled < double(std::numeric_limits<qint32>::min()) ||
        scaled > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(scaled) / 1000.0;
}

QString number(double value)
{
    // Adding 0 turns a negative zero (minus a rounded 0) into 0.
    return QString::number(value + 0.0, 'g', 6);
}

QString valueText(double value, const QString &unit)
{
    const std::optional<double> rounded = roundTo3(value);
    return rounded ? QStringLiteral("%1 %2").arg(number(*rounded), unit) : noValue();
}

QString valueText(const std::optional<double> &value, const QString &unit)
{
    return value ? valueText(*value, unit) : noValue();
}

QString cursorHint(double hoverPosition, double cursorA, double cursorB)
{
    // Arrows rather than "<" and ">", which read as "less than" and "greater than".
    const auto side = [hoverPosition](double cursor, const QString &name) -> QString {
        // Positions grow to the right, so a smaller one gets the left arrow. A NaN position fails
        // both comparisons and gets the bare name.
        if (cursor < hoverPosition)
            return QStringLiteral("\u2190 ") + name;
        if (cursor > hoverPosition)
            return name + QStringLiteral(" \u2192");
        return name;
    };
    return side(cursorA, QStringLiteral("A")) + QStringLiteral("; ") + side(cursorB, QStringLiteral("B"));
}

} // namespace ResultText
