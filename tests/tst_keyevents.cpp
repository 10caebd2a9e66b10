/*
 * Checks how key events are added, edited, deleted and measured on a synthetic trace whose loss is
 * known exactly: a straight 1 dB/km line with one 0.5 dB step. Changes go through EventEdit, which
 * writes to the trace at once and can take everything back with cancel, or through the trace's own
 * delete calls. Neighbouring events share the fibre section between them, so many tests look at
 * the events on both sides of the one that changed. Positions are given in points and stored as
 * times, which is why some comparisons allow a small rounding difference.
 */
#include <QtTest>

#include "document/EventEdit.h"
#include "document/Sorfile.h"

namespace
{

// About 1 m per point at group index 1.5.
const qint32 spacing = 500346;
// At index 1.5 light needs 1.5 / 299792458 s, or 5.00346 ns, for a metre, which gives the digits
// of the spacing above. So a difference of 1000 points can be read as 1 km in the tests.
const qint32 groupIndex = 150000;

/// 2000 points falling 1 dB/km with a clean 0.5 dB step at point 1000.
void fillTrace(Sorfile &trace, qint16 pulse = 100)
{
    SorFxdParams fxd;
    fxd.dataSpacing = spacing;
    fxd.groupIndex = groupIndex;
    fxd.pulseWidth = pulse;
    fxd.backscatter = 800;
    trace.setFxdParams(fxd);
    // Values are thousandths of a decibel below zero, so a larger number is a weaker signal. Point
    // 999 holds 5999 and point 1000 holds 6500: the slope's 1 plus the step's 500.
    TracePoints samples(2000);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = quint16(5000 + i + (i >= 1000 ? 500 : 0));
    trace.setSamples(samples);
}

// Builds an event that has a place and markers but no measured loss, attenuation or reflectance.
// Tests can therefore tell a value that was measured later from one that was stored.
KeyEvent eventAt(const Sorfile &trace, double position, const QString &code)
{
    KeyEvent e;
    e.time = trace.pointToTime(position);
    // Lays the section markers at -200, -100, +10 and +110 points from the event; for position
    // 1000 that is 800, 900, 1010 and 1110. Near the ends of the trace some fall outside it.
    for (int m = 0; m < 4; ++m)
        e.markers[m] = trace.pointToTime(position + (m < 2 ? -200 + 100 * m : 10 + 100 * (m - 2)));
    e.markers[4] = e.time;
    e.code = code;
    e.technique = "LS";
    return e;
}

// Replaces the whole list and sets the stored end-to-end loss to zero, so a total found later
// comes from a calculation.
void setEvents(Sorfile &trace, const KeyEventList &events)
{
    trace.setKeyEvents(events, SorEventsTrailer{0});
}

/// Events at the positions laid out as the event search lays them out: each section runs from 10
/// points after one event to the next event, the last event's right section 150 points on; loss
/// and attenuation measured on those sections. The last event is the end of the fibre.
KeyEventList searchedEvents(const Sorfile &trace, const QList<double> &positions)
{
    KeyEventList events;
    for (int k = 0; k < positions.size(); ++k) {
        const double x = positions.at(k);
        // The first event has nothing before it, so its left section shrinks to the event itself.
        // For 400 after 10 the left section is 20 to 400.
        const double leftStart = k > 0 ? positions.at(k - 1) + 10 : x;
        const double rightEnd = k + 1 < positions.size() ? positions.at(k + 1) : x + 150;
        const double sections[4] = {leftStart, x, x + 10, rightEnd};
        KeyEvent e = eventAt(trace, x, k + 1 < positions.size() ? "0F9999" : "0E9999");
        // Overwrites the four section markers that eventAt set; the fifth, the event's own
        // position, stays.
        for (int m = 0; m < 4; ++m)
            e.markers[m] = trace.pointToTime(sections[m]);
        // Attenuation and loss start at zero; the other variables are only outputs the fit calls
        // need.
        double slope, intercept, attenuation = 0, ls, li, rs, ri, loss = 0;
        // Skips the first event, whose section is empty, and leaves the attenuation at its default
        // when the fit is refused.
        if (k > 0 && trace.fitLine(slope, intercept, attenuation, leftStart, x))
            e.attenuation = quint16(qRound(attenuation * 1000));
        // The fit works in decibels, the event stores thousandths, hence the factor and the
        // rounding.
        if (trace.twoLineLoss(ls, li, rs, ri, loss, x, leftStart, x, x + 10, rightEnd))
            e.loss = qint16(qRound(loss * 1000));
        events.append(e);
    }
    return events;
}

/// Attenuation of an event in dB/km, its field read as signed.
double attenuationOf(const Sorfile &trace, int index)
{
    // The field is unsigned, so without the cast a rising section of -0.25 dB/km would read as
    // 65.286.
    return qint16(trace.eventAttenuation(index)) / 1000.0;
}

} // namespace

