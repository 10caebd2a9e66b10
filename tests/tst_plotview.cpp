/*
 * Checks the zoom and scroll arithmetic of a plot by calling PlotView functions without creating a
 * view. The tests fill AxisView values, one per axis, pass them to functions that change them in
 * place, and compare zoom, scroll and scrollMax with pixel values worked out by hand. Each test
 * makes its own AxisView objects, so nothing carries over from one to the next. The area zoom and
 * pixel conversion numbers rest on a plot area that starts 30 px from the panel's left edge.
 */
#include <QtTest>

#include "windows/PlotView.h"

#include <limits>

class TestPlotView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with zoomAxis() by name and runs that slot once per row. The column names
    // must match the QFETCH names there, and the values must follow the column order.
    void zoomAxis_data()
    {
        QTest::addColumn<bool>("zoomIn");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("centre");
        QTest::addColumn<double>("maxZoom");
        QTest::addColumn<double>("newZoom");
        QTest::addColumn<int>("newScroll");
        QTest::addColumn<bool>("barShown");
        // extent 101: scrollMax = 100 x (zoom - 1)
        QTest::newRow("in by 2 around 50") << true << 1.0 << 0 << 50 << 100.0 << 2.0 << 50 << true;
        // The point under the anchor stays put: (scroll + centre) x factor - centre, here (50 +
        // 50) x 2 - 50 = 150.
        QTest::newRow("in by 2 again") << true << 2.0 << 50 << 50 << 100.0 << 4.0 << 150 << true;
        // 2 x 2 = 4 is cut to the limit of 3.
        QTest::newRow("in capped at the largest") << true << 2.0 << 0 << 0 << 3.0 << 3.0 << 0 << true;
        QTest::newRow("in at the largest") << true << 3.0 << 10 << 0 << 3.0 << 3.0 << 10 << true;
        // 1.5 / 2 = 0.75 would be below 1, so the zoom stops at 1, where there is nothing to
        // scroll and the bar is hidden.
        QTest::newRow("out from 1.5 returns to 1") << false << 1.5 << 30 << 10 << 100.0 << 1.0 << 0 << false;
        QTest::newRow("out from 4") << false << 4.0 << 150 << 50 << 100.0 << 2.0 << 50 << true;
        // (20 + 50) / 2 - 50 = -15, which is raised to 0.
        QTest::newRow("out with the anchor left of the view")
            << false << 4.0 << 20 << 50 << 100.0 << 2.0 << 0 << true;
        QTest::newRow("out at 1") << false << 1.0 << 0 << 50 << 100.0 << 1.0 << 0 << false;
        // (0 + 500) x 2 - 500 = 500, which is lowered to the new scrollMax of 100.
        QTest::newRow("anchor off screen keeps inside")
            << true << 1.0 << 0 << 500 << 100.0 << 2.0 << 100 << true;
        // Comparisons with NaN are false, so a NaN limit needs its own answer: the axis stays
        // unzoomed.
        QTest::newRow("largest zoom not a number")
            << true << 1.0 << 0 << 50 << std::nan("") << 1.0 << 0 << false;
    }
    void zoomAxis()
    {
        QFETCH(bool, zoomIn);
        QFETCH(double, zoom);
        QFETCH(int, scroll);
        QFETCH(int, centre);
        QFETCH(double, maxZoom);
        QFETCH(double, newZoom);
        QFETCH(int, newScroll);
        QFETCH(bool, barShown);
        AxisView axis;
        axis.zoom = zoom;
        axis.scroll = scroll;
        // zoomAxis() gets a whole axis, so scrollMax has to agree with the starting zoom.
        axis.scrollMax = PlotView::scrollMaximum(101, zoom);
        // The return value says whether the scroll bar is shown; the new zoom and scroll are
        // written into axis.
        QCOMPARE(PlotView::zoomAxis(axis, zoomIn, 2.0, centre, maxZoom, 101), barShown);
        QCOMPARE(axis.zoom, newZoom);
        QCOMPARE(axis.scroll, newScroll);
        QVERIFY(axis.scroll >= 0 && axis.scroll <= axis.scrollMax);
    }

    void unusableZoomCancels()
    {
        // An infinite zoom can't be scaled back by dividing, so the axis is reset to zoom 1 and
        // scroll 0 and reports no bar.
        AxisView axis;
        axis.zoom = std::numeric_limits<double>::infinity();
        axis.scroll = 7;
        QVERIFY(!PlotView::zoomAxis(axis, true, 2.0, 0, 10.0, 100));
        QCOMPARE(axis.zoom, 1.0);
        QCOMPARE(axis.scroll, 0);
    }

    void keepRelativeScrollAfterResize()
    {
        AxisView axis;
        axis.zoom = 2.0;
        PlotView::setScrollRange(axis, 101);
        axis.scroll = axis.scrollMax; // far right
        // The new range is 200 x (2 - 1) = 200, and the scroll keeps its share of the range: 100
        // of 100 becomes 200 of 200.
        PlotView::keepRelativeScroll(axis, 201);
        QCOMPARE(axis.scrollMax, 200);
        QCOMPARE(axis.scroll, 200);

        // Zoom just above 1: no room to scroll before, no division by zero.
        AxisView tiny;
        // 99 x 0.001 rounds to 0, while 1999 x 0.001 = 1.999 rounds to 2, so the range goes from
        // nothing to 2 px.
        tiny.zoom = 1.001;
        PlotView::setScrollRange(tiny, 100);
        QCOMPARE(tiny.scrollMax, 0);
        PlotView::keepRelativeScroll(tiny, 2000);
        QCOMPARE(tiny.scroll, 0);
        QCOMPARE(tiny.scrollMax, 2);
    }

    void areaZoom()
    {
        // Panel 230 x 150: plot 200 x 100.
        AxisView x, y;
        // Horizontally 50 of 200 px gives zoom 4, and the left edge lies 80 - 30 = 50 px into the
        // plot, so scroll is 50 x 4 = 200. Vertically 50 of 100 px gives zoom 2.
        PlotView::areaZoom(x, y, 80, 20, 130, 70, 100.0, 32.0, 230, 150);
        QCOMPARE(x.zoom, 4.0);
        QCOMPARE(x.scroll, 200);
        QCOMPARE(y.zoom, 2.0);
        QCOMPARE(y.scroll, 0);

        // Zero width and some height: the horizontal axis goes to its largest zoom.
        AxisView x2, y2;
        PlotView::areaZoom(x2, y2, 100, 30, 100, 80, 50.0, 32.0, 230, 150);
        QCOMPARE(x2.zoom, 50.0);
        QCOMPARE(y2.zoom, 2.0);

        // A drag that left the panel on both sides is clamped to the plot area.
        AxisView x3, y3;
        PlotView::areaZoom(x3, y3, -500, -40, 9000, 9000, 100.0, 32.0, 230, 150);
        // The drag is cut to pixels 30 to 229, a span of 199, hence a zoom slightly above 1.
        QCOMPARE(x3.zoom, 200.0 / 199.0);
        QVERIFY(x3.scroll >= 0 && x3.scroll <= x3.scrollMax);
        QCOMPARE(y3.zoom, 100.0 / 99.0);

        // A click without a drag changes nothing.
        AxisView x4, y4;
        PlotView::areaZoom(x4, y4, 100, 50, 100, 50, 100.0, 32.0, 230, 150);
        QCOMPARE(x4.zoom, 1.0);
        QCOMPARE(y4.zoom, 1.0);
    }

    void zoomStates()
    {
        AxisView x, y;
        ZoomStates s = PlotView::zoomStates(x, y, 10.0, 1.0);
        QVERIFY(s.inX && !s.outX && !s.inY && !s.outY && s.area && !s.cancel);
        y.zoom = 2.0;
        // With limits of 1 and 2 both axes are at their largest, so area zoom is off too; y above
        // 1 enables zooming out and cancelling.
        s = PlotView::zoomStates(x, y, 1.0, 2.0);
        QVERIFY(!s.inX && !s.inY && s.outY && !s.area && s.cancel);
    }

    void mapFollowsTheView()
    {
        AxisView x, y;
        MapRect frame = PlotView::mapViewport(x, y);
        QCOMPARE(frame.left, 0);
        QCOMPARE(frame.right, 118);
        QCOMPARE(frame.bottom, 118);

        x.zoom = 4.0;
        PlotView::setScrollRange(x, 401); // scrollMax 1200
        x.scroll = 1200;
        frame = PlotView::mapViewport(x, y);
        QCOMPARE(frame.left, 90);
        // Zoom 4 shows a quarter of the plot as a 30 px frame; right is inclusive, hence the - 1.
        QCOMPARE(frame.right, 90 + 30 - 1);

        // Centre the view on map x 30: the frame's left lands at 30 - 15 = 15, within a pixel.
        PlotView::moveViewportFromMap(x, y, frame, 30, 60);
        QCOMPARE(y.scroll, 0); // not zoomed vertically
        const MapRect moved = PlotView::mapViewport(x, y);
        QVERIFY(qAbs(moved.left - 15) <= 1);

        // The far right of the map never scrolls past the largest offset.
        PlotView::moveViewportFromMap(x, y, moved, 500, 0);
        QVERIFY(x.scroll < x.scrollMax);

        QVERIFY(PlotView::pressHitsFrame(moved, moved.left - 4, moved.top));
        // The grab margin is 4 px on the left but 5 px on the right and below.
        QVERIFY(!PlotView::pressHitsFrame(moved, moved.left - 5, moved.top));
        QVERIFY(PlotView::pressHitsFrame(moved, moved.right + 5, moved.bottom + 5));
        QVERIFY(!PlotView::pressHitsFrame(moved, moved.right + 6, moved.bottom));
    }

    void pixelsAndPositions()
    {
        QCOMPARE(PlotView::positionToPixel(10.0, 2.5, 5), 25 - 5 + 30);
        QCOMPARE(PlotView::pixelToPosition(55, 2.5, 0, 200), 10.0);
        // (56 - 30 + 0) / 2.5 = 10.4; at 2.5 px per sample, fractions are kept.
        QCOMPARE(PlotView::pixelToPosition(56, 2.5, 0, 200), 10.4);
        QCOMPARE(PlotView::pixelToPosition(56, 0.5, 0, 200), 52.0); // whole samples below 2 px per sample
        QCOMPARE(PlotView::pixelToPosition(0, 1.0, 0, 200), 0.0);   // clamped to the plot area
        // Pixel 500 is clamped to the panel's last pixel, 199, and 199 - 30 = 169.
        QCOMPARE(PlotView::pixelToPosition(500, 1.0, 0, 200), 169.0);
        // A scale of 0 gives position 0 instead of a division by zero.
        QCOMPARE(PlotView::pixelToPosition(100, 0.0, 0, 200), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestPlotView)
#include "tst_plotview.moc"
