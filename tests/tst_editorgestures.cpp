// The event editor under the mouse, on other makers' files: every key event opened in the editor,
// each of its five markers pressed without a move or dragged by 2 px, then OK. A press alone must
// change nothing; a small drag may only nudge the figures of the trace.

#include <QtTest>

#include "document/Sorfile.h"
#include "document/TraceWindowTypes.h"
#include "platform/TraceMath.h"
#include "support/FileBytes.h"
#include "support/TestPaths.h"
#include "support/TraceWindowFixture.h"
#include "support/WindowTestEnvironment.h"
#include "windows/ChildWindow.h"
#include "windows/SorTraceItem.h"

#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>

#include <limits>
#include <memory>

using namespace TraceWindowFixture;

namespace
{

/// The five markers of an event in the editor, as the plot numbers them.
constexpr int editorMarkers[] = {MarkerCentre, MarkerLeftStart, MarkerLeftEnd, MarkerRightStart,
                                 MarkerRightEnd};

// What a small drag may move, in the stored units (0.001 dB, 0.001 dB/km).
constexpr int interiorLossTolerance = 150;
constexpr int attenuationTolerance = 100;
constexpr int endToEndTolerance = 200;

/// The event's own five marks, in the order it stores them (times, 100 ps).
const char *const storedMarkerNames[5] = {"left-section start", "left-section end", "right-section start",
                                          "right-section end", "marked position"};

/// One event's stored figures, signed where the field is signed by convention.
struct EventFigures {
    qint32 time = 0;
    qint16 loss = 0;
    qint16 attenuation = 0; ///< the stored 16 bits read as signed
    qint32 reflectance = 0;
    QString code;
    qint32 markers[5] = {};
};

/// Every figure of a trace in its window that an edit can change.
struct Figures {
    QVector<EventFigures> events;
    int fibreEnd = -1;
    qint32 endToEnd = 0;
    QString length;
    QStringList table; ///< the event table's cells, row by row
    QString summary;
};

Figures snapshot(ChildWindow &window, const Sorfile &trace)
{
    Figures f;
    for (int i = 0; i < trace.eventCount(); ++i) {
        EventFigures e;
        e.time = trace.eventTime(i);
        e.loss = trace.eventLoss(i);
        e.attenuation = qint16(trace.eventAttenuation(i));
        e.reflectance = trace.eventReflectance(i);
        e.code = trace.eventCode(i);
        for (int m = 0; m < 5; ++m)
            e.markers[m] = trace.eventMarker(m, i);
        f.events << e;
    }
    f.fibreEnd = trace.fiberEndEvent();
    f.endToEnd = trace.endToEndLoss();
    f.length = trace.fiberLengthText();
    const auto *table = window.findChild<QTableWidget *>(QStringLiteral("eventTable"));
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        f.table << cells.join(QStringLiteral(" | "));
    }
    f.summary = window.findChild<QLabel *>(QStringLiteral("eventLabel"))->text();
    return f;
}

/// Stands for "no value means not set" (the end-to-end loss).
constexpr qint64 noSentinel = std::numeric_limits<qint64>::min();
constexpr qint64 notSetLoss = TraceMath::NotSetLoss;
constexpr qint64 notSetAttenuation = qint16(TraceMath::NotSetAttenuation);
constexpr qint64 notSetReflectance = TraceMath::NotSetReflectance;

/// A stored value in its unit, or "not set".
QString shown(qint64 value, qint64 notSet, const char *unit)
{
    if (value == notSet)
        return QStringLiteral("not set");
    return QStringLiteral("%1 %2").arg(value / 1000.0, 0, 'f', 3).arg(QLatin1String(unit));
}

QString moved(const QString &what, const QString &from, const QString &to)
{
    return QStringLiteral("%1 moved from %2 to %3").arg(what, from, to);
}

QString moved(const QString &what, qint64 from, qint64 to, qint64 notSet, const char *unit)
{
    return moved(what, shown(from, notSet, unit), shown(to, notSet, unit));
}

