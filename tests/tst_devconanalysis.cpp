#include "AnalysisAbi.h"
#include "app/CrossThreadTypes.h"
#include "document/DeviceCapabilities.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "instrument/network/Ethernet.h"
#include "platform/TraceMath.h"
#include "sim/SimNetworkInstrument.h"
#include "support/FastInstrumentTimings.h"
#include "support/UsbMeasurementRig.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// End to end: a measurement on each simulated instrument (USB device types 1 to 4 through the
// device manager, the real worker, the links and the trace-processing library; the network
// instrument through the network worker) gives a trace that, read at the spacing the program
// gives the choices, shows the simulated fibre: its length, its attenuation and every event in
// its place.
namespace
{
constexpr int GroupIndex = SimFibre::GroupIndex;
#ifdef OVIX_SANITIZED_BUILD
// The sanitizers' build looks for faults of memory and undefined behaviour at a tenth of the
// speed: the sweeps over the instruments' choices take one draw of the noise, and type 1 its
// longest range only.
constexpr size_t NoiseDraws = 1;
constexpr bool EveryType1Range = false;
#else
/// Draws of the noise each choice of an instrument is looked at with.
constexpr size_t NoiseDraws = 20;
constexpr bool EveryType1Range = true;
#endif

struct Choice {
    int range, pulse, resolution;
};

double kmOf(double points, int dataSpacing)
{
    return TraceMath::pointsToKilometres(points, dataSpacing, GroupIndex).value_or(-1);
}

/// The event search with a loss threshold of 0.05 dB; the events as "km (dB)" for messages.
QVector<AnalysisEvent> analyse(const QVector<quint16> &levels, int dataSpacing, int pulseNs, QString &seen)
{
    QVector<AnalysisEvent> found(ANALYSIS_MAX_EVENTS);
    const int count = DoAutoanalysis(int32_t(levels.size()), levels.constData(), 50, 65000, 3000, 800,
                                     int16_t(pulseNs), 0, 0, dataSpacing, GroupIndex, found.data());
    found.resize(qMax(0, count));
    QStringList texts;
    for (const AnalysisEvent &e : found)
        texts << QStringLiteral("%1 km (%2 dB, %3 dB/km) %4 %5")
                     .arg(kmOf(e.time * 10000.0 / dataSpacing, dataSpacing), 0, 'f', 3)
                     .arg(e.loss / 1000.0)
                     .arg(e.attenuation / 1000.0)
                     .arg(e.code)
                     .arg(e.reflectance);
    seen = texts.join(QStringLiteral(", "));
    return found;
}

/// The fibre's figures on a measured trace: length within 1 %, attenuation (at the wavelength
/// measured) within 0.02 dB/km, each splice and the connector within a pulse (and two points) of
/// its place, losses within 0.1 dB; the connector reflective; nothing else found.
void verifyFound(const QVector<AnalysisEvent> &found, const QString &seen, int dataSpacing, int pulseIndex,
                 int wavelengthNm)
{
    SimFibre fibre = SimFibre::standard();
    fibre.setWavelength(wavelengthNm);
    QVERIFY2(found.size() >= 2, qPrintable(seen));
    auto metresOf = [&](const AnalysisEvent &e) {
        return 1000.0 * kmOf(e.time * 10000.0 / dataSpacing, dataSpacing);
    };
    const double within = SimFibre::pulseMetresOf(pulseIndex) + 2 * 1000.0 * kmOf(1, dataSpacing);

    const AnalysisEvent &end = found.last();
    QVERIFY2(QByteArray(end.code).at(1) == 'E', qPrintable(seen));
    QVERIFY2(std::abs(metresOf(end) - fibre.endMetres) <= 0.01 * fibre.endMetres, qPrintable(seen));
    for (const SimFibre::Event &e : fibre.events) {
        const auto at = std::find_if(found.begin() + 1, found.end() - 1, [&](const AnalysisEvent &f) {
            return std::abs(metresOf(f) - e.metres) <= within;
        });
        QVERIFY2(at != found.end() - 1,
                 qPrintable(QStringLiteral("none at %1 m: %2").arg(e.metres).arg(seen)));
        QVERIFY2((at->reflectance < 0) == (e.reflectanceDb < 0), qPrintable(seen));
        QVERIFY2(std::abs(at->loss / 1000.0 - e.lossDb) <= 0.1, qPrintable(seen));
        QVERIFY2(std::abs(at->attenuation / 1000.0 - fibre.attenuationDbPerKm) <= 0.02, qPrintable(seen));
    }
    // The launch, the events, the end: nothing else.
    QVERIFY2(found.size() == fibre.events.size() + 2, qPrintable(seen));
}

void verifyFibre(const QVector<quint16> &levels, int dataSpacing, int pulseIndex, int wavelengthNm)
{
    QString seen;
    const QVector<AnalysisEvent> found =
        analyse(levels, dataSpacing, TraceUnits::pulseWidthNs(pulseIndex), seen);
    verifyFound(found, seen, dataSpacing, pulseIndex, wavelengthNm);
}

/// The wavelength (nm) an instrument measures at with the first wavelength choice.
int firstWavelength(const UsbProtocol::Identity &identity)
{
    return identity.wavelengths.isEmpty() ? identity.wavelength : identity.wavelengths.first();
}

/// What an instrument sending levels tells of itself (type 5: the network instrument):
/// whether it was found, its range list, its sampling and the wavelength it measures at first.
struct LevelsInstrument {
    bool found = false;
    bool extended = false;
    int variant = 0;
    int wavelength = 0;
};

LevelsInstrument levelsInstrument(int type)
{
    if (type == 5) {
        const UdpProtocol::DeviceDescription d = SimNetworkInstrument::defaultConfig().description;
        return {true, d.extendedRanges(), d.samplingVariant(), d.wavelength()};
    }
    SimUsbInstrument instrument(type);
    UsbMeasurementRig rig(instrument);
    if (!rig.detect())
        return {};
    const UsbProtocol::Identity &identity = rig.device().identity();
    return {true, identity.extendedRange, identity.samplingVariant, firstWavelength(identity)};
}

struct Search {
    QVector<quint16> levels;
    QVector<AnalysisEvent> found;
    QString seen;
};

/// The event search on each trace, spread over the machine's cores (the search keeps its buffers
/// per thread).
void analyseAll(std::vector<Search> &searches, int dataSpacing, int pulseNs)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next++) < searches.size();)
            searches[k].found = analyse(searches[k].levels, dataSpacing, pulseNs, searches[k].seen);
    };
    std::vector<std::thread> pool(std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread &t : pool)
        t = std::thread(work);
    for (std::thread &t : pool)
        t.join();
}

