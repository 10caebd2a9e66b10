/*
 * Checks the info box of a trace: which row each value lands in, how the box switches between its
 * modes, and which signals its buttons send. The helpers build one fixed set of thirteen row
 * texts, and the tests feed it to a box and read it back by row number or by the child widget's
 * object name. Each test builds its own box on the stack, so tests can run alone or in any order
 * once the resources are registered. Within a test the order counts, because later steps overwrite
 * rows that earlier ones filled.
 */
#include <QtTest>

#include "app/ResourceBundle.h"
#include "document/Sorfile.h"
#include "support/RussianCatalogue.h"
#include "windows/InfoBox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>

namespace
{

/// The values in the order of the box's rows.
QStringList sorRowTexts()
{
    // Two texts stand on each line, so the first text of line n, counted from 0, belongs to row
    // 2n: "M456" is row 6 and "1550 nm" row 7. The tests rely on these row numbers.
    return {"a.sor", "01.02.2024 / 10:00",
            "Maker", "MX-1",
            "S123",  "Mod",
            "M456",  "1550 nm",
            "1 us",  "40 km",
            "30 s",  "4096",
            "1.4683"};
}

SorInfoRows sorValues()
{
    const QStringList t = sorRowTexts();
    // The fields are filled by position, so a field inserted or moved in SorInfoRows shifts the
    // texts after it and the row checks fail.
    return {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12]};
}

void fillSor(InfoBox &box)
{
    box.setSorInfo(sorValues());
}

// Gives null if no table has this object name; formAsBuilt checks for that, the other tests use
// the result directly.
QTableWidget *table(InfoBox &box)
{
    return box.findChild<QTableWidget *>("twInfo");
}

} // namespace

