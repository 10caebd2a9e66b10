#include <QtTest>

#include "document/Autoanalysis.h"
#include "document/EventEdit.h"
#include "document/EventValueText.h"
#include "document/Sorfile.h"
#include "platform/TraceMath.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QDir>

#include <memory>

// Editing and deleting the events of other makers' files, as the event editor does it: opening an
// event and pressing OK with nothing changed keeps every figure; deleting one never makes the
// end-to-end loss jump; no value is ever clamped into its field.
namespace
{

std::unique_ptr<Sorfile> load(const QString &path)
{
    auto trace = std::make_unique<Sorfile>(nullptr, false);
    if (!trace->loadSor(FileBytes::readAll(path), path))
        return nullptr;
    return trace;
}

/// The .sor files of the corpus that the program reads (the issue 1 file it rejects).
QStringList readableCorpusFiles()
{
    QStringList files;
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        return files;
    for (const QString &name : QDir(dir).entryList({"*.sor"}, QDir::Files, QDir::Name)) {
        const QString path = QDir(dir).filePath(name);
        if (load(path))
            files << path;
    }
    return files;
}

/// Opens event `index` for editing, lets the markers recompute it as the window's five-point
/// mode does (optionally with the sections' outer ends moved in), and presses OK.
void editAndConfirm(Sorfile &trace, int index, double sectionShift = 0)
{
    std::optional<EventEdit> edit = EventEdit::open(trace, index);
    if (!edit)
        return;
    FivePointMarkers::Markers m = edit->markers();
    m.leftStart = qMin(m.leftStart + sectionShift, m.leftEnd);
    m.rightEnd = qMax(m.rightEnd - sectionShift, m.rightStart);
    edit->moveMarkers(m);
    edit->confirm();
}

QString differenceOf(const KeyEvent &a, const KeyEvent &b)
{
    QStringList d;
    if (a.time != b.time)
        d << QString("time %1 -> %2").arg(a.time).arg(b.time);
    if (a.loss != b.loss)
        d << QString("loss %1 -> %2").arg(a.loss).arg(b.loss);
    if (a.attenuation != b.attenuation)
        d << QString("attenuation %1 -> %2").arg(qint16(a.attenuation)).arg(qint16(b.attenuation));
    if (a.reflectance != b.reflectance)
        d << QString("reflectance %1 -> %2").arg(a.reflectance).arg(b.reflectance);
    if (a.code != b.code)
        d << QString("code %1 -> %2").arg(a.code, b.code);
    for (int m = 0; m < 5; ++m)
        if (a.markers[m] != b.markers[m])
            d << QString("marker %1: %2 -> %3").arg(m + 1).arg(a.markers[m]).arg(b.markers[m]);
    return d.join(", ");
}

/// A value that looks clamped into its 16-bit field, or an empty text.
QString clampedValue(const Sorfile &trace)
{
    for (int i = 0; i < trace.eventCount(); ++i) {
        const qint16 attenuation = qint16(trace.eventAttenuation(i));
        if (qAbs(int(trace.eventLoss(i))) == 32767 || qAbs(int(attenuation)) == 32767)
            return QString("event %1: loss %2, attenuation %3")
                .arg(i)
                .arg(trace.eventLoss(i))
                .arg(attenuation);
    }
    return QString();
}

/// Loss of an event in dB that the end-to-end sum adds, 0 for the end of the fibre or a value not set.
double summedLoss(const Sorfile &trace, int index)
{
    const QString code = trace.eventCode(index);
    const bool end = code.size() > 1 && (code.at(1) == 'E' || code.at(1) == 'D');
    const qint16 loss = trace.eventLoss(index);
    return end || loss == TraceMath::NotSetLoss ? 0.0 : loss / 1000.0;
}

/// Attenuation x length in dB of the fibre before an event (from the event before it).
double sectionLossBefore(const Sorfile &trace, int index)
{
    if (index < 0 || index >= trace.eventCount() ||
        trace.eventAttenuation(index) == TraceMath::NotSetAttenuation)
        return 0.0;
    const qint32 from = index > 0 ? trace.eventTime(index - 1) : 0;
    const double km = trace.timeToDistance(trace.eventTime(index) - from) / 1000.0;
    return qint16(trace.eventAttenuation(index)) / 1000.0 * km;
}

// A fibre of about 1 m a point: 1 dB/km, a 0.5 dB splice at point 2000, a reflective end at 3000
// (its peak 4 dB up for a pulse) and the noise floor after it. The first samples hold no data
// when asked.
constexpr int spliceAt = 2000, endAt = 3000, points = 4000;

std::unique_ptr<Sorfile> handBuiltTrace(int noDataPoints = 0)
{
    auto trace = std::make_unique<Sorfile>(nullptr, false);
    SorFxdParams fxd;
    fxd.dataSpacing = 500346;
    fxd.groupIndex = 150000;
    fxd.pulseWidth = 100; // 9 points
    fxd.backscatter = 800;
    trace->setFxdParams(fxd);
    TracePoints samples(points);
    quint32 noise = 12345;
    for (int i = 0; i < points; ++i) {
        int level = 5000 + i + (i >= spliceAt ? 500 : 0);
        if (i > endAt && i <= endAt + 8)
            level -= 4000;
        if (i > endAt + 8) {
            noise = noise * 1103515245u + 12345u;
            level = 25000 + int((noise >> 16) % 6000) - 3000;
        }
        samples[i] = quint16(i < noDataPoints ? TraceMath::NoDataSample : level);
    }
    trace->setSamples(samples);
    return trace;
}

/// An event with the given five markers (points; -1 stands for marker 0 = time 0).
KeyEvent handBuiltEvent(const Sorfile &trace, double position, const QString &code, qint16 loss,
                        quint16 attenuation, const QList<double> &markers)
{
    KeyEvent e;
    e.time = trace.pointToEventTime(position);
    for (int m = 0; m < 4; ++m)
        e.markers[m] = markers.at(m) < 0 ? 0 : trace.pointToEventTime(markers.at(m));
    e.markers[4] = e.time;
    e.code = code;
    e.loss = loss;
    e.attenuation = attenuation;
    e.technique = "LS";
    return e;
}

/// The three events as stored: the launch, the splice, the end; each with the given markers
/// style: "zero" all markers 0, "onEvent" markers 1 and 2 on the event and a 3-point right section.
void storeEvents(Sorfile &trace, const QString &style)
{
    auto markers = [&](double x) -> QList<double> {
        if (style == "zero")
            return {-1, -1, -1, -1};
        return {x, x, x, x + 3};
    };
    KeyEventList events{handBuiltEvent(trace, 0, "1F9999", 0, 0, markers(0)),
                        handBuiltEvent(trace, spliceAt, "0F9999", 500, 1000, markers(spliceAt)),
                        handBuiltEvent(trace, endAt, "1E9999", 20000, 1000, markers(endAt))};
    trace.setKeyEvents(events, SorEventsTrailer{2490});
    trace.clearModified();
}

/// Moves the left section's start of event `index` a few points in and presses OK.
void editWithMovedSection(Sorfile &trace, int index)
{
    std::optional<EventEdit> edit = EventEdit::open(trace, index);
    if (!edit)
        return;
    FivePointMarkers::Markers m = edit->markers();
    m.leftStart = qMin(m.leftStart + 20, m.leftEnd);
    edit->moveMarkers(m);
    edit->confirm();
}

double dB(qint16 stored)
{
    return stored / 1000.0;
}

} // namespace