EthernetTimings udpTimings()
{
    const EthernetTimings own;
    EthernetTimings t = FastInstrumentTimings::ethernet();
    t.pollMs = own.pollMs;
    t.replyTimeoutMs = own.replyTimeoutMs;
    t.replyWaitLimitMs = own.replyWaitLimitMs;
    t.disconnectReplyMs = 200;
    return t;
}
} // namespace

Q_DECLARE_METATYPE(Choice)

class TestDevConAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CrossThreadTypes::registerAll(); }

    void usbTraceShowsTheFibre_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<int>("dataSpacing");
        // 20 km: type 1 without extended ranges, "2.5 m" (one pass a set) and "1.2 m" (two
        // interleaved passes); type 2 with them and variant 1; types 3 and 4 by the range.
        QTest::newRow("type 1, 20 km, 2.5 m, 100 ns")
            << 1 << Choice{4, 3, 3} << TraceUnits::dataSpacingFor(4, 3, false, 0);
        // A 3 m peak, narrower than the noise filter's window, kept by it as a reflection.
        QTest::newRow("type 1, 20 km, 1.2 m, 30 ns")
            << 1 << Choice{4, 2, 2} << TraceUnits::dataSpacingFor(4, 2, false, 0);
        QTest::newRow("type 1, 20 km, 1.2 m, 10 ns")
            << 1 << Choice{4, 1, 2} << TraceUnits::dataSpacingFor(4, 2, false, 0);
        QTest::newRow("type 3, 20 km, 10 ns") << 3 << Choice{4, 1, 0} << TraceUnits::dataSpacingByRange(4);
        QTest::newRow("type 1, 40 km, 10 m, 1 us")
            << 1 << Choice{5, 5, 5} << TraceUnits::dataSpacingFor(5, 5, false, 0);
        QTest::newRow("type 2, 20 km, 2.5 m, 100 ns")
            << 2 << Choice{6, 3, 5} << TraceUnits::dataSpacingFor(6, 5, true, 1);
        // The longest range and pulses: events two to five pulses apart.
        QTest::newRow("type 2, 160 km, 40 m, 10 us")
            << 2 << Choice{9, 7, 9} << TraceUnits::dataSpacingFor(9, 9, true, 1);
        QTest::newRow("type 2, 160 km, 40 m, 20 us")
            << 2 << Choice{9, 8, 9} << TraceUnits::dataSpacingFor(9, 9, true, 1);
        QTest::newRow("type 3, 160 km, 20 us") << 3 << Choice{7, 8, 0} << TraceUnits::dataSpacingByRange(7);
        QTest::newRow("type 3, 20 km, 300 ns") << 3 << Choice{4, 4, 0} << TraceUnits::dataSpacingByRange(4);
        QTest::newRow("type 4, 20 km, 100 ns") << 4 << Choice{4, 3, 0} << TraceUnits::dataSpacingByRange(4);
    }

    void usbTraceShowsTheFibre()
    {
        QFETCH(int, type);
        QFETCH(Choice, choice);
        QFETCH(int, dataSpacing);
        SimUsbInstrument instrument(type);
        UsbMeasurementRig rig(instrument);
        QVERIFY(rig.detect());
        MeasurementParameters mp;
        mp.rangeIndex = quint8(choice.range);
        mp.pulseIndex = quint8(choice.pulse);
        mp.resolutionIndex = quint8(choice.resolution);
        mp.averagingIndex = 1; // 15 s on the rig's clock
        rig.start(mp);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(!rig.blocks.isEmpty());
        const MeasuredBlock &last = rig.blocks.last();
        verifyFibre(last.levels.mid(0, last.points), dataSpacing, choice.pulse,
                    firstWavelength(rig.device().identity()));
    }

    // Every range, resolution and pulse device type 1 offers that covers the fibre, measured
    // through the rig. At 10 and 20 us on the longest range the launch and the connector hold the
    // receiver at full scale for a whole pulse and the splices lie 2 to 5 pulses from them; the
    // fibre fills a few pulses of a trace that is mostly the receiver's floor.
    void everyType1ChoiceShowsTheFibre_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("pulse");
        const int type = 1;
        const bool extended = false;
        const int variant = 0;
        const int longest = myutils::lastRangeIndex(type, extended);
        for (int range = EveryType1Range ? 0 : longest; range <= longest; ++range) {
            if (SimFibre::rangeMetres(range, extended) < SimFibre::standard().endMetres * 1.05)
                continue;
            for (int res = myutils::firstResolutionIndex(type, extended, variant, range);
                 res <= myutils::lastResolutionIndex(type, extended, variant, range); ++res)
                for (int pulse = myutils::firstPulseIndex(type, extended, range);
                     pulse <= myutils::lastPulseIndex(type, extended, range); ++pulse)
                    QTest::newRow(qPrintable(
                        QStringLiteral("range %1, resolution %2, pulse %3").arg(range).arg(res).arg(pulse)))
                        << range << res << pulse;
        }
    }

    void everyType1ChoiceShowsTheFibre()
    {
        QFETCH(int, range);
        QFETCH(int, resolution);
        QFETCH(int, pulse);
        SimUsbInstrument instrument(1);
        UsbMeasurementRig rig(instrument);
        QVERIFY(rig.detect());
        MeasurementParameters mp;
        mp.rangeIndex = quint8(range);
        mp.pulseIndex = quint8(pulse);
        mp.resolutionIndex = quint8(resolution);
        mp.averagingIndex = 1;
        rig.start(mp);
        QVERIFY(rig.waitForEnd());
        QVERIFY(!rig.blocks.isEmpty());
        const MeasuredBlock &last = rig.blocks.last();
        verifyFibre(last.levels.mid(0, last.points), TraceUnits::dataSpacingFor(range, resolution, false, 0),
                    pulse, firstWavelength(rig.device().identity()));
    }

    // The automatic measurement steps down from the longest range until the fibre fills a third
    // of it, then measures there: the trace read at the choices it reports shows the fibre.
    void automaticMeasurementShowsTheFibre_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 1; type <= 4; ++type)
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
    }

    void automaticMeasurementShowsTheFibre()
    {
        QFETCH(int, type);
        SimUsbInstrument instrument(type);
        UsbMeasurementRig rig(instrument);
        QVERIFY(rig.detect());
        const UsbProtocol::Identity identity = rig.device().identity();
        MeasurementParameters mp;
        mp.averagingIndex = 1; // after the search, 15 s on the rig's clock
        rig.start(mp, true);
        QVERIFY(rig.waitForEnd(3 * UsbMeasurementRig::Bound));
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(!rig.blocks.isEmpty());
        const MeasuredBlock &last = rig.blocks.last();
        const int spacing =
            type >= 3
                ? TraceUnits::dataSpacingByRange(last.parameters.rangeIndex)
                : TraceUnits::dataSpacingFor(last.parameters.rangeIndex, last.parameters.resolutionIndex,
                                             identity.extendedRange, identity.samplingVariant);
        verifyFibre(last.levels.mid(0, last.points), spacing, last.parameters.pulseIndex,
                    firstWavelength(identity));
    }

    void networkAutomaticMeasurementShowsTheFibre()
    {
        SimNetworkInstrument::Config config = SimNetworkInstrument::defaultConfig();
        config.levels = SimNetworkInstrument::Fibre;
        SimNetworkInstrument sim(config);
        const UdpProtocol::DeviceDescription &d = config.description;
        Ethernet worker(udpTimings());
        QSignalSpy connected(&worker, &Ethernet::DeviceConnected);
        QSignalSpy blocks(&worker, &Ethernet::ChangeProgress);
        QSignalSpy stopped(&worker, &Ethernet::Stopped);
        worker.startOnPool();
        worker.RequestConnectAddress(sim.address(), sim.port());
        QVERIFY(QTest::qWaitFor([&] { return connected.count() == 1; }, 5000));
        MeasurementParameters mp;
        mp.autoMeasurement = 1; // then live
        worker.StartMeasurementP(mp);
        QVERIFY(QTest::qWaitFor([&] { return blocks.count() >= 1; }, 10000));
        worker.StopMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return stopped.count() == 1; }, 5000));
        worker.RequestDisconnect();
        worker.StopThread();
        const auto levels = blocks[0][0].value<MeasuredBlock>().levels;
        const auto chosen = blocks[0][0].value<MeasuredBlock>().parameters;
        verifyFibre(levels,
                    TraceUnits::dataSpacingFor(chosen.rangeIndex, chosen.resolutionIndex, d.extendedRanges(),
                                               d.samplingVariant()),
                    chosen.pulseIndex, d.wavelength());
    }

    // Every range, resolution and pulse that an instrument sending levels (the network instrument,
    // USB types 2 to 4) offers and that covers the fibre, on the levels it sends for them, each
    // with many draws of the noise (without the links: some five thousand traces): a small bump
    // of noise near the far end must not read as an event.
    void everyLevelsChoiceShowsTheFibre_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 2; type <= 5; ++type)
            QTest::newRow(
                qPrintable(type == 5 ? QStringLiteral("network") : QStringLiteral("type %1").arg(type)))
                << type;
    }

    void everyLevelsChoiceShowsTheFibre()
    {
        QFETCH(int, type);
        const auto [found, extended, variant, wavelength] = levelsInstrument(type);
        QVERIFY(found);
        const bool byRange = DeviceCapabilities::of(type).resolutionByRange;
        const bool extendedList = extended && DeviceCapabilities::of(type).extendedRangeFlagCounts;
        SimFibre standard = SimFibre::standard();
        standard.setWavelength(wavelength);
        int choices = 0;
        for (int range = 0; range <= myutils::lastRangeIndex(type, extended); ++range) {
            if (SimFibre::rangeMetres(range, extendedList) < standard.endMetres * 1.05)
                continue;
            const int firstRes = byRange ? 0 : myutils::firstResolutionIndex(type, extended, variant, range);
            const int lastRes = byRange ? 0 : myutils::lastResolutionIndex(type, extended, variant, range);
            for (int res = firstRes; res <= lastRes; ++res) {
                for (int pulse = myutils::firstPulseIndex(type, extended, range);
                     pulse <= myutils::lastPulseIndex(type, extended, range); ++pulse) {
                    const int spacing = byRange ? TraceUnits::dataSpacingByRange(range)
                                                : TraceUnits::dataSpacingFor(range, res, extended, variant);
                    const double metresPerPoint = SimFibre::metresPerPoint(spacing);
                    const SimFibre::Sampling sampling = SimFibre::samplingOf(
                        SimFibre::pointsFor(SimFibre::rangeMetres(range, extendedList), metresPerPoint),
                        metresPerPoint, pulse);
                    std::vector<Search> searches(NoiseDraws);
                    for (size_t k = 0; k < searches.size(); ++k) {
                        SimFibre fibre = standard;
                        fibre.seed = standard.seed + unsigned(k);
                        fibre.restartNoise();
                        searches[k].levels = fibre.levels(sampling);
                    }
                    analyseAll(searches, spacing, TraceUnits::pulseWidthNs(pulse));
                    for (size_t k = 0; k < searches.size(); ++k) {
                        verifyFound(searches[k].found, searches[k].seen, spacing, pulse, wavelength);
                        if (QTest::currentTestFailed())
                            QFAIL(qPrintable(QStringLiteral("range %1, resolution %2, pulse %3, seed %4")
                                                 .arg(range)
                                                 .arg(res)
                                                 .arg(pulse)
                                                 .arg(standard.seed + k)));
                    }
                    ++choices;
                }
            }
        }
        QVERIFY(choices >= 20);
    }

    // The choices the automatic measurement settles on for the fibre (40 km, 300 ns, the
    // resolution nearest 10 m) on the network instrument and on type 3, each with many draws of
    // the noise: the small splice beyond the connector is found, and the connector's loss and the
    // fibre after it read true.
    void automaticChoicesShowEveryEvent_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("network") << 5;
        QTest::newRow("type 3") << 3;
    }

    void automaticChoicesShowEveryEvent()
    {
        QFETCH(int, type);
        const auto [found, extended, variant, wavelength] = levelsInstrument(type);
        QVERIFY(found);
        const bool byRange = DeviceCapabilities::of(type).resolutionByRange;
        const bool extendedList = extended && DeviceCapabilities::of(type).extendedRangeFlagCounts;
        int range = 0;
        while (SimFibre::rangeMetres(range, extendedList) < 40000)
            ++range;
        int spacing = TraceUnits::dataSpacingByRange(range);
        if (!byRange) {
            for (int res = myutils::firstResolutionIndex(type, extended, variant, range);
                 res <= myutils::lastResolutionIndex(type, extended, variant, range); ++res) {
                const int s = TraceUnits::dataSpacingFor(range, res, extended, variant);
                if (std::abs(SimFibre::metresPerPoint(s) - 10) <
                    std::abs(SimFibre::metresPerPoint(spacing) - 10))
                    spacing = s;
            }
        }
        int pulse = 0;
        while (TraceUnits::pulseWidthNs(pulse) < 300)
            ++pulse;
        SimFibre::Sampling sampling;
        sampling.metresPerPoint = SimFibre::metresPerPoint(spacing);
        sampling.points = SimFibre::pointsFor(40000, sampling.metresPerPoint);
        sampling.pulseMetres = qMax(SimFibre::pulseMetresOf(pulse), sampling.metresPerPoint);
        SimFibre standard = SimFibre::standard();
        standard.setWavelength(wavelength);
        std::vector<Search> searches(NoiseDraws);
        for (size_t k = 0; k < searches.size(); ++k) {
            SimFibre fibre = standard;
            fibre.seed = standard.seed + unsigned(k);
            fibre.restartNoise();
            searches[k].levels = fibre.levels(sampling);
        }
        analyseAll(searches, spacing, TraceUnits::pulseWidthNs(pulse));
        for (size_t k = 0; k < searches.size(); ++k) {
            verifyFound(searches[k].found, searches[k].seen, spacing, pulse, wavelength);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("%1 m per point, seed %2: %3")
                                     .arg(sampling.metresPerPoint)
                                     .arg(standard.seed + k)
                                     .arg(searches[k].seen)));
        }
    }

    // Single draws of the network instrument's levels where the search once went wrong. Through a
    // long pulse the connector's reflection is a low bump a pulse wide: one reflective event at its
    // rise with the connector's loss, not a gain at the rise and a loss at the fall. Noise just
    // before the end is no event: neither a wiggle read from sections shorter than the pulse, nor
    // a point whose reflectance window reaches the end's own peak.
    void networkLevelsShowTheFibre_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("pulse");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("160 km, 40 m, 10 us: reflection as a bump") << 9 << 9 << 7 << 7u;
        QTest::newRow("160 km, 40 m, 20 us: loss across the bump") << 9 << 9 << 8 << 7u;
        QTest::newRow("160 km, 40 m, 10 us: wiggle before the end") << 9 << 9 << 7 << 24u;
        QTest::newRow("160 km, 20 m, 10 us: wiggle before the end") << 9 << 8 << 7 << 8u;
        QTest::newRow("160 km, 10 m, 10 us: wiggle before the end") << 9 << 7 << 7 << 17u;
        QTest::newRow("40 km, 10 m, 300 ns: the end's peak") << 7 << 7 << 4 << 17u;
        QTest::newRow("80 km, 10 m, 300 ns: the end's peak") << 8 << 7 << 4 << 17u;
    }

    void networkLevelsShowTheFibre()
    {
        QFETCH(int, range);
        QFETCH(int, resolution);
        QFETCH(int, pulse);
        QFETCH(unsigned, seed);
        const UdpProtocol::DeviceDescription d = SimNetworkInstrument::defaultConfig().description;
        const bool extendedList = d.extendedRanges() && DeviceCapabilities::of(5).extendedRangeFlagCounts;
        const int spacing =
            TraceUnits::dataSpacingFor(range, resolution, d.extendedRanges(), d.samplingVariant());
        const double metresPerPoint = SimFibre::metresPerPoint(spacing);
        SimFibre fibre = SimFibre::standard();
        fibre.setWavelength(d.wavelength());
        fibre.seed = seed;
        fibre.restartNoise();
        const QVector<quint16> levels = fibre.levels(SimFibre::samplingOf(
            SimFibre::pointsFor(SimFibre::rangeMetres(range, extendedList), metresPerPoint), metresPerPoint,
            pulse));
        verifyFibre(levels, spacing, pulse, d.wavelength());
    }

    // A range shorter than the fibre, on what each instrument sending levels gives for it: the
    // events inside the range are found and none is taken for the end.
    void rangeShorterThanTheFibreHasNoEnd_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rangeMetres");
        QTest::addColumn<int>("pulseNs");
        QTest::newRow("network, 2.5 km, 10 ns") << 5 << 2500 << 10;
        QTest::newRow("type 2, 10 km, 100 ns") << 2 << 10000 << 100;
        QTest::newRow("type 3, 10 km, 1 us") << 3 << 10000 << 1000;
    }

    void rangeShorterThanTheFibreHasNoEnd()
    {
        QFETCH(int, type);
        QFETCH(int, rangeMetres);
        QFETCH(int, pulseNs);
        const LevelsInstrument instrument = levelsInstrument(type);
        QVERIFY(instrument.found);
        const bool extended = instrument.extended;
        const int variant = instrument.variant;
        const bool byRange = DeviceCapabilities::of(type).resolutionByRange;
        const bool extendedList = extended && DeviceCapabilities::of(type).extendedRangeFlagCounts;
        int range = 0;
        while (SimFibre::rangeMetres(range, extendedList) < rangeMetres)
            ++range;
        const int spacing = byRange ? TraceUnits::dataSpacingByRange(range)
                                    : TraceUnits::dataSpacingFor(
                                          range, myutils::lastResolutionIndex(type, extended, variant, range),
                                          extended, variant);
        int pulse = 0;
        while (TraceUnits::pulseWidthNs(pulse) < pulseNs)
            ++pulse;
        SimFibre::Sampling sampling;
        sampling.metresPerPoint = SimFibre::metresPerPoint(spacing);
        sampling.points = SimFibre::pointsFor(rangeMetres, sampling.metresPerPoint);
        sampling.pulseMetres = qMax(SimFibre::pulseMetresOf(pulse), sampling.metresPerPoint);
        const SimFibre standard = SimFibre::standard();
        for (unsigned k = 0; k < 5; ++k) {
            SimFibre fibre = standard;
            fibre.seed = standard.seed + k;
            fibre.restartNoise();
            QString seen;
            const QVector<AnalysisEvent> found =
                analyse(fibre.levels(sampling), spacing, TraceUnits::pulseWidthNs(pulse), seen);
            int inside = 0;
            for (const SimFibre::Event &e : fibre.events)
                inside += e.metres + SimFibre::pulseMetresOf(pulse) < rangeMetres * 0.95 ? 1 : 0;
            QVERIFY2(found.size() == inside + 1, qPrintable(seen));
            for (const AnalysisEvent &e : found)
                QVERIFY2(QByteArray(e.code).at(1) == 'F', qPrintable(seen));
        }
    }

    void networkTraceShowsTheFibre_data()
    {
        QTest::addColumn<Choice>("choice");
        // Every pulse offered at 20 km ("2.5 m") and at 160 km ("40 m"): there the pulses of 1 and
        // 2 km leave the splices 2 to 5 pulses from their neighbours.
        for (int pulse = 1; pulse <= 5; ++pulse)
            QTest::newRow(qPrintable(QStringLiteral("20 km, pulse %1").arg(pulse))) << Choice{6, pulse, 5};
        for (int pulse = 1; pulse <= 8; ++pulse)
            QTest::newRow(qPrintable(QStringLiteral("160 km, pulse %1").arg(pulse))) << Choice{9, pulse, 9};
    }

    void networkTraceShowsTheFibre()
    {
        QFETCH(Choice, choice);
        SimNetworkInstrument::Config config = SimNetworkInstrument::defaultConfig();
        config.levels = SimNetworkInstrument::Fibre;
        SimNetworkInstrument sim(config);
        const UdpProtocol::DeviceDescription &d = config.description;
        Ethernet worker(udpTimings());
        worker.setDiscoveryTarget(sim.address(), sim.port());
        QSignalSpy connected(&worker, &Ethernet::DeviceConnected);
        QSignalSpy blocks(&worker, &Ethernet::ChangeProgress);
        QSignalSpy stopped(&worker, &Ethernet::Stopped);
        worker.startOnPool();
        worker.RequestConnectAddress(sim.address(), sim.port());
        QVERIFY(QTest::qWaitFor([&] { return connected.count() == 1; }, 5000));
        MeasurementParameters mp;
        mp.rangeIndex = quint8(choice.range);
        mp.pulseIndex = quint8(choice.pulse);
        mp.resolutionIndex = quint8(choice.resolution);
        worker.StartMeasurementP(mp);
        QVERIFY(QTest::qWaitFor([&] { return blocks.count() >= 1; }, 5000));
        worker.StopMeasurement();
        QVERIFY(QTest::qWaitFor([&] { return stopped.count() == 1; }, 5000));
        worker.RequestDisconnect();
        worker.StopThread();
        const auto levels = blocks[0][0].value<MeasuredBlock>().levels;
        verifyFibre(levels,
                    TraceUnits::dataSpacingFor(choice.range, choice.resolution, d.extendedRanges(),
                                               d.samplingVariant()),
                    choice.pulse, d.wavelength());
    }
};

QTEST_MAIN(TestDevConAnalysis)
#include "tst_devconanalysis.moc"
