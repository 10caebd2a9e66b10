/*
 * Computes distances, levels, losses, reflectances and return loss from a trace of 16-bit samples,
 * and packs results into integer fields. A sample counts thousandths of a dB downwards, so a
 * smaller sample is a higher level, and peak searches look for the smallest one. Straight lines
 * fitted by leastSquaresLine feed the two-line loss and the tests of how far a result can be
 * relied on, while the dead-zone searches tell where usable samples begin. The functions share no
 * changing state; input they cannot use gives an empty optional, or 0 where the return type has no
 * empty value.
 */
#include "TraceMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TraceMath
{

namespace
{

constexpr double SpeedOfLight = 299792458.0; // m/s

// The clamp lets NaN through, and casting NaN is undefined, so callers test std::isfinite first.
int64_t roundToIndex(double v)
{
    // Positions come from cursors and files: keep them within a range where the cast is defined.
    const double limit = 4.0e18;
    return static_cast<int64_t>(roundHalfAway(std::clamp(v, -limit, limit)));
}

int64_t clampIndex(int64_t i, int64_t lo, int64_t hi)
{
    return std::clamp(i, lo, hi);
}

// Sample 20500 is level -20.5. The index is not checked here; callers test contains first.
double levelOf(Samples s, int64_t i)
{
    return -static_cast<double>(s.data[i]) / 1000.0;
}

} // namespace

double roundHalfAway(double v)
{
    return std::round(v);
}

// Halves go up, below zero too: -2.5 thousandths become -2, where roundHalfAway would give -3.
double roundToThousandths(double v)
{
    return std::floor(v * 1000.0 + 0.5) / 1000.0;
}

// For example, 1000 points at spacing 50000 and group index 146800 are about 0.102 km.
std::optional<double> pointsToKilometres(double points, int32_t dataSpacing, int32_t groupIndex)
{
    if (dataSpacing <= 0 || groupIndex <= 0)
        return std::nullopt;
    return dataSpacing * SpeedOfLight * points / (static_cast<double>(groupIndex) * 1e12);
}

int32_t pointToTime(double points, int32_t dataSpacing)
{
    const double t = roundHalfAway(points * dataSpacing / 10000.0);
    // Clamped while still a double, because casting a value outside the int32_t range is
    // undefined.
    return static_cast<int32_t>(std::clamp(t, double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

// Undoes pointToTime except for its rounding: at spacing 12345, point 3 is stored as time 4, which
// comes back as about 3.24.
std::optional<double> timeToPoint(int32_t time, int32_t dataSpacing)
{
    if (dataSpacing <= 0)
        return std::nullopt;
    return static_cast<double>(time) / dataSpacing * 10000.0;
}

std::optional<int32_t> pulseLengthInPoints(int32_t pulseWidthNs, int32_t dataSpacing)
{
    if (pulseWidthNs <= 0 || dataSpacing <= 0)
        return std::nullopt;
    // Rounded down, so a short pulse on a coarse spacing can give 0 points (5 ns at 300000 is
    // 0.83); code that uses the length sets its own minimum.
    return static_cast<int32_t>(std::floor(pulseWidthNs * 50000.0 / dataSpacing));
}

double levelAt(Samples s, double position, double pixelsPerPoint)
{
    if (!s.data || !std::isfinite(position))
        return 0.0;
    // With a pixel or less per point the nearest sample is enough; only a wider scale interpolates
    // between neighbours.
    if (pixelsPerPoint <= 1.0) {
        const int64_t i = roundToIndex(position);
        return s.contains(i) ? levelOf(s, i) : 0.0;
    }
    const double whole = std::floor(position);
    const double fraction = position - whole;
    const int64_t i = roundToIndex(whole);
    // A whole position needs no right neighbour, so the last sample can still be read.
    if (fraction == 0.0)
        return s.contains(i) ? levelOf(s, i) : 0.0;
    if (!s.contains(i) || !s.contains(i + 1))
        return 0.0;
    // Position 10.25 between samples 20000 and 20400 gives 20100, level -20.1.
    const double a = s.data[i];
    const double b = s.data[i + 1];
    return -(a + fraction * (b - a)) / 1000.0;
}

std::optional<LineFit> leastSquaresLine(Samples s, double a, double b, int32_t dataSpacing,
                                        int32_t groupIndex, bool asLevels)
{
    if (!s.data || s.count <= 0 || !std::isfinite(a) || !std::isfinite(b))
        return std::nullopt;
    // The end point is not used, so the range may reach one past the last point.
    const int64_t start = clampIndex(roundToIndex(std::min(a, b)), 0, s.count);
    // The fit runs over start up to but not including end, and a and b may come in either order.
    const int64_t end = clampIndex(roundToIndex(std::max(a, b)), 0, s.count);
    const int64_t count = end - start;
    if (count <= 3)
        return std::nullopt;

    // Sums taken relative to the first point keep the products small and exact.
    const double sign = asLevels ? -1.0 : 1.0;
    // x counts from 0 at start, so the sums of x and of its squares have the closed forms used
    // below.
    double sumY = 0, sumXY = 0, sumYY = 0;
    for (int64_t i = start; i < end; ++i) {
        const double y = sign * s.data[i] / 1000.0;
        sumY += y;
        sumXY += static_cast<double>(i - start) * y;
        sumYY += y * y;
    }
    const double nPts = static_cast<double>(count);
    const double sumX = nPts * (nPts - 1) / 2.0;
    const double sumXX = (nPts - 1) * nPts * (2 * nPts - 1) / 6.0;
    const double d = nPts * sumXX - sumX * sumX;
    if (d == 0.0)
        return std::nullopt;

    LineFit fit;
    fit.slope = (nPts * sumXY - sumX * sumY) / d;
    // Moves the line back from x counted at start to absolute positions, so callers evaluate slope
    // * position + intercept.
    fit.intercept = (sumY - sumX * fit.slope) / nPts - fit.slope * static_cast<double>(start);

    fit.count = nPts;
    fit.meanX = static_cast<double>(start) + (nPts - 1) / 2.0;
    // This is the sum of (x - mean)²: for 4 points d is 4 * 14 - 6 * 6 = 20, and 20 / 4 = 5.
    fit.sumSquaresX = d / nPts;
    // Residual sum of squares from the sums: Syy - slope x Sxy, both about the means.
    const double syy = sumYY - sumY * sumY / nPts;
    const double sxy = sumXY - sumX * sumY / nPts;
    // On an almost perfect line rounding can push the difference below zero, and the square root
    // would then be NaN.
    const double rss = std::max(0.0, syy - fit.slope * sxy);
    fit.residual = nPts > 2 ? std::sqrt(rss / (nPts - 2)) : 0.0;

    const auto kmStart = pointsToKilometres(static_cast<double>(start), dataSpacing, groupIndex);
    const auto kmEnd = pointsToKilometres(static_cast<double>(end), dataSpacing, groupIndex);
    // slope * nPts is the change over the whole range; sign makes a falling trace positive whether
    // levels or raw samples were fitted. Without a valid spacing and index the line stays usable
    // but has no attenuation.
    if (kmStart && kmEnd && *kmEnd != *kmStart)
        fit.attenuation = sign * nPts * fit.slope / (*kmEnd - *kmStart);
    return fit;
}

double LineFit::spreadAt(double position) const
{
    if (count <= 0 || sumSquaresX <= 0)
        return 0.0;
    // The uncertainty is least at the middle of the fitted points and grows with distance:
    // residual 0.01, count 4 and sumSquaresX 5 give 0.005 there, and about 0.014 three points
    // away.
    const double dx = position - meanX;
    return residual * std::sqrt(1.0 / count + dx * dx / sumSquaresX);
}

double LineFit::attenuationSpread() const
{
    if (!attenuation || slope == 0.0 || sumSquaresX <= 0)
        return 0.0;
    // The attenuation is the slope times a fixed scale; its error scales alike.
    const double slopeSpread = residual / std::sqrt(sumSquaresX);
    return std::abs(*attenuation / slope) * slopeSpread;
}

bool isHonestLoss(const LineFit &left, const LineFit &right, double position)
{
    // The errors of the two lines add as squares: 0.003 and 0.004 make 0.005.
    const double spread = std::hypot(left.spreadAt(position), right.spreadAt(position));
    return std::isfinite(spread) && spread <= HonestLossSpread;
}

bool isHonestAttenuation(const LineFit &fit)
{
    const double spread = fit.attenuationSpread();
    return std::isfinite(spread) && spread <= HonestAttenuationSpread;
}

std::optional<TwoLineLoss> twoLineLoss(Samples s, double position, const Sections &sections,
                                       int32_t dataSpacing, int32_t groupIndex)
{
    // Both sides are fitted as levels, so that a drop from left to right comes out as a positive
    // loss.
    return twoLineLoss(
        leastSquaresLine(s, sections.leftStart, sections.leftEnd, dataSpacing, groupIndex, true),
        leastSquaresLine(s, sections.rightStart, sections.rightEnd, dataSpacing, groupIndex, true), position);
}

std::optional<TwoLineLoss> twoLineLoss(const std::optional<LineFit> &left,
                                       const std::optional<LineFit> &right, double position)
{
    if (!left || !right || !std::isfinite(position))
        return std::nullopt;
    TwoLineLoss r;
    r.left = *left;
    r.right = *right;
    // The left line's level at position less the right line's: -10.0 and -10.5 give a loss of 0.5.
    r.loss = (left->slope - right->slope) * position + left->intercept - right->intercept;
    return r;
}

std::optional<double> reflectanceFormula(Samples s, double a, double b, int32_t pulseWidthNs,
                                         int32_t backscatterCoefficient)
{
    if (pulseWidthNs <= 0 || !std::isfinite(a) || !std::isfinite(b))
        return std::nullopt;
    const int64_t ia = roundToIndex(a);
    const int64_t ib = roundToIndex(b);
    if (!s.contains(ia) || !s.contains(ib))
        return std::nullopt;
    // A height of 5 dB gives h = 1 and excess 9; with pulse 100 and coefficient 800 the result is
    // -80 + 20 + 9.54, about -50.5.
    const double h = std::abs(levelOf(s, ia) - levelOf(s, ib)) * 0.2;
    const double excess = std::pow(10.0, h) - 1.0;
    // Equal levels have no logarithm to take, so they report 0 instead of minus infinity.
    if (excess <= 0.0)
        return 0.0;
    return -(backscatterCoefficient / 10.0) + 10.0 * std::log10(static_cast<double>(pulseWidthNs)) +
           10.0 * std::log10(excess);
}

int32_t peakOffsetAfter(Samples raw, double position, int32_t window)
{
    if (!raw.data || !std::isfinite(position))
        return 0;
    const int64_t i0 = roundToIndex(std::floor(position));
    if (!raw.contains(i0))
        return 0;
    int32_t offset = 0;
    uint16_t smallest = raw.data[i0];
    for (int32_t c = 1; c <= window && raw.contains(i0 + c); ++c) {
        // Among equal peaks the last wins, but it must lie strictly above the start: samples 500,
        // 300, 300, 400 give offset 2, and a flat run gives 0.
        if (raw.data[i0 + c] <= smallest && raw.data[i0 + c] < raw.data[i0]) {
            smallest = raw.data[i0 + c];
            offset = c;
        }
    }
    return offset;
}

std::optional<int32_t> eventReflectance(Samples raw, Samples displayed, double position, int32_t pulseWidthNs,
                                        int32_t backscatterCoefficient, int32_t window)
{
    if (!std::isfinite(position))
        return std::nullopt;
    const double i0 = std::floor(position);
    // The peak is sought in raw, but its height is then read from displayed at the same two
    // indexes.
    const int32_t c = peakOffsetAfter(raw, position, window);
    const int64_t at = roundToIndex(i0);
    for (const int64_t i : {at, at + c})
        if (raw.contains(i) && raw.data[i] == NoDataSample)
            return std::nullopt;
    const auto r = reflectanceFormula(displayed, i0, i0 + c, pulseWidthNs, backscatterCoefficient);
    if (!r)
        return std::nullopt;
    return milliField(*r);
}

namespace
{

/// From j on, one window of a pulse at a time, as long as the next window lies clearly lower.
int64_t pastSteepFall(Samples s, int64_t j, int32_t pulsePoints, int64_t last)
{
    // At least four points are averaged, so that a very short pulse does not leave the decision to
    // a single noisy sample.
    const int64_t q = std::max<int64_t>(pulsePoints, 4);
    auto mean = [&](int64_t from) {
        double sum = 0;
        for (int64_t i = from; i < from + q; ++i)
            sum += s.data[i];
        return sum / static_cast<double>(q);
    };
    // 0.02 dB a point: over 1 dB/km even at 16 m a point, far more than any fibre falls.
    const double steepFall = 20.0 * static_cast<double>(q);
    // Samples grow as the level falls, so a positive difference is a fall. With q = 10 the next
    // window must average more than 200 higher (0.2 dB); the bound keeps both windows within last.
    while (j + 2 * q <= last && mean(j + q) - mean(j) > steepFall)
        j += q;
    return j;
}

} // namespace

int64_t launchDeadZoneEnd(Samples s, int32_t pulsePoints, int64_t limit)
{
    if (!s.data || s.count <= 0)
        return 0;
    const int64_t last = std::min<int64_t>(s.count - 1, std::max<int64_t>(limit, 0));
    // The launch starts where the samples hold data; its dead zone lasts a pulse at least.
    int64_t firstData = 0;
    while (firstData < last && s.data[firstData] == NoDataSample)
        ++firstData;
    // With the first data at 3 and a pulse of 10 points, the search for the end of the fall begins
    // at 13.
    const int64_t j = std::min(last, firstData + std::max<int64_t>(pulsePoints, 0));
    return pastSteepFall(s, j, pulsePoints, last);
}

int64_t reflectionEnd(Samples s, int64_t position, int32_t pulsePoints, int64_t limit)
{
    if (!s.data || s.count <= 0)
        return 0;
    const int64_t last = std::min<int64_t>(s.count - 1, std::max<int64_t>(limit, 0));
    const int64_t from = clampIndex(position, 0, last);
    const int64_t pulse = std::max<int64_t>(pulsePoints, 1);
    int64_t peak = from;
    // The peak is sought within two pulses of position, the later of equal samples winning; the
    // pulse's own length is then skipped from there. Position 100, pulse 10 and a peak at 104
    // start the fall search at 114.
    for (int64_t i = from; i <= std::min(last, from + 2 * pulse); ++i)
        if (s.data[i] != NoDataSample && s.data[i] <= s.data[peak])
            peak = i;
    const int64_t j = std::min(last, peak + pulse);
    return pastSteepFall(s, j, pulsePoints, last);
}

std::optional<double> returnLossOf(Samples s, double a, double b, int32_t dataSpacing, int32_t pulseWidthNs,
                                   int32_t backscatterCoefficient)
{
    if (!s.data || s.count <= 0 || dataSpacing <= 0 || pulseWidthNs <= 0 || !std::isfinite(a) ||
        !std::isfinite(b))
        return std::nullopt;
    const int64_t last = s.count - 1;
    const int64_t start = clampIndex(roundToIndex(std::min(a, b)), 0, last);
    const int64_t end = clampIndex(roundToIndex(std::max(a, b)), 0, last);
    if (start == end)
        return std::nullopt;
    // The time between samples in ns: spacing 50000 gives 1 ns.
    const double periodNs = 1e9 / (1e14 / (2.0 * dataSpacing));
    // The optional is dereferenced unchecked because pulse width and spacing were both tested
    // above, the only cases in which it is empty.
    const int64_t w = launchDeadZoneEnd(s, *pulseLengthInPoints(pulseWidthNs, dataSpacing), end);

    // The largest sample, that is the lowest level, from the end of the launch dead zone to start
    // serves as the reference.
    uint16_t m = s.data[w];
    for (int64_t i = w; i <= start; ++i)
        m = std::max(m, s.data[i]);

    // Turns a sample into linear power, which can be summed: 0 gives 1, 5000 gives 0.1.
    auto power = [](double sample) { return std::pow(10.0, -0.0002 * sample); };
    const double bigM = 0.5 * power(m);
    const double e = 0.5 * power(s.data[end]);
    double sum = 0;
    for (int64_t i = std::max(start + 1, w); i < end; ++i)
        sum += power(s.data[i]);
    // -0.002 * m is ten times the logarithm of power(m), so the first two terms compare the
    // reference with the summed light.
    const double orl = -0.002 * m - 10.0 * std::log10(sum + bigM + e) + backscatterCoefficient / 10.0 -
                       10.0 * std::log10(periodNs);
    // More light back than was sent is no measurement.
    if (!(orl >= 0.0))
        return std::nullopt;
    return orl;
}

std::optional<int32_t> sumEndToEndLoss(const EventLossTerms *events, int count, int32_t groupIndex)
{
    if (groupIndex <= 0)
        return std::nullopt;
    double sum = 0;
    for (int k = 0; events && k < count; ++k) {
        const EventLossTerms &e = events[k];
        // A difference of 100000 at group index 146800 is about 2.04 km; an attenuation of 200
        // then adds about 0.41 dB.
        const double lengthKm =
            (static_cast<double>(e.position) - e.sectionStart) * 1e-8 * SpeedOfLight / groupIndex;
        if (static_cast<uint16_t>(e.attenuation) != NotSetAttenuation)
            sum += e.attenuation / 1000.0 * lengthKm;
        // The end event adds its section's attenuation but not its own loss.
        if (!e.isEnd && e.loss != NotSetLoss)
            sum += e.loss / 1000.0;
    }
    return milliField(sum);
}

double twoPointLoss(double levelA, double distanceA, double levelB, double distanceB)
{
    // Order of the points does not matter: the nearer level less the farther one, so a fall is
    // positive. At equal distances B counts as the farther.
    const bool aIsFarther = distanceA > distanceB;
    const double far = aIsFarther ? levelA : levelB;
    const double near = aIsFarther ? levelB : levelA;
    return -(far - near);
}

std::optional<double> twoPointAttenuation(double levelA, double distanceMetresA, double levelB,
                                          double distanceMetresB)
{
    const double span = std::abs(distanceMetresA - distanceMetresB);
    // Written as a negation so that a NaN span is refused along with zero.
    if (!(span > 0.0) || !std::isfinite(span))
        return std::nullopt;
    const bool aIsFarther = distanceMetresA > distanceMetresB;
    const double far = aIsFarther ? levelA : levelB;
    const double near = aIsFarther ? levelB : levelA;
    // The factor turns dB per metre into dB per kilometre: 0.5 dB over 2000 m is 0.25.
    return (near - far) * 1000.0 / span;
}

namespace
{
// NaN becomes 0 and infinities end at the type's limits, since casting either directly would be
// undefined.
template <typename T> T clampedField(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = roundHalfAway(v);
    return static_cast<T>(
        std::clamp(r, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
}

/// round(v) when it fits a signed 16-bit field without reaching its smallest value (which
/// stands for "not set"); empty otherwise.
std::optional<int16_t> sixteenBitField(double v)
{
    const double r = roundHalfAway(v);
    if (!std::isfinite(r) || r < -32767.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<int16_t>(r);
}
} // namespace

int16_t lossField(double dB)
{
    // 40 dB would need 40000, beyond the signed field, and is stored as not set rather than cut to
    // 32.767.
    return sixteenBitField(dB * 1000.0).value_or(NotSetLoss);
}
uint16_t attenuationField(double dBPerKm)
{
    // The field is unsigned in the file but read as signed: a rising section keeps its sign.
    const std::optional<int16_t> v = sixteenBitField(dBPerKm * 1000.0);
    // -0.2 dB/km is -200, stored as 65336, which reads back as -200 when taken as signed.
    return v ? static_cast<uint16_t>(*v) : NotSetAttenuation;
}
int32_t milliField(double dB)
{
    return clampedField<int32_t>(dB * 1000.0);
}

namespace
{
constexpr uint16_t smallestMilliReturnLoss = 100; ///< 0.1 dB; below it a field holds whole dB
}

double returnLossFromField(uint16_t stored)
{
    // So 45000 and 45 both read as 45 dB.
    return stored >= smallestMilliReturnLoss ? stored / 1000.0 : static_cast<double>(stored);
}

uint16_t returnLossField(double dB)
{
    if (!(dB > 0.0))
        return 0;
    // Raised to at least 100, or returnLossFromField would take it for whole dB: 0.05 dB would be
    // stored as 50 and read as 50 dB. Above 65.535 dB the field stays at its maximum.
    return std::max(smallestMilliReturnLoss, clampedField<uint16_t>(dB * 1000.0));
}

} // namespace TraceMath
