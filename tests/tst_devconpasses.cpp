/*
 * Checks the acquisition arithmetic of one device type as pure functions, with no device and no
 * threads behind them. Plain numbers go in and exact results come out, so a changed table entry or
 * index formula shows up as one failing row. The slots share no state and can run in any order.
 * The pass mode links many of them: it sets how many passes make a set, how many points the set
 * has and where the phase goes next.
 */
#include "instrument/usb/DevConPasses.h"
#include "instrument/usb/DevConProcessing.h"

#include <QtTest>

#include <numeric>
#include <vector>

// Device type 1's arithmetic: the register's two layouts, the pass modes, where each pass's raw
// values go in the sums, the phase sequences, the long-pulse factor at the ends of its table,
// the quality check's reach, and the noise filter's window.
using namespace DevConPasses;

// Qt Test runs the private slots in the order they are declared. A slot with a twin ending in
// _data runs once for each row that the twin adds, and QFETCH must name a column exactly as
// addColumn did.
class TestDevConPasses : public QObject
{
    Q_OBJECT

private slots:
    void registerLayouts()
    {
        Register r;
        r.rangeCode = 7;
        r.pulseCode = 6;
        r.finePhase = 2;
        r.phase = 5;
        r.shortFlag = true;
        r.highResolution = true;
        r.channel = 15;
        const QByteArray extended = registerRequest(r, true, 50);
        QCOMPARE(extended.size(), 50);
        // The explicit length matters because the expected bytes contain zeros, and a plain
        // literal would end at the first one. Here fields share bytes: range code 7 is the high
        // half of 0x70 and pulse code 6 the low half of 0x86.
        QCOMPARE(extended.left(7), QByteArray("\x13I\0\x70\x86\xC5\x2F", 7));
        QCOMPARE(extended.mid(7), QByteArray(43, '\0'));
        const QByteArray other = registerRequest(r, false, 16);
        QCOMPARE(other.size(), 16);
        // In this layout the values are not packed together: 7, 6, 5, 15 and 2 each fill a byte,
        // at offsets 4, 5, 7, 10 and 11.
        QCOMPARE(other.left(12), QByteArray("\x13I\0\0\x07\x06\0\x05\0\x01\x0F\x02", 12));
    }

