/*
 * Runs the Autoanalysis bridge against fake, missing and unsuitable libraries and checks what
 * reaches the event list, the summary values and the library itself. A test fills a Sorfile,
 * points the static library path at a file, and only then builds the bridge and calls run() or
 * findEvents(). A result of zero or more replaces the caller's list, while -1 leaves it as it was,
 * so several lists start with recognisable old events.
 */
#include <QtTest>

#include "document/Autoanalysis.h"
#include "document/Sorfile.h"
#include "platform/TraceMath.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "windows/DocumentMessages.h"

namespace
{

QString fakeLibrary(int count)
{
    // The number in the file name picks the fake that reports that many records, so 3 gives three
    // events and 150 more than the bridge accepts.
    return TestPaths::besideTest(QStringLiteral("libFakeAnalysis%1.so").arg(count));
}

/// 200 points at one time unit per point, falling 5 dB over the trace.
void fillTrace(Sorfile &trace, qint16 backscatter = 800)
{
    SorFxdParams fxd;
    fxd.dataSpacing = 10000;
    fxd.groupIndex = 150000;
    fxd.pulseWidth = 10;
    fxd.backscatter = backscatter;
    fxd.lossThreshold = 50;
    fxd.reflectanceThreshold = 65000;
    fxd.endOfFiberThreshold = 5000;
    trace.setFxdParams(fxd);
    // Values grow as the level drops, 25 per point in 0.001 dB, with a small ripple on top: points
    // 0 to 3 hold 10000, 10032, 10064 and 10075, and the last holds 14982.
    TracePoints samples(200);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = quint16(10000 + 25 * i + (i % 3) * 7);
    trace.setSamples(samples);
}

KeyEventList oldEvents()
{
    KeyEvent old;
    old.code = "0F9999";
    old.comment = "old";
    return {old, old};
}

} // namespace

class TestAutoanalysis : public QObject
{
    Q_OBJECT

private slots:
    // The path is static and would carry over into the next test.
    void cleanup() { Autoanalysis::setLibraryPath(QString()); }