QString quoted(const QString &text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

/// Every figure that differs between the two snapshots.
QStringList allChanges(const Figures &a, const Figures &b)
{
    QStringList changes;
    const auto number = [&changes](const QString &what, qint64 from, qint64 to, qint64 notSet,
                                   const char *unit) {
        if (from != to)
            changes << moved(what, from, to, notSet, unit);
    };
    const auto text = [&changes](const QString &what, const QString &from, const QString &to) {
        if (from != to)
            changes << moved(what, quoted(from), quoted(to));
    };
    if (a.events.size() != b.events.size())
        changes << moved(QStringLiteral("event count"), QString::number(a.events.size()),
                         QString::number(b.events.size()));
    for (int i = 0; i < qMin(a.events.size(), b.events.size()); ++i) {
        const EventFigures &x = a.events.at(i);
        const EventFigures &y = b.events.at(i);
        const QString of = QStringLiteral(" of event %1").arg(i);
        if (x.time != y.time)
            changes << moved(QStringLiteral("time") + of, QString::number(x.time), QString::number(y.time));
        number(QStringLiteral("loss") + of, x.loss, y.loss, notSetLoss, "dB");
        number(QStringLiteral("attenuation") + of, x.attenuation, y.attenuation, notSetAttenuation, "dB/km");
        number(QStringLiteral("reflectance") + of, x.reflectance, y.reflectance, notSetReflectance, "dB");
        text(QStringLiteral("code") + of, x.code, y.code);
        for (int m = 0; m < 5; ++m)
            if (x.markers[m] != y.markers[m])
                changes << moved(QLatin1String(storedMarkerNames[m]) + of, QString::number(x.markers[m]),
                                 QString::number(y.markers[m]));
    }
    number(QStringLiteral("end-to-end loss"), a.endToEnd, b.endToEnd, noSentinel, "dB");
    text(QStringLiteral("fibre length"), a.length, b.length);
    if (a.table.size() != b.table.size())
        changes << moved(QStringLiteral("table rows"), QString::number(a.table.size()),
                         QString::number(b.table.size()));
    for (int r = 0; r < qMin(a.table.size(), b.table.size()); ++r)
        text(QStringLiteral("table row %1").arg(r), a.table.at(r), b.table.at(r));
    text(QStringLiteral("summary"), a.summary, b.summary);
    return changes;
}

/// What a small drag of a marker of the edited event moved beyond its bounds, as text: the losses
/// of the events before the fibre's end, every attenuation and the end-to-end loss within their
/// tolerances; no value of another event lost; the fibre's end untouched unless it is the one
/// edited. Values compare as signed numbers, so a value lost or gained is a move far beyond any
/// tolerance.
QStringList dragFaults(const Figures &a, const Figures &b, int edited)
{
    QStringList faults;
    if (a.events.size() != b.events.size()) {
        faults << moved(QStringLiteral("event count"), QString::number(a.events.size()),
                        QString::number(b.events.size()));
        return faults;
    }
    const auto within = [&faults](const QString &what, qint64 from, qint64 to, qint64 tolerance,
                                  qint64 notSet, const char *unit) {
        if (qAbs(to - from) > tolerance)
            faults << moved(what, from, to, notSet, unit);
    };
    const auto kept = [&faults](const QString &what, qint64 from, qint64 to, qint64 notSet,
                                const char *unit) {
        if (from != notSet && to == notSet)
            faults << moved(what, from, to, notSet, unit);
    };
    const auto same = [&faults](const QString &what, qint64 from, qint64 to, qint64 notSet,
                                const char *unit) {
        if (from != to)
            faults << moved(what, from, to, notSet, unit);
    };
    for (int i = 0; i < a.events.size(); ++i) {
        const EventFigures &x = a.events.at(i);
        const EventFigures &y = b.events.at(i);
        const bool end = i == a.fibreEnd && i != edited;
        const QString of = end ? QStringLiteral(" of the fibre's end (event %1)").arg(i)
                               : QStringLiteral(" of event %1").arg(i);
        if (end)
            same(QStringLiteral("loss") + of, x.loss, y.loss, notSetLoss, "dB");
        else if (i < a.fibreEnd)
            within(QStringLiteral("loss") + of, x.loss, y.loss, interiorLossTolerance, notSetLoss, "dB");
        else if (i != edited)
            kept(QStringLiteral("loss") + of, x.loss, y.loss, notSetLoss, "dB");
        within(QStringLiteral("attenuation") + of, x.attenuation, y.attenuation, attenuationTolerance,
               notSetAttenuation, "dB/km");
        if (end)
            same(QStringLiteral("reflectance") + of, x.reflectance, y.reflectance, notSetReflectance, "dB");
        else if (i != edited)
            kept(QStringLiteral("reflectance") + of, x.reflectance, y.reflectance, notSetReflectance, "dB");
        if (end) {
            if (x.time != y.time)
                faults << moved(QStringLiteral("time") + of, QString::number(x.time),
                                QString::number(y.time));
            if (x.code != y.code)
                faults << moved(QStringLiteral("code") + of, quoted(x.code), quoted(y.code));
        }
    }
    within(QStringLiteral("end-to-end loss"), a.endToEnd, b.endToEnd, endToEndTolerance, noSentinel, "dB");
    return faults;
}

/// One row per maker's file of the corpus, by its name without ".sor".
void addCorpusRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("example1") << "example1-noyes-ofl280";
    QTest::newRow("example2") << "example2-exfo-maxtester730c";
    QTest::newRow("example3") << "example3-anritsu-accessmastermt9085";
}

