#include <QtTest>

#include "document/NoiseFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

/// Straightforward rendering of the smoothing with its own sliding buffer, kept apart
/// from the faster one in the program so that the two can be compared.
TracePoints referenceSmoothing(TracePoints f, int k, int l)
{
    const int n = f.size();
    const int m = l - k;
    const int half = (k - 1) / 2;
    const double denominator = double(2 * half + 3) * (2 * half + 1) * (2 * half - 1);
    std::vector<double> w(k);
    for (int i = -half; i <= half; ++i)
        w[i + half] = (3.0 * (3 * half * half + 3 * half - 1) - 15.0 * i * i) / denominator;
    std::vector<double> b(l - 1, 0.0), g(m);
    for (int s = 0; s < n; ++s) {
        if (s >= l + 2) {
            for (int u = 0; u <= l - 3; ++u)
                b[u] = b[u + 1];
            b[l - 2] = f[s];
            for (int u = 0; u < m; ++u) {
                double sum = 0;
                for (int j = 0; j < k; ++j)
                    sum += w[j] * b[u + j];
                g[u] = std::max(0.0, std::round(sum));
            }
            std::vector<double> sorted = g;
            std::sort(sorted.begin(), sorted.end());
            f[s - k] = quint16(std::min(65535.0, sorted[m / 2]));
        }
        if (s >= n - k && s >= 3)
            f[s] = quint16((f[s - 3] + f[s - 2] + f[s - 1]) / 3);
        if (s + 1 < n && s + 1 >= 3 && s + 1 <= l + 1)
            b[s + 1 - 3] = f[s + 1];
    }
    return f;
}

TracePoints noisyTrace(int n, quint32 seed)
{
    TracePoints t(n);
    quint32 x = seed;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        t[i] = quint16(20000 + i * 3 + int(x >> 24) * 4);
    }
    return t;
}

} // namespace

class TestNoiseFilter : public QObject
{
    Q_OBJECT

private slots:
    void shortPulseIsARunningPairAverage()
    {
        const TracePoints raw{100, 200, 300, 301};
        // 10 ns at a spacing of 2000000: h = 0.
        const TracePoints f = NoiseFilter::filtered(raw, 10, 2000000);
        QCOMPARE(f, (TracePoints{100, 150, 225, 263}));
    }

    void windowSizeFollowsHalfPulse_data()
    {
        QTest::addColumn<int>("pulse");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("l");
        // h = pulse * 50000 / spacing
        QTest::newRow("h=3") << 3 << 50000 << 7 << 16;
        QTest::newRow("h=23") << 23 << 50000 << 7 << 16;
        QTest::newRow("h=24") << 24 << 50000 << 11 << 24;
        QTest::newRow("h=30") << 30 << 50000 << 15 << 32;
        QTest::newRow("h=41") << 41 << 50000 << 19 << 40;
        QTest::newRow("h=42") << 42 << 50000 << 23 << 48;
        QTest::newRow("huge h stays long") << 20000 << 5000 << 23 << 48;
    }
    void windowSizeFollowsHalfPulse()
    {
        QFETCH(int, pulse);
        QFETCH(int, spacing);
        QFETCH(int, k);
        QFETCH(int, l);
        const TracePoints raw = noisyTrace(600, 7);
        QCOMPARE(NoiseFilter::filtered(raw, pulse, spacing), referenceSmoothing(raw, k, l));
    }

    void leadCoversTheEarlyRise_data()
    {
        QTest::addColumn<int>("pulse"); ///< ns, at a spacing of 50000: h = pulse
        QTest::addColumn<int>("lead");
        QTest::newRow("pair average") << 2 << 0;
        QTest::newRow("k=7") << 10 << 3;
        QTest::newRow("k=11") << 24 << 5;
        QTest::newRow("k=15") << 30 << 7;
        QTest::newRow("k=19") << 41 << 9;
        QTest::newRow("k=23") << 300 << 11;
    }

    void leadCoversTheEarlyRise()
    {
        // A reflection from point 200 on: the filter may show it early, but never further
        // ahead of its foot (point 199) than the lead.
        QFETCH(int, pulse);
        QFETCH(int, lead);
        QCOMPARE(NoiseFilter::leadPoints(pulse, 50000), lead);
        TracePoints raw(400, 20000);
        for (int i = 200; i < 210; ++i)
            raw[i] = 5000;
        const TracePoints f = NoiseFilter::filtered(raw, pulse, 50000);
        QVERIFY(f[199] < 19000 || lead == 0); // the rise does come early with the smoothing
        for (int i = 0; i <= 199 - lead; ++i)
            QVERIFY2(qAbs(int(f[i]) - 20000) <= 20, qPrintable(QString::number(i)));
    }

    void samplesBeforeTheFirstWindowKeepTheirValues()
    {
        const TracePoints raw = noisyTrace(300, 3);
        const TracePoints f = NoiseFilter::filtered(raw, 23, 50000); // K 7, L 16
        for (int i = 0; i < 16 + 2 - 7; ++i)
            QCOMPARE(f[i], raw[i]);
        QVERIFY(f[20] != raw[20] || f[21] != raw[21]);
    }

    void tailAveragesTheThreeSamplesBefore()
    {
        const TracePoints raw = noisyTrace(200, 5);
        const TracePoints f = NoiseFilter::filtered(raw, 23, 50000);
        // The very last sample: the three before it as they stood (those are tail values too).
        const int n = f.size();
        QCOMPARE(int(f[n - 1]), (f[n - 4] + f[n - 3] + f[n - 2]) / 3);
    }

    void saturatedTraceStaysInRange()
    {
        // A clipped trace: a long run at the top with a sharp drop; the quadratic smoothing
        // overshoots past 65535 here.
        TracePoints raw(400, 20000);
        for (int i = 200; i < 400; ++i)
            raw[i] = 65535;
        for (int i = 198; i < 200; ++i)
            raw[i] = 40000;
        const TracePoints f = NoiseFilter::filtered(raw, 42, 50000);
        QCOMPARE(f, referenceSmoothing(raw, 23, 48));
        QVERIFY(*std::max_element(f.begin(), f.end()) == 65535);
    }

    void tinyAndUnusableInputs()
    {
        QVERIFY(NoiseFilter::filtered(TracePoints(), 1000, 50000).isEmpty());
        const TracePoints three{1, 2, 3};
        QCOMPARE(NoiseFilter::filtered(three, 1000, 50000).size(), 3);
        QCOMPARE(NoiseFilter::halfPulsePoints(100, 0), 0);
        QCOMPARE(NoiseFilter::halfPulsePoints(-5, 100), 0);
        QCOMPARE(NoiseFilter::halfPulsePoints(20000, 1), 65535);
        // No usable spacing: the pair average.
        QCOMPARE(NoiseFilter::filtered(TracePoints{10, 20}, 1000, 0), (TracePoints{10, 15}));
    }
};

QTEST_MAIN(TestNoiseFilter)
#include "tst_noisefilter.moc"