// Every test builds its own trace, so the order of the slots does not matter. Slots ending in
// _data supply the rows for the slot of the same name.
class TestKeyEvents : public QObject
{
    Q_OBJECT

private slots:
    // Adding measures the new event at once. With no other event and no candidate beyond it, the
    // event also becomes the end of the fibre, with code 0D9999.
    void addedEventGetsItsLossAndIsTheEndWithoutCandidates()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // The five numbers are the centre, then the start and end of the left section, then those
        // of the right. Both sections keep clear of the step at 1000, so the fitted loss is the
        // full 500.
        EventEdit edit = EventEdit::add(trace, 0, {1000, 800, 990, 1010, 1200});
        QCOMPARE(trace.eventCount(), 1);
        QCOMPARE(trace.eventLoss(0), qint16(500));
        QVERIFY(qAbs(trace.eventAttenuation(0) - 1000) <= 1); // 1 dB/km
        QCOMPARE(trace.eventCode(0), QString("0D9999"));
        QCOMPARE(trace.eventComment(0), QString("found by user"));
        QCOMPARE(trace.keyEvents().first().technique, QString("OT"));
        QCOMPARE(trace.eventMarker(4, 0), trace.eventTime(0));
        QCOMPARE(trace.eventMarker(0, 0), trace.pointToTime(800));
        QVERIFY(trace.isModified());

