#include <QtTest>

#include "document/TzkColumns.h"
#include "document/TzkWriter.h"
#include "document/Tzkfile.h"
#include "plotting/TzkReportTables.h"
#include "support/PlotPainting.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>

namespace
{

const QColor traceColour = PlotPainting::curveColour;
constexpr int plotLeft = 30;
constexpr int plotTop = 20;

/// A document of n samples (values as shown) in the given segments; mode 3 adds a second trace.
std::unique_ptr<Tzkfile> makeTrace(int n, const std::function<int(int)> &value,
                                   const ShorteningSegmentList &segments = {}, quint8 mode = 0,
                                   const std::function<int(int)> &valueB = nullptr)
{
    TzkTraceData data;
    data.rvx = 100;
    data.shortening = 1.f;
    data.inputMode = mode;
    data.samples.resize(n);
    for (int i = 0; i < n; ++i)
        data.samples[i] = qint16(value(i));
    if (mode == 3) {
        data.samplesB.resize(n);
        for (int i = 0; i < n; ++i)
            data.samplesB[i] = qint16(valueB(i));
    }
    data.segments = segments.isEmpty() ? ShorteningSegmentList{{n, 0, 1.f, " "}} : segments;
    auto trace = std::make_unique<Tzkfile>(nullptr);
    if (!trace->read(TzkWriter::write(data), QStringLiteral("t.tzk")))
        return nullptr;
    return trace;
}

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QImage painted(Tzkfile &trace, int width, int height, bool logarithmic = false, int selected = -1,
               double zoomX = 1.0, int scrollX = 0)
{
    QImage image = whiteImage(width, height);
    TracePlotParams params = PlotPainting::params(width, height, {zoomX, scrollX});
    params.logarithmic = logarithmic;
    if (selected >= 0)
        params.selected = selected;
    PlotPainting::paint(image, trace, params);
    return image;
}

/// The scales a painting of the whole trace at width x height works out.
TzkTracePainter::Result scalesOf(const Tzkfile &trace, int width, int height)
{
    QImage image = whiteImage(width, height);
    return PlotPainting::paint(image, trace, PlotPainting::params(width, height));
}

/// An unzoomed, unscrolled plot 350 px high painted with scales.
Tzkfile::ScreenScale screenOf(const TzkTracePainter::Result &scales)
{
    return {350, 0, 1.0, 0, scales.pixelsPerSample, scales.zeroLineOffset};
}

/// Drawn at alpha 191 over white or over the black grid: one strong channel, the other two weak.
bool isRed(QRgb p)
{
    return qRed(p) > 150 && qGreen(p) < 150 && qBlue(p) < 150;
}

bool isBlue(QRgb p)
{
    return qBlue(p) > 150 && qRed(p) < 150 && qGreen(p) < 150;
}

bool isDark(QRgb p)
{
    return qGray(p) < 128;
}

/// The rows of column x whose pixel passes the test.
QList<int> rowsIn(const QImage &image, int x, const std::function<bool(QRgb)> &test)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (test(image.pixel(x, y)))
            rows.append(y);
    return rows;
}

bool hasRowNear(const QList<int> &rows, int y, int tolerance = 1)
{
    for (const int r : rows)
        if (std::abs(r - y) <= tolerance)
            return true;
    return false;
}

int count(const QImage &image, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

/// Sample values -500 in the first half, +250 in the second, and one sample of 1000 (span 2000).
int twoLevels(int i, int n)
{
    if (i == n - 1)
        return 1000;
    return i < n / 2 ? -500 : 250;
}

} // namespace

