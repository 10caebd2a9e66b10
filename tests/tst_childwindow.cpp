/*
 * Drives a trace window with made-up traces and synthetic input, then checks zoom, scroll, cursor
 * and map state against numbers worked out by hand and, where drawing matters, against pixels of a
 * grabbed picture. makeTrace builds a trace from a TraceShape, openWindow puts it into a shown
 * window of fixed size, and sendMouse and sendWheel deliver input at once. The view's state is
 * read through plotView(), while scroll bars, panels and labels are found by object name, so a
 * test can compare the two sides. The tests on corpus files skip themselves when there are none.
 */
#include <QtTest>

#include "document/PrintItem.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "plotting/CursorMarker.h"
#include "support/FileBytes.h"
#include "support/TestPaths.h"
#include "support/TraceWindowFixture.h"
#include "support/WindowTestEnvironment.h"
#include "windows/ChildWindow.h"
#include "windows/GraphicPanel.h"
#include "windows/InfoBox.h"
#include "windows/SorTraceItem.h"
#include "windows/TraceItem.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

namespace
{

using TraceWindowFixture::eventAt;
using TraceWindowFixture::keepPicture;

// Tests with fixed pixel positions, such as a hover at x = 500 or a drag from (130, 70), rely on
// this size: in a much smaller window those points would fall outside the plot.
constexpr int windowWidth = 1000;
constexpr int windowHeight = 700;

struct TraceShape {
    // The number of points also sets the largest horizontal zoom the tests expect, a tenth of it:
    // 2000 points allow 200, 20000 allow 2000.
    int points = 20000;
    qint32 dataSpacing = 50000; ///< 100 ps per 10000 points: about 1 m per point
    qint32 groupIndex = 146800;
    int startLevel = 2000; ///< 0.001 dB
    // 0 leaves only the wiggle. Long traces need that, because samples have 16 bits: 2000 + 250000
    // would not fit below 65536, while the default trace ends near 22000.
    int fallPerPoint = 1;  ///< 0.001 dB per point
};

/// A falling trace with a wiggle, so that every pixel column has some height.
Sorfile *makeTrace(const TraceShape &shape, const QString &name = QStringLiteral("a.sor"),
                   bool measurement = false)
{
    auto *trace = new Sorfile(nullptr, measurement);
    SorFxdParams fxd = trace->fxdParams();
    fxd.dataSpacing = shape.dataSpacing;
    fxd.groupIndex = shape.groupIndex;
    fxd.pulseWidth = 100;
    trace->setFxdParams(fxd);
    TracePoints samples(shape.points);
    // The wiggle repeats every 7 points in steps of 40, so point 1000 of the default trace gets
    // 2000 + 1000 + 6 x 40 = 3240. A test that expects an exact level has to count it in.
    for (int i = 0; i < shape.points; ++i)
        samples[i] = quint16(shape.startLevel + shape.fallPerPoint * i + (i % 7) * 40);
    trace->setSamples(samples);
    // The last part of the path is what the window title and the info box show, so a test can tell
    // its traces apart by it.
    trace->setFilePath(QStringLiteral("/nonexistent/") + name);
    return trace;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
{
    // The button state describes the moment after the event: a release no longer holds the button,
    // while a press or a drag move does. A move sent with the default button is a plain hover.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent returns after the widget has handled the event, so the caller can check the result
    // on the next line without running the event loop.
    QCoreApplication::sendEvent(widget, &event);
}

void sendWheel(QWidget *widget, QPoint pos, bool up)
{
    // 120 is one notch of an ordinary wheel, in eighths of a degree; positive means away from the
    // user.
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

QColor boxColour(Sorfile *trace)
{
    return TraceWindowFixture::infoBoxOf(trace)->findChild<QPushButton *>("bColor")->palette().color(
        QPalette::Button);
}

/// Left edge of the view as a fraction of the whole (zoomed) plot.
double viewStart(int scroll, int extent, double zoom)
{
    // The scroll position counts pixels of the zoomed plot, so the full width is extent x zoom.
    // With an extent of 900 at zoom 4, a scroll of 450 gives 450 / 3600 = 0.125.
    return scroll / (extent * zoom);
}

bool isRed(QRgb pixel)
{
    // Limits instead of an exact colour, so a line softened by antialiasing or blended with what
    // lies below it still counts.
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

bool loadSorFile(Sorfile &trace, const QString &path)
{
    QFile file(path);
    // False both for a file that cannot be opened and for one the reader rejects; callers pass
    // over the two alike.
    return file.open(QIODevice::ReadOnly) && trace.loadSor(file.readAll(), path);
}

QStringList corpusSorFiles()
{
    const QString dir = TestPaths::corpusDir();
    // An empty result makes the corpus tests skip instead of fail.
    if (dir.isEmpty())
        return {};
    QStringList files;
    // Sorted by name, so a test that takes the first readable files takes the same ones on each
    // run.
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.sor")}, QDir::Files, QDir::Name))
        files << QDir(dir).filePath(name);
    return files;
}

} // namespace

class TestChildWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowTestEnvironment> env;

    /// A shown window of the test size with one trace.
    std::unique_ptr<ChildWindow> openWindow(Sorfile *first, ProgramSettings *settings = nullptr)
    {
        // The order matters: size and show first, then the trace, then the pending events. Only
        // after those has the layout settled, and the plot sizes that the tests divide by are the
        // final ones.
        auto window = std::make_unique<ChildWindow>(settings);
        window->resize(windowWidth, windowHeight);
        window->show();
        if (first)
            window->setFirstTrace(first);
        QCoreApplication::processEvents();
        return window;
    }

    // These lookups go by object name and return null when nothing has it, so renaming a widget in
    // the window breaks the tests at run time, not at compile time.
    GraphicPanel *plot(ChildWindow &w) { return w.findChild<GraphicPanel *>("graphP"); }
    GraphicPanel *map(ChildWindow &w) { return w.findChild<GraphicPanel *>("mapGraph"); }
    QScrollBar *bar(ChildWindow &w, const char *name) { return w.findChild<QScrollBar *>(name); }

private slots:
    void initTestCase() { env = std::make_unique<WindowTestEnvironment>(); }

    void cleanupTestCase() { env.reset(); }

    // --- traces, colours, boxes ---------------------------------------------------------------

    void coloursAndBoxOrder_data()
    {
        // One entry per trace in the order of adding: 0 is a file, 1 the measurement, 2 the second
        // trace.
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<QList<int>>("boxOrder"); ///< trace indices from the top of the side panel

        // A file's colour follows its position among all traces, not among the files: the second
        // one gets palette entry 1, the third entry 2.
        QTest::newRow("files") << QList<int>{0, 0, 0}
                               << QList<QColor>{Qt::blue, QColor(150, 75, 0), Qt::yellow}
                               << QList<int>{0, 1, 2};
        QTest::newRow("measurement, then a file")
            << QList<int>{1, 0} << QList<QColor>{Qt::black, QColor(150, 75, 0)} << QList<int>{0, 1};
        // The file at index 3 gets palette entry 3, dark red, although it is only the second file.
        // The boxes are ordered by role instead: measurement, second trace, then the files in the
        // order they were added.
        QTest::newRow("file, measurement, second, file")
            << QList<int>{0, 1, 2, 0} << QList<QColor>{Qt::blue, Qt::black, Qt::green, Qt::darkRed}
            << QList<int>{1, 2, 0, 3};
        // Twelve traces pass the ten colours: the palette wraps.
        QList<int> many{1, 2};
        QList<QColor> manyColours{Qt::black, Qt::green};
        QList<int> manyOrder{0, 1};
        const QList<QColor> palette{
            Qt::blue, QColor(150, 75, 0), Qt::yellow, Qt::darkRed,           Qt::lightGray,
            Qt::gray, Qt::magenta,        Qt::cyan,   QColor(255, 203, 219), Qt::darkCyan};
        // The first two traces have fixed colours but still use up indices 0 and 1. Files 2 to 9
        // take palette entries 2 to 9, and files 10 and 11 start again with blue and brown.
        for (int k = 2; k < 12; ++k) {
            many << 0;
            manyColours << palette.at(k % 10);
            manyOrder << k;
        }
        QTest::newRow("measurement, second and ten files") << many << manyColours << manyOrder;
    }

    void coloursAndBoxOrder()
    {
        QFETCH(QList<int>, roles);
        QFETCH(QList<QColor>, colours);
        QFETCH(QList<int>, boxOrder);
        ChildWindow w(nullptr);
        QList<Sorfile *> traces;
        for (int k = 0; k < roles.size(); ++k) {
            traces << makeTrace(TraceShape(), QStringLiteral("t%1.sor").arg(k), roles.at(k) == 1);
            // The first trace is given without a role, so whether it is a measurement must come
            // from the trace itself, through the flag passed to makeTrace above.
            if (k == 0)
                w.setFirstTrace(traces.last());
            else
                w.addTrace(traces.last(), false, TraceRole(roles.at(k)));
        }
        // The info boxes sit in a layout nested as the first item of the side panel's own layout.
        // A widget or stretch put before it would make the cast, and so the next check, fail.
        auto *layout =
            qobject_cast<QVBoxLayout *>(w.findChild<QWidget *>("saWidget")->layout()->itemAt(0)->layout());
        QVERIFY(layout);
        QCOMPARE(layout->count(), traces.size());
        for (int k = 0; k < traces.size(); ++k) {
            // The colour is held in two places, the plot's item and the button in the info box;
            // both must agree with the table.
            QCOMPARE(w.item(traces.at(k))->colour(), colours.at(k));
            QCOMPARE(boxColour(traces.at(k)), colours.at(k));
            QCOMPARE(layout->itemAt(k)->widget(), TraceWindowFixture::infoBoxOf(traces.at(boxOrder.at(k))));
        }
        // Measurement and second traces are left out of this count, so it equals the number of
        // zeros in the roles.
        QCOMPARE(w.actionStates().fileTraceCount, roles.count(0));
    }

    void activeTraceKeepsCursorDistancesAndZoom()
    {
        // The second trace has points twice as long, covers 1.5 times the distance and spans
        // 1.5 times the levels.
        TraceShape longer;
        // 15000 points of double spacing cover as much as 30000 of the first trace's 20000 points,
        // hence the factor 1.5 that the zoom must take up.
        longer.points = 15000;
        longer.dataSpacing = 100000;
        longer.fallPerPoint = 2;
        Sorfile *first = makeTrace(TraceShape());
        Sorfile *second = makeTrace(longer, "b.sor");
        first->setCursorTimes(first->pointToTime(4000), first->pointToTime(9000));
        auto w = openWindow(first);
        w->addTrace(second, false, TraceFromFile);
        w->plotView().zoomX(true);
        w->plotView().zoomX(true);
        w->plotView().zoomY(true);
        // The scale is taken before the switch, as level span divided by the height of the zoomed
        // plot. It is this quotient that must survive, not the zoom factor.
        const double dBPerPixel = (first->maxLevel() - first->minLevel()) /
                                  (w->plotView().plotHeightPx() * w->plotView().zoomFactorY());
        const double metresA = first->pointToDistance(w->plotView().cursorAPosition());
        const double metresB = first->pointToDistance(w->plotView().cursorBPosition());
        const double metresPerPixel = first->pointToDistance(first->pointCount()) /
                                      (w->plotView().plotWidthPx() * w->plotView().zoomFactorX());
        const int scroll = w->plotView().scrollX();

        // From here the view counts points of the second trace, so each comparison goes through
        // distances, levels or pixels, which mean the same for both.
        w->setActiveTrace(second, true);
        QCOMPARE(w->activeTraceDocument(), second);
        QCOMPARE(w->windowTitle(), QStringLiteral("b.sor"));
        QVERIFY(TraceWindowFixture::infoBoxOf(second)->isReference());
        QVERIFY(!TraceWindowFixture::infoBoxOf(first)->isReference());
        // Cursor A stood at point 4000 of the first trace, which is the distance of point 2000 of
        // the second: the distance stays and the point number changes.
        QVERIFY(qAbs(second->pointToDistance(w->plotView().cursorAPosition()) - metresA) < 1e-6);
        QVERIFY(qAbs(second->pointToDistance(w->plotView().cursorBPosition()) - metresB) < 1e-6);
        const double after = second->pointToDistance(second->pointCount()) /
                             (w->plotView().plotWidthPx() * w->plotView().zoomFactorX());
        QVERIFY(qAbs(after - metresPerPixel) < 1e-9);
        // With the same distance per pixel and the same origin, the scroll position in pixels
        // needs no change.
        QCOMPARE(w->plotView().scrollX(), scroll);
        // Two zoom steps gave 4; the new trace is 1.5 times as long, so the same distance per
        // pixel needs 4 x 1.5 = 6.
        QCOMPARE(w->plotView().zoomFactorX(), 6.0);
        // The wiggle keeps the two level spans from being exactly 1.5 to 1, so the vertical scale
        // is compared as dB per pixel within a tolerance and not as a round zoom factor.
        const double dBAfter = (second->maxLevel() - second->minLevel()) /
                               (w->plotView().plotHeightPx() * w->plotView().zoomFactorY());
        QVERIFY(qAbs(dBAfter - dBPerPixel) < 1e-9);
        QCOMPARE(w->plotView().scrollMaxX(), bar(*w, "hScrollBar")->maximum());
        // The cursors' read-outs follow the new trace.
        QCOMPARE(w->findChild<QLabel *>("cursorAText")->text(), w->cursorText(true));
    }

    void activeTraceCancelsZoomBeyondItsLimits()
    {
        TraceShape small;
        small.points = 200; // largest horizontal zoom 20
        TraceShape big;
        big.points = 20000;
        // 20000 points of spacing 5000 against 200 points of spacing 50000: 100 million to 10
        // million, ten to one.
        big.dataSpacing = 5000; // a tenth of the length of the first trace
        Sorfile *first = makeTrace(big);
        Sorfile *second = makeTrace(small, "b.sor");
        first->setCursorTimes(0, first->pointToTime(15000));
        auto w = openWindow(first);
        w->addTrace(second, false, TraceFromFile);
        w->plotView().zoomX(true);
        w->plotView().zoomX(true);
        w->plotView().zoomX(true);
        QCOMPARE(w->plotView().zoomFactorX(), 8.0);
        w->setActiveTrace(second, true);
        // Carried over, the zoom would be 8 x 0.1 = 0.8, less than the whole trace. The zoom is
        // then cancelled on both axes and the scroll goes back to 0, rather than the factor being
        // raised to 1 on one axis.
        QCOMPARE(w->plotView().zoomFactorX(), 1.0);
        QCOMPARE(w->plotView().zoomFactorY(), 1.0);
        QCOMPARE(w->plotView().scrollX(), 0);
        QVERIFY(bar(*w, "hScrollBar")->isHidden());
        // Cursor B lay beyond the shorter trace's last point: it goes to 0.
        QCOMPARE(w->plotView().cursorBPosition(), 0.0);
    }

    void flatTraceKeepsZoomFinite()
    {
        // A flat trace paints against 0..20 dB: switching to it never gives a NaN zoom.
        TraceShape flat;
        flat.fallPerPoint = 0;
        Sorfile *first = makeTrace(TraceShape());
        Sorfile *second = makeTrace(flat, "flat.sor");
        auto w = openWindow(first);
        w->addTrace(second, false, TraceFromFile);
        w->plotView().zoomY(true);
        w->setActiveTrace(second, true);
        // A check against 1.0 alone would let infinity through, so finiteness is tested on its
        // own.
        QVERIFY(std::isfinite(w->plotView().zoomFactorY()));
        QVERIFY(w->plotView().zoomFactorY() >= 1.0);
        // The way back uses the ratio of the two level spans the other way round, so both
        // directions are covered.
        w->setActiveTrace(first, true);
        QVERIFY(std::isfinite(w->plotView().zoomFactorY()));
    }

    // --- stored cursors -----------------------------------------------------------------------------

    void storedCursorsKeepTheirExactPositions_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<qint32>("timeA");
        QTest::addColumn<qint32>("timeB");
        QTest::addColumn<bool>("shown");
        // Far more points than pixels, and a window whose panel has no size yet.
        QTest::newRow("below 1 px per point") << 250000 << qint32(123457) << qint32(987653) << true;
        // The window is not shown before the trace is set, so positions cannot depend on a plot
        // width.
        QTest::newRow("no panel size yet") << 20000 << qint32(33333) << qint32(77777) << false;
    }

    void storedCursorsKeepTheirExactPositions()
    {
        QFETCH(int, points);
        QFETCH(qint32, timeA);
        QFETCH(qint32, timeB);
        QFETCH(bool, shown);
        TraceShape shape;
        shape.points = points;
        // At this length a falling trace would run out of the 16-bit range.
        shape.fallPerPoint = 0;
        Sorfile *trace = makeTrace(shape);
        trace->setCursorTimes(timeA, timeB);
        ChildWindow w(nullptr);
        if (shown) {
            w.resize(windowWidth, windowHeight);
            w.show();
            QCoreApplication::processEvents();
        }
        w.setFirstTrace(trace);
        QVERIFY(std::isfinite(w.plotView().cursorAPosition()));
        QCOMPARE(w.plotView().cursorAPosition(), trace->timeToPoint(timeA));
        QCOMPARE(w.plotView().cursorBPosition(), trace->timeToPoint(timeB));
        // The times are wiped first; otherwise a store that wrote nothing would leave the old
        // values and pass.
        trace->setCursorTimes(0, 0);
        // The times must come back to the exact integer, so the window has to keep cursor
        // positions as fractions of a point and not as whole points or pixels.
        w.storeCursorsInTrace(trace);
        QCOMPARE(trace->cursorATime(), timeA);
        QCOMPARE(trace->cursorBTime(), timeB);
    }

    // --- zoom ----------------------------------------------------------------------------------------

    void zoomCommands_data()
    {
        QTest::addColumn<QString>("steps"); ///< i/o: zoom in/out X, I/O: Y, c: cancel
        QTest::addColumn<double>("zoomX");
        QTest::addColumn<double>("zoomY");
        QTest::addColumn<bool>("barX");
        QTest::addColumn<bool>("barY");
        QTest::newRow("in X") << "i" << 2.0 << 1.0 << true << false;
        QTest::newRow("in, in, out X") << "iio" << 2.0 << 1.0 << true << false;
        QTest::newRow("in, out X") << "io" << 1.0 << 1.0 << false << false;
        // Zooming out at 1 changes nothing; 1 is the lower limit on both axes.
        QTest::newRow("out at 1") << "oO" << 1.0 << 1.0 << false << false;
        QTest::newRow("in Y") << "II" << 1.0 << 4.0 << false << true;
        // 2000 points: the largest horizontal zoom is 200, reached exactly and then kept.
        QTest::newRow("capped X") << "iiiiiiiiii" << 200.0 << 1.0 << true << false;
        // Five steps reach 32, and the other two must not go past it. The vertical limit does not
        // depend on the number of points as the horizontal one does.
        QTest::newRow("capped Y") << "IIIIIII" << 1.0 << 32.0 << false << true;
        QTest::newRow("cancel") << "iiIc" << 1.0 << 1.0 << false << false;
    }

    void zoomCommands()
    {
        QFETCH(QString, steps);
        QFETCH(double, zoomX);
        QFETCH(double, zoomY);
        QFETCH(bool, barX);
        QFETCH(bool, barY);
        TraceShape shape;
        shape.points = 2000;
        auto w = openWindow(makeTrace(shape));
        // One window lives through all steps, so each starts from the zoom and scroll left by the
        // one before.
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 'i':
                w->plotView().zoomX(true);
                break;
            case 'o':
                w->plotView().zoomX(false);
                break;
            case 'I':
                w->plotView().zoomY(true);
                break;
            case 'O':
                w->plotView().zoomY(false);
                break;
            case 'c':
                w->plotView().cancelZoom(true);
                break;
            }
            // Checked after each step and not just at the end, since a scroll outside its range
            // could be put right by a later step.
            QVERIFY(w->plotView().scrollX() >= 0 && w->plotView().scrollX() <= w->plotView().scrollMaxX());
            QVERIFY(w->plotView().scrollY() >= 0 && w->plotView().scrollY() <= w->plotView().scrollMaxY());
        }
        QCOMPARE(w->plotView().zoomFactorX(), zoomX);
        QCOMPARE(w->plotView().zoomFactorY(), zoomY);
        // isHidden() tells whether the bar itself was hidden. A bar is shown for its own axis
        // only, so zooming in Y leaves the horizontal one hidden.
        QCOMPARE(!bar(*w, "hScrollBar")->isHidden(), barX);
        QCOMPARE(!bar(*w, "vScrollBar")->isHidden(), barY);
        QCOMPARE(bar(*w, "hScrollBar")->maximum(), w->plotView().scrollMaxX());
        QCOMPARE(bar(*w, "hScrollBar")->value(), w->plotView().scrollX());
        // The map shows while either axis is zoomed.
        QCOMPARE(!w->findChild<QWidget *>("mapWidget")->isHidden(), barX || barY);
        // The button that opens the map and the map itself take turns: one is hidden while the
        // other is shown.
        QCOMPARE(w->findChild<QWidget *>("bShowMap")->isHidden(), barX || barY);
        const ZoomStates states = w->plotView().zoomStates();
        QCOMPARE(states.outX, zoomX > 1.0);
        // The zoom-in command goes off when the limit for 2000 points is reached, while zoom-out
        // goes off at 1.
        QCOMPARE(states.inX, zoomX < 200.0);
    }

    void zoomKeepsTheActiveCursorInPlace()
    {
        Sorfile *trace = makeTrace(TraceShape());
        trace->setCursorTimes(trace->pointToTime(1000), trace->pointToTime(7000));
        auto w = openWindow(trace);
        // The mouse has not been over the plot, so the zoom is centred on the active cursor, which
        // is B in a new window.
        const int before = w->plotView().markerPixel(MarkerCursorB);
        w->plotView().zoomX(true);
        // Position and scroll are both rounded to whole pixels, which allows a shift of one.
        QVERIFY(qAbs(w->plotView().markerPixel(MarkerCursorB) - before) <= 1);
        w->plotView().zoomX(true);
        QVERIFY(qAbs(w->plotView().markerPixel(MarkerCursorB) - before) <= 1);
    }

    void zoomAroundAnAnchorOffScreen()
    {
        Sorfile *trace = makeTrace(TraceShape());
        // One cursor near each end, so that at zoom 4 either can be put outside the view on its
        // own side.
        trace->setCursorTimes(trace->pointToTime(200), trace->pointToTime(19900));
        auto w = openWindow(trace);
        w->plotView().zoomX(true);
        w->plotView().zoomX(true);
        // Scroll to the start: cursor B lies far right of the panel.
        bar(*w, "hScrollBar")->setValue(0);
        QVERIFY(w->plotView().markerPixel(MarkerCursorB) > w->width());
        w->plotView().zoomX(true);
        QVERIFY(w->plotView().scrollX() >= 0 && w->plotView().scrollX() <= w->plotView().scrollMaxX());
        QCOMPARE(w->plotView().zoomFactorX(), 8.0);
        w->plotView().zoomX(false);
        QVERIFY(w->plotView().scrollX() >= 0 && w->plotView().scrollX() <= w->plotView().scrollMaxX());
        // Cursor A, left of the view, as the anchor.
        bar(*w, "hScrollBar")->setValue(w->plotView().scrollMaxX());
        // W makes cursor A the active one, and with it the anchor of the next zoom.
        w->handleKey(Qt::Key_W, 0);
        QVERIFY(w->plotView().markerPixel(MarkerCursorA) < 0);
        // Here the range check has work to do. With W as the plot width, A lies at 0.04 W in the
        // plot at zoom 4 and the scroll is 3 W. Keeping A at its pixel at zoom 2 would need a
        // scroll of 0.02 W + 2.96 W = 2.98 W, while the largest is W.
        w->plotView().zoomX(false);
        QCOMPARE(w->plotView().zoomFactorX(), 2.0);
        QVERIFY(w->plotView().scrollX() >= 0 && w->plotView().scrollX() <= w->plotView().scrollMaxX());
    }

    void wheelZoomsAroundTheMouse()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        GraphicPanel *panel = plot(*w);
        const QPoint mouse(400, 200);
        sendMouse(panel, QEvent::MouseMove, mouse);
        // The plot starts 30 px from the panel's left edge, so the mouse is over plot pixel 370
        // while nothing is scrolled. After the zoom by 2 that place is at 740, and the scroll must
        // be 370 to keep it under the mouse; dividing by 2 leads back to 370.
        const double under = 400 - 30 + w->plotView().scrollX();
        sendWheel(panel, mouse, true);
        QCOMPARE(w->plotView().zoomFactorX(), 2.0);
        QCOMPARE(w->plotView().zoomFactorY(), 2.0);
        // The point under the mouse stays under it.
        QVERIFY(qAbs((400 - 30 + w->plotView().scrollX()) / 2.0 - under) <= 1.0);
        sendWheel(panel, mouse, false);
        QCOMPARE(w->plotView().zoomFactorX(), 1.0);
        QCOMPARE(w->plotView().zoomFactorY(), 1.0);
    }

    void areaZoomByDrag_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // A negative value means that the row does not fix the factor. The drag is then held only
        // to the range checks at the end.
        QTest::addColumn<double>("zoomX");
        QTest::addColumn<double>("zoomY");
        // The panel is 1000 - 2 x 1 frame wide minus the vertical bar: read the extents from the window.
        QTest::newRow("quarter") << QPoint(130, 70) << QPoint(0, 0) << 4.0 << 4.0;
        // A drag without width asks for an infinite zoom; it ends at the limit of 20000 / 10 =
        // 2000. Its height is left open.
        QTest::newRow("zero width") << QPoint(300, 100) << QPoint(300, 300) << 2000.0 << -1.0;
        QTest::newRow("leaves the panel") << QPoint(500, 100) << QPoint(5000, -300) << -1.0 << -1.0;
    }

    void areaZoomByDrag()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(double, zoomX);
        QFETCH(double, zoomY);
        auto w = openWindow(makeTrace(TraceShape()));
        GraphicPanel *panel = plot(*w);
        const int pw = w->plotView().plotWidthPx();
        const int ph = w->plotView().plotHeightPx();
        // The origin stands for an end point that can be worked out only when the window exists
        // and its plot size is known.
        if (to == QPoint(0, 0)) // a quarter of the plot in each direction
            to = from + QPoint(pw / 4, ph / 4);
        QVERIFY(w->plotView().toggleAreaZoom());
        // Created after the zoom was armed, so the one signal counted is the one that the drag
        // sends when it uses the zoom up. Its seventh argument must then be false.
        QSignalSpy icons(w.get(), &ChildWindow::SetAreaScaleIconsSignal);
        sendMouse(panel, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(panel, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        sendMouse(panel, QEvent::MouseButtonRelease, to, Qt::LeftButton);
        QVERIFY(!w->plotView().isAreaZoomArmed());
        QCOMPARE(icons.count(), 1);
        QVERIFY(!icons.first().at(6).toBool());
        // One per cent leaves room for the whole-pixel quarter: a width of 963 gives a drag of 240
        // px and a zoom of about 4.01.
        if (zoomX > 0)
            QVERIFY(qAbs(w->plotView().zoomFactorX() - zoomX) < 0.01 * zoomX);
        if (zoomY > 0)
            QVERIFY(qAbs(w->plotView().zoomFactorY() - zoomY) < 0.01 * zoomY);
        // Whatever the drag, the view stays inside the zoomed plot.
        QVERIFY(std::isfinite(w->plotView().zoomFactorX()) && w->plotView().zoomFactorX() >= 1.0);
        QVERIFY(w->plotView().scrollX() >= 0 && w->plotView().scrollX() <= w->plotView().scrollMaxX());
        QVERIFY(w->plotView().scrollY() >= 0 && w->plotView().scrollY() <= w->plotView().scrollMaxY());
        if (zoomX < 0 && zoomY < 0) {
            QVERIFY(w->plotView().zoomFactorX() > 1.0);
            // Clamped to the panel's right edge: the view shows the end of the trace.
            QVERIFY(w->plotView().scrollX() >= w->plotView().scrollMaxX() - 1);
        }
    }

    void zoomJustAboveOneHasNoRoomToScroll()
    {
        // A second trace one point longer: carried over, the zoom is just above 1 and the
        // largest scroll is 0.
        TraceShape longer;
        // The zoom becomes 20001 / 20000 = 1.00005. On a plot of some 900 px that adds 0.05 px,
        // which leaves no whole pixel to scroll.
        longer.points = TraceShape().points + 1;
        auto w = openWindow(makeTrace(TraceShape()));
        Sorfile *second = makeTrace(longer, "b.sor");
        w->addTrace(second, false, TraceFromFile);
        w->setActiveTrace(second, true);
        QVERIFY(w->plotView().zoomFactorX() > 1.0 && w->plotView().zoomFactorX() < 1.001);
        QCOMPARE(w->plotView().scrollMaxX(), 0);
        // From here each action that works with the scroll range is tried while that range is 0: a
        // new size, a press in the map and the arrow keys. None may divide by it or move the view.
        w->resize(900, 650);
        QCoreApplication::processEvents();
        QCOMPARE(w->plotView().scrollMaxX(), 0);
        sendMouse(map(*w), QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
        sendMouse(map(*w), QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton);
        QTest::keyClick(w.get(), Qt::Key_Right);
        QTest::keyClick(w.get(), Qt::Key_Left);
        QCOMPARE(w->plotView().scrollX(), 0);
        const MapRect frame = w->plotView().mapViewRect();
        QCOMPARE(frame.left, 0);
        // The map is 120 px wide and the view covers almost all of it, so the frame ends at 119 or
        // up to two pixels before.
        QVERIFY(frame.right >= 117 && frame.right <= 119);
    }

    // --- scrolling and the map ----------------------------------------------------------------------

    void mapAndScrollAgree()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        w->plotView().zoomX(true);
        w->plotView().zoomX(true);
        w->plotView().zoomY(true);
        QScrollBar *h = bar(*w, "hScrollBar");
        QScrollBar *v = bar(*w, "vScrollBar");
        // The bars run in opposite directions, so an exchange of the two axes would not go
        // unnoticed.
        for (int step = 0; step <= 4; ++step) {
            h->setValue(h->maximum() * step / 4);
            v->setValue(v->maximum() * (4 - step) / 4);
            const MapRect frame = w->plotView().mapViewRect();
            const double expectedLeft =
                viewStart(w->plotView().scrollX(), w->plotView().plotWidthPx(), w->plotView().zoomFactorX()) *
                120;
            const double expectedTop = viewStart(w->plotView().scrollY(), w->plotView().plotHeightPx(),
                                                 w->plotView().zoomFactorY()) *
                                       120;
            QVERIFY2(qAbs(frame.left - expectedLeft) <= 1.0, qPrintable(QString::number(frame.left)));
            QVERIFY2(qAbs(frame.top - expectedTop) <= 1.0, qPrintable(QString::number(frame.top)));
            // The frame's edges are both part of it, hence the + 1. At zoom 4 the view is 120 / 4
            // = 30 px wide in the map, and at zoom 2 it is 60 px high.
            QCOMPARE(frame.right - frame.left + 1, 30);
            QCOMPARE(frame.bottom - frame.top + 1, 60);
        }
        // A press in the map centres the view on it; the scroll bars follow.
        GraphicPanel *mapPanel = map(*w);
        // This point leaves room for half a frame on each side, 15 px across and 30 px down, so no
        // edge of the map gets in the way of the centring.
        sendMouse(mapPanel, QEvent::MouseButtonPress, QPoint(30, 60), Qt::LeftButton);
        sendMouse(mapPanel, QEvent::MouseButtonRelease, QPoint(30, 60), Qt::LeftButton);
        const MapRect frame = w->plotView().mapViewRect();
        QVERIFY(qAbs((frame.left + frame.right) / 2.0 - 30) <= 1.0);
        QVERIFY(qAbs((frame.top + frame.bottom) / 2.0 - 60) <= 1.0);
        QCOMPARE(h->value(), w->plotView().scrollX());
        QCOMPARE(v->value(), w->plotView().scrollY());
        // 0.125 is half the view's width at zoom 4. A left edge at 0.125 of the plot puts the
        // centre at 0.25, which is pixel 30 of 120.
        const double centre =
            (viewStart(w->plotView().scrollX(), w->plotView().plotWidthPx(), w->plotView().zoomFactorX()) +
             0.125) *
            120;
        QVERIFY(qAbs(centre - 30) <= 1.5);
    }

    void mapPressOnTheFrameDragsWithoutJumping()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        w->plotView().zoomX(true);
        w->plotView().zoomX(true);
        GraphicPanel *mapPanel = map(*w);
        const MapRect frame = w->plotView().mapViewRect();
        const int scroll = w->plotView().scrollX();
        // Five pixels to the right of the frame still count as a grip on it. A press further away
        // would centre the view there, as the test above shows.
        sendMouse(mapPanel, QEvent::MouseButtonPress, QPoint(frame.right + 5, 60), Qt::LeftButton);
        QCOMPARE(w->plotView().scrollX(), scroll);
        sendMouse(mapPanel, QEvent::MouseMove, QPoint(100, 60), Qt::LeftButton);
        QVERIFY(w->plotView().scrollX() > scroll);
        sendMouse(mapPanel, QEvent::MouseButtonRelease, QPoint(100, 60), Qt::LeftButton);
        const int after = w->plotView().scrollX();
        // The release must end the drag; a later move without a button leaves the scroll alone.
        sendMouse(mapPanel, QEvent::MouseMove, QPoint(10, 60));
        QCOMPARE(w->plotView().scrollX(), after);
    }

    void resizeKeepsTheViewAtTheFarRight()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        w->plotView().zoomX(true);
        QScrollBar *h = bar(*w, "hScrollBar");
        h->setValue(h->maximum());
        QCOMPARE(w->plotView().scrollX(), w->plotView().scrollMaxX());
        // A narrower plot has a smaller largest scroll, so the old value would lie past the end.
        // The view must stay at the far right and the bar must take over both the new limit and
        // the new value.
        w->resize(700, 500);
        QCoreApplication::processEvents();
        QCOMPARE(w->plotView().scrollX(), w->plotView().scrollMaxX());
        QCOMPARE(h->maximum(), w->plotView().scrollMaxX());
        QCOMPARE(h->value(), w->plotView().scrollX());
    }

    void keysMoveTheCursorOrScroll()
    {
        Sorfile *trace = makeTrace(TraceShape());
        trace->setCursorTimes(trace->pointToTime(1000), trace->pointToTime(10000));
        auto w = openWindow(trace);
        const int before = w->plotView().markerPixel(MarkerCursorB);
        // Without zoom there is nothing to scroll, so the arrow moves the active cursor, by one
        // pixel and not by one point.
        QTest::keyClick(w.get(), Qt::Key_Right);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), before + 1);
        QTest::keyClick(w.get(), Qt::Key_W);
        QTest::keyClick(w.get(), Qt::Key_Left);
        QVERIFY(w->plotView().markerPixel(MarkerCursorA) < before);
        // Zoomed, the arrows scroll, and stop one short of the end.
        w->plotView().zoomX(true);
        w->plotView().zoomY(true);
        QScrollBar *h = bar(*w, "hScrollBar");
        // Two below the maximum: the first key press goes to one below it and the other four must
        // change nothing.
        h->setValue(h->maximum() - 2);
        for (int k = 0; k < 5; ++k)
            QTest::keyClick(w.get(), Qt::Key_Right);
        QCOMPARE(w->plotView().scrollX(), w->plotView().scrollMaxX() - 1);
        QCOMPARE(h->value(), w->plotView().scrollX());
        const int scrollY = w->plotView().scrollY();
        QTest::keyClick(w.get(), Qt::Key_Down);
        QCOMPARE(w->plotView().scrollY(), scrollY + 1);
    }

    // --- mouse on the plot --------------------------------------------------------------------------

    void pressMovesTheNearerCursor()
    {
        Sorfile *trace = makeTrace(TraceShape());
        trace->setCursorTimes(trace->pointToTime(2000), trace->pointToTime(16000));
        auto w = openWindow(trace);
        GraphicPanel *panel = plot(*w);
        const int xA = w->plotView().markerPixel(MarkerCursorA);
        // 20 px from cursor A, while B is more than half the plot away. The press picks the nearer
        // cursor, and the drag then puts it right under the mouse.
        sendMouse(panel, QEvent::MouseButtonPress, QPoint(xA + 20, 200), Qt::LeftButton);
        sendMouse(panel, QEvent::MouseMove, QPoint(xA + 40, 200), Qt::LeftButton);
        sendMouse(panel, QEvent::MouseButtonRelease, QPoint(xA + 40, 200), Qt::LeftButton);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorA), xA + 40);
        // 1 stands for cursor A. The press has also made it the active one, so the keys now act on
        // it.
        QCOMPARE(w->plotView().activeCursorNumber(), 1);
        auto *readout = w->findChildren<QLabel *>().at(0);
        Q_UNUSED(readout);
    }

    void hoverStaysAfterTheMouseLeaves()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        GraphicPanel *panel = plot(*w);
        sendMouse(panel, QEvent::MouseMove, QPoint(500, 300));
        // Only the leave event is sent, with no further move; the line has to come from the
        // position that the panel remembers.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(panel, &leave);
        const QImage image = panel->grab().toImage();
        // The red hover line at x = 500 from the top of the plot to its bottom.
        int red = 0;
        for (int y = 25; y < panel->height() - 35; y += 10) {
            const QRgb pixel = image.pixel(500, y);
            red += (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80) ? 1 : 0;
        }
        // Single rows can be covered by something else, so a handful of red samples along the line
        // is enough.
        QVERIFY(red > 5);
    }

    void hoverRepaintsOnlyTheOverlay()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        GraphicPanel *panel = plot(*w);
        // The cache key of an image changes whenever its pixels are changed or it is replaced. An
        // equal key therefore proves that the plot was not drawn again, without measuring time.
        const qint64 key = w->plotView().plotImage().cacheKey();
        sendMouse(panel, QEvent::MouseMove, QPoint(500, 300));
        panel->repaint();
        sendMouse(panel, QEvent::MouseMove, QPoint(600, 200));
        panel->repaint();
        QCOMPARE(w->plotView().plotImage().cacheKey(), key);
        w->plotView().zoomX(true);
        // The counter-check: a zoom has to draw the plot anew, so the key does change when it
        // should.
        QVERIFY(w->plotView().plotImage().cacheKey() != key);
    }

    void hoverTextFollowsTheView()
    {
        // The hover line stays at the mouse's pixel; a zoom or a scroll puts another place under it.
        auto w = openWindow(makeTrace(TraceShape()));
        GraphicPanel *panel = plot(*w);
        auto textAfterAFreshMove = [&] {
            // A move to the neighbouring pixel comes first, so the second is a real change of
            // place even if the mouse was at 500 already.
            sendMouse(panel, QEvent::MouseMove, QPoint(499, 300));
            sendMouse(panel, QEvent::MouseMove, QPoint(500, 300));
            return w->hoverText();
        };
        const QString whole = textAfterAFreshMove();
        w->plotView().zoomX(true);
        // Read without moving the mouse: the text must already be the one a fresh move would give.
        const QString zoomed = w->hoverText();
        QVERIFY(zoomed != whole);
        QCOMPARE(zoomed, textAfterAFreshMove());
        bar(*w, "hScrollBar")->setValue(w->plotView().scrollMaxX());
        const QString scrolled = w->hoverText();
        QVERIFY(scrolled != zoomed);
        QCOMPARE(scrolled, textAfterAFreshMove());
    }

    void areaZoomRectangleLetsTheTraceShow()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        GraphicPanel *panel = plot(*w);
        const QImage before = panel->grab().toImage();
        QVERIFY(w->plotView().toggleAreaZoom());
        // Made from two corners, the rectangle has right() 400 and bottom() 250, exactly the pixel
        // where the drag ends; the outline is looked for there.
        const QRect area(QPoint(60, 25), QPoint(400, 250));
        sendMouse(panel, QEvent::MouseButtonPress, area.topLeft(), Qt::LeftButton);
        sendMouse(panel, QEvent::MouseMove, area.bottomRight(), Qt::LeftButton);
        const QImage dragging = panel->grab().toImage();
        sendMouse(panel, QEvent::MouseButtonRelease, area.bottomRight(), Qt::LeftButton);
        keepPicture(dragging, "area-zoom.png");

        // The outline in red; inside, the trace stays a blue line on a light tint.
        QVERIFY(isRed(dragging.pixel(area.left() + 50, area.top())));
        QVERIFY(isRed(dragging.pixel(area.right(), area.center().y())));
        int tracePixels = 0;
        // The loops stay clear of the outline, so just the tint lies over the earlier picture.
        for (int y = area.top() + 2; y < area.bottom() - 1; ++y) {
            for (int x = area.left() + 2; x < area.right() - 1; ++x) {
                const QRgb was = before.pixel(x, y);
                const QRgb now = dragging.pixel(x, y);
                // The picture from before the drag tells what each pixel was. White may become a
                // light tint, but a blue pixel has to remain clearly blue.
                if (was == qRgb(255, 255, 255)) {
                    QVERIFY(qGray(now) > 200);
                } else if (qBlue(was) > 200 && qRed(was) < 120) {
                    ++tracePixels;
                    QVERIFY2(qBlue(now) > qGreen(now) + 60,
                             qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
                }
            }
        }
        // Without this the loop would also pass if no trace pixel lay inside the area.
        QVERIFY(tracePixels > 100);
    }

    void hintBoxStaysInsideThePanel()
    {
        auto w = openWindow(makeTrace(TraceShape()));
        GraphicPanel *panel = plot(*w);
        // Four pixels from the right edge leave no room for the box on its usual side of the line.
        const int x = panel->width() - 4;
        sendMouse(panel, QEvent::MouseMove, QPoint(x, 100));
        const QImage image = panel->grab().toImage();
        // The box's fill appears left of the hover line, and its right edge is inside the panel.
        int fill = 0;
        for (int px = x - 200; px < x; ++px)
            fill += image.pixel(px, 110) == QColor(255, 255, 224).rgb() ? 1 : 0;
        QVERIFY(fill > 20);
    }

    // --- texts and settings -------------------------------------------------------------------------

    void calcModeFromTheSettings_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("LSA") << 3 << 3;
        QTest::newRow("REF") << 5 << 5;
        // 5 is still an entry of the list and is kept; 6 falls back to 0, and so does 255, the
        // largest value the setting can hold.
        QTest::newRow("past the list") << 6 << 0;
        QTest::newRow("far past") << 255 << 0;
    }

    void calcModeFromTheSettings()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        ProgramSettings settings;
        settings.setDefaultCalcMode(quint8(stored));
        ChildWindow w(&settings);
        QCOMPARE(w.calculationMode(), expected);
        // The box and the window each hold the mode, so both must show the fallback.
        QCOMPARE(w.findChild<QComboBox *>("cbMode")->currentIndex(), expected);
    }

    void languageChangeWithoutTraces()
    {
        ChildWindow w(nullptr);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&w, &change);
        QVERIFY(!w.hasTrace());
        // With a trace the read-outs are rebuilt from the stored positions.
        Sorfile *trace = makeTrace(TraceShape());
        // The half point shows whether the rebuild goes through whole points, which would change
        // the position.
        trace->setCursorTimes(trace->pointToTime(1234.5), trace->pointToTime(5678));
        w.setFirstTrace(trace);
        const double a = w.plotView().cursorAPosition();
        QCoreApplication::sendEvent(&w, &change);
        QCOMPARE(w.plotView().cursorAPosition(), a);
        QCOMPARE(TraceWindowFixture::infoBoxOf(trace)->value(0), QStringLiteral("a.sor"));
    }

    void cursorReadoutsReachTheDocument()
    {
        Sorfile *trace = makeTrace(TraceShape());
        trace->setCursorTimes(trace->pointToTime(1000), trace->pointToTime(3000));
        auto w = openWindow(trace);
        const QString a = w->cursorText(true);
        QVERIFY(a.contains(QStringLiteral("; ")));
        QVERIFY(a.endsWith(QStringLiteral(" dB")));
        // The document gets the same text as the status bar, with a colon in front.
        QCOMPARE(trace->infoValue(26, w->cursorReadouts(*trace)), QStringLiteral(": ") + a);
        // Samples 3240 and 5160 (0.001 dB) at points 1000 and 3000.
        QCOMPARE(w->lossText(), QStringLiteral("1.92 dB; ") + trace->distanceText(2000));
        QCOMPARE(w->findChild<QLabel *>("cursorAText")->text(), a);
        QCOMPARE(w->findChild<QLabel *>("cursorBText")->text(), w->cursorText(false));
    }

    // A report prints each trace's cursor items on that trace's page: they are read on its own
    // curve where the cursors cross it, as the status bar shows them once it is the active trace.
    void eachTraceHasItsOwnCursorReadouts()
    {
        TraceShape longer;
        longer.points = 15000;
        longer.dataSpacing = 100000;
        longer.fallPerPoint = 3; // 1.5 times the first trace's attenuation
        longer.startLevel = 7000;
        Sorfile *first = makeTrace(TraceShape());
        Sorfile *second = makeTrace(longer, "b.sor");
        first->setCursorTimes(first->pointToTime(4000), first->pointToTime(9000));
        auto w = openWindow(first);
        w->addTrace(second, false, TraceFromFile);
        // As a report prints them: from the window's print view, one entry per printed trace.
        const auto items = [&w](const Sorfile &trace) {
            // A new view is filled on each call, so the values are those of the moment and not
            // kept from an earlier active trace.
            PrintItem view;
            w->fillPrintView(view);
            // The read-outs are found by the trace's place among the visible traces, so the two
            // lists must have the same order. The cast is needed only to search a list of
            // non-const pointers.
            const CursorReadoutTexts readouts =
                view.readouts.value(w->visibleTraces().indexOf(const_cast<Sorfile *>(&trace)));
            QStringList values;
            // Items 26 to 30 are cursor A, cursor B, loss, LSA and ORL, in the order that the
            // status bar list below uses.
            for (int id = 26; id <= 30; ++id)
                values << trace.infoValue(id, readouts);
            return values;
        };
        const auto statusBar = [&w]() {
            const QString colon = QStringLiteral(": ");
            return QStringList{colon + w->cursorText(true), colon + w->cursorText(false),
                               colon + w->lossText(), colon + w->lsaText(), colon + w->orlText()};
        };
        const QStringList ofFirst = items(*first);
        const QStringList ofSecond = items(*second);
        // For the active trace, print and status bar must agree already.
        QCOMPARE(ofFirst, statusBar());
        // The return loss of these steep made-up fibres lies below 0 dB: "---" for both.
        for (int i = 0; i < ofFirst.size() - 1; ++i)
            QVERIFY2(ofFirst.at(i) != ofSecond.at(i), qPrintable(ofSecond.at(i)));
        QCOMPARE(ofFirst.last(), QStringLiteral(": ---"));

        w->setActiveTrace(second, true);
        // The values were read while the first trace was active. They must be what the status bar
        // says now, which shows that they do not depend on the active trace; the next line checks
        // the same the other way round.
        QCOMPARE(ofSecond, statusBar());
        QCOMPARE(items(*first), ofFirst);
    }

    void noDataSamplesHaveNoLevel()
    {
        // Other makers' files may start with "no data" samples (0xFFFF): a cursor there reads no
        // level, and the loss between the cursors is not worked out from it.
        Sorfile *trace = makeTrace(TraceShape());
        TracePoints samples = trace->rawPoints();
        // Cursor A at point 20 is inside these 100 samples and cursor B at point 4000 well
        // outside, so one read-out has a level and the other has none.
        std::fill(samples.begin(), samples.begin() + 100, quint16(0xFFFF));
        trace->setSamples(samples);
        trace->setCursorTimes(trace->pointToTime(20), trace->pointToTime(4000));
        auto w = openWindow(trace);
        QVERIFY2(w->cursorText(true).endsWith(QStringLiteral("; --- dB")), qPrintable(w->cursorText(true)));
        QVERIFY2(!w->cursorText(false).contains(QStringLiteral("---")), qPrintable(w->cursorText(false)));
        // The distance after the semicolon stays, since it needs no level; only the loss is
        // replaced by dashes.
        QVERIFY2(w->lossText().startsWith(QStringLiteral("---; ")), qPrintable(w->lossText()));
        const QLabel *result = w->findChild<QLabel *>(QStringLiteral("resultLabel"));
        QVERIFY(result);
        QVERIFY2(result->text().startsWith(QStringLiteral("---")), qPrintable(result->text()));
        // The hover box over the same samples says so too, as the read-outs do.
        GraphicPanel *panel = plot(*w);
        // A pixel stands for a few dozen of the 20000 points, so the pixel of point 20 still leads
        // back to a sample without data.
        const int noData = w->plotView().markerPixel(MarkerCursorA);
        const int withData = w->plotView().markerPixel(MarkerCursorB);
        sendMouse(panel, QEvent::MouseMove, QPoint(noData, 300));
        QVERIFY2(w->hoverText().endsWith(QStringLiteral("; --- dB")), qPrintable(w->hoverText()));
        sendMouse(panel, QEvent::MouseMove, QPoint(withData, 300));
        QVERIFY2(!w->hoverText().contains(QStringLiteral("---")), qPrintable(w->hoverText()));
    }

    void markerPixelOutsideTheListIsPositionZero()
    {
        Sorfile *trace = makeTrace(TraceShape());
        trace->setCursorTimes(trace->pointToTime(1000), trace->pointToTime(3000));
        auto w = openWindow(trace);
        w->plotView().zoomX(true);
        // A marker number that does not exist reads as position 0: the left margin of 30 px less
        // the scroll. The zoom before it makes the scroll matter, so a fixed 30 would not pass.
        const int zeroX = 30 - w->plotView().scrollX();
        QCOMPARE(w->plotView().markerPixel(7), zeroX);
        QCOMPARE(w->plotView().markerPixel(42), zeroX);
        QCOMPARE(w->plotView().markerPixel(-1), zeroX);
        w->plotView().setMarkerFromPixel(42, 300); // writes nothing
        QCOMPARE(w->plotView().markerPixel(42), zeroX);
    }

    // --- pictures and timing ----------------------------------------------------------------------

    void twoTracesPicture()
    {
        TraceShape second;
        second.points = 16000;
        second.startLevel = 4000;
        Sorfile *first = makeTrace(TraceShape(), "first.sor");
        first->setKeyEvents(KeyEventList{eventAt(*first, 5000, "1F9999", 500, 200),
                                         eventAt(*first, 15000, "0E9999", 300, 210)},
                            SorEventsTrailer{800});
        first->setCursorTimes(first->pointToTime(3000), first->pointToTime(12000));
        auto w = openWindow(first);
        w->addTrace(makeTrace(second, "second.sor"), false, TraceFromFile);
        w->redrawPlot(false);
        // The picture is also taken with a vertical zoom, so the traces, cursors and event marks
        // are drawn in a stretched view.
        w->plotView().zoomY(true);
        sendMouse(plot(*w), QEvent::MouseMove, QPoint(450, 250));
        QCoreApplication::processEvents();
        const QImage image = w->grab().toImage();
        keepPicture(image, "childwindow-two-traces.png");

        const QImage panel = plot(*w)->grab().toImage();
        int blue = 0, brown = 0;
        // Every second pixel in each direction is enough to find a line that crosses the whole
        // plot, and takes a quarter of the time.
        for (int y = 20; y < panel.height() - 30; y += 2) {
            for (int x = 30; x < panel.width(); x += 2) {
                const QRgb p = panel.pixel(x, y);
                blue += (qBlue(p) > 200 && qRed(p) < 120 && qGreen(p) < 120) ? 1 : 0;
                brown +=
                    (qRed(p) > 140 && qRed(p) < 220 && qGreen(p) > 90 && qGreen(p) < 150 && qBlue(p) < 110)
                        ? 1
                        : 0;
            }
        }
        QVERIFY(blue > 0);  // the active trace
        QVERIFY(brown > 0); // the second trace
        // Cursor A's dashed red line.
        const int xA = w->plotView().markerPixel(MarkerCursorA);
        int red = 0;
        // The line is dashed and other things may cross it, so red rows are counted instead of
        // asking for an unbroken column.
        for (int y = 60; y < panel.height() - 40; ++y)
            red += isRed(panel.pixel(xA, y)) ? 1 : 0;
        QVERIFY(red > 20);
        QCOMPARE(w->findChild<QLabel *>("cursorAName")->text(), QStringLiteral("A"));
        // The 800 given with the events is in thousandths of a dB and appears in the label as 0.8.
        QVERIFY(w->findChild<QLabel *>("eventLabel")->text().contains(QStringLiteral("0.8")));
    }

    void repaintTimes()
    {
        // Ten traces of 256k points; prints the times, asserts nothing about them.
        TraceShape shape;
        shape.points = 256 * 1024;
        shape.dataSpacing = 10000;
        // 262144 falling points would not fit into 16-bit samples.
        shape.fallPerPoint = 0;
        ChildWindow w(nullptr);
        w.resize(1920, 1080);
        w.show();
        QCoreApplication::processEvents();
        for (int k = 0; k < 10; ++k) {
            Sorfile *trace = makeTrace(shape, QStringLiteral("t%1.sor").arg(k));
            if (k == 0)
                w.setFirstTrace(trace);
            else
                w.addTrace(trace, false, TraceFromFile);
        }
        GraphicPanel *panel = plot(w);
        const int rounds = 20;
        auto measure = [&](const std::function<void(int)> &step) {
            QElapsedTimer timer;
            timer.start();
            for (int k = 0; k < rounds; ++k) {
                step(k);
                // repaint() paints before it returns, unlike update(), so the painting falls
                // within the measured time and repaints are not merged.
                panel->repaint();
            }
            // Nanoseconds for all rounds, turned into milliseconds for one.
            return timer.nsecsElapsed() / 1e6 / rounds;
        };
        const double full = measure([&](int) { w.redrawPlot(false); });
        w.plotView().zoomX(true);
        w.plotView().zoomX(true);
        QScrollBar *h = bar(w, "hScrollBar");
        const double scroll = measure([&](int k) { h->setValue(k * h->maximum() / rounds); });
        // Even rounds zoom in and odd rounds out, so the factor goes between 4 and 8 and is back
        // at 4 after the 20 rounds; it does not run into a limit, where a step would have no
        // effect.
        const double zoom = measure([&](int k) { w.plotView().zoomX(k % 2 == 0); });
        const double hover =
            measure([&](int k) { sendMouse(panel, QEvent::MouseMove, QPoint(300 + 20 * k, 400)); });
        qInfo("panel %dx%d, ten traces of %d points: full repaint %.2f ms, scroll %.2f ms, zoom %.2f ms, "
              "hover (overlay only) %.2f ms",
              panel->width(), panel->height(), shape.points, full, scroll, zoom, hover);
    }

    // --- corpus files ---------------------------------------------------------------------------------

    void corpusCursorsSurviveOpenAndSave()
    {
        const QStringList files = corpusSorFiles();
        if (files.isEmpty())
            QSKIP("no corpus files");
        QTemporaryDir dir;
        int checked = 0;
        for (const QString &path : files) {
            Sorfile original(nullptr, false);
            if (!loadSorFile(original, path))
                continue; // rejected files are the reader's tests
            // A file from another maker has no cursors of ours: store some that are no whole
            // number of points and lie far below 1 pixel per point.
            const int points = original.pointCount();
            // Only a file with both times at 0 gets new ones; cursors stored in the file are
            // tested as they are. With ten points or fewer the fractions would be of little use.
            if (original.cursorATime() == 0 && original.cursorBTime() == 0 && points > 10)
                original.setCursorTimes(original.pointToTime(points / 7.0) + 1,
                                        original.pointToTime(points * 0.8) - 1);
            const QString stored = dir.filePath(QStringLiteral("stored.sor"));
            // The cursors go through a file twice: saved here and loaded into the window's trace,
            // then stored by the window, saved and loaded again.
            QVERIFY(FileBytes::put(stored, original.saveSor()));

            auto *trace = new Sorfile(nullptr, false);
            QVERIFY2(loadSorFile(*trace, stored), qPrintable(path));
            const qint32 timeA = trace->cursorATime();
            const qint32 timeB = trace->cursorBTime();
            // The first round trip is checked by itself, so a fault in saving is not blamed on the
            // window.
            QCOMPARE(timeA, original.cursorATime());
            auto w = openWindow(trace);
            w->plotView().zoomX(true); // a view change moves no cursor either
            w->storeCursorsInTrace(trace);
            const QString saved = dir.filePath(QStringLiteral("saved.sor"));
            QVERIFY(FileBytes::put(saved, trace->saveSor()));
            Sorfile again(nullptr, false);
            QVERIFY2(loadSorFile(again, saved), qPrintable(path));
            QCOMPARE(again.cursorATime(), timeA);
            QCOMPARE(again.cursorBTime(), timeB);
            ++checked;
        }
        // If the reader rejected each file, the loop would check nothing and still pass.
        QVERIFY(checked > 0);
    }

    void corpusTwoTracesPicture()
    {
        const QStringList files = corpusSorFiles();
        QList<Sorfile *> loaded;
        for (const QString &path : files) {
            auto *trace = new Sorfile(nullptr, false);
            // The size is tested first, so once two traces are loaded the remaining files are not
            // even read.
            if (loaded.size() < 2 && loadSorFile(*trace, path))
                loaded << trace;
            else
                delete trace;
        }
        if (loaded.size() < 2)
            QSKIP("fewer than two readable corpus files");
        auto w = openWindow(loaded.at(0));
        w->addTrace(loaded.at(1), false, TraceFromFile);
        w->redrawPlot(false);
        sendMouse(plot(*w), QEvent::MouseMove, QPoint(450, 250));
        QCoreApplication::processEvents();
        keepPicture(w->grab().toImage(), "childwindow-corpus.png");
        const QImage panel = plot(*w)->grab().toImage();
        int traceColour = 0;
        for (int y = 20; y < panel.height() - 30; y += 2)
            for (int x = 30; x < panel.width(); x += 2)
                traceColour += (qBlue(panel.pixel(x, y)) > 200 && qRed(panel.pixel(x, y)) < 120) ? 1 : 0;
        QVERIFY(traceColour > 0);
    }

    // --- one marker -----------------------------------------------------------------------------------

    void cursorMarkerImages()
    {
        QImage image(300, 200, QImage::Format_ARGB32);
        auto draw = [&](int x, int marker, int otherX) {
            // Each drawing starts on white, so ink found afterwards belongs to this marker alone.
            // The painter ends with the lambda, before the image is read.
            image.fill(Qt::white);
            QPainter painter(&image);
            drawCursorMarker(&painter, {x, marker, otherX, QSize(300, 200)}, QPen(Qt::red));
        };
        // The corners are part of the searched area. They must lie inside the 300 x 200 image, as
        // pixel() does not accept others.
        auto inked = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (image.pixel(x, y) != QColor(Qt::white).rgb())
                        return true;
            return false;
        };
        draw(100, MarkerCursorB, 300); // far from A: the upper row
        QVERIFY(inked(101, 20, 115, 35));
        QVERIFY(!inked(101, 37, 115, 50));
        // Ten pixels from the other cursor is too close for two labels side by side. This one
        // moves from rows 20 to 35 down to rows 36 to 50.
        draw(100, MarkerCursorB, 110); // close to A: 15 px lower
        QVERIFY(!inked(101, 20, 115, 34));
        QVERIFY(inked(101, 36, 115, 50));
        // 295 leaves 4 px up to the image's edge, too few for the label, so it takes the 15
        // columns before the line.
        draw(295, MarkerCursorA, -1); // no room on the right: the image goes left
        QVERIFY(inked(280, 20, 294, 35));
        // The plot begins at x = 30, so 29 is the first position that draws nothing, not even the
        // line.
        draw(29, MarkerCursorA, -1); // left of the plot: nothing
        QVERIFY(!inked(0, 0, 299, 199));
        draw(100, 7, -1); // not a drawn marker: nothing
        QVERIFY(!inked(0, 0, 299, 199));
        draw(100, MarkerCentre, -1); // the line only
        QVERIFY(inked(100, 20, 100, 170));
        QVERIFY(!inked(101, 20, 120, 50));
    }

    // On screen the labels keep clear of the cursor lines too: a cursor dragged onto an event's
    // label sends the label elsewhere once it stops (while it moves, only the overlay repaints).
    void labelsMoveOffAStoppedCursor()
    {
        Sorfile *trace = TraceWindowFixture::makeTrace();
        trace->setKeyEvents(
            KeyEventList{TraceWindowFixture::eventAt(*trace, 4000, QStringLiteral("1F9999"), 500)},
            SorEventsTrailer{0});
        auto w = TraceWindowFixture::openWindow(trace, 100, 200);
        // Waits, because the labels need not have been drawn yet when the window opens.
        QTRY_VERIFY(!w->drawnLabels().isEmpty());
        const QRect label = w->drawnLabels().first().box;
        // The labels are read anew on each call, so the same check can be repeated until they have
        // moved. One pixel on each side of a box counts as crossed.
        const auto crossed = [&w](int x) {
            for (const DrawnLabel &drawn : w->drawnLabels())
                if (drawn.box.left() - 1 <= x && x <= drawn.box.right() + 1)
                    return true;
            return false;
        };
        const int target = label.left() + 3;
        // Makes sure that the target really hits the label; otherwise the last checks would hold
        // without any label moving.
        QVERIFY(crossed(target));
        const int from = w->plotView().markerPixel(MarkerCursorB);
        TraceWindowFixture::press(*w, from);
        TraceWindowFixture::drag(*w, target);
        TraceWindowFixture::release(*w, target);
        const int xA = w->plotView().markerPixel(MarkerCursorA);
        const int xB = w->plotView().markerPixel(MarkerCursorB);
        // The press takes the nearer cursor, so either may be the one dragged; it is enough that
        // one of them has arrived.
        QVERIFY2(qAbs(xB - target) <= 1 || qAbs(xA - target) <= 1,
                 qPrintable(QString("%1 %2").arg(xA).arg(xB)));
        // The labels are placed again some time after the cursor stops, so the check is repeated
        // until it holds or the time runs out. Both cursors count, since a label sent away from
        // one may not land on the other.
        QTRY_VERIFY(!crossed(xA) && !crossed(xB));
        QVERIFY(!w->drawnLabels().isEmpty()); // moved, not left out
    }
};

QTEST_MAIN(TestChildWindow)
#include "tst_childwindow.moc"
