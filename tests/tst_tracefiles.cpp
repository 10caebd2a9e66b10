/*
 * Checks how trace files are named, reserved and written. The name tests are pure string rules.
 * The reservation tests need real folders, because a number is claimed by creating the file, and
 * the writing tests require that the old file is either replaced as a whole or left untouched with
 * a reason given. Each file test works in its own temporary directory.
 */
#include <QtTest>

#include "document/TraceFiles.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace
{

// Creates the file or empties an existing one, then writes the bytes. With no bytes, write returns
// 0, which equals the size, so an empty file counts as success. It returns -1 on failure.
bool touch(const QString &path, const QByteArray &bytes = QByteArray())
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestTraceFiles : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Only the last .sor goes, in either case of letters; the inner .SOR is part of the name
        // and stays.
        QTest::newRow("csv of a.SOR.sor") << "csv"
                                          << "a.SOR.sor"
                                          << "a.SOR.csv";
        QTest::newRow("csv of A.SOR") << "csv"
                                      << "A.SOR"
                                      << "A.csv";
        QTest::newRow("csv of a name without .sor") << "csv"
                                                    << "trace"
                                                    << "trace.csv";
        QTest::newRow("csv of .sor inside the name") << "csv"
                                                     << "route.sorted.sor"
                                                     << "route.sorted.csv";
        QTest::newRow("extension appended") << "sor"
                                            << "trace"
                                            << "trace.sor";
        QTest::newRow("extension in capitals kept") << "sor"
                                                    << "trace.SOR"
                                                    << "trace.SOR";
        QTest::newRow("other extension kept, .sor appended") << "sor"
                                                             << "trace.csv"
                                                             << "trace.csv.sor";
        QTest::newRow("number 1") << "number:1"
                                  << "OTDR1310NM"
                                  << "OTDR1310NM001.sor";
        QTest::newRow("number 999") << "number:999"
                                    << "b"
                                    << "b999.sor";
        // Three digits are a minimum width, not a limit, so larger numbers simply grow longer.
        QTest::newRow("number 1000") << "number:1000"
                                     << "b"
                                     << "b1000.sor";
    }

    void names()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString result;
        if (kind == QLatin1String("csv"))
            result = TraceFiles::csvName(input);
        else if (kind == QLatin1String("sor"))
            result = TraceFiles::withExtension(input, QStringLiteral(".sor"));
        else
            result = TraceFiles::numberedName(input, kind.section(QLatin1Char(':'), 1).toInt());
        QCOMPARE(result, expected);
    }

    void csvChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("csv");
        // A filter offering both formats does not decide for CSV, so a plain name falls to the
        // trace format. Only a filter of *.csv alone turns a plain name into CSV.
        QTest::newRow("both filter, plain name") << "/t/trace"
                                                 << "*.sor *.csv" << false;
        QTest::newRow("both filter, .CSV name") << "/t/trace.CSV"
                                                << "*.sor *.csv" << true;
        QTest::newRow("csv filter, plain name") << "/t/trace"
                                                << "*.csv" << true;
        // The name's own extension wins over the filter.
        QTest::newRow("sor filter, .csv name") << "/t/trace.csv"
                                               << "*.sor" << true;
        QTest::newRow("sor filter, plain name") << "/t/trace"
                                                << "*.sor" << false;
        QTest::newRow("no filter handed back") << "/t/trace"
                                               << "" << false;
    }

    void csvChoice()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(bool, csv);
        QCOMPARE(TraceFiles::isCsvChoice(name, filter), csv);
    }

    void reservationTakesTheFirstFreeNumber_data()
    {
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty folder") << QList<int>{} << "b001.sor";
        QTest::newRow("after 001 and 002") << QList<int>{1, 2} << "b003.sor";
        // The lowest free number is taken, not the one after the highest: with 001 and 003
        // present, 002 is next.
        QTest::newRow("a gap") << QList<int>{1, 3} << "b002.sor";
        QList<int> all;
        for (int n = 1; n <= 999; ++n)
            all << n;
        QTest::newRow("after 999") << all << "b1000.sor";
    }

    void reservationTakesTheFirstFreeNumber()
    {
        QFETCH(QList<int>, taken);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The files are named by the same function the reservation relies on, so the test follows
        // its padding.
        for (int n : taken)
            QVERIFY(touch(dir.filePath(TraceFiles::numberedName(QStringLiteral("b"), n)), "old"));
        // Another base name with a free number does not count.
        QVERIFY(touch(dir.filePath(QStringLiteral("c001.sor"))));
        const QString path = TraceFiles::reserveNumberedFile(dir.path(), QStringLiteral("b"));
        QCOMPARE(path, dir.filePath(expected));
        QVERIFY(QFile::exists(path));
        QCOMPARE(FileBytes::readAll(path), QByteArray());
        // The reservation is the next saver's clash: it takes the number after it.
        const QString next = TraceFiles::reserveNumberedFile(dir.path(), QStringLiteral("b"));
        // An empty result means failure and would also differ from path, so it is ruled out first.
        QVERIFY(!next.isEmpty());
        QVERIFY(next != path);
    }

    void reservationSkipsADanglingLink()
    {
        QTemporaryDir dir;
        // b001.sor is a link to a file that does not exist. QFile::exists follows links and
        // reports false for it, so a check by existence alone would take the name as free.
        QVERIFY(
            QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("b001.sor"))));
        QCOMPARE(TraceFiles::reserveNumberedFile(dir.path(), QStringLiteral("b")), dir.filePath("b002.sor"));
    }

    void reservationInAMissingFolderFails()
    {
        QTemporaryDir dir;
        QString error;
        QCOMPARE(TraceFiles::reserveNumberedFile(dir.filePath(QStringLiteral("gone")), QStringLiteral("b"),
                                                 &error),
                 QString());
        // The empty path alone says that it failed; the reason has to arrive through the optional
        // error argument.
        QVERIFY(!error.isEmpty());
    }

    void writeReplacesTheWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.sor"));
        // The old content is far longer than the new, so bytes left over from overwriting in place
        // would show up in the comparison.
        QVERIFY(touch(path, QByteArray(5000, 'o')));
        QVERIFY(TraceFiles::writeWhole(path, "new"));
        QCOMPARE(FileBytes::readAll(path), QByteArray("new"));
        // A helper file used during writing must be gone again once the write has succeeded.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.sor"});
    }

    // A saved trace reached through a link: the file it names is replaced, keeping its
    // permissions, and the link stays a link.
    void writeThroughALinkReplacesItsFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.sor"));
        const QString link = dir.filePath(QStringLiteral("link.sor"));
        QVERIFY(touch(target, "old"));
        // Others may read but the group may not, a mode that a newly created file would not
        // normally get, so the later check can tell kept permissions from default ones.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(QFile::link(target, link));
        QString error;
        QVERIFY2(TraceFiles::writeWhole(link, "new", &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(FileBytes::readAll(target), QByteArray("new"));
        // QFile::permissions also reports the rights of the current user, which were not set
        // explicitly above, so these flags are masked out before comparing.
        QCOMPARE(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }

    void failedWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("size");       ///< bytes written
        QTest::addColumn<QString>("reason"); ///< in the system's words where it has them
        QTest::newRow("folder in the file's place") << "folder" << 8000 << "it is not a regular file";
        // Less than a write buffer: the tail fails only when the buffer is flushed.
        QTest::newRow("file size limit, short file") << "limit" << 8000 << "File too large";
        QTest::newRow("file size limit, long file") << "limit" << 200000 << "File too large";
        QTest::newRow("read-only folder") << "readonly" << 8000 << "Permission denied";
        // Replacing a file by renaming needs write permission on the folder, not on the file, and
        // root passes permission checks anyway. The refusal therefore cannot be left to the
        // system.
        QTest::newRow("read-only file, even for root") << "readonlyfile" << 8000 << "it is read-only";
    }

    void failedWriteLeavesTheOldFile()
    {
        QFETCH(QString, how);
        QFETCH(int, size);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.sor"));
        const QByteArray old(3000, 'o');
        const QByteArray fresh(size, 'n');
        QString error;
        // Starts as true, so a branch that never stored a result would fail the check at the end.
        bool written = true;
        if (how == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("t.sor")));
            written = TraceFiles::writeWhole(path, fresh, &error);
            QVERIFY(QFileInfo(path).isDir());
        } else if (how == QLatin1String("limit")) {
            QVERIFY(touch(path, old));
            // Set only after the old file is written, and limited to this branch. Both sizes in
            // the rows, 8000 and 200000, exceed the 4096 bytes allowed.
            FileSizeLimit limit(4096);
            QVERIFY(limit.isActive());
            written = TraceFiles::writeWhole(path, fresh, &error);
            QCOMPARE(FileBytes::readAll(path), old);
        } else if (how == QLatin1String("readonlyfile")) {
            QVERIFY(touch(path, old));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            written = TraceFiles::writeWhole(path, fresh, &error);
            QCOMPARE(FileBytes::readAll(path), old);
            // The write permission must still be off, so switching it on to get the data in would
            // not pass either.
            QCOMPARE(QFile::permissions(path) & QFile::WriteOwner, QFile::Permissions());
        } else {
            // Permission checks do not stop root, so the write would succeed and the row could not
            // show the failure.
            if (geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QVERIFY(touch(path, old));
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
            written = TraceFiles::writeWhole(path, fresh, &error);
            // Write permission returns before the next check, because a failing QCOMPARE leaves
            // the function at once and the temporary directory could then not remove its contents.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QCOMPARE(FileBytes::readAll(path), old);
        }
        QVERIFY(!written);
        QCOMPARE(error, reason);
        // No temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"t.sor"});
    }
};

QTEST_GUILESS_MAIN(TestTraceFiles)
#include "tst_tracefiles.moc"
