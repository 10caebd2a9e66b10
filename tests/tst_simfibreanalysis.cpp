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

#include <cmath>

// The simulated instruments measure their fibre as a real instrument does: a reflection returns
// a fixed share of the pulse while the backscatter grows with the pulse, so the event search reads
// the connector's own reflectance at every pulse; and the fibre loses less at 1550 nm than at
// 1310 nm. Measured end to end: the device manager or the network worker, then the event search.
namespace
{
constexpr int NetworkType = 5;

struct Setup {
    int type = 1; ///< USB device type, or NetworkType
    MeasurementParameters mp;
    int dataSpacing = 0;
};

struct Measured {
    QVector<quint16> levels;
    QString problem;
};

bool extendedOf(int type)
{
    if (type == NetworkType)
        return SimNetworkInstrument::defaultConfig().description.extendedRanges();
    return type == 2 && SimSerialInstrument::type2().description.extendedRanges();
}

int variantOf(int type)
{
    if (type == NetworkType)
        return SimNetworkInstrument::defaultConfig().description.samplingVariant();
    return type == 2 ? SimSerialInstrument::type2().description.samplingVariant() : 0;
}

/// The shortest range that covers the fibre and offers the pulse, at its default resolution;
/// empty when no range offers the pulse.
std::optional<Setup> setupFor(int type, int pulse)
{
    const bool extended = extendedOf(type);
    const bool extendedList = extended && DeviceCapabilities::of(type).extendedRangeFlagCounts;
    for (int range = 0; range <= myutils::lastRangeIndex(type, extended); ++range) {
        if (SimFibre::rangeMetres(range, extendedList) < SimFibre::standard().endMetres * 1.05 ||
            pulse < myutils::firstPulseIndex(type, extended, range) ||
            pulse > myutils::lastPulseIndex(type, extended, range))
            continue;
        Setup s;
        s.type = type;
        s.mp.rangeIndex = quint8(range);
        s.mp.pulseIndex = quint8(pulse);
        if (DeviceCapabilities::of(type).resolutionByRange) {
            s.dataSpacing = TraceUnits::dataSpacingByRange(range);
        } else {
            s.mp.resolutionIndex =
                quint8(myutils::defaultResolutionIndex(type, extended, variantOf(type), range));
            s.dataSpacing =
                TraceUnits::dataSpacingFor(range, s.mp.resolutionIndex, extended, variantOf(type));
        }
        s.mp.averagingIndex = 1;
        return s;
    }
    return std::nullopt;
}

Measured measureUsb(const Setup &s)
{
    SimUsbInstrument instrument(s.type);
    UsbMeasurementRig rig(instrument);
    if (!rig.detect())
        return {{}, QStringLiteral("not detected")};
    rig.start(s.mp);
    if (!rig.waitForEnd() || rig.blocks.isEmpty())
        return {{}, QStringLiteral("no end: ") + rig.events.join(QLatin1Char(' '))};
    const MeasuredBlock &last = rig.blocks.last();
    return {last.levels.mid(0, last.points), {}};
}

Measured measureNetwork(const Setup &s)
{
    SimNetworkInstrument::Config config = SimNetworkInstrument::defaultConfig();
    config.levels = SimNetworkInstrument::Fibre;
    SimNetworkInstrument sim(config);
    Ethernet worker(FastInstrumentTimings::ethernet());
    QSignalSpy connected(&worker, &Ethernet::DeviceConnected);
    QSignalSpy blocks(&worker, &Ethernet::ChangeProgress);
    QSignalSpy stopped(&worker, &Ethernet::Stopped);
    worker.startOnPool();
    worker.RequestConnectAddress(sim.address(), sim.port());
    Measured m;
    if (!QTest::qWaitFor([&] { return connected.count() == 1; }, 5000))
        m.problem = QStringLiteral("not connected");
    else {
        worker.StartMeasurementP(s.mp);
        if (!QTest::qWaitFor([&] { return blocks.count() >= 1; }, 5000))
            m.problem = QStringLiteral("no block");
        worker.StopMeasurement();
        if (!QTest::qWaitFor([&] { return stopped.count() == 1; }, 5000) && m.problem.isEmpty())
            m.problem = QStringLiteral("did not stop");
        if (!blocks.isEmpty())
            m.levels = blocks[0][0].value<MeasuredBlock>().levels;
    }
    worker.RequestDisconnect();
    worker.StopThread();
    return m;
}

Measured measure(const Setup &s)
{
    return s.type == NetworkType ? measureNetwork(s) : measureUsb(s);
}

double metresOf(double time, int dataSpacing)
{
    return 1000.0 *
           TraceMath::pointsToKilometres(time * 10000.0 / dataSpacing, dataSpacing, SimFibre::GroupIndex)
               .value_or(-1);
}

/// The event search as the end of a measurement runs it (the program's default thresholds); the
/// events as "m (dB, dB/km, reflectance dB)" for messages.
QVector<AnalysisEvent> analyse(const QVector<quint16> &levels, const Setup &s, QString &seen)
{
    QVector<AnalysisEvent> found(ANALYSIS_MAX_EVENTS);
    const int count =
        DoAutoanalysis(int32_t(levels.size()), levels.constData(), 50, 65000, 3000,
                       SimFibre::BackscatterCoefficient, int16_t(TraceUnits::pulseWidthNs(s.mp.pulseIndex)),
                       0, 0, s.dataSpacing, SimFibre::GroupIndex, found.data());
    found.resize(qMax(0, count));
    QStringList texts;
    for (const AnalysisEvent &e : found)
        texts << QStringLiteral("%1 m (%2 dB, %3 dB/km, %4 dB)")
                     .arg(metresOf(e.time, s.dataSpacing), 0, 'f', 0)
                     .arg(e.loss / 1000.0)
                     .arg(e.attenuation / 1000.0)
                     .arg(e.reflectance / 1000.0);
    seen = texts.join(QStringLiteral(", "));
    return found;
}

QString instrumentName(int type)
{
    return type == NetworkType ? QStringLiteral("network") : QStringLiteral("type %1").arg(type);
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestSimFibreAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CrossThreadTypes::registerAll(); }

