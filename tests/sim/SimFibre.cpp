/*
 * Computes what an instrument would receive from a fibre at each sample point. Everything rests on
 * power(), which averages the exact integral of the backscatter over the pulse and adds the
 * reflections; trueLevel() turns it into a noiseless level, while rawPass() and levels() add noise
 * and round to integers. Pulse and wavelength are state of the fibre and must be set before
 * sampling. The noisy methods also advance one shared random generator, so their results depend on
 * the order of calls.
 */
#include "sim/SimFibre.h"

#include "OvixLib.h"
#include "document/TraceUnits.h"
#include "platform/TraceMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double LightSpeed = 299792458.0;
/// Beyond the fibre's end the receiver's floor wanders this much (share of its mean power).
constexpr double FloorSpread = 0.45;
// Keeps the noisy floor above zero: a draw of -3 would give 1 - 1.35 = -0.35, which has no
// logarithm.
constexpr double FloorLowest = 0.05;
} // namespace

double SimFibre::metresPerPoint(int dataSpacing)
{
    return TraceMath::pointsToKilometres(1.0, dataSpacing, GroupIndex).value_or(0.0) * 1000.0;
}

double SimFibre::rangeMetres(int rangeIndex, bool extendedRanges)
{
    static const double metres[] = {300, 600, 1200, 2500, 5000, 10000, 20000, 40000, 80000, 160000};
    // The shorter list lacks the first two ranges, so its index 0 means 1200 m. Indexes outside
    // the table take its nearest end.
    const int at = std::clamp(rangeIndex + (extendedRanges ? 0 : 2), 0, 9);
    return metres[at];
}

double SimFibre::pulseMetresOf(int pulseIndex)
{
    // Light goes out and back, hence the factor 2: a 500 ns pulse covers about 51 m.
    return TraceUnits::pulseWidthNs(pulseIndex) * 1e-9 * LightSpeed / (2.0 * GroupIndex / 100000.0);
}

int SimFibre::pointsFor(double rangeMetres, double metresPerPoint)
{
    return metresPerPoint > 0 ? int(std::lround(rangeMetres / metresPerPoint)) : 0;
}

SimFibre::Sampling SimFibre::samplingOf(int points, double metresPerPoint, int pulseIndex)
{
    Sampling s;
    s.points = points;
    s.metresPerPoint = metresPerPoint;
    s.pulseMetres = std::max(pulseMetresOf(pulseIndex), metresPerPoint);
    s.pulseNs = TraceUnits::pulseWidthNs(pulseIndex);
    return s;
}

double SimFibre::attenuationAt(int wavelengthNm)
{
    // Standard single-mode fibre: the water peak and Rayleigh scattering make 1310 nm the
    // lossier window; 1625 nm begins to feel the bending loss.
    if (wavelengthNm < 1450)
        return 0.35;
    return wavelengthNm < 1600 ? 0.20 : 0.23;
}

void SimFibre::setPulse(int pulseIndex, double metresPerPoint)
{
    // Only the length is raised to one point; the time stays as chosen, and with it the height of
    // reflections.
    pulseMetres = std::max(pulseMetresOf(pulseIndex), metresPerPoint);
    pulseNs = TraceUnits::pulseWidthNs(pulseIndex);
}

double SimFibre::reflectionRatio(double reflectanceDb) const
{
    // The backscatter of the pulse lies BackscatterCoefficient / 10 + 10 log10(ns) dB below its
    // power; the reflection reflectanceDb below it.
    if (reflectanceDb >= 0 || pulseNs <= 0)
        return 0;
    // For 500 ns this is -80 + 27 = -53 dB. A reflectance of -33 dB lies 20 dB above that, so the
    // ratio is about 100.
    const double backscatterDb = -BackscatterCoefficient / 10.0 + 10.0 * std::log10(pulseNs);
    return std::pow(10.0, (reflectanceDb - backscatterDb) / 10.0);
}

double SimFibre::backscatter(double metres) const
{
    if (metres < 0 || metres > endMetres)
        return 0;
    double level = launchDb + attenuationDbPerKm * metres / 1000.0;
    for (const Event &e : events) {
        // The loss starts behind the event; a point exactly on it still has the level before.
        if (e.metres < metres)
            level += e.lossDb;
    }
    // Levels are one-way but power makes the trip twice, so 5 dB is a factor of ten: 18 dB gives
    // 10^-3.6.
    return std::pow(10.0, -level / 5.0);
}

