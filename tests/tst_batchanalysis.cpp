/*
 * Checks the batch rewrite of traces on real files in a temporary folder: search with the chosen
 * or the file's own thresholds, write the result back, or leave the old bytes alone on failure.
 * The expected events aren't fixed numbers; eventsFound() runs the same search on the old bytes,
 * and the rewritten file is parsed and compared with that. The first tests take one file at a
 * time, the last two whole runs, where the callback can stop the work and a missing library ends
 * it. The library path is static, so init() and cleanup() both reset it.
 */
#include <QtTest>

#include "document/Autoanalysis.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"
#include "printing/BatchAnalysis.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/SyntheticTrace.h"
#include "support/TestPaths.h"
#include "support/WrittenTraces.h"

#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

using BatchAnalysis::Outcome;
Q_DECLARE_METATYPE(BatchAnalysis::Outcome)

namespace
{

constexpr int Points = 32000;

/// A trace file of our writer with a splice, a connector and the fibre end, that also carries
/// another maker's block; its own events are two stand-ins that the search will not find.
QByteArray traceFile(unsigned seed)
{
    SyntheticTrace::Description d;
    d.points = Points;
    d.events = {{1.0, 0.5, 0}, {2.5, 0.3, -40}};
    d.fibreEndKm = 4.5;
    d.endReflectanceDb = -20;
    d.seed = seed;
    const SyntheticTrace::Trace synthetic = SyntheticTrace::generate(d);
    // Only the samples are swapped, so the thresholds and other header values stay those of the
    // WrittenTraces file. Both are made with the same Points.
    SorReadResult read = SorReader::parse(WrittenTraces::file(Points, seed));
    read.data.samples = TracePoints(synthetic.samples.begin(), synthetic.samples.end());
    SorForeignBlock foreign;
    foreign.name = "OtherMaker";
    foreign.revision = 310;
    // The length 11 counts the ten letters and the zero byte; without it the text would end at the
    // zero and the block would lack the terminator after its name.
    foreign.bytes = QByteArray("OtherMaker\0", 11) + QByteArray("payload of another maker");
    read.data.foreignBlocks << foreign;
    return SorWriter::write(read.data);
}

/// The events the search finds in a file's trace with the thresholds given.
KeyEventList eventsFound(const QByteArray &bytes, const BatchAnalysis::Thresholds &t)
{
    Sorfile trace(nullptr, false);
    if (!trace.loadSor(bytes, QStringLiteral("x.sor")))
        return {};
    trace.setThresholds(t.loss, t.reflectance, t.endOfFiber, t.backscatter);
    KeyEventList events;
    // Built only after setThresholds(), because the bridge takes the thresholds when it is
    // constructed.
    Autoanalysis(&trace).findEvents(events);
    return events;
}

// Compares pairwise in list order, and only time, loss and code: a difference in comment or
// reflectance doesn't count.
bool sameEvents(const KeyEventList &a, const KeyEventList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].time != b[i].time || a[i].loss != b[i].loss || a[i].code != b[i].code)
            return false;
    }
    return true;
}

const BatchAnalysis::Thresholds Chosen{150, 45500, 4000, 790};

} // namespace

class TestBatchAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // One folder serves all tests and is removed with the test object. QtTest calls init()
        // before each data row too, so a failed check here skips that row.
        QVERIFY(dir.isValid());
        Autoanalysis::setLibraryPath(QString());
    }
    void cleanup() { Autoanalysis::setLibraryPath(QString()); }

    // The file is written back with the events the library finds at the chosen thresholds,
    // and keeps its samples and another maker's block.
    void rewritesWithEventsFound()
    {
        const QString path = dir.filePath("route.sor");
        const QByteArray old = traceFile(1);
        QVERIFY(WrittenTraces::write(path, old));
        const KeyEventList expected = eventsFound(old, Chosen);
        // Two empty lists would count as equal, so a search that finds nothing must not get as far
        // as the comparison.
        QVERIFY(expected.size() >= 2);

        const BatchAnalysis::FileResult result = BatchAnalysis::analyseFile(path, Chosen);
        QCOMPARE(result.outcome, Outcome::Rewritten);
        QCOMPARE(result.eventCount, expected.size());

        const SorReadResult now = SorReader::parse(FileBytes::readAll(path));
        QVERIFY(now.ok());
        QCOMPARE(now.computedChecksum, now.storedChecksum);
        QVERIFY(sameEvents(now.data.events, expected));
        QCOMPARE(now.data.fxd.lossThreshold, Chosen.loss);
        QCOMPARE(now.data.fxd.reflectanceThreshold, Chosen.reflectance);
        QCOMPARE(now.data.fxd.endOfFiberThreshold, Chosen.endOfFiber);
        QCOMPARE(now.data.fxd.backscatter, Chosen.backscatter);
        const SorReadResult before = SorReader::parse(old);
        QCOMPARE(now.data.samples, before.data.samples);
        QCOMPARE(now.data.foreignBlocks.size(), 1);
        QCOMPARE(now.data.foreignBlocks.first().bytes, before.data.foreignBlocks.first().bytes);
    }

    // Without chosen thresholds the file's own are used and stay in it.
    void ownThresholdsByDefault()
    {
        const QString path = dir.filePath("own.sor");
        const QByteArray old = traceFile(2);
        QVERIFY(WrittenTraces::write(path, old));
        const SorFxdParams fxd = SorReader::parse(old).data.fxd;
        const BatchAnalysis::Thresholds own{fxd.lossThreshold, fxd.reflectanceThreshold,
                                            fxd.endOfFiberThreshold, fxd.backscatter};

        QCOMPARE(BatchAnalysis::analyseFile(path, std::nullopt).outcome, Outcome::Rewritten);
        const SorReadResult now = SorReader::parse(FileBytes::readAll(path));
        QVERIFY(sameEvents(now.data.events, eventsFound(old, own)));
        QCOMPARE(now.data.fxd.lossThreshold, fxd.lossThreshold);
        QCOMPARE(now.data.fxd.backscatter, fxd.backscatter);
    }

    // Whatever goes wrong, the old bytes stay, and no box interrupts the batch.
    void failuresKeepTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("libraryFile");
        QTest::addColumn<bool>("limitWrites");
        QTest::addColumn<Outcome>("outcome");
        // One good file serves four rows; the broken row keeps just its first third.
        const QByteArray good = traceFile(3);
        QTest::newRow("library missing")
            << good << "libMissingAnalysis.so" << false << Outcome::LibraryMissing;
        QTest::newRow("write fails") << good << QString() << true << Outcome::WriteFailed;
        // This fake library reports no records. That is a failure for the batch, since writing the
        // result would wipe the events the file already has.
        QTest::newRow("search finds nothing") << good << "libFakeAnalysis0.so" << false << Outcome::NoEvents;
        QTest::newRow("broken file") << good.left(good.size() / 3) << QString() << false << Outcome::Broken;
        // The 17 bytes include the zero after Map, which would otherwise end the array after
        // three.
        QTest::newRow("not a trace") << QByteArray("Map\0 nothing here", 17) << QString() << false
                                     << Outcome::Broken;
    }
    void failuresKeepTheOldFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, libraryFile);
        QFETCH(bool, limitWrites);
        QFETCH(Outcome, outcome);
        if (!libraryFile.isEmpty())
            Autoanalysis::setLibraryPath(TestPaths::besideTest(libraryFile));
        const QString path = dir.filePath("kept.sor");
        // Written before the size limit is in force, or the setup itself would fail.
        QVERIFY(WrittenTraces::write(path, bytes));
        ScriptedDialogs dialogs;

        BatchAnalysis::FileResult result;
        {
            // Held by pointer so that it exists only in rows that ask for it, and gone at the
            // closing brace, before the checks read the file back.
            std::unique_ptr<FileSizeLimit> limit;
            if (limitWrites) {
                // Far below the file's size: 32000 samples of two bytes are 64000 bytes on their
                // own, so the write must fail partway.
                limit = std::make_unique<FileSizeLimit>(1024);
                QVERIFY(limit->isActive());
            }
            result = BatchAnalysis::analyseFile(path, Chosen);
        }
        QCOMPARE(result.outcome, outcome);
        QVERIFY(!BatchAnalysis::describe(result).isEmpty());
        QCOMPARE(FileBytes::readAll(path), bytes);
        QCOMPARE(dialogs.shown.size(), 0);
        // The trailing star also catches leftovers whose names add something to kept.sor.
        QCOMPARE(QDir(dir.path()).entryList({"kept.sor*"}, QDir::Files),
                 QStringList{"kept.sor"}); // no temporary
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a pipe, refused without waiting for a writer") << "pipe";
        QTest::newRow("a folder") << "folder";
    }
    void unreadableFiles()
    {
        QFETCH(QString, kind);
        const QString path = dir.filePath(QStringLiteral("odd.sor"));
        // Opening a pipe for reading normally blocks until a writer appears, so a plain open would
        // hang the test. The missing row creates nothing.
        if (kind == QLatin1String("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        const BatchAnalysis::FileResult result = BatchAnalysis::analyseFile(path, Chosen);
        QCOMPARE(result.outcome, Outcome::Unreadable);
        QVERIFY(!result.detail.isEmpty());
        // All rows use one path. remove() clears the pipe and rmdir() the folder; the call that
        // doesn't fit just returns false.
        QFile::remove(path);
        QDir().rmdir(path);
    }

    // A run goes on past a broken file, asks before every file and stops when told.
    void runSkipsBrokenAndStopsWhenCancelled()
    {
        const QStringList paths = {dir.filePath("1.sor"), dir.filePath("2.sor"), dir.filePath("3.sor")};
        const QList<QByteArray> old = {traceFile(4), "broken", traceFile(5)};
        for (int i = 0; i < 3; ++i)
            QVERIFY(WrittenTraces::write(paths[i], old[i]));

        QList<int> asked;
        // The callback gets the zero-based index and the total, and true means go on. A wrong
        // total would return false, stop the run and shorten the asked list.
        BatchAnalysis::RunResult run = BatchAnalysis::analyseFiles(paths, Chosen, [&](int index, int total) {
            asked << index;
            return total == 3;
        });
        QCOMPARE(asked, (QList<int>{0, 1, 2}));
        QVERIFY(!run.cancelled && !run.libraryMissing);
        QCOMPARE(run.files.size(), 3);
        // The broken file keeps its place in the results, hence three entries but two rewritten.
        QCOMPARE(run.files[1].outcome, Outcome::Broken);
        QCOMPARE(run.rewrittenCount(), 2);
        QVERIFY(FileBytes::readAll(paths[0]) != old[0]);
        QVERIFY(FileBytes::readAll(paths[2]) != old[2]);

        // Cancelled before the second file: the first is done, the others untouched.
        for (int i = 0; i < 3; ++i)
            QVERIFY(WrittenTraces::write(paths[i], old[i]));
        // Returns true for index 0 and false for 1; a refused file gets no entry, so one result
        // remains.
        run = BatchAnalysis::analyseFiles(paths, Chosen, [](int index, int) { return index < 1; });
        QVERIFY(run.cancelled);
        QCOMPARE(run.files.size(), 1);
        QVERIFY(FileBytes::readAll(paths[0]) != old[0]);
        QCOMPARE(FileBytes::readAll(paths[2]), old[2]);
    }

    // Without the library the run stops at the first file and rewrites nothing.
    void runStopsWithoutLibrary()
    {
        Autoanalysis::setLibraryPath(TestPaths::besideTest("libMissingAnalysis.so"));
        const QStringList paths = {dir.filePath("a.sor"), dir.filePath("b.sor")};
        const QByteArray old = traceFile(6);
        for (const QString &path : paths)
            QVERIFY(WrittenTraces::write(path, old));
        const BatchAnalysis::RunResult run = BatchAnalysis::analyseFiles(paths, Chosen);
        QVERIFY(run.libraryMissing);
        QVERIFY(run.libraryError.contains("libMissingAnalysis.so"));
        // The first file is tried and gets an entry, the second isn't, so two paths give one
        // result.
        QCOMPARE(run.files.size(), 1);
        QCOMPARE(run.rewrittenCount(), 0);
        for (const QString &path : paths)
            QCOMPARE(FileBytes::readAll(path), old);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TestBatchAnalysis)
#include "tst_batchanalysis.moc"