        // Cancelling an added event removes it, and because nothing else was changed the trace
        // must also stop asking to be saved.
        edit.cancel();
        QCOMPARE(trace.eventCount(), 0);
        QVERIFY(trace.keyEvents().isEmpty());
        QVERIFY(!trace.isModified()); // nothing is left to save
    }

    void endOfFiberRuleWhenAdding()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // A candidate beyond the new event keeps it an ordinary user event.
        setEvents(trace, {eventAt(trace, 300, "0F9999")});
        // The candidate lies beyond the new event, which shows that the fibre goes on after it.
        trace.setCandidateEvents({eventAt(trace, 1800, "0F9999")});
        // The edit object is dropped without confirm or cancel, and the event stays in the trace.
        EventEdit::add(trace, 1, {1000, 800, 990, 1010, 1200});
        QCOMPARE(trace.eventCode(1), QString("0A9999"));

        // After an end of fibre the new event takes over the end.
        setEvents(trace, {eventAt(trace, 300, "0F9999"), eventAt(trace, 600, "0E9999")});
        EventEdit::add(trace, 2, {1000, 800, 990, 1010, 1200});
        // The event at 600 was the end with code 0E; it is turned into an ordinary user event,
        // since the end has moved to the one at 1000.
        QCOMPARE(trace.eventCode(1), QString("0A9999"));
        QCOMPARE(trace.eventCode(2), QString("0D9999"));
    }

    // Declaring an event the end drops the events after it. Cancel has to bring back those events
    // as well as the code, so the count and the list are both checked.
    void cancelAfterEndOfFiberRestoresCountAndList()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        setEvents(trace, {eventAt(trace, 300, "0F9999"), eventAt(trace, 1000, "0F9999"),
                          eventAt(trace, 1500, "0E9999")});
        // Opening can fail, so the result is tested before it is used.
        std::optional<EventEdit> edit = EventEdit::open(trace, 1);
        QVERIFY(edit);
        edit->setEndOfFiber();
        QCOMPARE(trace.eventCount(), 2);
        QCOMPARE(trace.eventCode(1), QString("0D9999"));
        edit->cancel();
        QCOMPARE(trace.eventCount(), 3);
        QCOMPARE(trace.keyEvents().size(), 3);
        QCOMPARE(trace.eventCode(1), QString("0F9999"));
    }

    void editingSharesSectionsWithTheNeighbours()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        setEvents(trace, {eventAt(trace, 500, "0F9999"), eventAt(trace, 1000, "0F9999"),
                          eventAt(trace, 1500, "0F9999")});
        // Kept as a stored time for the last check, where the marker has to return to exactly this
        // value and not to one rounded through points.
        const qint32 storedLeftStart = trace.eventMarker(0, 1);
        std::optional<EventEdit> edit = EventEdit::open(trace, 1);
        QVERIFY(edit);
        QCOMPARE(edit->index(), 1);
        // The trace has a real step of 0.5 dB here, yet the stored zero stays until a marker is
        // moved.
        QCOMPARE(trace.eventLoss(1), qint16(0)); // opening changes nothing
        // Both sections moved: the event and its neighbours are measured on the new sections.
        FivePointMarkers::Markers m = edit->markers();
        // The left section shrinks from 800-900 to 810-900 and the right one from 1010-1110 to
        // 1010-1100. Both now count as moved, so the values resting on them are measured anew.
        m.leftStart += 10;
        m.rightEnd -= 10;
        QVERIFY(edit->moveMarkers(m));
        QVERIFY(edit->fit());
        // With both lines clear of the step, the loss is the full 0.5 dB.
        QCOMPARE(trace.eventLoss(1), qint16(500));
        // The previous event's right section is now this event's left section, and so on.
        QCOMPARE(trace.eventMarker(2, 0), trace.eventMarker(0, 1));
        QCOMPARE(trace.eventMarker(3, 0), trace.eventMarker(1, 1));
        QCOMPARE(trace.eventMarker(0, 2), trace.eventMarker(2, 1));
        QCOMPARE(trace.eventMarker(1, 2), trace.eventMarker(3, 1));
        // The next event's attenuation belongs to the section before it, which is this event's
        // right section, so it is measured too.
        QVERIFY(qAbs(trace.eventAttenuation(2) - 1000) <= 1);
        // A section that did not move leaves what was measured on it alone.
        const qint16 previousLoss = trace.eventLoss(0);
        const quint16 attenuation = trace.eventAttenuation(1);
        // Only the right section changes, so the previous event's loss and this event's
        // attenuation, both resting on the left one, must not move.
        m.rightEnd -= 10;
        QVERIFY(edit->moveMarkers(m));
        QCOMPARE(trace.eventLoss(0), previousLoss);
        QCOMPARE(trace.eventAttenuation(1), attenuation);
        // The left section put back where the edit found it gives back what was stored for it.
        m.leftStart -= 10;
        // The zeros that were stored before the edit return, not a fresh measurement of the same
        // section. Moving a marker away and back thus leaves no trace in the data.
        QVERIFY(edit->moveMarkers(m));
        QCOMPARE(trace.eventLoss(0), qint16(0));
        QCOMPARE(trace.eventAttenuation(1), quint16(0));
        QCOMPARE(trace.eventMarker(0, 1), storedLeftStart);
    }

    // An event at time 0 marks where the fibre begins. Its position is fixed, but its sections can
    // still be adjusted.
    void theStartOfTheFibreStays()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        setEvents(trace, {eventAt(trace, 0, "1F9999"), eventAt(trace, 1000, "0F9999"),
                          eventAt(trace, 1500, "0E9999")});
        std::optional<EventEdit> edit = EventEdit::open(trace, 0);
        QVERIFY(edit);
        FivePointMarkers::Markers m = edit->markers();
        // Shifts all five markers by 20 points. The whole move is refused with false, and the
        // event remains at time 0.
        QVERIFY(!edit->moveMarkers(
            {m.centre + 20, m.leftStart + 20, m.leftEnd + 20, m.rightStart + 20, m.rightEnd + 20}));
        QCOMPARE(trace.eventTime(0), 0);
        // Its right section moves.
        m.rightEnd -= 50;
        // The centre is unchanged this time and only the right end moves, from 110 to 60, so the
        // move is accepted.
        QVERIFY(edit->moveMarkers(m));
        QCOMPARE(trace.eventMarker(3, 0), trace.pointToTime(m.rightEnd));
    }

    void editTakesSectionsOutsideTheTraceFromTheNeighbours()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        KeyEvent wild = eventAt(trace, 1000, "0F9999");
        // Section limits far outside the trace on both sides, as a file might hold; opening has to
        // replace them before a fit can use them.
        wild.markers[0] = -100000000;
        wild.markers[3] = 2000000000;
        setEvents(trace, {wild});
        // The markers are copied because the edit is a temporary that is gone after this
        // statement.
        const FivePointMarkers::Markers m = EventEdit::open(trace, 0)->markers();
        const double x = m.centre, l1 = m.leftStart, l2 = m.leftEnd, r1 = m.rightStart, r2 = m.rightEnd;
        // From the start of the fibre clear of the launch's dead zone (one pulse, 9 points), to
        // the end of the trace.
        QCOMPARE(l1, 9.0);
        QCOMPARE(l2, x);
        QCOMPARE(r1, x + 9.0);
        QCOMPARE(r2, 1999.0);
        // The position has been through a stored time and back, so it is only known to within a
        // point.
        QVERIFY(x > 999.0 && x < 1001.0);
    }

    // Two separate rules: a new event needs some distance from existing ones, and an edited event
    // has to stay between its neighbours.
    void freePositionsAndNeighbours()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        QVERIFY(trace.isFreeEventPosition(50));
        setEvents(trace, {eventAt(trace, 500, "0F9999"), eventAt(trace, 1000, "0F9999")});
        // Four points from the event at 500 is too close, while 5.4 points is enough.
        QVERIFY(!trace.isFreeEventPosition(504));
        QVERIFY(trace.isFreeEventPosition(505.4));
        QVERIFY(EventEdit::open(trace, 0)->fitsBetweenNeighbours(100, 999));
        QVERIFY(!EventEdit::open(trace, 0)->fitsBetweenNeighbours(100, 1001));
        QVERIFY(!EventEdit::open(trace, 1)->fitsBetweenNeighbours(499, 1900));
        // The last event has no neighbour after it, so its upper limit is not checked: even 5000
        // passes, beyond the 2000 points of the trace.
        QVERIFY(EventEdit::open(trace, 1)->fitsBetweenNeighbours(501, 5000));
    }

    // Deleting with an index that matches no event is ignored, both on an empty list and past the
    // end of a full one.
    void deleting()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        trace.deleteEvent(0); // nothing to delete
        QCOMPARE(trace.eventCount(), 0);

        setEvents(trace, {eventAt(trace, 300, "0F9999"), eventAt(trace, 600, "0F9999"),
                          eventAt(trace, 900, "0F9999"), eventAt(trace, 1200, "0E9999")});
        trace.deleteEvent(7); // out of the list: count and list stay together
        QCOMPARE(trace.eventCount(), 4);
        // Removes the events at 600 and 900; those at 300 and 1200 lie outside the range.
        trace.deleteEventsInRange(550, 950);
        QCOMPARE(trace.eventCount(), 2);
        QCOMPARE(trace.eventCode(1), QString("0E9999"));
        // A range that holds no event changes nothing.
        trace.deleteEventsInRange(1500, 1900);
        QCOMPARE(trace.eventCount(), 2);
        trace.deleteEvent(0);
        QCOMPARE(trace.eventCount(), 1);
        QCOMPARE(trace.eventCode(0), QString("0E9999"));
    }

    // Each row gives the events at the start, what to delete and which must be left. In the rows
    // without cursors, from is an event index and not a position.
    void deletingJoinsTheNeighboursLikeTheSearch_data()
    {
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("betweenCursors");
        QTest::addColumn<QList<double>>("left");
        const QList<double> four{10, 400, 1000, 1800};
        QTest::newRow("an event on the fibre")
            << four << 1.0 << 1.0 << false << QList<double>{10, 1000, 1800};
        QTest::newRow("the splice") << four << 2.0 << 2.0 << false << QList<double>{10, 400, 1800};
        // Two neighbouring events go at once here, so the sections of three gaps have to become
        // one.
        QTest::newRow("events between the cursors") << QList<double>{10, 400, 600, 1000, 1800} << 300.0
                                                    << 700.0 << true << QList<double>{10, 1000, 1800};
    }

    // Deleting must leave the list as if the lost events had never been found. The check builds
    // that list independently and compares markers, attenuation, loss and total.
    void deletingJoinsTheNeighboursLikeTheSearch()
    {
        QFETCH(QList<double>, positions);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, betweenCursors);
        QFETCH(QList<double>, left);
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        setEvents(trace, searchedEvents(trace, positions));
        // Stores a correct total before the deletion, so the later comparison shows that deleting
        // keeps it up to date.
        trace.updateEndToEndLoss();
        // Read before the deletion, because this loss is expected to stay as it is and not to
        // follow the new section.
        const qint16 endLoss = trace.eventLoss(trace.fiberEndEvent());
        if (betweenCursors)
            trace.deleteEventsInRange(from, to);
        else
            trace.deleteEvent(int(from));

        // The same as searching the trace with only the events that are left.
        Sorfile expected(nullptr, false);
        fillTrace(expected);
        setEvents(expected, searchedEvents(expected, left));
        QCOMPARE(trace.eventCount(), left.size());
        for (int i = 0; i < left.size(); ++i) {
            for (int m = 0; m < 5; ++m)
                QCOMPARE(trace.eventMarker(m, i), expected.eventMarker(m, i));
            QCOMPARE(trace.eventAttenuation(i), expected.eventAttenuation(i));
            // The end keeps its own loss: the joined section would fit a line across the splice.
            QCOMPARE(trace.eventLoss(i), i == trace.fiberEndEvent() ? endLoss : expected.eventLoss(i));
        }
        // Compares the total that deleting stored with one calculated from the independent list.
        QCOMPARE(trace.endToEndLoss(), expected.computeEndToEndLoss());
        // With the splice kept: 1 dB/km over the 990 m and 800 m between the events, and its 0.5 dB.
        if (left.contains(1000))
            QVERIFY2(qAbs(trace.endToEndLoss() - 2290) <= 5,
                     qPrintable(QString::number(trace.endToEndLoss())));
    }

    // The outer events have a neighbour on one side only, so there are no two sections to join.
    void deletingAnOuterEventLeavesTheOthers_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("the first") << 0;
        QTest::newRow("the last") << 3;
    }

    void deletingAnOuterEventLeavesTheOthers()
    {
        QFETCH(int, index);
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        KeyEventList events = searchedEvents(trace, {10, 400, 1000, 1800});
        setEvents(trace, events);
        trace.deleteEvent(index);
        // The same removal is made in the plain list, whose remaining events must then match the
        // trace field by field.
        events.removeAt(index);
        QCOMPARE(trace.eventCount(), 3);
        for (int i = 0; i < 3; ++i) {
            for (int m = 0; m < 5; ++m)
                QCOMPARE(trace.eventMarker(m, i), events.at(i).markers[m]);
            QCOMPARE(trace.eventAttenuation(i), events.at(i).attenuation);
            QCOMPARE(trace.eventLoss(i), events.at(i).loss);
        }
    }

    // Adding an event on plain fibre and deleting it again splits a section and joins it. Apart
    // from rounding, nothing may be left of that.
    void addingAndDeletingAnEventKeepsTheEndToEndLoss()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        setEvents(trace, searchedEvents(trace, {10, 1000, 1800}));
        trace.updateEndToEndLoss();
        const qint32 before = trace.endToEndLoss();
        const quint16 attenuationBefore = trace.eventAttenuation(2);

        // As the window adds one at a cursor on the plain fibre, then deletes it again.
        double leftStart = 0, rightEnd = 0;
        // Returns the index at which the new event belongs and fills in the outer ends of its
        // sections. Between the events at 1000 and 1800 that index is 2.
        const int at = trace.eventMarkerDefaults(1400, 1400, 1400, leftStart, rightEnd);
        // The centre and both inner markers lie on 1400, as there is no step to keep clear of.
        // Confirming ends the edit with the event kept.
        EventEdit::add(trace, at, {1400, leftStart, 1400, 1400, rightEnd}).confirm();
        QCOMPARE(trace.eventCount(), 4);
        trace.deleteEvent(at);

        QCOMPARE(trace.eventCount(), 3);
        // Two thousandths are allowed because the joined section is measured again and its values
        // are rounded.
        QVERIFY2(qAbs(trace.endToEndLoss() - before) <= 2,
                 qPrintable(QString("%1 -> %2").arg(before).arg(trace.endToEndLoss())));
        // After the deletion index 2 is again the event at 1800, the same one that was read
        // before.
        QVERIFY(qAbs(trace.eventAttenuation(2) - attenuationBefore) <= 2);
        QVERIFY(qAbs(attenuationOf(trace, 2) - 1.0) < 0.01);
    }

    // An E or D as the second character marks the end, whatever the first digit is. Without such
    // an event the last one counts as the end, and an empty list gives -1.
    void theFibreEndsAtItsEndEvent_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("end");
        QTest::newRow("no events") << QStringList{} << -1;
        QTest::newRow("no end event: the last") << QStringList{"0F9999", "1F9999"} << 1;
        QTest::newRow("the end found") << QStringList{"0F9999", "0E9999", "1F9999", "1F9999"} << 1;
        QTest::newRow("the end set by the user") << QStringList{"0F9999", "0F9999", "0D9999"} << 2;
        QTest::newRow("the first of two ends") << QStringList{"0F9999", "1E9999", "1E9999"} << 1;
    }

    void theFibreEndsAtItsEndEvent()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, end);
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        KeyEventList events;
        // Events stand 400 points apart from 300 on, so four of them end at 1500, inside the
        // trace.
        for (int i = 0; i < codes.size(); ++i)
            events.append(eventAt(trace, 300 + 400 * i, codes.at(i)));
        setEvents(trace, events);
        QCOMPARE(trace.fiberEndEvent(), end);
    }

    // Events after the end of the fibre stay in the list, but count neither for its length nor for
    // its loss.
    void echoesAfterTheEndAreNoPartOfTheFibre()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        KeyEvent first = eventAt(trace, 0, "1F9999");
        first.time = 0;
        KeyEvent end = eventAt(trace, 1000, "0E9999");
        end.markers[0] = trace.pointToTime(0);
        end.attenuation = 1000;
        KeyEvent echo = eventAt(trace, 1900, "1F9999");
        echo.markers[0] = trace.pointToTime(1010);
        echo.attenuation = 3000;
        // The echo's loss of 2 dB and its 3 dB/km are large on purpose: if either were added, the
        // total would be far from 1000.
        echo.loss = 2000;
        setEvents(trace, {first, end, echo});
        QCOMPARE(trace.fiberLengthText(), QString("1 km"));
        QCOMPARE(trace.computeEndToEndLoss(), 1000);
        // Deleting an echo joins nothing to the end of the fibre.
        setEvents(trace, {first, end, echo, eventAt(trace, 1950, "1F9999")});
        // The deleted echo lies between the end and another echo. Joining its neighbours as usual
        // would stretch the right section of the end, which the next checks rule out.
        trace.deleteEvent(2);
        QCOMPARE(trace.eventMarker(3, 1), end.markers[3]);
        QCOMPARE(trace.eventLoss(1), end.loss);
        // The stored total was zero after setEvents, so deleting has worked it out anew: 1 dB/km
        // over 1 km.
        QCOMPARE(trace.endToEndLoss(), 1000);
    }

    void candidatesNearKeyEventsAreDropped()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        setEvents(trace, {eventAt(trace, 500, "0F9999")});
        // Candidates are compared with the key events already set. Those at 480 and 520, exactly
        // 20 points from 500, are dropped; 479 and 900 stay, in their order.
        trace.setCandidateEvents({eventAt(trace, 480, "0F9999"), eventAt(trace, 479, "0F9999"),
                                  eventAt(trace, 520, "0F9999"), eventAt(trace, 900, "0F9999")});
        QCOMPARE(trace.candidateEvents().size(), 2);
        QCOMPARE(trace.candidateEvents()[0].time, trace.pointToTime(479));
    }

    void endToEndLossSkipsTheLossOfTheEnd()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        KeyEvent a = eventAt(trace, 1000, "0F9999");
        a.markers[0] = trace.pointToTime(0);
        a.attenuation = 1000; // 1 dB/km over 1000 m
        a.loss = 500;
        KeyEvent end = eventAt(trace, 2000, "0E9999");
        end.markers[0] = trace.pointToTime(1000);
        end.attenuation = 1000;
        // The total is 1000 for the first kilometre, 500 for the event and 1000 for the second
        // kilometre. Adding this loss would give 9500 instead of 2500.
        end.loss = 7000; // not added
        setEvents(trace, {a, end});
        QCOMPARE(trace.computeEndToEndLoss(), 2500);
        // computeEndToEndLoss only returned the figure; this call stores it where endToEndLoss
        // reads it.
        trace.updateEndToEndLoss();
        QCOMPARE(trace.endToEndLoss(), 2500);
    }

    // A first event close to time 0 is taken as the start of the fibre, so the length counts from
    // 0. A later one moves the starting point to itself.
    void fiberLengthMeasuresFromTheFirstEventAfterThePulse()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 100); // round(100 / 10) = 10
        QCOMPARE(trace.fiberLengthText(), QString("---"));
        KeyEvent first = eventAt(trace, 0, "0F9999");
        first.time = 10; // not beyond 10: measured from 0
        setEvents(trace, {first, eventAt(trace, 1000, "0E9999")});
        QCOMPARE(trace.fiberLengthText(), QString("1 km"));
        // Point 100 is well beyond the limit, so the length is 1000 - 100 = 900 points, or 0.9 km.
        first.time = trace.pointToTime(100);
        setEvents(trace, {first, eventAt(trace, 1000, "0E9999")});
        QCOMPARE(trace.fiberLengthText(), QString("0.9 km"));
    }

    void levelsAndFits()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // Point 10 holds 5010, which is 5.010 dB below zero.
        QCOMPARE(trace.levelAt(10), -5.010);
        // Halfway between two points the level lies between their -5.010 and -5.011.
        QCOMPARE(trace.levelAt(10.5, 2.0), -5.0105);
        // A place past the last point, 1999, gives 0.0 and not a partial average.
        QCOMPARE(trace.levelAt(1999.5, 2.0), 0.0);
        double slope, intercept, attenuation;
        // From 100 to 104 there are five points, the fewest the fit accepts; the four from 100 to
        // 103 are refused.
        QVERIFY(trace.fitLine(slope, intercept, attenuation, 100, 104));
        QVERIFY(!trace.fitLine(slope, intercept, attenuation, 100, 103));
        double ls, li, rs, ri, loss;
        QVERIFY(trace.twoLineLoss(ls, li, rs, ri, loss, 1000, 800, 990, 1010, 1200));
        // Both lines are exactly straight, so the fit has to return the step without noticeable
        // error.
        QVERIFY(qAbs(loss - 0.5) < 1e-9);
    }

    void markerDefaultsFollowNeighbours()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // Values no default could have, so the checks show that both outputs were written.
        double leftStart = -1, rightEnd = -1;
        // No events and no candidates: the whole trace.
        QCOMPARE(trace.eventMarkerDefaults(1000, 990, 1010, leftStart, rightEnd), 0);
        QCOMPARE(leftStart, 0.0);
        QCOMPARE(rightEnd, 1990.0);

        setEvents(trace, {eventAt(trace, 500, "0F9999"), eventAt(trace, 1500, "0F9999")});
        // The sections of the new event begin where the fibre is free: 510 is where the right
        // section of the event at 500 starts, and 1400 is where the left section of the one at
        // 1500 ends.
        QCOMPARE(trace.eventMarkerDefaults(1000, 990, 1010, leftStart, rightEnd), 1);
        // Left start: the previous event's right section start; right end: the next one's left
        // section end.
        QCOMPARE(leftStart, qRound(trace.timeToPoint(trace.eventMarker(2, 0))) * 1.0);
        QCOMPARE(rightEnd, qRound(trace.timeToPoint(trace.eventMarker(1, 1))) * 1.0);
    }

    void reflectiveEvents()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        TracePoints samples = trace.rawPoints();
        // Smaller values are stronger signals, so these nine points right after the event form a
        // peak.
        for (int i = 1001; i < 1010; ++i)
            samples[i] = 3000; // a reflection peak 2.5 dB above the line
        trace.setSamples(samples);
        setEvents(trace, {eventAt(trace, 1000, "0F9999")});
        std::optional<EventEdit> edit = EventEdit::open(trace, 0);
        QVERIFY(edit);
        QVERIFY(!edit->isReflective());
        // Marking the event reflective changes the first digit of its code and stores a measured
        // reflectance. Clearing the mark sets the reflectance back to zero.
        edit->setReflective(true);
        QCOMPARE(trace.eventCode(0).left(1), QString("1"));
        QVERIFY(trace.eventReflectance(0) < 0);
        // The stored figure has to be the one measured at the event's own position.
        QCOMPARE(trace.eventReflectance(0), trace.measuredReflectance(edit->markers().centre));
        edit->setReflective(false);
        QCOMPARE(trace.eventReflectance(0), 0);
    }

    // Builds file names from the instrument settings. The first three flags add wavelength, range
    // and pulse width, the last two the resolution and the word LIVE.
    void autosaveName()
    {
        Sorfile trace(nullptr, true);
        trace.setInstrument(1, false, 0, false, 2, {});
        MeasurementParameters mp;
        mp.wavelengthIndex = 1;
        mp.rangeIndex = 3; // 10 km
        mp.pulseIndex = 3; // 100 ns
        trace.setMeasurementParameters(mp);
        // The settings are turned into acquisition values before the names are asked for.
        trace.recalcAcquisition();
        QCOMPARE(trace.autosaveName("OTDR", true, true, true, false, false), QString("OTDR1550NM10KM100NS"));
        QCOMPARE(trace.autosaveName("X", false, false, false, true, true), QString("X0_4MLIVE"));
    }

    // With no events at all, times and markers read as zero and codes as empty text, so callers
    // need no check of their own. The marker number comes before the event index, and 5 is already
    // past the last marker, 4.
    void accessorsOutsideTheList()
    {
        Sorfile trace(nullptr, false);
        QCOMPARE(trace.eventTime(3), 0);
        QCOMPARE(trace.eventMarker(5, 0), 0);
        QCOMPARE(trace.eventCode(-1), QString());
    }
};

// Supplies main for this test program; the moc file below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestKeyEvents)
#include "tst_keyevents.moc"
