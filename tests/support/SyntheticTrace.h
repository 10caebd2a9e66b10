#pragma once

// Synthetic OTDR traces with known events, for the tests of the event search and of the
// calculations. Pure and deterministic: the same description and seed give the same samples.
//
// The model works in received power: the fibre's backscatter (falling with the attenuation and
// each event's loss) is smeared over the pulse length, a reflection adds a pulse-long plateau,
// the fibre end cuts the backscatter off, and the receiver adds noise of constant power (so the
// noise in dB grows as the trace falls towards the noise floor) plus a small noise in dB. Both
// noises are white unless a filter is chosen: the averaging and the receiver's bandwidth of a real
// instrument correlate neighbouring points.

#include <cstdint>
#include <vector>

namespace SyntheticTrace
{

struct Event {
    double kilometres = 0;    ///< distance from the launch
    double lossDb = 0;        ///< positive for a loss, negative for a gain
    double reflectanceDb = 0; ///< 0 for a non-reflective event, else e.g. -45
};

/// How the noise is correlated between neighbouring points.
enum class NoiseFilter {
    None,       ///< white noise
    Box,        ///< mean of the last `noiseFilterPoints` draws
    FirstOrder, ///< first-order low pass with a time constant of `noiseFilterPoints` points
};

struct Description {
    int32_t points = 32000;
    int32_t dataSpacing = 100000; ///< 100 ps per 10000 points (100000: 0.2 m per point)
    int32_t groupIndex = 146800;  ///< x 100000
    int16_t pulseWidthNs = 100;
    int16_t backscatterCoefficient = 800; ///< magnitude, 0.1 dB
    double launchLevelDb = 15.0;          ///< backscatter level at the launch, dB below zero
    double launchReflectanceDb = -45.0;   ///< front connector; 0 for none
    /// Attenuation of the sections in dB/km: entry k before event k, the last one after the last
    /// event (missing entries repeat the last given).
    std::vector<double> attenuationDbPerKm{0.2};
    std::vector<Event> events;
    double fibreEndKm = -1;      ///< below 0: the fibre runs on past the trace
    double endReflectanceDb = 0; ///< reflection of the fibre end; 0 for none
    double noiseFloorDb = 45.0;  ///< rms level of the receiver noise, dB below zero
    double dbNoise = 0.002;      ///< extra noise in dB, for every point
    /// Correlation of both noises; the filtered noise keeps the rms levels given above.
    NoiseFilter noiseFilter = NoiseFilter::None;
    int32_t noiseFilterPoints = 1;
    uint32_t seed = 1;
};

/// Where an event of the description lies in the trace.
struct Expected {
    int32_t point = 0; ///< start of the event: the last point the event does not change
    double lossDb = 0;
    double reflectanceDb = 0;
    bool end = false;
};

struct Trace {
    std::vector<uint16_t> samples; ///< 0.001 dB below zero, 65535 where the power is 0 or less
    std::vector<Expected> events;  ///< the described events in order, the fibre end last
    int32_t pulsePoints = 1;       ///< pulse length in points
};

/// Metres per data point of a description.
double metresPerPoint(const Description &d);

Trace generate(const Description &d);

/// Gaussian noise around `level` (sample units) with the given spread in dB: a trace of pure noise.
std::vector<uint16_t> pureNoise(int32_t points, uint16_t level, double spreadDb, uint32_t seed,
                                NoiseFilter filter = NoiseFilter::None, int32_t filterPoints = 1);

} // namespace SyntheticTrace
