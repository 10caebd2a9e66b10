#include "SyntheticTrace.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace SyntheticTrace
{

namespace
{

/// Deterministic normal deviates (Box-Muller on the standard Mersenne twister).
class Normal
{
public:
    explicit Normal(uint32_t seed) : m_engine(seed) {}
    double operator()()
    {
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        const double u1 = (m_engine() + 1.0) / 4294967297.0;
        const double u2 = m_engine() / 4294967296.0;
        const double r = std::sqrt(-2.0 * std::log(u1));
        m_spare = r * std::sin(2 * M_PI * u2);
        m_hasSpare = true;
        return r * std::cos(2 * M_PI * u2);
    }

private:
    std::mt19937 m_engine;
    double m_spare = 0;
    bool m_hasSpare = false;
};

/// One stream of unit-variance noise, correlated as the description asks, fed from shared draws
/// so that white noise gives exactly the samples of an unfiltered trace.
class FilteredNoise
{
public:
    FilteredNoise(NoiseFilter filter, int32_t points)
        : m_filter(filter), m_window(static_cast<size_t>(std::max(1, points)), 0.0),
          m_pole(std::exp(-1.0 / std::max(1, points)))
    {
    }
    double operator()(Normal &draw)
    {
        const double x = draw();
        switch (m_filter) {
        case NoiseFilter::None:
            break;
        case NoiseFilter::Box: {
            // Running sum over a ring of the last draws; the first points average fewer draws.
            m_sum += x - m_window[m_next];
            m_window[m_next] = x;
            m_next = (m_next + 1) % m_window.size();
            m_count = std::min(m_count + 1, m_window.size());
            return m_sum / std::sqrt(static_cast<double>(m_count));
        }
        case NoiseFilter::FirstOrder:
            // Started in its steady state, so the first points are as noisy as the rest.
            m_state = m_started ? m_pole * m_state + std::sqrt(1 - m_pole * m_pole) * x : x;
            m_started = true;
            return m_state;
        }
        return x;
    }

private:
    NoiseFilter m_filter;
    std::vector<double> m_window;
    size_t m_next = 0, m_count = 0;
    double m_sum = 0;
    double m_pole;
    double m_state = 0;
    bool m_started = false;
};

double powerOf(double levelDb)
{
    return std::pow(10.0, levelDb / 5.0);
} // levels are 5 log10 of power

/// Reflected power relative to the backscatter at the event, from the reflectance formula inverted.
double reflectedRatio(double reflectanceDb, const Description &d)
{
    if (reflectanceDb == 0)
        return 0;
    return std::pow(
        10.0, (reflectanceDb + d.backscatterCoefficient / 10.0 - 10.0 * std::log10(d.pulseWidthNs)) / 10.0);
}

uint16_t toSample(double levelDb)
{
    return static_cast<uint16_t>(std::clamp(std::round(-levelDb * 1000.0), 0.0, 65535.0));
}

} // namespace

double metresPerPoint(const Description &d)
{
    return d.dataSpacing * 299792458.0 / (static_cast<double>(d.groupIndex) * 1e9);
}

Trace generate(const Description &d)
{
    Trace t;
    const int32_t n = d.points;
    const double mpp = metresPerPoint(d);
    t.pulsePoints = std::max(1, static_cast<int32_t>(std::floor(d.pulseWidthNs * 50000.0 / d.dataSpacing)));
    const int32_t w = t.pulsePoints;
    auto pointOf = [&](double km) { return static_cast<int32_t>(std::lround(km * 1000.0 / mpp)); };
    const int32_t endPoint = d.fibreEndKm >= 0 ? pointOf(d.fibreEndKm) : n + w;

    // Backscatter of each point (before the pulse) and the reflections, in power.
    std::vector<double> backscatter(static_cast<size_t>(n), 0.0);
    std::vector<double> reflected(static_cast<size_t>(n) + w + 1, 0.0);
    double level = -d.launchLevelDb;
    size_t next = 0;
    for (int32_t x = 0; x < n; ++x) {
        const double alpha = d.attenuationDbPerKm[std::min(next, d.attenuationDbPerKm.size() - 1)];
        if (x > endPoint)
            break;
        backscatter[x] = powerOf(level);
        level -= alpha * mpp / 1000.0;
        while (next < d.events.size() && pointOf(d.events[next].kilometres) == x) {
            const Event &e = d.events[next];
            // The reflection starts right after the event's point, like the loss.
            const double r = reflectedRatio(e.reflectanceDb, d) * backscatter[x];
            for (int32_t k = 1; k <= w; ++k)
                reflected[x + k] += r;
            level -= e.lossDb;
            t.events.push_back({x, e.lossDb, e.reflectanceDb, false});
            ++next;
        }
    }
    if (d.launchReflectanceDb != 0)
        for (int32_t k = 1; k <= w; ++k)
            reflected[k] += reflectedRatio(d.launchReflectanceDb, d) * backscatter[0];
    if (d.fibreEndKm >= 0 && endPoint < n) {
        const double r = reflectedRatio(d.endReflectanceDb, d) * backscatter[endPoint];
        for (int32_t k = 1; k <= w; ++k)
            reflected[endPoint + k] += r;
        t.events.push_back({endPoint, 0.0, d.endReflectanceDb, true});
    }

    // The pulse smears the backscatter over w points; the receiver adds its noise.
    Normal draw(d.seed);
    FilteredNoise receiverNoise(d.noiseFilter, d.noiseFilterPoints),
        dbNoise(d.noiseFilter, d.noiseFilterPoints);
    const double floorPower = powerOf(-d.noiseFloorDb);
    t.samples.resize(static_cast<size_t>(n));
    double running = 0;
    for (int32_t x = 0; x < n; ++x) {
        running += backscatter[x];
        if (x >= w)
            running -= backscatter[x - w];
        const double power = running / w + reflected[x] + floorPower * receiverNoise(draw);
        const double extra = d.dbNoise * dbNoise(draw);
        t.samples[x] = power > 0 ? toSample(5.0 * std::log10(power) + extra) : 65535;
    }
    return t;
}

std::vector<uint16_t> pureNoise(int32_t points, uint16_t level, double spreadDb, uint32_t seed,
                                NoiseFilter filter, int32_t filterPoints)
{
    Normal draw(seed);
    FilteredNoise noise(filter, filterPoints);
    std::vector<uint16_t> s(static_cast<size_t>(points));
    for (auto &v : s)
        v = toSample(-level / 1000.0 + spreadDb * noise(draw));
    return s;
}

} // namespace SyntheticTrace
