#include "document/CsvExport.h"

#include "document/FibreStart.h"
#include "document/myutils.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr double speedOfLight = 299792458.0; ///< m/s
constexpr int distanceDecimals = 5;          ///< km, rounded to 0.01 m
constexpr int significantDigits = 6;

constexpr quint64 powersOfTen[] = {1ULL,
                                   10ULL,
                                   100ULL,
                                   1000ULL,
                                   10000ULL,
                                   100000ULL,
                                   1000000ULL,
                                   10000000ULL,
                                   100000000ULL,
                                   1000000000ULL,
                                   10000000000ULL,
                                   100000000000ULL,
                                   1000000000000ULL,
                                   10000000000000ULL,
                                   100000000000000ULL,
                                   1000000000000000ULL,
                                   10000000000000000ULL,
                                   100000000000000000ULL,
                                   1000000000000000000ULL,
                                   10000000000000000000ULL};
constexpr int largestDigitCount = 15; ///< beyond it a double no longer decides the ties here

constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digitCount(quint64 value)
{
    int count = 1;
    while (count < 20 && value >= powersOfTen[count]) // predictable: distances grow slowly
        ++count;
    return count;
}

/// value / 10^exponent, for exponent 0 to 15: a constant divisor in each case, so a multiply.
quint64 dividedByPowerOfTen(quint64 value, int exponent)
{
    switch (exponent) {
    case 0:
        return value;
    case 1:
        return value / 10ULL;
    case 2:
        return value / 100ULL;
    case 3:
        return value / 1000ULL;
    case 4:
        return value / 10000ULL;
    case 5:
        return value / 100000ULL;
    case 6:
        return value / 1000000ULL;
    case 7:
        return value / 10000000ULL;
    case 8:
        return value / 100000000ULL;
    case 9:
        return value / 1000000000ULL;
    default:
        return value / powersOfTen[exponent];
    }
}

/// Writes exactly count decimal digits of value (leading zeros included), two at a time from
/// the last, straight into place.
void writeDigits(char *out, quint32 value, int count)
{
    char *p = out + count;
    for (; count >= 2; count -= 2) {
        const quint32 pair = value % 100;
        value /= 100;
        p -= 2;
        std::memcpy(p, digitPairs + 2 * pair, 2);
    }
    if (count == 1)
        p[-1] = static_cast<char>('0' + value % 10);
}

/// The two characters of a pair of digits (0 to 99) as a little-endian number: the first
/// digit in the low byte.
quint64 pairCharacters(quint32 pair)
{
    quint16 characters;
    std::memcpy(&characters, digitPairs + 2 * pair, 2); // the first in the low byte on x86
    return characters;
}

/// Writes the fraction digits held in characters (little-endian, first digit in the low
/// byte, count digits) without their trailing zeros, which the short form leaves out, and
/// returns the end. characters holds a digit other than 0. Eight bytes are stored: the
/// caller has that room.
char *writeFractionDigits(char *p, quint64 characters, int count)
{
    std::memcpy(p, &characters, sizeof characters);
    const quint64 zeros = 0x3030303030303030ULL >> (64 - 8 * count);
    const quint64 values = characters - zeros; // each byte its digit's value
    // The last digit that is not 0 ends the fraction, without a branch per digit.
    return p + (63 - __builtin_clzll(values)) / 8 + 1;
}

/// A sample as dB (sample / 1000) in the short form: at most 5 significant digits, so the
/// decimal digits are exact and no rounding arises.
int formatLevel(char *out, quint16 sample)
{
    const quint32 whole = sample / 1000u;
    char *p = out;
    if (whole >= 10) {
        std::memcpy(p, digitPairs + 2 * whole, 2);
        p += 2;
    } else {
        *p++ = static_cast<char>('0' + whole);
    }
    const quint32 fraction = sample - whole * 1000u;
    if (fraction != 0) {
        *p++ = '.';
        const quint32 first = fraction / 100u;
        const quint64 characters = ('0' + first) | pairCharacters(fraction - first * 100u) << 8;
        p = writeFractionDigits(p, characters, 3);
    }
    return static_cast<int>(p - out);
}

