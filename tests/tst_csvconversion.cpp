#include <QtTest>

#include "app/CsvConversion.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/SorFixture.h"
#include "support/WrittenTraces.h"

#include <QTemporaryDir>

namespace
{

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

QStringList names(const QList<CsvConversion::Problem> &problems)
{
    QStringList result;
    for (const CsvConversion::Problem &p : problems)
        result << QFileInfo(QFile::decodeName(p.path)).fileName();
    return result;
}

CsvConversion::Options options(const QString &outputDirectory = QString(), bool withHeader = true)
{
    CsvConversion::Options o;
    o.outputDirectory = bytes(outputDirectory);
    o.withHeader = withHeader;
    return o;
}

} // namespace

// The batch conversion of a directory: the CSV text is the document's own, every file is
// written whole or not at all, and each failure is a problem of its own, reported in the
// files' order, while the rest go on.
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
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        QVERIFY(WrittenTraces::write(dir.filePath("sub/inner.sor"), a));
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
        const CsvConversion::Result r = CsvConversion::convertDirectory(bytes(dir.path()), options());
        QCOMPARE(FileBytes::readAll(dir.filePath("a.csv")), WrittenTraces::csvOf(a, true));
        QCOMPARE(FileBytes::readAll(dir.filePath("B.csv")), WrittenTraces::csvOf(b, true));
        QVERIFY(!WrittenTraces::csvOf(a, true).isEmpty());
        QCOMPARE(r.written, QByteArrayList({bytes(dir.filePath("a.csv")), bytes(dir.filePath("B.csv"))}));
        // The broken file is the only problem; nothing entered the subfolder or touched other CSV files.
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems.first().path, bytes(dir.filePath("broken.sor")));
        QCOMPARE(r.problems.first().reason, QStringLiteral("not an SR-4731 revision 2 file"));
        QCOMPARE(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList{"inner.sor"});
        QCOMPARE(FileBytes::readAll(dir.filePath("notes.csv")), QByteArray("keep me"));
        QVERIFY(!QFile::exists(dir.filePath("broken.csv")));
        // The reader's reason went into the report, not into a dialog; no file was left behind.
        QCOMPARE(dialogs.shown.size(), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 6);
    }

    void intoOutputDirectoryWithoutHeaders()
    {
        QTemporaryDir out;
        const CsvConversion::Result r =
            CsvConversion::convertDirectory(bytes(dir.path()), options(out.path(), false));
        QCOMPARE(FileBytes::readAll(out.filePath("a.csv")), WrittenTraces::csvOf(a, false));
        QCOMPARE(FileBytes::readAll(out.filePath("B.csv")), WrittenTraces::csvOf(b, false));
        QVERIFY(WrittenTraces::csvOf(a, false) != WrittenTraces::csvOf(a, true));
        QCOMPARE(FileBytes::readAll(dir.filePath("a.csv")), QByteArray("stale"));
        QCOMPARE(r.problems.size(), 1);
    }

    void missingOutputDirectoryIsOneProblem()
    {
        const QString missing = dir.filePath("nowhere");
        const CsvConversion::Result r = CsvConversion::convertDirectory(bytes(dir.path()), options(missing));
        QCOMPARE(r.written, QByteArrayList());
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems.first().path, bytes(missing));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // a.sor and a.SOR meet in a.csv: neither wins silently; the stale a.csv stays as it was.
    void sameCsvNameFromTwoSources()
    {
        QVERIFY(WrittenTraces::write(dir.filePath("a.SOR"), b));
        const CsvConversion::Result r = CsvConversion::convertDirectory(bytes(dir.path()), options());
        QStringList paths = names(r.problems);
        paths.sort();
        QCOMPARE(paths, QStringList({"a.SOR", "a.sor", "broken.sor"}));
        QCOMPARE(FileBytes::readAll(dir.filePath("a.csv")), QByteArray("stale"));
        QCOMPARE(FileBytes::readAll(dir.filePath("B.csv")), WrittenTraces::csvOf(b, true));
    }

    // A CSV file that cannot be written leaves what stood there and does not stop the others.
    void unwritableCsvGoesOn()
    {
        QVERIFY(QDir(dir.path()).mkpath("B.csv")); // a folder where the file should go
        const CsvConversion::Result r = CsvConversion::convertDirectory(bytes(dir.path()), options());
        QCOMPARE(names(r.problems), QStringList({"B.SOR", "broken.sor"}));
        QVERIFY(r.problems.at(0).reason.contains("not a regular file"));
        QVERIFY(QFileInfo(dir.filePath("B.csv")).isDir());
        QCOMPARE(FileBytes::readAll(dir.filePath("a.csv")), WrittenTraces::csvOf(a, true));
    }

    // Workers finish out of order (files of very different sizes); the problems still come in
    // the order of the names, each handed on once, and every good file is written.
    void problemsComeInTheFilesOrder()
    {
        QTemporaryDir many;
        QStringList expected;
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("t%1.sor").arg(i, 2, 10, QLatin1Char('0'));
            const bool broken = i % 3 == 0;
            QVERIFY(WrittenTraces::write(many.filePath(name),
                                         broken ? QByteArray("broken")
                                                : WrittenTraces::file(200 + (39 - i) * 400, i)));
            if (broken)
                expected << name;
        }
        QStringList handedOn;
        CsvConversion::Options o = options();
        o.threads = 4;
        o.onProblem = [&](const CsvConversion::Problem &p) {
            handedOn << QFileInfo(QFile::decodeName(p.path)).fileName();
        };
        const CsvConversion::Result r = CsvConversion::convertDirectory(bytes(many.path()), o);
        QCOMPARE(names(r.problems), expected);
        QCOMPARE(handedOn, expected);
        QCOMPARE(r.written.size(), 40 - expected.size());
        QCOMPARE(FileBytes::readAll(many.filePath("t38.csv")),
                 WrittenTraces::csvOf(WrittenTraces::file(600, 38), true));
    }

    // The files of a command line: .sor converted beside itself, .tzk only read, anything else
    // and missing files are problems; the same path twice is one file.
    void namedFiles()
    {
        QVERIFY(WrittenTraces::write(dir.filePath("old.tzk"), "not a tzk"));
        const QByteArrayList paths = {bytes(dir.filePath("a.sor")), bytes(dir.filePath("notes.csv")),
                                      bytes(dir.filePath("missing.sor")), bytes(dir.filePath("old.tzk")),
                                      bytes(dir.filePath("a.sor"))};
        const CsvConversion::Result r = CsvConversion::convertFiles(paths, options());
        QCOMPARE(r.written, QByteArrayList{bytes(dir.filePath("a.csv"))});
        QCOMPARE(FileBytes::readAll(dir.filePath("a.csv")), WrittenTraces::csvOf(a, true));
        QCOMPARE(names(r.problems), QStringList({"notes.csv", "missing.sor", "old.tzk"}));
        QCOMPARE(r.problems.at(0).reason, QStringLiteral("not a trace file (.sor or .tzk)"));
        QCOMPARE(r.problems.at(1).reason, QStringLiteral("cannot be read: No such file or directory"));
    }

    void problemLines_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << QByteArray("/d/x.sor") << "broken" << QByteArray("/d/x.sor: broken\n");
        QTest::newRow("name bytes kept")
            << QByteArray("/d/\xd2\xf0.sor") << "broken" << QByteArray("/d/\xd2\xf0.sor: broken\n");
        QTest::newRow("newline in the name")
            << QByteArray("/d/a\nb.sor") << "broken" << QByteArray("/d/a\\x0ab.sor: broken\n");
    }

    void problemLines()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, reason);
        QFETCH(QByteArray, line);
        QCOMPARE(CsvConversion::line({path, reason}), line);
    }

    void csvNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("lower") << QByteArray("a.sor") << QByteArray("a.csv");
        QTest::newRow("upper") << QByteArray("A.SOR") << QByteArray("A.csv");
        QTest::newRow("only the extension")
            << QByteArray("route.sorted.sor") << QByteArray("route.sorted.csv");
        QTest::newRow("double extension") << QByteArray("x.sor.sor") << QByteArray("x.sor.csv");
        QTest::newRow("the extension alone") << QByteArray(".sor") << QByteArray(".csv");
    }

    void csvNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, csv);
        QCOMPARE(CsvConversion::csvName(name), csv);
    }

private:
    QTemporaryDir dir;
    QByteArray a, b;
};

QTEST_GUILESS_MAIN(TestCsvConversion)
#include "tst_csvconversion.moc"