double SimFibre::backscatterIntegral(double a, double b) const
{
    a = std::max(a, 0.0);
    b = std::min(b, endMetres);
    if (b <= a)
        return 0;
    // Within a section the backscatter is c x exp(-k m): its integral is exact.
    const double k = attenuationDbPerKm / 1000.0 * std::log(10.0) / 5.0;
    // Sections run between launch, events and end. They are sorted because events may be listed in
    // any order; two at one place give an empty section, which is skipped.
    QList<double> bounds{0};
    for (const Event &e : events)
        bounds << e.metres;
    bounds << endMetres;
    std::sort(bounds.begin(), bounds.end());
    double sum = 0;
    for (int s = 0; s + 1 < bounds.size(); ++s) {
        const double lo = std::max(a, bounds[s]), hi = std::min(b, bounds[s + 1]);
        if (hi <= lo)
            continue;
        double loss = launchDb;
        for (const Event &e : events)
            loss += e.metres <= bounds[s] ? e.lossDb : 0.0;
        // The section's curve extended back to 0 m, because the exponentials below take distances
        // from the launch. Without attenuation k is 0 and the curve is flat, so the division is
        // avoided.
        const double c = std::pow(10.0, -loss / 5.0);
        sum += k > 0 ? c / k * (std::exp(-k * lo) - std::exp(-k * hi)) : c * (hi - lo);
    }
    return sum;
}

double SimFibre::power(double metres) const
{
    // The pulse averages the backscatter behind the point; reflections last one pulse.
    double p = pulseMetres > 1e-6 ? backscatterIntegral(metres - pulseMetres, metres) / pulseMetres
                                  : backscatter(metres);
    auto reflectionAt = [&](double at, double reflectanceDb) {
        // The reflection is scaled from the backscatter just before the event, which does not yet
        // contain the event's own loss.
        if (reflectanceDb < 0 && metres >= at && metres < at + std::max(pulseMetres, 1e-6))
            p += reflectionRatio(reflectanceDb) * backscatter(std::max(0.0, at - 1e-9));
    };
    reflectionAt(0, launchReflectanceDb);
    for (const Event &e : events)
        reflectionAt(e.metres, e.reflectanceDb);
    reflectionAt(endMetres, endReflectanceDb);
    return std::min(p, 1.0);
}

double SimFibre::trueLevel(double metres) const
{
    const double p = power(metres);
    // No power has no logarithm and takes the weakest level a quint16 can hold.
    return p > 0 ? std::min(65535.0, -5000.0 * std::log10(p)) : 65535.0;
}

QList<double> SimFibre::eventPositions() const
{
    QList<double> at{0};
    for (const Event &e : events)
        at << e.metres;
    at << endMetres;
    return at;
}

double SimFibre::noise()
{
    return m_normal(m_random);
}

QVector<quint32> SimFibre::rawPass(int points, double metresPerPoint, double offset, double gain)
{
    QVector<quint32> raw(points);
    for (int i = 0; i < points; ++i) {
        // The offset is in points: 0.25 at 2 m spacing samples 0.5 m, 2.5 m and so on. The gain is
        // clipped before pedestal and noise are added, so a saturated point still carries noise.
        const double signal =
            std::min(1.0, gain * power((i + offset) * metresPerPoint)) * OVIX_RAW_FULL_SCALE;
        const double value = OVIX_RAW_PEDESTAL + signal + noiseCounts * noise();
        raw[i] = quint32(std::clamp(std::round(value), 0.0, 4294967295.0));
    }
    return raw;
}

QVector<quint16> SimFibre::levels(int points, double metresPerPoint)
{
    // The receiver adds its floor, which wanders about its mean; the signal rides on it.
    QVector<quint16> out(points);
    const double floor = noiseCounts / OVIX_RAW_FULL_SCALE;
    for (int i = 0; i < points; ++i) {
        const double received = floor * std::max(FloorLowest, 1.0 + FloorSpread * noise());
        const double p = power(i * metresPerPoint) + received;
        out[i] = quint16(std::clamp(std::round(-5000.0 * std::log10(p)), 0.0, 65535.0));
    }
    return out;
}

QVector<quint16> SimFibre::levels(const Sampling &sampling)
{
    // The pulse stays set on the fibre after this call. Where no time is given it is worked back
    // from the length: 50 m is about 490 ns.
    pulseMetres = sampling.pulseMetres;
    pulseNs = sampling.pulseNs > 0 ? sampling.pulseNs
                                   : sampling.pulseMetres * 2.0 * GroupIndex / 100000.0 / LightSpeed * 1e9;
    return levels(sampling.points, sampling.metresPerPoint);
}
