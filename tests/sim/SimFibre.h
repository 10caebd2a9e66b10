#pragma once

#include <QList>
#include <QVector>

#include <random>

// The fibre that the simulated instruments measure: a launch, splices, a reflective connector
// and the fibre end, seen through a pulse of a given length, and detector noise of constant
// power (so that in dB the noise grows with distance; beyond the end the noise floor spreads
// as a receiver's does). It gives the instruments' data in both forms: raw detector values
// (device type 1) and levels (the other types). It also knows how an instrument samples it: the
// distance between two points of a data spacing and the metres of a range and of a pulse, at
// the group index that a new measurement starts with.
// Deterministic: the same fibre and seed give the same values. Any thread; not shared.
class SimFibre
{
public:
    struct Event {
        double metres = 0;
        double lossDb = 0;        ///< one-way loss after the event
        double reflectanceDb = 0; ///< share of the pulse's power sent back, dB; 0: none
    };

    /// What one measurement looks at: how many points, how far apart, with how long a pulse.
    struct Sampling {
        int points = 0;
        double metresPerPoint = 0;
        double pulseMetres = 0; ///< at least a point: a shorter pulse still fills the sample
        double pulseNs = 0;     ///< the pulse chosen
    };

    static constexpr int GroupIndex = 146830; ///< x 100000, as a new measurement trace has it
    /// The backscatter of a 1 ns pulse, 0.1 dB below the pulse's power, as a new trace has it.
    static constexpr int BackscatterCoefficient = 800;

    /// Backscatter level at 0 m, dB below full scale (one-way): low enough that the connector's
    /// reflection over a 10 ns pulse stays below full scale.
    double launchDb = 18.0;
    double attenuationDbPerKm = 0.35;   ///< at 1310 nm; setWavelength changes it
    double launchReflectanceDb = -35.0; ///< front connector; 0: none
    QList<Event> events{{5000, 0.3, 0}, {9000, 0.5, -33.0}, {14000, 0.2, 0}};
    double endMetres = 18000;
    double endReflectanceDb = -28.0;
    double pulseMetres = 50; ///< the instruments set it from the pulse chosen
    double pulseNs = 500;    ///< the same pulse in time: a reflection stands out more over a short one
    /// rms detector noise of one raw value, counts (for levels: as a share of full scale). It
    /// equals the backscatter about 37 dB below full scale (19 dB below the launch).
    double noiseCounts = 1.06;
    unsigned seed = 7;

    /// The simulation of the standard fibre.
    static SimFibre standard() { return SimFibre(); }

    /// Metres between two points of a data spacing (100 ps per 10000 points).
    static double metresPerPoint(int dataSpacing);
    /// Metres of a range choice (the extended list begins with 0.3 km, the other with 1.2 km).
    static double rangeMetres(int rangeIndex, bool extendedRanges);
    /// The length of a pulse choice on the fibre.
    static double pulseMetresOf(int pulseIndex);
    /// The points that cover a range at a spacing.
    static int pointsFor(double rangeMetres, double metresPerPoint);
    /// A measurement's sampling: the pulse covers at least a point.
    static Sampling samplingOf(int points, double metresPerPoint, int pulseIndex);
    /// The fibre's attenuation at a wavelength (nm), dB/km.
    static double attenuationAt(int wavelengthNm);

    /// Measures with the pulse chosen: its length on the fibre (at least a point) and its time.
    void setPulse(int pulseIndex, double metresPerPoint);
    /// Measures at a wavelength (nm): its attenuation.
    void setWavelength(int wavelengthNm) { attenuationDbPerKm = attenuationAt(wavelengthNm); }
    /// Reflected power over the backscatter just before it, for a reflectance (dB) and the pulse:
    /// the backscatter grows with the pulse's length, the reflection does not.
    double reflectionRatio(double reflectanceDb) const;

    /// Received power at a distance without noise, as a share of full scale.
    double power(double metres) const;
    /// The level without noise, 0.001 dB below full scale (what the library should recover).
    double trueLevel(double metres) const;
    /// Where an event changes the trace (the launch, each event, the end), in metres.
    QList<double> eventPositions() const;

    /// One pass of raw values: the value at (index + offset) x metresPerPoint for each index,
    /// each the dark pedestal plus the signal (clipped at full scale) plus noise.
    QVector<quint32> rawPass(int points, double metresPerPoint, double offset, double gain = 1.0);
    /// Levels as one pass would give them (with noise), 0.001 dB below full scale.
    QVector<quint16> levels(int points, double metresPerPoint);
    /// Levels of a sampling, its pulse taken for the fibre's.
    QVector<quint16> levels(const Sampling &sampling);
    /// Starts the noise again from the seed.
    void restartNoise()
    {
        m_random.seed(seed);
        m_normal.reset();
    }

private:
    double backscatter(double metres) const;
    /// The backscatter summed over [a, b] (metres), exactly, section by section.
    double backscatterIntegral(double a, double b) const;
    double noise();

    std::mt19937 m_random{seed};
    std::normal_distribution<double> m_normal{0.0, 1.0};
};
