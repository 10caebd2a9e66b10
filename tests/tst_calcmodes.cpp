/*
 * Checks the calculation modes of a trace window in two layers: first the bare rules for markers,
 * rounding and cursor hints as plain function calls, then the same rules through a real window
 * driven by keys, mouse and mode changes. The window tests build an artificial trace, open it with
 * cursors A and B at given points, act, and read back positions, label texts or painted pixels.
 * With the default trace, x = 30 + point / 10, and the level changes by 0.001 dB per point with a
 * 0.5 dB step at point 4000; most expected numbers follow from these. One environment object
 * serves all tests.
 */
#include <QtTest>

#include "document/FivePointMarkers.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "support/TraceWindowFixture.h"
#include "support/WindowTestEnvironment.h"
#include "windows/ChildWindow.h"
#include "windows/GraphicPanel.h"
#include "windows/ResultText.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>
#include <memory>

using namespace TraceWindowFixture;

namespace
{

/// Metres per data point of a shape: spacing x c / (group index x 1e9).
double metresPerPoint(const Shape &shape)
{
    return shape.dataSpacing * 299792458.0 / (shape.groupIndex * 1e9);
}

QString rounded(double value)
{
    // Rounds to three decimals with halves going up, also below zero: -1.2345 becomes
    // floor(-1234.5 + 0.5) / 1000 = -1.234. The text then keeps at most six significant digits.
    // Expected values are made here so that they do not lean on the function under test.
    return QString::number(std::floor(value * 1000.0 + 0.5) / 1000.0, 'g', 6);
}

QString labelText(ChildWindow &w, const char *name)
{
    // The name must belong to a label of the window: findChild gives null otherwise, and this
    // would crash rather than fail the test.
    return w.findChild<QLabel *>(name)->text();
}

void sendKey(ChildWindow &w, int key, bool autoRepeat)
{
    // Sent straight to the window and handled before the call returns, so neither keyboard focus
    // nor an event loop is needed. The repeat flag is what tells a held key from a fresh press.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&w, &event);
}

bool isRed(QRgb pixel)
{
    // Leaves room for softened line edges, while white and grey fail on their high green and blue.
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

int redPixelsInColumn(const QImage &image, int x)
{
    // The top 30 and bottom 40 rows are left out of the count.
    int red = 0;
    for (int y = 30; y < image.height() - 40; ++y)
        red += isRed(image.pixel(x, y)) ? 1 : 0;
    return red;
}

} // namespace

class TestCalcModes : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowTestEnvironment> env;

private slots:
    // Runs once, before the first test; the environment then stays until cleanupTestCase().
    void initTestCase() { env = std::make_unique<WindowTestEnvironment>(); }

    void cleanupTestCase() { env.reset(); }

    // --- the rules alone ------------------------------------------------------------------------

    void fivePointPick_data()
    {
        // Markers at x: 3 at 30, 4 at 230, 0 at 430, 5 at 630, 6 at 830.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("marker");
        // At an equal distance the marker farther from the centre wins, on both sides: x 130 goes
        // to 3 and not 4, x 330 to 4 and not 0, x 530 to 5 and not 0, x 730 to 6 and not 5.
        QTest::newRow("left of 3") << 10 << 3;
        QTest::newRow("on 3") << 30 << 3;
        QTest::newRow("half-way 3-4") << 130 << 3;
        QTest::newRow("nearer 4") << 131 << 4;
        QTest::newRow("half-way 4-0") << 330 << 4;
        QTest::newRow("nearer 0 from the left") << 331 << 0;
        QTest::newRow("on 0") << 430 << 0;
        QTest::newRow("nearer 0 from the right") << 529 << 0;
        QTest::newRow("half-way 0-5") << 530 << 5;
        QTest::newRow("nearer 5") << 729 << 5;
        QTest::newRow("half-way 5-6") << 730 << 6;
        QTest::newRow("right of 6") << 900 << 6;
    }

    void fivePointPick()
    {
        QFETCH(int, x);
        QFETCH(int, marker);
        // The centre's pixel comes first after the mouse, then those of markers 3, 4, 5 and 6.
        QCOMPARE(FivePointMarkers::pick(x, 430, 30, 230, 630, 830), marker);
    }

