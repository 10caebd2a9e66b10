/*
 * Drives a ChildWindow through measurement runs and checks the traces, texts, dialogs and files
 * that result. A typical test prepares one or two Sorfile documents, opens a window on them,
 * starts a run with setMeasurementState(x, false), feeds sample blocks to onProgress() through
 * send(), and ends the run with setMeasurementState(false, true) or onDeviceDisconnected(). Files
 * are written by way of SaveQueue, so the tests wait for that queue before they look at the disk.
 * Answers to dialogs are put into env->dialogs before the call that asks; with no file name
 * waiting there, a save dialog counts as cancelled.
 */
#include <QtTest>

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "platform/SaveQueue.h"
#include "support/FileBytes.h"
#include "support/RussianCatalogue.h"
#include "support/SyntheticTrace.h"
#include "support/TraceWindowFixture.h"
#include "support/WindowTestEnvironment.h"
#include "windows/ChildWindow.h"
#include "windows/InfoBox.h"
#include "windows/SorTraceItem.h"
#include "windows/TraceItem.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>

#include <memory>

namespace
{

// Rows of an information box.
constexpr int pulseRow = 8;
constexpr int rangeRow = 9;
constexpr int averagingRow = 10;

// The caller gets a plain pointer and no test deletes it: each document is handed to a window. In
// these tests averaging index 0 makes a live run with a busy bar, while 2 makes a timed run with a
// bar from 0 to 100.
Sorfile *measurementDocument(ProgramSettings *settings, qint16 wavelength, quint8 averagingIndex)
{
    auto *trace = new Sorfile(settings, true);
    trace->initNewMeasurement(1, 0, 0, 0, wavelength, 5, {}, QStringLiteral("123"), QStringLiteral("OTDR"),
                              QStringLiteral("Tx2"), 1, settings);
    // The parameters are changed in a local copy and set back whole, so the other values stay as
    // initNewMeasurement() left them.
    MeasurementParameters mp = trace->measurementParameters();
    mp.averagingIndex = averagingIndex;
    trace->setMeasurementParameters(mp);
    return trace;
}

/// A fibre with a splice, a connector and a reflective end.
TracePoints fibreSamples()
{
    SyntheticTrace::Description d;
    // Tests count on this number: a full block has 16000 samples, and the shorter later ones are
    // cut from it to 6000 or 4000, so a point count tells which block a trace holds.
    d.points = 16000;
    d.events = {{0.8, 0.5, 0}, {1.6, 0.3, -40}};
    d.fibreEndKm = 2.4;
    d.endReflectanceDb = -20;
    const SyntheticTrace::Trace synthetic = SyntheticTrace::generate(d);
    // The samples are copied into a container of their own, so the result outlives the local
    // synthetic trace.
    return TracePoints(synthetic.samples.begin(), synthetic.samples.end());
}

// The arguments of onProgress() that differ between tests. A percent of -1 stands for a block
// without progress: the bar then keeps whatever it showed before.
struct Block {
    TracePoints samples;
    MeasurementParameters mp;
    int percent = -1;
    short wavelength = 1310;
};

// A negative count means all samples of the block. An explicit count lets a test announce a number
// that does not match them, such as 16001 for a block of 16000.
void send(ChildWindow &w, const Block &b, int count = -1)
{
    w.onProgress(b.samples, count < 0 ? b.samples.size() : count, 1000, 40000, b.mp, 20, b.percent,
                 b.wavelength);
}

// The trace only lends its current parameters; it is not the destination. With two traces in the
// window, the wavelength decides which one takes the block, so a block built from one trace can
// land in the other.
Block blockFor(const Sorfile *trace, int percent = -1, short wavelength = 1310)
{
    Block b;
    b.samples = fibreSamples();
    b.mp = trace->measurementParameters();
    b.percent = percent;
    b.wavelength = wavelength;
    return b;
}

// QImage counts two images of different formats as unequal, so both sides of a comparison are
// brought to one format and only the pixels decide.
QImage imageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The private slots are the tests. QtTest pairs a slot whose name ends in _data with the slot of
// the same name without that ending, and runs the latter once for each row.
class TestChildWindowMeasurement : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowTestEnvironment> env;
    // Documents and windows are given a plain pointer to these settings. Windows are local to a
    // test and so are gone before cleanup() resets the settings.
    std::unique_ptr<ProgramSettings> settings;

    // The first document goes in by setFirstTrace(), an optional second one joins in the role of
    // the second wavelength. That role is what lets blocks of 1550 nm reach it.
    std::unique_ptr<ChildWindow> openWindow(Sorfile *measurement, Sorfile *second = nullptr)
    {
        auto w = std::make_unique<ChildWindow>(settings.get());
        w->resize(900, 600);
        // The window has to be shown: isVisible() is false for a child of a hidden window, and the
        // progress bar tests ask for it.
        w->show();
        w->setFirstTrace(measurement);
        if (second)
            w->addTrace(second, false, TraceSecondWavelength);
        // Handles the events that showing the window and adding traces have queued, so the tests
        // start from a settled window.
        QCoreApplication::processEvents();
        return w;
    }