class TestMakersEvents : public QObject
{
    Q_OBJECT

private:
    void eachCorpusEvent()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        const QStringList files = readableCorpusFiles();
        if (files.isEmpty())
            QSKIP("the corpus of other makers' files is not available");
        for (const QString &path : files) {
            const std::unique_ptr<Sorfile> trace = load(path);
            for (int i = 0; i < trace->eventCount(); ++i)
                QTest::addRow("%s event %d", qPrintable(QFileInfo(path).baseName()), i) << path << i;
        }
    }

private slots:
    void okWithNothingChangedKeepsEveryFigure_data() { eachCorpusEvent(); }
    void okWithNothingChangedKeepsEveryFigure()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        const std::unique_ptr<Sorfile> trace = load(path);
        const KeyEventList before = trace->keyEvents();
        const qint32 endToEnd = trace->endToEndLoss();
        const QString length = trace->fiberLengthText();

        editAndConfirm(*trace, index);

        QCOMPARE(trace->eventCount(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const QString d = differenceOf(before.at(i), trace->keyEvents().at(i));
            QVERIFY2(d.isEmpty(), qPrintable(QString("event %1: %2").arg(i).arg(d)));
        }
        QCOMPARE(trace->endToEndLoss(), endToEnd);
        QCOMPARE(trace->fiberLengthText(), length);
        QVERIFY(!trace->isModified());
    }

    void movedSectionsKeepTheKindAndTheEnd_data() { eachCorpusEvent(); }
    void movedSectionsKeepTheKindAndTheEnd()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        const std::unique_ptr<Sorfile> trace = load(path);
        const QStringList codes = [&] {
            QStringList c;
            for (int i = 0; i < trace->eventCount(); ++i)
                c << trace->eventCode(i);
            return c;
        }();
        const QString length = trace->fiberLengthText();

        editAndConfirm(*trace, index, 3);

        // The event stays where it was: its kind, every end of fibre and the fibre's length too.
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(trace->eventCode(i), codes.at(i));
        QCOMPARE(trace->fiberLengthText(), length);
        if (codes.at(index).startsWith('1'))
            QVERIFY2(trace->eventReflectance(index) != 0, "a reflective event lost its reflectance");
        QVERIFY2(clampedValue(*trace).isEmpty(), qPrintable(clampedValue(*trace)));
    }

    void deletingAnEventNeverRaisesTheEndToEndLoss_data() { eachCorpusEvent(); }
    void deletingAnEventNeverRaisesTheEndToEndLoss()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        const std::unique_ptr<Sorfile> trace = load(path);
        trace->updateEndToEndLoss();
        const double before = trace->endToEndLoss() / 1000.0;
        const bool outer = index == 0 || index >= trace->fiberEndEvent();
        // An outer event may take the fibre before (or after) it along.
        double mayGo = summedLoss(*trace, index) + 0.3;
        if (outer)
            mayGo +=
                qMax(0.0, sectionLossBefore(*trace, index)) + qMax(0.0, sectionLossBefore(*trace, index + 1));

        trace->deleteEvent(index);

        const double after = trace->endToEndLoss() / 1000.0;
        QVERIFY2(after <= before + 0.3 && after >= before - mayGo,
                 qPrintable(QString("%1 dB -> %2 dB").arg(before).arg(after)));
        QVERIFY2(clampedValue(*trace).isEmpty(), qPrintable(clampedValue(*trace)));
    }

    // The sum of attenuation x the fibre between events, plus the event losses, is what the
    // makers store. (The first file's own figures do not add up to its stored 0.576 dB: its end
    // section alone is 0.185 dB/km over 3.7 km.)
    void endToEndLossAsTheMakersSumIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("stored");
        QTest::newRow("example2") << "example2-exfo-maxtester730c.sor" << 1.912;
        QTest::newRow("example3") << "example3-anritsu-accessmastermt9085.sor" << 3.034;
    }

    void endToEndLossAsTheMakersSumIt()
    {
        QFETCH(QString, name);
        QFETCH(double, stored);
        REQUIRE_CORPUS_FILE(path, name);
        const std::unique_ptr<Sorfile> trace = load(path);
        QCOMPARE(trace->endToEndLoss() / 1000.0, stored);
        QVERIFY2(qAbs(trace->computeEndToEndLoss() / 1000.0 - stored) <= 0.05,
                 qPrintable(QString::number(trace->computeEndToEndLoss())));
    }
    // Markers that make no section (all 0, or on the event) give way to the fibre between the
    // neighbours: the splice is measured honestly, and the sum keeps the fibre's attenuation.
    void markersThatMakeNoSection_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("markers all 0") << "zero";
        QTest::newRow("markers 1 and 2 on the event") << "onEvent";
    }

    void markersThatMakeNoSection()
    {
        QFETCH(QString, style);
        auto trace = handBuiltTrace();
        storeEvents(*trace, style);
        const TraceMath::Sections s = trace->eventSections(1);
        // After the launch's dead zone (9 points) to the splice, after its dead zone to the end.
        const double expected[4] = {9, spliceAt, spliceAt + 9, endAt};
        const double actual[4] = {s.leftStart, s.leftEnd, s.rightStart, s.rightEnd};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qAbs(actual[i] - expected[i]) < 0.01,
                     qPrintable(QString("%1: %2").arg(i).arg(actual[i])));

        const qint32 sumBefore = trace->computeEndToEndLoss();
        editWithMovedSection(*trace, 1);
        QVERIFY2(qAbs(dB(trace->eventLoss(1)) - 0.5) < 0.01,
                 qPrintable(EventValueText::loss(trace->eventLoss(1))));
        QVERIFY2(qAbs(dB(qint16(trace->eventAttenuation(1))) - 1.0) < 0.01,
                 qPrintable(EventValueText::attenuation(trace->eventAttenuation(1))));
        // The end's section is measured anew as well: 1 dB/km.
        QVERIFY(qAbs(dB(qint16(trace->eventAttenuation(2))) - 1.0) < 0.01);
        // 1 dB/km over 3 km between the events, and the splice's 0.5 dB (not the end's loss); the
        // stored loss moves by what the edit changed of that sum.
        QVERIFY2(qAbs(trace->computeEndToEndLoss() - 3500) <= 20,
                 qPrintable(QString::number(trace->computeEndToEndLoss())));
        QCOMPARE(trace->endToEndLoss(), 2490 + trace->computeEndToEndLoss() - sumBefore);
    }

    void theLastEventAfterTheEndStaysBeyondIt()
    {
        auto trace = handBuiltTrace();
        storeEvents(*trace, "zero");
        KeyEventList events = trace->keyEvents();
        events.append(handBuiltEvent(*trace, 3500, "1F9999", 0, 0, {-1, -1, -1, -1}));
        events[3].reflectance = -45000;
        trace->setKeyEvents(events, SorEventsTrailer{2490});
        const QString length = trace->fiberLengthText();

        std::optional<EventEdit> edit = EventEdit::open(*trace, 3);
        QVERIFY(edit);
        FivePointMarkers::Markers m = edit->markers();
        m.leftStart += 20;
        QVERIFY(edit->moveMarkers(m));
        edit->confirm();
        QCOMPARE(trace->eventCode(2), QString("1E9999"));
        QCOMPARE(trace->eventCode(3), QString("1F9999"));
        QCOMPARE(trace->eventReflectance(3), -45000);
        QCOMPARE(trace->fiberLengthText(), length);
        QCOMPARE(trace->endToEndLoss(), 2490);
    }

    void anEditKeepsAReflectiveEventReflective()
    {
        auto trace = handBuiltTrace();
        storeEvents(*trace, "zero");
        editWithMovedSection(*trace, 2);
        QCOMPARE(trace->eventCode(2), QString("1E9999"));
        // The reflectance follows the event's position: moved by a point, it is measured anew.
        std::optional<EventEdit> edit = EventEdit::open(*trace, 2);
        QVERIFY(edit);
        FivePointMarkers::Markers m = edit->markers();
        m.centre -= 1;
        m.leftEnd = qMin(m.leftEnd, m.centre);
        QVERIFY(edit->moveMarkers(m));
        edit->confirm();
        QCOMPARE(trace->eventCode(2).left(1), QString("1"));
        // Measured on its peak, 4 dB above the fibre: 10 log10(10^0.8 - 1) - 80 + 20 = -52.75 dB.
        QVERIFY2(qAbs(trace->eventReflectance(2) / 1000.0 + 52.75) < 0.05,
                 qPrintable(EventValueText::reflectance(trace->eventReflectance(2))));
    }

    void deletingTheEndNeverRaisesTheEndToEndLoss()
    {
        auto trace = handBuiltTrace();
        storeEvents(*trace, "zero");
        KeyEventList events = trace->keyEvents();
        // An echo in the noise beyond the end, as other makers store them.
        events.append(handBuiltEvent(*trace, 3800, "1F9999", 0, 0, {-1, -1, -1, -1}));
        trace->setKeyEvents(events, SorEventsTrailer{2490});
        trace->updateEndToEndLoss();
        const qint32 before = trace->endToEndLoss();
        trace->deleteEvent(2);
        QVERIFY2(trace->endToEndLoss() <= before,
                 qPrintable(QString("%1 -> %2").arg(before).arg(trace->endToEndLoss())));
        QCOMPARE(trace->eventAttenuation(2), quint16(0)); // the echo joined to nothing
    }

    void noReflectanceOnNoDataSamples()
    {
        auto trace = handBuiltTrace(5);
        KeyEventList events{handBuiltEvent(*trace, 0, "1F9999", 0, 0, {-1, -1, -1, -1})};
        trace->setKeyEvents(events, SorEventsTrailer{0});
        QCOMPARE(trace->measuredReflectance(0), TraceMath::NotSetReflectance);
        QCOMPARE(EventValueText::reflectance(TraceMath::NotSetReflectance), QString("---"));
        // Nor a line over them.
        double slope, intercept, attenuation;
        QVERIFY(!trace->fitLine(slope, intercept, attenuation, 0, 100));
        QVERIFY(trace->fitLine(slope, intercept, attenuation, 5, 100));
    }

    void aSectionInTheNoiseGivesNoLoss()
    {
        auto trace = handBuiltTrace();
        storeEvents(*trace, "zero");
        double ls, li, rs, ri, loss = 0;
        // Five points in the noise, read 1500 points away.
        QVERIFY(!trace->twoLineLoss(ls, li, rs, ri, loss, spliceAt, 1500, 1990, 3500, 3505));
        QVERIFY(trace->twoLineLoss(ls, li, rs, ri, loss, spliceAt, 1500, 1990, 2010, 2500));
        // The editor keeps the sections between the neighbours: a right section of three points
        // is too short for a line.
        const qint32 sumBefore = trace->computeEndToEndLoss();
        std::optional<EventEdit> edit = EventEdit::open(*trace, 1);
        QVERIFY(edit);
        FivePointMarkers::Markers m = edit->markers();
        QVERIFY(!edit->moveMarkers({m.centre, m.leftStart, m.leftEnd, 3500, 3505}));
        m.rightEnd = m.rightStart + 3;
        QVERIFY(edit->moveMarkers(m));
        QVERIFY(!edit->fit());
        QCOMPARE(trace->eventLoss(1), TraceMath::NotSetLoss);
        QCOMPARE(EventValueText::loss(trace->eventLoss(1)), QString("---"));
        edit->confirm();
        // A value not set adds nothing: the fibre's 3 dB alone.
        QVERIFY2(qAbs(trace->computeEndToEndLoss() - 3000) <= 20,
                 qPrintable(QString::number(trace->computeEndToEndLoss())));
        QCOMPARE(trace->endToEndLoss(), 2490 + trace->computeEndToEndLoss() - sumBefore);
    }

    void theSearchGivesNoReflectanceOnNoData()
    {
        REQUIRE_CORPUS_FILE(path, "example3-anritsu-accessmastermt9085.sor");
        ScriptedDialogs dialogs;
        const std::unique_ptr<Sorfile> trace = load(path);
        QCOMPARE(trace->rawPoints().first(), TraceMath::NoDataSample);
        Autoanalysis::setLibraryPath(TestPaths::besideTest("libAnalysis.so"));
        Autoanalysis bridge(trace.get());
        KeyEventList found;
        qint32 e2e = 0, first = 0, last = 0, zero = 0, last2 = 0;
        quint16 orl = 0;
        const int count = bridge.run(found, e2e, first, last, zero, last2, orl);
        Autoanalysis::setLibraryPath(QString());
        QVERIFY2(count >= 1, qPrintable(bridge.errorText()));
        // The launch, whose peak lies in the "no data" samples at the start (+29.688 dB before).
        QCOMPARE(found.first().reflectance, TraceMath::NotSetReflectance);
    }
    // The return loss between the cursors takes its reference where the trace has left the launch
    // reflection, wherever cursor A stands before it.
    void returnLossFromTheStartOfTheFibre()
    {
        REQUIRE_CORPUS_FILE(path, "example2-exfo-maxtester730c.sor");
        const std::unique_ptr<Sorfile> trace = load(path);
        // Cursor B past the reflection at the end of the fibre, as the maker takes it.
        const double end = trace->eventPosition(trace->fiberEndEvent()) + 100;
        const double fromZero = trace->returnLoss(0, end);
        QVERIFY2(qAbs(fromZero - 19.852) <= 1.0, qPrintable(QString::number(fromZero)));
        QCOMPARE(trace->returnLoss(end, 0), fromZero);
    }

    void noReturnLossBelowZero()
    {
        REQUIRE_CORPUS_FILE(path, "example3-anritsu-accessmastermt9085.sor");
        const std::unique_ptr<Sorfile> trace = load(path);
        const double orl = trace->returnLoss(0, trace->pointCount() - 1);
        QVERIFY2(std::isnan(orl) || orl >= 0.0, qPrintable(QString::number(orl)));
    }
};

QTEST_MAIN(TestMakersEvents)
#include "tst_makersevents.moc"
