#include <QtTest>

#include "document/Autoanalysis.h"
#include "document/CsvExport.h"
#include "document/FibreStart.h"
#include "document/Sorfile.h"
#include "platform/TraceMath.h"
#include "printing/BatchAnalysis.h"
#include "support/PlotPainting.h"
#include "support/SorFixture.h"
#include "support/SyntheticTrace.h"
#include "support/TestPaths.h"
#include "support/TraceWindowFixture.h"
#include "support/WindowTestEnvironment.h"
#include "windows/ChildWindow.h"
#include "windows/SorTraceItem.h"

#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>

#include <limits>
#include <memory>

// Event times count from the start of the fibre, (user offset + front panel offset) after data
// point 0. A hand-built file whose launch cable ends in a connector 0.35 km down the trace, where
// its offsets put the start of the fibre, goes through painting, the event table, the editor and
// the event search.
namespace
{

using namespace SorFixture;

constexpr qint32 spacing = 100000; ///< 10 time units (100 ps) a point, 0.2043 m a point
constexpr qint32 groupIndex = 146750;
constexpr qint32 frontPanelOffset = 2147; ///< as SorFixture::fxdParams writes it
constexpr int pointCount = 6000;

SyntheticTrace::Description description()
{
    SyntheticTrace::Description d;
    d.points = pointCount;
    d.dataSpacing = spacing;
    d.groupIndex = groupIndex;
    d.pulseWidthNs = 30;
    d.events = {{0.35, 0.3, -40.0}, {0.8, 0.5, 0.0}};
    d.fibreEndKm = 1.0;
    d.endReflectanceDb = -30.0;
    return d;
}

const SyntheticTrace::Trace &synthetic()
{
    static const SyntheticTrace::Trace trace = SyntheticTrace::generate(description());
    return trace;
}

/// The start of the fibre lies 0.3 of a point after the connector starts.
qint32 userOffset()
{
    return synthetic().events.at(0).point * 10 + 3 - frontPanelOffset;
}

double startPoint()
{
    return synthetic().events.at(0).point + 0.3;
}

/// Stored time of a point of the synthetic trace.
qint32 storedTime(double point)
{
    return qint32(std::lround((point - startPoint()) * 10));
}

struct StoredEvent {
    qint32 time;
    qint32 markers[4]; ///< left start, left end, right start, right end
    QByteArray code;
};

/// The maker's events: the connector at the start of the fibre (its left section on the launch
/// cable), the splice and the reflective end, neighbours sharing their sections.
QList<StoredEvent> storedEvents()
{
    const qint32 connector = 0;
    const qint32 splice = storedTime(synthetic().events.at(1).point);
    const qint32 end = storedTime(synthetic().events.at(2).point);
    return {{connector, {-3000, -200, 400, splice - 400}, "1F9999"},
            {splice, {400, splice - 400, splice + 400, end - 400}, "0F9999"},
            {end, {splice + 400, end - 400, end + 200, end + 600}, "1E9999"}};
}

Block genParams()
{
    return {"GenParams", cstr("GenParams") + "EN" + cstr("C1") + cstr("F1") + le16(652) + le16(1550) +
                             cstr("A") + cstr("B") + cstr(" ") + "BC" + le32(userOffset()) + le32(0) +
                             cstr(" ") + cstr(" ")};
}

Block keyEvents()
{
    const QList<StoredEvent> events = storedEvents();
    QByteArray b = cstr("KeyEvents") + le16(events.size());
    for (int i = 0; i < events.size(); ++i) {
        const StoredEvent &e = events.at(i);
        b += le16(i + 1) + le32(e.time) + le16(350) + le16(300) + le32(e.code.startsWith('1') ? -40000 : 0) +
             e.code + "LS";
        for (qint32 marker : e.markers)
            b += le32(marker);
        b += le32(e.time) + cstr("maker");
    }
    b += le32(1200) + le32(0) + le32(events.last().time) + le16(30) + le32(0) + le32(events.last().time);
    return {"KeyEvents", b};
}

QByteArray handBuiltFile()
{
    const QList<int> samples(synthetic().samples.cbegin(), synthetic().samples.cend());
    return assemble({genParams(), supParams(), fxdParams(1, spacing, groupIndex), keyEvents(),
                     dataPts(samples), cksum()});
}

/// A new document read from the hand-built file; the caller owns it.
Sorfile *readHandBuiltFile()
{
    auto *trace = new Sorfile(nullptr, false);
    if (!trace->loadSor(handBuiltFile(), QStringLiteral("/nonexistent/launch.sor"))) {
        delete trace;
        return nullptr;
    }
    return trace;
}

/// Longest run of blue pixels (the event marks' colour) in a column of the image.
int blueRun(const QImage &image, int x)
{
    int longest = 0, run = 0;
    for (int y = 0; y < image.height(); ++y) {
        run = image.pixel(x, y) == qRgb(0, 0, 255) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

/// True when one of the columns x - 1 .. x + 1 holds an event mark (its 20 px upright).
bool markNear(const QImage &image, int x)
{
    for (int c = x - 1; c <= x + 1; ++c)
        if (c >= 0 && c < image.width() && blueRun(image, c) >= 16)
            return true;
    return false;
}

} // namespace

class TestFibreStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowTestEnvironment> env;

private slots:
    void initTestCase() { env = std::make_unique<WindowTestEnvironment>(); }

    void cleanup() { Autoanalysis::setLibraryPath(QString()); }

    void cleanupTestCase() { env.reset(); }

    // --- the rule ------------------------------------------------------------------------------------

    void startOfTheFibre_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("frontPanel");
        QTest::addColumn<int>("dataSpacing");
        QTest::addColumn<int>("points");
        QTest::addColumn<qint64>("time");
        // 10 time units a point at a spacing of 100000.
        QTest::newRow("user and front panel") << 24641 << 2147 << 100000 << 30000 << qint64(26788);
        QTest::newRow("front panel alone") << 0 << 500 << 250173 << 20001 << qint64(500);
        QTest::newRow("no offsets") << 0 << 0 << 100000 << 100 << qint64(0);
        QTest::newRow("on the last point") << 990 << 0 << 100000 << 100 << qint64(990);
        QTest::newRow("beyond the last point") << 991 << 0 << 100000 << 100 << qint64(0);
        QTest::newRow("before point 0") << 100 << -200 << 100000 << 100 << qint64(0);
        QTest::newRow("no usable spacing") << 20 << 0 << 0 << 100 << qint64(0);
        QTest::newRow("no samples") << 20 << 0 << 100000 << 0 << qint64(0);
        const int most = std::numeric_limits<qint32>::max();
        QTest::newRow("sum beyond 32 bits") << most << most << 100000 << 100 << qint64(0);
        // A sum past 32 bits that lies on the trace: kept whole, not wrapped to a negative time.
        QTest::newRow("sum past 32 bits on the trace")
            << 2000000000 << 1000000000 << most << 20000 << qint64(3000000000);
        QTest::newRow("sum below -2^31") << -2000000000 << -1000000000 << most << 20000 << qint64(0);
    }