    // Reads the text on show, not the document, so a comparison with the document's own text
    // proves that the box was refreshed. Besides the rows named above, row 0 holds the name and
    // row 1 the date and time.
    static QString row(const Sorfile *trace, int r) { return TraceWindowFixture::infoBoxOf(trace)->value(r); }

    /// The measurement trace of an autosaved run: the window, its trace, and the file.
    struct Autosaved {
        std::unique_ptr<ChildWindow> window;
        // Shown by the window above, so it may be used only while that window lives.
        Sorfile *trace = nullptr;
        QString path;
        // The file as the autosave left it. Later tests read the file again and compare, to prove
        // that a new measurement did not write over it.
        QByteArray bytes;
    };

    // Runs one complete measurement of 16000 samples with autosave on and records the resulting
    // file. It leaves autosave off, so a test that needs it for its own run has to set the
    // template again.
    Autosaved measureAndAutosave(quint8 averagingIndex = 3)
    {
        const QString folder = QDir(env->home.home()).filePath(QStringLiteral("saved"));
        QDir().mkpath(folder);
        // The first flag is the one that turns autosave on; endAnalysesAutosavesAndRemembers()
        // varies exactly this one.
        settings->setTemplate(QStringLiteral("RUN"), true, true, false, false, false, false, folder);
        Autosaved run;
        run.trace = measurementDocument(settings.get(), 1310, averagingIndex);
        run.window = openWindow(run.trace);
        run.window->setMeasurementState(false, false);
        send(*run.window, blockFor(run.trace, 100));
        run.window->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        run.path = run.trace->filePath();
        // Read only after the wait: the save goes through the queue, and before it is done the
        // file could be absent or incomplete.
        run.bytes = FileBytes::readAll(run.path);
        // The next runs are not saved by the template.
        settings->setTemplate(QStringLiteral("RUN"), false, true, false, false, false, false, folder);
        return run;
    }

    /// A shorter trace than the autosaved one: a later measurement of another range.
    static Block laterBlockFor(const Sorfile *trace, short wavelength = 1310)
    {
        Block b = blockFor(trace, 100, wavelength);
        // 6000 samples against the 16000 of the first run: reading a file back and counting its
        // points shows which measurement it holds.
        b.samples.resize(6000);
        return b;
    }

private slots:
    // QtTest calls this before each test, and for a test with data before each row, so no
    // settings, files or dialog counts carry over. The environment comes first because the
    // settings are created inside it.
    void init()
    {
        env = std::make_unique<WindowTestEnvironment>();
        settings = std::make_unique<ProgramSettings>();
    }

    // Takes things down in the reverse order of init(), so the settings are destroyed while their
    // environment still exists.
    void cleanup()
    {
        settings.reset();
        env.reset();
    }

    // The first flag of setMeasurementState() starts an automatic run, in which pulse and range
    // are not known yet. Both traces have to say so until a block brings the values.
    void automaticRunSearchesUntilTheFirstBlock()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        Sorfile *s = measurementDocument(settings.get(), 1550, 2);
        auto w = openWindow(m, s);
        w->setMeasurementState(true, false);
        for (Sorfile *trace : {m, s}) {
            QCOMPARE(row(trace, pulseRow), QStringLiteral("Search..."));
            QCOMPARE(row(trace, rangeRow), QStringLiteral("Search..."));
        }
        // A progress bar whose minimum and maximum are both 0 shows a moving busy indicator in
        // place of a percentage.
        QCOMPARE(w->measurementProgressBar()->maximum(), 0); // busy
        QVERIFY(w->isMeasuring());

