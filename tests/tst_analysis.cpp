#include <QtTest>

#include "AnalysisAbi.h"
#include "document/TraceMath.h"
#include "support/SyntheticTrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

using SyntheticTrace::Description;
using SyntheticTrace::Event;

namespace {

struct Thresholds {
    uint16_t loss = 50, reflectance = 70000 > 65535 ? 65535 : 65535, endOfFibre = 5000;
};

std::vector<AnalysisEvent> analyse(const std::vector<uint16_t> &s, const Description &d, const Thresholds &t,
                                   int *count = nullptr)
{
    std::vector<AnalysisEvent> out(ANALYSIS_MAX_EVENTS);
    const int16_t c = DoAutoanalysis(int32_t(s.size()), s.data(), t.loss, t.reflectance, t.endOfFibre,
                                     d.backscatterCoefficient, d.pulseWidthNs, 0, 0, d.dataSpacing, d.groupIndex,
                                     out.data());
    if (count)
        *count = c;
    out.resize(std::max<int>(0, c));
    return out;
}

double pointOf(const AnalysisEvent &e, int32_t spacing) { return e.time * 10000.0 / spacing; }

QString describe(const std::vector<AnalysisEvent> &events, int32_t spacing)
{
    QStringList lines;
    for (const AnalysisEvent &e : events)
        lines << QString("  %1 at %2: loss %3 refl %4 att %5")
                     .arg(e.code)
                     .arg(pointOf(e, spacing), 0, 'f', 1)
                     .arg(e.loss)
                     .arg(e.reflectance)
                     .arg(e.attenuation);
    return lines.join('\n');
}

/// Half the smallest event loss, in 0.001 dB: the loss threshold of the synthetic checks.
uint16_t halfSmallestLoss(const Description &d)
{
    double smallest = 1e9;
    for (const Event &e : d.events)
        smallest = std::min(smallest, std::abs(e.lossDb));
    return uint16_t(std::lround(smallest * 500.0));
}

Description baseDescription(int16_t pulseNs, int32_t spacing, int32_t points)
{
    Description d;
    d.pulseWidthNs = pulseNs;
    d.dataSpacing = spacing;
    d.points = points;
    return d;
}

} // namespace

Q_DECLARE_METATYPE(Description)

static const uint32_t SeedsPerTrace = qEnvironmentVariableIntValue("SEEDS") > 0 ? qEnvironmentVariableIntValue("SEEDS") : 3;

class TestAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void findsKnownEvents_data()
    {
        QTest::addColumn<Description>("d");
        // Every trace with a few noise seeds: the search must not depend on a lucky draw.
        auto addRow = [](const char *name, Description d) {
            for (uint32_t k = 0; k < SeedsPerTrace; ++k) {
                d.seed += 1000 * k;
                QTest::newRow(qPrintable(QString("%1, seed %2").arg(name).arg(d.seed))) << d;
            }
        };
        {
            Description d = baseDescription(10, 156250, 32000);  // 0.32 m per point, pulse 3 points
            d.attenuationDbPerKm = {0.35, 0.33, 0.40, 0.35, 0.30, 0.35, 0.32};
            // A reflection must stay below the receiver's saturation (level 0 dB).
            d.events = {{1.5, 0.05}, {3.0, 0.3, -65}, {4.5, -0.1}, {6.0, 3.0}, {7.5, 0.5, -30}, {8.2, 0.2}};
            d.launchLevelDb = 18;
            d.fibreEndKm = 9.0;
            d.endReflectanceDb = -40;
            d.noiseFloorDb = 35;
            addRow("10 ns, 0.32 m", d);
        }
        {
            Description d = baseDescription(30, 100000, 64000);  // 0.2 m per point, pulse 15 points
            d.attenuationDbPerKm = {0.19, 0.18, 0.20, 0.22, 0.19};
            d.events = {{0.8, 0.1}, {2.5, 0.25, -50}, {5.0, -0.08}, {8.0, 1.2}, {10.5, 0.06}};
            d.fibreEndKm = 12.0;
            d.noiseFloorDb = 30;
            d.seed = 7;
            addRow("30 ns, 0.2 m, end without reflection", d);
        }
        {
            Description d = baseDescription(100, 250000, 60000);  // 0.51 m per point, pulse 20 points
            d.attenuationDbPerKm = {0.33, 0.35, 0.34, 0.36, 0.33, 0.35};
            d.events = {{2.0, 0.4, -45}, {6.0, 0.05}, {11.0, -0.15}, {16.0, 0.7, -60}, {21.0, 2.0}};
            d.fibreEndKm = 25.0;
            d.endReflectanceDb = -20;
            d.noiseFloorDb = 35;
            d.seed = 3;
            addRow("100 ns, 0.51 m", d);
        }
        {
            Description d = baseDescription(1000, 1000000, 40000);  // 2 m per point, pulse 50 points
            d.attenuationDbPerKm = {0.19, 0.20, 0.21, 0.19, 0.20};
            d.events = {{10.0, 0.1}, {25.0, 0.3, -50}, {40.0, 0.08, -14}, {55.0, -0.12}};
            d.fibreEndKm = 70.0;
            d.endReflectanceDb = -30;
            d.noiseFloorDb = 33;
            d.launchLevelDb = 12;
            d.seed = 11;
            addRow("1 us, 2 m", d);
        }
        {
            Description d = baseDescription(300, 500000, 50000);  // 1 m per point, pulse 30 points
            d.attenuationDbPerKm = {0.22, 0.25};
            d.events = {{7.0, 0.5, -35}, {15.0, 0.05}, {22.0, 1.5, -25}, {30.0, 0.1}};
            d.noiseFloorDb = 34;
            d.seed = 5;
            addRow("300 ns, 1 m, fibre past the trace", d);
        }
    }

    void findsKnownEvents()
    {
        QFETCH(Description, d);
        const SyntheticTrace::Trace trace = SyntheticTrace::generate(d);
        Thresholds t;
        t.loss = halfSmallestLoss(d);
        const std::vector<AnalysisEvent> found = analyse(trace.samples, d, t);
        const QString report = describe(found, d.dataSpacing);
        const double tolerance = std::max(2.0, trace.pulsePoints / 4.0);

        std::vector<bool> used(found.size(), false);
        QVERIFY2(!found.empty() && found[0].time == 0, qPrintable("no launch\n" + report));
        used[0] = true;
        for (const SyntheticTrace::Expected &x : trace.events) {
            int match = -1;
            for (size_t k = 1; k < found.size(); ++k)
                if (!used[k] && std::abs(pointOf(found[k], d.dataSpacing) - x.point) <= tolerance)
                    match = int(k);
            QVERIFY2(match >= 0, qPrintable(QString("event at %1 not found\n").arg(x.point) + report));
            used[match] = true;
            const AnalysisEvent &e = found[match];
            QCOMPARE(e.code[1], x.end ? 'E' : 'F');
            if (!x.end)
                QVERIFY2(std::abs(e.loss / 1000.0 - x.lossDb) <= 0.05,
                         qPrintable(QString("loss at %1: %2 dB\n").arg(x.point).arg(e.loss / 1000.0) + report));
            QCOMPARE(e.code[0], x.reflectanceDb != 0 ? '1' : '0');
            if (x.reflectanceDb != 0)
                QVERIFY2(std::abs(e.reflectance / 1000.0 - x.reflectanceDb) <= 1.0,
                         qPrintable(QString("reflectance at %1: %2 dB\n").arg(x.point).arg(e.reflectance / 1000.0) +
                                    report));
        }
        for (size_t k = 0; k < found.size(); ++k)
            QVERIFY2(used[k], qPrintable(QString("event on a clean section at %1\n")
                                             .arg(pointOf(found[k], d.dataSpacing)) + report));
        if (d.fibreEndKm >= 0)
            QCOMPARE(found.back().code[1], 'E');
    }
};

QTEST_GUILESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