    // Each pulse from 10 ns to 20 us that each instrument offers on a range covering the fibre.
    void connectorReadsItsReflectanceAtEveryPulse_data()
    {
        QTest::addColumn<Setup>("setup");
        for (int type : {1, 2, 3, 4, NetworkType}) {
            for (int pulse = 1; pulse <= 8; ++pulse) {
                if (const auto s = setupFor(type, pulse))
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2 ns")
                                                 .arg(instrumentName(type))
                                                 .arg(TraceUnits::pulseWidthNs(pulse))))
                        << *s;
            }
        }
    }

    void connectorReadsItsReflectanceAtEveryPulse()
    {
        QFETCH(Setup, setup);
        const Measured m = measure(setup);
        QVERIFY2(m.problem.isEmpty(), qPrintable(m.problem));
        QString seen;
        const QVector<AnalysisEvent> found = analyse(m.levels, setup, seen);
        const SimFibre fibre = SimFibre::standard();
        const SimFibre::Event &connector = fibre.events.at(1);
        QVERIFY(connector.reflectanceDb < 0);
        const double within =
            SimFibre::pulseMetresOf(setup.mp.pulseIndex) + 2 * SimFibre::metresPerPoint(setup.dataSpacing);
        const auto at = std::find_if(found.begin(), found.end(), [&](const AnalysisEvent &e) {
            return std::abs(metresOf(e.time, setup.dataSpacing) - connector.metres) <= within;
        });
        QVERIFY2(at != found.end(), qPrintable(seen));
        QVERIFY2(at->reflectance < 0 && std::abs(at->reflectance / 1000.0 - connector.reflectanceDb) <= 1.0,
                 qPrintable(seen));
    }

    // The attenuation of every section read at the wavelength measured: 1310 nm and 1550 nm on the
    // network instrument (its two wavelengths), 1550 nm on USB type 3.
    void attenuationFollowsTheWavelength_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<double>("attenuation");
        Setup network = *setupFor(NetworkType, 4);
        QTest::newRow("network, 1310 nm") << network << 0.35;
        network.mp.wavelengthIndex = 1;
        QCOMPARE(SimNetworkInstrument::defaultConfig().description.wavelengths.value(1), short(1550));
        QTest::newRow("network, 1550 nm") << network << 0.20;
        QCOMPARE(SimSerialInstrument::type3().wavelength, quint16(1550));
        QTest::newRow("type 3, 1550 nm") << *setupFor(3, 4) << 0.20;
    }

    void attenuationFollowsTheWavelength()
    {
        QFETCH(Setup, setup);
        QFETCH(double, attenuation);
        const Measured m = measure(setup);
        QVERIFY2(m.problem.isEmpty(), qPrintable(m.problem));
        QString seen;
        const QVector<AnalysisEvent> found = analyse(m.levels, setup, seen);
        QVERIFY2(found.size() >= 4, qPrintable(seen));
        // The section before each event after the launch lies in the fibre.
        for (int k = 1; k < found.size(); ++k)
            QVERIFY2(std::abs(found[k].attenuation / 1000.0 - attenuation) <= 0.02, qPrintable(seen));
    }
};

QTEST_MAIN(TestSimFibreAnalysis)
#include "tst_simfibreanalysis.moc"