    // The mode is the resolution index less an amount that grows with the range code. With the
    // flag the rows take off 5 at code 1, 6 at code 7 and 7 at code 8, so index 9 at code 8 gives
    // 2. Without the flag they take off 3, 4 and 5.
    void rangeCodesAndModes_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("rangeIndex");
        QTest::addColumn<int>("resolutionIndex");
        QTest::addColumn<int>("rangeCode");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("firstPhase");
        QTest::newRow("extended 0") << true << 0 << 0 << 1 << -5 << 0;
        QTest::newRow("extended 2") << true << 2 << 7 << 1 << 2 << 0;
        QTest::newRow("extended 8") << true << 8 << 6 << 7 << 0 << 6;
        QTest::newRow("extended 9") << true << 9 << 9 << 8 << 2 << 8;
        QTest::newRow("other 0") << false << 0 << 0 << 1 << -3 << 0;
        QTest::newRow("other 6") << false << 6 << 2 << 7 << -2 << 6;
        QTest::newRow("other 7") << false << 7 << 4 << 8 << -1 << 8;
        QTest::newRow("other 7, beyond mode 2") << false << 7 << 8 << 8 << 3 << 8;
    }
    void rangeCodesAndModes()
    {
        QFETCH(bool, extended);
        QFETCH(int, rangeIndex);
        QFETCH(int, resolutionIndex);
        QFETCH(int, rangeCode);
        QFETCH(int, mode);
        QFETCH(int, firstPhase);
        // The local variable rangeCode hides the function of that name, so the call has to be
        // qualified. The same holds for firstPhase below.
        QCOMPARE(DevConPasses::rangeCode(extended, rangeIndex), rangeCode);
        QCOMPARE(passMode(extended, resolutionIndex, rangeCode), mode);
        QCOMPARE(DevConPasses::firstPhase(rangeCode), firstPhase);
        // Zero points is how setPoints turns down a mode above LastMode; the row with mode 3 is
        // the one that reaches this.
        QCOMPARE(setPoints(mode, rangeCode, 100) == 0, mode > LastMode);
    }

    void passesSpreadIntoTheSums_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rangeCode");
        QTest::addColumn<int>("points");
        QTest::newRow("mode 0") << 0 << 5 << 1000;
        QTest::newRow("mode 1: pairs") << 1 << 5 << 500;
        QTest::newRow("mode 2: fours") << 2 << 5 << 250;
        QTest::newRow("mode -1") << -1 << 5 << 2000;
        QTest::newRow("mode -2") << -2 << 5 << 3000;
        QTest::newRow("mode -2 at range code 7") << -2 << 7 << 4000;
        QTest::newRow("mode -3") << -3 << 3 << 6000;
        QTest::newRow("mode -4") << -4 << 3 << 12000;
        QTest::newRow("mode -5") << -5 << 3 << 24000;
    }
    void passesSpreadIntoTheSums()
    {
        QFETCH(int, mode);
        QFETCH(int, rangeCode);
        QFETCH(int, points);
        const int k = 1000;
        // A mode above 0 halves the block once per step, so 1000 values become 500 or 250. A
        // negative mode multiplies it by the passes in the set, and range code matters too: mode
        // -2 takes 3 passes at code 5 but 4 at code 7.
        QCOMPARE(setPoints(mode, rangeCode, k), qint64(points));
        const int passes = passesInSet(mode, rangeCode);
        // Pass p's raw value j is 1000 x p + j: every sum tells where it came from.
        std::vector<quint64> sums(size_t(points) + 8, 0);
        // All passes of a set add into the same buffer, and the pass number alone decides where
        // its values land. The factor 100000 is far above the 1000 values of a pass, so pass
        // number and position can't be confused in a sum.
        for (int p = 0; p < passes; ++p) {
            std::vector<quint32> raw(k);
            for (int j = 0; j < k; ++j)
                raw[size_t(j)] = quint32(100000 * p + j);
            accumulatePass(sums.data(), raw.data(), k, mode, rangeCode, p);
        }
        // Mode 1 adds neighbours, giving 4i + 1, and mode 2 adds four, 4i to 4i + 3, giving 16i +
        // 6. Negative modes interleave the passes: with 3 passes, sum 7 is value 2 of pass 1,
        // which is 100002.
        for (int i = 0; i < points; ++i) {
            quint64 expected = 0;
            if (mode == 0)
                expected = quint64(i);
            else if (mode == 1)
                expected = quint64(2 * i + 2 * i + 1);
            else if (mode == 2)
                expected = quint64(16 * i + 6);
            else
                expected = quint64(100000 * (i % passes) + i / passes);
            QCOMPARE(sums[size_t(i)], expected);
        }
        QCOMPARE(sums[size_t(points)], quint64(0)); // nothing beyond the set
        // The limit is held only for modes above -4. For -4 and -5 the second condition is enough
        // by itself, so this line says nothing about the size of their full sets.
        QVERIFY(setPoints(mode, rangeCode, MaxBlockPoints) <= MaxSetPoints || mode <= -4);
    }

    // Each list ends on the phase where its set began, ready for the next set: 0 for range codes 1
    // to 6, 60 for code 7 and 80 for code 8. At code 6 in mode -2 the phase steps by two: 0, then
    // 2, 4 and back to 0.
    void phaseSequences_data()
    {
        QTest::addColumn<int>("rangeCode");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>(
            "phases"); ///< after each pass of a set: phase x 10 + fine phase; -1 none
        QTest::newRow("1-6, -1") << 3 << -1 << QList<int>{30, 0};
        QTest::newRow("1-6, -2") << 6 << -2 << QList<int>{20, 40, 0};
        QTest::newRow("1-6, -3") << 1 << -3 << QList<int>{10, 20, 30, 40, 50, 0};
        QTest::newRow("1-6, -4") << 2 << -4 << QList<int>{1, 10, 11, 20, 21, 30, 31, 40, 41, 50, 51, 0};
        QTest::newRow("1-6, -5") << 2 << -5 << QList<int>{2,  1,  3,  10, 12, 11, 13, 20, 22, 21, 23, 30,
                                                          32, 31, 33, 40, 42, 41, 43, 50, 52, 51, 53, 0};
        QTest::newRow("7, -1") << 7 << -1 << QList<int>{0, 60};
        QTest::newRow("7, -2: none") << 7 << -2 << QList<int>{-1, -1, -1, -1};
        QTest::newRow("8, -1") << 8 << -1 << QList<int>{60, 80};
        QTest::newRow("8, -2") << 8 << -2 << QList<int>{70, 60, 0, 80};
        QTest::newRow("mode 0: none") << 5 << 0 << QList<int>{-1};
        QTest::newRow("8, -3: none") << 8 << -3 << QList<int>{-1, -1, -1, -1, -1, -1};
    }
    void phaseSequences()
    {
        QFETCH(int, rangeCode);
        QFETCH(int, mode);
        QFETCH(QList<int>, phases);
        QCOMPARE(passesInSet(mode, rangeCode), phases.size());
        QList<int> got;
        for (int p = 0; p < phases.size(); ++p) {
            const auto next = phaseAfterPass(rangeCode, mode, p);
            // An empty result means that the phase is left alone after this pass. It is recorded
            // as -1, which no real phase in the table can produce.
            got << (next ? next->phase * 10 + next->finePhase : -1);
        }
        QCOMPARE(got, phases);
    }

    // Zero stands for no factor. It must also come back for codes outside the table, such as pulse
    // code 0, whose column would be -1, or range code 9.
    void longPulseFactorAtTheEndsOfItsTable_data()
    {
        QTest::addColumn<int>("rangeCode");
        QTest::addColumn<int>("pulseCode");
        QTest::addColumn<int>("factor");
        // The pulse code is the pulse index + 1, and the columns are pulse indexes: the longest
        // pulse allowed at each range (range code 8: index 8, code 9) meets a factor.
        QTest::newRow("range 1, shortest pulse (code 1)") << 1 << 1 << 40;
        QTest::newRow("range 8, longest pulse (code 9)") << 8 << 9 << 280;
        QTest::newRow("range 7, longest pulse (code 8)") << 7 << 8 << 320;
        QTest::newRow("range 6, longest pulse (code 7)") << 6 << 7 << 250;
        QTest::newRow("range 6, code 6") << 6 << 6 << 200;
        QTest::newRow("range 3, code 1: not allowed there") << 3 << 1 << 0;
        QTest::newRow("pulse code 0") << 1 << 0 << 0;
        QTest::newRow("pulse code 10") << 8 << 10 << 0;
        QTest::newRow("range code 0") << 0 << 5 << 0;
        QTest::newRow("range code 9") << 9 << 5 << 0;
    }
    void longPulseFactorAtTheEndsOfItsTable()
    {
        QFETCH(int, rangeCode);
        QFETCH(int, pulseCode);
        QFETCH(int, factor);
        QCOMPARE(longPulseFactor(rangeCode, pulseCode), factor);
    }

    // The multiplier is not simply the size of the mode: 0 still gives 1, and 2 gives 0.
    void joinMultipliers()
    {
        QCOMPARE(joinMultiplier(-5), 5);
        QCOMPARE(joinMultiplier(-1), 1);
        QCOMPARE(joinMultiplier(0), 1);
        QCOMPARE(joinMultiplier(1), 1);
        QCOMPARE(joinMultiplier(2), 0);
    }

    void qualityNeedsItsWholeStretch()
    {
        // Range index 0: spacing 208333, i0 = 163; resolution 0: x = 96, pairs read up to 163 + 96 + 19.
        QVector<quint16> flat(278, 10000);
        QCOMPARE(connectionQuality(flat, 0, 0), -1); // one point short
        flat << 10000;
        QCOMPARE(connectionQuality(flat, 0, 0), 0);
        // Point 259 is 163 + 96, where the second half of the pairs begins. Raising everything
        // from there on by 800 leaves the first half at 10000, so each pair differs by 800 and the
        // result turns from 0 to 1.
        for (int i = 259; i < flat.size(); ++i)
            flat[i] = 10800;
        QCOMPARE(connectionQuality(flat, 0, 0), 1);
        QCOMPARE(connectionQuality(flat, 8, 0), -1); // no such resolution
        QCOMPARE(connectionQuality(QVector<quint16>(), 0, 0), -1);
    }

    void noiseFilterWindow()
    {
        // The windows expected here are odd, so each has a middle point. They fit a third of the
        // argument, 12 giving 5 and 20 giving 7, held between 3 and 15.
        QCOMPARE(DevConProcessing::noiseWindow(20), 7);
        QCOMPARE(DevConProcessing::noiseWindow(60), 15);
        QCOMPARE(DevConProcessing::noiseWindow(2), 3);
        QCOMPARE(DevConProcessing::noiseWindow(0), 3);
        QCOMPARE(DevConProcessing::noiseWindow(9), 3);
        QCOMPARE(DevConProcessing::noiseWindow(12), 5);
        QCOMPARE(DevConProcessing::pulsePoints(30, 208333), 79);
        // A spacing of zero has to give zero points instead of a division by zero.
        QCOMPARE(DevConProcessing::pulsePoints(30, 0), 0);
        const std::vector<quint16> short39(39, 500);
        QCOMPARE(DevConProcessing::noiseMean(short39.data(), 39), 0);
        std::vector<quint16> levels(100, 1);
        std::iota(levels.begin() + 60, levels.end(), quint16(100));
        // Only the last 40 levels count: 100 to 139 average 119.5, cut to 119, and the 60 ones
        // before them have no effect. That is also why 39 levels give 0 above.
        QCOMPARE(DevConProcessing::noiseMean(levels.data(), 100), (100 + 139) / 2);
    }
};

// Nothing here needs a window, so a core application is enough. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDevConPasses)
#include "tst_devconpasses.moc"
