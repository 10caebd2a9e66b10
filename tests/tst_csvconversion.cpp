#include <QtTest>

#include "app/CsvConversion.h"
#include "support/ScriptedDialogs.h"
#include "support/SorFixture.h"
#include "support/WrittenTraces.h"

#include <QTemporaryDir>

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The batch conversion of a directory: the CSV text is the document's own, every file is
// written whole or not at all, and each failure is a problem of its own while the rest go on.
class TestCsvConversion : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        a = WrittenTraces::file(3000, 1);
        b = SorFixture::standardFile();
        QVERIFY(WrittenTraces::write(dir.filePath("a.sor"), a));
        QVERIFY(WrittenTraces::write(dir.filePath("B.SOR"), b));
        QVERIFY(WrittenTraces::write(dir.filePath("broken.sor"), "not a trace"));
        QVERIFY(QDir(dir.path()).mkpath("sub.sor"));
        QVERIFY(WrittenTraces::write(dir.filePath("sub.sor/inner.sor"), a));
        QVERIFY(WrittenTraces::write(dir.filePath("notes.csv"), "keep me"));
        QVERIFY(WrittenTraces::write(dir.filePath("a.csv"), "stale"));
    }

    void cleanup()
    {
        QVERIFY(QDir(dir.path()).removeRecursively());
        QVERIFY(QDir().mkpath(dir.path()));
    }

    void besideTheFiles()
    {
        ScriptedDialogs dialogs;
        const CsvConversion::Result r = CsvConversion::convertDirectory(dir.path(), QString(), true, nullptr);
        QCOMPARE(readAll(dir.filePath("a.csv")), WrittenTraces::csvOf(a, true));
        QCOMPARE(readAll(dir.filePath("B.csv")), WrittenTraces::csvOf(b, true));
        QVERIFY(!WrittenTraces::csvOf(a, true).isEmpty());
        QCOMPARE(r.written.size(), 2);
        // The broken file is the only problem; nothing entered the subfolder or touched other CSV files.
        QCOMPARE(r.problems.size(), 1);
        QVERIFY(r.problems.first().path.endsWith("broken.sor"));
        QCOMPARE(r.problems.first().reason, QStringLiteral("not an SR-4731 revision 2 file"));
        QCOMPARE(QDir(dir.filePath("sub.sor")).entryList(QDir::Files), QStringList{"inner.sor"});
        QCOMPARE(readAll(dir.filePath("notes.csv")), QByteArray("keep me"));
        QVERIFY(!QFile::exists(dir.filePath("broken.csv")));
        // The reader's message went into the report, not into a dialog.
        QCOMPARE(dialogs.shown.size(), 0);
    }

    void intoOutputDirectoryWithoutHeaders()
    {
        QTemporaryDir out;
        const CsvConversion::Result r =
            CsvConversion::convertDirectory(dir.path(), out.path(), false, nullptr);
        QCOMPARE(readAll(out.filePath("a.csv")), WrittenTraces::csvOf(a, false));
        QCOMPARE(readAll(out.filePath("B.csv")), WrittenTraces::csvOf(b, false));
        QVERIFY(WrittenTraces::csvOf(a, false) != WrittenTraces::csvOf(a, true));
        QCOMPARE(readAll(dir.filePath("a.csv")), QByteArray("stale"));
        QCOMPARE(r.problems.size(), 1);
    }

    void missingOutputDirectoryIsOneProblem()
    {
        const QString missing = dir.filePath("nowhere");
        const CsvConversion::Result r = CsvConversion::convertDirectory(dir.path(), missing, true, nullptr);
        QCOMPARE(r.written, QStringList());
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems.first().path, missing);
        QVERIFY(!QFileInfo::exists(missing));
    }

    // a.sor and a.SOR meet in a.csv: neither wins silently; the stale a.csv stays as it was.
    void sameCsvNameFromTwoSources()
    {
        QVERIFY(WrittenTraces::write(dir.filePath("a.SOR"), b));
        const CsvConversion::Result r = CsvConversion::convertDirectory(dir.path(), QString(), true, nullptr);
        QStringList paths;
        for (const auto &p : r.problems)
            paths << QFileInfo(p.path).fileName();
        paths.sort();
        QCOMPARE(paths, QStringList({"a.SOR", "a.sor", "broken.sor"}));
        QCOMPARE(readAll(dir.filePath("a.csv")), QByteArray("stale"));
        QCOMPARE(readAll(dir.filePath("B.csv")), WrittenTraces::csvOf(b, true));
    }

    // A CSV file that cannot be written leaves what stood there and does not stop the others.
    void unwritableCsvGoesOn()
    {
        QVERIFY(QDir(dir.path()).mkpath("B.csv")); // a folder where the file should go
        const CsvConversion::Result r = CsvConversion::convertDirectory(dir.path(), QString(), true, nullptr);
        QCOMPARE(r.problems.size(), 2);
        QVERIFY(r.problems.at(0).path.endsWith("B.SOR"));
        QVERIFY(QFileInfo(dir.filePath("B.csv")).isDir());
        QCOMPARE(readAll(dir.filePath("a.csv")), WrittenTraces::csvOf(a, true));
    }

    void baseNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("lower") << "a.sor"
                               << "a";
        QTest::newRow("upper") << "A.SOR"
                               << "A";
        QTest::newRow("only the extension") << "route.sorted.sor"
                                            << "route.sorted";
        QTest::newRow("double extension") << "x.sor.sor"
                                          << "x.sor";
    }

    void baseNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(CsvConversion::baseName(name), base);
    }

private:
    QTemporaryDir dir;
    QByteArray a, b;
};

QTEST_GUILESS_MAIN(TestCsvConversion)
#include "tst_csvconversion.moc"