/// A corpus file in a fresh window of the fixture's size, cursors at the given points.
std::unique_ptr<ChildWindow> openCorpusFile(const QString &path, double cursorA, double cursorB)
{
    auto *trace = new Sorfile(nullptr, false);
    if (!trace->loadSor(FileBytes::readAll(path), path)) {
        delete trace;
        return nullptr;
    }
    return openWindow(trace, cursorA, cursorB);
}

} // namespace

class TestEditorGestures : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowTestEnvironment> env;
    int pressTotal = 0;
    int pressFailing = 0;
    int dragTotal = 0;
    int dragHolding = 0;

private slots:
    void initTestCase() { env = std::make_unique<WindowTestEnvironment>(); }

    void cleanupTestCase() { env.reset(); }

    void markersUnderTheMouse_data() { addCorpusRows(); }

    // Each case starts from the file as loaded, in a fresh window.
    void markersUnderTheMouse()
    {
        QFETCH(QString, name);
        REQUIRE_CORPUS_FILE(path, name + ".sor");
        const QByteArray bytes = FileBytes::readAll(path);
        int rows = 0;
        {
            Sorfile probe(nullptr, false);
            QVERIFY(probe.loadSor(bytes, path));
            rows = probe.eventCount();
        }
        QVERIFY(rows > 0);

        int pressCases = 0, pressFailed = 0, dragCases = 0, dragHeld = 0, dragsThatMoved = 0;
        for (int row = 0; row < rows; ++row) {
            for (const int marker : editorMarkers) {
                for (const int direction : {0, -1, 1}) {
                    auto *trace = new Sorfile(nullptr, false);
                    QVERIFY(trace->loadSor(bytes, path));
                    auto w = openWindow(trace, 100, 2000);
                    const Figures before = snapshot(*w, *trace);
                    w->findChild<QTableWidget *>(QStringLiteral("eventTable"))->selectRow(row);
                    w->editSelectedEvent();
                    QVERIFY(w->isEditingEvent());
                    const FivePointMarkers::Markers opened = w->fivePointMarkers();
                    const int x = w->plotView().markerPixel(marker);
                    press(*w, x);
                    if (direction != 0) {
                        // Past the platform's drag distance, then back to rest 2 px from the press.
                        drag(*w, x + direction * (QApplication::startDragDistance() + 1));
                        drag(*w, x + 2 * direction);
                    }
                    release(*w, x + 2 * direction);
                    if (direction != 0 && w->fivePointMarkers() != opened)
                        ++dragsThatMoved;
                    w->on_bOkEvent_clicked();
                    QVERIFY(!w->isEditingEvent());
                    const Figures after = snapshot(*w, *trace);

                    const QString gesture = direction == 0  ? QStringLiteral("press")
                                            : direction < 0 ? QStringLiteral("drag left 2 px")
                                                            : QStringLiteral("drag right 2 px");
                    const QStringList reasons =
                        direction == 0 ? allChanges(before, after) : dragFaults(before, after, row);
                    if (direction == 0) {
                        ++pressCases;
                        pressFailed += reasons.isEmpty() ? 0 : 1;
                    } else {
                        ++dragCases;
                        dragHeld += reasons.isEmpty() ? 1 : 0;
                    }
                    if (!reasons.isEmpty())
                        qInfo().noquote() << QStringLiteral("%1 row %2 marker %3 %4: %5")
                                                 .arg(name)
                                                 .arg(row)
                                                 .arg(marker)
                                                 .arg(gesture, reasons.join(QStringLiteral("; ")));
                }
            }
        }
        pressTotal += pressCases;
        pressFailing += pressFailed;
        dragTotal += dragCases;
        dragHolding += dragHeld;
        qInfo().noquote() << QStringLiteral("%1: press %2/%3 failing, drag %4/%5 holding")
                                 .arg(name)
                                 .arg(pressFailed)
                                 .arg(pressCases)
                                 .arg(dragHeld)
                                 .arg(dragCases);
        // Some drags must have moved the editor's markers, or the mouse never reached them.
        QVERIFY2(dragsThatMoved > 0, "no drag moved a marker of the editor");
        QVERIFY2(
            pressFailed == 0,
            qPrintable(
                QStringLiteral("%1 of %2 presses changed the figures").arg(pressFailed).arg(pressCases)));
    }

    // Delete events between the cursors on a file that starts with its launch: cursor A on the
    // start of the fibre marks where the range begins and keeps the launch; the question says
    // how many events go; both cursors on the launch take it.
    void deletingBetweenTheCursorsKeepsTheStart()
    {
        REQUIRE_CORPUS_FILE(path, "example2-exfo-maxtester730c.sor");
        auto w = openCorpusFile(path, 0, 0);
        QVERIFY(w);
        Sorfile *trace = w->activeTraceDocument();
        const int count = trace->eventCount();
        const QString length = trace->fiberLengthText();
        const qint16 endLoss = trace->eventLoss(trace->fiberEndEvent());
        w->plotView().setCursorPositions(0, 2030.0 / trace->pointToDistance(1.0));

        env->dialogs.shown.clear();
        env->dialogs.buttons.enqueue(QMessageBox::No);
        w->on_bDeleteEvent_clicked();
        QCOMPARE(trace->eventCount(), count);
        QCOMPARE(env->dialogs.shown.size(), 1);
        QVERIFY2(env->dialogs.shown.last().text.contains(QLatin1String("Delete 1 event")),
                 qPrintable(env->dialogs.shown.last().text));

        env->dialogs.buttons.enqueue(QMessageBox::Yes);
        w->on_bDeleteEvent_clicked();
        QCOMPARE(trace->eventCount(), count - 1);
        QCOMPARE(trace->eventTime(0), 0); // the launch
        QCOMPARE(trace->fiberLengthText(), length);
        // The end now faces the launch across one section, but keeps its own loss.
        QCOMPARE(trace->eventLoss(trace->fiberEndEvent()), endLoss);

        // Nothing left between the cursors: said, and nothing changes.
        env->dialogs.buttons.enqueue(QMessageBox::Yes);
        w->on_bDeleteEvent_clicked();
        QCOMPARE(trace->eventCount(), count - 1);
        QCOMPARE(env->dialogs.shown.last().kind, QStringLiteral("message"));

        // Everything after the launch: the length is no longer one the events give, and without
        // an end the fibre runs on past what the events show.
        w->plotView().setCursorPositions(1, trace->pointCount() - 1);
        env->dialogs.buttons.enqueue(QMessageBox::Yes);
        w->on_bDeleteEvent_clicked();
        QCOMPARE(trace->eventCount(), 1);
        QCOMPARE(trace->fiberLengthText(), QStringLiteral("---"));
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("eventLabel"))
                    ->text()
                    .endsWith(QLatin1String("the end of the fiber lies beyond the range")));

        // Both cursors on the launch take it.
        w->plotView().setCursorPositions(0, 0);
        env->dialogs.buttons.enqueue(QMessageBox::Yes);
        w->on_bDeleteEvent_clicked();
        QCOMPARE(trace->eventCount(), 0);
    }

    void deletingAnEventBetweenTwoOthers_data() { addCorpusRows(); }

    // Deleting an event that lies between two others takes its loss out of the end-to-end loss
    // and little else.
    void deletingAnEventBetweenTwoOthers()
    {
        QFETCH(QString, name);
        REQUIRE_CORPUS_FILE(path, name + ".sor");
        int tried = 0;
        for (int row = 1;; ++row) {
            auto w = openCorpusFile(path, 100, 2000);
            QVERIFY(w);
            Sorfile *trace = w->activeTraceDocument();
            if (row >= trace->fiberEndEvent())
                break;
            const qint32 before = trace->endToEndLoss();
            const qint32 loss = trace->eventLoss(row);
            w->findChild<QTableWidget *>(QStringLiteral("eventTable"))->selectRow(row);
            w->deleteSelectedEvent();
            const qint32 after = trace->endToEndLoss();
            QVERIFY2(after >= before - loss - 300 && after <= before + 300,
                     qPrintable(QStringLiteral("row %1 (%2 dB): %3 -> %4 dB")
                                    .arg(row)
                                    .arg(loss / 1000.0)
                                    .arg(before / 1000.0)
                                    .arg(after / 1000.0)));
            ++tried;
        }
        QVERIFY(tried > 0);
    }

    // A user event added on the fibre leaves the end of the fibre as it was.
    void addingAnEventLeavesTheEnd()
    {
        REQUIRE_CORPUS_FILE(path, "example2-exfo-maxtester730c.sor");
        auto w = openCorpusFile(path, 100, 100);
        QVERIFY(w);
        Sorfile *trace = w->activeTraceDocument();
        w->plotView().setCursorPositions(100, 2000.0 / trace->pointToDistance(1.0));
        const int end = trace->fiberEndEvent();
        const qint16 endLoss = trace->eventLoss(end);
        const qint32 endReflectance = trace->eventReflectance(end);
        const QString endCode = trace->eventCode(end);
        const qint32 before = trace->endToEndLoss();
        w->on_bAddEvent_clicked();
        QVERIFY(w->isEditingEvent());
        w->on_bOkEvent_clicked();
        QCOMPARE(trace->fiberEndEvent(), end + 1);
        QCOMPARE(trace->eventLoss(end + 1), endLoss);
        QCOMPARE(trace->eventReflectance(end + 1), endReflectance);
        QCOMPARE(trace->eventCode(end + 1), endCode);
        // The new splice is measured on the fibre around it: a small loss, if any.
        QVERIFY2(qAbs(trace->endToEndLoss() - before) <= 200,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(trace->endToEndLoss())));
    }

    // The drags of all files together: at least 95 % of them hold.
    void dragsOverAllFiles()
    {
        qInfo().noquote() << QStringLiteral("press: %1/%2 failing, drag: %3/%4 holding")
                                 .arg(pressFailing)
                                 .arg(pressTotal)
                                 .arg(dragHolding)
                                 .arg(dragTotal);
        if (dragTotal == 0)
            QSKIP("no corpus file was tried");
        QVERIFY2(dragHolding * 100 >= dragTotal * 95,
                 qPrintable(QStringLiteral("%1 of %2 drags hold").arg(dragHolding).arg(dragTotal)));
    }
};

QTEST_MAIN(TestEditorGestures)
#include "tst_editorgestures.moc"
