#include <QtTest>

#include "app/ResourceBundle.h"
#include "document/EventValueText.h"
#include "document/Sorfile.h"
#include "document/TraceColumns.h"
#include "document/TraceUnits.h"
#include "document/TraceWindowTypes.h"
#include "document/myutils.h"
#include "plotting/CursorMarker.h"
#include "plotting/PlotGrid.h"
#include "support/PlotPainting.h"
#include "support/TestPaths.h"
#include "support/TraceWindowFixture.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextStream>

#include <cmath>

namespace
{

using TraceWindowFixture::eventAt;

const QColor traceColour = PlotPainting::curveColour;

/// A trace of n points; level(i) gives each sample in 0.001 dB.
void fillTrace(Sorfile &trace, int n, const std::function<int(int)> &level)
{
    SorFxdParams fxd = trace.fxdParams();
    fxd.dataSpacing = 50000; // about 0.1 m per point at a group index of 1.5
    fxd.groupIndex = 150000;
    fxd.pulseWidth = 100;
    trace.setFxdParams(fxd);
    TracePoints samples(n);
    for (int i = 0; i < n; ++i)
        samples[i] = quint16(level(i));
    trace.setSamples(samples);
}

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

/// The trace colour as drawn (alpha 191 over white): strong red, weak green and blue.
bool isTracePixel(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 150 && qBlue(pixel) < 150;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

/// Columns (x) in which some pixel between rows top and bottom is dark.
QList<int> darkColumns(const QImage &image, int top, int bottom)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (isDark(image.pixel(x, y))) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

QList<int> darkRows(const QImage &image, int left, int right)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = left; x <= right; ++x)
            dark += isDark(image.pixel(x, y)) ? 1 : 0;
        if (dark > (right - left) / 4)
            rows << y;
    }
    return rows;
}

/// The colour of event marks and texts.
bool hasBlue(const QImage &image, const QRect &region)
{
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qBlue(pixel) > 150 && qRed(pixel) < 120 && qGreen(pixel) < 120)
                return true;
        }
    }
    return false;
}

/// Only the events of a trace, drawn on white at 9 points as on a plot of W x H.
QImage eventsImage(Sorfile &trace, const KeyEventList &events, int W, int H, int scrollX,
                   double pixelsPerPoint)
{
    trace.setKeyEvents(events, SorEventsTrailer{0});
    QImage image = whiteImage(W, H);
    QPainter painter(&image);
    SorTracePainter(trace, PlotPainting::params(W, H, {1.0, scrollX})).drawEvents(painter, pixelsPerPoint);
    return image;
}

void savePicture(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("OVIX_PICTURES");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
}

/// A corpus trace rebuilt from the text dumps beside its .sor file (levels per point and the
/// event list), for a picture of real data.
bool traceFromDump(Sorfile &trace, const QString &levelsPath, const QString &dumpPath)
{
    QFile levels(levelsPath);
    QFile dump(dumpPath);
    if (!levels.open(QIODevice::ReadOnly | QIODevice::Text) || !dump.open(QIODevice::ReadOnly))
        return false;
    SorFxdParams fxd;
    fxd.dataSpacing = 100000; // 1 ns per point
    fxd.groupIndex = 146750;
    fxd.pulseWidth = 30;
    trace.setFxdParams(fxd);
    TracePoints samples;
    QTextStream in(&levels);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split('\t');
        if (fields.size() == 2) // km, then dB above the lowest level that the samples can hold
            samples << quint16(qBound(0, 65535 - int(std::round(fields[1].toDouble() * 1000)), 65535));
    }
    trace.setSamples(samples);

    const QJsonObject events = QJsonDocument::fromJson(dump.readAll()).object().value("KeyEvents").toObject();
    KeyEventList list;
    const int count = events.value("num events").toInt();
    for (int i = 1; i <= count; ++i) {
        const QJsonObject e = events.value(QStringLiteral("event %1").arg(i)).toObject();
        KeyEvent event;
        const double point = e.value("distance").toString().toDouble() * 1000.0 / trace.pointToDistance(1.0);
        event.time = trace.pointToTime(point);
        event.code = e.value("type").toString().left(6);
        event.loss = qint16(std::round(e.value("splice loss").toString().toDouble() * 1000));
        event.reflectance = qint32(std::round(e.value("refl loss").toString().toDouble() * 1000));
        event.attenuation = quint16(qint16(std::round(e.value("slope").toString().toDouble() * 1000)));
        list << event;
    }
    trace.setKeyEvents(list, SorEventsTrailer{576, {0, 0}, 25, {0, 0}});
    return samples.size() > 1000;
}