class TestTzkPainting : public QObject
{
    Q_OBJECT

private slots:
    void traceStaysInsideThePlot()
    {
        // The largest magnitude lies on the plot's edge: a sample of -1000 sets the span.
        auto trace = makeTrace(3000, [](int i) { return i == 0 ? -1000 : int(900 * std::sin(i / 80.0)); });
        QVERIFY(trace);
        const int width = 600;
        const int height = 400;
        const QImage image = painted(*trace, width, height);
        const QRect plot(plotLeft, plotTop, width - plotLeft, height - 50);
        int inside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (isRed(image.pixel(x, y))) {
                    QVERIFY2(plot.contains(x, y), qPrintable(QStringLiteral("trace at %1,%2").arg(x).arg(y)));
                    ++inside;
                }
        QVERIFY(inside > width);
        // A connected line: every column of the plot has a stroke.
        for (int x = plotLeft + 1; x < width - 1; ++x)
            QVERIFY2(!rowsIn(image, x, isRed).isEmpty(), qPrintable(QString::number(x)));
        // 3000 samples over 570 px.
        const TzkTracePainter::Result scales = scalesOf(*trace, width, height);
        QCOMPARE(scales.pixelsPerSample, 570.0 / 3000);
        QCOMPARE(scales.zeroLineOffset, 175);

        if (!qEnvironmentVariableIsEmpty("OVIX_TZK_PNG")) {
            auto two = makeTrace(
                2000, [](int i) { return int(-800 * std::exp(-i / 600.0) + 30 * std::sin(i / 5.0)); },
                {{700, 0, 1.f, " "}, {1400, 700, 2.f, " "}, {2000, 1400, 1.5f, " "}}, 3,
                [](int i) { return int(600 * std::exp(-i / 900.0) - 300); });
            painted(*two, 800, 500, false, 1).save(qEnvironmentVariable("OVIX_TZK_PNG"));
        }
    }

    void valuesRiseAboveTheMiddleLine()
    {
        const int n = 400;
        auto trace = makeTrace(n, [n](int i) { return twoLevels(i, n); });
        const QImage image = painted(*trace, 600, 400);
        // y = round(v x 350 / 2000) + 20 + 175: -500 (file +500) at 107, above the middle at 195.
        QVERIFY(hasRowNear(rowsIn(image, 100, isRed), 107));
        QVERIFY(hasRowNear(rowsIn(image, 450, isRed), 239));
        QVERIFY(!hasRowNear(rowsIn(image, 100, isRed), 239, 20));
    }