    void startOfTheFibre()
    {
        QFETCH(int, user);
        QFETCH(int, frontPanel);
        QFETCH(int, dataSpacing);
        QFETCH(int, points);
        QFETCH(qint64, time);
        const FibreStart start(user, frontPanel, dataSpacing, points);
        QCOMPARE(start.time(), time);
        QCOMPARE(start.point(), dataSpacing > 0 ? time * 10000.0 / dataSpacing : 0.0);
        QCOMPARE(start.timeToPoint(-double(time)), 0.0);
    }

    // The CSV distances count from the start of the fibre: negative before it, positive after,
    // whatever the size of the offsets' sum.
    void csvDistancesKeepTheirSignWithLargeOffsets()
    {
        SorGenParams gen;
        SorFxdParams fxd;
        gen.userOffset = 2000000000;
        fxd.frontPanelOffset = 1000000000;
        fxd.dataSpacing = std::numeric_limits<qint32>::max();
        fxd.groupIndex = groupIndex;
        TracePoints levels(20000);
        for (int i = 0; i < levels.size(); ++i)
            levels[i] = quint16(1000 + i % 500);
        const QList<QByteArray> lines = CsvExport::text(gen, fxd, levels, false).split('\n');
        const double startPoint = 3000000000.0 * 10000.0 / fxd.dataSpacing; // 13969.8
        const auto distanceOf = [&lines](int point) { return lines.at(point).split(';').at(0).toDouble(); };
        QVERIFY2(distanceOf(0) < 0, lines.at(0).constData());
        QVERIFY2(distanceOf(int(startPoint)) < 0, lines.at(int(startPoint)).constData());
        QVERIFY2(distanceOf(int(startPoint) + 1) > 0, lines.at(int(startPoint) + 1).constData());
        QVERIFY2(distanceOf(19999) > 0, lines.at(19999).constData());
    }