/// A maker's trace read from the corpus; empty when the file is not there.
bool loadCorpusTrace(Sorfile &trace, const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && trace.loadSor(file.readAll(), path).ok();
}

const QColor labelProbeColour(0, 160, 0); ///< the trace's colour where labels are probed

bool isProbeTracePixel(QRgb pixel)
{
    return qGreen(pixel) > 120 && qRed(pixel) < 120 && qBlue(pixel) < 120;
}

bool isCursorPixel(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

/// Pixels in box that belong to the trace's line or a cursor line, as "x,y" texts.
QStringList crossedPixels(const QImage &image, const QRect &box)
{
    QStringList crossed;
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isProbeTracePixel(image.pixel(x, y)) || isCursorPixel(image.pixel(x, y)))
                crossed << QStringLiteral("%1,%2").arg(x).arg(y);
    return crossed;
}

} // namespace

class TestTracePainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ResourceBundle::registerAll(); }

    void traceStaysInsideThePlot_data()
    {
        QTest::addColumn<double>("zoomX");
        QTest::addColumn<int>("scrollX");
        QTest::addColumn<double>("zoomY");
        QTest::addColumn<int>("scrollY");
        QTest::newRow("whole trace") << 1.0 << 0 << 1.0 << 0;
        QTest::newRow("zoomed and scrolled") << 8.0 << 2500 << 3.0 << 400;
        QTest::newRow("a few pixels per point") << 200.0 << 70000 << 1.0 << 0;
    }

    void traceStaysInsideThePlot()
    {
        QFETCH(double, zoomX);
        QFETCH(int, scrollX);
        QFETCH(double, zoomY);
        QFETCH(int, scrollY);
        Sorfile trace(nullptr, false);
        fillTrace(trace, 20000, [](int i) { return 1000 + i + (i % 7) * 300; });
        const int W = 800, H = 500;
        QImage image = whiteImage(W, H);
        TracePlotParams params = PlotPainting::params(W, H, {zoomX, scrollX}, {zoomY, scrollY});
        params.events = false;
        const SorTracePainter::Result painted = PlotPainting::paint(image, trace, params);

        const QRect plot(30, 20, W - 30, H - 50);
        int outside = 0;
        QVector<int> perColumn(W);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (!isTracePixel(image.pixel(x, y)))
                    continue;
                if (!plot.contains(x, y))
                    ++outside;
                ++perColumn[x];
            }
        }
        QCOMPARE(outside, 0);
        int emptyColumns = 0;
        for (int x = plot.left(); x <= plot.right(); ++x)
            emptyColumns += perColumn[x] == 0 ? 1 : 0;
        // Zoomed in vertically, some strokes leave the plot, and the dotted grid covers some pixels.
        QVERIFY2(emptyColumns < plot.width() / 10, qPrintable(QString::number(emptyColumns)));
        QCOMPARE(painted.pixelsPerPoint, std::optional<double>((W - 30) * zoomX / 20000));
    }

    void flatTraceUsesTheFallbackRange()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 3000, [](int) { return 5000; });
        const int W = 600, H = 500;
        QImage image = whiteImage(W, H);
        TracePlotParams params = PlotPainting::params(W, H);
        params.grid = false;
        params.events = false;
        PlotPainting::paint(image, trace, params);
        // 5 dB on a 0..20 dB axis 450 px high: 20 + round(5 x 22.5) = 133.
        QList<int> rows;
        for (int y = 0; y < H; ++y) {
            if (isTracePixel(image.pixel(300, y)))
                rows << y;
        }
        QCOMPARE(rows, QList<int>{133});
        for (int x = 30; x < W; ++x)
            QVERIFY(isTracePixel(image.pixel(x, 133)));
    }

    void smallAreaPaintsNothing()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 1000, [](int i) { return 1000 + 10 * i; });
        for (const QSize size : {QSize(61, 300), QSize(300, 81)}) {
            QImage image = whiteImage(size.width(), size.height());
            PlotPainting::paint(image, trace, PlotPainting::params(size.width(), size.height()));
            QCOMPARE(image, whiteImage(size.width(), size.height()));
        }
    }

    // A painting changes nothing in the trace: the scale it used comes back, and a trace without
    // one (no samples) gives none, so that its window keeps the last.
    void paintingReturnsItsScaleAndLeavesTheTrace()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 4000, [](int i) { return 1000 + 2 * i; });
        trace.setKeyEvents(KeyEventList{eventAt(trace, 2000, "1F9999", 500, 340)},
                           SorEventsTrailer{500, {0, 0}, 35, {0, 0}});
        QImage image = whiteImage(800, 400);
        QPainter painter(&image);
        const SorTracePainter::Result painted =
            SorTracePainter::paint(painter, trace, PlotPainting::params(800, 400));
        QCOMPARE(painted.pixelsPerPoint, std::optional<double>(770.0 / 4000));
        QVERIFY(!painted.labels.isEmpty());

        Sorfile empty(nullptr, false);
        QVERIFY(!SorTracePainter::paint(painter, empty, PlotPainting::params(800, 400)).pixelsPerPoint);
    }

    void furtherTraceUsesTheReferenceRange()
    {
        // A trace at 2..4 dB drawn against a reference range of 0..40 dB, at half the scale.
        Sorfile trace(nullptr, false);
        fillTrace(trace, 1000, [](int i) { return 2000 + 2 * i; });
        const int W = 830, H = 450;
        QImage image = whiteImage(W, H);
        TracePlotParams params = PlotPainting::params(W, H);
        params.further = TracePlotParams::ReferenceAxes{0.5, 0.0, 40.0};
        QPainter painter(&image);
        const SorTracePainter::Result painted = SorTracePainter::paint(painter, trace, params);
        painter.end();
        QCOMPARE(painted.pixelsPerPoint, std::optional<double>(0.4));
        QVERIFY(painted.labels.isEmpty());
        // Only the curve: no grid, no events; it spans 400 columns and 5% of the height.
        QList<int> columns;
        for (int x = 0; x < W; ++x) {
            for (int y = 0; y < H; ++y) {
                if (isTracePixel(image.pixel(x, y))) {
                    columns << x;
                    break;
                }
            }
        }
        QCOMPARE(columns.first(), 30);
        QCOMPARE(columns.last(), 30 + 399); // the last point, 999, lies in column int(0.4 x 999)
        QCOMPARE(columns.size(), 400);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (isDark(image.pixel(x, y)) || isTracePixel(image.pixel(x, y)))
                    QVERIFY(y >= 20 + 20 && y <= 20 + 40);
            }
        }
    }

    void distanceGridLines_data()
    {
        QTest::addColumn<double>("traceMetres");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<double>("spacing");
        // 100 km over 970 px: 10 km steps, 97 px apart. 3 km: 500 m steps, 161.7 px apart.
        QTest::newRow("long trace") << 100000.0 << 1.0 << 0 << 97.0;
        QTest::newRow("short trace") << 3000.0 << 1.0 << 0 << 500.0 / (3000.0 / 970);
        QTest::newRow("long trace zoomed and scrolled") << 100000.0 << 10.0 << 5000 << 97.0;
    }

    void distanceGridLines()
    {
        QFETCH(double, traceMetres);
        QFETCH(double, zoom);
        QFETCH(int, scroll);
        QFETCH(double, spacing);
        Sorfile trace(nullptr, false);
        const int W = 1000, H = 400;
        QImage image = whiteImage(W, H);
        QPainter painter(&image);
        PlotGrid::drawDistanceGrid(painter, PlotPainting::params(W, H, {zoom, scroll}), {traceMetres, 0.0});
        painter.end();

        QList<int> expected;
        for (int k = 0;; ++k) {
            const double x = 30 - scroll + k * spacing;
            if (x >= W - 0.5)
                break;
            if (x >= 30)
                expected << int(std::floor(x + 0.5));
        }
        // The dotted lines, between the top margin and the labels.
        const QList<int> found = darkColumns(image, 30, H - 40);
        if (scroll == 0)
            QCOMPARE(found.first(), 30);
        QCOMPARE(found.size(), expected.size() + (scroll == 0 ? 0 : 1)); // + the axis line
        for (int x : expected) {
            const bool near = found.contains(x) || found.contains(x - 1) || found.contains(x + 1);
            QVERIFY2(near, qPrintable(QString::number(x)));
        }
    }

    void distanceGridWithoutAScaleDrawsOnlyTheAxis_data()
    {
        QTest::addColumn<double>("traceMetres");
        QTest::addColumn<double>("zoom");
        QTest::newRow("zero length") << 0.0 << 1.0;
        QTest::newRow("negative length") << -500.0 << 1.0;
        QTest::newRow("not a number") << std::nan("") << 1.0;
        QTest::newRow("infinite length") << HUGE_VAL << 1.0;
        QTest::newRow("zero zoom") << 1000.0 << 0.0;
        QTest::newRow("absurd length") << 6e14 << 1.0;
    }

    void distanceGridWithoutAScaleDrawsOnlyTheAxis()
    {
        QFETCH(double, traceMetres);
        QFETCH(double, zoom);
        Sorfile trace(nullptr, false);
        QImage image = whiteImage(600, 300);
        QPainter painter(&image);
        PlotGrid::drawDistanceGrid(painter, PlotPainting::params(600, 300, {zoom, 0}), {traceMetres, 0.0});
        painter.end();
        QCOMPARE(darkColumns(image, 0, 299), QList<int>{30});
    }

    void levelGridLinesSitAtTheirLevels()
    {
        // Levels 1.37 to 21.37 dB over 400 px: 5 dB steps, and the lines at 5, 10, 15, 20 dB
        // lie where the trace would be drawn at those levels.
        Sorfile trace(nullptr, false);
        fillTrace(trace, 2001, [](int i) { return 1370 + 10 * i; });
        const int W = 600, H = 450;
        QImage image = whiteImage(W, H);
        QPainter painter(&image);
        PlotGrid::drawLevelGrid(painter, PlotPainting::params(W, H), {trace.minLevel(), trace.maxLevel()});
        painter.end();
        QList<int> expected{20};
        for (double level : {5.0, 10.0, 15.0, 20.0})
            expected << trace.levelToY(level, H - 50, 1.0, 0);
        QCOMPARE(expected, (QList<int>{20, 93, 193, 293, 393}));
        QCOMPARE(darkRows(image, 100, W - 1), expected);
    }

    void levelGridFollowsTheVerticalScroll()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 2001, [](int i) { return 1370 + 10 * i; });
        const int W = 600, H = 450;
        QImage image = whiteImage(W, H);
        QPainter painter(&image);
        PlotGrid::drawLevelGrid(painter, PlotPainting::params(W, H, {}, {4.0, 900}),
                                {trace.minLevel(), trace.maxLevel()});
        painter.end();
        // 4 x zoom: 0.0125 dB per pixel, 1 dB steps; scrolled 900 px, the top shows 12.62 dB.
        QList<int> expected{20};
        for (int level = 13; level <= 17; ++level) {
            const int y = trace.levelToY(level, H - 50, 4.0, 900);
            if (y <= H - 30)
                expected << y;
        }
        QCOMPARE(darkRows(image, 100, W - 1), expected);
    }

    void eventIconsAtTheirColumns()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return 1000 + 2 * i; });
        KeyEventList events{eventAt(trace, 1000, "0F9999", 250, 330),
                            eventAt(trace, 2500, "1F9999", 500, 340),
                            eventAt(trace, 4000, "0E9999", 0, quint16(-120))};
        trace.setKeyEvents(events, SorEventsTrailer{1200, {0, 0}, 35, {0, 0}});
        const int W = 800, H = 400;
        const double p = (W - 30) / 5000.0;
        QImage image = whiteImage(W, H);
        QPainter painter(&image);
        TracePlotParams params = PlotPainting::params(W, H);
        params.selected = 1;
        SorTracePainter(trace, params).drawEvents(painter, p);
        painter.end();
        savePicture(image, "events.png");

        QList<int> iconColumns;
        for (int i = 0; i < 3; ++i) {
            const int x = TraceUnits::pointToScreenX(std::round(trace.timeToPoint(events[i].time)), 0, p);
            QImage icon = whiteImage(16, 16);
            QPainter iconPainter(&icon);
            iconPainter.drawPixmap(QRect(0, 0, 16, 16),
                                   QPixmap(myutils::eventIconPath(events[i].code, events[i].loss)));
            iconPainter.end();
            const QImage drawn = image.copy(x - 8, H - 30, 16, 16);
            if (i == 1) {
                // The selected event is framed in blue.
                QCOMPARE(QColor(drawn.pixel(0, 8)), QColor(0, 0, 255));
                QCOMPARE(QColor(drawn.pixel(15, 8)), QColor(0, 0, 255));
            } else {
                QCOMPARE(drawn, icon);
            }
            QVERIFY(drawn != whiteImage(16, 16));
            iconColumns << x;
        }
        // Nothing in the icon row between the events.
        for (int x = 0; x < W; ++x) {
            bool nearIcon = false;
            for (int c : iconColumns)
                nearIcon = nearIcon || qAbs(x - c) <= 10;
            if (!nearIcon)
                QCOMPARE(QColor(image.pixel(x, H - 22)), QColor(Qt::white));
        }
        // The mark of an event sits on the curve at its point.
        const int y = trace.sampleToY(trace.displayedPoints()[1000], H - 50, 1.0, 0);
        QVERIFY(isDark(image.pixel(iconColumns[0], y)));
    }

    // --- event labels ---------------------------------------------------------------------------------

    void closeEventsKeepTheFirstLabels()
    {
        // Events 20 points (3 px) apart on the whole trace: the second event gets its mark, but
        // its texts would fall on the first event's and are left out.
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return 1000 + 2 * i; });
        const int W = 800, H = 400;
        const double p = (W - 30) / 5000.0;
        const KeyEventList both{eventAt(trace, 2000, "1F9999", 500, 330),
                                eventAt(trace, 2020, "1F9999", 250, 340)};
        const QImage two = eventsImage(trace, both, W, H, 0, p);
        const QImage one = eventsImage(trace, both.mid(0, 1), W, H, 0, p);
        savePicture(two, "close-events.png");

        // Below the marks lie only the events' own texts: exactly the first event's.
        const int y = trace.sampleToY(trace.displayedPoints()[2000], H - 50, 1.0, 0);
        QVERIFY(qAbs(trace.sampleToY(trace.displayedPoints()[2020], H - 50, 1.0, 0) - y) <= 1);
        const QRect below(0, y + 14, W, H - 30 - (y + 14));
        QCOMPARE(two.copy(below), one.copy(below));
        const int x = TraceUnits::pointToScreenX(2000, 0, p);
        QVERIFY(hasBlue(two, QRect(x - 25, y + 14, 50, 35)));
    }

    void zoomingInShowsTheLabelsOfCloseEvents()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return 1000 + 2 * i; });
        const int W = 800, H = 400;
        const double p = (W - 30) * 40.0 / 5000; // 6.16 px per point: the events lie 123 px apart
        const int scrollX = int(std::round(p * 2000)) - 300;
        const KeyEventList both{eventAt(trace, 2000, "1F9999", 500, 330),
                                eventAt(trace, 2020, "1F9999", 250, 340)};
        const QImage image = eventsImage(trace, both, W, H, scrollX, p);
        savePicture(image, "close-events-zoomed.png");
        for (int point : {2000, 2020}) {
            const int x = TraceUnits::pointToScreenX(point, scrollX, p);
            const int y = trace.sampleToY(trace.displayedPoints()[point], H - 50, 1.0, 0);
            // Texts on both sides of the mark, so not the mark alone.
            QVERIFY2(hasBlue(image, QRect(x - 25, y + 12, 15, 35)), qPrintable(QString::number(point)));
            QVERIFY2(hasBlue(image, QRect(x + 10, y + 12, 15, 35)), qPrintable(QString::number(point)));
        }
    }

    void labelsStayInsideThePlot()
    {
        // An event at the start (top left corner of the plot) and one at the bottom right.
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return 1000 + 2 * i; });
        const int W = 800, H = 400;
        const double p = (W - 30) / 5000.0;
        const QImage image = eventsImage(
            trace, {eventAt(trace, 0, "1F9999", 500, 330), eventAt(trace, 4990, "0F9999", 250, 340)}, W, H, 0,
            p);
        savePicture(image, "edge-events.png");

        // The first event's texts move right of the level axis instead of running over it; only
        // its mark's foot reaches left of the plot.
        const int top = trace.sampleToY(trace.displayedPoints()[0], H - 50, 1.0, 0);
        QCOMPARE(top, 20);
        QVERIFY(!hasBlue(image, QRect(0, top + 12, 30, H - 30 - (top + 12))));
        QVERIFY(hasBlue(image, QRect(30, top + 12, 40, 35)));
        // The last event lies at the bottom of the plot: its texts would fall below it and are
        // left out; its mark and icon are drawn.
        const int x = TraceUnits::pointToScreenX(4990, 0, p);
        const int bottom = trace.sampleToY(trace.displayedPoints()[4990], H - 50, 1.0, 0);
        QVERIFY(bottom >= H - 32);
        QVERIFY(hasBlue(image, QRect(x - 1, bottom - 10, 3, 20)));
        QCOMPARE(x, W - 2);
        QVERIFY(!hasBlue(image, QRect(x - 80, H - 30, 71, 30)));
    }

    void ownLabelsWinOverAMovedNeighbour()
    {
        // An event under cursor A with cursor B 40 px left of it, a splice 40 px right of it:
        // the event's texts cannot stay on the cursor line nor go left of it, and move right,
        // but not onto the splice's own place.
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return 1000 + 2 * i; });
        const int W = 800, H = 400;
        const double p = (W - 30) / 5000.0;
        TracePlotParams params = PlotPainting::params(W, H);
        params.labelKeepOut = {1000.0, 740.0};
        const KeyEventList both{eventAt(trace, 1000, "1F9999", 0, 0),
                                eventAt(trace, 1260, "0F9999", 652, 300)};
        const auto paintEvents = [&](const KeyEventList &events, QVector<DrawnLabel> &labels) {
            trace.setKeyEvents(events, SorEventsTrailer{0});
            QImage image = whiteImage(W, H);
            QPainter painter(&image);
            labels = SorTracePainter(trace, params).drawEvents(painter, p);
            return image;
        };
        QVector<DrawnLabel> spliceAlone, all;
        const QImage one = paintEvents(both.mid(1), spliceAlone);
        const QImage two = paintEvents(both, all);
        savePicture(two, "launch-and-splice.png");
        QCOMPARE(spliceAlone.size(), 1);
        const QRect own = spliceAlone.first().box;
        QVERIFY(qAbs(own.center().x() - TraceUnits::pointToScreenX(1260, 0, p)) <= 1);
        // The splice's texts stand on their own place, and nothing else does.
        QCOMPARE(two.copy(own.adjusted(-2, 0, 2, 0)), one.copy(own.adjusted(-2, 0, 2, 0)));
        // The launch's texts are drawn, elsewhere.
        QVERIFY(all.size() >= 2);
        for (const DrawnLabel &label : all)
            QVERIFY(label.box == own || !label.box.intersects(own));
    }

    // The plot's labels give an event's distance in metres with the digits the event table
    // gives it in km.
    void distanceLabelsKeepTheTablesDigits_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("label");
        QTest::newRow("fibre end") << 3734.4237 << "3.73442"
                                   << "3734.42";
        QTest::newRow("splice") << 150.31549 << "0.150315"
                                << "150.315";
        QTest::newRow("start") << 0.0 << "0"
                               << "0";
        QTest::newRow("whole hundreds") << 12500.0 << "12.5"
                                        << "12500";
        QTest::newRow("long fibre") << 123456.7 << "123.457"
                                    << "123457";
        QTest::newRow("launch cable") << -350.1234 << "-0.350123"
                                      << "-350.123";
        QTest::newRow("a few metres") << 7.25 << "0.00725"
                                      << "7.25";
    }

    void distanceLabelsKeepTheTablesDigits()
    {
        QFETCH(double, metres);
        QTEST(EventValueText::kilometres(metres), "table");
        QTEST(EventValueText::metres(metres), "label");
    }

    void labelsOnlyWithTheirMarkInView_data()
    {
        QTest::addColumn<int>("markY"); ///< where the event's mark sits
        QTest::addColumn<bool>("shown");
        QTest::newRow("in view") << 200 << true;
        QTest::newRow("just above the top") << 15 << false;
        QTest::newRow("above the top") << -20 << false;
        QTest::newRow("below the bottom") << 375 << false;
    }

    void labelsOnlyWithTheirMarkInView()
    {
        // Zoomed in on the levels: a label moved up to 90 px would float in view for a mark
        // outside it, on an empty plot.
        QFETCH(int, markY);
        QFETCH(bool, shown);
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return 1000 + 2 * i; });
        trace.setKeyEvents(KeyEventList{eventAt(trace, 2500, "0F9999", 434, 300)}, SorEventsTrailer{0});
        const int W = 800, H = 400;
        const double p = (W - 30) / 5000.0;
        const double zoomY = 8.0;
        const int scrollY = trace.sampleToY(trace.displayedPoints()[2500], H - 50, zoomY, 0) - markY;
        QCOMPARE(trace.sampleToY(trace.displayedPoints()[2500], H - 50, zoomY, scrollY), markY);
        QImage image = whiteImage(W, H);
        QPainter painter(&image);
        const QVector<DrawnLabel> labels =
            SorTracePainter(trace, PlotPainting::params(W, H, {}, {zoomY, scrollY})).drawEvents(painter, p);
        painter.end();
        const int x = TraceUnits::pointToScreenX(2500, 0, p);
        QCOMPARE(labels.isEmpty(), !shown);
        // No text in the plot beside the mark (the mark's own stem and foot lie within 6 px).
        const QRect plot(30, 20, W - 30, H - 50);
        QCOMPARE(hasBlue(image, QRect(x - 80, 20, 72, H - 50).intersected(plot)) ||
                     hasBlue(image, QRect(x + 8, 20, 72, H - 50).intersected(plot)),
                 shown);
    }

    // --- event marks -------------------------------------------------------------------------------

    void marksSitOnTheDisplayedTrace_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::newRow("raw samples") << false;
        QTest::newRow("filtered samples") << true;
    }

    void marksSitOnTheDisplayedTrace()
    {
        // A reflection from point 2500 on; the event lies at its foot. The filter shows the rise a
        // few points early, which must not lift the mark off the trace.
        QFETCH(bool, filtered);
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return i >= 2500 && i < 2520 ? 5000 : 20000; });
        trace.setFiltered(filtered);
        const int event = 2499;
        QVERIFY(trace.filteredPoints()[event] < 19000); // the filter lifts the event's own point
        const int W = 800, H = 400;
        const double p = (W - 30) / 5000.0;
        const QImage image = eventsImage(trace, {eventAt(trace, event, "1F9999", 0, 0)}, W, H, 0, p);
        const int x = TraceUnits::pointToScreenX(event, 0, p);
        const int foot = trace.sampleToY(20000, H - 50, 1.0, 0);
        const int lifted = trace.sampleToY(trace.filteredPoints()[event], H - 50, 1.0, 0);
        QVERIFY(foot - lifted > 20);
        // The mark from 10 px above the trace to its foot line 10 px below.
        QVERIFY(hasBlue(image, QRect(x - 1, foot - 8, 3, 1)));
        QVERIFY(hasBlue(image, QRect(x - 5, foot + 10, 3, 1)));
        QVERIFY(hasBlue(image, QRect(x + 3, foot + 10, 3, 1)));
        QVERIFY(!hasBlue(image, QRect(x - 1, lifted - 8, 3, 1)));
    }

    void eventsOnlyWithTheReferenceTrace()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 5000, [](int i) { return 1000 + 2 * i; });
        trace.setKeyEvents(KeyEventList{eventAt(trace, 2500, "1F9999", 500, 340)},
                           SorEventsTrailer{500, {0, 0}, 35, {0, 0}});
        const int W = 800, H = 400;
        const int x = TraceUnits::pointToScreenX(2500, 0, (W - 30) / 5000.0);
        for (bool eventsOn : {false, true}) {
            QImage image = whiteImage(W, H);
            TracePlotParams params = PlotPainting::params(W, H);
            params.grid = false;
            params.events = eventsOn;
            PlotPainting::paint(image, trace, params);
            QCOMPARE(image.copy(x - 8, H - 30, 16, 16) != whiteImage(16, 16), eventsOn);
        }
    }

    void corpusTraceWithItsEvents()
    {
        REQUIRE_CORPUS_FILE(levels, "example1-noyes-ofl280-trace.dat");
        REQUIRE_CORPUS_FILE(dump, "example1-noyes-ofl280-dump.json");
        Sorfile trace(nullptr, false);
        QVERIFY(traceFromDump(trace, levels, dump));
        QCOMPARE(trace.eventCount(), 3);
        const int W = 1200, H = 600;
        QImage image = whiteImage(W, H);
        TracePlotParams params = PlotPainting::params(W, H);
        params.selected = 2;
        const SorTracePainter::Result painted = PlotPainting::paint(image, trace, params);
        savePicture(image, "corpus-trace.png");

        // The curve fills the plot up to the end of its points, and only the plot.
        int outside = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                outside += isTracePixel(image.pixel(x, y)) && !QRect(30, 20, W - 30, H - 50).contains(x, y);
        QCOMPARE(outside, 0);
        // Each event's icon below the plot at its column.
        for (int i = 0; i < 3; ++i) {
            const double point = std::round(trace.timeToPoint(trace.eventTime(i)));
            const int x = TraceUnits::pointToScreenX(point, 0, painted.pixelsPerPoint.value_or(0.0));
            QVERIFY(image.copy(x - 8, H - 30, 16, 16) != whiteImage(16, 16));
        }
    }

    // On the makers' files, whole and zoomed in (example2's events at 7.3 to 7.5 km lie 2 px apart
    // from afar): no label box holds a pixel of the trace's line or of a cursor line, nor covers
    // an event's mark. Labels that can lie nowhere else sit over the noise on a background.
    void labelsKeepClearOnTheMakersFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("fromMetres"); ///< left edge of the view
        for (const char *name : {"example1-noyes-ofl280.sor", "example2-exfo-maxtester730c.sor",
                                 "example3-anritsu-accessmastermt9085.sor"})
            QTest::addRow("%s", name) << QString(name) << 1.0 << 0.0;
        QTest::newRow("example2 at 7.3 km") << "example2-exfo-maxtester730c.sor" << 24.0 << 7250.0;
        QTest::newRow("example2 at the launch") << "example2-exfo-maxtester730c.sor" << 8.0 << 0.0;
    }

    void labelsKeepClearOnTheMakersFiles()
    {
        QFETCH(QString, file);
        QFETCH(double, zoom);
        QFETCH(double, fromMetres);
        REQUIRE_CORPUS_FILE(path, file);
        Sorfile trace(nullptr, false);
        QVERIFY(loadCorpusTrace(trace, path));
        QVERIFY(trace.eventCount() > 0);
        const int W = 1000, H = 500;
        const double pixelsPerPoint = (W - 30) * zoom / trace.displayedPoints().size();
        const int scrollX = int(std::round(fromMetres / trace.pointToDistance(1.0) * pixelsPerPoint));
        // Cursors on the view's first events, where the labels are.
        const double firstEvent = trace.eventTimeToPoint(trace.eventTime(0));
        const double lastEvent = trace.eventTimeToPoint(trace.eventTime(trace.eventCount() - 1));
        const QVector<double> cursors{(firstEvent + lastEvent) / 3, (firstEvent + lastEvent) / 2};
        TracePlotParams params = PlotPainting::params(W, H, {zoom, scrollX});
        params.colour = labelProbeColour;
        params.labelKeepOut = cursors;
        QImage image = whiteImage(W, H);
        const SorTracePainter::Result painted = PlotPainting::paint(image, trace, params);
        const QVector<DrawnLabel> &labels = painted.labels;
        QCOMPARE(painted.pixelsPerPoint, std::optional<double>(pixelsPerPoint));
        {
            QPainter painter(&image);
            for (int i = 0; i < cursors.size(); ++i)
                drawCursorMarker(&painter,
                                 {int(std::round(pixelsPerPoint * cursors[i])) - scrollX + 30,
                                  i == 0 ? MarkerCursorA : MarkerCursorB, -1, QSize(W, H)},
                                 QPen(Qt::red, 1, Qt::DashLine));
        }
        savePicture(image, QStringLiteral("labels-%1-%2.png").arg(QFileInfo(file).baseName()).arg(zoom));

        QVERIFY(!labels.isEmpty());
        for (const DrawnLabel &label : labels) {
            const QString where = QStringLiteral("label at %1,%2").arg(label.box.x()).arg(label.box.y());
            if (!label.onBackground) {
                const QStringList crossed = crossedPixels(image, label.box);
                QVERIFY2(crossed.isEmpty(), qPrintable(where + ": " + crossed.mid(0, 5).join(' ')));
            }
            for (int i = 0; i < trace.eventCount(); ++i) {
                const double point = std::round(trace.eventTimeToPoint(trace.eventTime(i)));
                const int x = TraceUnits::pointToScreenX(point, scrollX, pixelsPerPoint);
                const int at = qBound(0, int(point), trace.displayedPoints().size() - 1);
                const int y = trace.sampleToY(trace.displayedPoints()[at], H - 50, 1.0, 0);
                QVERIFY2(!label.box.intersects(QRect(x - 5, y - 10, 11, 21)),
                         qPrintable(where + QStringLiteral(" covers the mark of event %1").arg(i + 1)));
            }
        }
    }

    void thumbnailFillsTheMap_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("long trace") << 64000;
        QTest::newRow("short trace") << 40;
    }

    void thumbnailFillsTheMap()
    {
        QFETCH(int, n);
        Sorfile trace(nullptr, false);
        fillTrace(trace, n, [n](int i) { return 1000 + int(20000.0 * i / (n - 1)); });
        QImage image = whiteImage(120, 120);
        QPainter painter(&image);
        SorTracePainter::drawThumbnail(painter, trace, {QSize(120, 120), traceColour});
        painter.end();
        // A falling line from the top left to the bottom right corner, in every column up to
        // the last point's.
        const int lastColumn = qMin(119, int(std::floor(120.0 / n * (n - 1) + 0.5)));
        for (int x = 0; x <= lastColumn; ++x) {
            bool found = false;
            for (int y = 0; y < 120 && !found; ++y)
                found = isTracePixel(image.pixel(x, y));
            QVERIFY2(found, qPrintable(QString::number(x)));
        }
        QVERIFY(isTracePixel(image.pixel(0, 0)));
        QVERIFY(isTracePixel(image.pixel(lastColumn, 119)) || isTracePixel(image.pixel(lastColumn, 118)));
        QVERIFY(!isTracePixel(image.pixel(119, 0)));
        QVERIFY(!isTracePixel(image.pixel(0, 119)));
    }
};

QTEST_MAIN(TestTracePainting)
#include "tst_tracepainting.moc"
