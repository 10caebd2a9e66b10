#include <QtTest>

#include "platform/TraceMath.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace TraceMath;

namespace
{

// 0.2 m per point: spacing 100000 (1 ns per point) with a group index of 1.49896.
constexpr int32_t Spacing = 100000;
constexpr int32_t GroupIndex = 149896;

/// A straight trace falling 0.01 dB per point from -20 dB, with `outlier` at index `at`.
std::vector<uint16_t> ramp(int n, int at = -1, uint16_t outlier = 0)
{
    std::vector<uint16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[size_t(i)] = uint16_t(20000 + 10 * i);
    if (at >= 0)
        s[size_t(at)] = outlier;
    return s;
}

Samples view(const std::vector<uint16_t> &s)
{
    return {s.data(), int32_t(s.size())};
}

} // namespace

class TestTraceMath : public QObject
{
    Q_OBJECT

private slots:
    void lineFitUsesTheRoundedRangeWithoutItsEnd_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("fits");
        QTest::newRow("4 points apart") << 0.0 << 4.0 << true;
        QTest::newRow("3 points apart fails") << 0.0 << 3.0 << false;
        QTest::newRow("reversed") << 14.0 << 10.0 << true;
        QTest::newRow("rounded half away") << 0.4 << 3.5 << true;   // 0 .. 4
        QTest::newRow("rounded down") << 0.4 << 3.4 << false;       // 0 .. 3
        QTest::newRow("before the trace") << -10.0 << 3.0 << false; // clamped to 0 .. 3
        QTest::newRow("past the trace") << 18.0 << 500.0 << false;  // clamped to 18 .. 20
        QTest::newRow("past the trace, long") << 10.0 << 500.0 << true;
    }

    void lineFitUsesTheRoundedRangeWithoutItsEnd()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, fits);
        // The point at the range's end is an outlier: the fit must not see it.
        const int end = int(std::round(std::max(a, b)));
        const auto s = ramp(20, end < 20 ? end : -1, 60000);
        const auto fit = leastSquaresLine(view(s), a, b, Spacing, GroupIndex, true);
        QCOMPARE(fit.has_value(), fits);
        if (!fits)
            return;
        QVERIFY(std::abs(fit->slope - -0.01) < 1e-9);     // dB per point
        QVERIFY(std::abs(fit->intercept - -20.0) < 1e-9); // dB at point 0
        QVERIFY(fit->attenuation);
        QVERIFY(std::abs(*fit->attenuation - 0.01 / 0.0002) < 1e-3); // 0.01 dB per 0.2 m: 50 dB/km
    }

    void lineFitWithoutScaleHasNoAttenuation()
    {
        const auto s = ramp(20);
        QVERIFY(!leastSquaresLine(view(s), 0, 10, 0, GroupIndex, true)->attenuation);
        QVERIFY(!leastSquaresLine(view(s), 0, 10, Spacing, -1, true)->attenuation);
        const auto samplesFit = leastSquaresLine(view(s), 0, 10, Spacing, GroupIndex, false);
        QVERIFY(std::abs(samplesFit->slope - 0.01) < 1e-9);
        QVERIFY(std::abs(*samplesFit->attenuation - 50.0) < 1e-3);
        QVERIFY(!leastSquaresLine({nullptr, 0}, 0, 10, Spacing, GroupIndex, true));
    }

    void twoLineLossIsTheDropBetweenTheLinesAtTheEvent()
    {
        auto s = ramp(100);
        for (int i = 50; i < 100; ++i)
            s[size_t(i)] += 500; // 0.5 dB loss at point 50
        const auto r = twoLineLoss(view(s), 50, {10, 40, 60, 90}, Spacing, GroupIndex);
        QVERIFY(r);
        QVERIFY(std::abs(r->loss - 0.5) < 1e-9);
        QVERIFY(!twoLineLoss(view(s), 50, {10, 13, 60, 90}, Spacing, GroupIndex));
    }

    void reflectanceFromThePeakHeight()
    {
        std::vector<uint16_t> s{20000, 20000, 15000, 14000, 14000, 19000, 20000};
        // Levels -20 and -15 dB: H = 1, 10^1 - 1 = 9: -80 + 20 + 9.5424 dB.
        QVERIFY(std::abs(*reflectanceFormula(view(s), 0, 2, 100, 800) - -50.45757) < 1e-4);
        QCOMPARE(*reflectanceFormula(view(s), 0, 1, 100, 800), 0.0);
        QVERIFY(!reflectanceFormula(view(s), 0, 2, 0, 800));
        QVERIFY(!reflectanceFormula(view(s), 0, 7, 100, 800));
        // The peak after point 1: the smallest sample, the later of equal ones.
        QCOMPARE(peakOffsetAfter(view(s), 1), 3);
        QCOMPARE(peakOffsetAfter(view(s), 1, 2), 2);
        QCOMPARE(peakOffsetAfter(view(s), 3), 0);
        // Levels -20 and -14 dB: H = 1.2, 10^1.2 - 1 = 14.8489: -80 + 20 + 11.7168 dB.
        QCOMPARE(*eventReflectance(view(s), view(s), 1, 100, 800), -48283);
    }

    void returnLoss()
    {
        // Spacing 100000: sample period 2 ns; pulse 20 ns: 10 points. All levels -10 dB (power 0.01).
        std::vector<uint16_t> s(30, 10000);
        // m = s[10]; M = E = 0.005; S = 10 x 0.01 (points 10 .. 19):
        // -20 - 10 log10(0.11) + 80 - 10 log10(2) dB.
        QVERIFY(std::abs(*returnLossOf(view(s), 0, 20, Spacing, 20, 800) - 66.57579) < 1e-4);
        // An end past the trace is clamped to the last point: S = 19 x 0.01, E = 0.005.
        QVERIFY(std::abs(*returnLossOf(view(s), 0, 1000, Spacing, 20, 800) - 63.97940) < 1e-4);
        // A pulse longer than the trace reads the last point, not past it.
        QVERIFY(returnLossOf(view(s), 0, 20, Spacing, 20000, 800));
        QVERIFY(!returnLossOf(view(s), 0, 20, 0, 20, 800));
        QVERIFY(!returnLossOf(view(s), 0, 20, Spacing, 0, 800));
        QVERIFY(!returnLossOf({s.data(), 0}, 0, 20, Spacing, 20, 800));
    }

    void returnLossOfNoFibreHasNoValue_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("computed");
        QTest::newRow("one place") << 15.0 << 15.0 << false;
        QTest::newRow("one point after rounding") << 14.6 << 15.4 << false;
        QTest::newRow("both past the trace") << 40.0 << 90.0 << false;
        QTest::newRow("one point apart") << 15.0 << 16.0 << true;
    }

    void returnLossOfNoFibreHasNoValue()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, computed);
        const std::vector<uint16_t> s(30, 10000);
        QCOMPARE(returnLossOf(view(s), a, b, Spacing, 20, 800).has_value(), computed);
    }

    void returnLossField_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<double>("dB");
        QTest::newRow("0.001 dB") << 19852 << 19.852;
        QTest::newRow("smallest 0.001 dB value") << 100 << 0.1;
        QTest::newRow("whole dB of older files") << 99 << 99.0;
        QTest::newRow("whole dB, small") << 24 << 24.0;
        QTest::newRow("nothing stored") << 0 << 0.0;
        QTest::newRow("largest") << 65535 << 65.535;
    }

    void returnLossField()
    {
        QFETCH(int, stored);
        QFETCH(double, dB);
        QCOMPARE(returnLossFromField(uint16_t(stored)), dB);
    }

    void returnLossIsStoredInThousandths()
    {
        QCOMPARE(TraceMath::returnLossField(19.8524), uint16_t(19852));
        QCOMPARE(TraceMath::returnLossField(70.0), uint16_t(65535)); // the field's end
        // Never a value that would read back as whole dB.
        QCOMPARE(TraceMath::returnLossField(0.05), uint16_t(100));
        QCOMPARE(TraceMath::returnLossField(0.0), uint16_t(0));
        QCOMPARE(TraceMath::returnLossField(-3.0), uint16_t(0));
        QCOMPARE(TraceMath::returnLossField(std::nan("")), uint16_t(0));
    }

    void endToEndLossLeavesOutTheLossOfTheEnd()
    {
        // 50000 x 100 ps at group index 1.49896: 1.0000008 km.
        const std::vector<EventLossTerms> events{
            {0, 0, 0, 0, false},
            {0, 50000, 350, 500, false},       // 0.35 dB/km x 1 km + 0.5 dB
            {60000, 160000, 200, 12000, true}, // 0.2 dB/km x 2 km, the end's 12 dB left out
        };
        QCOMPARE(*sumEndToEndLoss(events.data(), 3, GroupIndex), 1250);
        QCOMPARE(*sumEndToEndLoss(events.data(), 2, GroupIndex), 850);
        auto notEnd = events;
        notEnd[2].isEnd = false;
        QCOMPARE(*sumEndToEndLoss(notEnd.data(), 3, GroupIndex), 13250);
        QVERIFY(!sumEndToEndLoss(events.data(), 3, 0));
    }

    void calculationModes()
    {
        // 2P: the farther cursor's level below the nearer one's.
        QCOMPARE(twoPointLoss(-20.0, 100, -21.5, 300), 1.5);
        QCOMPARE(twoPointLoss(-21.5, 300, -20.0, 100), 1.5);
        // 2PA: dB per km over the distance between the cursors (metres).
        QCOMPARE(*twoPointAttenuation(-20.0, 100, -21.5, 300), 7.5);
        QVERIFY(!twoPointAttenuation(-20.0, 100, -21.5, 100));
        QCOMPARE(roundToThousandths(2.0004), 2.0);
        QCOMPARE(roundToThousandths(-1.2344), -1.234);
    }

    void levelAtAFractionalPosition()
    {
        std::vector<uint16_t> s{1000, 3000, 2000};
        QCOMPARE(levelAt(view(s), 1.4, 1.0), -3.0);
        QCOMPARE(levelAt(view(s), 1.5, 2.0), -2.5); // falling sample, no unsigned wrap-around
        QCOMPARE(levelAt(view(s), 2.5, 2.0), 0.0);  // no right neighbour
        QCOMPARE(levelAt(view(s), -1.0, 1.0), 0.0);
    }

    void fieldsNeverClampOrWrap()
    {
        // Beyond the field a value is not set: a clamped one would pass for a measurement.
        QCOMPARE(lossField(40.0), NotSetLoss);
        QCOMPARE(lossField(-40.0), NotSetLoss);
        QCOMPARE(lossField(-32.768), NotSetLoss);
        QCOMPARE(lossField(32.767), int16_t(32767));
        QCOMPARE(lossField(std::nan("")), NotSetLoss);
        QCOMPARE(lossField(0.0625), int16_t(63));
        QCOMPARE(int16_t(attenuationField(-0.5)), int16_t(-500));
        QCOMPARE(attenuationField(70.0), NotSetAttenuation);
        QCOMPARE(attenuationField(-70.0), NotSetAttenuation);
        QCOMPARE(attenuationField(std::nan("")), NotSetAttenuation);
        QCOMPARE(milliField(1e12), std::numeric_limits<int32_t>::max());
    }

    void scaleConversions()
    {
        QVERIFY(std::abs(*pointsToKilometres(5000, Spacing, GroupIndex) - 1.0000008) < 1e-6);
        QVERIFY(!pointsToKilometres(5000, 0, GroupIndex));
        QCOMPARE(pointToTime(10.5, 250173), 263); // 262.68 rounded
        QCOMPARE(pointToTime(-10.5, 250173), -263);
        QCOMPARE(*timeToPoint(263, 250173), 263 / 250173.0 * 10000);
        QVERIFY(!timeToPoint(100, 0));
        QCOMPARE(*pulseLengthInPoints(100, 250173), 19);
        QVERIFY(!pulseLengthInPoints(-10, 250173));
    }
};

QTEST_GUILESS_MAIN(TestTraceMath)
#include "tst_tracemath.moc"