        // One block of 1310 nm, which belongs to the first trace alone. The texts of the second
        // trace must change with it all the same.
        send(*w, blockFor(m));
        for (Sorfile *trace : {m, s}) {
            QCOMPARE(row(trace, pulseRow), trace->pulseWidthText());
            QCOMPARE(row(trace, rangeRow), trace->traceLengthText());
            // Guards the two comparisons above, which would also hold if the document's own text
            // were still the search text.
            QVERIFY(row(trace, pulseRow) != QStringLiteral("Search..."));
        }
    }

    // Averaging index 0 has no set duration, hence the busy bar during the run. The end of the run
    // must bring back both the averaging text and the range up to 100.
    void liveRunShowsLiveUntilTheEnd()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 0);
        auto w = openWindow(m);
        w->setMeasurementState(false, false);
        QCOMPARE(w->measurementProgressBar()->maximum(), 0);
        send(*w, blockFor(m));
        QCOMPARE(row(m, averagingRow), QStringLiteral("Live"));
        QCOMPARE(row(m, pulseRow), m->pulseWidthText());
        QCOMPARE(w->measurementProgressBar()->maximum(), 0); // percent -1 leaves the busy bar

        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        QVERIFY(!w->isMeasuring());
        QCOMPARE(row(m, averagingRow), m->averagingTimeText());
        QVERIFY(row(m, averagingRow) != QStringLiteral("Live"));
        QCOMPARE(w->measurementProgressBar()->maximum(), 100);
    }

    // Averaging index 2 gives the run a duration, so percentages count: 40 is shown, -1 leaves it
    // at 40, and 75 moves it on.
    void timedRunFillsTheBar()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        w->setMeasurementState(false, false);
        const QProgressBar *bar = w->measurementProgressBar();
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        const QString averagingBefore = row(m, averagingRow);
        send(*w, blockFor(m, 40));
        QCOMPARE(bar->value(), 40);
        QVERIFY(!bar->isTextVisible());
        QCOMPARE(row(m, averagingRow), averagingBefore); // no averaging text during a timed run
        send(*w, blockFor(m, -1));
        QCOMPARE(bar->value(), 40);
        send(*w, blockFor(m, 75));
        QCOMPARE(bar->value(), 75);
    }

    void progressBarOnlyWhileMeasuring_data()
    {
        // The number selects the branch in the test: 0 finishes the run, 1 loses the instrument, 2
        // closes the trace.
        QTest::addColumn<int>("ending");
        QTest::newRow("measurement finished") << 0;
        QTest::newRow("instrument lost") << 1;
        QTest::newRow("measurement trace closed") << 2;
    }

    void progressBarOnlyWhileMeasuring()
    {
        // Idle, the bar would look like an empty input field in every trace window.
        QFETCH(int, ending);
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        const QProgressBar *bar = w->measurementProgressBar();
        QVERIFY(bar->isHidden());
        w->setMeasurementState(false, false);
        QVERIFY(bar->isVisible());
        send(*w, blockFor(m, 40));
        QVERIFY(bar->isVisible());
        if (ending == 0)
            w->setMeasurementState(false, true);
        else if (ending == 1)
            w->onDeviceDisconnected();
        else
            QVERIFY(w->closeTrace(m, true));
        // Asks for isHidden() and not for the opposite of isVisible(): a bar in a window that is
        // itself off the screen is not visible either, which would say nothing about the bar's own
        // state.
        QVERIFY(bar->isHidden());
    }

    // Only 1550 goes to the second trace. An unmatched wavelength, such as 1625 or 0, falls to the
    // measurement trace and is not dropped.
    void twoWavelengthBlocksFindTheirTrace_data()
    {
        QTest::addColumn<short>("wavelength");
        QTest::addColumn<bool>("toSecond");
        // The casts are needed: a bare 1550 is an int, and QtTest stops on a value whose type
        // differs from the column's.
        QTest::newRow("1550 nm") << short(1550) << true;
        QTest::newRow("1310 nm") << short(1310) << false;
        QTest::newRow("1625 nm") << short(1625) << false;
        QTest::newRow("no wavelength") << short(0) << false;
    }

    void twoWavelengthBlocksFindTheirTrace()
    {
        QFETCH(short, wavelength);
        QFETCH(bool, toSecond);
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        Sorfile *s = measurementDocument(settings.get(), 1550, 2);
        auto w = openWindow(m, s);
        QCOMPARE(w->item(s)->colour(), QColor(Qt::green));
        w->setMeasurementState(false, false);
        Block b = blockFor(m, 10, wavelength);
        // 7 fits neither trace, so it would show up in the check below if the window passed the
        // block's index through.
        b.mp.wavelengthIndex = 7; // overwritten by the window
        send(*w, b);
        Sorfile *target = toSecond ? s : m;
        Sorfile *other = toSecond ? m : s;
        QVERIFY(target->hasData());
        QVERIFY(!other->hasData());
        // With two traces the index follows the trace that takes the block: 1 for the second, 0
        // for the first. A block of 1625 nm therefore ends with index 0.
        QCOMPARE(int(target->measurementParameters().wavelengthIndex), toSecond ? 1 : 0);
        QCOMPARE(target->pointCount(), b.samples.size());
    }

    // The counterpart of the test above. With one trace there is nothing to choose between: a
    // block of 1550 nm is taken by a document prepared for 1310, and the index it carries, 1, is
    // kept.
    void singleWavelengthKeepsTheBlocksParameters()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        w->setMeasurementState(false, false);
        Block b = blockFor(m, 10, 1550);
        b.mp.wavelengthIndex = 1;
        send(*w, b);
        QVERIFY(m->hasData());
        QCOMPARE(int(m->measurementParameters().wavelengthIndex), 1);
    }

    // A block is refused as a whole: neither its samples nor its percentage may have an effect.
    // The three cases are a count larger than the samples, a count of one point, and no samples at
    // all despite a count of 5000.
    void unusableBlocksAreIgnored()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        w->setMeasurementState(false, false);
        const Block b = blockFor(m, 30);
        send(*w, b, b.samples.size() + 1); // count beyond the samples
        send(*w, b, 1);
        QVERIFY(!m->hasData());
        // Both blocks carried 30 percent, so a bar still at 0 shows that they were refused before
        // the progress was used.
        QCOMPARE(w->measurementProgressBar()->value(), 0);
        // Called directly because send() has fixed numbers in the places that are zero here.
        w->onProgress(TracePoints(), 5000, 0, 0, b.mp, 10, 50, 1310);
        QVERIFY(!m->hasData());
        QCOMPARE(w->measurementProgressBar()->value(), 0);
    }

    void endAnalysesAutosavesAndRemembers_data()
    {
        QTest::addColumn<bool>("autosave");
        QTest::newRow("template autosaves") << true;
        QTest::newRow("template does not") << false;
    }

    void endAnalysesAutosavesAndRemembers()
    {
        QFETCH(bool, autosave);
        const QString folder = QDir(env->home.home()).filePath(QStringLiteral("saved"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            settings->setTemplate(QStringLiteral("RUN"), autosave, true, false, false, false, false, folder)
                .ok);
        Sorfile *m = measurementDocument(settings.get(), 1310, 3);
        MeasurementParameters mp = m->measurementParameters();
        // Known values, set before the window opens, to be compared at the end with what the
        // settings have remembered.
        mp.rangeIndex = 2;
        mp.pulseIndex = 3;
        m->setMeasurementParameters(mp);
        auto w = openWindow(m);
        w->setMeasurementState(false, false);
        send(*w, blockFor(m, 100));
        // Even a block of 100 percent does not start the event search. Only the end of the run
        // does, as the count after it shows.
        QCOMPARE(m->eventCount(), 0);

        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        QVERIFY2(m->eventCount() > 1, "the event search ran on the measured trace");
        QVERIFY(w->plotView().cursorBPosition() > w->plotView().cursorAPosition());
        const QStringList saved = QDir(folder).entryList({QStringLiteral("*.sor")}, QDir::Files);
        // The event search and the remembered choices are expected for both rows; the file is the
        // only thing that depends on the template.
        QCOMPARE(saved.size(), autosave ? 1 : 0);
        QCOMPARE(settings->lastAveragingIndex(), quint8(3));
        QCOMPARE(settings->lastRangeIndex(), quint8(2));
        QCOMPARE(settings->lastPulseIndex(), quint8(3));
        QCOMPARE(w->measurementChoices(), m->measurementChoices());
    }

    // A measurement that brought no block: autosave says so and writes nothing, neither a file
    // of no samples nor the earlier measurement's samples still on show under a new name.
    void autosaveOfAMeasurementWithoutBlocksSaysSo()
    {
        Autosaved run = measureAndAutosave();
        const QString folder = QFileInfo(run.path).absolutePath();
        // measureAndAutosave() has switched autosave off, and without it there would be neither a
        // file nor a message to check.
        settings->setTemplate(QStringLiteral("RUN"), true, true, false, false, false, false, folder);
        // Lists files of every name, not just *.sor, so a leftover with another ending would be
        // noticed too.
        const QStringList before = QDir(folder).entryList(QDir::Files);
        const int eventsBefore = run.trace->eventCount();
        run.window->setMeasurementState(false, false);
        run.window->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
        QCOMPARE(env->dialogs.count(QStringLiteral("message")), 1);
        QCOMPARE(env->dialogs.shown.last().text,
                 QStringLiteral("Nothing was measured, so nothing was saved."));
        // With no block, the earlier samples and their events stay on show, yet the document no
        // longer has a file: the start of the run has already parted it from the autosaved one.
        QCOMPARE(run.trace->eventCount(), eventsBefore);
        QVERIFY(run.trace->filePath().isEmpty());
    }

    // A measurement is dated when its data come, not when its window opened: a later run in the
    // same window gets the time of its own.
    void aMeasurementIsDatedByItsData()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 0);
        SorFxdParams fxd = m->fxdParams();
        fxd.dateTime = 1000000; // January 1970: when the window was opened, say
        m->setFxdParams(fxd);
        auto w = openWindow(m);
        // Taken before the run starts, in whole seconds, so a stamp set by the block can be equal
        // to it or later but not earlier.
        const quint32 before = quint32(QDateTime::currentSecsSinceEpoch());
        w->setMeasurementState(false, false);
        QCOMPARE(m->fxdParams().dateTime, quint32(1000000)); // nothing measured yet
        send(*w, blockFor(m, 100));
        // The old stamp of 1000000 is far below the present time, so this fails if the block
        // leaves the date alone.
        QVERIFY(m->fxdParams().dateTime >= before);
        QCOMPARE(row(m, 1), m->dateTimeText());
        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
    }

    void endWithoutDataStillRemembersTheChoices()
    {
        QVERIFY(
            settings
                ->setTemplate(QStringLiteral("RUN"), true, true, false, false, false, false, env->home.home())
                .ok);
        Sorfile *m = measurementDocument(settings.get(), 1310, 4);
        auto w = openWindow(m);
        w->setMeasurementState(false, false);
        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        QCOMPARE(m->eventCount(), 0);
        QVERIFY(QDir(env->home.home()).entryList({QStringLiteral("*.sor")}, QDir::Files).isEmpty());
        // The choices are taken over at the end of a run whether or not data came: averaging index
        // 4 is remembered although there are no events and no file.
        QCOMPARE(settings->lastAveragingIndex(), quint8(4));
        // Autosave is on: it says why there is no file.
        QCOMPARE(env->dialogs.shown.size(), 1);
        QCOMPARE(env->dialogs.shown.last().text,
                 QStringLiteral("Nothing was measured, so nothing was saved."));
    }

    void instrumentLostBeforeAnyBlockClosesTheTrace()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        Sorfile *s = measurementDocument(settings.get(), 1550, 2);
        // A QPointer turns null when its object is destroyed, so the test can ask whether the
        // documents are gone without touching them.
        const QPointer<Sorfile> mAlive(m), sAlive(s);
        auto w = openWindow(m, s);
        w->setMeasurementState(false, false);
        QSignalSpy closing(w.get(), &ChildWindow::CloseSignal);
        QSignalSpy stop(w.get(), &ChildWindow::StopMeasurementSignal);
        // Built before the instrument is lost, because blockFor() reads the document and that is
        // destroyed by the next call.
        const Block late = blockFor(m);
        w->onDeviceDisconnected();
        QVERIFY(mAlive.isNull());
        QVERIFY(sAlive.isNull());
        QVERIFY(!w->isMeasuring());
        // Two traces are closed, but the window must announce its own closing just once.
        QCOMPARE(closing.count(), 1);
        QCOMPARE(stop.count(), 0); // nothing left to stop
        QCOMPARE(env->dialogs.shown.size(), 0);
        send(*w, late); // a late block finds no trace
    }

    // One block is enough to keep both traces, whichever of the two received it. Compare the test
    // above, where no block came and both were closed.
    void instrumentLostAfterBlocksKeepsOrdinaryTraces_data()
    {
        QTest::addColumn<short>("wavelength"); ///< of the one block measured
        QTest::newRow("measurement trace has data") << short(1310);
        QTest::newRow("only the second wavelength has data") << short(1550);
    }

    void instrumentLostAfterBlocksKeepsOrdinaryTraces()
    {
        QFETCH(short, wavelength);
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        Sorfile *s = measurementDocument(settings.get(), 1550, 2);
        auto w = openWindow(m, s);
        w->setMeasurementState(false, false);
        send(*w, blockFor(m, 20, wavelength));
        // The points of the trace that took the block, copied now so that a late block can be
        // shown to change nothing.
        const TracePoints kept = (wavelength == 1550 ? s : m)->displayedPoints();

        w->onDeviceDisconnected();
        QCOMPARE(w->traceList(), (QList<Sorfile *>{m, s}));
        QVERIFY(!m->isMeasurement());
        QVERIFY(!s->isMeasurement());
        QCOMPARE(w->measurementTraceDocument(), nullptr);
        QCOMPARE(w->secondTraceDocument(), nullptr);
        QVERIFY(!w->isMeasuring());
        QCOMPARE(w->measurementChoices(), quint64(0));

        Block late = blockFor(m, 90, wavelength);
        // A flat line of 30000 differs from the fibre samples, so it could not slip into the trace
        // unnoticed.
        late.samples.fill(30000);
        send(*w, late);
        QCOMPARE((wavelength == 1550 ? s : m)->displayedPoints(), kept);
        // Still the 20 of the accepted block, not the 90 of the late one.
        QCOMPARE(w->measurementProgressBar()->value(), 20);
        // An ordinary trace now: no stop question; the save question when it holds data.
        const bool measured = m->hasData();
        if (measured)
            env->dialogs.buttons << QMessageBox::No;
        // In the 1310 row m holds data, so one question appears and the waiting No lets it close
        // unsaved. In the 1550 row m is empty and closes without a question.
        QVERIFY(w->closeTrace(m, false));
        QCOMPARE(env->dialogs.shown.size(), measured ? 1 : 0);
        QCOMPARE(w->traceList(), QList<Sorfile *>{s});
    }

    // --- texts that must follow the measurement ------------------------------------------

    void aNewMeasurementClearsTheEventTable()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 3);
        auto w = openWindow(m);
        auto *table = w->findChild<QTableWidget *>(QStringLiteral("eventTable"));
        QVERIFY(table);
        w->setMeasurementState(false, false);
        send(*w, blockFor(m, 100));
        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        QVERIFY(m->eventCount() > 1);
        QCOMPARE(table->rowCount(), m->eventCount());

        w->setMeasurementState(false, false);
        // It takes a block to clear the old events: a run that brings none leaves them, as
        // autosaveOfAMeasurementWithoutBlocksSaysSo() checks.
        send(*w, blockFor(m, 10));
        QCOMPARE(m->eventCount(), 0);
        QCOMPARE(table->rowCount(), 0);
    }

    void cursorsStayOnAShorterTraceDuringTheRangeSearch_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("shorter");
        // A trace of 4000 points ends at index 3999. Here both cursors lie beyond it, in the next
        // row only B does, and in the last row neither.
        QTest::newRow("both beyond the new end") << 9000.0 << 15000.0 << 4000;
        QTest::newRow("only B beyond") << 1000.0 << 12000.0 << 4000;
        QTest::newRow("both on the trace: left alone") << 500.0 << 3000.0 << 4000;
    }
    void cursorsStayOnAShorterTraceDuringTheRangeSearch()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, shorter);
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        // Started as an automatic run, in which a later block can be shorter than the one before.
        w->setMeasurementState(true, false);
        send(*w, blockFor(m));
        QCOMPARE(m->pointCount(), 16000);
        w->plotView().setCursorPositions(a, b);
        Block down = blockFor(m); // the search went one range down
        down.samples.resize(shorter);
        send(*w, down);
        QCOMPARE(m->pointCount(), shorter);
        const double newA = w->plotView().cursorAPosition();
        const double newB = w->plotView().cursorBPosition();
        QVERIFY(newA >= 0 && newA <= shorter - 1);
        QVERIFY(newB >= 0 && newB <= shorter - 1);
        // Strictly less: moving both cursors to 3999 would pass the two range checks but leave
        // them on top of each other.
        QVERIFY(newA < newB); // still two cursors, in their order
        // True only for the row with 500 and 3000; cursors that still fit must not be moved at
        // all.
        if (b <= shorter - 1) {
            QCOMPARE(newA, a);
            QCOMPARE(newB, b);
        }
        // The read-outs name places on the trace.
        QTest::qWait(2 * ChildWindow::blockFrameMs);
        for (const char *name : {"cursorAText", "cursorBText"}) {
            const QString text = w->findChild<QLabel *>(QLatin1String(name))->text();
            // The label starts with a number and its unit, parted by spaces. A text such as "2.5
            // km" gives 2.5 and km, thus 2500 metres.
            const double value = text.section(QLatin1Char(' '), 0, 0).toDouble();
            const bool km = text.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("km"));
            const double metres = km ? value * 1000.0 : value;
            // The extra metre leaves room for the rounding of the displayed number.
            QVERIFY2(metres <= m->pointToDistance(shorter - 1) + 1.0, qPrintable(text));
        }
    }

    void autosaveRenamesTheWindowAndTheTraceAndSaysWhere()
    {
        const QString folder = QDir(env->home.home()).filePath(QStringLiteral("saved"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            settings->setTemplate(QStringLiteral("RUN"), true, true, false, false, false, false, folder).ok);
        Sorfile *m = measurementDocument(settings.get(), 1310, 3);
        auto w = openWindow(m);
        QSignalSpy saved(w.get(), &ChildWindow::AutosavedSignal);
        w->setMeasurementState(false, false);
        send(*w, blockFor(m, 100));
        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk

        const QStringList files = QDir(folder).entryList({QStringLiteral("*.sor")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString path = QDir(folder).filePath(files.first());
        // The document, the window title and the information box have to agree on the bare file
        // name, while the signal carries the full path.
        QCOMPARE(m->fileName(), files.first());
        QCOMPARE(w->windowTitle(), files.first());
        QCOMPARE(row(m, 0), files.first());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().first().toString(), path);
    }

    // --- a new measurement is a new document ------------------------------------------------

    void aStartMakesTheSavedMeasurementANewDocument()
    {
        Autosaved run = measureAndAutosave();
        ChildWindow &w = *run.window;
        Sorfile *m = run.trace;
        QVERIFY(QFileInfo::exists(run.path));
        QVERIFY(!run.bytes.isEmpty());
        const QString savedName = m->fileName();
        QCOMPARE(w.windowTitle(), savedName);

        // The start alone, before any block, takes the document away from its file. Were it still
        // tied to it, a later save would replace the first measurement.
        w.setMeasurementState(false, false);
        // Named as a new measurement, in the title and the information box, without a file.
        QVERIFY2(m->fileName().startsWith(QStringLiteral("New measurement")), qPrintable(m->fileName()));
        QVERIFY(m->filePath().isEmpty());
        QCOMPARE(w.windowTitle(), m->fileName());
        QCOMPARE(row(m, 0), m->fileName());
        send(w, laterBlockFor(m));
        w.setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        QVERIFY(m->isModified());
        QCOMPARE(w.windowTitle(), m->fileName());

        // Save asks for a name, as Save as does; cancelled, nothing is written.
        QVERIFY(!w.saveActiveTrace());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(env->dialogs.count(QStringLiteral("save")), 1);
        QCOMPARE(FileBytes::readAll(run.path), run.bytes);

        // A name given: the new file holds the later measurement, the earlier file its own.
        const QString later = QDir(env->home.home()).filePath(QStringLiteral("later.sor"));
        env->dialogs.fileNames << later;
        QVERIFY(w.saveActiveTrace());
        SaveQueue::instance().waitFor(); // the file reaches the disk
        QCOMPARE(FileBytes::readAll(run.path), run.bytes);
        // A separate document without settings, used only to read the new file back from disk and
        // not from what the window holds.
        Sorfile reread(nullptr, false);
        QVERIFY(reread.loadSor(FileBytes::readAll(later), later));
        // 6000 is the length of the later measurement; 16000 would mean that the first one had
        // been written again.
        QCOMPARE(reread.pointCount(), 6000);
        QCOMPARE(m->filePath(), later);
        QCOMPARE(w.windowTitle(), QStringLiteral("later.sor"));
    }

    void closingAsksAboutTheNewMeasurementByItsName()
    {
        Autosaved run = measureAndAutosave();
        ChildWindow &w = *run.window;
        Sorfile *m = run.trace;
        w.setMeasurementState(false, false);
        send(w, laterBlockFor(m));
        w.setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        const QString name = m->fileName();
        // The two names must differ, or the check of the question's text below could not tell
        // which document it speaks of.
        QVERIFY(name != QFileInfo(run.path).fileName());

        // Yes to the question saves under a name the user gives, never over the earlier file.
        const QString later = QDir(env->home.home()).filePath(QStringLiteral("later.sor"));
        // Two answers for one call: Yes goes to the question, and the file name to the save dialog
        // that follows from it.
        env->dialogs.buttons << QMessageBox::Yes;
        env->dialogs.fileNames << later;
        QSignalSpy closing(&w, &ChildWindow::CloseSignal);
        QVERIFY(w.closeTrace(m, false));
        QCOMPARE(env->dialogs.count(QStringLiteral("question")), 1);
        QCOMPARE(env->dialogs.shown.first().text, QStringLiteral("Save changes made to file?\n") + name);
        QCOMPARE(env->dialogs.count(QStringLiteral("save")), 1);
        QCOMPARE(FileBytes::readAll(run.path), run.bytes);
        QVERIFY(QFileInfo::exists(later));
        QCOMPARE(closing.count(), 1);
    }

    void aSecondWavelengthSavedEarlierIsANewDocumentToo()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        Sorfile *s = measurementDocument(settings.get(), 1550, 2);
        auto w = openWindow(m, s);
        w->setMeasurementState(false, false);
        // Each wavelength gets a block of its own, so the second trace has data to save and counts
        // as measured at the next start.
        send(*w, blockFor(m, 50, 1310));
        send(*w, blockFor(s, 100, 1550));
        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        const QString earlier = QDir(env->home.home()).filePath(QStringLiteral("green.sor"));
        env->dialogs.fileNames << earlier;
        QVERIFY(w->saveAs(s));
        SaveQueue::instance().waitFor();
        const QByteArray bytes = FileBytes::readAll(earlier);
        QCOMPARE(s->fileName(), QStringLiteral("green.sor"));

        w->setMeasurementState(false, false);
        QVERIFY(s->filePath().isEmpty());
        QVERIFY2(s->fileName().startsWith(QStringLiteral("New measurement")), qPrintable(s->fileName()));
        QCOMPARE(row(s, 0), s->fileName());
        send(*w, laterBlockFor(s, 1550));
        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        QVERIFY(!w->save(s, false));     // asks for a name: cancelled
        // The first of the two dialogs is from saveAs() above, the second from the cancelled save.
        QCOMPARE(env->dialogs.count(QStringLiteral("save")), 2);
        QCOMPARE(FileBytes::readAll(earlier), bytes);
    }

    // Only a trace that holds a measurement becomes a new document at a start. Here the name keeps
    // its number 1 through two starts, since no block came between them.
    void aTraceNotMeasuredYetKeepsItsName()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        w->setMeasurementState(false, false);
        QCOMPARE(m->fileName(), QStringLiteral("New measurement1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("New measurement1"));
        // A run that brought nothing leaves it as it was prepared, too.
        w->setMeasurementState(false, true);
        SaveQueue::instance().waitFor(); // an autosave reaches the disk
        w->setMeasurementState(false, false);
        QCOMPARE(m->fileName(), QStringLiteral("New measurement1"));
    }

    void languageSwitchRenamesANewMeasurement()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        QCOMPARE(w->windowTitle(), QStringLiteral("New measurement1"));
        {
            // The translation lasts as long as this object. The end of the block takes it away,
            // and the title must then return to English.
            RussianCatalogue russian(true);
            QVERIFY(russian.isReady());
            // Lets the window receive the language change, which reaches it as an event, before
            // the names are compared.
            QCoreApplication::processEvents();
            QCOMPARE(m->fileName(), QStringLiteral("Новое измерение1"));
            QCOMPARE(w->windowTitle(), QStringLiteral("Новое измерение1"));
            QCOMPARE(row(m, 0), QStringLiteral("Новое измерение1"));
        }
        QCoreApplication::processEvents();
        QCOMPARE(w->windowTitle(), QStringLiteral("New measurement1"));
        // A trace with a file keeps the file's name in every language.
        m->setFilePath(QDir(env->home.home()).filePath(QStringLiteral("kept.sor")));
        // Stays in force to the end of the test, so the file name is checked under the other
        // language.
        RussianCatalogue russian(true);
        QCoreApplication::processEvents();
        QCOMPARE(m->fileName(), QStringLiteral("kept.sor"));
    }

    void aLaterMeasurementTraceTakesTheNextColour()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        QCOMPARE(w->item(m)->colour(), QColor(Qt::black));
        w->setMeasurementState(false, false);
        send(*w, blockFor(m));
        // A block has arrived, so the loss of the instrument keeps the trace as an ordinary one
        // and does not close the window.
        w->onDeviceDisconnected(); // the measured trace stays, in black
        QCOMPARE(w->item(m)->colour(), QColor(Qt::black));

        // The instrument again, and "No" to a new window: the new measurement joins this one.
        Sorfile *next = measurementDocument(settings.get(), 1310, 2);
        w->addTrace(next, false, TraceMeasurement);
        QVERIFY(w->item(next)->colour() != w->item(m)->colour());
        // Black is taken by the trace that stayed, so the newcomer gets palette entry 1 and the
        // two can be told apart.
        QCOMPARE(w->item(next)->colour(), w->paletteColor(1));
    }

    void aNewMeasurementPairTakesTheRolesOfTheEarlier()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        Sorfile *s = measurementDocument(settings.get(), 1550, 2);
        auto w = openWindow(m, s);
        Sorfile *next = measurementDocument(settings.get(), 1310, 2);
        // Only one trace can hold the measurement role: adding another in that role turns the
        // earlier one, and its second wavelength, into file traces.
        w->addTrace(next, false, TraceMeasurement);
        // The earlier pair stays as traces from files: the blocks go to the new trace alone.
        QCOMPARE(w->measurementTraceDocument(), next);
        QVERIFY(!w->secondTraceDocument());
        QCOMPARE(w->item(m)->role(), TraceFromFile);
        QCOMPARE(w->item(s)->role(), TraceFromFile);
        QCOMPARE(w->actionStates().fileTraceCount, 2);
        w->setMeasurementState(false, false);
        // Sent as 1550 nm on purpose: s was the second wavelength trace until now and would have
        // taken this block had it kept its role.
        send(*w, blockFor(next, -1, 1550));
        QVERIFY(next->hasData());
        QVERIFY(!m->hasData() && !s->hasData());
    }

    void connectionQualityIcons()
    {
        Sorfile *m = measurementDocument(settings.get(), 1310, 2);
        auto w = openWindow(m);
        auto *icon = w->findChild<QLabel *>(QStringLiteral("qualityIcon"));
        auto *caption = w->findChild<QLabel *>(QStringLiteral("qualityCaption"));
        QVERIFY(icon && caption);
        const QImage good = imageOf(QPixmap(QStringLiteral(":/icons/good_quality")));
        const QImage bad = imageOf(QPixmap(QStringLiteral(":/icons/bad_quality")));
        // If the two icons were equal, for instance both empty because the resources did not load,
        // the comparisons below could not tell good from bad.
        QVERIFY(good != bad);

        // 0 shows the good icon, 1 and 5 the bad one, and -1 hides the display. The last case goes
        // back to 0 to check that a bad report does not stick. The hidden case has no image, so
        // its icon is not compared.
        const struct {
            char quality;
            bool shown;
            const QImage *image;
        } cases[] = {
            {0, true, &good}, {1, true, &bad}, {-1, false, nullptr}, {5, true, &bad}, {0, true, &good}};
        for (const auto &c : cases) {
            w->setConnectionQuality(c.quality);
            QCOMPARE(w->isConnectionQualityShown(), c.shown);
            QCOMPARE(!caption->isHidden(), c.shown);
            if (c.image)
                QCOMPARE(imageOf(icon->pixmap(Qt::ReturnByValue)), *c.image);
        }
        w->setMeasurementState(false, false); // a new run hides it until the instrument reports
        QVERIFY(!w->isConnectionQualityShown());
        QVERIFY(caption->isHidden());
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestChildWindowMeasurement)
#include "tst_childwindowmeasurement.moc"
