/*
 * Checks how a trace's samples become one vertical stroke per pixel column, along with the helpers
 * for level range, event marks and grid steps. Below one pixel per point, and for thumbnails, the
 * fast columns are compared with a slow reference walk over the same seeded trace. From one pixel
 * per point upwards the tests check properties of the interpolated line instead: joined strokes,
 * levels at chosen pixels and empty columns past the last point. Unusable input must still give
 * the full number of columns, all of them empty.
 */
#include <QtTest>

#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "document/TraceUnits.h"
#include "plotting/PlotGrid.h"

#include <QRandomGenerator>

#include <cmath>

using TraceColumns::LevelAxis;

namespace
{

// The rules as the painter states them, walked point by point: the reference the fast
// column search must agree with.
TraceColumnList naiveEnvelope(const TracePoints &s, int first, int firstColumn, int columnCount,
                              const std::function<double(int)> &columnOf, const LevelAxis &axis)
{
    // All columns start out empty, so whatever the walk does not reach stays empty. If first is
    // already s.size(), the loop never runs and the whole result is empty.
    TraceColumnList out(columnCount, TraceColumn{TraceColumns::emptyY, TraceColumns::emptyY});
    int i = first;
    for (int j = 0; j < columnCount && i < s.size(); ++j) {
        const int x = firstColumn + j;
        quint16 lo = s[i], hi = s[i];
        int k = i + 1;
        // Takes every further point that falls on or before pixel x. This relies on columnOf never
        // decreasing, since the walk stops at the first point beyond x.
        for (; k < s.size() && columnOf(k) <= x; ++k) {
            lo = qMin(lo, s[k]);
            hi = qMax(hi, s[k]);
        }
        out[j] = TraceColumn{axis.ofSample(lo), axis.ofSample(hi)};
        if (k >= s.size())
            break;
        // Steps back to the last point taken, so the next column starts with it and neighbouring
        // strokes share a level. A column that reaches no new point leaves i unchanged and repeats
        // the same sample.
        i = k - 1;
    }
    return out;
}

TracePoints noisyTrace(int n, quint32 seed)
{
    QRandomGenerator random(seed);
    TracePoints s(n);
    // The product is computed in double, as 256000 * 20000 would overflow an int. The result stays
    // below 1000 + 20000 + 400 = 21400 and so fits quint16. The fixed seed makes every run use the
    // same trace.
    for (int i = 0; i < n; ++i)
        s[i] = quint16(1000 + i * 20000.0 / n + random.bounded(400));
    return s;
}

// Stops at the first differing column and prints both strokes, as a bare failed comparison would
// not tell where the lists part. Lists of different length are unequal without a message.
bool sameColumns(const TraceColumnList &a, const TraceColumnList &b)
{
    if (a.size() != b.size())
        return false;
    for (int j = 0; j < a.size(); ++j) {
        if (a[j].y1 != b[j].y1 || a[j].y2 != b[j].y2) {
            qWarning("column %d: (%d, %d) against (%d, %d)", j, a[j].y1, a[j].y2, b[j].y1, b[j].y2);
            return false;
        }
    }
    return true;
}

// Finds the first point whose pixel is at or right of the scroll position, or n if there is none.
// With p = 0.5 and scroll 1000 it returns 2000. A plain linear search keeps the reference
// independent of the search under test.
int firstPointAtOrAfter(double p, int scroll, int n)
{
    int i = 0;
    while (i < n && std::floor(p * i) < scroll)
        ++i;
    return i;
}

} // namespace