/// The usual distance of a point line: 10 <= units < 10^6 at 5 decimals (0.0001 km up to
/// 10 km), which has 6 significant digits at most, so its decimal digits are exact and the
/// short form is that of plain decimals. Returns the length; writes up to 10 bytes.
int formatShortDistance(char *out, quint32 units)
{
    const quint32 whole = units / 100000u; // 0 to 9
    const quint32 fraction = units - whole * 100000u;
    out[0] = static_cast<char>('0' + whole);
    if (fraction == 0)
        return 1;
    out[1] = '.';
    // The five digits as two pairs and one.
    const quint32 firstPair = fraction / 1000u;
    const quint32 rest = fraction - firstPair * 1000u;
    const quint32 secondPair = rest / 10u;
    const quint32 last = rest - secondPair * 10u;
    const quint64 characters =
        pairCharacters(firstPair) | pairCharacters(secondPair) << 16 | static_cast<quint64>('0' + last) << 32;
    return static_cast<int>(writeFractionDigits(out + 2, characters, 5) - out);
}

/// Whether a value exactly half-way in its decimal digits rounds up, as QString::number
/// decides it: by the side of the half on which the nearest double lies, up when on it.
bool tieRoundsUp(quint64 magnitude, int decimals)
{
    const double scale = static_cast<double>(powersOfTen[decimals]);
    const double value = static_cast<double>(magnitude) / scale;
    return std::fma(value, scale, -static_cast<double>(magnitude)) >= 0.0;
}

/// Writes units / 10^decimals in the short form (at most 6 significant digits, no exponent)
/// into out and returns its length, or -1 when the value needs the exponent form or is too
/// large to be decided here. The rounding is that of the double nearest to the value, which
/// is what QString::number rounds.
int formatScaled(char *out, qint64 units, int decimals)
{
    if (decimals == 5 && units >= 10 && units < 1000000)
        return formatShortDistance(out, static_cast<quint32>(units));
    if (units == 0) {
        out[0] = '0';
        return 1;
    }
    const bool negative = units < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    if (magnitude >= powersOfTen[largestDigitCount])
        return -1;
    int length = digitCount(magnitude);
    int exponent = length - 1 - decimals; // of the leading digit
    quint64 kept = magnitude;
    if (length > significantDigits) {
        const int dropped = length - significantDigits;
        kept = dividedByPowerOfTen(magnitude, dropped);
        const quint64 twiceRest = 2 * (magnitude - kept * powersOfTen[dropped]);
        const bool up = twiceRest > powersOfTen[dropped] ||
                        (twiceRest == powersOfTen[dropped] && tieRoundsUp(magnitude, decimals));
        if (up && ++kept == powersOfTen[significantDigits]) {
            kept /= 10;
            ++exponent;
        }
        length = significantDigits;
    }
    if (exponent < -4 || exponent >= significantDigits)
        return -1;
    while (kept % 10 == 0) { // kept is not 0
        kept /= 10;
        --length;
    }

    char *p = out;
    if (negative)
        *p++ = '-';
    const auto digits = static_cast<quint32>(kept); // at most 6 digits
    if (exponent < 0) {
        std::memcpy(p, "0.0000", 6);
        p += 1 - exponent; // "0." and -exponent - 1 zeros
        writeDigits(p, digits, length);
        return static_cast<int>(p + length - out);
    }
    const int fraction = length - exponent - 1;
    if (fraction <= 0) {
        writeDigits(p, digits, length);
        p += length;
        for (int i = fraction; i < 0; ++i)
            *p++ = '0';
        return static_cast<int>(p - out);
    }
    const auto whole = static_cast<quint32>(dividedByPowerOfTen(digits, fraction));
    writeDigits(p, whole, exponent + 1);
    p += exponent + 1;
    *p++ = '.';
    writeDigits(p, digits - whole * static_cast<quint32>(powersOfTen[fraction]), fraction);
    return static_cast<int>(p + fraction - out);
}

/// The nearest whole number of 0.01 m, kept within 64 bits.
qint64 roundedDistanceUnits(double km)
{
    const double units = km * 100000.0 + 0.5;
    constexpr double limit = 9.0e18;
    if (units >= -limit && units <= limit) { // the usual case; NaN is neither
        // floor without a call: the conversion cuts toward zero, one less below zero when a
        // fraction was cut (doubles of 2^52 and more have none).
        auto whole = static_cast<qint64>(units);
        if (static_cast<double>(whole) > units)
            --whole;
        return whole;
    }
    if (!std::isfinite(units))
        return 0;
    return units < 0 ? static_cast<qint64>(-limit) : static_cast<qint64>(limit);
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
        appendShortNumber(out, static_cast<double>(units) / static_cast<double>(powersOfTen[decimals]));
    else
        out.append(buffer, length);
}

