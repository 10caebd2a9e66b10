/*
 * Exercises file calls that take names as raw bytes, nearly all of them against real entries in a
 * temporary folder. A test sets up files, folders, pipes or links there, makes the call, then
 * checks the returned bytes or the reason text and what is left on disk. The folder's owner and
 * its path in bytes are the shared state; init() renews both before each test function and each
 * data row, so no test sees what another left. Functions ending in _data feed rows to the function
 * of the same name without that ending.
 */
#include <QtTest>

#include "platform/ByteFiles.h"
#include "platform/FileNameCodec.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QTemporaryDir>
#include <QTextCodec>

#include <sys/stat.h>
#include <unistd.h>

using FileBytes::put;
using FileBytes::readAll;

// Files named by their bytes: whole reads that never block and say why not, whole writes
// that never leave a half file, never write through a link and never replace a file that
// was made read-only.
class TestByteFiles : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The new folder is made first; the assignment then destroys the old QTemporaryDir, which
        // deletes its folder with all that the former test left there.
        work = std::make_unique<QTemporaryDir>();
        QVERIFY(work->isValid());
        folder = QFile::encodeName(work->path());
    }

    void readsAnyNameWhole()
    {
        // A hex escape swallows every hex digit after it, so the character behind the last escape
        // must not be one: the dot here ends \xe0 cleanly, where a letter from a to f would change
        // the name.
        const QByteArray path = folder + "/\xd2\xf0\xe0\xf1\xf1\xe0.sor"; // not valid UTF-8
        QVERIFY(put(path, "trace bytes"));
        QByteArray bytes;
        QString reason;
        QVERIFY2(ByteFiles::readWhole(path, bytes, reason), qPrintable(reason));
        QCOMPARE(bytes, QByteArray("trace bytes"));
        QByteArrayList names;
        QVERIFY(ByteFiles::entryNames(folder, names, reason));
        // The same bytes must come back, and nothing else: no "." and no ".." entry.
        QCOMPARE(names, QByteArrayList{"\xd2\xf0\xe0\xf1\xf1\xe0.sor"});
    }

    // Into the caller's memory when the file fits, a view of it; into memory of its own
    // otherwise.
    void readsIntoGivenMemoryWhenTheFileFits_data()
    {
        QTest::addColumn<int>("fileBytes");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<bool>("inBuffer");
        QTest::newRow("fits") << 1000 << 4096 << true;
        // The edge of the rule: a file of exactly the capacity still lands in the given buffer, so
        // finding the end of the file must not cost a spare byte there.
        QTest::newRow("exactly the capacity") << 4096 << 4096 << true;
        QTest::newRow("a byte more") << 4097 << 4096 << false;
        QTest::newRow("larger") << 100000 << 4096 << false;
        // An empty file has no bytes whose address could matter, so its inBuffer value is not
        // looked at; only the empty content is compared.
        QTest::newRow("empty") << 0 << 4096 << true;
    }

    void readsIntoGivenMemoryWhenTheFileFits()
    {
        QFETCH(int, fileBytes);
        QFETCH(int, capacity);
        QFETCH(bool, inBuffer);
        QByteArray content(fileBytes, '\0');
        // The pattern repeats every 251 bytes, a prime, so a block put at the wrong power-of-two
        // offset shows up: byte 0 is 0, while byte 4096 is 80 * 31 % 251 = 221.
        for (int i = 0; i < fileBytes; ++i)
            content[i] = char(i * 31 % 251);
        const QByteArray path = folder + "/x.sor";
        QVERIFY(put(path, content));
        // Has to outlive bytes, which may be no more than a view of it. The fill of 'z' differs
        // from the pattern's first byte, 0, so a buffer that was never written cannot pass for the
        // file.
        QByteArray buffer(capacity, 'z');
        QByteArray bytes;
        QString reason;
        QVERIFY2(ByteFiles::readWhole(path, buffer.data(), capacity, bytes, reason), qPrintable(reason));
        QCOMPARE(bytes, content);
        // Equal content does not tell where the bytes lie; comparing the two addresses does. With
        // 4097 bytes and a capacity of 4096 they must differ.
        if (fileBytes > 0)
            QCOMPARE(bytes.constData() == buffer.constData(), inBuffer);
    }

    void writesPiecesWhole()
    {
        const QByteArray path = folder + "/a.csv";
        QVERIFY(put(path, "old"));
        // One large piece between small ones, 6 + 7 + 70000 + 4 = 70017 bytes in all, so both
        // sizes have to be joined in the order given.
        const QByteArrayList parts{"first ", "second ", QByteArray(70000, 'x'), "last"};
        int given = 0;
        QString reason;
        const bool written = ByteFiles::writeWhole(
            path,
            [&](const char *&data) -> qint64 {
                // The supplier is asked again until it returns 0, which means the end. A piece of
                // no bytes in the middle would therefore end the file early.
                if (given == parts.size())
                    return 0;
                // Only a pointer is handed over, so the bytes must stay put after the lambda
                // returns; parts is const and outlives the call. The index goes up after the
                // pointer is taken, which keeps pointer and length on the same piece.
                data = parts.at(given).constData();
                return parts.at(given++).size();
            },
            reason);
        QVERIFY2(written, qPrintable(reason));
        QCOMPARE(readAll(path), parts.join());
    }

    void readRefusals_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("reason");
        // These texts are compared in full, and they hold no path, unlike the reasons for refused
        // writes. The two that begin with "cannot be read" end in the system's own words for the
        // error.
        QTest::newRow("folder") << QByteArray("folder") << "is a folder, not a file";
        QTest::newRow("pipe") << QByteArray("fifo") << "is not a regular file (a pipe, socket or device)";
        QTest::newRow("dangling link")
            << QByteArray("dangling") << "is a symbolic link to a file that does not exist";
        QTest::newRow("link loop") << QByteArray("loop")
                                   << "cannot be read: Too many levels of symbolic links";
        QTest::newRow("missing") << QByteArray("missing") << "cannot be read: No such file or directory";
    }

    void readRefusals()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, reason);
        const QByteArray path = folder + "/x.sor";
        // The kind "missing" matches no branch, so nothing is created for it. The link
        // "nowhere.sor" is looked up beside the link itself, where no such file exists, and
        // "x.sor" points to itself, which the system gives up on as a loop.
        if (kind == "folder")
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
        else if (kind == "fifo")
            QVERIFY(::mkfifo(path.constData(), 0644) == 0); // a read would wait for a writer
        else if (kind == "dangling")
            QVERIFY(::symlink("nowhere.sor", path.constData()) == 0);
        else if (kind == "loop")
            QVERIFY(::symlink("x.sor", path.constData()) == 0);
        QByteArray bytes;
        QString actual;
        QVERIFY(!ByteFiles::readWhole(path, bytes, actual));
        QCOMPARE(actual, reason);
        // Asking for the problem alone must give the same words as a failed read, so a caller may
        // use either.
        QCOMPARE(ByteFiles::fileProblem(path), reason);
    }

    void writeReplacesWholeAndKeepsPermissions()
    {
        const QByteArray path = folder + "/a.csv";
        QVERIFY(put(path, "old"));
        // 0640 is neither the usual 0644 of a new file nor the 0600 of one made by mkstemp, so
        // finding it afterwards shows that it was carried over from the old file.
        QVERIFY(::chmod(path.constData(), 0640) == 0);
        QString reason;
        QVERIFY2(ByteFiles::writeWhole(path, "new text", reason), qPrintable(reason));
        QCOMPARE(readAll(path), QByteArray("new text"));
        struct stat status;
        QVERIFY(::stat(path.constData(), &status) == 0);
        // The mask drops the file-type bits that st_mode also holds and keeps the permissions with
        // the set-id and sticky bits.
        QCOMPARE(int(status.st_mode & 07777), 0640);
        // Hidden files are listed too, because the temporary files of a save start with a dot and
        // would otherwise go unseen.
        QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
    }

    void writeRefusals_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("reason");
        // %1 stands for the path, which is filled in only in the test, since the folder differs
        // from row to row.
        QTest::newRow("symbolic link") << QByteArray("link") << "%1 is a symbolic link; it is not replaced";
        QTest::newRow("read-only file") << QByteArray("readonly") << "%1 is read-only; it is not replaced";
        QTest::newRow("folder") << QByteArray("folder") << "%1 is not a regular file; it is not replaced";
    }

    // Also as root, who could write anything: these files were put there on purpose.
    void writeRefusals()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, reason);
        const QByteArray path = folder + "/a.csv";
        const QByteArray target = folder + "/elsewhere.txt";
        // Written for every kind, though only the link leads to it: a save that followed the link
        // would change this text and leave the link in place, so content and link are both checked
        // below.
        QVERIFY(put(target, "someone's file"));
        if (kind == "link") {
            QVERIFY(::symlink(target.constData(), path.constData()) == 0);
        } else if (kind == "readonly") {
            QVERIFY(put(path, "old"));
            QVERIFY(::chmod(path.constData(), 0444) == 0);
        } else {
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
        }
        QString actual;
        QVERIFY(!ByteFiles::writeWhole(path, "new text", actual));
        QCOMPARE(actual, reason.arg(QFile::decodeName(path)));
        QCOMPARE(readAll(target), QByteArray("someone's file"));
        if (kind == "readonly")
            QCOMPARE(readAll(path), QByteArray("old"));
        if (kind == "link")
            QVERIFY(QFileInfo(QFile::decodeName(path)).isSymLink());
    }

    // A write cut short by the file-size limit says the system's reason, leaves the old file
    // whole and no part-written file beside it.
    void shortWriteSaysWhyAndKeepsTheOldFile()
    {
        const QByteArray path = folder + "/a.csv";
        QVERIFY(put(path, "old"));
        QString reason;
        {
            // The limit object belongs to the inner block, so it is gone before the old file is
            // read back and the folder listed.
            const FileSizeLimit limit(4096);
            QVERIFY(limit.isActive());
            QVERIFY(!ByteFiles::writeWhole(path, QByteArray(100000, 'x'), reason));
            // Pieces each within the limit, past it together.
            const QByteArray piece(3000, 'y');
            QString piecesReason;
            QVERIFY(!ByteFiles::writeWhole(
                path,
                [&](const char *&data) {
                    // This supplier never returns 0, so the failed write itself has to end the
                    // asking. The second piece takes the total from 3000 to 6000 bytes, past the
                    // limit of 4096.
                    data = piece.constData();
                    return qint64(piece.size());
                },
                piecesReason));
            QCOMPARE(piecesReason, reason);
        }
        QCOMPARE(reason, QStringLiteral("%1 cannot be written: File too large").arg(QFile::decodeName(path)));
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
    }

    // A save that was killed leaves its temporary file, named as this program's, of its process
    // and machine. The next save into the folder removes it once its process has gone, and
    // leaves alone what may still be written: another process's, another machine's, a stranger's.
    void staleTemporaryFilesGoAtTheNextSave()
    {
        // Zeroed and passed with one byte less than its size, so the text ends in a null even
        // where gethostname cuts a long name without adding one.
        char host[256] = {};
        QVERIFY(::gethostname(host, sizeof host - 1) == 0);
        bool pidMaxRead = false;
        const qint64 pidMax =
            readAll(QByteArray("/proc/sys/kernel/pid_max")).trimmed().toLongLong(&pidMaxRead);
        if (!pidMaxRead)
            QSKIP("the largest process id is not known here");
        const QByteArray gone = QByteArray::number(pidMax + 1); // no process can have it
        const QByteArray here = QByteArray("@") + QByteArray(host);
        // The form is a dot, the target's name, the program's mark, the process id, @ and the
        // machine, then six random characters. Its target is big.sor while the save below writes
        // other.sor, so the clean-up is for the whole folder and not just for the file being
        // saved.
        const QByteArrayList stale{QByteArray(".big.sor~ovix-") + gone + here + "-Z14cUX"};
        const QByteArrayList kept{QByteArray(".big.sor~ovix-1") + here + "-a1b2c3", // a running process
                                  QByteArray(".big.sor~ovix-") + gone +
                                      "@another-machine-a1b2c3", // another machine
                                  "big.sor.Z14cUX",              // not ours
                                  "big.sor"};
        for (const QByteArray &name : stale + kept)
            QVERIFY(put(folder + '/' + name, QByteArray(1000, 'x')));

        // While it saves, its own temporary file has the program's form.
        QString during;
        QString reason;
        bool given = false;
        // The supplier doubles as a look into the folder during the save: it runs while the
        // temporary file exists. Its first call notes the hidden names and hands out three bytes,
        // its second ends the file. Both returns are qint64 because the lambda's type is deduced
        // from them and they must agree.
        QVERIFY2(ByteFiles::writeWhole(
                     folder + "/other.sor",
                     [&](const char *&data) {
                         if (given)
                             return qint64(0);
                         given = true;
                         const QStringList hidden =
                             QDir(work->path()).entryList({".other.sor*"}, QDir::Hidden | QDir::Files);
                         // Should two files match, the comma between their names makes the pattern
                         // below fail, so exactly one is allowed.
                         during = hidden.join(',');
                         data = "new";
                         return qint64(3);
                     },
                     reason),
                 qPrintable(reason));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.other\\.sor~ovix-%1@%2-[A-Za-z0-9]{6}$")
                                        .arg(::getpid())
                                        .arg(QString::fromUtf8(host)))
                     .match(during)
                     .hasMatch(),
                 qPrintable(during));
        QStringList left = QDir(work->path()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected{"other.sor"};
        for (const QByteArray &name : kept)
            expected << QString::fromUtf8(name);
        // Both lists are put in the same order, as QDir sorts by its own rule. The stale name is
        // not among those expected, so its removal is checked here too.
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // Root saving a user's file (sudo -E, a link into the user's folder) leaves the user's file
    // the user's, with its permissions.
    void aReplacedFileKeepsItsOwner()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QByteArray path = folder + "/settings.cf";
        QVERIFY(put(path, "old"));
        // Owner and group get different numbers, so a mix-up of the two would be noticed.
        if (::chown(path.constData(), 4321, 4322) != 0) // a user namespace that maps no other user
            QSKIP("no other user to give a file to here");
        QVERIFY(::chmod(path.constData(), 0644) == 0);
        // The second round saves over the file the first one left, so the owner must survive two
        // replacements in a row. The path is a plain file in both, and the last text written is
        // "saved".
        for (const bool followLinks : {false, true}) {
            QString reason;
            QVERIFY2(followLinks ? ByteFiles::saveWhole(path, "saved", reason)
                                 : ByteFiles::writeWhole(path, "written", reason),
                     qPrintable(reason));
            struct stat status;
            QVERIFY(::stat(path.constData(), &status) == 0);
            QCOMPARE(int(status.st_uid), 4321);
            QCOMPARE(int(status.st_gid), 4322);
            QCOMPARE(int(status.st_mode & 07777), 0644);
        }
        QCOMPARE(readAll(path), QByteArray("saved"));
    }

    void fileNamesKeepEveryByte_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("bytes ff fe") << QByteArray("good\xff\xfe.sor");
        QTest::newRow("Windows-1251") << QByteArray("\xce\xf2\xf7\xb8\xf2 1.sor"); // "Отчёт 1"
        QTest::newRow("valid UTF-8") << QByteArray(
            "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 \xf0\x9f\x93\x88.sor");
        // The first e2 82 lacks its third byte and meets a dot; the last e2 meets the end of the
        // name. A decoder has to keep both.
        QTest::newRow("a sequence cut short") << QByteArray("a\xe2\x82.sor\xe2");
        // c0 af would give 0x2f, a slash, in a careless decoder, and one name would turn into a
        // folder and a file.
        QTest::newRow("an overlong slash") << QByteArray("x\xc0\xafy.sor");
        // ed a0 80 works out to U+D800, half of a UTF-16 pair, which valid UTF-8 may not hold.
        QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80.sor");
    }

    // Under a UTF-8 locale, names that are no valid UTF-8 (copied from a FAT stick, say) come
    // through Qt's file-name functions byte for byte, and the file opens by its name; valid
    // UTF-8 reads as before.
    void fileNamesKeepEveryByte()
    {
        QFETCH(QByteArray, name);
        // The codec is a setting of the whole process. Everything that depends on it is done and
        // kept in locals before it is put back, and the checks come after that, because a failed
        // check returns at once and would leave the changed codec to later tests.
        QTextCodec *const before = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        FileNameCodec::installForUtf8Locale();
        const QString decoded = QFile::decodeName(name);
        const QByteArray encoded = QFile::encodeName(decoded);
        const QByteArray path = folder + '/' + name;
        const bool written = put(path, "trace");
        QFile file(QFile::decodeName(path));
        const bool opened = file.open(QIODevice::ReadOnly);
        const QByteArray read = opened ? file.readAll() : QByteArray();
        const QString asUtf8 = QString::fromUtf8(name);
        QTextCodec::setCodecForLocale(before);

        QCOMPARE(encoded, name);
        QVERIFY(written);
        QVERIFY2(opened, qPrintable(file.errorString()));
        QCOMPARE(read, QByteArray("trace"));
        // fromUtf8 puts U+FFFD in place of bytes it cannot decode, so this comparison is made just
        // for the row of valid UTF-8.
        if (!asUtf8.contains(QChar::ReplacementCharacter))
            QCOMPARE(decoded, asUtf8);
    }

    void absolutePaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("absolute");
        QTest::newRow("relative") << QByteArray("b/x.sor") << QByteArray("/home/u/b/x.sor");
        QTest::newRow("dot") << QByteArray(".") << QByteArray("/home/u");
        // An empty path and a dot both mean the folder itself, given back without the trailing
        // slash that the folder argument has.
        QTest::newRow("empty") << QByteArray() << QByteArray("/home/u");
        QTest::newRow("dot segments and doubled slashes")
            << QByteArray("./b//./x.sor") << QByteArray("/home/u/b/x.sor");
        // Taking out ".." as text would name another place wherever the folder before it is a
        // symbolic link, so it stays.
        QTest::newRow("dot-dot kept") << QByteArray("../x.sor") << QByteArray("/home/u/../x.sor");
        QTest::newRow("already absolute") << QByteArray("/data/x.sor") << QByteArray("/data/x.sor");
        QTest::newRow("quote and newline") << QByteArray("a\"b\nc.sor") << QByteArray("/home/u/a\"b\nc.sor");
    }

    void absolutePaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, absolute);
        QCOMPARE(ByteFiles::absolute(path, "/home/u/"), absolute);
    }

private:
    // Owns the folder on disk: replacing or destroying it deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> work;
    // The same path as bytes, without a slash at its end; tests add the slash and a raw name.
    QByteArray folder;
};

QTEST_GUILESS_MAIN(TestByteFiles)
#include "tst_bytefiles.moc"