class TestTraceColumns : public QObject
{
    Q_OBJECT

private slots:
    void envelopeFollowsThePointRule_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("columns");
        QTest::newRow("whole trace, many points per pixel") << 256000 << 970.0 / 256000 << 0 << 970;
        QTest::newRow("scrolled into the middle") << 50000 << 0.137 << 3000 << 970;
        QTest::newRow("trace ends inside the plot") << 5000 << 0.5 << 1000 << 970;
        // The last point lies at floor(0.5 * 4999) = 2499, left of scroll 4000, so the reference
        // starts at n and every column must be empty.
        QTest::newRow("scrolled past the end") << 5000 << 0.5 << 4000 << 970;
        QTest::newRow("just under one pixel per point") << 3000 << 0.999 << 17 << 500;
        QTest::newRow("awkward ratio") << 77777 << 1.0 / 3.0 << 11 << 1890;
    }

    void envelopeFollowsThePointRule()
    {
        QFETCH(int, n);
        QFETCH(double, p);
        QFETCH(int, scroll);
        QFETCH(int, columns);
        const TracePoints s = noisyTrace(n, quint32(n));
        const LevelAxis axis(400, 1.0, 0, 1.0, 21.4);
        TraceColumnList fast;
        TraceColumns::plotColumns(s.constData(), n, p, scroll, axis, columns, fast);
        // The start point and the column function must use the same floor(p * i), otherwise the
        // reference would begin in a different column than it counts in. As p is below 1 in these
        // rows, no pixel is skipped between points.
        const TraceColumnList naive = naiveEnvelope(
            s, firstPointAtOrAfter(p, scroll, n), scroll, columns, [p](int i) { return std::floor(p * i); },
            axis);
        QVERIFY(sameColumns(fast, naive));
    }

    void interpolatedLineIsConnected_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("scroll");
        QTest::newRow("from the start") << 7.5 << 0;
        QTest::newRow("scrolled") << 7.5 << 123;
        // This row lets the trace end inside the plot: point 299 lies at pixel 299, which is
        // column 259 after scrolling by 40. In the other rows the line runs through all 970
        // columns.
        QTest::newRow("one pixel per point, scrolled") << 1.0 << 40;
        QTest::newRow("huge zoom") << 25000.0 << 1234567;
    }

    void interpolatedLineIsConnected()
    {
        QFETCH(double, p);
        QFETCH(int, scroll);
        const TracePoints s = noisyTrace(300, 7);
        const LevelAxis axis(400, 1.0, 0, 1.0, 21.4);
        TraceColumnList out;
        TraceColumns::plotColumns(s.constData(), s.size(), p, scroll, axis, 970, out);
        QCOMPARE(out.size(), 970);
        // The line is drawn up to the last point, every stroke ending where the next one starts;
        // columns beyond the last point stay empty.
        const int lastColumn = qMin(969, int(std::floor(p * (s.size() - 1))) - scroll);
        for (int j = 0; j < lastColumn; ++j) {
            QVERIFY(!TraceColumns::isEmpty(out[j]));
            QCOMPARE(out[j].y2, out[j + 1].y1);
        }
        QVERIFY(!TraceColumns::isEmpty(out[lastColumn]));
        for (int j = lastColumn + 1; j < out.size(); ++j)
            QVERIFY(TraceColumns::isEmpty(out[j]));
        // Every column starts at the level of the line at its pixel.
        for (int j = 0; j < lastColumn; j += 97) {
            const double x = j + scroll;
            // c is the point right of pixel x and c - 1 the one at or left of it. For p = 7.5 and
            // x = 97, c is 13, so the level lies 7 / 7.5 of the way from point 12 at pixel 90 to
            // point 13. Since j stays below lastColumn, c never passes the last sample.
            const int c = int(std::floor(x / p)) + 1;
            const double level = s[c - 1] + (s[c] - s[c - 1]) * (x - p * (c - 1)) / p;
            QCOMPARE(out[j].y1, axis.ofSample(level));
        }
        if (scroll == 0)
            QCOMPARE(out[0].y1, axis.ofSample(s[0]));
    }

    void interpolatedLineEndsAtTheLastPoint()
    {
        // At 10 pixels per point the last of the four points lies at pixel 30, which scroll 5
        // moves to column 25. Column 0 is pixel 5, halfway between the first two samples, hence
        // 1000 + 2000 * 0.5.
        const TracePoints s{1000, 3000, 2000, 9000};
        const LevelAxis axis(200, 1.0, 0, 1.0, 9.0);
        TraceColumnList out;
        TraceColumns::plotColumns(s.constData(), s.size(), 10.0, 5, axis, 100, out);
        // Pixels 5..30 carry the line; the last one ends at the last point, the rest is empty.
        QCOMPARE(out[25].y1, axis.ofSample(9000));
        QCOMPARE(out[25].y2, axis.ofSample(9000));
        QCOMPARE(out[0].y1, axis.ofSample(1000 + 2000 * 0.5));
        for (int j = 26; j < out.size(); ++j)
            QVERIFY(TraceColumns::isEmpty(out[j]));
    }

    void unusableInputGivesEmptyColumns_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("scroll");
        QTest::newRow("zero scale") << 0.0 << 100 << 0;
        QTest::newRow("negative scale") << -2.0 << 100 << 0;
        // NaN makes every ordered comparison false, so a test such as p <= 0 alone would let it
        // through.
        QTest::newRow("NaN scale") << std::nan("") << 100 << 0;
        QTest::newRow("infinite scale") << HUGE_VAL << 100 << 0;
        QTest::newRow("no samples") << 1.0 << 0 << 0;
        QTest::newRow("scroll beyond the trace") << 2.0 << 100 << 5000;
    }

    void unusableInputGivesEmptyColumns()
    {
        QFETCH(double, p);
        QFETCH(int, n);
        QFETCH(int, scroll);
        // At least one sample is generated so that the pointer refers to real data even in the row
        // where the count passed on is 0.
        const TracePoints s = noisyTrace(qMax(n, 1), 3);
        TraceColumnList out;
        TraceColumns::plotColumns(s.constData(), n, p, scroll, LevelAxis(400, 1.0, 0, 0.0, 20.0), 300, out);
        QCOMPARE(out.size(), 300);
        for (const TraceColumn &c : out)
            QVERIFY(TraceColumns::isEmpty(c));
    }

    // A negative scroll puts the trace's first point right of the plot's left edge (an overlaid
    // trace whose fibre starts nearer its first point): the columns before it are empty, the
    // rest are the columns of scroll 0.
    void negativeScrollShiftsTheTraceRight_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("scroll");
        QTest::newRow("several points a pixel") << 0.5 << -20;
        QTest::newRow("several pixels a point") << 3.0 << -7;
        // Every column maps to a negative one here (-400 to -101), so the whole plot must be
        // empty.
        QTest::newRow("beyond the plot") << 0.5 << -400;
    }

    void negativeScrollShiftsTheTraceRight()
    {
        QFETCH(double, p);
        QFETCH(int, scroll);
        const TracePoints s = noisyTrace(200, 3);
        const LevelAxis axis(400, 1.0, 0, 0.0, 20.0);
        TraceColumnList unshifted, shifted;
        TraceColumns::plotColumns(s.constData(), s.size(), p, 0, axis, 300, unshifted);
        TraceColumns::plotColumns(s.constData(), s.size(), p, scroll, axis, 300, shifted);
        QCOMPARE(shifted.size(), 300);
        for (int j = 0; j < 300; ++j) {
            const int from = j + scroll; // the column of scroll 0 that column j shows
            if (from < 0) {
                QVERIFY(TraceColumns::isEmpty(shifted[j]));
            } else {
                QCOMPARE(shifted[j].y1, unshifted[from].y1);
                if (j < 299) // the last column ends where its line has reached, as at scroll 0
                    QCOMPARE(shifted[j].y2, unshifted[from].y2);
            }
        }
    }

    void thumbnailFollowsThePointRule_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("many points") << 64000;
        // With 37 points d is about 3.24, so point 1 rounds to column 3: columns 0 to 2 show
        // sample 0 alone and column 3 spans samples 0 and 1. The last point rounds to column 117,
        // which leaves 118 and 119 empty.
        QTest::newRow("fewer points than columns") << 37;
        QTest::newRow("one point") << 1;
    }

    void thumbnailFollowsThePointRule()
    {
        QFETCH(int, n);
        const TracePoints s = noisyTrace(n, 11);
        const LevelAxis axis(120, 1.0, 0, 1.0, 21.4);
        const double d = 120.0 / n;
        TraceColumnList fast;
        TraceColumns::thumbnailColumns(s.constData(), n, d, axis, 120, fast);
        // Thumbnails round a point to the nearest column, while the plot rounds down. With 64000
        // points, those from 63734 on round to column 120 and fall outside the 120 columns.
        const TraceColumnList naive = naiveEnvelope(
            s, 0, 0, 120, [d](int i) { return std::floor(d * i + 0.5); }, axis);
        QVERIFY(sameColumns(fast, naive));
        QVERIFY(!TraceColumns::isEmpty(fast[0]));
    }

    void levelAxisMatchesTheScreenConversion()
    {
        const LevelAxis axis(430, 2.5, 77, 1.37, 23.9);
        // Levels 0.0 and 40.0 lie outside 1.37 to 23.9, so the two conversions must agree there as
        // well.
        for (double level : {0.0, 1.37, 5.0, 12.345, 23.9, 40.0})
            QCOMPARE(axis.y(level), TraceUnits::levelToScreenY(level, 430, 2.5, 77, 1.37, 23.9));
    }

    void flatOrNarrowRangesFallBack_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("shownMinimum");
        QTest::addColumn<double>("shownMaximum");
        QTest::newRow("flat") << 5.0 << 5.0 << 0.0 << 20.0;
        QTest::newRow("under a dB") << 5.0 << 5.9 << 0.0 << 20.0;
        // A span of exactly 1 is kept; only narrower ones are replaced by 0 to 20.
        QTest::newRow("one dB") << 5.0 << 6.0 << 5.0 << 6.0;
        QTest::newRow("wide") << 1.5 << 31.0 << 1.5 << 31.0;
        QTest::newRow("not a number") << std::nan("") << 3.0 << 0.0 << 20.0;
    }

    void flatOrNarrowRangesFallBack()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        // Both arguments are changed in place, so the comparisons below read the range after the
        // fallback.
        TraceColumns::effectiveLevelRange(minimum, maximum);
        QTEST(minimum, "shownMinimum");
        QTEST(maximum, "shownMaximum");
    }

    void markSampleOfAnEvent_data()
    {
        QTest::addColumn<double>("point");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("sample");
        // A falling trace (growing samples) whose reflection peaks at point 6; the filter shows it
        // from point 4 on (smaller samples are higher levels). The event lies at point 5.
        QTest::newRow("no lead: the point's own sample") << 5.0 << 0 << 40;
        // The expected value is the largest sample from lead points before the event up to the
        // event itself: points 3 to 5 hold 130, 60 and 40. A start before the trace is cut to
        // point 0, and a negative lead counts as none.
        QTest::newRow("lead: the foot before the early rise") << 5.0 << 2 << 130;
        QTest::newRow("lead reaching the trace start") << 1.0 << 5 << 110;
        QTest::newRow("falling trace: the point itself") << 3.0 << 3 << 130;
        QTest::newRow("before the start") << -4.0 << 2 << 100;
        QTest::newRow("past the end") << 99.0 << 0 << 170;
        QTest::newRow("not a number") << std::nan("") << 0 << 100;
        QTest::newRow("negative lead") << 5.0 << -3 << 40;
    }

    void markSampleOfAnEvent()
    {
        QFETCH(double, point);
        QFETCH(int, lead);
        QFETCH(int, sample);
        const quint16 samples[] = {100, 110, 120, 130, 60, 40, 20, 160, 170};
        QCOMPARE(TraceColumns::markSample(samples, 9, point, lead), sample);
        // Without samples the result is 0 whatever the point and lead, and the null pointer must
        // not be read.
        QCOMPARE(TraceColumns::markSample(nullptr, 0, point, lead), 0);
    }

    void gridStepChoice_data()
    {
        QTest::addColumn<double>("traceMetres");
        QTest::addColumn<int>("plotWidth");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("step");
        // 100 km over 970 px: 103 m per pixel, so the first step of at least 8247 m.
        QTest::newRow("long trace") << 100000.0 << 970 << 1.0 << 10000.0;
        QTest::newRow("long trace zoomed") << 100000.0 << 970 << 10.0 << 1000.0;
        // 3000 / 970 * 80 is about 247 m, and the next step in the table that is large enough is
        // 500.
        QTest::newRow("short trace") << 3000.0 << 970 << 1.0 << 500.0;
        QTest::newRow("very short trace") << 50.0 << 970 << 1.0 << 5.0;
        // About 165 km would be needed here, more than any step offers, so the largest one is
        // returned.
        QTest::newRow("beyond the table") << 2000000.0 << 970 << 1.0 << 50000.0;
    }

    void gridStepChoice()
    {
        QFETCH(double, traceMetres);
        QFETCH(int, plotWidth);
        QFETCH(double, zoom);
        const double metresPerPixel = traceMetres / (zoom * plotWidth);
        QTEST(
            TraceColumns::gridStep(PlotGrid::distanceSteps, PlotGrid::distanceStepCount, metresPerPixel * 80),
            "step");
    }
};

QTEST_GUILESS_MAIN(TestTraceColumns)
#include "tst_tracecolumns.moc"