    void fivePointLimits_data()
    {
        QTest::addColumn<int>("marker");
        QTest::addColumn<double>("wanted");
        QTest::addColumn<double>("expected");
        // Markers 3, 4, 0, 5, 6 at 100, 200, 300, 400, 500; the trace ends at point 599.
        QTest::newRow("3 free") << 3 << 50.0 << 50.0;
        // Two kinds of limit appear in these rows. Markers 3 and 4, and likewise 5 and 6, keep at
        // least 5 points between them, so 198 becomes 200 - 5 = 195. Markers 4 and 5 may reach the
        // centre but not cross it, so 350 and 250 both become 300.
        QTest::newRow("3 below 0") << 3 << -20.0 << 0.0;
        QTest::newRow("3 too close to 4") << 3 << 198.0 << 195.0;
        QTest::newRow("4 too close to 3") << 4 << 102.0 << 105.0;
        QTest::newRow("4 past 0") << 4 << 350.0 << 300.0;
        QTest::newRow("5 before 0") << 5 << 250.0 << 300.0;
        QTest::newRow("5 too close to 6") << 5 << 499.0 << 495.0;
        QTest::newRow("6 past the end") << 6 << 700.0 << 599.0;
        QTest::newRow("6 too close to 5") << 6 << 402.0 << 405.0;
    }

    void fivePointLimits()
    {
        QFETCH(int, marker);
        QFETCH(double, wanted);
        QFETCH(double, expected);
        // The order is centre, left start, left end, right start, right end, that is markers 0, 3,
        // 4, 5, 6.
        const FivePointMarkers::Markers m{300, 100, 200, 400, 500};
        double got = -1;
        switch (marker) {
        case 3:
            got = FivePointMarkers::limitLeftStart(wanted, m, 599);
            break;
        case 4:
            got = FivePointMarkers::limitLeftEnd(wanted, m, 599);
            break;
        case 5:
            got = FivePointMarkers::limitRightStart(wanted, m, 599);
            break;
        default:
            got = FivePointMarkers::limitRightEnd(wanted, m, 599);
            break;
        }
        QCOMPARE(got, expected);
    }

    void fivePointMarkersStayInsideTheTrace()
    {
        // Marker 4 three points from the start: "5 before marker 4" would be -2.
        QCOMPARE(FivePointMarkers::limitLeftStart(0, {3, 0, 3, 10, 20}, 99), 0.0);
        // Marker 5 two points before the end: "5 after marker 5" would pass the last point.
        QCOMPARE(FivePointMarkers::limitRightEnd(99, {90, 80, 85, 97, 99}, 99), 99.0);
        // Each marker is brought inside by itself: 120, 130 and 180 all end at 99 and -4 at 0.
        // Their order holds, but the gaps may shrink to nothing.
        FivePointMarkers::Markers m{120, -4, 50, 130, 180};
        FivePointMarkers::keepInside(m, 99);
        QCOMPARE(m.leftStart, 0.0);
        QCOMPARE(m.centre, 99.0);
        QCOMPARE(m.rightStart, 99.0);
        QCOMPARE(m.rightEnd, 99.0);
    }

