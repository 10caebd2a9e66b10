#include "instrument/usb/TraceLibrary.h"
#include "sim/SimFibre.h"
#include "support/ReferenceLevels.h"
#include "support/TestPaths.h"
#include "support/TestTime.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

// libovix_lib.so as the program loads it (by absolute path, from beside the executable): its
// levels against their formulas on small arrays, and the levels of a simulated fibre.
namespace
{
constexpr uint64_t P = OVIX_RAW_PEDESTAL;
constexpr uint64_t FS = OVIX_RAW_FULL_SCALE;
constexpr int Tail = 40;

/// 5000 log10(x), rounded: the level of a power ratio.
int levelOf(double ratio)
{
    return int(std::lround(5000.0 * std::log10(ratio)));
}

/// Sums of `passes` passes: each point's signal plus the pedestal, then a dark tail.
std::vector<uint64_t> sumsOf(const std::vector<uint64_t> &counts, uint64_t passes, int tail = Tail)
{
    std::vector<uint64_t> sums;
    for (uint64_t s : counts)
        sums.push_back(passes * (P + s));
    sums.insert(sums.end(), size_t(tail), passes * P);
    return sums;
}

/// The edge-keeping smoothing as its definition reads.
std::vector<quint16> referenceFilter(const std::vector<quint16> &o, int strength, int window, int eventSpan,
                                     int noiseMean)
{
    return ReferenceLevels::filtered(o, strength, window, eventSpan, noiseMean);
}
} // namespace

class TestTraceLib : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TraceLibrary> library;
    TraceLibraryEntries f;

    std::vector<quint16> logsx(const std::vector<uint64_t> &sums, int tail = Tail, int offset = 0,
                               quint16 *largest = nullptr)
    {
        std::vector<quint16> out(sums.size(), 0x5A5A);
        const quint16 top = f.logsx(sums.data(), out.data(), qint32(sums.size()), tail, offset);
        if (largest)
            *largest = top;
        return out;
    }

    std::vector<quint16> filtered(const std::vector<quint16> &in, int window, int eventSpan = 0,
                                  int noiseMean = 0, int strength = 4)
    {
        std::vector<quint16> out(in.size(), 0);
        f.noiseFilter(out.data(), in.data(), strength, window, eventSpan, qint32(in.size()), noiseMean);
        return out;
    }

