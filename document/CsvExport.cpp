#include "document/CsvExport.h"

#include "document/myutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double speedOfLight = 299792458.0;   ///< m/s
constexpr int distanceDecimals = 5;            ///< km, rounded to 0.01 m
constexpr int levelDecimals = 3;               ///< dB: samples are 0.001 dB
constexpr int significantDigits = 6;

constexpr qint64 powerOfTen(int exponent)
{
    qint64 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

/// Writes units / 10^decimals in the short form (at most 6 significant digits, no exponent)
/// and returns its length, or -1 when the value needs the exponent form or is too large to
/// be decided here. The rounding is that of the double nearest to the value, which is what
/// QString::number rounds: a tie in the decimal digits goes by which side of it that double
/// lies, and an exact tie goes away from zero.
int formatScaled(char *out, qint64 units, int decimals)
{
    if (units == 0) {
        out[0] = '0';
        return 1;
    }
    if (units <= -powerOfTen(15) || units >= powerOfTen(15))
        return -1;
    const bool negative = units < 0;
    const quint64 magnitude = static_cast<quint64>(negative ? -units : units);

    char digits[20];
    int length = 0;
    for (quint64 rest = magnitude; rest > 0; rest /= 10)
        digits[length++] = static_cast<char>('0' + rest % 10);
    std::reverse(digits, digits + length);
    int exponent = length - 1 - decimals;   // of the leading digit

    if (length > significantDigits) {
        quint64 kept = 0;
        for (int i = 0; i < significantDigits; ++i)
            kept = kept * 10 + static_cast<quint64>(digits[i] - '0');
        quint64 dropped = 0;
        for (int i = significantDigits; i < length; ++i)
            dropped = dropped * 10 + static_cast<quint64>(digits[i] - '0');
        const quint64 half = 5 * static_cast<quint64>(powerOfTen(length - significantDigits - 1));
        bool up = dropped > half;
        if (dropped == half) {
            const double scale = static_cast<double>(powerOfTen(decimals));
            const double value = static_cast<double>(magnitude) / scale;
            up = std::fma(value, scale, -static_cast<double>(magnitude)) >= 0.0;
        }
        if (up && ++kept == static_cast<quint64>(powerOfTen(significantDigits))) {
            kept /= 10;
            ++exponent;
        }
        for (int i = significantDigits - 1; i >= 0; --i, kept /= 10)
            digits[i] = static_cast<char>('0' + kept % 10);
        length = significantDigits;
    }
    if (exponent < -4 || exponent >= significantDigits)
        return -1;
    while (length > 1 && digits[length - 1] == '0')
        --length;

    int n = 0;
    if (negative)
        out[n++] = '-';
    if (exponent < 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            out[n++] = '0';
        for (int i = 0; i < length; ++i)
            out[n++] = digits[i];
        return n;
    }
    for (int i = 0; i <= exponent; ++i)
        out[n++] = i < length ? digits[i] : '0';
    if (length > exponent + 1) {
        out[n++] = '.';
        for (int i = exponent + 1; i < length; ++i)
            out[n++] = digits[i];
    }
    return n;
}

/// The nearest whole number of 0.01 m, kept within 64 bits.
qint64 roundedDistanceUnits(double km)
{
    const double units = std::floor(km * 100000.0 + 0.5);
    if (!std::isfinite(units))
        return 0;
    constexpr double limit = 9.0e18;
    return static_cast<qint64>(qBound(-limit, units, limit));
}

} // namespace

void CsvExport::appendShortNumber(QByteArray &out, double value)
{
    out.append(QString::number(value, 'g', significantDigits).toLatin1());
}

void CsvExport::appendScaledNumber(QByteArray &out, qint64 units, int decimals)
{
    char buffer[32];
    const int length = formatScaled(buffer, units, decimals);
    if (length < 0)
        appendShortNumber(out, static_cast<double>(units) / static_cast<double>(powerOfTen(decimals)));
    else
        out.append(buffer, length);
}

QByteArray CsvExport::text(const SorGenParams &gen, const SorFxdParams &fxd, const TracePoints &levels,
                           bool withHeader)
{
    const int n = levels.size();
    QByteArray out;
    out.reserve(n * 20 + 128);
    if (withHeader) {
        out.append("pulse width (ns);").append(QByteArray::number(fxd.pulseWidth)).append('\n');
        out.append("n;");
        appendShortNumber(out, fxd.groupIndex / 100000.0);
        out.append("\nnumber of samples;").append(QByteArray::number(n)).append("\n\n\n");
        out.append(myutils::toCp1251(fxd.distanceUnits, false)).append(";dB\n");
    }

    // Without a usable spacing or group index every distance is 0, as elsewhere.
    const bool usable = fxd.dataSpacing > 0 && fxd.groupIndex > 0;
    const double spacing = fxd.dataSpacing;
    const double groupIndex = fxd.groupIndex;
    double offsetKm = 0.0;
    if (usable) {
        const qint64 offsetTime = qint64(gen.userOffset) + fxd.frontPanelOffset - fxd.acquisitionOffset;
        offsetKm = (offsetTime / spacing * 10000) * (spacing * speedOfLight) / (groupIndex * 1e9) / 1000;
    }

    char line[96];
    for (int i = 0; i < n; ++i) {
        const double km = usable ? spacing * speedOfLight * i / (groupIndex * 1e12) - offsetKm : 0.0;
        const qint64 distance = roundedDistanceUnits(km);
        int length = formatScaled(line, distance, distanceDecimals);
        if (length < 0) {
            appendScaledNumber(out, distance, distanceDecimals);
            length = 0;
        }
        line[length++] = ';';
        line[length++] = '-';
        length += formatScaled(line + length, levels.at(i), levelDecimals);   // at most 5 digits: never -1
        line[length++] = '\n';
        out.append(line, length);
    }
    return out;
}