    void roundedTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half up") << 1.2345 << "1.235 dB";
        QTest::newRow("negative half") << -1.2345 << "-1.234 dB";
        // -0.4 + 0.5 rounds down to 0, and the text must not show a minus sign before it.
        QTest::newRow("tiny negative") << -0.0004 << "0 dB";
        // Times 1000 this is 2147483647, the largest signed 32-bit number; the next thousandth is
        // past it and gives dashes. The limit is on the value in thousandths, not on the value
        // itself.
        QTest::newRow("largest") << 2147483.647 << "2.14748e+06 dB";
        QTest::newRow("past 32 bits") << 2147483.648 << "---";
        QTest::newRow("far below") << -3e9 << "---";
        QTest::newRow("not a number") << std::nan("") << "---";
        QTest::newRow("infinite") << HUGE_VAL << "---";
    }

    void roundedTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ResultText::valueText(value, QStringLiteral("dB")), text);
    }

    void cursorHints_data()
    {
        QTest::addColumn<double>("hover");
        QTest::addColumn<double>("cursorA");
        QTest::addColumn<double>("cursorB");
        QTest::addColumn<QString>("hint");
        const QString left = QStringLiteral("\u2190 ");
        const QString right = QStringLiteral(" \u2192");
        // The arrow points to the side where the cursor lies.
        QTest::newRow("both behind") << 500.0 << 100.0 << 200.0 << left + "A; " + left + "B";
        QTest::newRow("both ahead") << 50.0 << 100.0 << 200.0 << "A" + right + "; B" + right;
        QTest::newRow("between") << 150.0 << 100.0 << 200.0 << left + "A; B" + right;
        QTest::newRow("between, B first") << 150.0 << 200.0 << 100.0 << "A" + right + "; " + left + "B";
        // A cursor exactly under the mouse has a letter and no arrow.
        QTest::newRow("on cursor A") << 100.0 << 100.0 << 200.0 << "A; B" + right;
        QTest::newRow("on both") << 0.0 << 0.0 << 0.0 << "A; B";
        // Positions are compared with their fractions: cut to whole points, 100.5 and 100.25 would
        // be equal and A would lose its arrow.
        QTest::newRow("a fraction behind") << 100.5 << 100.25 << 101.0 << left + "A; B" + right;
    }

    void cursorHints()
    {
        QFETCH(double, hover);
        QFETCH(double, cursorA);
        QFETCH(double, cursorB);
        QFETCH(QString, hint);
        QCOMPARE(ResultText::cursorHint(hover, cursorA, cursorB), hint);
    }

    // --- keys and mouse -----------------------------------------------------------------------------

    void arrowKeyStepsGrowWithAutoRepeat()
    {
        auto w = openWindow(makeTrace(), 500, 1000); // B at x 130, the active cursor
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), 130);
        // The first press and repeats 1 to 10 move one pixel each, 11 in all, from 130 to 141.
        // Repeats 11 to 30 move 5 pixels each and 31 to 40 move 10, which leads to 241 and then
        // 341.
        sendKey(*w, Qt::Key_Right, false);
        for (int k = 1; k <= 10; ++k)
            sendKey(*w, Qt::Key_Right, true);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), 130 + 11);
        for (int k = 11; k <= 30; ++k)
            sendKey(*w, Qt::Key_Right, true);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), 141 + 20 * 5);
        for (int k = 31; k <= 40; ++k)
            sendKey(*w, Qt::Key_Right, true);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), 241 + 10 * 10);
        // A fresh press starts again at one pixel, to the left.
        sendKey(*w, Qt::Key_Left, false);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), 340);
        // Pixel 340 is point (340 - 30) * 10 = 3100, so position and picture agree after all the
        // steps.
        QCOMPARE(w->plotView().cursorBPosition(), 3100.0);
        QCOMPARE(w->plotView().cursorAPosition(), 500.0);
    }

    void pressPicksACursor_data()
    {
        // Cursor A at x 230, B at x 430.
        QTest::addColumn<int>("cursorMode");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("moved"); ///< 1 A, 2 B
        QTest::newRow("A or B, nearer A") << 0 << 329 << 1;
        // x 330 is 100 pixels from both cursors, and the tie goes to B.
        QTest::newRow("A or B, half-way takes B") << 0 << 330 << 2;
        QTest::newRow("A or B, nearer B") << 0 << 331 << 2;
        // The chosen mode counts for more than distance: A jumps to 440, past B at 430.
        QTest::newRow("only A, beside B") << 1 << 440 << 1;
        QTest::newRow("only B, beside A") << 2 << 220 << 2;
    }

    void pressPicksACursor()
    {
        QFETCH(int, cursorMode);
        QFETCH(int, x);
        QFETCH(int, moved);
        auto w = openWindow(makeTrace(), 2000, 4000);
        w->CBCursorsModeActivated(cursorMode);
        // The press alone takes the cursor to the mouse, unlike in 5P, where a press only takes
        // hold of a marker.
        press(*w, x);
        release(*w, x);
        // The row's number is used as a marker number as well, so 1 and 2 have to mean A and B for
        // markerPixel() too.
        QCOMPARE(w->plotView().markerPixel(moved), x);
        QCOMPARE(w->plotView().markerPixel(moved == 1 ? 2 : 1), moved == 1 ? 430 : 230);
        QCOMPARE(w->plotView().activeCursorNumber(), moved);
    }

    void pairDragKeepsItsSpacingInsideThePlot_data()
    {
        // Cursor A at x 230, B at x 430: half the spacing is 100 px.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("expectedA");
        QTest::addColumn<int>("expectedB");
        QTest::newRow("centred on the mouse") << 500 << 400 << 600;
        QTest::newRow("left cursor at the plot's edge") << 130 << 30 << 230;
        // One pixel too far refuses the whole move instead of cutting it: 129 - 100 = 29 lies left
        // of the plot's first column, 30, so both cursors stay at 230 and 430.
        QTest::newRow("left cursor would leave the plot") << 129 << 230 << 430;
        QTest::newRow("right cursor at the panel's edge") << 729 << 629 << 829;
        // 730 + 100 = 830, one past the last pixel reached in the row before, and again neither
        // cursor moves.
        QTest::newRow("right cursor would leave the panel") << 730 << 230 << 430;
    }

    void pairDragKeepsItsSpacingInsideThePlot()
    {
        QFETCH(int, x);
        QFETCH(int, expectedA);
        QFETCH(int, expectedB);
        auto w = openWindow(makeTrace(), 2000, 4000);
        w->CBCursorsModeActivated(CursorPair);
        press(*w, x);
        release(*w, x);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorA), expectedA);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), expectedB);
        // The pair leaves the active cursor as it was: the keys still move B.
        QCOMPARE(w->plotView().activeCursorNumber(), 2);
        sendKey(*w, Qt::Key_Left, false);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorB), expectedB - 1);
        QCOMPARE(w->plotView().markerPixel(MarkerCursorA), expectedA);
    }

    void fivePointPressTakesTheNearerMarker_data()
    {
        // After switching to 5P: markers 3, 4, 0, 5, 6 at x 30, 230, 430, 630, 829 (10 points a
        // pixel). A press takes a marker without moving it; a drag moves it by its own travel.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("shift");
        QTest::addColumn<double>("position");
        QTest::newRow("half-way 3-4 takes 3") << 130 << 3 << 15 << 150.0;
        QTest::newRow("half-way 4-0 takes 4") << 330 << 4 << 15 << 2150.0;
        QTest::newRow("half-way 0-5 takes 5") << 530 << 5 << 15 << 6150.0;
        // 780 is 49 pixels from marker 6 and 150 from marker 5. It goes left by 150 points, from
        // 7990 to 7840, since there is no room to its right.
        QTest::newRow("nearer 6") << 780 << 6 << -15 << 7840.0;
    }

    void fivePointPressTakesTheNearerMarker()
    {
        QFETCH(int, x);
        QFETCH(int, marker);
        QFETCH(int, shift);
        QFETCH(double, position);
        auto w = openWindow(makeTrace(), 2000, 4000);
        w->changeCalcMode(CalcFivePoint, true);
        // Indexed by marker number, so places 1 and 2 are empty fillers. 7990 is the point at x
        // 829: (829 - 30) * 10.
        const QList<double> before{4000, 0, 0, 0, 2000, 6000, 7990};
        auto positions = [&w] {
            const FivePointMarkers::Markers m = w->fivePointMarkers();
            return QList<double>{m.centre, 0, 0, m.leftStart, m.leftEnd, m.rightStart, m.rightEnd};
        };
        press(*w, x);
        release(*w, x);
        QCOMPARE(positions(), before);
        // Within the drag distance the marker stays; past it, it follows the mouse from the press.
        press(*w, x);
        drag(*w, x + (shift > 0 ? 1 : -1) * (QApplication::startDragDistance() - 1));
        QCOMPARE(positions(), before);
        // The travel counts from the press and not from where the drag distance was passed: 15
        // pixels give 150 points. The shift has to be larger than the drag distance, which is 10
        // pixels by default in Qt.
        drag(*w, x + shift);
        release(*w, x + shift);
        for (int k : {0, 3, 4, 5, 6})
            QCOMPARE(positions().at(k), k == marker ? position : before.at(k));
    }

    void fivePointDragLimits()
    {
        auto w = openWindow(makeTrace(), 2000, 4000);
        w->changeCalcMode(CalcFivePoint, true);
        // Markers 3, 4, 0, 5, 6 at points 0, 2000, 4000, 6000, 7990 (x 30, 230, 430, 630, 829).
        QCOMPARE(w->fivePointMarkers().rightEnd, 7990.0);
        Sorfile *trace = w->activeTraceDocument();
        // Marker 0 dragged right would carry marker 6 past the last point, dragged left marker 3
        // before the first: nothing moves, but the read-out follows the mouse.
        const int beyondDragDistance = QApplication::startDragDistance() + 5;
        for (int x : {430 + beyondDragDistance, 430 - beyondDragDistance}) {
            press(*w, 430);
            // 7990 + 150 would pass the last point, 7999, and 0 - 150 the first. The five move as
            // one or not at all, so a single blocked marker holds back the rest.
            drag(*w, x);
            QCOMPARE(w->fivePointMarkers().centre, 4000.0);
            QCOMPARE(w->fivePointMarkers().leftStart, 0.0);
            QVERIFY(labelText(*w, "cursorAText").startsWith(trace->distanceText(10.0 * (x - 30)) + "; "));
            release(*w, x);
        }
        // Marker 3 taken at x 130 and dragged 100 px right, to point 1000.
        press(*w, 130);
        drag(*w, 230);
        release(*w, 230);
        QCOMPARE(w->fivePointMarkers().leftStart, 1000.0);
        // With room on both sides the five move together.
        press(*w, 430);
        // The way to 425 is only 5 pixels and would not count as a drag. Going beyond the drag
        // distance first starts one, and it then goes on when the mouse comes back nearer to the
        // press, for a final shift of -50 points.
        drag(*w, 430 - beyondDragDistance);
        drag(*w, 425);
        release(*w, 425);
        FivePointMarkers::Markers m = w->fivePointMarkers();
        QCOMPARE(m.leftStart, 950.0);
        QCOMPARE(m.leftEnd, 1950.0);
        QCOMPARE(m.centre, 3950.0);
        QCOMPARE(m.rightStart, 5950.0);
        QCOMPARE(m.rightEnd, 7940.0);
        // Marker 4 (x 225) stops at marker 0 on the right and 5 points after marker 3 on the left.
        press(*w, 226);
        drag(*w, 600);
        // 374 pixels to the right would mean point 5690, so the centre at 3950 stops the marker.
        QCOMPARE(w->fivePointMarkers().leftEnd, 3950.0);
        drag(*w, 30);
        release(*w, 30);
        QCOMPARE(w->fivePointMarkers().leftEnd, 955.0);
        // Marker 6 (x 824) stops at the last point.
        press(*w, 824);
        // 16 pixels more would mean point 8100. The marker ends at 7990, the point at x 829.
        drag(*w, 840);
        release(*w, 840);
        m = w->fivePointMarkers();
        QCOMPARE(m.rightEnd, 7990.0);
        QVERIFY(m.leftStart >= 0.0 && m.rightEnd <= 7999.0);
    }

    void fivePointMarkersStayOnAShortTrace()
    {
        Shape shape;
        // x 829 would be point (829 - 30) / 8 = 99.875 here, beyond the last point, 99, so marker
        // 6 cannot simply be placed at the panel's edge.
        shape.points = 100; // 8 pixels per point: the panel's right edge lies past the last point
        shape.stepAt = 50;
        auto w = openWindow(makeTrace(shape), 10, 20);
        w->changeCalcMode(CalcFivePoint, true);
        const FivePointMarkers::Markers m = w->fivePointMarkers();
        QVERIFY(m.rightEnd <= 99.0);
        QVERIFY(m.leftStart >= 0.0);
        // The order of the five must also hold after they have been fitted into so few points.
        QVERIFY(m.leftStart <= m.leftEnd && m.leftEnd <= m.centre && m.centre <= m.rightStart &&
                m.rightStart <= m.rightEnd);
        press(*w, 829);
        drag(*w, 829);
        release(*w, 829);
        QVERIFY(w->fivePointMarkers().rightEnd <= 99.0);
        QCOMPARE(labelText(*w, "resultLabel"), QStringLiteral("0.5 dB"));
    }

    // --- results ------------------------------------------------------------------------------------

    void modeResults_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("variant"); ///< 0 the step trace, 1 without pulse width, 2 of tiny spacing
        QTest::addColumn<QString>("value");

        const Shape shape;
        // 0.001 dB per point times 1000 metres per kilometre is 1, hence the 1.0 over the metres
        // per point.
        const double slope = 1.0 / metresPerPoint(shape); // 0.001 dB per point in dB/km
        QTest::newRow("2P") << 0 << 1000.0 << 3000.0 << 0 << "2 dB";
        QTest::newRow("2P, A beyond B") << 0 << 3000.0 << 1000.0 << 0 << "2 dB";
        // 20 points of slope give 0.02 dB, and the step adds 0.5.
        QTest::newRow("2P across the step") << 0 << 3990.0 << 4010.0 << 0 << "0.52 dB";
        QTest::newRow("2P, same point") << 0 << 1000.0 << 1000.0 << 0 << "0 dB";
        QTest::newRow("2PA") << 2 << 1000.0 << 3000.0 << 0 << rounded(slope) + " dB/km";
        QTest::newRow("2PA, A beyond B") << 2 << 3000.0 << 1000.0 << 0 << rounded(slope) + " dB/km";
        // Without a distance there is nothing to divide by, so dashes stand for the value; plain
        // 2P at one point still has an answer, 0 dB.
        QTest::newRow("2PA, same distance") << 2 << 1000.0 << 1000.0 << 0 << "---";
        // About 0.5 dB over some 1.4 micrometres is around 3.6e8 dB/km, far above the largest
        // value that can be shown.
        QTest::newRow("2PA, past 32 bits") << 2 << 0.0 << 1.0 << 2 << "---";
        QTest::newRow("LSA") << 3 << 1000.0 << 3000.0 << 0 << rounded(slope) + " dB/km";
        QTest::newRow("LSA, 3 points") << 3 << 1000.0 << 1003.0 << 0 << "---";
        // 0.52 is the level difference between the two cursors, step included; the result is about
        // -65.68 dB.
        const double reflectance = -80.0 + 20.0 + 10.0 * std::log10(std::pow(10.0, 0.52 * 0.2) - 1.0);
        QTest::newRow("REF") << 5 << 3990.0 << 4010.0 << 0 << rounded(reflectance) + " dB";
        // Equal levels would ask for the logarithm of 10^0 - 1 = 0, so this case needs an answer
        // of its own.
        QTest::newRow("REF, equal levels") << 5 << 1000.0 << 1000.0 << 0 << "0 dB";
        QTest::newRow("REF, no pulse width") << 5 << 3990.0 << 4010.0 << 1 << "---";
        QTest::newRow("ORL, no pulse width") << 4 << 1000.0 << 3000.0 << 1 << "---";
        QTest::newRow("ORL, both cursors at one place") << 4 << 2000.0 << 2000.0 << 0 << "---";
    }

    void modeResults()
    {
        QFETCH(int, mode);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, variant);
        QFETCH(QString, value);
        Shape shape;
        if (variant == 1)
            shape.pulseWidth = 0;
        if (variant == 2) {
            // A micrometre per point and a 0.5 dB step between points 0 and 1.
            shape.dataSpacing = 10000;
            shape.groupIndex = 2147483647;
            shape.stepAt = 1;
        }
        Sorfile *trace = makeTrace(shape);
        auto w = openWindow(trace, a, b);
        w->changeCalcMode(mode, true);
        // Changing the mode must neither move the cursors nor swap them when A lies beyond B.
        QCOMPARE(w->plotView().cursorAPosition(), a);
        QCOMPARE(w->plotView().cursorBPosition(), b);
        // The distance follows the value even when that is dashes, and it has no sign.
        QCOMPARE(labelText(*w, "resultLabel"), value + "; " + trace->distanceText(std::abs(a - b)));
    }

    void orlResultIsANumber()
    {
        auto w = openWindow(makeTrace(), 1000, 3000);
        w->changeCalcMode(CalcOrl, true);
        const QString text = labelText(*w, "resultLabel");
        // Only the form is checked, at most three decimals and then the unit, not the number
        // itself. The part before the semicolon must equal what orlText() gives.
        QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d+(\\.\\d{1,3})? dB; ")).match(text).hasMatch(),
                 qPrintable(text));
        QCOMPARE(text.section(QStringLiteral("; "), 0, 0), w->orlText());
    }

    void fivePointResults()
    {
        auto w = openWindow(makeTrace(), 1000, 3000);
        w->changeCalcMode(CalcFivePoint, true);
        // Straight sections on both sides of the 0.5 dB step at point 4000.
        QCOMPARE(labelText(*w, "resultLabel"), QStringLiteral("0.5 dB"));
        QCOMPARE(labelText(*w, "cursorAName"), QStringLiteral("0:"));
        // isHidden() tells whether the label itself was hidden, whatever the state of its window.
        QVERIFY(w->findChild<QLabel *>("cursorBText")->isHidden());

        Shape tiny;
        tiny.points = 8; // no section holds more than 3 points: the fits fail, and no distance follows
        tiny.stepAt = 4;
        auto small = openWindow(makeTrace(tiny), 1, 2);
        small->changeCalcMode(CalcFivePoint, true);
        QCOMPARE(labelText(*small, "resultLabel"), QStringLiteral("---"));
        // Back in 2P the B read-out shows again.
        small->changeCalcMode(CalcTwoPoint, true);
        // Leaving 5P has to undo both changes, the hidden B text and the name "0:", or the next
        // mode would show the wrong labels.
        QVERIFY(!small->findChild<QLabel *>("cursorBText")->isHidden());
        QCOMPARE(labelText(*small, "cursorAName"), QStringLiteral("A"));
    }

    void modeSwitchesTellTheRightParties()
    {
        // Declared before the window, so it is destroyed after it and the pointer given to the
        // window stays valid.
        ProgramSettings settings;
        auto w = openWindow(makeTrace(), 1000, 3000, &settings);
        QSignalSpy menu(w.get(), &ChildWindow::SetMenuCalcMode);
        auto *combo = w->findChild<QComboBox *>("cbMode");
        // A change that came from the menu is not reported back to it; the signal is kept for
        // changes made in the box.
        w->changeCalcMode(CalcLsa, true); // from the Mode menu: the box follows, the menu is not told
        QCOMPARE(combo->currentIndex(), int(CalcLsa));
        QCOMPARE(menu.count(), 0);
        w->CBModeActivated(CalcOrl); // from the box: the menu and the settings follow
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toInt(), int(CalcOrl));
        QCOMPARE(int(settings.defaultCalcMode()), int(CalcOrl));
        QCOMPARE(w->calculationMode(), int(CalcOrl));
    }

    void refreshingReadoutsMovesNoCursor()
    {
        auto w = openWindow(makeTrace(), 1000, 7000);
        for (int k = 0; k < 4; ++k)
            w->plotView().zoomX(true); // around B: A is scrolled out of view
        // Makes sure that A really is out of view. A refresh that took positions back from pixels
        // on the screen would then move it, and the checks below would notice.
        QVERIFY(w->plotView().markerPixel(MarkerCursorA) < 30);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w.get(), &change);
        w->updateCursorReadouts();
        w->changeCalcMode(CalcLsa, true);
        w->changeCalcMode(CalcTwoPoint, true);
        QCOMPARE(w->plotView().cursorAPosition(), 1000.0);
        QCOMPARE(w->plotView().cursorBPosition(), 7000.0);
        QCOMPARE(labelText(*w, "cursorAText"), w->cursorText(true));
        QVERIFY(labelText(*w, "cursorAText").startsWith(w->activeTraceDocument()->distanceText(1000)));
    }

    void arrowKeysMoveTheCentreMarkerInFivePoint()
    {
        auto w = openWindow(makeTrace(), 1000, 3000);
        w->changeCalcMode(CalcFivePoint, true);
        // Marker 3 dragged 15 px (150 points) right: room for the centre to move left.
        press(*w, 130);
        drag(*w, 145);
        release(*w, 145);
        QCOMPARE(w->fivePointMarkers().leftStart, 150.0);
        // One pixel is 10 points, and all five markers go along: the centre from 4000 to 3990 and
        // marker 3 from 150 to 140. With marker 3 still at 0 the move would have been refused.
        sendKey(*w, Qt::Key_Left, false);
        QCOMPARE(w->fivePointMarkers().centre, 3990.0);
        QCOMPARE(w->fivePointMarkers().leftStart, 140.0);
        // The keys move the centre in this mode, so the active cursor B has to stay where it was.
        QCOMPARE(w->plotView().cursorBPosition(), 3000.0);
        QCOMPARE(labelText(*w, "cursorAName"), QStringLiteral("0:"));
        QVERIFY(w->findChild<QLabel *>("cursorBText")->isHidden());
    }

    // --- pictures -------------------------------------------------------------------------------------

    void windowInEachMode_data()
    {
        QTest::addColumn<int>("mode");
        // Listed by mode number, and the loop reads one name for each mode below calcModeCount, so
        // a new mode needs its name here.
        const char *names[] = {"2P", "5P", "2PA", "LSA", "ORL", "REF"};
        for (int mode = 0; mode < calcModeCount; ++mode)
            QTest::newRow(names[mode]) << mode;
    }

    void windowInEachMode()
    {
        QFETCH(int, mode);
        // Across the step, but for the straight line of LSA, which is drawn over a straight section.
        auto w = mode == CalcLsa ? openWindow(makeTrace(), 500, 3500) : openWindow(makeTrace(), 2500, 5500);
        w->changeCalcMode(mode, true);
        QCoreApplication::processEvents();
        keepPicture(w.get(), QStringLiteral("calcmode-%1.png").arg(QTest::currentDataTag()));
        const QImage panel = plotOf(*w)->grab().toImage();
        if (mode == CalcFivePoint) {
            // The outer markers, at the very edges of the plot, are left out.
            for (int x : {430, 230, 630})
                QVERIFY2(redPixelsInColumn(panel, x) > 20, qPrintable(QString::number(x)));
            // Cursor A is at x 280, clear of all five markers, so any red there would be a cursor
            // still drawn in 5P.
            QCOMPARE(redPixelsInColumn(panel, w->plotView().markerPixel(MarkerCursorA)), 0);
        } else {
            QVERIFY(redPixelsInColumn(panel, w->plotView().markerPixel(MarkerCursorA)) > 20);
            QVERIFY(redPixelsInColumn(panel, w->plotView().markerPixel(MarkerCursorB)) > 20);
        }
        if (mode == CalcLsa) {
            // The fitted line lies on the trace half-way between the cursors.
            const int x =
                (w->plotView().markerPixel(MarkerCursorA) + w->plotView().markerPixel(MarkerCursorB)) / 2;
            // The cursors are at x 80 and 380, so half-way is x 230, which is point 2000. Three
            // rows above and below are accepted, for rounding and the thickness of the line.
            const int y = w->levelPixel(w->activeTraceDocument()->levelAt(2000));
            bool red = false;
            for (int dy = -3; dy <= 3; ++dy)
                red = red || isRed(panel.pixel(x, y + dy));
            QVERIFY(red);
        }
    }
};

// The windows are widgets and need a full QApplication, which this macro creates before the tests
// run.
QTEST_MAIN(TestCalcModes)
#include "tst_calcmodes.moc"
