/*
 * Drives the event editing of a ChildWindow much as a user would and checks the outcome on the
 * trace document, the event table, the summary label and the plot. The tests build or load a
 * Sorfile, open a window on it, act through slots, clicks, keys or marker drags, and read the
 * result back. describe() and tableTexts() take snapshots, so that a cancelled or refused edit can
 * be compared with the state before it. One WindowTestEnvironment serves the whole run and records
 * the dialogs; cleanup() empties that record and resets the analysis library path between tests.
 */
#include <QtTest>

#include "document/Autoanalysis.h"
#include "document/Sorfile.h"
#include "support/FileBytes.h"
#include "support/TestPaths.h"
#include "support/TraceWindowFixture.h"
#include "support/WindowTestEnvironment.h"
#include "windows/ChildWindow.h"
#include "windows/InfoBox.h"
#include "windows/SorTraceItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <memory>

using namespace TraceWindowFixture;

namespace
{

/// An event at point with its left section from leftStart and its right section to rightEnd,
/// each section ending 100 points from the event.
KeyEvent sectioned(const Sorfile &trace, double point, double leftStart, double rightEnd,
                   const QString &code = QStringLiteral("0F9999"))
{
    // The times come from this trace's own point scale, so the event belongs to a trace with the
    // same sampling. Markers 0 and 1 bound the left section, 2 and 3 the right one: an event at
    // 4000 with 2100 and 5900 gets 2100 to 3900 and 4100 to 5900. No range check is made, so
    // leftStart must stay below point - 100 and rightEnd above point + 100.
    KeyEvent event = eventAt(trace, point, code, 100);
    event.markers[0] = trace.pointToTime(leftStart);
    event.markers[1] = trace.pointToTime(point - 100);
    event.markers[2] = trace.pointToTime(point + 100);
    event.markers[3] = trace.pointToTime(rightEnd);
    // Stored in thousandths: 350 appears in the table as 0.35.
    event.attenuation = 350;
    event.comment = QStringLiteral("splice %1").arg(point);
    return event;
}

/// The step trace with events at 2000, 4000 (the 0.5 dB step) and 6000 (the end).
Sorfile *traceWithEvents()
{
    // Neighbours share their sections: the first event's right section, 2100 to 3900, is also the
    // second's left one, and 4100 to 5900 joins the second to the third. Tests on deleting and on
    // the loss sum rely on this. The 777 is the stored end-to-end loss, shown as 0.777 dB; it is
    // set by hand and need not equal the sum computed from the events.
    Sorfile *trace = makeTrace();
    trace->setKeyEvents(KeyEventList{sectioned(*trace, 2000, 0, 3900), sectioned(*trace, 4000, 2100, 5900),
                                     sectioned(*trace, 6000, 4100, 7900, QStringLiteral("0E9999"))},
                        SorEventsTrailer{777});
    return trace;
}

/// Every field of every event, for comparing lists.
QStringList describe(const Sorfile &trace)
{
    // The count comes first, so two lists of different length differ in their first line already.
    // Marker 4 is included although sectioned() does not set it, which lets a comparison catch an
    // edit that disturbs it.
    QStringList lines;
    lines << QString::number(trace.eventCount());
    // The three strings go in through one arg() call because that call replaces its places in a
    // single pass; a comment holding something like %1 is then left as it is and not taken for
    // another place to fill.
    for (const KeyEvent &e : trace.keyEvents())
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
                     .arg(e.time)
                     .arg(e.reflectance)
                     .arg(e.markers[0])
                     .arg(e.markers[1])
                     .arg(e.markers[2])
                     .arg(e.markers[3])
                     .arg(e.markers[4])
                     .arg(e.attenuation)
                     .arg(e.loss)
                     .arg(e.code, e.technique, e.comment);
    return lines;
}

QTableWidget *table(ChildWindow &w)
{
    // The lookup goes by object name, and the result is null if the window has no such table.
    return w.findChild<QTableWidget *>("eventTable");
}

/// The texts of every cell of the event table, row by row.
QStringList tableTexts(ChildWindow &w)
{
    QStringList rows;
    QTableWidget *t = table(w);
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        // Column 0 carries the event's icon and is left out. A cell without an item gives an empty
        // text, so the later columns keep their place in the joined row.
        for (int c = 1; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        rows << cells.join(" | ");
    }
    return rows;
}

template <typename T> T *child(ChildWindow &w, const char *name)
{
    // Null if no child has both this name and this type; the callers use the result without a
    // check, so a renamed widget shows up as a crash of the test.
    return w.findChild<T *>(name);
}

/// Takes the marker under `from` and lets it go at `to`, by way of a point past the platform's
/// drag distance: the marker moves by the mouse's travel from the press.
void dragMarker(ChildWindow &w, int from, int to)
{
    press(w, from);
    // The detour is what makes very short moves possible. With a drag distance of 10, a move from
    // 430 to 432 goes by way of 445, which starts the drag, and then back to 432, so the net
    // travel is 2 pixels. The detour goes towards the target, to the right if from and to are
    // equal.
    drag(w, from + (to >= from ? 1 : -1) * (QApplication::startDragDistance() + 5));
    drag(w, to);
    release(w, to);
}

void selectRow(ChildWindow &w, int row)
{
    table(w)->selectRow(row);
}

/// Answers the next context menu by choosing its entry at index (0 edit, 1 delete) with the keys.
void chooseFromNextMenu(int index)
{
    // Must be called before the menu is opened: the timer fires from the event loop that runs
    // while the menu is up. If no menu is open by then, the answer is dropped.
    QTimer::singleShot(0, [index] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // A freshly opened menu has no current entry, so the first Down lands on entry 0. Index 1
        // therefore takes two presses before Return.
        for (int k = 0; k <= index; ++k)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

} // namespace

// The private slots are the tests, run in the order of their declaration; a slot whose name ends
// in _data supplies the rows for the one it is named after. A failed check returns from its test
// at once, but cleanup() still runs, so state shared between tests is reset there and not at the
// end of a test body.
class TestEventEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowTestEnvironment> env;

private slots:
    // Built here and not in a constructor, so that it exists only for the time the tests run;
    // cleanupTestCase() ends it explicitly, before the test object itself goes.
    void initTestCase() { env = std::make_unique<WindowTestEnvironment>(); }

    void cleanup()
    {
        // The library path is static, so a test that sets it would otherwise pass its choice on to
        // the following ones. The dialog record is emptied because autoanalysisOfACorpusFile()
        // expects to find no entry in it.
        Autoanalysis::setLibraryPath(QString());
        env->dialogs.shown.clear();
    }

    void cleanupTestCase() { env.reset(); }

    // --- the table --------------------------------------------------------------------------------

    void tableRows()
    {
        Sorfile *trace = traceWithEvents();
        KeyEventList events = trace->keyEvents();
        events[0].reflectance = -45000;
        // The field is unsigned, so -36 is stored as 65500. The table has to read it back as a
        // signed 16-bit value to show -0.036; read as unsigned it would show 65.5.
        events[1].attenuation = quint16(-36); // a rising section
        trace->setKeyEvents(events, SorEventsTrailer{777});
        auto w = openWindow(trace, 1000, 3000);
        QTableWidget *t = table(*w);
        QCOMPARE(t->rowCount(), 3);
        // The first event lies beyond the pulse: distances count from it, with the distance from
        // the start in brackets.
        const auto km = [trace](double point) {
            return QString::number(trace->pointToDistance(point) / 1000.0, 'g', 6);
        };
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("0 (%1)").arg(km(2000)));
        // Row 2 lies at point 6000 and the counting starts at 2000, which leaves the distance of
        // 4000 points, with that of all 6000 in brackets.
        QCOMPARE(t->item(2, 1)->text(), QStringLiteral("%1 (%2)").arg(km(4000), km(6000)));
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("0.1"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("0.35"));
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("-0.036"));
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("-45"));
        QCOMPARE(t->item(1, 5)->text(), QStringLiteral("splice 4000"));
        QVERIFY(!t->item(0, 0)->icon().availableSizes().isEmpty());
        // Only the comment in column 5 can be typed over; the other columns are derived from the
        // event and would have no way back into it.
        for (int column = 0; column < 5; ++column)
            QVERIFY(!(t->item(1, column)->flags() & Qt::ItemIsEditable));
        QVERIFY(t->item(1, 5)->flags() & Qt::ItemIsEditable);
        QVERIFY(child<QLabel>(*w, "eventLabel")->text().contains(QStringLiteral("0.777")));

        // A comment edit goes into the event; the table is not rebuilt.
        QTableWidgetItem *comment = t->item(1, 5);
        // Setting the text raises the table's change signal just as typing does. The same item
        // pointer afterwards shows that the handler did not refill the table, which would destroy
        // the item while it is being changed.
        comment->setText(QStringLiteral("fusion"));
        QCOMPARE(trace->eventComment(1), QStringLiteral("fusion"));
        QCOMPARE(t->item(1, 5), comment);
    }

    void tableFromTheStartAndEmpty()
    {
        Sorfile *trace = makeTrace();
        // With the first event at point 0, both ways of counting give the same distance, so the
        // bracketed second figure is left out.
        trace->setKeyEvents(KeyEventList{eventAt(*trace, 0.0), eventAt(*trace, 3000)}, SorEventsTrailer{0});
        auto w = openWindow(trace, 1000, 3000);
        QCOMPARE(table(*w)->item(1, 1)->text(),
                 QString::number(trace->pointToDistance(3000) / 1000.0, 'g', 6));
        // The events are changed directly on the document here, so the window is told to refill
        // its table by hand.
        trace->setKeyEvents(KeyEventList{}, SorEventsTrailer{0});
        w->fillEventTable();
        QCOMPARE(table(*w)->rowCount(), 0);
        QVERIFY(child<QLabel>(*w, "eventLabel")->text().isEmpty());
    }

    void selectedRowIsMarkedOnThePlot()
    {
        auto w = openWindow(traceWithEvents(), 1000, 3000);
        // An image's cache key changes when the image is replaced or painted on. The test thus
        // proves that selecting a row redraws the plot, not what the mark looks like.
        const qint64 before = w->plotView().plotImage().cacheKey();
        table(*w)->setCurrentCell(2, 1);
        QVERIFY(w->plotView().plotImage().cacheKey() != before);
    }

    // --- buttons ------------------------------------------------------------------------------------

    void addEventButton_data()
    {
        QTest::addColumn<double>("cursorB");
        QTest::addColumn<int>("state"); ///< 0 plain, 1 five-point mode, 2 measuring
        QTest::addColumn<bool>("enabled");
        QTest::newRow("free") << 3000.0 << 0 << true;
        // A new event at cursor B needs at least 5 points to its neighbours and to the end, and 5
        // itself is enough: 4004 is 4 away from the event at 4000 and is refused, 4005 is
        // accepted. At the far side the same gap is counted from 8000, which allows 7995 but not
        // 7996.
        QTest::newRow("4 points from an event") << 4004.0 << 0 << false;
        QTest::newRow("5 points from an event") << 4005.0 << 0 << true;
        QTest::newRow("5 points before the end") << 7995.0 << 0 << true;
        QTest::newRow("4 points before the end") << 7996.0 << 0 << false;
        QTest::newRow("five-point mode") << 3000.0 << 1 << false;
        QTest::newRow("measuring") << 3000.0 << 2 << false;
    }

    void addEventButton()
    {
        QFETCH(double, cursorB);
        QFETCH(int, state);
        QFETCH(bool, enabled);
        auto w = openWindow(traceWithEvents(), 1000, cursorB);
        if (state == 1)
            w->changeCalcMode(CalcFivePoint, true);
        if (state == 2)
            w->setMeasuring(true);
        QCOMPARE(child<QPushButton>(*w, "bAddEvent")->isEnabled(), enabled);
        // Deleting is blocked by a measurement alone. In the five-point mode the button stays
        // enabled, although its slot then removes nothing, as deleteBetweenTheCursors() shows.
        QCOMPARE(child<QPushButton>(*w, "bDeleteEvent")->isEnabled(), state != 2);
        // A click on a disabled button's slot changes nothing.
        const QStringList before = describe(*w->activeTraceDocument());
        // The direct call goes past the disabled button, so the slot has to check the same
        // conditions itself.
        w->on_bAddEvent_clicked();
        QCOMPARE(w->isEditingEvent(), enabled);
        if (!enabled)
            QCOMPARE(describe(*w->activeTraceDocument()), before);
    }

    // --- adding and editing ----------------------------------------------------------------------------

    void addThenCancelRestores()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        // A mode other than the two-point one the window starts in, so that the return to it after
        // the cancel can be told from a mere reset.
        w->changeCalcMode(CalcLsa, true);
        const QStringList before = describe(*trace);
        w->on_bAddEvent_clicked();
        QVERIFY(w->isEditingEvent());
        QCOMPARE(w->calculationMode(), int(CalcFivePoint));
        // The new event is inserted in order of time: 3000 falls between 2000 and 4000, which
        // makes it index 1 and moves the later events up by one.
        QCOMPARE(trace->eventCount(), 4);
        QCOMPARE(table(*w)->rowCount(), 4);
        QCOMPARE(trace->eventCode(1), QStringLiteral("0A9999"));
        QCOMPARE(trace->eventTime(1), trace->pointToTime(3000));
        QCOMPARE(w->fivePointMarkers().centre, 3000.0);
        // isHidden() tells whether the widget itself was hidden, whatever the state of its
        // parents; isVisible() would also be false for a button in a panel that is not shown.
        QVERIFY(!child<QPushButton>(*w, "bOkEvent")->isHidden());
        QVERIFY(child<QPushButton>(*w, "bAddEvent")->isHidden());
        QVERIFY(!child<QComboBox>(*w, "cbMode")->isEnabled());
        w->changeCalcMode(CalcTwoPoint, true); // the edit holds the five-point mode
        QCOMPARE(w->calculationMode(), int(CalcFivePoint));
        w->on_bCancelEvent_clicked();
        QVERIFY(!w->isEditingEvent());
        QCOMPARE(describe(*trace), before);
        QCOMPARE(table(*w)->rowCount(), 3);
        QCOMPARE(w->calculationMode(), int(CalcLsa));
        QVERIFY(child<QComboBox>(*w, "cbMode")->isEnabled());
        QVERIFY(!child<QLabel>(*w, "cursorBText")->isHidden());
    }

    // Other makers' files in the window: every row opened and confirmed with nothing changed
    // leaves the table and the summary as they were; deleting a row never raises the loss.
    void makersFilesInTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("example1") << "example1-noyes-ofl280";
        QTest::newRow("example3") << "example3-anritsu-accessmastermt9085";
    }

    void makersFilesInTheWindow()
    {
        QFETCH(QString, name);
        REQUIRE_CORPUS_FILE(path, name + ".sor");
        // Made without events of its own; the ones compared below come from the loaded file.
        auto *trace = new Sorfile(nullptr, false);
        QVERIFY(trace->loadSor(FileBytes::readAll(path), path));
        auto w = openWindow(trace, 100, 2000);
        w->toggleEventTable();
        QCoreApplication::processEvents();
        keepPicture(w.get(), name + "-before.png");
        const QStringList before = tableTexts(*w);
        const QString summary = child<QLabel>(*w, "eventLabel")->text();
        const qint32 endToEnd = trace->endToEndLoss();
        QVERIFY(!before.join("").contains("32.76"));

        // Each row is compared with the one snapshot taken before the loop, so small changes
        // cannot add up unseen from row to row. The loss is compared as a number too, because the
        // label shows a rounded one.
        for (int row = 0; row < before.size(); ++row) {
            selectRow(*w, row);
            w->editSelectedEvent();
            QVERIFY(w->isEditingEvent());
            w->on_bOkEvent_clicked();
            QCOMPARE(tableTexts(*w), before);
            QCOMPARE(child<QLabel>(*w, "eventLabel")->text(), summary);
            QCOMPARE(trace->endToEndLoss(), endToEnd);
        }
        keepPicture(w.get(), name + "-after-ok.png");

        selectRow(*w, 1);
        w->deleteSelectedEvent();
        QCOMPARE(table(*w)->rowCount(), before.size() - 1);
        // The sum on the right is computed after the delete. The stored loss may exceed the larger
        // of the old loss and this sum by 300 at most, which is 0.3 dB.
        QVERIFY2(trace->endToEndLoss() <= qMax(endToEnd, trace->computeEndToEndLoss()) + 300,
                 qPrintable(QString::number(trace->endToEndLoss())));
        QVERIFY(!tableTexts(*w).join("").contains("32.76"));
        QCoreApplication::processEvents();
        keepPicture(w.get(), name + "-after-delete.png");
    }

    void editThenCancelRestores()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        const QStringList before = describe(*trace);
        selectRow(*w, 1);
        w->editSelectedEvent();
        QVERIFY(w->isEditingEvent());
        // The markers are taken from the event itself: centre 4000 with the outer ends given to
        // sectioned(), and not from the cursors at 1000 and 3000.
        const FivePointMarkers::Markers m = w->fivePointMarkers();
        QCOMPARE(m.centre, 4000.0);
        QCOMPARE(m.leftStart, 2100.0);
        QCOMPARE(m.rightEnd, 5900.0);
        // Opening changes nothing; the edited event follows its markers once they move.
        QCOMPARE(describe(*trace), before);
        // The plot places point p at pixel 30 + p / 10, so pixel 430 is the event at 4000 and two
        // pixels to the right mean 20 points. The outer markers travel with the centre, which
        // brings the right end from 5900 to 5920.
        dragMarker(*w, 430, 432);
        QCOMPARE(trace->eventTime(1), trace->pointToTime(4020));
        QCOMPARE(table(*w)->rowCount(), 3);
        // Marker 6 may not pass the next event.
        press(*w, 30 + 592);
        // The press was at pixel 622, point 5920. Pixel 680 would be point 6500, beyond the event
        // at 6000, so the marker is expected to keep its place. No detour is needed, since 58
        // pixels are well past the drag distance.
        drag(*w, 30 + 650);
        release(*w, 30 + 650);
        QCOMPARE(w->fivePointMarkers().rightEnd, 5920.0);
        w->toggleEventTable();
        QCoreApplication::processEvents();
        keepPicture(w.get(), QStringLiteral("event-editor.png"));
        w->cancelEventEdit();
        QCOMPARE(describe(*trace), before);
        // The edit switched to the five-point mode; cancelling brings back the mode the window had
        // before.
        QCOMPARE(w->calculationMode(), int(CalcTwoPoint));
    }

    void okKeepsTheEditAndRecomputesTheEndToEndLoss()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        // Taken before the add, as from then on the sum includes the new event.
        const qint32 sumBefore = trace->computeEndToEndLoss();
        w->on_bAddEvent_clicked();
        w->on_bOkEvent_clicked();
        QVERIFY(!w->isEditingEvent());
        QCOMPARE(trace->eventCount(), 4);
        // The stored loss moves by what the new event changed of the sum.
        QVERIFY(trace->endToEndLoss() != 777);
        // Only the difference is applied, so a stored loss that never matched the sum keeps its
        // offset. If the sum went from 500 to 620, for example, 777 would become 897.
        QCOMPARE(trace->endToEndLoss(), 777 + trace->computeEndToEndLoss() - sumBefore);
        QVERIFY(child<QLabel>(*w, "eventLabel")
                    ->text()
                    .contains(QString::number(trace->endToEndLoss() / 1000.0, 'g', 6)));
        // A later cancel has nothing to undo.
        w->cancelEventEdit();
        QCOMPARE(trace->eventCount(), 4);
    }

    void endOfFibreBox()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        auto *box = child<QCheckBox>(*w, "chbEndOfFiber");
        // The end of the fibre is shown as such, and stays it.
        selectRow(*w, 2);
        chooseFromNextMenu(0);
        w->ShowEventTableMenu(QPoint(10, 10));
        QVERIFY(w->isEditingEvent());
        QVERIFY(!box->isHidden());
        QVERIFY(box->isChecked());
        QVERIFY(!box->isEnabled());
        w->cancelEventEdit();

        const QStringList before = describe(*trace);
        selectRow(*w, 0);
        w->editSelectedEvent();
        QVERIFY(!box->isHidden());
        QVERIFY(box->isEnabled());
        // Ticking the box makes this event the end at once, before OK: the two events after it go,
        // and its code gets a D in second place where the end in the fixture has an E. The box
        // then locks itself like that of any end.
        box->click();
        QCOMPARE(trace->eventCount(), 1);
        QCOMPARE(trace->eventCode(0).mid(1, 1), QStringLiteral("D"));
        QCOMPARE(table(*w)->rowCount(), 1);
        QVERIFY(!box->isEnabled());
        w->cancelEventEdit();
        // The cancel has to bring back the removed events as well as the edited one, so the undo
        // covers the whole list.
        QCOMPARE(describe(*trace), before);
        // The next edit offers it again.
        selectRow(*w, 1);
        w->editSelectedEvent();
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        w->cancelEventEdit();
    }

    // An end of fibre with a further event after it (a ghost), and a last event that is no end.
    void endOfFibreBoxFollowsTheEventsCode_data()
    {
        QTest::addColumn<QString>("secondCode");
        QTest::addColumn<QString>("lastCode");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("ticked");
        // What counts is the second character of the code, E or D, and not the position in the
        // list. An end is shown ticked even with an event behind it, and a last event with F gets
        // no box, as nothing after it could be cut off.
        QTest::newRow("end before a ghost") << "0E9999"
                                            << "1F9999" << 1 << true << true;
        QTest::newRow("event before the end") << "0F9999"
                                              << "0E9999" << 1 << true << false;
        QTest::newRow("last event, no end") << "0F9999"
                                            << "0F9999" << 2 << false << false;
        QTest::newRow("end set by the user") << "0F9999"
                                             << "0D9999" << 2 << true << true;
    }
    void endOfFibreBoxFollowsTheEventsCode()
    {
        QFETCH(QString, secondCode);
        QFETCH(QString, lastCode);
        QFETCH(int, row);
        QFETCH(bool, shown);
        QFETCH(bool, ticked);
        Sorfile *trace = makeTrace();
        trace->setKeyEvents(KeyEventList{sectioned(*trace, 2000, 0, 3900),
                                         sectioned(*trace, 4000, 2100, 5900, secondCode),
                                         sectioned(*trace, 6000, 4100, 7900, lastCode)},
                            SorEventsTrailer{777});
        auto w = openWindow(trace, 1000, 3000);
        auto *box = child<QCheckBox>(*w, "chbEndOfFiber");
        selectRow(*w, row);
        chooseFromNextMenu(0);
        w->ShowEventTableMenu(QPoint(10, 10));
        QVERIFY(w->isEditingEvent());
        QCOMPARE(!box->isHidden(), shown);
        QCOMPARE(box->isChecked(), ticked);
        // Holds for the hidden box too: in the row without an end it is hidden, unticked and still
        // enabled.
        QCOMPARE(box->isEnabled(), !ticked);
    }

    // The row of the event being added or edited is the one highlighted, as the editor opens and
    // while its markers move.
    void editorHighlightsTheEditedRow()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        QTableWidget *t = table(*w);
        // Reads the selected rows from the selection model. The current row is checked beside it,
        // because a table keeps selection and current cell apart and one can move without the
        // other.
        const auto highlighted = [t] {
            QList<int> rows;
            for (const QModelIndex &index : t->selectionModel()->selectedRows())
                rows << index.row();
            return rows;
        };
        t->setFocus();
        t->setCurrentCell(2, 1); // the user had looked at the last event
        QVERIFY(w->toggleEventTable());
        // A real click and not a call of the slot, so that focus moves as it does for a user; a
        // change of focus or a refilled table could carry the highlight off the new row.
        QTest::mouseClick(child<QPushButton>(*w, "bAddEvent"), Qt::LeftButton);
        keepPicture(w.get(), "event-editor-added.png");
        QVERIFY(w->isEditingEvent());
        QCOMPARE(trace->eventTime(1), trace->pointToTime(3000));
        QCOMPARE(highlighted(), QList<int>{1});
        QCOMPARE(t->currentRow(), 1);
        // Pixel 330 for the new event at 3000. The move by 10 pixels takes it to 3100, still short
        // of the event at 4000, so its row remains 1.
        const int centre = 30 + int(std::lround(0.1 * 3000));
        dragMarker(*w, centre, centre + 10);
        QCOMPARE(highlighted(), QList<int>{1});
        QCOMPARE(t->currentRow(), 1);
        // A click on another row during the edit leaves the edited one highlighted.
        const QRect firstRow = t->visualItemRect(t->item(0, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
        QCOMPARE(highlighted(), QList<int>{1});
        // The key must not only leave the selection alone but also cause no redraw, as a row
        // marked on the plot for a moment would.
        const qint64 plotWithEditedRow = w->plotView().plotImage().cacheKey();
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(highlighted(), QList<int>{1});
        QCOMPARE(w->plotView().plotImage().cacheKey(), plotWithEditedRow);
        QTest::mouseClick(child<QPushButton>(*w, "bCancelEvent"), Qt::LeftButton);
        // After the edit, a click selects again.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
        QCOMPARE(highlighted(), QList<int>{0});

        selectRow(*w, 1);
        chooseFromNextMenu(0);
        w->ShowEventTableMenu(QPoint(10, 10));
        QVERIFY(w->isEditingEvent());
        QCOMPARE(highlighted(), QList<int>{1});
    }

    // The event panel is as high as its table: a longer table shown later (another trace made
    // the reference, events added) shows without a scroll bar, up to the plot's room; beyond
    // that the table scrolls.
    void eventPanelFitsItsTable()
    {
        Sorfile *trace = makeTrace();
        trace->setKeyEvents(KeyEventList{sectioned(*trace, 6000, 4100, 7900, QStringLiteral("0E9999"))},
                            SorEventsTrailer{0});
        Sorfile *other = makeTrace(Shape(), QStringLiteral("other.sor"));
        KeyEventList five;
        // Events at 1000, 2200, 3400, 4600 and 5800, with sections reaching 900 points to either
        // side: 100 to 1900 for the first, 4900 to 6700 for the last.
        for (int k = 0; k < 5; ++k)
            five << sectioned(*other, 1000 + 1200 * k, 1000 + 1200 * k - 900, 1000 + 1200 * k + 900);
        other->setKeyEvents(five, SorEventsTrailer{0});
        auto w = openWindow(trace, 1000, 3000);
        w->addTrace(other, false, TraceFromFile);
        QTableWidget *t = table(*w);
        QVERIFY(w->toggleEventTable());
        // Pending events are handled first, since the panel's new height takes effect only through
        // the layout. The last row's lower edge is checked beside the scroll range, which alone
        // would not show a row cut off at the bottom. Needs at least one row.
        const auto allRowsShow = [t] {
            QCoreApplication::processEvents();
            const int last = t->rowCount() - 1;
            return t->verticalScrollBar()->maximum() == 0 &&
                   t->rowViewportPosition(last) + t->rowHeight(last) <= t->viewport()->height();
        };
        QCOMPARE(t->rowCount(), 1);
        QVERIFY(allRowsShow());

        // The other trace becomes the reference: its five events show.
        auto *reference = infoBoxOf(other)->findChild<QRadioButton *>(QStringLiteral("rbReper"));
        // A radio button reacts to clicks on its circle and text only. The point near the left
        // edge hits the circle even if the button is stretched, where the centre might not.
        QTest::mouseClick(reference, Qt::LeftButton, Qt::NoModifier, QPoint(5, reference->height() / 2));
        QCOMPARE(w->activeTraceDocument(), other);
        QCOMPARE(t->rowCount(), 5);
        QVERIFY(allRowsShow());
        keepPicture(w.get(), "event-panel-five-rows.png");

        // Back to the first trace, and events added there.
        reference = infoBoxOf(trace)->findChild<QRadioButton *>(QStringLiteral("rbReper"));
        QTest::mouseClick(reference, Qt::LeftButton, Qt::NoModifier, QPoint(5, reference->height() / 2));
        QCOMPARE(t->rowCount(), 1);
        int cursorX = 330; // cursor B at 3000, then at 5000 and 2000
        // The first round needs no drag, because cursor B is at 3000 already. OK ends the edit and
        // its five-point mode each time, so the cursor can be dragged again in the next round. The
        // three new events and the one at 6000 make four rows.
        for (const int nextX : {330, 530, 230}) {
            if (nextX != cursorX)
                dragMarker(*w, cursorX, nextX);
            cursorX = nextX;
            QTest::mouseClick(child<QPushButton>(*w, "bAddEvent"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(*w, "bOkEvent"), Qt::LeftButton);
        }
        QCOMPARE(t->rowCount(), 4);
        QVERIFY(allRowsShow());

        // A long table takes what the plot leaves, and scrolls.
        KeyEventList many;
        // Points 100 to 5950, all within the trace, and far more rows than the panel can show.
        for (int k = 0; k < 40; ++k)
            many << eventAt(*trace, 100 + 150 * k);
        trace->setKeyEvents(many, SorEventsTrailer{0});
        w->fillEventTable();
        QCoreApplication::processEvents();
        QVERIFY(t->verticalScrollBar()->maximum() > 0);
        // The plot keeps at least 300 pixels, however many rows the table has.
        QVERIFY(child<QWidget>(*w, "wGraphPArea")->height() >= 300);
        keepPicture(w.get(), "event-panel-long-table.png");
    }

    // Space and S go to the window (quick print, quick save) while its event table has the
    // focus; a comment being typed keeps them.
    void windowKeysFromTheEventTable()
    {
        auto w = openWindow(traceWithEvents(), 1000, 3000);
        QVERIFY(w->toggleEventTable());
        QList<int> keys;
        // Collects the keys that reach the window through its signal, so that a key swallowed by
        // the table is missing from the list.
        connect(w.get(), &ChildWindow::KeyPressedSignal, this,
                [&keys](QKeyEvent *event, bool) { keys << event->key(); });
        QTableWidget *t = table(*w);
        t->setFocus();
        t->setCurrentCell(1, 1);
        QTest::keyClick(t, Qt::Key_S);
        QTest::keyClick(t, Qt::Key_Space);
        // The brackets around the list keep the macro from taking its comma as the start of
        // another argument.
        QCOMPARE(keys, (QList<int>{Qt::Key_S, Qt::Key_Space}));
        QCOMPARE(t->currentRow(), 1); // not taken as a search for an "s" in the table

        t->setCurrentCell(0, 5);
        t->editItem(t->item(0, 5));
        auto *editor = t->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // An item editor opens with its whole text selected. Going to the end without selecting
        // makes the typed characters follow the comment and not replace it.
        editor->end(false);
        QTest::keyClicks(editor, QStringLiteral(" s"));
        // Still the two keys from before: the space and the s typed here went to the editor alone.
        QCOMPARE(keys.size(), 2);
        QVERIFY(editor->text().endsWith(QStringLiteral(" s")));
    }

    // The Distance column shows its longest text whole.
    void distanceColumnFitsItsText()
    {
        Shape shape;
        shape.dataSpacing = 500000; // 10 m per point: distances of several km
        Sorfile *trace = makeTrace(shape);
        trace->setKeyEvents(
            KeyEventList{eventAt(*trace, 2000), eventAt(*trace, 6000, QStringLiteral("0E9999"))},
            SorEventsTrailer{0});
        auto w = openWindow(trace, 1000, 3000);
        QVERIFY(w->toggleEventTable());
        QTableWidget *t = table(*w);
        QVERIFY(t->item(1, 1)->text().contains(QLatin1Char('(')));
        // Item views inset their text by the focus frame margin plus one pixel on both sides. With
        // a margin of 2 that makes 6 pixels, without which the text would be cut short although
        // its bare width fits.
        const int margins = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        for (int row = 0; row < t->rowCount(); ++row) {
            const QString text = t->item(row, 1)->text();
            QVERIFY2(t->columnWidth(1) >= t->fontMetrics().horizontalAdvance(text) + margins,
                     qPrintable(text));
        }
    }

    // Every header, "Att. coeff., dB/km" among them, shows whole, and so does every value.
    void everyColumnFitsItsHeaderAndValues()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        QVERIFY(w->toggleEventTable());
        QTableWidget *t = table(*w);
        const int margins = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        for (int column = 0; column < t->columnCount(); ++column) {
            const QString header = t->horizontalHeaderItem(column)->text();
            // The header's size hint includes its own margins, so none are added here as they are
            // for the cells.
            QVERIFY2(t->columnWidth(column) >= t->horizontalHeader()->sectionSizeHint(column),
                     qPrintable(header));
            for (int row = 0; row < t->rowCount(); ++row) {
                const QTableWidgetItem *item = t->item(row, column);
                if (item)
                    QVERIFY2(t->columnWidth(column) >=
                                 t->fontMetrics().horizontalAdvance(item->text()) + margins,
                             qPrintable(header + ": " + item->text()));
            }
        }
    }

    void eventType()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        selectRow(*w, 1);
        w->editSelectedEvent();
        auto *type = child<QComboBox>(*w, "cbEventType");
        QCOMPARE(type->currentIndex(), 0);
        // The slot is called directly because the box sends activated only for a choice by the
        // user, not for an index set from code. The index becomes the first character of the code,
        // here 0 to 1, and the cancel below takes it back.
        w->on_cbEventType_activated(1);
        QCOMPARE(trace->eventCode(1).left(1), QStringLiteral("1"));
        QVERIFY(table(*w)->item(1, 0)->icon().cacheKey() != 0);
        w->cancelEventEdit();
        QCOMPARE(trace->eventCode(1).left(1), QStringLiteral("0"));
    }

    // --- deleting and the context menu ---------------------------------------------------------------

    void deleteBetweenTheCursors_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("left");
        // Both bounds count as inside, so two cursors on 4000 remove that event. The cursors may
        // stand in either order: 4500 and 1500 enclose 2000 and 4000 and leave one. In the
        // five-point mode nothing goes, although 1500 to 6500 encloses all three.
        QTest::newRow("both on one event") << 4000.0 << 4000.0 << 0 << 2;
        QTest::newRow("around two, B first") << 4500.0 << 1500.0 << 0 << 1;
        QTest::newRow("around none") << 2500.0 << 3500.0 << 0 << 3;
        QTest::newRow("five-point mode") << 1500.0 << 6500.0 << 1 << 3;
    }

    void deleteBetweenTheCursors()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, mode);
        QFETCH(int, left);
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, a, b);
        w->changeCalcMode(mode, true);
        w->on_bDeleteEvent_clicked();
        QCOMPARE(trace->eventCount(), left);
        QCOMPARE(table(*w)->rowCount(), left);
    }

    void summaryEndsAtTheFibreEndAndFollowsADelete()
    {
        Sorfile *trace = traceWithEvents();
        KeyEventList events = trace->keyEvents();
        events.append(sectioned(*trace, 7000, 6100, 7900, QStringLiteral("1F9999"))); // an echo
        trace->setKeyEvents(events, SorEventsTrailer{777});
        auto w = openWindow(trace, 3500, 4500);
        const auto summary = [&w] { return child<QLabel>(*w, "eventLabel")->text(); };
        // The division by 1000 serves two units: metres become kilometres, and thousandths of a dB
        // become dB for the loss further down.
        const auto km = [trace](double time) { return QString::number(time / 1000.0, 'g', 6); };
        // Measured from the first event to the end at index 2, points 2000 to 6000. The echo at
        // 7000 is the last in the list but does not count.
        const QString length = km(trace->timeToDistance(trace->eventTime(2) - trace->eventTime(0)));
        QVERIFY2(summary().endsWith(QStringLiteral("fiber length: %1 km").arg(length)),
                 qPrintable(summary()));

        // Deleting the splice joins the sections around it; the loss of the fibre stays in the sum.
        const qint32 sumBefore = trace->computeEndToEndLoss();
        w->on_bDeleteEvent_clicked();
        QCOMPARE(trace->eventCount(), 3);
        // The arguments are marker, then event. After the delete the end is event 1, and its left
        // section must be the first event's right section: both begin at 2100 and finish at 5900.
        // Had they kept their old bounds, the stretch around the removed splice would belong to no
        // section.
        QCOMPARE(trace->eventMarker(0, 1), trace->eventMarker(2, 0));
        QCOMPARE(trace->eventMarker(3, 0), trace->eventMarker(1, 1));
        QCOMPARE(trace->endToEndLoss(), 777 + trace->computeEndToEndLoss() - sumBefore);
        // The joined section, from the first event's right start to the end's left end, fitted.
        double slope = 0, intercept = 0, attenuation = 0;
        // The fit runs across the step at 4000, so the loss of the removed splice goes into the
        // slope. The result is in dB/km and is stored in rounded thousandths.
        QVERIFY(trace->fitLine(slope, intercept, attenuation, 2100, 5900));
        QCOMPARE(trace->eventAttenuation(1), quint16(qRound(attenuation * 1000)));
        QVERIFY2(
            summary().startsWith(QStringLiteral("End to end loss: %1 dB;").arg(km(trace->endToEndLoss()))),
            qPrintable(summary()));
    }

    void summaryWithoutAnEndSaysTheFibreGoesOn()
    {
        // The range ended before the fibre did: no event is its end, nothing measures its loss
        // or length.
        Sorfile *trace = traceWithEvents();
        // The cursors enclose only the event at 6000, the one end in this trace.
        auto w = openWindow(trace, 5500, 6500);
        const auto summary = [&w] { return child<QLabel>(*w, "eventLabel")->text(); };
        QVERIFY2(summary().contains(QStringLiteral("fiber length")), qPrintable(summary()));
        QPushButton *remove = child<QPushButton>(*w, "bDeleteEvent");
        QVERIFY(remove && remove->isEnabled());
        remove->click();
        QCOMPARE(trace->eventCount(), 2);
        QCOMPARE(summary(),
                 QStringLiteral("End to end loss: --- dB; the end of the fiber lies beyond the range"));
    }

    void contextMenu()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        QTableWidget *t = table(*w);
        // Nothing selected: the choice does nothing.
        t->clearSelection();
        chooseFromNextMenu(1);
        w->ShowEventTableMenu(QPoint(10, 10));
        QCOMPARE(trace->eventCount(), 3);
        // Delete event on the selected row.
        selectRow(*w, 0);
        // Index 1 is the delete entry. With the event at 2000 gone, the one at 4000 moves up to
        // index 0.
        chooseFromNextMenu(1);
        w->ShowEventTableMenu(QPoint(10, 10));
        QCOMPARE(trace->eventCount(), 2);
        QCOMPARE(trace->eventTime(0), trace->pointToTime(4000));
        // Edit event opens the editor; while it is open no menu comes.
        selectRow(*w, 0);
        chooseFromNextMenu(0);
        w->ShowEventTableMenu(QPoint(10, 10));
        QVERIFY(w->isEditingEvent());
        selectRow(*w, 1);
        // No menu opens during an edit, so this answer stays pending. It has to run out before the
        // test goes on, or it could answer a menu opened later.
        chooseFromNextMenu(1);
        w->ShowEventTableMenu(QPoint(10, 10));
        QCOMPARE(trace->eventCount(), 2);
        QTest::qWait(10); // the unused answer runs and finds no menu
        w->cancelEventEdit();
    }

    void measuringRefusesEventEdits()
    {
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        selectRow(*w, 1);
        w->editSelectedEvent();
        // The drag to 4020 is what makes the cancel visible: opening the editor alone changes no
        // event, and the lists would then be equal with or without it.
        dragMarker(*w, 430, 432);
        const QStringList edited = describe(*trace);
        QVERIFY(w->isEditingEvent());
        // The start of a measurement cancels the edit.
        w->setMeasuring(true);
        QVERIFY(!w->isEditingEvent());
        QVERIFY(describe(*trace) != edited);
        const QStringList before = describe(*trace);
        selectRow(*w, 1);
        w->editSelectedEvent();
        QVERIFY(!w->isEditingEvent());
        w->deleteSelectedEvent();
        // Without a measurement both calls would act: the cursors at 1000 and 3000 enclose the
        // event at 2000, and 3000 is free for a new one. The unchanged list therefore shows a
        // refusal and not a lack of anything to do.
        w->on_bDeleteEvent_clicked();
        w->on_bAddEvent_clicked();
        QCOMPARE(describe(*trace), before);
        QVERIFY(!child<QPushButton>(*w, "bAddEvent")->isEnabled());
        w->setMeasuring(false);
        QVERIFY(child<QPushButton>(*w, "bAddEvent")->isEnabled());
    }

    // --- automatic analysis ------------------------------------------------------------------------------

    void autoanalysisOfACorpusFile()
    {
        const QString dir = TestPaths::corpusDir();
        if (dir.isEmpty())
            QSKIP("no corpus files");
        int analysed = 0;
        // Sorted by name, so the numbered pictures belong to the same files from run to run.
        for (const QString &name : QDir(dir).entryList({QStringLiteral("*.sor")}, QDir::Files, QDir::Name)) {
            QFile file(QDir(dir).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            auto *trace = new Sorfile(nullptr, false);
            // A file that does not load is passed over. Its trace has to be deleted here, as no
            // window has been given it yet.
            if (!trace->loadSor(file.readAll(), file.fileName())) {
                delete trace;
                continue;
            }
            // The file's own events are removed first, so whatever is counted below was found by
            // the analysis.
            trace->setKeyEvents(KeyEventList{}, SorEventsTrailer{0});
            auto w = openWindow(trace, 0, 0);
            w->runAutoanalysis();
            QVERIFY2(env->dialogs.shown.isEmpty(), qPrintable(name));
            const int count = trace->eventCount();
            QCOMPARE(table(*w)->rowCount(), count);
            // The checks on the cursors need an event with a section before it, which a list of
            // fewer than two does not offer.
            if (count < 2)
                continue;
            ++analysed;
            const int last = count - 1;
            // After an analysis the cursors enclose the left section of the last event, its
            // markers 0 and 1.
            QCOMPARE(w->plotView().cursorAPosition(), trace->eventTimeToPoint(trace->eventMarker(0, last)));
            QCOMPARE(w->plotView().cursorBPosition(), trace->eventTimeToPoint(trace->eventMarker(1, last)));
            QCOMPARE(child<QLabel>(*w, "cursorAText")->text(), w->cursorText(true));
            QVERIFY(w->toggleEventTable());
            QCoreApplication::processEvents();
            keepPicture(w.get(), QStringLiteral("autoanalysis-%1.png").arg(analysed));

            // In the five-point mode the cursors stay.
            w->changeCalcMode(CalcFivePoint, true);
            const double a = w->plotView().cursorAPosition();
            // The analysis runs again all the same and finds the same number of events; only the
            // move of the cursors is left out.
            w->runAutoanalysis();
            QCOMPARE(w->plotView().cursorAPosition(), a);
            QCOMPARE(trace->eventCount(), count);
        }
        // Without this the test would pass although no file had been checked.
        if (analysed == 0)
            QSKIP("no corpus file with two events or more");
    }

    void autoanalysisOfAnotherTrace()
    {
        // The stand-in library finds events at points 10, 30 and 50 (spacing 10000); the last
        // one's section before it runs from point 42 to 46.
        Autoanalysis::setLibraryPath(TestPaths::besideTest(QStringLiteral("libFakeAnalysis3.so")));
        Shape shape;
        shape.points = 200;
        shape.dataSpacing = 10000;
        shape.stepAt = 100;
        Sorfile *active = makeTrace(shape, QStringLiteral("active.sor"));
        // Cursors at 150 and 160, away from any place the analysis puts them, so that both moves
        // below can be seen.
        auto w = openWindow(active, 150, 160);
        shape.groupIndex *= 2; // half the metres per point
        Sorfile *other = makeTrace(shape, QStringLiteral("other.sor"));
        w->addTrace(other, false, TraceFromFile);
        w->autoanalyseTrace(other);
        QCOMPARE(other->eventCount(), 3);
        QCOMPARE(active->eventCount(), 0);
        // The cursors stand on the active trace's scale, so the section found on the other trace
        // is carried over by distance. Its points are half as long, which turns 42 to 46 into 21
        // to 23. The events themselves go to the analysed trace only.
        QCOMPARE(w->plotView().cursorAPosition(), 21.0);
        QCOMPARE(w->plotView().cursorBPosition(), 23.0);
        w->autoanalyseTrace(active);
        // Analysing the active trace needs no conversion, and the library's points appear as they
        // are.
        QCOMPARE(w->plotView().cursorAPosition(), 42.0);
        QCOMPARE(w->plotView().cursorBPosition(), 46.0);
        QCOMPARE(table(*w)->rowCount(), 3);
    }

    void missingLibraryKeepsTheEvents()
    {
        Autoanalysis::setLibraryPath(TestPaths::besideTest(QStringLiteral("libNoSuchAnalysis.so")));
        Sorfile *trace = traceWithEvents();
        auto w = openWindow(trace, 1000, 3000);
        const QStringList before = describe(*trace);
        // Counted from a base, so messages shown while the window opened do not matter.
        const int shown = env->dialogs.count(QStringLiteral("message"));
        w->runAutoanalysis();
        QCOMPARE(describe(*trace), before);
        QCOMPARE(env->dialogs.count(QStringLiteral("message")), shown + 1);
        QCOMPARE(w->plotView().cursorAPosition(), 1000.0);
        // Adding an event still works, with the defaults of the key events alone.
        w->on_bAddEvent_clicked();
        QVERIFY(w->isEditingEvent());
        // Adding an event consults the library as well, which brings a second message, but its
        // absence does not stop the edit from opening.
        QCOMPARE(env->dialogs.count(QStringLiteral("message")), shown + 2);
        w->cancelEventEdit();
        QCOMPARE(describe(*trace), before);
    }
};

// Creates the application object before any test runs, which the widgets need. The include after
// it brings in the meta-object code for the class above; it has to follow the class definition,
// since the class is declared in this source file and not in a header.
QTEST_MAIN(TestEventEditor)
#include "tst_eventeditor.moc"