    void everyTimeComesBackFromItsPosition()
    {
        const FibreStart start(24641, 2147, 100000, 30000);
        for (qint32 t : {0, 1, -1, 2, 5, -26788, -24418, 182809, 209578, 1 << 30,
                         std::numeric_limits<qint32>::max() - 26788})
            QCOMPARE(start.pointToTime(start.timeToPoint(t)), t);
        // Positions between points round to the nearest time; positions that no 32-bit time
        // reaches keep to the range.
        QCOMPARE(start.pointToTime(2678.84), 0);
        QCOMPARE(start.pointToTime(2678.86), 1);
        QCOMPARE(start.pointToTime(1e12), std::numeric_limits<qint32>::max());
        QCOMPARE(start.pointToTime(-1e12), std::numeric_limits<qint32>::min());
        QCOMPARE(start.pointToTime(std::nan("")), 0);
        QCOMPARE(FibreStart().pointToTime(100.0), 0);
    }

    // --- the hand-built file -------------------------------------------------------------------------

    void fileKeepsItsOffsetsAndTimes()
    {
        std::unique_ptr<Sorfile> trace(readHandBuiltFile());
        QVERIFY(trace);
        QCOMPARE(trace->fibreStart().point(), startPoint());
        Sorfile again(nullptr, false);
        QVERIFY(again.loadSor(trace->saveSor(), QStringLiteral("again.sor")));
        QCOMPARE(again.userOffset(), userOffset());
        QCOMPARE(again.fxdParams().frontPanelOffset, frontPanelOffset);
        QCOMPARE(again.acquisitionOffset(), -frontPanelOffset);
        const QList<StoredEvent> stored = storedEvents();
        QCOMPARE(again.eventCount(), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            QCOMPARE(again.eventTime(i), stored.at(i).time);
            for (int m = 0; m < 4; ++m)
                QCOMPARE(again.eventMarker(m, i), stored.at(i).markers[m]);
        }
    }

    void eventMarksStandOnTheirFeatures()
    {
        std::unique_ptr<Sorfile> trace(readHandBuiltFile());
        QVERIFY(trace);
        constexpr int width = 1030, height = 420;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        TracePlotParams params = PlotPainting::params(width, height);
        params.grid = false;
        const SorTracePainter::Result painted = PlotPainting::paint(image, *trace, params);
        const double pixelsPerPoint = 1000.0 / pointCount;
        QCOMPARE(painted.pixelsPerPoint, std::optional<double>(pixelsPerPoint));
        for (int i = 0; i < trace->eventCount(); ++i) {
            const int point = synthetic().events.at(i).point;
            const int x = int(std::lround(pixelsPerPoint * point)) + 30;
            QVERIFY2(markNear(image, x),
                     qPrintable(QStringLiteral("no mark of event %1 at x %2").arg(i).arg(x)));
            // Where the mark stood while the offsets were left out.
            const int stale = int(std::lround(pixelsPerPoint * trace->timeToPoint(trace->eventTime(i)))) + 30;
            QVERIFY2(!markNear(image, stale),
                     qPrintable(QStringLiteral("event %1 at x %2").arg(i).arg(stale)));
        }
    }

    void distanceAxisCountsFromTheStart()
    {
        std::unique_ptr<Sorfile> trace(readHandBuiltFile());
        QVERIFY(trace);
        constexpr int width = 1030, height = 420;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        TracePlotParams params = PlotPainting::params(width, height);
        params.events = false;
        PlotPainting::paint(image, *trace, params);
        // A labelled tick (the only ones that reach 5 px above the bottom) at the start of the
        // fibre, none at the first data point.
        const auto tickNear = [&](double x) {
            for (int c = int(std::floor(x)) - 1; c <= int(std::ceil(x)) + 1; ++c)
                if (qGray(image.pixel(c, height - 5)) < 128)
                    return true;
            return false;
        };
        const double startX = 30 + startPoint() * 1000.0 / pointCount;
        QVERIFY(tickNear(startX));
        QVERIFY(!tickNear(31.5));
    }