namespace
{

using Distances = CsvExport::Distances;

Distances distancesOf(const SorGenParams &gen, const SorFxdParams &fxd, int n)
{
    Distances d;
    d.usable = fxd.dataSpacing > 0 && fxd.groupIndex > 0;
    if (!d.usable)
        return d;
    const double spacing = fxd.dataSpacing;
    const double groupIndex = fxd.groupIndex;
    // Distances count from the start of the fibre, as on the plot. That start lies (user
    // offset + front panel offset) after data point 0; the acquisition offset is not added: it
    // is the panel's own place seen from data point 0, usually minus the front panel offset,
    // and would count the panel twice.
    const double offsetTime = FibreStart(gen.userOffset, fxd.frontPanelOffset, fxd.dataSpacing, n).time();
    d.offsetKm = (offsetTime / spacing * 10000) * (spacing * speedOfLight) / (groupIndex * 1e9) / 1000;
    d.factor = spacing * speedOfLight;
    d.divisor = groupIndex * 1e12;
    return d;
}

constexpr int longestLine = CsvExport::Pieces::smallestRoom; ///< 13 + 2 + 6 + 1 bytes at most

/// Writes the lines of points from next on, up to point to and as far as the room up to end
/// takes them, at p; returns the end of what was written, and next is the point after.
char *writeLines(char *p, const char *end, const Distances &d, const quint16 *level, int &next, int to)
{
    int i = next;
    for (; i < to && end - p >= longestLine; ++i) {
        const double km = d.usable ? d.factor * i / d.divisor - d.offsetKm : 0.0;
        const qint64 distance = roundedDistanceUnits(km);
        int length = distance >= 10 && distance < 1000000 ? formatShortDistance(p, quint32(distance))
                                                          : formatScaled(p, distance, distanceDecimals);
        if (length < 0) {
            QByteArray text;
            CsvExport::appendScaledNumber(text, distance, distanceDecimals);
            length = qMin(text.size(), longestLine - 9);
            std::memcpy(p, text.constData(), static_cast<size_t>(length));
        }
        p += length;
        *p++ = ';';
        // Levels are losses written as negative dB; a zero level is "0", never "-0".
        if (level[i] != 0)
            *p++ = '-';
        p += formatLevel(p, level[i]);
        *p++ = '\n';
    }
    next = i;
    return p;
}

QByteArray headerOf(const SorFxdParams &fxd, int n)
{
    QByteArray out;
    out.append("pulse width (ns);").append(QByteArray::number(fxd.pulseWidth)).append('\n');
    out.append("n;");
    CsvExport::appendShortNumber(out, fxd.groupIndex / 100000.0);
    out.append("\nnumber of samples;").append(QByteArray::number(n)).append("\n\n\n");
    // The distances below are kilometres whatever unit the file names.
    out.append("km;dB\n");
    return out;
}

} // namespace

QByteArray CsvExport::text(const SorGenParams &gen, const SorFxdParams &fxd, const TracePoints &levels,
                           bool withHeader)
{
    const int n = levels.size();
    QByteArray out;
    if (withHeader)
        out = headerOf(fxd, n);
    const Distances distances = distancesOf(gen, fxd, n);

    // Lines are written straight into the text, a chunk of lines at a time so that no size
    // computation can overflow.
    constexpr int chunkLines = 65536;
    out.reserve(static_cast<int>(qMin<qint64>(out.size() + qint64(n) * 24 + chunkLines * 8, 1 << 30)));
    for (int chunkStart = 0; chunkStart < n; chunkStart += chunkLines) {
        const int chunkEnd = chunkStart + qMin(chunkLines, n - chunkStart);
        const int written = out.size();
        out.resize(written + (chunkEnd - chunkStart) * longestLine);
        int next = chunkStart;
        char *end = writeLines(out.data() + written, out.constData() + out.size(), distances,
                               levels.constData(), next, chunkEnd);
        out.resize(static_cast<int>(end - out.constData()));
    }
    return out;
}

CsvExport::Pieces::Pieces(const SorGenParams &gen, const SorFxdParams &fxd, const TracePoints &levels,
                          bool withHeader)
    : m_levels(levels), m_distances(distancesOf(gen, fxd, levels.size()))
{
    if (withHeader)
        m_header = headerOf(fxd, levels.size());
}

qint64 CsvExport::Pieces::next(char *out, qint64 room)
{
    char *p = out;
    if (!m_header.isEmpty()) {
        const int length = int(qMin<qint64>(m_header.size(), room));
        std::memcpy(p, m_header.constData(), size_t(length));
        m_header.remove(0, length);
        p += length;
        room -= length;
    }
    return writeLines(p, p + room, m_distances, m_levels.constData(), m_next, m_levels.size()) - out;
}
