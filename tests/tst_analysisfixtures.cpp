#include "AnalysisAbi.h"
#include "document/TraceUnits.h"
#include "platform/TraceMath.h"
#include "support/NoiseFreeTraces.h"

#include <QtTest>

#include <cmath>

// The event search on two traces that once showed only the launch and the end: next to no
// noise, and events one to a few points wide where the pulse spans many.
namespace
{
constexpr int GroupIndex = 146830;

struct Expected {
    double point;
    bool reflective;
};
} // namespace

Q_DECLARE_METATYPE(QVector<quint16>)

class TestAnalysisFixtures : public QObject
{
    Q_OBJECT

private slots:
    void everyEventIsFound_data()
    {
        QTest::addColumn<QVector<quint16>>("levels");
        QTest::addColumn<int>("dataSpacing");
        QTest::addColumn<int>("lossThreshold");
        QTest::addColumn<double>("metresPerPoint"); ///< where the simulation put the fibre's metres
        // "10 m" and "2.5 m" of the instruments without fine resolutions.
        QTest::newRow("type 1 automatic, 625 points, 300 ns")
            << NoiseFreeTraces::type1Automatic() << TraceUnits::dataSpacingFor(5, 5, false, 0) << 200 << 64.0;
        QTest::newRow("type 1 automatic, threshold 0.05 dB")
            << NoiseFreeTraces::type1Automatic() << TraceUnits::dataSpacingFor(5, 5, false, 0) << 50 << 64.0;
        QTest::newRow("type 2, 2500 points, 300 ns, threshold 0.02 dB")
            << NoiseFreeTraces::type2() << TraceUnits::dataSpacingFor(5, 3, false, 0) << 20 << 16.0;
        QTest::newRow("type 2, threshold 0.2 dB")
            << NoiseFreeTraces::type2() << TraceUnits::dataSpacingFor(5, 3, false, 0) << 200 << 16.0;
    }

    void everyEventIsFound()
    {
        QFETCH(QVector<quint16>, levels);
        QFETCH(int, dataSpacing);
        QFETCH(int, lossThreshold);
        QFETCH(double, metresPerPoint);
        QVector<AnalysisEvent> found(ANALYSIS_MAX_EVENTS);
        const int count = DoAutoanalysis(int32_t(levels.size()), levels.constData(), quint16(lossThreshold),
                                         65000, 3000, 800, 300, 0, 0, dataSpacing, GroupIndex, found.data());
        QStringList seen;
        for (int i = 0; i < count; ++i)
            seen << QStringLiteral("%1 (%2 dB, refl %3)")
                        .arg(found[i].time * 10000.0 / dataSpacing, 0, 'f', 1)
                        .arg(found[i].loss / 1000.0)
                        .arg(found[i].reflectance);
        const QString all = seen.join(QStringLiteral(", "));
        // The splices at 5 and 14 km, the connector at 9 km, the end at 18 km; each within the
        // pulse of the trace (at least two points).
        const QList<Expected> expected{{5000 / metresPerPoint, false},
                                       {9000 / metresPerPoint, true},
                                       {14000 / metresPerPoint, false},
                                       {18000 / metresPerPoint, true}};
        const double within = std::max(2, TraceMath::pulseLengthInPoints(300, dataSpacing).value_or(0));
        QCOMPARE(count, 5); // the launch too
        for (int k = 0; k < expected.size(); ++k) {
            const AnalysisEvent &e = found[k + 1];
            const double point = e.time * 10000.0 / dataSpacing;
            QVERIFY2(std::abs(point - expected[k].point) <= within, qPrintable(all));
            QVERIFY2((e.reflectance < 0) == expected[k].reflective, qPrintable(all));
        }
        QCOMPARE(QByteArray(found[count - 1].code).at(1), 'E'); // the end, last
    }
};

QTEST_MAIN(TestAnalysisFixtures)
#include "tst_analysisfixtures.moc"