    void tooSmallPlotsDrawNothing_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("61 wide") << 61 << 200 << false;
        QTest::newRow("81 high") << 200 << 81 << false;
        QTest::newRow("62 x 82") << 62 << 82 << true;
    }

    void tooSmallPlotsDrawNothing()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, drawn);
        auto trace = makeTrace(500, [](int i) { return i % 50 * 10 - 250; });
        const QImage image = painted(*trace, width, height);
        QCOMPARE(image == whiteImage(width, height), !drawn);
    }

    void allZeroTraceDrawsOnlyTheAxes()
    {
        auto trace = makeTrace(500, [](int) { return 0; });
        const QImage image = painted(*trace, 600, 400);
        QCOMPARE(count(image, isRed), 0);
        QVERIFY(isDark(image.pixel(plotLeft, 200))); // the vertical axis
        QVERIFY(isDark(image.pixel(300, plotTop)));  // the top line
        const TzkTracePainter::Result scales = scalesOf(*trace, 600, 400);
        QCOMPARE(trace->levelAtScreen(100, screenOf(scales)), scales.zeroLineOffset);
    }

    void segmentsShareTheWidthByDistance()
    {
        // 150 samples at k 1 and 150 at k 2: two thirds and one third of the 570 px plot.
        const int n = 300;
        auto trace =
            makeTrace(n, [n](int i) { return twoLevels(i, n); }, {{150, 0, 1.f, " "}, {300, 150, 2.f, " "}});
        const QImage image = painted(*trace, 600, 400);
        const QVector<double> segmentScales = scalesOf(*trace, 600, 400).segmentScales;
        QCOMPARE(segmentScales.size(), 2);
        QCOMPARE(segmentScales.at(0), 570.0 * 2 / 3 / 150);
        QCOMPARE(segmentScales.at(1), 570.0 / 3 / 150);
        // The step between the levels lies at x = 30 + 380.
        QVERIFY(hasRowNear(rowsIn(image, 405, isRed), 107));
        QVERIFY(!hasRowNear(rowsIn(image, 405, isRed), 239, 5));
        QVERIFY(hasRowNear(rowsIn(image, 415, isRed), 239));
        QVERIFY(!hasRowNear(rowsIn(image, 415, isRed), 107, 5));

        // Zoomed in twice (step at 760 px) and scrolled by 475 px: the step is at x = 315.
        const QImage zoomed = painted(*trace, 600, 400, false, -1, 2.0, 475);
        QVERIFY(hasRowNear(rowsIn(zoomed, 305, isRed), 107));
        QVERIFY(!hasRowNear(rowsIn(zoomed, 305, isRed), 239, 5));
        QVERIFY(hasRowNear(rowsIn(zoomed, 325, isRed), 239));
    }

    void secondTraceIsBlueAndTwentyPixelsLower()
    {
        const int n = 400;
        auto trace = makeTrace(
            n, [n](int i) { return twoLevels(i, n); }, {}, 3, [n](int i) { return twoLevels(i, n); });
        const QImage image = painted(*trace, 600, 400);
        // Column height 380 (plot 330): -500 at round(-82.5) + 20 + 165 = 102; the second 20 lower.
        QVERIFY(hasRowNear(rowsIn(image, 100, isRed), 102));
        QVERIFY(hasRowNear(rowsIn(image, 100, isBlue), 122));
        QVERIFY(!hasRowNear(rowsIn(image, 100, isBlue), 102, 5));
    }

    void logarithmicView()
    {
        // -10 and -100 lie near the middle linearly; logarithmically at -20 and -40 of +-60.
        const int n = 400;
        auto trace = makeTrace(n, [n](int i) { return i == n - 1 ? 1000 : (i < n / 2 ? -10 : -100); });
        const QImage linear = painted(*trace, 600, 400, false);
        QVERIFY(hasRowNear(rowsIn(linear, 100, isRed), 193));
        QVERIFY(hasRowNear(rowsIn(linear, 450, isRed), 177));
        const QImage logarithmic = painted(*trace, 600, 400, true);
        // Span 120: round(-20 x 350 / 120) + 195 = 137, round(-40 x 350 / 120) + 195 = 78.
        QVERIFY(hasRowNear(rowsIn(logarithmic, 100, isRed), 137));
        QVERIFY(!hasRowNear(rowsIn(logarithmic, 100, isRed), 193, 10));
        QVERIFY(hasRowNear(rowsIn(logarithmic, 450, isRed), 78));
    }

    void selectedSegmentIsMarked()
    {
        const int n = 300;
        auto trace =
            makeTrace(n, [](int i) { return i % 40 * 20 - 400; }, {{150, 0, 1.f, " "}, {300, 150, 2.f, " "}});
        const QImage plain = painted(*trace, 600, 400);
        const QImage marked = painted(*trace, 600, 400, false, 1);
        QCOMPARE(painted(*trace, 600, 400, false, 2), plain); // no such segment
        // The second segment spans x = 410 .. 599 in the band h - 20 .. h - 1.
        int darker = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x) {
                if (plain.pixel(x, y) == marked.pixel(x, y))
                    continue;
                QVERIFY2(y >= 380 && x >= 409, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                darker += qGray(marked.pixel(x, y)) < qGray(plain.pixel(x, y)) ? 1 : 0;
            }
        QVERIFY(darker > 150 * 20);
        // The boundary's red line.
        QVERIFY(qRed(marked.pixel(410, 381)) > qGreen(marked.pixel(410, 381)));
    }

    void levelUnderTheCursor()
    {
        const int n = 400;
        auto trace = makeTrace(n, [n](int i) { return twoLevels(i, n); });
        const Tzkfile::ScreenScale screen = screenOf(scalesOf(*trace, 600, 400));
        // Below the top margin: the painted y less 20.
        QCOMPARE(trace->levelAtScreen(100, screen), 107 - plotTop);
        QCOMPARE(trace->levelAtScreen(450, screen), 239 - plotTop);
        QCOMPARE(trace->levelAtScreen(-500, screen), 107 - plotTop); // the first sample
        // Not painted yet: on the middle line.
        QCOMPARE(trace->levelAtScreen(100, {350, 0, 1.0, 0, 0.0, 175}), 175);
    }

    // The scales of a painting come back as a value; the document has none of its own.
    void paintingReturnsItsScalesAndLeavesTheDocument()
    {
        auto trace = makeTrace(3000, [](int i) { return int(900 * std::sin(i / 80.0)); });
        QVERIFY(trace);
        QImage image = whiteImage(600, 400);
        QPainter painter(&image);
        const TzkTracePainter::Result scales =
            TzkTracePainter::paint(painter, *trace, PlotPainting::params(600, 400, {2.0, 0}));
        QCOMPARE(scales.pixelsPerSample, 2 * 570.0 / 3000);
        QCOMPARE(scales.zeroLineOffset, 175);
        QCOMPARE(scales.segmentScales.size(), trace->segmentCount());
        // A plot too small for a curve works out no scale: its window keeps the last.
        const TzkTracePainter::Result none =
            TzkTracePainter::paint(painter, *trace, PlotPainting::params(20, 20, {2.0, 0}));
        QCOMPARE(none.pixelsPerSample, 0.0);
        QCOMPARE(none.zeroLineOffset, 0);
        QVERIFY(none.segmentScales.isEmpty());
    }

    void thumbnailFillsTheMapAndChangesNothing()
    {
        auto trace = makeTrace(2000, [](int i) { return int(999 * std::sin(i / 100.0)); });
        QImage map = whiteImage(120, 120);
        QPainter painter(&map);
        TzkTracePainter::drawThumbnail(painter, *trace, {QSize(120, 120), traceColour});
        painter.end();
        QVERIFY(!rowsIn(map, 0, isRed).isEmpty());
        QVERIFY(!rowsIn(map, 119, isRed).isEmpty());
        int top = 120, bottom = -1;
        for (int x = 0; x < 120; ++x)
            for (const int y : rowsIn(map, x, isRed)) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        QVERIFY(top <= 2);
        QVERIFY(bottom >= 117);
    }

    void columnsThroughTheSegments()
    {
        // Positions: 10 samples at 2 px, then 10 at 1 px; the line joins them without gaps.
        const ShorteningSegmentList segments{{10, 0, 1.f, " "}, {20, 10, 2.f, " "}};
        const QVector<double> scales = TzkColumns::segmentScales(segments, 20, 30.0);
        QCOMPARE(scales, (QVector<double>{2.0, 1.0}));
        const QVector<double> positions = TzkColumns::samplePositions(segments, scales, 20);
        QCOMPARE(positions.at(9), 18.0);
        QCOMPARE(positions.at(10), 20.0);
        QCOMPARE(positions.at(19), 29.0);
        QVector<qint16> values(20);
        for (int i = 0; i < 20; ++i)
            values[i] = qint16(i * 10);
        TraceColumnList columns;
        const TzkColumns::ValueAxis axis(100, 1.0, 0, 400); // y = round(v / 4) + 20
        TzkColumns::plotColumns(values.constData(), positions.constData(), 20, 0, axis, 40, columns);
        QCOMPARE(columns.at(0).y1, 20);
        QCOMPARE(columns.at(1).y2, 20 + 1);   // halfway to the second sample (5 / 4)
        QCOMPARE(columns.at(25).y2, 20 + 38); // sample 15: 150 / 4 rounded
        QVERIFY(TraceColumns::isEmpty(columns.at(30)));
        for (int c = 1; c < 30; ++c)
            QCOMPARE(columns.at(c).y1, columns.at(c - 1).y2); // every stroke starts where the last ended
    }

    void infoTablePaginates()
    {
        auto trace = makeTrace(500, [](int i) { return i; });
        QImage page = whiteImage(800, 400);
        QPainter painter(&page);
        QList<bool> flags;
        for (int i = 0; i < Tzkfile::infoCaptionCount; ++i)
            flags.append(i != 4);
        TzkReportTables::InfoTable table;
        table.itemFlags = flags;
        const QList<int> &items = table.items;
        const int &first = table.firstCaptionWidth;
        const int &second = table.secondCaptionWidth;
        const int &nextRow = table.nextRow;
        painter.setFont(QFont(QStringLiteral("Arial"), 8)); // the information items' size
        const int line = int(std::lround(painter.fontMetrics().height() * 1.5));

        // Room for two of the five rows.
        int y = 100;
        QCOMPARE(TzkReportTables(*trace, {100 + 2 * line + line / 2, 800, 50, 1.5})
                     .drawInfoTable(painter, table, y),
                 TableFit::NextPage);
        QCOMPARE(items, (QList<int>{0, 1, 2, 3, 5, 6, 7, 8, 9}));
        QCOMPARE(nextRow, 2);
        QCOMPARE(y, 100 + 2 * line);
        QVERIFY(first > 0 && second > 0);
        const int firstWidth = first;

        y = 50;
        QCOMPARE(TzkReportTables(*trace, {400, 800, 50, 1.5}).drawInfoTable(painter, table, y),
                 TableFit::Done);
        QCOMPARE(nextRow, 5);
        QCOMPARE(first, firstWidth);
        QCOMPARE(y, 50 + 3 * line);

        // A page lower than one row never holds it.
        TzkReportTables::InfoTable again = table;
        again.nextRow = 0;
        y = 50;
        QCOMPARE(TzkReportTables(*trace, {50 + line - 1, 800, 50, 1.5}).drawInfoTable(painter, again, y),
                 TableFit::NeverFits);
        QCOMPARE(again.nextRow, 0);
        painter.end();
        // Both columns hold text.
        int left = 0, right = 0;
        for (int yy = 50; yy < 50 + 3 * line; ++yy)
            for (int x = 0; x < 800; ++x)
                if (qGray(page.pixel(x, yy)) < 200)
                    (x < 400 ? left : right) += 1;
        QVERIFY(left > 0);
        QVERIFY(right > 0);
    }

    void segmentTablePaginates()
    {
        ShorteningSegmentList segments;
        for (int i = 0; i < 6; ++i)
            segments.append({(i + 1) * 100, i * 100, 1.f + i / 2.f, QStringLiteral("part %1").arg(i)});
        auto trace = makeTrace(
            600, [](int i) { return i; }, segments);
        QImage page = whiteImage(800, 2000);
        QPainter painter(&page);
        painter.setFont(QFont(QStringLiteral("Arial"), 10));
        const int line = int(std::lround(painter.fontMetrics().height() * 1.2));

        // Header and three segments: after the third only one more line is left.
        int y = 100;
        int next = 0;
        QCOMPARE(TzkReportTables(*trace, {100 + 5 * line, 800, 40, 1.2}).drawSegmentTable(painter, y, next),
                 TableFit::NextPage);
        QCOMPARE(next, 3);
        QCOMPARE(y, 100 + 4 * line);
        // The frame closes under the last row drawn.
        QVERIFY(isDark(page.pixel(400, 100)));
        QVERIFY(isDark(page.pixel(400, 100 + 4 * line)));

        // The next page: a header again and the rest.
        y = 1000;
        QCOMPARE(TzkReportTables(*trace, {2000, 800, 1000, 1.2}).drawSegmentTable(painter, y, next),
                 TableFit::Done);
        QCOMPARE(next, 6);
        QCOMPARE(y, 1000 + 4 * line);
        QVERIFY(isDark(page.pixel(400, 1000 + line)));

        // Done when nothing is left; never on a page lower than three rows.
        QCOMPARE(TzkReportTables(*trace, {2000, 800, 1000, 1.2}).drawSegmentTable(painter, y, next),
                 TableFit::Done);
        int from = 0;
        y = 40;
        QCOMPARE(
            TzkReportTables(*trace, {40 + 3 * line - 1, 800, 40, 1.2}).drawSegmentTable(painter, y, from),
            TableFit::NeverFits);
        QCOMPARE(from, 0);
        QCOMPARE(y, 40);
    }
};

QTEST_MAIN(TestTzkPainting)
#include "tst_tzkpainting.moc"
