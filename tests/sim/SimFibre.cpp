#include "sim/SimFibre.h"

#include "OvixLib.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int SmearSteps = 16; ///< samples of the backscatter under one pulse
} // namespace

double SimFibre::backscatter(double metres) const
{
    if (metres < 0 || metres > endMetres)
        return 0;
    double level = launchDb + attenuationDbPerKm * metres / 1000.0;
    for (const Event &e : events) {
        if (e.metres < metres)
            level += e.lossDb;
    }
    return std::pow(10.0, -level / 5.0);
}

double SimFibre::power(double metres) const
{
    // The pulse averages the backscatter behind the point; reflections last one pulse.
    double sum = 0;
    for (int k = 0; k < SmearSteps; ++k)
        sum += backscatter(metres - pulseMetres * (k + 0.5) / SmearSteps);
    double p = sum / SmearSteps;
    auto reflectionAt = [&](double at, double ratio) {
        if (ratio > 0 && metres >= at && metres < at + pulseMetres)
            p += ratio * backscatter(std::max(0.0, at - 1e-9));
    };
    reflectionAt(0, launchReflection);
    for (const Event &e : events)
        reflectionAt(e.metres, e.reflection);
    reflectionAt(endMetres, endReflection);
    return std::min(p, 1.0);
}

double SimFibre::trueLevel(double metres) const
{
    const double p = power(metres);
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
        const double signal =
            std::min(1.0, gain * power((i + offset) * metresPerPoint)) * OVIX_RAW_FULL_SCALE;
        const double value = OVIX_RAW_PEDESTAL + signal + noiseCounts * noise();
        raw[i] = quint32(std::clamp(std::round(value), 0.0, 4294967295.0));
    }
    return raw;
}

QVector<quint16> SimFibre::levels(int points, double metresPerPoint)
{
    QVector<quint16> out(points);
    const double floor = noiseCounts / OVIX_RAW_FULL_SCALE;
    for (int i = 0; i < points; ++i) {
        const double p = std::max(floor, power(i * metresPerPoint) + floor * noise());
        out[i] = quint16(std::clamp(std::round(-5000.0 * std::log10(p)), 0.0, 65535.0));
    }
    return out;
}
