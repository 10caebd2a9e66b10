#include <QtTest>

#include "document/LabelPlacement.h"

namespace
{

// The plot area of an 800 x 500 panel: 30 px on the left, 20 at the top, 30 at the bottom.
const QRect Area(30, 20, 770, 450);

/// A 60 x 14 label box centred on x with its top at y.
QRect labelAt(int x, int y)
{
    return QRect(x - 30, y, 60, 14);
}

} // namespace

class TestLabelPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QList<QRect>>("before"); ///< labels placed first, each centred on its anchor
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QRect>("expected"); ///< a null rectangle: left out

        const QList<QRect> none;
        const QList<QRect> one{labelAt(400, 200)};
        QTest::newRow("alone inside") << none << labelAt(400, 200) << 400 << labelAt(400, 200);
        QTest::newRow("on another label") << one << labelAt(420, 205) << 420 << QRect();
        QTest::newRow("same place") << one << labelAt(400, 200) << 400 << QRect();
        // Side by side: closer than the gap counts as touching, so that two texts never run together.
        QTest::newRow("side by side, 2 px apart") << one << labelAt(462, 200) << 462 << QRect();
        QTest::newRow("side by side, the gap apart")
            << one << labelAt(460 + LabelPlacement::gap, 200) << 460 + LabelPlacement::gap
            << labelAt(460 + LabelPlacement::gap, 200);
        QTest::newRow("line below, touching") << one << labelAt(400, 214) << 400 << labelAt(400, 214);
        QTest::newRow("line below, one row shared") << one << labelAt(400, 213) << 400 << QRect();
        QTest::newRow("between two, overlapping the second")
            << QList<QRect>{labelAt(100, 200), labelAt(230, 200)} << labelAt(170, 200) << 170 << QRect();
        // At a side edge the label moves in, as long as its anchor lies in the plot.
        QTest::newRow("crossing the left edge") << none << labelAt(30, 200) << 30 << QRect(30, 200, 60, 14);
        QTest::newRow("crossing the right edge")
            << none << labelAt(799, 200) << 799 << QRect(740, 200, 60, 14);
        QTest::newRow("moved in, onto another")
            << QList<QRect>{labelAt(100, 200)} << labelAt(40, 200) << 40 << QRect();
        QTest::newRow("anchor left of the plot") << none << labelAt(29, 200) << 29 << QRect();
        QTest::newRow("anchor right of the plot") << none << labelAt(800, 200) << 800 << QRect();
        // Above or below the plot a label is left out, never moved.
        QTest::newRow("crossing the top") << none << labelAt(400, 19) << 400 << QRect();
        QTest::newRow("at the top") << none << labelAt(400, 20) << 400 << labelAt(400, 20);
        QTest::newRow("at the bottom") << none << labelAt(400, 456) << 400 << labelAt(400, 456);
        QTest::newRow("crossing the bottom") << none << labelAt(400, 457) << 400 << QRect();
        QTest::newRow("wider than the plot") << none << QRect(0, 200, 771, 14) << 385 << QRect();
        QTest::newRow("as wide as the plot")
            << none << QRect(30, 200, 770, 14) << 415 << QRect(30, 200, 770, 14);
        QTest::newRow("empty") << none << QRect(400, 200, 0, 14) << 400 << QRect();
    }

    void placement()
    {
        QFETCH(QList<QRect>, before);
        QFETCH(QRect, box);
        QFETCH(int, anchor);
        QFETCH(QRect, expected);
        LabelPlacement placement(Area);
        for (const QRect &earlier : before)
            QVERIFY(placement.place(earlier, earlier.left() + earlier.width() / 2));
        const std::optional<QRect> placed = placement.place(box, anchor);
        QCOMPARE(placed.value_or(QRect()), expected);
        QCOMPARE(placement.placed().size(), before.size() + (placed ? 1 : 0));
    }

    // Clear of marks, cursor lines and the trace: the first candidate that is clear wins; over
    // the noise (every place crosses the trace) the first place clear of the rest is taken on a
    // background; a label that finds no place clear of marks and cursors is left out.
    void placementNearTheTrace_data()
    {
        QTest::addColumn<QList<QRect>>("labels"); ///< placed first
        QTest::addColumn<QList<QRect>>("obstacles");
        QTest::addColumn<int>("traceTop"); ///< the trace: one row across the plot, or a band
        QTest::addColumn<int>("traceBottom");
        QTest::addColumn<QRect>("expected"); ///< null: left out
        QTest::addColumn<bool>("onBackground");
        const QList<QRect> none;
        const QList<QRect> mark{QRect(394, 205, 13, 23)};
        // Candidates: the own place (top 200), then 20 px lower, then 20 px higher.
        QTest::newRow("own place clear") << none << none << 300 << 300 << labelAt(400, 200) << false;
        QTest::newRow("trace through the own place")
            << none << none << 207 << 207 << labelAt(400, 220) << false;
        QTest::newRow("trace a pixel below the box")
            << none << none << 214 << 214 << labelAt(400, 220) << false;
        QTest::newRow("trace two pixels below the box")
            << none << none << 215 << 215 << labelAt(400, 200) << false;
        QTest::newRow("trace through the own and the lower place")
            << none << none << 205 << 230 << labelAt(400, 180) << false;
        QTest::newRow("cursor line through every place")
            << none << QList<QRect>{QRect(419, 20, 3, 450)} << 300 << 300 << QRect() << false;
        QTest::newRow("mark under the own place") << none << mark << 300 << 300 << labelAt(400, 180) << false;
        QTest::newRow("noise everywhere") << none << none << 150 << 260 << labelAt(400, 200) << true;
        QTest::newRow("noise everywhere, mark on the own place")
            << none << mark << 150 << 260 << labelAt(400, 180) << true;
        // Close events keep the first label: the second is left out, not stacked below it.
        QTest::newRow("own place held by another label")
            << QList<QRect>{labelAt(420, 205)} << none << 300 << 300 << QRect() << false;
        QTest::newRow("moved place held by another label")
            << QList<QRect>{labelAt(400, 222)} << none << 207 << 207 << labelAt(400, 180) << false;
    }

    void placementNearTheTrace()
    {
        QFETCH(QList<QRect>, labels);
        QFETCH(QList<QRect>, obstacles);
        QFETCH(int, traceTop);
        QFETCH(int, traceBottom);
        LabelPlacement placement(Area);
        for (const QRect &label : labels)
            QVERIFY(placement.place(label, label.center().x()));
        for (const QRect &obstacle : obstacles)
            placement.addObstacle(obstacle);
        placement.setTrace(Area.left(), QVector<LabelPlacement::Span>(Area.width(), {traceTop, traceBottom}));
        const QRect own = labelAt(400, 200);
        const std::optional<LabelPlacement::Placed> placed =
            placement.placeNear({{own, own.translated(0, 20), own.translated(0, -20)}, QPoint(400, 190)});
        QTEST(placed ? placed->box : QRect(), "expected");
        if (placed)
            QTEST(placed->onBackground, "onBackground");
    }

    // Columns without trace pixels (before its start, after its end) hold nothing.
    void emptyColumnsAreNoTrace()
    {
        LabelPlacement placement(Area);
        QVector<LabelPlacement::Span> spans(Area.width(), {100, 300});
        for (int x = 350; x <= 450; ++x)
            spans[x - Area.left()] = {1, 0};
        placement.setTrace(Area.left(), spans);
        const std::optional<LabelPlacement::Placed> placed =
            placement.placeNear({{labelAt(400, 200)}, QPoint(400, 190)});
        QVERIFY(placed);
        QVERIFY(!placed->onBackground);
        // A label placed near the trace keeps later labels away as place() does.
        QVERIFY(!placement.place(labelAt(410, 200), 410));
    }

    // A label names a point of the plot: while that point is out of view, so is the label, even
    // where one of its places would fit.
    void markOutsideThePlot_data()
    {
        QTest::addColumn<QPoint>("mark");
        QTest::addColumn<bool>("placed");
        QTest::newRow("inside") << QPoint(400, 190) << true;
        QTest::newRow("on the top edge") << QPoint(400, 20) << true;
        QTest::newRow("above the top") << QPoint(400, 19) << false;
        QTest::newRow("far above the top") << QPoint(400, -60) << false;
        QTest::newRow("below the bottom") << QPoint(400, 470) << false;
        QTest::newRow("left of the plot") << QPoint(29, 190) << false;
    }

    void markOutsideThePlot()
    {
        QFETCH(QPoint, mark);
        LabelPlacement placement(Area);
        const QRect own = labelAt(400, 200);
        const std::optional<LabelPlacement::Placed> placed =
            placement.placeNear({{own, own.translated(0, 20), own.translated(0, 60)}, mark});
        QTEST(placed.has_value(), "placed");
        QCOMPARE(placement.placed().size(), placed ? 1 : 0);
    }

    // A label that cannot stay on its own place moves, but never onto the own place of a label
    // still to come: the event's own texts win over its neighbour's moved ones.
    void movedLabelLeavesTheNextOwnPlace_data()
    {
        QTest::addColumn<QList<QRect>>("secondPlaces"); ///< own place first
        QTest::addColumn<QRect>("first");               ///< where the first label goes; null: left out
        QTest::addColumn<QRect>("second");
        QTest::newRow("next own place free")
            << QList<QRect>{labelAt(300, 200)} << labelAt(170, 200) << labelAt(300, 200);
        QTest::newRow("next own place under the moved one")
            << QList<QRect>{labelAt(180, 200)} << labelAt(60, 300) << labelAt(180, 200);
        // The next label cannot stand on its own place either: the moved one takes no room from it.
        QTest::newRow("next own place over the plot's top")
            << QList<QRect>{labelAt(180, 10), labelAt(180, 240)} << labelAt(170, 200) << labelAt(180, 240);
    }

    void movedLabelLeavesTheNextOwnPlace()
    {
        QFETCH(QList<QRect>, secondPlaces);
        LabelPlacement placement(Area);
        placement.addObstacle(QRect(99, 20, 3, 450));
        // The first label's own place crosses a cursor line; right of it, then lower left, are free.
        const LabelPlacement::Label first{{labelAt(100, 200), labelAt(170, 200), labelAt(60, 300)},
                                          QPoint(100, 190)};
        const LabelPlacement::Label second{QVector<QRect>(secondPlaces.cbegin(), secondPlaces.cend()),
                                           QPoint(secondPlaces.first().center().x(), 190)};
        const QVector<std::optional<LabelPlacement::Placed>> placed = placement.placeAll({first, second});
        QCOMPARE(placed.size(), 2);
        QTEST(placed.at(0) ? placed.at(0)->box : QRect(), "first");
        QTEST(placed.at(1) ? placed.at(1)->box : QRect(), "second");
    }

    void leftOutLabelsTakeNoRoom()
    {
        // A label that was left out does not keep a later one away.
        LabelPlacement placement(Area);
        QVERIFY(!placement.place(labelAt(400, 10), 400)); // above the plot
        QVERIFY(placement.place(labelAt(400, 21), 400));
        QVERIFY(!placement.place(labelAt(410, 25), 410));
        QVERIFY(placement.place(labelAt(470, 25), 470));
    }
};

QTEST_MAIN(TestLabelPlacement)
#include "tst_labelplacement.moc"