    void threeRecordsBecomeThreeEvents()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace, 300); // an ORL of about 36 dB
        Autoanalysis::setLibraryPath(fakeLibrary(3));
        Autoanalysis bridge(&trace);
        KeyEventList events = oldEvents();
        // Start values differ from the expected results, so an output that run() leaves unwritten
        // fails its check.
        qint32 e2e = -1, first = -1, last = -1, zero = -1, last2 = -1;
        quint16 orl = 1;
        QCOMPARE(bridge.run(events, e2e, first, last, zero, last2, orl), 3);
        QVERIFY(bridge.errorText().isEmpty());
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].time, 10);
        QCOMPARE(events[2].time, 50);
        QCOMPARE(events[1].code, QString("1F9999"));
        QCOMPARE(events[1].reflectance, -45000);
        QCOMPARE(events[2].code, QString("0E9999"));
        QCOMPARE(events[0].technique, QString("LS"));
        QCOMPARE(events[1].comment, QString::fromUtf8("Сварка"));
        QCOMPARE(events[2].comment.size(), 255); // a text is never read without bound
        QCOMPARE(events[0].markers[4], 10);
        QCOMPARE(first, 10);
        QCOMPARE(last, 50);
        QCOMPARE(last2, 50);
        QCOMPARE(zero, 0);
        // The losses of the first two events; the end of fibre adds none, the sections add
        // next to nothing over a few metres.
        QCOMPARE(e2e, 300);
        // Worked out from point 0 to the last event at 50, with the spacing, pulse width and
        // backscatter that fillTrace() stored.
        const TraceMath::Samples samples{trace.rawPoints().constData(), trace.rawPoints().size()};
        const double expectedOrl = *TraceMath::returnLossOf(samples, 0, 50, 10000, 10, 300);
        // At 0.001 dB per step, 60 dB is 60000, which still fits the 16-bit field; its limit is
        // 65.535 dB.
        QVERIFY(expectedOrl > 30 && expectedOrl < 60);
        // Stored in 0.001 dB, as other makers' software reads the field.
        QCOMPARE(int(orl), qRound(expectedOrl * 1000));
    }

    void noRecordsEmptyTheList()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        Autoanalysis::setLibraryPath(fakeLibrary(0));
        Autoanalysis bridge(&trace);
        KeyEventList events = oldEvents();
        qint32 e2e = -1, first = -1, last = -1, zero = -1, last2 = -1;
        quint16 orl = 1;
        QCOMPARE(bridge.run(events, e2e, first, last, zero, last2, orl), 0);
        QVERIFY(events.isEmpty());
        // Untouched outputs would add up to -4 here.
        QCOMPARE(e2e + first + last + zero + last2 + orl, 0);
    }

    void countIsClampedAndRecordsOutsideTheTraceDropped()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        Autoanalysis::setLibraryPath(fakeLibrary(150));
        Autoanalysis bridge(&trace);
        KeyEventList events;
        // 100 records at most; those past point 199 (from record 10 on) and the far one are dropped.
        QCOMPARE(bridge.findEvents(events), 10);
        // Records lie 20 apart from 10 on, so record 9 is at 190 and record 10 at 210, past the
        // end.
        QCOMPARE(events.last().time, 190);
    }

    void missingLibraryKeepsTheEventsAndSaysWhere()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        const QString missing = QDir::temp().filePath("no-such-folder/libAnalysis.so");
        Autoanalysis::setLibraryPath(missing);
        Autoanalysis bridge(&trace);
        KeyEventList events = oldEvents();
        QCOMPARE(bridge.findEvents(events), -1);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].comment, QString("old"));
        QVERIFY(bridge.errorText().contains(missing));

        // Has to exist before the report, so that the message box lands in its record.
        ScriptedDialogs dialogs;
        DocumentMessages::reportAnalysisError(bridge, nullptr);
        QCOMPARE(dialogs.count("message"), 1);
        QVERIFY(dialogs.shown[0].text.contains(missing));
    }

    void libraryWithoutTheExportIsRefused()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        // A shared library that is not the event search.
        Autoanalysis::setLibraryPath(QLibraryInfo::location(QLibraryInfo::LibrariesPath) +
                                     "/libQt5Test.so.5");
        Autoanalysis bridge(&trace);
        KeyEventList events = oldEvents();
        QCOMPARE(bridge.findEvents(events), -1);
        QCOMPARE(events.size(), 2);
    }

    void thresholdsAreTakenAtConstruction()
    {
        Sorfile trace(nullptr, false);
        fillTrace(trace);
        Autoanalysis::setLibraryPath(fakeLibrary(3));
        Autoanalysis bridge(&trace);
        // Comes after the bridge is built, so 1, 2, 3 and 4 must not show up in the call; the
        // library still has to get 50, 65000, 5000 and 800.
        trace.setThresholds(1, 2, 3, 4);
        KeyEventList events;
        QCOMPARE(bridge.findEvents(events), 3);
        // A second QLibrary on the same file shares the copy already loaded, so FakeLastCall
        // reports the arguments of the bridge's own call.
        QLibrary fake(fakeLibrary(3));
        auto lastCall = reinterpret_cast<void (*)(int32_t *)>(fake.resolve("FakeLastCall"));
        QVERIFY(lastCall);
        int32_t values[8] = {};
        lastCall(values);
        QCOMPARE(values[0], 200);
        QCOMPARE(values[1], 50);
        QCOMPARE(values[2], 65000);
        QCOMPARE(values[3], 5000);
        QCOMPARE(values[4], 800);
        QCOMPARE(values[5], 10);
        QCOMPARE(values[6], 10000);
        QCOMPARE(values[7], 150000);
    }
};

QTEST_MAIN(TestAutoanalysis)
#include "tst_autoanalysis.moc"