    void overlaidTracesShareTheStartOfTheFibre()
    {
        // A trace without a launch cable and one whose fibre starts 0.35 km down its points:
        // whichever is active, the other lies where its own distances put it, its fibre's
        // start on the active one's.
        TraceWindowFixture::Shape shape;
        shape.points = pointCount;
        shape.dataSpacing = spacing;
        shape.groupIndex = groupIndex;
        shape.startLevel = 0; // 0 to 60 dB: both traces in view on either level axis
        shape.fall = 10;
        Sorfile *plain = TraceWindowFixture::makeTrace(shape, QStringLiteral("plain.sor"));
        Sorfile *launch = readHandBuiltFile();
        QVERIFY(launch);
        auto w = TraceWindowFixture::openWindow(launch, startPoint(), startPoint());
        w->addTrace(plain, false, TraceFromFile);
        const double pixelsPerPoint = (TraceWindowFixture::panelWidth - 30.0) / pointCount;
        const double shift = startPoint() * pixelsPerPoint; // px between the two first points

        // The columns where a trace's curve shows, as the window drew it.
        const auto columnsOf = [&](const Sorfile *trace) {
            w->redrawPlot(false);
            const QImage image = w->plotView().plotImage().toImage();
            TraceWindowFixture::keepPicture(image,
                                            QStringLiteral("overlay-%1-active.png").arg(w->windowTitle()));
            const QColor c = w->item(trace)->colour();
            // Drawn at alpha 191 over white.
            const QColor drawn(c.red() * 3 / 4 + 64, c.green() * 3 / 4 + 64, c.blue() * 3 / 4 + 64);
            int first = -1, last = -1;
            for (int x = 30; x < image.width(); ++x) {
                for (int y = 20; y < image.height() - 30; ++y) {
                    const QColor p = image.pixelColor(x, y);
                    if (qAbs(p.red() - drawn.red()) < 24 && qAbs(p.green() - drawn.green()) < 24 &&
                        qAbs(p.blue() - drawn.blue()) < 24) {
                        first = first < 0 ? x : first;
                        last = x;
                        break;
                    }
                }
            }
            return qMakePair(first, last);
        };

        // The launch trace active: the plain one begins at the launch's start of the fibre.
        const auto plainOnLaunch = columnsOf(plain);
        QVERIFY2(qAbs(plainOnLaunch.first - (30 + shift)) <= 2,
                 qPrintable(QString::number(plainOnLaunch.first)));
        QCOMPARE(plainOnLaunch.second, TraceWindowFixture::panelWidth - 1);
        // The plain trace active: the launch trace begins left of the plot and ends shift
        // before the plain one.
        w->setActiveTrace(plain, true);
        const auto launchOnPlain = columnsOf(launch);
        QVERIFY2(launchOnPlain.first <= 32, qPrintable(QString::number(launchOnPlain.first)));
        QVERIFY2(qAbs(launchOnPlain.second - (TraceWindowFixture::panelWidth - 1 - shift)) <= 2,
                 qPrintable(QString::number(launchOnPlain.second)));
        // The cursors keep their distance: on the launch's start of the fibre, they are on the
        // plain trace's first point.
        QVERIFY2(w->cursorText(true).startsWith(QStringLiteral("0 m;")), qPrintable(w->cursorText(true)));
        QVERIFY(qAbs(w->plotView().cursorAPosition()) < 1e-6);
    }

    void tableAndCursorsCountFromTheStart()
    {
        Sorfile *trace = readHandBuiltFile();
        QVERIFY(trace);
        const double splicePoint = trace->eventTimeToPoint(trace->eventTime(1));
        auto w = TraceWindowFixture::openWindow(trace, startPoint(), 0.0);
        auto *table = w->findChild<QTableWidget *>("eventTable");
        QCOMPARE(table->rowCount(), 3);
        // The first event lies on the start: no second distance in brackets.
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0"));
        const double spliceKm = trace->timeToDistance(trace->eventTime(1)) / 1000.0;
        QCOMPARE(table->item(1, 1)->text(), QString::number(spliceKm, 'g', 6));
        QVERIFY(std::abs(spliceKm - 0.45) < 0.002); // 0.8 km down the trace, 0.45 km past the start
        QVERIFY(std::abs(trace->distanceFromStart(splicePoint) / 1000.0 - spliceKm) < 1e-9);
        // The plot's label gives the table's distance with the table's digits, in metres.
        const QString tableKm = table->item(1, 1)->text();
        const int kmDecimals = tableKm.size() - tableKm.indexOf(QLatin1Char('.')) - 1;
        const QString labelMetres =
            QString::number(tableKm.toDouble() * 1000.0, 'f', qMax(0, kmDecimals - 3)) + QStringLiteral(" m");
        bool labelled = false;
        for (const DrawnLabel &label : w->drawnLabels())
            labelled = labelled || label.lines.contains(labelMetres);
        QStringList drawn;
        for (const DrawnLabel &label : w->drawnLabels())
            drawn << label.lines;
        QVERIFY2(labelled,
                 qPrintable(labelMetres + QStringLiteral(" not in ") + drawn.join(QStringLiteral(", "))));
        // Cursor A on the start of the fibre, cursor B on the front panel.
        QVERIFY2(w->cursorText(true).startsWith(QStringLiteral("0 m;")), qPrintable(w->cursorText(true)));
        QVERIFY2(w->cursorText(false).startsWith(QStringLiteral("-350.")), qPrintable(w->cursorText(false)));
    }

