#include "AnalysisAbi.h"
#include "support/UsbMeasurementRig.h"

#include <QtTest>

#include <cmath>

// End to end: an averaged measurement on each simulated device type, through the device
// manager, the real worker, the links and the trace-processing library, gives the simulated
// fibre's levels, and the event search finds the fibre's events on them.
namespace
{
constexpr double MetresPerPoint = 8.0; ///< the simulation at range index 4
constexpr int GroupIndex = 146800;
constexpr double LightSpeed = 299792458.0;

/// 100 ps per 10000 points of the simulation's sampling.
int dataSpacing()
{
    return int(std::lround(2.0 * GroupIndex / 100000.0 * MetresPerPoint / LightSpeed * 1e14));
}

int pulseNs(const SimFibre &fibre)
{
    return int(std::lround(2.0 * GroupIndex / 100000.0 * fibre.pulseMetres / LightSpeed * 1e9));
}
} // namespace

class TestDevConAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void measuredTraceIsTheFibre_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 1; type <= 4; ++type)
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
    }

    void measuredTraceIsTheFibre()
    {
        QFETCH(int, type);
        std::unique_ptr<SimSerialInstrument> serial;
        std::shared_ptr<SimHidInstrument> hid;
        if (type == 4)
            hid = std::make_shared<SimHidInstrument>();
        else
            serial = std::make_unique<SimSerialInstrument>(type == 1   ? SimSerialInstrument::type1()
                                                           : type == 2 ? SimSerialInstrument::type2()
                                                                       : SimSerialInstrument::type3());
        const SimFibre fibre = SimFibre::standard();
        UsbMeasurementRig rig(serial.get(), hid);
        QVERIFY(rig.detect());
        MeasurementParameters mp;
        mp.rangeIndex = 4;
        mp.pulseIndex = 2;
        mp.resolutionIndex = 3; // type 1: one pass per set
        mp.averagingIndex = 2;  // 30 s on the rig's clock
        rig.start(mp);
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.count("MeasurementStopped"), 1);
        QVERIFY(!rig.blocks.isEmpty());
        const QVector<quint16> levels = rig.blocks.last().levels;

        // Levels where the signal stands 10 dB above the noise floor, a pulse (and the filter's
        // reach) away from every event.
        const double floorLevel = 5000.0 * std::log10(double(OVIX_RAW_FULL_SCALE) / fibre.noiseCounts);
        int compared = 0;
        double worst = 0;
        for (int i = 0; i < levels.size(); ++i) {
            const double at = i * MetresPerPoint;
            bool nearEvent = false;
            for (double e : fibre.eventPositions())
                nearEvent = nearEvent || std::abs(at - e) < 2 * fibre.pulseMetres + 16 * MetresPerPoint;
            const double truth = fibre.trueLevel(at);
            if (nearEvent || at > fibre.endMetres || truth > floorLevel - 10000)
                continue;
            ++compared;
            worst = std::max(worst, std::abs(levels[i] - truth));
        }
        QVERIFY(compared > 1500);
        QVERIFY2(worst <= 50, qPrintable(QStringLiteral("worst difference %1 (0.001 dB)").arg(worst)));

        // The event search on the measured levels.
        QVector<AnalysisEvent> found(ANALYSIS_MAX_EVENTS);
        const int count =
            DoAutoanalysis(int32_t(levels.size()), levels.constData(), 50, 65000, 5000, 800,
                           int16_t(pulseNs(fibre)), 0, 0, dataSpacing(), GroupIndex, found.data());
        QVERIFY(count > 0);
        auto metresOf = [&](const AnalysisEvent &e) {
            return e.time * 10000.0 / dataSpacing() * MetresPerPoint;
        };
        QStringList seen;
        for (int i = 0; i < count; ++i)
            seen << QStringLiteral("%1 m %2 dB")
                        .arg(metresOf(found[i]), 0, 'f', 0)
                        .arg(found[i].loss / 1000.0);
        for (const SimFibre::Event &e : fibre.events) {
            bool matched = false;
            for (int i = 0; i < count; ++i) {
                if (std::abs(metresOf(found[i]) - e.metres) <= fibre.pulseMetres) {
                    matched = true;
                    QVERIFY2(
                        std::abs(found[i].loss / 1000.0 - e.lossDb) <= 0.1,
                        qPrintable(QStringLiteral("event at %1 m: %2").arg(e.metres).arg(seen.join(", "))));
                }
            }
            QVERIFY2(matched,
                     qPrintable(QStringLiteral("no event at %1 m: %2").arg(e.metres).arg(seen.join(", "))));
        }
        QVERIFY2(std::abs(metresOf(found[count - 1]) - fibre.endMetres) <= fibre.pulseMetres,
                 qPrintable(seen.join(", ")));
    }
};

QTEST_MAIN(TestDevConAnalysis)
#include "tst_devconanalysis.moc"