// Qt Test runs the private slots as tests, except for reserved names such as initTestCase and
// those ending in _data, which supply the rows for the test of the same name.
class TestInfoBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ResourceBundle::registerAll(); }

    void formAsBuilt()
    {
        InfoBox box(nullptr);
        // Equal minimum and maximum pin the height; collapsing has to move these limits and
        // expanding has to bring them back.
        QCOMPARE(box.minimumHeight(), 311);
        QCOMPARE(box.maximumHeight(), 311);
        QTableWidget *t = table(box);
        QVERIFY(t);
        QCOMPARE(t->rowCount(), 13);
        QCOMPARE(t->columnCount(), 2);
        QVERIFY(box.findChild<QCheckBox *>("cbVisible")->isChecked());
        QVERIFY(!box.isReference());
        QVERIFY(!box.findChild<QPushButton *>("bClose")->icon().isNull());
    }

    void sorRows()
    {
        InfoBox box(nullptr);
        fillSor(box);
        QCOMPARE(box.caption(0), QString("File name"));
        QCOMPARE(box.value(0), QString("a.sor"));
        QCOMPARE(box.caption(3), QString("Mainframe model"));
        QCOMPARE(box.value(3), QString("MX-1"));
        QCOMPARE(box.caption(4), QString("Mainframe S/N"));
        QCOMPARE(box.value(4), QString("S123"));
        QCOMPARE(box.caption(11), QString("Number of aver."));
        QCOMPARE(box.value(12), QString("1.4683"));
        const QTableWidgetItem *item = table(box)->item(5, 1);
        // The exact comparison also proves that the editable flag is absent: a cell can be
        // selected but not typed into.
        QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }

    void measurementRows()
    {
        InfoBox box(nullptr);
        fillSor(box);
        // The empty last argument means no averaging time, so row 10 must keep the "30 s" from
        // fillSor.
        box.setMeasurementInfo("1310 nm", "300 ns", "20 km", "");
        QCOMPARE(box.value(7), QString("1310 nm"));
        QCOMPARE(box.value(8), QString("300 ns"));
        QCOMPARE(box.value(9), QString("20 km"));
        QCOMPARE(box.value(10), QString("30 s")); // a timed run leaves the averaging row
        box.setMeasurementInfo("1310 nm", "300 ns", "20 km", "2 min");
        QCOMPARE(box.value(10), QString("2 min"));
        box.setSearching();
        QCOMPARE(box.value(8), QString("Search..."));
        QCOMPARE(box.value(9), QString("Search..."));
        box.setGroupIndex("1.47");
        QCOMPARE(box.value(12), QString("1.47"));
        box.setFileName("b.sor");
        QCOMPARE(box.value(0), QString("b.sor"));
    }

    void tzkBox()
    {
        InfoBox box(nullptr);
        fillSor(box);
        box.show();
        // Ten values cover rows 0 to 9. Rows 10 to 12 still hold "30 s", "4096" and "1.4683" from
        // the fill above, so the switch must blank both their captions and their values.
        box.setTzkInfo({"t.tzk", "Maker", "77", "3", "1 us", "20 km", "128", "On", "Normal", "1.2"});
        QCOMPARE(box.caption(9), QString("k shortening"));
        QCOMPARE(box.value(9), QString("1.2"));
        for (int row = 10; row < 13; ++row) {
            QCOMPARE(box.caption(row), QString());
            QCOMPARE(box.value(row), QString());
        }
        QVERIFY(box.findChild<QRadioButton *>("rbReper")->isHidden());
        QVERIFY(box.findChild<QCheckBox *>("cbVisible")->isHidden());
    }

    // A text too long for its cell is cut and shown whole as its tool tip; the captions take
    // the room they need up to about half the box, all of it once the box is widened; all the
    // rows are in sight without scrolling. In both languages.
    void longTextsAndCaptions_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void longTextsAndCaptions()
    {
        QFETCH(bool, russian);
        // Declared before the box, so the chosen language is in place when the box is built and is
        // released only after the box is gone.
        const RussianCatalogue catalogue(russian);
        QVERIFY(catalogue.isReady());
        InfoBox box(nullptr);
        const QString longName = "route-2024-06-13-closure-17-to-the-exchange-building-B.sor";
        SorInfoRows v = sorValues();
        v.fileName = longName;
        box.setSorInfo(v);
        box.resize(250, 311);
        box.show();
        // The column widths are measured only once the window is on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTableWidget *t = table(box);
        const QFontMetrics metrics(t->font());

        for (int row = 0; row < t->rowCount(); ++row)
            for (int column = 0; column < 2; ++column)
                QCOMPARE(t->item(row, column)->toolTip(), t->item(row, column)->text());
        QVERIFY(t->columnWidth(1) < metrics.horizontalAdvance(longName)); // shown cut
        QVERIFY(!t->verticalScrollBar()->isVisible());

        int widest = 0;
        for (int row = 0; row < t->rowCount(); ++row)
            widest = qMax(widest, metrics.horizontalAdvance(box.caption(row)));
        // Reads the column width anew at each call, so the same check serves before and after the
        // box is widened.
        const auto captionsWhole = [&] { return t->columnWidth(0) >= widest; };
        // With contents 240 wide, half is 120 and the cap below is 144: captions needing 200 must
        // get between 120 and 144, while captions needing 100 may have any width from 100 to 144.
        const int half = t->contentsRect().width() / 2;
        QVERIFY2(captionsWhole() || t->columnWidth(0) >= half,
                 qPrintable(QString::number(t->columnWidth(0))));
        QVERIFY(t->columnWidth(0) <= t->contentsRect().width() * 0.6);

        box.resize(520, 311);
        // Lets pending layout work finish before the widths are read again.
        QCoreApplication::processEvents();
        QVERIFY2(captionsWhole(), qPrintable(QString("%1 < %2").arg(t->columnWidth(0)).arg(widest)));
    }

    void collapseKeepsTheContents()
    {
        InfoBox box(nullptr);
        fillSor(box);
        box.setCollapsed(true);
        QCOMPARE(box.maximumHeight(), 110);
        // Only rows 7 (wavelength) and 12 stay in sight: row 7 gives false for hidden, row 8 gives
        // true.
        for (int row = 0; row < 13; ++row)
            QCOMPARE(table(box)->isRowHidden(row), row != 7 && row != 12);
        box.setCollapsed(false);
        QCOMPARE(box.maximumHeight(), 311);
        QCOMPARE(box.minimumHeight(), 311);
        for (int row = 0; row < 13; ++row) {
            QVERIFY(!table(box)->isRowHidden(row));
            QCOMPARE(box.value(row), sorRowTexts().at(row));
        }
    }

    void referenceIsAlwaysVisible()
    {
        InfoBox box(nullptr);
        auto *visible = box.findChild<QCheckBox *>("cbVisible");
        // Cleared first because a new box starts ticked; otherwise the tick checked below would
        // prove nothing about setReference.
        box.setVisibleChecked(false);
        box.setReference(true);
        QVERIFY(box.isReference());
        QVERIFY(visible->isChecked());
        QVERIFY(!visible->isEnabled());
        box.setReference(false);
        QVERIFY(!box.isReference());
        QVERIFY(visible->isEnabled());
        box.setReferenceEnabled(false);
        QVERIFY(!box.findChild<QRadioButton *>("rbReper")->isEnabled());
    }

    void clicksAreReported()
    {
        InfoBox box(nullptr);
        // A spy counts only what is emitted after its construction, so all four come before the
        // clicks. A count of 1 also rules out a signal sent twice.
        QSignalSpy colour(&box, &InfoBox::ColorButtonClikced);
        QSignalSpy close(&box, &InfoBox::CloseButtonClicked);
        QSignalSpy check(&box, &InfoBox::CheckBoxClicked);
        QSignalSpy radio(&box, &InfoBox::RadioButtonClicked);
        box.findChild<QPushButton *>("bColor")->click();
        box.findChild<QPushButton *>("bClose")->click();
        box.findChild<QCheckBox *>("cbVisible")->click();
        box.findChild<QRadioButton *>("rbReper")->click();
        QCOMPARE(colour.count(), 1);
        QCOMPARE(close.count(), 1);
        QCOMPARE(check.count(), 1);
        QCOMPARE(radio.count(), 1);
    }

    void colourButton()
    {
        InfoBox box(nullptr);
        box.setColor(QColor(10, 200, 30));
        const QPalette palette = box.findChild<QPushButton *>("bColor")->palette();
        // A palette keeps separate colours for each state, so the button must carry the colour in
        // all three.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(palette.color(group, QPalette::Button), QColor(10, 200, 30));
    }

    void documentFillsItsBox()
    {
        Sorfile trace(nullptr, false);
        SorSupParams sup;
        sup.mainframeId = "MX-1";
        sup.mainframeSerial = "S123";
        trace.setSupParams(sup);
        trace.setFileName("c.sor");
        // The box keeps a pointer to the trace, which is declared first and so outlives it.
        InfoBox box(&trace);
        box.setSorInfo(trace.infoBoxRows());
        QCOMPARE(box.value(0), QString("c.sor"));
        QCOMPARE(box.value(3), QString("MX-1"));
        QCOMPARE(box.value(4), QString("S123"));
        QCOMPARE(box.value(1), trace.dateTimeText());
        box.setMeasurementInfo("1625 nm", "3 us", "80 km", "1 min");
        QCOMPARE(box.value(7), QString("1625 nm"));
        QCOMPARE(box.value(10), QString("1 min"));
        QCOMPARE(box.trace(), &trace);
    }
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same unit.
QTEST_MAIN(TestInfoBox)
#include "tst_infobox.moc"
