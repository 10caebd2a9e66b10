/*
 * Pins down the byte format of the print settings file and the rules for loading, saving and
 * editing its values. Byte arrays built by hand go through fromBytes() and are compared field by
 * field, while toBytes() output is checked against expected bytes or read back. The default-path
 * test depends on the environment that initTestCase() prepares, which Qt Test runs before the
 * other slots; the remaining file tests use temporary folders of their own. The last tests cover
 * margin limits and the merging of options for a batch print.
 */
#include <QtTest>

#include "printing/PrintSettings.h"

#include <cmath>

#include <sys/stat.h>

// Lets PrintSettings be the type of a test data column, as reading_data() and QFETCH need.
Q_DECLARE_METATYPE(PrintSettings)

namespace
{

// Takes ints because a braced list of char would reject constants such as 0xff as narrowing where
// char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// A literal with its embedded 0 bytes, without the terminator.
template <int N> QByteArray raw(const char (&text)[N])
{
    // The length is passed explicitly, since QByteArray(text) alone would stop at the first 0
    // byte; N counts the terminator, hence - 1.
    return QByteArray(text, N - 1);
}

// "Ver100", header "%R", footer "%P".
QByteArray texts()
{
    // 12 bytes: 6 for the version, 3 for the header with its 0 byte and 3 for the footer with its
    // own. Tests append the flags and later fields to this.
    return raw("Ver100%R\0%P\0");
}

// Margins come in file order: left, right, top, bottom. Flags and margins are plain ints so that
// rows need no casts; the conversion to quint8 keeps the low 8 bits.
PrintSettings settings(const QString &header, const QString &footer, int flags, QList<PrintSection> sections,
                       int left, int right, int top, int bottom)
{
    PrintSettings s;
    s.header = header;
    s.footer = footer;
    s.flags = quint8(flags);
    s.sections = sections;
    s.leftMargin = quint8(left);
    s.rightMargin = quint8(right);
    s.topMargin = quint8(top);
    s.bottomMargin = quint8(bottom);
    return s;
}

// Compares field by field so that a failure names the field that differs. A failed QCOMPARE marks
// the test as failed but returns from this helper alone, so the caller goes on.
void compareSettings(const PrintSettings &actual, const PrintSettings &expected)
{
    QCOMPARE(actual.header, expected.header);
    QCOMPARE(actual.footer, expected.footer);
    QCOMPARE(actual.flags, expected.flags);
    QCOMPARE(actual.sections, expected.sections);
    QCOMPARE(actual.leftMargin, expected.leftMargin);
    QCOMPARE(actual.rightMargin, expected.rightMargin);
    QCOMPARE(actual.topMargin, expected.topMargin);
    QCOMPARE(actual.bottomMargin, expected.bottomMargin);
}

} // namespace

class TestPrintSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qunsetenv("APPDATA");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        // Confirms that the default path follows the changed environment, so load() and save()
        // without a path stay inside the temporary folder. If this fails, Qt Test skips the test
        // functions.
        QVERIFY(PrintSettings::filePath().startsWith(home.path()));
    }

    void defaultFileByteForByte()
    {
        // After the 12 text bytes come the flags, the section count 9, nine pairs of id and
        // checked byte, and four margins: 12 + 1 + 1 + 18 + 4 = 36. The ids skip 2.
        const QByteArray expected =
            texts() + bytes({0x3f, 9, 0, 1, 1, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7, 1, 8, 1, 9, 1, 10, 10, 10, 10});
        QCOMPARE(expected.size(), 36);
        QCOMPARE(PrintSettings::defaults().toBytes(), expected);

        // The print window's start: no file, so the defaults are written at once.
        PrintSettings s;
        // False means that no file exists, so this has to run before the save() below. A path that
        // exists but can't be read gives true, as later tests show.
        QVERIFY(!s.load());
        s = PrintSettings::defaults();
        QVERIFY(s.save());
        QFile file(PrintSettings::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);

        PrintSettings again;
        QVERIFY(again.load());
        compareSettings(again, PrintSettings::defaults());
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<PrintSettings>("expected");

        const PrintSettings defaults = PrintSettings::defaults();
        // Up to the footer's 0 byte, damaged data gives the complete defaults. Once both texts are
        // read, they are kept and missing fields become 0 instead of their default values.
        QTest::newRow("empty") << QByteArray() << defaults;
        QTest::newRow("no Ver") << raw("Xer100%R\0%P\0") + bytes({0x3f, 0, 1, 2, 3, 4}) << defaults;
        QTest::newRow("header without its 0 byte") << raw("Ver100%R") << defaults;
        QTest::newRow("footer without its 0 byte") << raw("Ver100%R\0%P") << defaults;
        // Just "Ver" is checked; the next three bytes may hold anything, and the header starts at
        // offset 6.
        QTest::newRow("other version digits")
            << raw("Ver7x!H\0F\0") + bytes({1, 0, 5, 6, 7, 8}) << settings("H", "F", 1, {}, 5, 6, 7, 8);
        QTest::newRow("ends after the footer") << texts() << settings("%R", "%P", 0, {}, 0, 0, 0, 0);
        QTest::newRow("ends after the flags")
            << texts() + bytes({0x21}) << settings("%R", "%P", 0x21, {}, 0, 0, 0, 0);
        // Bits with no use in the defaults, 0x3f, must survive reading, so the flags are not
        // masked.
        QTest::newRow("bits 6 and 7 kept")
            << texts() + bytes({0xff, 0, 1, 2, 3, 4}) << settings("%R", "%P", 0xff, {}, 1, 2, 3, 4);
        QTest::newRow("no sections") << texts() + bytes({0x3f, 0, 11, 12, 13, 14})
                                     << settings("%R", "%P", 0x3f, {}, 11, 12, 13, 14);
        QTest::newRow("checked is any non-zero byte")
            << texts() + bytes({0x3f, 3, 0, 7, 2, 0, 12, 1, 20, 21, 22, 23})
            << settings("%R", "%P", 0x3f, {{0, true}, {2, false}, {12, true}}, 20, 21, 22, 23);
        // The count of 3 is honoured though the data ends within the second pair: 6 loses its
        // checked byte and reads as unchecked, and the third entry becomes {0, false}.
        QTest::newRow("truncated section list padded")
            << texts() + bytes({0x3f, 3, 4, 1, 6})
            << settings("%R", "%P", 0x3f, {{4, true}, {6, false}, {0, false}}, 0, 0, 0, 0);
        // 0x80 as a signed byte is -128, so no pairs are read and the next four bytes are the
        // margins; the trailing 5 and 6 are ignored.
        QTest::newRow("count of 128 or more reads as negative")
            << texts() + bytes({0x3f, 0x80, 1, 2, 3, 4, 5, 6}) << settings("%R", "%P", 0x3f, {}, 1, 2, 3, 4);
        QTest::newRow("margins cut short") << texts() + bytes({0x3f, 1, 9, 1, 15, 16})
                                           << settings("%R", "%P", 0x3f, {{9, true}}, 15, 16, 0, 0);
        // The texts are stored one byte per letter, so the Cyrillic letters here are single bytes
        // of 0x80 and above and must be decoded with this code page.
        QTest::newRow("Windows-1251 texts")
            << raw("Ver100\xce\xf2\xf7\xb8\xf2 %D\0\xd1\xf2\xf0. %P\0") + bytes({0x3f, 0, 10, 10, 10, 10})
            << settings(QStringLiteral("Отчёт %D"), QStringLiteral("Стр. %P"), 0x3f, {}, 10, 10, 10, 10);
    }

    void reading()
    {
        QFETCH(QByteArray, data);
        QFETCH(PrintSettings, expected);
        compareSettings(PrintSettings::fromBytes(data), expected);
    }

    void everyPrefixOfAFileReadsSafely()
    {
        // Cuts the 36-byte default file at every length from 0 to 36, so that each field is
        // missing or incomplete once. The results are dropped because the loop is about getting
        // through every cut; the expected values are in reading_data().
        const QByteArray whole = PrintSettings::defaults().toBytes();
        for (int n = 0; n <= whole.size(); ++n)
            PrintSettings::fromBytes(whole.left(n));
        compareSettings(PrintSettings::fromBytes(whole), PrintSettings::defaults());
    }

    void writingKeepsEverythingItCanRead()
    {
        // The values differ from the defaults in every field: 0xc5 sets bits 6 and 7, one section
        // is unchecked, and the margins include both limits, 0 and 50. A field that was skipped or
        // swapped would show.
        PrintSettings s = settings(QStringLiteral("Отчёт %R"), QStringLiteral("%P / 100%%"), 0xc5,
                                   {{0, true}, {2, true}, {5, false}, {9, true}}, 0, 50, 12, 7);
        compareSettings(PrintSettings::fromBytes(s.toBytes()), s);

        // A NUL typed into a text would end it early and shift every later field.
        s.header = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        // The 0 character is dropped on writing, so "a", 0, "b" comes back as "ab". The bottom
        // margin is the last field, so its value proves that nothing before it moved.
        QCOMPARE(PrintSettings::fromBytes(s.toBytes()).header, QStringLiteral("ab"));
        QCOMPARE(PrintSettings::fromBytes(s.toBytes()).bottomMargin, quint8(7));
    }

    void longSectionListsAreCappedAt127()
    {
        PrintSettings s = PrintSettings::defaults();
        s.sections.clear();
        // Ids alternate between 1 and 2, so repeated ids must be kept and in order.
        for (int i = 0; i < 200; ++i)
            s.sections.append({quint8(i % 2 ? 2 : 1), true});
        s.leftMargin = 21;
        s.bottomMargin = 24;
        const QByteArray data = s.toBytes();
        // The count follows the texts and the flags byte, at offset 12 + 1 = 13. 127 is the
        // largest count that doesn't read back as negative.
        QCOMPARE(quint8(data.at(texts().size() + 1)), quint8(127));
        const PrintSettings read = PrintSettings::fromBytes(data);
        QCOMPARE(read.sections, s.sections.mid(0, 127));
        // The margins come after the list, so they read correctly only if the number of pairs
        // written matches the capped count.
        QCOMPARE(read.leftMargin, quint8(21));
        QCOMPARE(read.bottomMargin, quint8(24));
    }

    void loadingAFileThatCannotBeReadGivesTheDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printsettings.cf"));
        QVERIFY(QDir().mkpath(path)); // a folder in the file's place
        // Starts from blank values, so a load() that left the object untouched would not pass for
        // the defaults.
        PrintSettings s = settings(QString(), QString(), 0, {}, 0, 0, 0, 0);
        QVERIFY(s.load(path));
        compareSettings(s, PrintSettings::defaults());
    }

    // A pipe in the file's place: read without waiting for a writer, and never written over.
    void aPipeIsNeitherWaitedOnNorReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printsettings.cf"));
        // Opening a pipe for reading normally blocks until a writer opens it, so a plain open in
        // load() would hang the test here.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        PrintSettings s = settings(QString(), QString(), 0, {}, 0, 0, 0, 0);
        QVERIFY(s.load(path));
        compareSettings(s, PrintSettings::defaults());
        QString error;
        QVERIFY(!s.save(path, &error));
        QVERIFY2(error.contains(QLatin1String("it is left as it is")), qPrintable(error));
        struct stat status;
        // lstat() looks at the path without opening it, so the check can't block. The type must
        // still be a pipe, which also rules out a save that renames a new file over it.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }

    void aFailedSaveLeavesTheOldFileAndSaysWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printsettings.cf"));
        QVERIFY(PrintSettings::defaults().save(path));

        // The folder of the new file is a plain file: nothing can be written there.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        // A path below a plain file can't be created, so this fails whatever the permissions are.
        QVERIFY(!PrintSettings::defaults().save(dir.filePath(QStringLiteral("blocker/printsettings.cf")),
                                                &error));
        QVERIFY(!error.isEmpty());

        // The target is a folder: the write fails and the folder is untouched.
        const QString folderPath = dir.filePath(QStringLiteral("taken"));
        QVERIFY(QDir().mkpath(folderPath));
        // Cleared so that the message checked next has to come from the second failure.
        error.clear();
        QVERIFY(!PrintSettings::defaults().save(folderPath, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(folderPath).isDir());

        // The file saved at the start lies beside both failed targets and must still hold the same
        // bytes.
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), PrintSettings::defaults().toBytes());
    }

    void marginFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mm");
        QTest::newRow("whole") << "10" << 10;
        QTest::newRow("fraction rounds down") << "12.4" << 12;
        // Halves go up, so 12.5 gives 13, and the result stays within 0 to 50 mm.
        QTest::newRow("half rounds up") << "12.5" << 13;
        QTest::newRow("spaces") << " 7 " << 7;
        QTest::newRow("above the limit") << "75" << 50;
        QTest::newRow("below zero") << "-3" << 0;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // Unlike "abc", this text can parse as a number, so it needs handling beyond a failed
        // conversion.
        QTest::newRow("nan") << "nan" << 0;
        // The limit has to be applied before the conversion to an integer, because 1e300 fits in
        // no integer type.
        QTest::newRow("huge") << "1e300" << 50;
    }

    void marginFromText()
    {
        QFETCH(QString, text);
        // The cast matches the int type of the "mm" column, which QTEST compares with.
        QTEST(int(PrintSettings::marginFromText(text)), "mm");
    }

    void clampMargin_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("clamped");
        QTest::addColumn<bool>("changed");
        QTest::newRow("75") << 75.0 << 50.0 << true;
        QTest::newRow("-3") << -3.0 << 0.0 << true;
        // Clamping doesn't round: 12.5 is in range, stays 12.5 and counts as unchanged.
        QTest::newRow("12.5") << 12.5 << 12.5 << false;
        QTest::newRow("0") << 0.0 << 0.0 << false;
        QTest::newRow("50") << 50.0 << 50.0 << false;
        QTest::newRow("50.01") << 50.01 << 50.0 << true;
        QTest::newRow("nan") << std::nan("") << 0.0 << true;
    }

    void clampMargin()
    {
        QFETCH(double, value);
        // clampMargin() changes value in place and returns whether it had to, so this call must
        // come before value is compared.
        QTEST(PrintSettings::clampMargin(value), "changed");
        QTEST(value, "clamped");
    }

    void batchPrintKeepsTheNormalReportOptions()
    {
        const PrintSettings opened = PrintSettings::defaults();
        // A batch window: Markers and User scale off and disabled, the Markers row hidden and
        // unchecked; the user turned the grid off and added a page break.
        PrintSettings fromForm = opened;
        fromForm.setOption(PrintSettings::UserScale, false);
        fromForm.setOption(PrintSettings::Markers, false);
        fromForm.setOption(PrintSettings::Grid, false);
        // The default ids run 0, 1, 3, 4, 5, so index 4 holds id 5.
        fromForm.sections[4].checked = false; // id 5
        fromForm.sections.append({2, true});

        // Takes UserScale, Markers and the checked state of id 5 from opened. Grid and the added
        // page break stay as the form set them, since a batch window does let the user change
        // those.
        fromForm.keepNormalReportOptions(opened);
        QCOMPARE(fromForm.flags, quint8(PrintSettings::AllOptions & ~PrintSettings::Grid));
        QCOMPARE(fromForm.sections.at(4), (PrintSection{5, true}));
        QCOMPARE(fromForm.sections.last(), (PrintSection{2, true}));

        // The other direction: Markers off and id 5 unchecked must carry over as well, so the
        // values are copied from the argument and not simply switched on. UserScale is still on
        // there and stays on.
        PrintSettings unchecked = opened;
        unchecked.setOption(PrintSettings::Markers, false);
        unchecked.sections[4].checked = false;
        PrintSettings batch = opened;
        batch.keepNormalReportOptions(unchecked);
        QVERIFY(!batch.option(PrintSettings::Markers));
        QVERIFY(batch.option(PrintSettings::UserScale));
        QCOMPARE(batch.sections.at(4), (PrintSection{5, false}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