    void editorStoresTheTimesItWasGiven()
    {
        Sorfile *trace = readHandBuiltFile();
        QVERIFY(trace);
        auto w = TraceWindowFixture::openWindow(trace, 100.0, 5800.0);
        auto *table = w->findChild<QTableWidget *>("eventTable");
        const QList<StoredEvent> stored = storedEvents();
        for (int row = 0; row < stored.size(); ++row) {
            table->selectRow(row);
            w->editSelectedEvent();
            QVERIFY(w->isEditingEvent());
            // The five-point markers stand on the event and its sections.
            const FivePointMarkers::Markers m = w->fivePointMarkers();
            QCOMPARE(m.centre, trace->eventTimeToPoint(stored.at(row).time));
            QCOMPARE(m.leftEnd, trace->eventTimeToPoint(stored.at(row).markers[1]));
            QCOMPARE(m.rightStart, trace->eventTimeToPoint(stored.at(row).markers[2]));
            w->on_bOkEvent_clicked();
            QVERIFY(!w->isEditingEvent());
            for (int i = 0; i < stored.size(); ++i) {
                QCOMPARE(trace->eventTime(i), stored.at(i).time);
                for (int k = 0; k < 4; ++k)
                    QCOMPARE(trace->eventMarker(k, i), stored.at(i).markers[k]);
                QCOMPARE(trace->eventMarker(4, i), stored.at(i).time);
            }
        }
    }

    void searchStoresFromTheStart()
    {
        std::unique_ptr<Sorfile> trace(readHandBuiltFile());
        QVERIFY(trace);
        Autoanalysis::setLibraryPath(TestPaths::besideTest(QStringLiteral("libAnalysis.so")));
        Autoanalysis bridge(trace.get());
        KeyEventList found;
        qint32 e2e = 0, first = -1, last = 0, zero = -1, last2 = 0;
        quint16 orl = 0;
        QCOMPARE(bridge.run(found, e2e, first, last, zero, last2, orl), 3);
        // The launch on the start of the fibre; nothing on the launch cable or at the panel.
        QCOMPARE(found.at(0).time, 0);
        QCOMPARE(found.at(0).markers[4], 0);
        QCOMPARE(first, 0);
        QCOMPARE(zero, 0);
        const int pulse = *TraceMath::pulseLengthInPoints(30, spacing);
        for (int i = 1; i < 3; ++i) {
            const qint32 expected = storedTime(synthetic().events.at(i).point);
            QVERIFY2(std::abs(found.at(i).time - expected) <= pulse * 10,
                     qPrintable(QStringLiteral("event %1 at %2, expected %3")
                                    .arg(i)
                                    .arg(found.at(i).time)
                                    .arg(expected)));
            QCOMPARE(found.at(i).markers[4], found.at(i).time);
        }
        QCOMPARE(last, found.at(2).time);
        QVERIFY(found.at(2).code.startsWith(QLatin1String("1E")));
    }

    void batchAnalysisStoresFromTheStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("launch.sor"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(handBuiltFile());
        file.close();
        Autoanalysis::setLibraryPath(TestPaths::besideTest(QStringLiteral("libAnalysis.so")));
        const BatchAnalysis::FileResult result = BatchAnalysis::analyseFile(path, std::nullopt);
        QCOMPARE(int(result.outcome), int(BatchAnalysis::Outcome::Rewritten));
        Sorfile rewritten(nullptr, false);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(rewritten.loadSor(file.readAll(), path));
        QCOMPARE(rewritten.eventCount(), 3);
        QCOMPARE(rewritten.eventTime(0), 0);
        QCOMPARE(rewritten.userOffset(), userOffset());
        const qint32 end = storedTime(synthetic().events.at(2).point);
        QVERIFY(std::abs(rewritten.eventTime(2) - end) <= 150);
    }
};

QTEST_MAIN(TestFibreStart)
#include "tst_fibrestart.moc"