private slots:
    void initTestCase()
    {
        library = std::make_unique<TraceLibrary>();
        QVERIFY2(library->errorText().isEmpty(), qPrintable(library->errorText()));
        f = library->entries();
        QVERIFY(f.canProcess());
        QVERIFY(f.filterNoiseE1);
        QVERIFY(QFileInfo(library->path()).isAbsolute());
    }

    void missingLibraryOrEntriesAreTold()
    {
        TraceLibrary missing(QStringLiteral("/nonexistent/libovix_lib.so"));
        QVERIFY(!missing.entries().logsx && !missing.entries().noiseFilter);
        QVERIFY(!missing.entries().canProcess());
        QVERIFY(missing.errorText().contains(QStringLiteral("/nonexistent/libovix_lib.so")));
        // A library that is there but is not ours.
        TraceLibrary other(TestPaths::besideTest(QStringLiteral("libAnalysis.so")));
        QVERIFY(!other.entries().canProcess());
        QVERIFY(other.errorText().contains(QStringLiteral("Logsx, LogsSH, NoiseFilter")));
    }

    void logsxLevels_data()
    {
        QTest::addColumn<QList<quint64>>("counts");
        QTest::addColumn<quint64>("passes");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<int>>("levels");
        const int bottom = levelOf(double(FS)); // one pass, signal of one count
        QTest::newRow("one pass") << QList<quint64>{FS / 10, FS / 100, FS} << quint64(1) << 0
                                  << QList<int>{levelOf(10), levelOf(100), 0};
        QTest::newRow("passes come from the dark level") << QList<quint64>{FS / 10, FS / 100} << quint64(1000)
                                                         << 0 << QList<int>{levelOf(10), levelOf(100)};
        QTest::newRow("a sum at the dark level shows the floor")
            << QList<quint64>{0, FS / 10} << quint64(1) << 0 << QList<int>{bottom, levelOf(10)};
        QTest::newRow("offset") << QList<quint64>{FS / 10} << quint64(1) << 250
                                << QList<int>{levelOf(10) + 250};
        QTest::newRow("above full scale") << QList<quint64>{FS * 4} << quint64(1) << 0 << QList<int>{0};
    }

    void logsxLevels()
    {
        QFETCH(QList<quint64>, counts);
        QFETCH(quint64, passes);
        QFETCH(int, offset);
        QFETCH(QList<int>, levels);
        const std::vector<uint64_t> sums =
            sumsOf(std::vector<uint64_t>(counts.begin(), counts.end()), passes);
        quint16 largest = 0;
        const std::vector<quint16> out = logsx(sums, Tail, offset, &largest);
        for (int i = 0; i < levels.size(); ++i)
            QCOMPARE(int(out[size_t(i)]), levels[i]);
        QCOMPARE(largest, *std::max_element(out.begin(), out.end()));
    }

    void sumsBelowTheDarkLevelOrZero()
    {
        // A zero sum and sums below the dark level (no light, negative noise) show the noise
        // floor: signal taken as the tail's rms noise.
        std::vector<uint64_t> sums{0, 100 * P, 1000 * (P + FS / 100)};
        for (int i = 0; i < Tail; ++i)
            sums.push_back(i % 2 ? 1000 * P + 50 : 1000 * P - 50); // 1000 passes, rms noise 50
        const std::vector<quint16> out = logsx(sums);
        const int floor = levelOf(1000.0 * FS / 50);
        QCOMPARE(int(out[0]), floor);
        QCOMPARE(int(out[1]), floor);
        QCOMPARE(int(out[3]), floor);
        QVERIFY(out[2] < floor);
    }

    void allEqualSums()
    {
        const std::vector<uint64_t> sums(100, 7 * P);
        quint16 largest = 0;
        const std::vector<quint16> out = logsx(sums, Tail, 0, &largest);
        const int expected = levelOf(7.0 * FS); // 7 passes, no signal, no noise: one count
        for (quint16 level : out)
            QCOMPARE(int(level), expected);
        QCOMPARE(int(largest), expected);
        // No dark tail at all: one pass, the raw value taken as the signal.
        std::vector<uint64_t> one{FS / 10};
        QCOMPARE(int(logsx(one, 0)[0]), levelOf(10));
    }

    void levelsStayWithinTheirRange()
    {
        // So many passes that a one-count signal lies beyond 65.535 dB.
        std::vector<uint64_t> sums{uint64_t(10000000) * P, uint64_t(10000000) * P + 1};
        const std::vector<quint16> out = logsx(sums, 1);
        QCOMPARE(int(out[0]), 65535);
        QCOMPARE(int(out[1]), 65535);
    }

    void levelsFollowTheirFormulaInLongBlocks()
    {
        // Blocks of every length modulo four, from one pass to millions, with signals from below
        // the dark level to far above full scale, sums beyond 2^52 and offsets: every level is
        // round(5000 log10(full scale / signal)) + offset, held within 0 .. 65535.
        std::mt19937_64 random(11);
        auto uniform = [&](double low, double high) {
            return std::uniform_real_distribution<double>(low, high)(random);
        };
        for (int block = 0; block < 48; ++block) {
            // Every eighth block has so many passes that its sums all lie beyond 2^52.
            const uint64_t passes = block % 8 == 7 ? (uint64_t(1) << 33) + random() % (uint64_t(1) << 33)
                                                   : uint64_t(std::exp(uniform(0, std::log(5e6))));
            std::vector<uint64_t> sums;
            for (int i = 0; i < 1001 + block; ++i) {
                const double signal = std::exp(uniform(std::log(1e-3), std::log(8.0 * FS)));
                uint64_t sum = uint64_t(double(passes) * (double(P) + signal));
                if (block % 6 == 5 && i % 3 == 0)
                    sum = random() >> uint64_t(block % 4); // beyond 2^52, now and then
                if (i % 50 == 7)
                    sum = 0;
                sums.push_back(sum);
            }
            for (int i = 0; i < Tail; ++i)
                sums.push_back(passes * P + random() % (passes * 64 + 1));
            const int offset = int(random() % 1001) - 500;
            const std::vector<quint16> got = logsx(sums, Tail, offset);
            const std::vector<quint16> expected = ReferenceLevels::levelsOf(sums, Tail, offset);
            for (size_t i = 0; i < sums.size(); ++i) {
                if (got[i] != expected[i])
                    QFAIL(qPrintable(QStringLiteral("block %1, point %2 of %3: %4, not %5")
                                         .arg(block)
                                         .arg(i)
                                         .arg(sums.size())
                                         .arg(got[i])
                                         .arg(expected[i])));
            }
        }
    }

    void nothingIsWrittenWithoutPoints()
    {
        uint64_t sum = P;
        quint16 level = 0x5A5A;
        QCOMPARE(int(f.logsx(&sum, &level, 0, Tail, 0)), 0);
        QCOMPARE(int(level), 0x5A5A);
        QCOMPARE(int(f.logsx(nullptr, &level, 1, Tail, 0)), 0);
        f.noiseFilter(&level, &level, 4, 3, 0, 0, 0);
        QCOMPARE(int(level), 0x5A5A);
    }

    void largestBlockIsQuick()
    {
        // The largest set of the worker: 98304 points.
        SimFibre fibre;
        const QVector<quint32> raw = fibre.rawPass(98304, 0.25, 0);
        std::vector<uint64_t> sums(raw.begin(), raw.end());
        std::vector<quint16> levels(sums.size());
        QElapsedTimer clock;
        clock.start();
        const quint16 largest = f.logsx(sums.data(), levels.data(), 98304, Tail, 0);
        std::vector<quint16> out(levels.size());
        f.noiseFilter(out.data(), levels.data(), 4, 15, 40, 98304, largest);
        QVERIFY2(clock.elapsed() < TestTime::deadlineMs(3000), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(largest, *std::max_element(levels.begin(), levels.end()));
    }

    void logsSHJoinsTheStages()
    {
        // The long stage: 4x the first stage's signal, saturated near the start.
        const std::vector<uint64_t> first = sumsOf({FS / 10, FS / 10, FS / 100, FS / 1000, FS / 1000}, 1);
        const std::vector<uint64_t> longStage =
            sumsOf({FS, FS, 4 * FS / 100, 4 * FS / 1000, 4 * FS / 1000}, 1);
        const std::vector<quint16> b = logsx(first);
        std::vector<quint16> a(b.size());
        const int n = int(b.size());
        // joinPoint 0: the long stage as it is.
        const quint16 unjoined = f.logsSH(longStage.data(), a.data(), b.data(), n, Tail, 0, 0);
        QCOMPARE(unjoined, *std::max_element(a.begin(), a.end()));
        QCOMPARE(a, logsx(longStage));
        // Joined at point 2: the first stage before it, the long stage moved onto it after.
        const quint16 largest = f.logsSH(longStage.data(), a.data(), b.data(), n, Tail, 0, 2);
        QCOMPARE(a[0], b[0]);
        QCOMPARE(a[1], b[1]);
        const std::vector<quint16> l = logsx(longStage);
        double difference = 0;
        for (int i = 2; i < 2 + OVIX_JOIN_SPAN; ++i)
            difference += double(b[size_t(i)]) - l[size_t(i)];
        const int shift = int(std::lround(difference / OVIX_JOIN_SPAN));
        QCOMPARE(int(a[3]), int(l[3]) + shift);
        QCOMPARE(int(a[2]), int(l[2]) + shift);
        QCOMPARE(largest, *std::max_element(a.begin(), a.end()));
        // Joined beyond the block: the first stage throughout.
        f.logsSH(longStage.data(), a.data(), b.data(), n, Tail, 0, 60000);
        QCOMPARE(a, b);
    }

    void noiseFilterByHand_data()
    {
        QTest::addColumn<QList<int>>("in");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("eventSpan");
        QTest::addColumn<int>("noiseMean");
        QTest::addColumn<QList<int>>("out");
        const QList<int> noisy{1000, 1010, 1010, 1000, 1000, 1010, 1010, 1000};
        QTest::newRow("all equal") << QList<int>{700, 700, 700, 700, 700} << 7 << 0 << 0
                                   << QList<int>{700, 700, 700, 700, 700};
        QTest::newRow("a clean step stays") << QList<int>{1000, 1000, 1000, 2000, 2000, 2000} << 5 << 0 << 0
                                            << QList<int>{1000, 1000, 1000, 2000, 2000, 2000};
        QTest::newRow("a straight slope stays") << QList<int>{1000, 1100, 1200, 1300, 1400, 1500} << 5 << 0
                                                << 0 << QList<int>{1000, 1100, 1200, 1300, 1400, 1500};
        // Steps 10, 0, -10, 0: no trend, threshold 4 x 10; window 3: each point with its neighbours.
        QTest::newRow("noise is averaged")
            << noisy << 3 << 0 << 0 << QList<int>{1005, 1007, 1007, 1003, 1003, 1007, 1007, 1005};
        // Window 5: the median of point 3's window is 1010, of point 4's 5000; the step of 4000
        // is never averaged across.
        QTest::newRow("a noisy step stays")
            << QList<int>{1000, 1010, 1010, 1000, 5000, 5010, 5010, 5000} << 5 << 0 << 0
            << QList<int>{1007, 1005, 1005, 1007, 5007, 5005, 5005, 5007};
        QTest::newRow("a spike of noise goes")
            << QList<int>{1000, 1000, 1000, 3000, 1000, 1000, 1000} << 7 << 0 << 0
            << QList<int>{1000, 1000, 1000, 1000, 1000, 1000, 1000};
        QTest::newRow("the launch is kept")
            << noisy << 3 << 2 << 0 << QList<int>{1000, 1010, 1007, 1003, 1003, 1007, 1007, 1005};
        // In the noise floor (at or beyond 1005) the window doubles for the points of 1010.
        QTest::newRow("the noise floor is smoothed harder")
            << noisy << 3 << 0 << 1005 << QList<int>{1005, 1005, 1004, 1003, 1003, 1004, 1005, 1005};
        // With the noise floor at 20 dB the noise is 21.7 at 10 dB (threshold 87), 864 at 18 dB.
        QTest::newRow("far above the noise a small step stays")
            << QList<int>{10000, 10000, 10000, 10100, 10100, 10100} << 5 << 0 << 20000
            << QList<int>{10000, 10000, 10000, 10100, 10100, 10100};
        QTest::newRow("near the noise floor it is smoothed")
            << QList<int>{18000, 18000, 18000, 18100, 18100, 18100} << 5 << 0 << 20000
            << QList<int>{18000, 18025, 18040, 18060, 18075, 18100};
        // A reflection of one point, 2 dB above a fibre at 10 dB: no spike of noise. Near the
        // floor (noise 1370 at 19 dB, margin 11 dB) a 1.5 dB spike is noise and averaged in.
        QTest::newRow("a narrow reflection stays")
            << QList<int>{10000, 10000, 10000, 8000, 10000, 10000, 10000} << 7 << 0 << 20000
            << QList<int>{10000, 10000, 10000, 8000, 10000, 10000, 10000};
        QTest::newRow("near the floor a spike is noise")
            << QList<int>{19000, 19000, 19000, 17500, 19000, 19000, 19000} << 7 << 0 << 20000
            << QList<int>{18625, 18700, 18750, 18786, 18750, 18700, 18625};
        QTest::newRow("window below 3 counts as 3")
            << noisy << 1 << 0 << 0 << QList<int>{1005, 1007, 1007, 1003, 1003, 1007, 1007, 1005};
    }

    void noiseFilterByHand()
    {
        QFETCH(QList<int>, in);
        QFETCH(int, window);
        QFETCH(int, eventSpan);
        QFETCH(int, noiseMean);
        QFETCH(QList<int>, out);
        const std::vector<quint16> original(in.begin(), in.end());
        const std::vector<quint16> got = filtered(original, window, eventSpan, noiseMean);
        QCOMPARE(QList<int>(got.begin(), got.end()), out);
        // In place gives the same.
        std::vector<quint16> same = original;
        f.noiseFilter(same.data(), same.data(), 4, window, eventSpan, qint32(same.size()), noiseMean);
        QCOMPARE(same, got);
    }

    void noiseFilterFollowsItsDefinition_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("uniform noise over the whole range") << 0;
        QTest::newRow("a slope with small noise") << 1;
        QTest::newRow("flat") << 2;
        QTest::newRow("steps and spikes") << 3;
        QTest::newRow("at 0 and 65535") << 4;
        QTest::newRow("a fibre falling into its noise floor") << 5;
    }

    void noiseFilterFollowsItsDefinition()
    {
        // Many traces of each shape, short and long, with windows from below 3 to beyond the trace,
        // launch spans, noise floors and strengths: the library's levels are exactly those of
        // the definition.
        QFETCH(int, shape);
        std::mt19937 random(uint32_t(1234 + shape));
        auto uniform = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        const int windows[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 15, 16, 29, 31};
        for (int trace = 0; trace < 400; ++trace) {
            const int n = trace < 40 ? trace / 2 + 1 : uniform(1, trace % 10 == 0 ? 3000 : 300);
            std::vector<quint16> o(static_cast<size_t>(n));
            double level = uniform(0, 65535);
            const double slope = uniform(-200, 200) / 10.0;
            for (int i = 0; i < n; ++i) {
                switch (shape) {
                case 0:
                    o[size_t(i)] = quint16(uniform(0, 65535));
                    break;
                case 1:
                    level += slope;
                    o[size_t(i)] = quint16(std::clamp(level + uniform(-3, 3), 0.0, 65535.0));
                    break;
                case 2:
                    o[size_t(i)] = quint16(level);
                    break;
                case 3:
                    if (uniform(0, 40) == 0)
                        level = uniform(0, 65535);
                    o[size_t(i)] = uniform(0, 30) == 0
                                       ? quint16(uniform(0, 65535))
                                       : quint16(std::clamp(level + uniform(-20, 20), 0.0, 65535.0));
                    break;
                case 4:
                    o[size_t(i)] = uniform(0, 2) == 0 ? 0 : 65535;
                    if (uniform(0, 5) == 0)
                        o[size_t(i)] = quint16(uniform(0, 1) ? uniform(0, 3) : 65535 - uniform(0, 3));
                    break;
                default: {
                    const double fibre = 6000 + 0.35 * i + (i > n / 3 ? 300 : 0);
                    o[size_t(i)] =
                        quint16(i < 2 * n / 3 ? fibre + uniform(0, 2)
                                              : std::clamp(30000 + uniform(-2500, 2500), 0, 65535));
                }
                }
            }
            const int window = trace % 7 == 6 ? (trace % 2 ? 2 * n + uniform(0, 9) : INT_MAX)
                                              : windows[uniform(0, int(std::size(windows)) - 1)];
            const int eventSpan = uniform(0, 3) == 0 ? uniform(0, n + 2) : uniform(-2, 0);
            int noiseMean = 0;
            switch (uniform(0, 3)) {
            case 0:
                noiseMean = uniform(-5, 0);
                break;
            case 1:
                noiseMean = o[size_t(uniform(0, n - 1))];
                break;
            case 2:
                noiseMean = uniform(1, 65535);
                break;
            default:
                break;
            }
            const int strength = uniform(0, 3) == 0 ? uniform(0, 12) : 4;
            const std::vector<quint16> expected = referenceFilter(o, strength, window, eventSpan, noiseMean);
            const std::vector<quint16> got = filtered(o, window, eventSpan, noiseMean, strength);
            for (int i = 0; i < n; ++i) {
                if (got[size_t(i)] != expected[size_t(i)])
                    QFAIL(qPrintable(
                        QStringLiteral("trace %1 of %2 points, window %3, launch %4, noise mean %5, "
                                       "strength %6: point %7 is %8, not %9")
                            .arg(trace)
                            .arg(n)
                            .arg(window)
                            .arg(eventSpan)
                            .arg(noiseMean)
                            .arg(strength)
                            .arg(i)
                            .arg(got[size_t(i)])
                            .arg(expected[size_t(i)])));
            }
            if (eventSpan <= 0 && noiseMean == 0) {
                std::vector<quint16> inPlace = o;
                f.filterNoiseE1(inPlace.data(), n, strength, window);
                QCOMPARE(inPlace, expected);
            }
        }
    }

    void noiseFilterAroundTheFirstLevelWithAThreshold()
    {
        // Far below the noise floor the threshold is 0 and is not computed; about 21200 levels
        // below a floor at 40000 it becomes 1 half unit with strength 4. Long noisy stretches
        // across that level, in the instrument's windows, are smoothed exactly as defined.
        std::mt19937 random(99);
        for (int window : {3, 7, 15}) {
            for (int centre = 18790; centre <= 18812; centre += 2) {
                std::vector<quint16> o(400);
                for (size_t i = 0; i < o.size(); ++i)
                    o[i] =
                        quint16(centre + int(i % 40) / 8 + std::uniform_int_distribution<int>(-2, 2)(random));
                QCOMPARE(filtered(o, window, 0, 40000), referenceFilter(o, 4, window, 0, 40000));
            }
        }
    }

    void negativeStrengthSmoothsAsLittleAsZero()
    {
        // No level would lie within a negative threshold, not even the median: nothing to average.
        const std::vector<quint16> noisy{1000, 1010, 1010, 1000, 1000, 1010, 1010, 1000, 0, 65535};
        QCOMPARE(filtered(noisy, 5, 0, 0, -3), filtered(noisy, 5, 0, 0, 0));
        QCOMPARE(filtered(noisy, 5, 0, 0, -3), referenceFilter(noisy, 0, 5, 0, 0));
    }

    void filterNoiseE1IsTheFilterInPlace()
    {
        std::vector<quint16> levels{1000, 1010, 1010, 1000, 1000, 1010, 1010, 1000};
        f.filterNoiseE1(levels.data(), 8, 4, 3);
        QCOMPARE(QList<int>(levels.begin(), levels.end()),
                 (QList<int>{1005, 1007, 1007, 1003, 1003, 1007, 1007, 1005}));
    }

    void simulatedFibreIsRecovered_data()
    {
        QTest::addColumn<int>("passes");
        QTest::addColumn<double>("noiseCounts");
        QTest::newRow("one pass") << 1 << 64.0;
        QTest::newRow("16 passes, noisy detector") << 16 << 4000.0;
        QTest::newRow("256 passes, very noisy detector") << 256 << 40000.0;
    }

    void simulatedFibreIsRecovered()
    {
        QFETCH(int, passes);
        QFETCH(double, noiseCounts);
        SimFibre fibre;
        // The detector's noise of each row is chosen against a launch 6 dB below full scale.
        fibre.launchDb = 6.0;
        fibre.noiseCounts = noiseCounts;
        fibre.restartNoise();
        constexpr int points = 4096;
        constexpr double metresPerPoint = 8.0; // 32.8 km: the fibre end and a dark tail
        std::vector<uint64_t> sums(points, 0);
        for (int p = 0; p < passes; ++p) {
            const QVector<quint32> raw = fibre.rawPass(points, metresPerPoint, 0);
            for (int i = 0; i < points; ++i)
                sums[size_t(i)] += raw[i];
        }
        const std::vector<quint16> levels = logsx(sums);
        qint64 tailSum = 0;
        for (int i = points - Tail; i < points; ++i)
            tailSum += levels[size_t(i)];
        const int noiseMean = int(tailSum / Tail);
        // The worker's settings for this pulse: strength 4, window 7.
        const std::vector<quint16> smooth = filtered(levels, 7, 2, noiseMean);

        // The level of the noise: where the signal equals the summed noise's rms.
        const double noiseLevel =
            5000.0 * std::log10(double(passes) * FS / (noiseCounts * std::sqrt(passes)));
        // Within a pulse of an event the trace is the event's shape, not the fibre's: there the
        // smoothing may round the corners (the edges themselves stay, below).
        const int pulsePoints = int(std::ceil(fibre.pulseMetres / metresPerPoint));
        auto nearAnEvent = [&](int i) {
            for (double at : fibre.eventPositions()) {
                const int e = int(at / metresPerPoint);
                if (i >= e - 3 && i <= e + pulsePoints + 3)
                    return true;
            }
            return false;
        };
        int checked = 0;
        double worst = 0;
        for (int i = 0; i < points; ++i) {
            const double truth = fibre.trueLevel(i * metresPerPoint);
            if (truth > noiseLevel - 10000 || nearAnEvent(i))
                continue; // not 10 dB above the noise, or an event's own shape
            worst = std::max(worst, std::abs(smooth[size_t(i)] - truth));
            ++checked;
        }
        QVERIFY(checked > 500);
        QVERIFY2(worst <= 50,
                 qPrintable(QStringLiteral("worst %1 (0.001 dB) over %2 points").arg(worst).arg(checked)));
        // The fibre end stays where it was: after its reflection, the trace falls into the noise
        // at the same point with and without the smoothing.
        const int endPoint = int(fibre.endMetres / metresPerPoint);
        auto intoTheNoise = [&](const std::vector<quint16> &trace) {
            int i = endPoint;
            while (i < points && trace[size_t(i)] < noiseMean - 3000)
                ++i;
            return i;
        };
        QCOMPARE(intoTheNoise(smooth), intoTheNoise(levels));
        QVERIFY(intoTheNoise(levels) <= endPoint + int(fibre.pulseMetres / metresPerPoint) + 1);
    }
};

QTEST_GUILESS_MAIN(TestTraceLib)
#include "tst_tracelib.moc"
