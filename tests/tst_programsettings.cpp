/*
 * Tests how the settings, template and operator files are read, repaired and written. Image and
 * the be16, be32 and streamString helpers build file contents byte by byte; tests hand these to
 * SettingsFile::read directly, or put them in a temporary home for a ProgramSettings object to
 * find, and compare the outcome with values filled in by hand. Several data functions change one
 * set of expected values step by step, so the order of their rows matters. A TempSettingsHome has
 * to exist before the ProgramSettings meant to use it, because that object reads and writes its
 * files while it is constructed.
 */
#include <QtTest>

#include "document/HistoryList.h"
#include "document/ProgramSettings.h"
#include "document/SettingsFile.h"
#include "document/TraceWindowTypes.h"
#include "document/myutils.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"
#include "windows/DocumentMessages.h"
#include "windows/WidgetFillers.h"

#include <QComboBox>
#include <QMenu>
#include <QSignalMapper>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Lets SettingsValues travel in a test data column, as addColumn and QFETCH need.
Q_DECLARE_METATYPE(SettingsValues)

namespace
{

// --- byte images built by hand, independent of the code under test ------------------------------

/// Little-endian settings.cf fields.
class Image
{
public:
    // Appends the bytes as they are, with no NUL and no length, so a test can place a version tag,
    // an unterminated text or trailing rubbish. Like the other appenders it changes this object
    // and returns it, so calls chain in file order.
    Image &raw(const QByteArray &bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    /// A text (already in Windows-1251 bytes) and its NUL.
    Image &text(const QByteArray &cp1251)
    {
        // The NUL is the only mark of a text's end, as no length is stored. Leaving it out, as
        // raw() does, makes a text that is cut short.
        m_bytes.append(cp1251).append('\0');
        return *this;
    }
    Image &u8(int value)
    {
        // Only the low 8 bits are kept: 200 is stored as C8, and 256 would be stored as 0.
        m_bytes.append(char(value));
        return *this;
    }
    Image &u16(int value)
    {
        // Low byte first: 45000 is AFC8 in hex and is stored as C8 AF.
        m_bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
        return *this;
    }
    Image &i32(qint32 value)
    {
        // Shifting an unsigned copy gives the plain bit pattern for negative numbers too. 146830
        // is 00023D8E in hex and comes out as 8E 3D 02 00.
        const quint32 v = quint32(value);
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.append(char((v >> shift) & 0xFF));
        return *this;
    }
    Image &list(const QList<QByteArray> &texts)
    {
        // The count is a single byte, so it is right for up to 255 texts. An empty list is just
        // the byte 0, with nothing after it.
        u8(texts.size());
        for (const QByteArray &t : texts)
            text(t);
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

/// Big-endian Qt data stream pieces.
QByteArray be16(int value)
{
    // High byte first, which is QDataStream's default order: 100 becomes 00 64.
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

QByteArray be32(qint32 value)
{
    // The top byte goes first. -1 becomes FF FF FF FF, the form in which operators.cf stores that
    // no operator is current.
    const quint32 v = quint32(value);
    return QByteArray(1, char(v >> 24)) + char((v >> 16) & 0xFF) + char((v >> 8) & 0xFF) + char(v & 0xFF);
}

QByteArray streamString(const QString &text)
{
    // The length counts bytes, not characters, as QDataStream writes a QString: "Ann" gives 6,
    // then 00 41 00 6E 00 6E. An empty text gives length 0, which differs from the all-ones length
    // of a null QString.
    QByteArray out = be32(text.size() * 2);
    for (QChar c : text)
        out += be16(c.unicode());
    return out;
}

// Head of template.cf and operators.cf: the string Ver with its length, then 100 in two bytes, 12
// bytes in all.
const QByteArray streamTag = streamString(QStringLiteral("Ver")) + be16(100);

/// Fields 2 to 11 with values that differ from every default.
Image baseFields(Image image = Image())
{
    // The image comes in by value, so a caller may pass a temporary that already holds a tag, or
    // nothing at all for an untagged file. Order and widths are those of the file: two texts,
    // three single bytes, one four-byte number and four two-byte ones.
    return image.text("C:\\traces")
        .text("D:\\prog")
        .u8(5)
        .u8(6)
        .u8(2)
        .i32(146700)
        .u16(150)
        .u16(45000)
        .u16(5000)
        .u16(790);
}

/// What baseFields reads to, with every other field at its default.
SettingsValues baseValues()
{
    SettingsValues v;
    // Every field is filled first, so those that baseFields does not hold, such as the operator
    // and the lists, keep their defaults. The marker folder is replaced below; meeting it in a
    // reading would show that the stored program folder was not taken.
    v.setDefaults(SettingsValues::allDefaults, QStringLiteral("unused"));
    v.lastDirectory = QStringLiteral("C:\\traces");
    v.programFolder = QStringLiteral("D:\\prog");
    v.lastRangeIndex = 5;
    v.lastPulseIndex = 6;
    v.lastAveragingIndex = 2;
    v.groupIndex = 146700;
    v.lossThreshold = 150;
    v.reflectanceThreshold = 45000;
    v.endOfFiberThreshold = 5000;
    v.backscatterCoefficient = 790;
    return v;
}

HistoryList historyOf(const QStringList &entries)
{
    // Entries stand oldest first: when a list is full, the one at the front is dropped.
    return HistoryList::fromStored(entries);
}

/// baseValues with every other field away from its default too.
SettingsValues awayFromDefaults()
{
    // A field left at its default here could not show in versionDefaultsFallThrough whether
    // setDefaults had touched it.
    SettingsValues v = baseValues();
    v.operatorName = "Ann";
    v.lastWavelengthIndex = 1;
    v.lastResolutionIndex = 7;
    v.defaultCalcMode = 2;
    v.waveGroupIndices = {1, 2, 3, 4, 5, 6};
    v.recentFiles = historyOf({"r"});
    for (HistoryList &history : v.histories)
        history = historyOf({"h"});
    return v;
}

/// Opens a pipe for writing, and closes it at once, whenever a reader waits on it: a reader
/// that blocks in open() then reads an empty file instead of hanging the test. Stops with the
/// object. An empty path: does nothing.
class PipeWriterStandIn
{
public:
    explicit PipeWriterStandIn(const QByteArray &path)
    {
        if (path.isEmpty())
            return;
        // The path is captured by value because the thread outlives the constructor's argument.
        m_thread = std::thread([this, path] {
            while (!m_stop) {
                // Without O_NONBLOCK this open would itself wait for a reader, and the stop flag
                // would not be looked at meanwhile. With it, opening a pipe that nobody reads
                // fails at once and is tried again 5 ms later. Closing straight after a successful
                // open gives the waiting reader its end of file.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PipeWriterStandIn()
    {
        // The flag has to go up before the join, or the join would wait for ever. With an empty
        // path no thread was started, so there is nothing to join. A std::thread that is still
        // joinable when destroyed would end the whole test program.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Atomic because the destructor sets it while the loop reads it on the other thread, and
    // declared first so that it exists before any thread can.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Compares field by field first, so that a failure names the field, and then asks operator== to
// agree. A failing QCOMPARE returns from this helper only; the test function that called it goes
// on with its next line.
void compareValues(const SettingsValues &actual, const SettingsValues &expected)
{
    QCOMPARE(actual.lastDirectory, expected.lastDirectory);
    QCOMPARE(actual.programFolder, expected.programFolder);
    QCOMPARE(actual.operatorName, expected.operatorName);
    QCOMPARE(actual.lastWavelengthIndex, expected.lastWavelengthIndex);
    QCOMPARE(actual.lastRangeIndex, expected.lastRangeIndex);
    QCOMPARE(actual.lastPulseIndex, expected.lastPulseIndex);
    QCOMPARE(actual.lastAveragingIndex, expected.lastAveragingIndex);
    QCOMPARE(actual.lastResolutionIndex, expected.lastResolutionIndex);
    QCOMPARE(actual.groupIndex, expected.groupIndex);
    for (int slot = 0; slot < SettingsValues::waveGroupSlotCount; ++slot)
        QCOMPARE(actual.waveGroupIndices[slot], expected.waveGroupIndices[slot]);
    QCOMPARE(actual.lossThreshold, expected.lossThreshold);
    QCOMPARE(actual.reflectanceThreshold, expected.reflectanceThreshold);
    QCOMPARE(actual.endOfFiberThreshold, expected.endOfFiberThreshold);
    QCOMPARE(actual.backscatterCoefficient, expected.backscatterCoefficient);
    QCOMPARE(actual.defaultCalcMode, expected.defaultCalcMode);
    for (int list = 0; list < SettingsValues::HistoryCount; ++list)
        QCOMPARE(actual.histories[list].entries(), expected.histories[list].entries());
    QCOMPARE(actual.recentFiles.entries(), expected.recentFiles.entries());
    QVERIFY(actual == expected);
}

QString programFolder()
{
    // ProgramSettings takes the running executable's folder as its default program folder, and
    // under test that is the folder of the test binary.
    return QCoreApplication::applicationDirPath();
}

/// A whole settings.cf of version 107, every value in range and away from its default; a test
/// changes one field to damage it.
struct Fields107 {
    // Texts are given in the file's one-byte encoding. The program folder and the four histories
    // are not fields here but fixed in bytes().
    QByteArray lastDirectory = "C:\\traces";
    QByteArray operatorName = "Ann";
    QList<QByteArray> recentFiles{"C:\\a.sor"};
    int rangeIndex = 5;
    int pulseIndex = 6;
    int averagingIndex = 2;
    qint32 groupIndex = 146700;
    int lossThreshold = 150;
    int reflectanceThreshold = 45000;
    int endOfFiberThreshold = 5000;
    int backscatter = 790;
    int resolutionIndex = 7;
    int calcMode = 2;
    // Indexed by slot, not by place in the file; bytes() does the reordering.
    std::array<qint32, 6> waveGroupIndices{146801, 146802, 146803, 146804, 146805, 146806};
    int wavelengthIndex = 1;

    QByteArray bytes() const
    {
        // With the default fields the offsets are fixed: 6 bytes of tag, 10 and 8 for the two
        // texts and 3 single bytes put the group index at byte 27. The disk test relies on this
        // when left(30) keeps just 3 of its 4 bytes.
        Image image;
        image.raw("Ver107")
            .text(lastDirectory)
            .text("D:\\prog")
            .u8(rangeIndex)
            .u8(pulseIndex)
            .u8(averagingIndex)
            .i32(groupIndex)
            .u16(lossThreshold)
            .u16(reflectanceThreshold)
            .u16(endOfFiberThreshold)
            .u16(backscatter)
            .text(operatorName)
            .list(recentFiles)
            .list({"K1"})
            .list({})
            .list({})
            .list({"T1"})
            .u8(resolutionIndex)
            .u8(calcMode);
        // The file holds the slots in this order, so slot 5 is the third number stored and slot 2
        // the fifth.
        for (int slot : {0, 1, 5, 4, 2, 3})
            image.i32(waveGroupIndices[size_t(slot)]);
        return image.u8(wavelengthIndex).bytes();
    }

    /// What a sound file of these fields reads to.
    static SettingsValues values()
    {
        // Has to stay in step with the field defaults above and the fixed texts in bytes(),
        // because tests start from these values and replace only what their damage changes.
        SettingsValues v = baseValues();
        v.operatorName = "Ann";
        v.recentFiles = historyOf({"C:\\a.sor"});
        v.histories[SettingsValues::CableIds] = historyOf({"K1"});
        v.histories[SettingsValues::TerminatingLocations] = historyOf({"T1"});
        v.lastResolutionIndex = 7;
        v.defaultCalcMode = 2;
        v.waveGroupIndices = {146801, 146802, 146803, 146804, 146805, 146806};
        v.lastWavelengthIndex = 1;
        return v;
    }
};

/// Bytes that look like nothing: the same every run.
QByteArray garbage(int size, quint32 seed)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        // One step of a linear congruential generator; the unsigned product wraps modulo 2 to the
        // 32nd, which the language defines. The top byte is used because the lowest bits of such a
        // sequence repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        bytes.append(char(seed >> 24));
    }
    return bytes;
}

/// After a damaged file: one startup problem that names the file and its .bad copy, the copy
/// holds the damaged bytes, and a new start finds nothing wrong.
void checkRepaired(const TempSettingsHome &home, const ProgramSettings &settings, const QString &name,
                   const QByteArray &bytes)
{
    // A second problem would mean that a sound or absent file was reported as well.
    QCOMPARE(settings.startupProblems().size(), 1);
    const QString problem = settings.startupProblems().first();
    QVERIFY2(problem.contains(QDir::toNativeSeparators(home.settingsFile(name)) + " is damaged"),
             qPrintable(problem));
    QVERIFY2(problem.contains(QDir::toNativeSeparators(home.settingsFile(name + ".bad"))),
             qPrintable(problem));
    QCOMPARE(home.readSettingsFile(name + ".bad"), bytes);
    // Constructed while the same temporary home is in force, so it reads the files that the first
    // object rewrote during its own construction.
    ProgramSettings again;
    QVERIFY2(again.startupProblems().isEmpty(), qPrintable(again.startupProblems().join('\n')));
}

} // namespace

class TestProgramSettings : public QObject
{
    Q_OBJECT

private slots:
    void firstStartWritesTheDefaults()
    {
        TempSettingsHome home;
        QVERIFY(home.isValid());
        // The folder has to be absent beforehand, or the files checked below need not be the ones
        // this start wrote.
        QVERIFY(!QFileInfo::exists(home.settingsFolder()));

        ProgramSettings settings;
        // Missing files are not a problem to report: they are simply written with the defaults.
        QVERIFY2(settings.startupProblems().isEmpty(), qPrintable(settings.startupProblems().join('\n')));
        QCOMPARE(settings.settingsDir().absolutePath(), home.settingsFolder());

        const QByteArray folder = programFolder().toLatin1();
        // The expected bytes below are put together from Latin-1 text, so they can match only if
        // the folder name survives that conversion. Checking it here gives a clear reason in place
        // of a puzzling byte mismatch.
        QVERIFY2(QString::fromLatin1(folder) == programFolder(), "the build folder must be plain ASCII");
        // The dialogs start in the user's folder, not in the program's.
        const QByteArray homeFolder = home.home().toLatin1();
        // Numbers are low byte first: 8e3d0200 is 146830, and c03d0200 is 146880, which is the
        // default of slot 1 alone. The default operator is one blank, hence 20 and its NUL, and
        // the five zero bytes are the counts of five empty lists.
        const QByteArray expected = "Ver107" + homeFolder + '\0' + folder + '\0' +
                                    QByteArray::fromHex("030300"           // range, pulse, averaging
                                                        "8e3d0200"         // group index 146830
                                                        "c800409cb80b2003" // 200, 40000, 3000, 800
                                                        "2000"             // operator " "
                                                        "0000000000"       // recent files, four histories
                                                        "03"               // resolution
                                                        "00"               // calculation mode
                                                        "8e3d0200c03d02008e3d02008e3d02008e3d02008e3d0200"
                                                        "00"); // wavelength
        QCOMPARE(home.readSettingsFile("settings.cf"), expected);

        // After the tag come the title, one byte of flags and the autosave folder, which starts
        // out as the home folder.
        const QByteArray expectedTemplate =
            streamTag + streamString("OTDR") + char(0x01) + streamString(home.home());
        QCOMPARE(home.readSettingsFile("template.cf"), expectedTemplate);
        QVERIFY(!QFileInfo::exists(home.settingsFile("operators.cf")));

        QCOMPARE(settings.lastDirectory(), home.home());
        QCOMPARE(settings.programFolderAtDefaults(), programFolder());
        QCOMPARE(settings.operatorName(), QString(" "));
        QCOMPARE(settings.templateTitle(), QString("OTDR"));
        QCOMPARE(settings.templateFlags().bits, quint8(0x01));
        QCOMPARE(settings.autosaveFolder(), home.home());
        QVERIFY(settings.operatorList().isEmpty());
        // -1 stands for no current operator, as it must with an empty list.
        QCOMPARE(settings.currentOperator(), -1);
    }

    void versionTag_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("version");
        // Only the six bytes of the tag count; what follows already belongs to the first text.
        QTest::newRow("current") << QByteArray("Ver107C:\\") << 107;
        QTest::newRow("old") << QByteArray("Ver099") << 99;
        // With the tag but no usable digits the version is 0. That is still a tagged file and
        // differs from untagged, which decides whether the operator is read.
        QTest::newRow("digits missing") << QByteArray("Verabc") << 0;
        QTest::newRow("cut after the tag") << QByteArray("Ver") << 0;
        QTest::newRow("tag is case-sensitive") << QByteArray("ver107") << int(SettingsFile::untagged);
        QTest::newRow("too short") << QByteArray("Ve") << int(SettingsFile::untagged);
        QTest::newRow("empty") << QByteArray() << int(SettingsFile::untagged);
        // The number is reduced to one byte: 356 - 256 = 100.
        QTest::newRow("taken as a byte") << QByteArray("Ver356") << 100;
    }
    void versionTag()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, version);
        QCOMPARE(SettingsFile::version(bytes), version);
    }

    void readsEveryVersion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SettingsValues>("expected");

        // Bytes that a version does not hold follow each image, to show that they are not read.
        const QByteArray junk("\x02x\0y\0\x07\x07", 8);

        // One set of expectations grows with the versions: each step below sets just what the next
        // version added, and a row copies v as it stands at that moment. Moving a row would change
        // what it expects.
        SettingsValues v = baseValues();
        // Without a tag the operator is not read: Ann is there, yet the expected name is still the
        // default blank. The junk is chosen to show if it is read, since as a number it starts
        // with 2 and as a counted list it gives x and y.
        QTest::newRow("untagged") << baseFields().raw("Ann").raw(junk).bytes() << v;

        v.operatorName = "Ann";
        const Image v100 = baseFields(Image().raw("Ver100")).text("Ann");
        // raw() changes the image it is called on, so the constant v100 is copied first.
        QTest::newRow("100") << Image(v100).raw(junk).bytes() << v;

        v.recentFiles = historyOf({"C:\\a.sor", "C:\\b.sor"});
        // This layout has five text slots and no count, with a blank in an unused slot. The blanks
        // in the second, fourth and fifth slot have to vanish, leaving the two paths next to each
        // other.
        const auto withSlots = [&](const QByteArray &version) {
            return baseFields(Image().raw(version))
                .text("Ann")
                .text("C:\\a.sor")
                .text(" ")
                .text("C:\\b.sor")
                .text(" ")
                .text(" ");
        };
        QTest::newRow("101: five slots, blanks dropped") << withSlots("Ver101").raw(junk).bytes() << v;

        // The third list is empty on purpose: the entry of the fourth must not slide into its
        // place.
        const auto histories = [](Image image) {
            return image.list({"K1", "K2"}).list({"F1"}).list({}).list({"T1"});
        };
        v.histories[SettingsValues::CableIds] = historyOf({"K1", "K2"});
        v.histories[SettingsValues::FiberIds] = historyOf({"F1"});
        v.histories[SettingsValues::TerminatingLocations] = historyOf({"T1"});
        QTest::newRow("102: histories, resolution stays 3")
            << histories(withSlots("Ver102")).raw(junk).bytes() << v;

        v.lastResolutionIndex = 7;
        QTest::newRow("103: resolution") << histories(withSlots("Ver103")).u8(7).raw(junk).bytes() << v;

        // From 104 on the recent files are a counted list like the histories, so no blanks are
        // needed as fillers.
        const auto counted = [&](const QByteArray &version) {
            return histories(baseFields(Image().raw(version)).text("Ann").list({"C:\\a.sor", "C:\\b.sor"}))
                .u8(7);
        };
        QTest::newRow("104: counted recent files") << counted("Ver104").raw(junk).bytes() << v;

        v.defaultCalcMode = 2;
        QTest::newRow("105: calculation mode") << counted("Ver105").u8(2).raw(junk).bytes() << v;

        // Stored slot order [0], [1], [5], [4], [2], [3]; slot i holds 146801 + i.
        const auto waves = [&](const QByteArray &version) {
            return counted(version).u8(2).i32(146801).i32(146802).i32(146806).i32(146805).i32(146803).i32(
                146804);
        };
        v.waveGroupIndices = {146801, 146802, 146803, 146804, 146805, 146806};
        QTest::newRow("106: wave group indices") << waves("Ver106").raw(junk).bytes() << v;

        v.lastWavelengthIndex = 1;
        QTest::newRow("107: wavelength") << waves("Ver107").u8(1).bytes() << v;
        // A later version is read as if it were 107, and the bytes after the known fields are
        // passed over. 231 fits in one byte, so it is not reduced to some older version.
        QTest::newRow("newer than 107") << waves("Ver231").u8(1).raw(junk).bytes() << v;
    }
    void readsEveryVersion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(SettingsValues, expected);
        const SettingsFile::Reading reading = SettingsFile::read(bytes, QStringLiteral("unused"));
        compareValues(reading.values, expected);
        // Neither a short old layout nor bytes after the last known field may count as damage.
        QVERIFY2(reading.damage.isEmpty(), qPrintable(reading.damage.description()));
    }

    // A damaged file: what was read whole and in range is kept, everything else is its default,
    // and the damage names what was replaced.
    void damagedSettingsValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SettingsValues>("expected");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QStringList>("values");

        SettingsValues v = baseValues();
        v.operatorName = "Ann";
        // Version 0 still has a tag, so the operator is read here, unlike in an untagged file. The
        // digits are the only thing named as damaged.
        QTest::newRow("not digits: version 0")
            << baseFields(Image().raw("Verabc")).text("Ann").bytes() << v << false << QStringList{"version"};

        // Cut inside the second text of the fibre history: lists keep the texts found, the
        // numbers past the end keep their defaults.
        SettingsValues cut = baseValues();
        cut.operatorName = "Ann";
        cut.recentFiles = historyOf({"C:\\a.sor"});
        cut.histories[SettingsValues::CableIds] = historyOf({"K1", "K2"});
        cut.histories[SettingsValues::FiberIds] = historyOf({"F1"});
        // The fibre list claims two texts, but F2 has no NUL, so just F1 counts as whole. What is
        // lost to a cut is told by cut() alone and is not listed by name, hence the empty list of
        // values.
        QTest::newRow("107 cut short") << baseFields(Image().raw("Ver107"))
                                              .text("Ann")
                                              .list({"C:\\a.sor"})
                                              .list({"K1", "K2"})
                                              .u8(2)
                                              .text("F1")
                                              .raw("F2")
                                              .bytes()
                                       << cut << true << QStringList();

        // Lists from a file hold at most the ten newest entries.
        QList<QByteArray> twelve;
        QStringList lastTen;
        // p1 and p2 are the oldest and fall away, which leaves p3 to p12.
        for (int i = 1; i <= 12; ++i) {
            twelve << QByteArray("p") + QByteArray::number(i);
            if (i > 2)
                lastTen << QStringLiteral("p%1").arg(i);
        }
        SettingsValues capped = baseValues();
        capped.operatorName = "Ann";
        capped.recentFiles = historyOf(lastTen);
        capped.histories[SettingsValues::CableIds] = historyOf(lastTen);
        capped.lastResolutionIndex = 4;
        // Dropping entries counts as damage to that list and is named, although the file is
        // complete and therefore not cut.
        QTest::newRow("twelve entries capped at ten")
            << baseFields(Image().raw("Ver104"))
                   .text("Ann")
                   .list(twelve)
                   .list(twelve)
                   .list({})
                   .list({})
                   .list({})
                   .u8(4)
                   .bytes()
            << capped << false << QStringList{"recent files", "cable identifiers"};

        // 15370 is below the group index range, so this one field goes back to 146830 while its
        // neighbours keep what the file says.
        Fields107 f;
        f.groupIndex = 15370;
        SettingsValues expected = Fields107::values();
        expected.groupIndex = SettingsValues::defaultGroupIndex;
        QTest::newRow("group index 15370") << f.bytes() << expected << false << QStringList{"group index"};

        f = Fields107();
        // Some values are just above the top, such as range index 10 and group index 170001, and
        // others just below the bottom, such as loss threshold 9 and backscatter 599, so both ends
        // of the checks are met.
        f.rangeIndex = 10;
        f.pulseIndex = 9;
        f.averagingIndex = 8;
        f.groupIndex = 170001;
        f.lossThreshold = 9;
        f.reflectanceThreshold = 9999;
        f.endOfFiberThreshold = 35001;
        f.backscatter = 599;
        f.resolutionIndex = 11;
        f.calcMode = 6;
        // One bad slot costs only that slot: the other five keep their stored indices, though the
        // damage is named once for the whole group.
        f.waveGroupIndices[4] = 0;
        f.wavelengthIndex = 4;
        expected = Fields107::values();
        SettingsValues defaults;
        expected.lastRangeIndex = defaults.lastRangeIndex;
        expected.lastPulseIndex = defaults.lastPulseIndex;
        expected.lastAveragingIndex = defaults.lastAveragingIndex;
        expected.groupIndex = defaults.groupIndex;
        expected.lossThreshold = defaults.lossThreshold;
        expected.reflectanceThreshold = defaults.reflectanceThreshold;
        expected.endOfFiberThreshold = defaults.endOfFiberThreshold;
        expected.backscatterCoefficient = defaults.backscatterCoefficient;
        expected.lastResolutionIndex = defaults.lastResolutionIndex;
        expected.defaultCalcMode = defaults.defaultCalcMode;
        expected.waveGroupIndices[4] = SettingsValues::defaultWaveGroupIndices()[4];
        expected.lastWavelengthIndex = defaults.lastWavelengthIndex;
        QTest::newRow("every number just outside its range")
            << f.bytes() << expected << false
            << QStringList{"last range",
                           "last pulse width",
                           "last averaging time",
                           "group index",
                           "loss threshold",
                           "reflectance threshold",
                           "end-of-fibre threshold",
                           "backscatter coefficient",
                           "last resolution",
                           "calculation mode",
                           "group indices of the wavelengths",
                           "last wavelength"};

        // Starts again from a sound file; otherwise the bad numbers of the row above would be in
        // this one too.
        f = Fields107();
        // The control character is written in octal because a hex escape would swallow the c and e
        // that follow it as further digits.
        f.lastDirectory = "C:\\tr\001ces";
        f.operatorName = "An\nn";
        f.recentFiles = {"C:\\a.sor", "C:\\b\t.sor", "C:\\c.sor"};
        expected = Fields107::values();
        expected.lastDirectory = QDir::homePath(); // the default first folder of the dialogs
        expected.operatorName = " ";
        // A list loses just the bad entry and keeps its order, while a single text is replaced
        // whole by its default.
        expected.recentFiles = historyOf({"C:\\a.sor", "C:\\c.sor"});
        QTest::newRow("control characters in texts")
            << f.bytes() << expected << false << QStringList{"last folder", "operator", "recent files"};

        SettingsValues allDefaults;
        allDefaults.setDefaults(SettingsValues::allDefaults, "unused");
        // Nothing can be read whole in this row or the next: an empty file has no fields, and 200
        // bytes of FF hold no NUL to end the first text. Both count as cut, with no value named.
        QTest::newRow("empty") << QByteArray() << allDefaults << true << QStringList();
        QTest::newRow("0xFF") << QByteArray(200, char(0xFF)) << allDefaults << true << QStringList();
        // Zeros are an untagged file of two empty texts followed by numbers. An empty text and a
        // choice index of 0 are allowed and stay; the group index, thresholds and backscatter lie
        // below their ranges. The 17 bytes that such a file needs are present, so it is not cut,
        // and the fields it does not hold keep their defaults.
        SettingsValues zeros = allDefaults;
        zeros.lastDirectory = zeros.programFolder = "";
        zeros.lastRangeIndex = zeros.lastPulseIndex = zeros.lastAveragingIndex = 0;
        QTest::newRow("zeros") << QByteArray(200, '\0') << zeros << false
                               << QStringList{"group index", "loss threshold", "reflectance threshold",
                                              "end-of-fibre threshold", "backscatter coefficient"};
    }
    void damagedSettingsValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(SettingsValues, expected);
        QFETCH(bool, cut);
        QFETCH(QStringList, values);
        const SettingsFile::Reading reading = SettingsFile::read(bytes, QStringLiteral("unused"));
        compareValues(reading.values, expected);
        QCOMPARE(reading.damage.cut(), cut);
        QCOMPARE(reading.damage.values(), values);
        QVERIFY(!reading.damage.isEmpty());
    }

    // Whatever a file holds, the values read lie in their ranges.
    void garbageGivesValuesInRange()
    {
        // The length is seed % 90, so the files run from 0 to 89 bytes; seeds 90 and 180 give
        // empty ones. The seed also fixes the content, so a failure comes back on every run.
        for (quint32 seed = 1; seed <= 200; ++seed) {
            const SettingsFile::Reading reading = SettingsFile::read(garbage(int(seed % 90), seed), "p");
            const SettingsValues &v = reading.values;
            QVERIFY(SettingsValues::groupIndexRange.contains(v.groupIndex));
            QVERIFY(SettingsValues::lossThresholdRange.contains(v.lossThreshold));
            QVERIFY(SettingsValues::reflectanceThresholdRange.contains(v.reflectanceThreshold));
            QVERIFY(SettingsValues::endOfFiberThresholdRange.contains(v.endOfFiberThreshold));
            QVERIFY(SettingsValues::backscatterRange.contains(v.backscatterCoefficient));
            QVERIFY(SettingsValues::rangeIndexRange.contains(v.lastRangeIndex));
            QVERIFY(SettingsValues::calcModeRange.contains(v.defaultCalcMode));
            QVERIFY(SettingsValues::isUsableText(v.lastDirectory));
            QVERIFY(SettingsValues::isUsableText(v.operatorName));
            // The shortest complete file is untagged with two empty texts: 2 NULs, 3 single bytes,
            // 4 bytes of group index and four numbers of 2 bytes make 17.
            if (seed % 90 < 17) // too short for the fields of any version
                QVERIFY(reading.damage.cut());
        }
    }

    // The ranges of the choice indices are the longest choice lists of any instrument.
    void choiceRangesFitTheChoiceLists()
    {
        // A stored choice is an index into one of these lists, so the highest index plus one has
        // to equal the length of the longest list. A choice added to a list without widening its
        // range would be taken for damage when it is read back.
        QCOMPARE(int(SettingsValues::rangeIndexRange.highest) + 1, myutils::rangeChoices(1, true).size());
        QCOMPARE(int(SettingsValues::pulseIndexRange.highest) + 1, myutils::pulseChoices().size());
        QCOMPARE(int(SettingsValues::resolutionIndexRange.highest) + 1, myutils::resolutionChoices(3).size());
        QCOMPARE(int(SettingsValues::averagingIndexRange.highest) + 1, myutils::averagingChoices().size());
        QCOMPARE(int(SettingsValues::calcModeRange.highest) + 1, calcModeCount);
        QCOMPARE(int(SettingsValues::wavelengthIndexRange.highest) + 1, 4); // four wavelengths at most
        // The defaults lie inside their own ranges.
        SettingsValues d;
        // A default outside its own range would make a repaired file that the next start finds
        // damaged again.
        QVERIFY(SettingsValues::groupIndexRange.contains(d.groupIndex));
        QVERIFY(SettingsValues::lossThresholdRange.contains(d.lossThreshold));
        QVERIFY(SettingsValues::reflectanceThresholdRange.contains(d.reflectanceThreshold));
        QVERIFY(SettingsValues::endOfFiberThresholdRange.contains(d.endOfFiberThreshold));
        QVERIFY(SettingsValues::backscatterRange.contains(d.backscatterCoefficient));
        for (qint32 g : SettingsValues::defaultWaveGroupIndices())
            QVERIFY(SettingsValues::groupIndexRange.contains(g));
    }

    void versionDefaultsFallThrough_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<SettingsValues>("expected");

        // v goes down through the versions: each step resets what an older version lacks and keeps
        // the resets made before it, so the rows build on one another.
        SettingsValues v = awayFromDefaults();
        QTest::newRow("107 keeps all") << 107 << v;
        v.lastWavelengthIndex = 0;
        QTest::newRow("106") << 106 << v;
        v.waveGroupIndices = SettingsValues::defaultWaveGroupIndices();
        QTest::newRow("105") << 105 << v;
        v.defaultCalcMode = 0;
        QTest::newRow("104") << 104 << v;
        // A 101 file holds no histories, yet setDefaults leaves them alone for that version. They
        // are cleared together with the recent files, from 100 downwards.
        QTest::newRow("101 keeps the lists") << 101 << v;
        v.recentFiles.clear();
        for (HistoryList &history : v.histories)
            history.clear();
        QTest::newRow("100") << 100 << v;
        v.operatorName = " ";
        // The resolution index is still 7 here, although a file this old holds none. Of these rows
        // only the last, allDefaults, puts it back.
        QTest::newRow("99") << 99 << v;
        SettingsValues all;
        all.lastDirectory = QDir::homePath();
        // The folder handed to setDefaults is used in this case alone; in the rows above the
        // program folder stays as it was.
        all.programFolder = "now";
        QTest::newRow("all") << int(SettingsValues::allDefaults) << all;
    }
    void versionDefaultsFallThrough()
    {
        QFETCH(int, version);
        QFETCH(SettingsValues, expected);
        SettingsValues v = awayFromDefaults();
        v.setDefaults(version, "now");
        compareValues(v, expected);
    }

    void codecRoundTripsEveryField()
    {
        SettingsValues v = baseValues();
        v.operatorName = QString::fromUtf8("Пётр Иванов");
        v.lastWavelengthIndex = 2;
        v.lastResolutionIndex = 9;
        v.defaultCalcMode = 3;
        // Six different values, so that slots swapped between encode and parse would show. 170000
        // is the largest index allowed.
        v.waveGroupIndices = {120000, 146801, 146802, 150000, 169999, 170000};
        v.recentFiles = historyOf({"/data/трасса.sor", "/data/b.sor"});
        for (int list = 0; list < SettingsValues::HistoryCount; ++list)
            v.histories[list] = historyOf({QStringLiteral("h%1").arg(list), "x"});
        const QByteArray bytes = SettingsFile::encode(v);
        QVERIFY(bytes.startsWith("Ver107C:\\traces"));
        compareValues(SettingsFile::parse(bytes, QString()), v);
    }

    void oldFileOnDiskIsReadAndSavedAsCurrent()
    {
        TempSettingsHome home;
        // A 104 file ends with the resolution index, so the calculation mode, the wave group
        // indices and the wavelength checked below have to come from the defaults.
        const QByteArray v104 = baseFields(Image().raw("Ver104"))
                                    .text("Ann")
                                    .list({"/x/a.sor"})
                                    .list({"K1"})
                                    .list({})
                                    .list({})
                                    .list({"T1"})
                                    .u8(7)
                                    .bytes();
        QVERIFY(home.writeSettingsFile("settings.cf", v104));
        QVERIFY(home.writeSettingsFile("template.cf", streamTag + streamString("Site") + char(0x3f) +
                                                          streamString("/auto")));
        // The current index is stored before the count: 1 with two names makes Bob the current
        // operator.
        QVERIFY(home.writeSettingsFile("operators.cf", streamTag + be32(1) + be32(2) + streamString("Ann") +
                                                           streamString("Bob")));

        ProgramSettings settings;
        QVERIFY(settings.startupProblems().isEmpty());
        QCOMPARE(settings.lastDirectory(), QString("C:\\traces"));
        QCOMPARE(settings.recentFiles(), QStringList{"/x/a.sor"});
        QCOMPARE(settings.history(SettingsValues::CableIds), QStringList{"K1"});
        QCOMPARE(settings.history(SettingsValues::TerminatingLocations), QStringList{"T1"});
        QCOMPARE(settings.lastResolutionIndex(), quint8(7));
        QCOMPARE(settings.defaultCalcMode(), quint8(0));
        QCOMPARE(settings.waveGroupIndices(), SettingsValues::defaultWaveGroupIndices());
        QCOMPARE(settings.lastWavelengthIndex(), quint8(0));
        QCOMPARE(settings.templateTitle(), QString("Site"));
        QCOMPARE(settings.templateFlags().bits, quint8(0x3f));
        QCOMPARE(settings.autosaveFolder(), QString("/auto"));
        QCOMPARE(settings.operatorList(), (QStringList{"Ann", "Bob"}));
        QCOMPARE(settings.currentOperator(), 1);
        // Reading changes no file.
        QCOMPARE(home.readSettingsFile("settings.cf"), v104);

        // A single change makes save() write the whole file in the 107 layout. What was read from
        // the old file, such as T1 and resolution 7, has to come along.
        settings.setDefaultCalcMode(2);
        QVERIFY(settings.save().ok);
        const QByteArray saved = home.readSettingsFile("settings.cf");
        QVERIFY(saved.startsWith("Ver107C:\\traces"));
        const SettingsValues reread = SettingsFile::parse(saved, QString());
        QCOMPARE(reread.defaultCalcMode, quint8(2));
        QCOMPARE(reread.histories[SettingsValues::TerminatingLocations].entries(), QStringList{"T1"});
        QCOMPARE(reread.lastResolutionIndex, quint8(7));
    }

    void historyRules_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");

        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QStringLiteral("c%1").arg(i);
        const QStringList abc{"a", "b", "c"};

        QTest::newRow("empty text") << abc << QString() << abc;
        QTest::newRow("single blank") << abc << QString(" ") << abc;
        // A text that is already present is not moved to the end, so the order tells when a text
        // was first added and not when it was last used.
        QTest::newRow("duplicate keeps the order") << abc << QString("a") << abc;
        QTest::newRow("case counts") << abc << QString("A") << QStringList{"a", "b", "c", "A"};
        QTest::newRow("two blanks are a text") << abc << QString("  ") << QStringList{"a", "b", "c", "  "};
        // mid(1) leaves c2 to c10, nine entries, so c11 becomes the tenth and nothing is dropped.
        // The inner brackets put c11 into the list; without them it would be passed on as one more
        // column.
        QTest::newRow("tenth entry") << QStringList(ten.mid(1)) << QString("c11")
                                     << (QStringList(ten.mid(1)) << "c11");
        QTest::newRow("eleventh drops the oldest")
            << ten << QString("c11") << (QStringList(ten.mid(1)) << "c11");
        QTest::newRow("duplicate in a full list") << ten << QString("c5") << ten;
    }
    void historyRules()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, after);

        TempSettingsHome home;
        ProgramSettings settings;
        for (const QString &entry : before) {
            // The arguments go to the cable, fibre, originating and terminating lists, and an
            // empty one adds nothing. The same entry goes to the first and last list and to the
            // recent files, so each row checks three lists against one rule.
            settings.addHistoryEntries(entry, QString(), QString(), entry);
            settings.appendRecentFile(entry);
        }
        // The blank for the originating location has to be ignored, which the isEmpty check below
        // confirms.
        settings.addHistoryEntries(text, "fibre", QString(" "), text);
        settings.appendRecentFile(text);

        QCOMPARE(settings.history(SettingsValues::CableIds), after);
        QCOMPARE(settings.history(SettingsValues::TerminatingLocations), after);
        QCOMPARE(settings.history(SettingsValues::FiberIds), QStringList{"fibre"});
        QVERIFY(settings.history(SettingsValues::OriginatingLocations).isEmpty());
        QCOMPARE(settings.recentFiles(), after);
    }

    void recentFilesMenuAndHistoryCombos()
    {
        TempSettingsHome home;
        ProgramSettings settings;
        QMenu menu;
        QSignalMapper mapper;
        WidgetFillers::fillRecentFilesMenu(settings, &menu, &mapper);
        // With no recent files the menu is disabled and not merely empty; adding the first file
        // enables it.
        QVERIFY(!menu.isEnabled());
        QVERIFY(menu.actions().isEmpty());

        // In a menu text a lone & marks the next letter as the shortcut, so it has to be doubled
        // there: R&D appears as R&&D.
        WidgetFillers::addRecentFile(settings, "/t/R&D.sor", &menu, &mapper);
        WidgetFillers::addRecentFile(settings, "/t/b.sor", &menu, &mapper);
        QVERIFY(menu.isEnabled());
        QCOMPARE(menu.actions().size(), 2);
        QCOMPARE(menu.actions().at(0)->text(), QString("/t/R&&D.sor"));
        QCOMPARE(menu.actions().at(1)->text(), QString("/t/b.sor"));

        // The mapper sends the position in the list of recent files, here 1, and recentFile()
        // turns it back into a path.
        QSignalSpy mapped(&mapper, &QSignalMapper::mappedInt);
        menu.actions().at(1)->trigger();
        QCOMPARE(mapped.size(), 1);
        QCOMPARE(settings.recentFile(mapped.at(0).at(0).toInt()), QString("/t/b.sor"));
        // Two files have positions 0 and 1, so 2 and -1 are outside the list and give an empty
        // text.
        QCOMPARE(settings.recentFile(2), QString());
        QCOMPARE(settings.recentFile(-1), QString());

        settings.addHistoryEntries("K", "F", "O", "T");
        QComboBox cable, fibre, terminating;
        // An item that is already in the box has to stay; the history is added after it, so K
        // lands at position 1.
        cable.addItem("typed");
        // A null box is allowed for a form that lacks the field: it is passed over and the box
        // after it is still filled.
        WidgetFillers::fillHistoryCombos(settings, &cable, &fibre, nullptr, &terminating);
        QCOMPARE(cable.count(), 2);
        QCOMPARE(cable.itemText(1), QString("K"));
        QCOMPARE(fibre.itemText(0), QString("F"));
        QCOMPARE(terminating.itemText(0), QString("T"));
    }

    void settersKeepTheirRules()
    {
        TempSettingsHome home;
        ProgramSettings settings;
        // A blank or empty name does not replace a real one, so Ann is expected to remain.
        settings.setOperatorName("Ann");
        settings.setOperatorName(" ");
        settings.setOperatorName(QString());
        QCOMPARE(settings.operatorName(), QString("Ann"));

        // Five different numbers, so that a choice stored in the wrong field would show.
        MeasurementParameters p;
        p.wavelengthIndex = 1;
        p.rangeIndex = 2;
        p.pulseIndex = 3;
        p.resolutionIndex = 4;
        p.averagingIndex = 5;
        settings.setLastMeasurementChoices(p);
        QCOMPARE(settings.lastWavelengthIndex(), quint8(1));
        QCOMPARE(settings.lastRangeIndex(), quint8(2));
        QCOMPARE(settings.lastPulseIndex(), quint8(3));
        QCOMPARE(settings.lastResolutionIndex(), quint8(4));
        QCOMPARE(settings.lastAveragingIndex(), quint8(5));

        // Slots run from 0 to 5, so 6 and -1 are ignored. Slot 0 exists, but 15370 is out of range
        // and leaves its default in place.
        settings.setWaveGroupIndex(1, 146900);
        settings.setWaveGroupIndex(6, 1);
        settings.setWaveGroupIndex(-1, 1);
        settings.setWaveGroupIndex(0, 15370);
        QCOMPARE(settings.waveGroupIndices()[1], 146900);
        QCOMPARE(settings.waveGroupIndices()[0], SettingsValues::defaultGroupIndex);

        // A value that the next start would refuse is not taken; the others are.
        MeasurementParameters wild = p;
        wild.rangeIndex = 10;
        wild.averagingIndex = 7;
        settings.setLastMeasurementChoices(wild);
        QCOMPARE(settings.lastRangeIndex(), quint8(2));
        QCOMPARE(settings.lastAveragingIndex(), quint8(7));
        // Each argument is judged by itself: the group index 15370 and the end-of-fibre threshold
        // 0 are refused and leave 146830 and 3000, while 300, 50000 and 850 are taken.
        settings.setAnalysisParameters(15370, 300, 50000, 0, 850);
        QCOMPARE(settings.groupIndex(), SettingsValues::defaultGroupIndex);
        QCOMPARE(settings.lossThreshold(), quint16(300));
        QCOMPARE(settings.reflectanceThreshold(), quint16(50000));
        QCOMPARE(settings.endOfFiberThreshold(), quint16(3000));
        QCOMPARE(settings.backscatterCoefficient(), quint16(850));
        // 5 is the highest mode, so the 6 that follows changes nothing.
        settings.setDefaultCalcMode(5);
        settings.setDefaultCalcMode(6);
        QCOMPARE(settings.defaultCalcMode(), quint8(5));
        settings.setLastWavelengthIndex(4);
        QCOMPARE(settings.lastWavelengthIndex(), quint8(1));
    }

    void templateRoundTrip()
    {
        TempSettingsHome home;
        // 0xC1 sets bits 0, 6 and 7. The upper two belong to none of the options passed to
        // setTemplate below, so they show whether unknown bits survive a change.
        QVERIFY(home.writeSettingsFile("template.cf", streamTag + streamString("a:b?c") + char(0xC1) +
                                                          streamString("/auto")));
        {
            ProgramSettings settings;
            // The colon and the question mark each become an underscore when the title is read;
            // the file itself still holds them at this point.
            QCOMPARE(settings.templateTitle(), QString("a_b_c"));
            QCOMPARE(settings.templateFlags().bits, quint8(0xC1));
            // The two true arguments give bits 1 and 5, which is 0x22, and bit 0 is cleared. With
            // bits 6 and 7 left from 0xC1 this makes 0xE2.
            QVERIFY(settings.setTemplate("Line 7", true, false, true, false, false, false, "/other").ok);
            QCOMPARE(settings.templateFlags().bits, quint8(0xE2)); // bits 6 and 7 kept
        }
        // setTemplate writes the file itself; no save() has been called.
        QCOMPARE(home.readSettingsFile("template.cf"),
                 streamTag + streamString("Line 7") + char(0xE2) + streamString("/other"));
        ProgramSettings again;
        QCOMPARE(again.templateTitle(), QString("Line 7"));
        QCOMPARE(again.templateFlags().bits, quint8(0xE2));
        QCOMPARE(again.autosaveFolder(), QString("/other"));

        // From a new template, autosave plus the range gives 0x22.
        TempSettingsHome fresh;
        ProgramSettings settings;
        // A new template starts with 0x01. That bit is cleared here as well, and there are no
        // upper bits to keep, so just 0x22 is left.
        settings.setTemplate("T", true, false, true, false, false, false, "/f");
        QCOMPARE(settings.templateFlags().bits, quint8(0x22));
    }

    // A damaged template: the fields read whole and usable are kept, the rest are defaults; one
    // warning, the bytes kept as template.cf.bad, and the file written anew.
    void damagedTemplateFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("flags");
        QTest::newRow("no tag") << QByteArray("garbage") << "OTDR" << 0x01;
        QTest::newRow("empty") << QByteArray() << "OTDR" << 0x01;
        QTest::newRow("cut after the title") << streamTag + streamString("Keep") << "Keep" << 0x01;
        // The folder announces 40 bytes but a single character follows, so it is dropped whole,
        // while the title and flags before it are kept.
        QTest::newRow("cut inside the folder")
            << streamTag + streamString("Keep") + char(0x30) + be32(40) + QByteArray("\0/", 2) << "Keep"
            << 0x30;
        // Three bytes cannot be a whole number of two-byte characters, so the title is refused.
        QTest::newRow("odd string length") << streamTag + be32(3) + "abc"
                                           << "OTDR" << 0x01;
        // An even length close to 2 GiB with two bytes behind it: the announced length alone must
        // not be believed.
        QTest::newRow("title longer than the file") << streamTag + be32(0x7ffffffe) + "ab"
                                                    << "OTDR" << 0x01;
        // A title of blanks is read whole but is not usable. Reading goes on after it, so the
        // flags 0x21 are still taken from the file.
        QTest::newRow("title of blanks, cut before the folder")
            << streamTag + streamString("  ") + char(0x21) << "OTDR" << 0x21;
        QTest::newRow("control character in the folder")
            << streamTag + streamString("Keep") + char(0x21) + streamString("/a\nb") << "Keep" << 0x21;
    }
    void damagedTemplateFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(int, flags);

        TempSettingsHome home;
        QVERIFY(home.writeSettingsFile("template.cf", bytes));
        ProgramSettings settings;
        QCOMPARE(settings.templateTitle(), title);
        QCOMPARE(settings.templateFlags().bits, quint8(flags));
        QCOMPARE(settings.autosaveFolder(), home.home()); // the default folder where none was read
        // The constructor has already rewritten the file, so it now holds what the object holds:
        // the fields that were kept, and defaults for the rest.
        QCOMPARE(home.readSettingsFile("template.cf"),
                 streamTag + streamString(title) + char(flags) + streamString(home.home()));
        checkRepaired(home, settings, "template.cf", bytes);
    }

    void operatorsRoundTrip()
    {
        TempSettingsHome home;
        {
            ProgramSettings settings;
            QVERIFY(settings.setOperators(1, {"Ann", QString::fromUtf8("Борис")}).ok);
        }
        QCOMPARE(home.readSettingsFile("operators.cf"), streamTag + be32(1) + be32(2) + streamString("Ann") +
                                                            streamString(QString::fromUtf8("Борис")));
        ProgramSettings settings;
        QCOMPARE(settings.operatorList(), (QStringList{"Ann", QString::fromUtf8("Борис")}));
        QCOMPARE(settings.currentOperator(), 1);

        // Two names have positions 0 and 1, so 2 points at nobody and becomes -1.
        settings.setOperators(2, {"Ann", "Bob"});
        QCOMPARE(settings.currentOperator(), -1);
    }

    void damagedOperatorFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");
        const QByteArray two = streamString("Ann") + streamString("Bob");
        QTest::newRow("index past the list")
            << streamTag + be32(2) + be32(2) + two << QStringList{"Ann", "Bob"} << -1;
        QTest::newRow("negative index")
            << streamTag + be32(-5) + be32(2) + two << QStringList{"Ann", "Bob"} << -1;
        // The count is only a claim: names are read until the file ends, and index 0 is still
        // valid among the two that were found.
        QTest::newRow("huge count, short file")
            << streamTag + be32(0) + be32(0x7fffffff) + two << QStringList{"Ann", "Bob"} << 0;
        // A negative count gives no names at all, so index 0 points at nothing and becomes -1.
        QTest::newRow("negative count") << streamTag + be32(0) + be32(-1) + two << QStringList() << -1;
        QTest::newRow("cut inside a name")
            << streamTag + be32(0) + be32(2) + streamString("Ann") + be32(6) + QByteArray("\0B", 2)
            << QStringList{"Ann"} << 0;
        QTest::newRow("no tag") << QByteArray("xyz") + be32(0) + be32(1) + streamString("Ann")
                                << QStringList() << -1;
        // Dropping the middle name moves Cy from position 2 to 1, and the current index has to
        // move with it. Left at 2 it would point past the end of the list.
        QTest::newRow("control character in a name") << streamTag + be32(2) + be32(3) + streamString("Ann") +
                                                            streamString("B\x01") + streamString("Cy")
                                                     << QStringList{"Ann", "Cy"} << 1;
    }
    void damagedOperatorFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(int, current);

        TempSettingsHome home;
        QVERIFY(home.writeSettingsFile("operators.cf", bytes));
        ProgramSettings settings;
        QCOMPARE(settings.operatorList(), names);
        QCOMPARE(settings.currentOperator(), current);
        QByteArray written = streamTag + be32(current) + be32(names.size());
        for (const QString &name : names)
            written += streamString(name);
        QCOMPARE(home.readSettingsFile("operators.cf"), written);
        checkRepaired(home, settings, "operators.cf", bytes);
    }

    // The damaged settings.cf of the field: one warning naming the file, the defaults for what
    // is bad, the bytes kept as settings.cf.bad and a sound file in its place.
    void damagedSettingsFileOnDisk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("groupIndex");
        QTest::addColumn<int>("backscatter");
        QTest::addColumn<int>("calcMode");
        // The home folder is looked up in the test function and not here, because the temporary
        // home is set up only there.
        QTest::addColumn<QString>("lastDirectory"); // "*": not checked, "@": the home folder
        QTest::addColumn<QString>("operatorName");
        const int gi = SettingsValues::defaultGroupIndex;
        Fields107 f;
        f.groupIndex = 15370;
        QTest::newRow("group index 15370") << f.bytes() << gi << 790 << 2 << "C:\\traces"
                                           << "Ann";
        // Cut inside the group index: it and everything after it are defaults.
        QTest::newRow("cut") << Fields107().bytes().left(30) << gi << 800 << 0 << "C:\\traces"
                             << " ";
        // Mode 200 and backscatter 0 go back to 0 and 800, while the group index 146700 is in
        // range and has to be kept.
        f = Fields107();
        f.calcMode = 200;
        f.backscatter = 0;
        QTest::newRow("out of range") << f.bytes() << 146700 << 800 << 0 << "C:\\traces"
                                      << "Ann";
        QTest::newRow("garbage") << garbage(300, 7) << gi << 800 << 0 << "*"
                                 << " ";
        QTest::newRow("zeros") << QByteArray(300, '\0') << gi << 800 << 0 << ""
                               << " ";
        // With no NUL anywhere even the first text is lost, so the folder is the default. The
        // zeros above give an empty text instead, which is usable and therefore kept.
        QTest::newRow("0xFF") << QByteArray(300, char(0xFF)) << gi << 800 << 0 << "@"
                              << " ";
    }
    void damagedSettingsFileOnDisk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, groupIndex);
        QFETCH(int, backscatter);
        QFETCH(int, calcMode);
        QFETCH(QString, lastDirectory);
        QFETCH(QString, operatorName);

        TempSettingsHome home;
        QVERIFY(home.writeSettingsFile("settings.cf", bytes));
        ProgramSettings settings;
        QCOMPARE(settings.groupIndex(), groupIndex);
        QCOMPARE(int(settings.backscatterCoefficient()), backscatter);
        QCOMPARE(int(settings.defaultCalcMode()), calcMode);
        QCOMPARE(settings.operatorName(), operatorName);
        if (lastDirectory != "*")
            QCOMPARE(settings.lastDirectory(), lastDirectory == "@" ? QDir::homePath() : lastDirectory);
        checkRepaired(home, settings, "settings.cf", bytes);
        // Reading the rewritten file and encoding it again gives the same bytes only if it is in
        // the current layout and holds nothing that reading would replace.
        const QByteArray written = home.readSettingsFile("settings.cf");
        QCOMPARE(written, SettingsFile::encode(SettingsFile::read(written, programFolder()).values));
    }

    // Read-only settings (a conversion) tell of damage but write nothing: no new file, no
    // rewrite, no .bad copy.
    void readOnlySettingsWriteNothing()
    {
        TempSettingsHome home;
        {
            ProgramSettings settings(SettingsAccess::ReadOnly);
            QVERIFY(settings.startupProblems().isEmpty());
            QCOMPARE(settings.groupIndex(), SettingsValues::defaultGroupIndex);
            // A write that is left out counts as a success, so callers need not ask whether the
            // settings are read-only.
            QVERIFY(settings.save().ok);
            QVERIFY(settings.setTemplate("T", true, true, true, true, true, true, "/f").ok);
            QVERIFY(settings.setOperators(0, {"Ann"}).ok);
            QCOMPARE(settings.templateTitle(), QString("T")); // kept in memory
        }
        // Checked after the object is gone, so a write made during its destruction would show as
        // well.
        QVERIFY(!QFileInfo::exists(home.settingsFolder()));

        Fields107 f;
        f.groupIndex = 15370;
        const QByteArray settingsBytes = f.bytes();
        const QByteArray templateBytes = streamTag + streamString("Keep");
        const QByteArray operatorsBytes("garbage");
        QVERIFY(home.writeSettingsFile("settings.cf", settingsBytes));
        QVERIFY(home.writeSettingsFile("template.cf", templateBytes));
        QVERIFY(home.writeSettingsFile("operators.cf", operatorsBytes));
        {
            // Damage is still reported in this mode: three bad files give three problems, and the
            // loop below finds exactly one for each name.
            ProgramSettings settings(SettingsAccess::ReadOnly);
            QCOMPARE(settings.startupProblems().size(), 3);
            for (const char *name : {"settings.cf", "template.cf", "operators.cf"})
                QVERIFY(settings.startupProblems().filter(name).size() == 1);
            QCOMPARE(settings.groupIndex(), SettingsValues::defaultGroupIndex);
            QCOMPARE(settings.templateTitle(), QString("Keep"));
            // Makes the values in memory differ from the file, so a save() that did write could
            // not go unnoticed.
            settings.setLastDirectory("/elsewhere");
            QVERIFY(settings.save().ok);
        }
        QCOMPARE(home.readSettingsFile("settings.cf"), settingsBytes);
        QCOMPARE(home.readSettingsFile("template.cf"), templateBytes);
        QCOMPARE(home.readSettingsFile("operators.cf"), operatorsBytes);
        // entryList sorts by name by default, so the result can be compared as it is. A .bad copy
        // or a leftover temporary file would be a further entry.
        QCOMPARE(QDir(home.settingsFolder()).entryList(QDir::Files),
                 (QStringList{"operators.cf", "settings.cf", "template.cf"}));
    }

    // A file far too large to be ours is moved out of the way before anything replaces it.
    void oversizedFileIsKeptAside()
    {
        TempSettingsHome home;
        // The file has to exist first, because resizing by name does not create one.
        QVERIFY(home.writeSettingsFile("operators.cf", "x"));
        QFile big(home.settingsFile("operators.cf"));
        QVERIFY(big.resize(16 * 1024 * 1024 + 1));
        ProgramSettings settings;
        QCOMPARE(settings.startupProblems().size(), 1);
        QVERIFY(settings.startupProblems().first().contains("operators.cf.bad"));
        QVERIFY(settings.operatorList().isEmpty());
        // The old name is free again, so the file was moved and not copied, and no empty list was
        // written in its place.
        QVERIFY(!QFileInfo::exists(home.settingsFile("operators.cf")));
        QCOMPARE(QFileInfo(home.settingsFile("operators.cf.bad")).size(), 16 * 1024 * 1024 + 1);
    }

    void failedWritesAreReported()
    {
        // A plain file where the settings folder should be: nothing can be written.
        TempSettingsHome home;
        // TempSettingsHome does not create the settings folder, so its name is free for this plain
        // file.
        QFile blocker(home.settingsFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();

        ProgramSettings settings;
        // A first start writes these two files but no operators.cf, so there is no third problem.
        QCOMPARE(settings.startupProblems().size(), 2); // settings.cf and template.cf
        QCOMPARE(settings.groupIndex(), SettingsValues::defaultGroupIndex);
        const ProgramSettings::WriteResult result = settings.save();
        QVERIFY(!result.ok);
        QVERIFY(result.message.contains(QDir::toNativeSeparators(home.settingsFolder())));
        QVERIFY(!settings.setOperators(0, {"Ann"}).ok);
        QCOMPARE(settings.operatorList(), QStringList{"Ann"}); // kept in memory

        ScriptedDialogs dialogs;
        // A default result counts as a success and has to open no dialog; only the failed one
        // below may.
        DocumentMessages::reportWriteFailure(ProgramSettings::WriteResult());
        QCOMPARE(dialogs.shown.size(), 0);
        DocumentMessages::reportWriteFailure(result);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.at(0).title, QString("Error"));
        QCOMPARE(dialogs.shown.at(0).text, result.message);
    }

    void failedWriteLeavesTheOldFile()
    {
        // The target is a folder with content: the commit fails and the folder stays as it was.
        TempSettingsHome home;
        // A file cannot be renamed over a folder, and the file inside also keeps the folder from
        // being removed as empty.
        QVERIFY(QDir().mkpath(home.settingsFile("template.cf")));
        QFile inner(QDir(home.settingsFile("template.cf")).filePath("inside"));
        QVERIFY(inner.open(QIODevice::WriteOnly));
        inner.close();

        ProgramSettings settings;
        QCOMPARE(settings.startupProblems().size(), 1); // template.cf could not be read
        QCOMPARE(settings.templateTitle(), QString("OTDR"));
        const ProgramSettings::WriteResult result =
            settings.setTemplate("T", true, true, true, true, true, true, "/f");
        QVERIFY(!result.ok);
        QVERIFY(result.message.contains("template.cf"));
        QVERIFY(QFileInfo(home.settingsFile("template.cf")).isDir());
        QVERIFY(inner.exists());
        // No temporary file left behind.
        QCOMPARE(QDir(home.settingsFolder()).entryList(QDir::Files), QStringList{"settings.cf"});
    }

    void writeCutShortLeavesTheOldFile()
    {
        // A write that fails part way (a full disk, a file size limit) is noticed, not committed.
        TempSettingsHome home;
        QByteArray before;
        {
            ProgramSettings settings;
            QVERIFY(settings.save().ok);
            before = home.readSettingsFile("settings.cf");
            // The new entry needs 300 + 4 characters and a NUL, 305 bytes more than before, while
            // the limit below leaves room for 8. The write therefore starts and fails part way.
            settings.appendRecentFile(QString(300, QLatin1Char('x')) + ".sor");
            FileSizeLimit limit(before.size() + 8);
            // If the limit were not in force, save() would succeed and the check below would fail
            // for a reason that has nothing to do with the program.
            QVERIFY(limit.isActive());
            const ProgramSettings::WriteResult result = settings.save();
            QVERIFY(!result.ok);
        }
        QCOMPARE(home.readSettingsFile("settings.cf"), before);
    }

    void unreadableSettingsFileGivesTheDefaults()
    {
        TempSettingsHome home;
        // A folder of this name exists but cannot be opened as a file, so this is a failed read
        // and not a first start.
        QVERIFY(QDir().mkpath(home.settingsFile("settings.cf")));
        ProgramSettings settings;
        QCOMPARE(settings.startupProblems().size(), 1);
        QVERIFY(settings.startupProblems().at(0).contains("settings.cf"));
        QCOMPARE(settings.groupIndex(), SettingsValues::defaultGroupIndex);
        QCOMPARE(settings.lastDirectory(), home.home());
        QCOMPARE(settings.programFolderAtDefaults(), programFolder());
    }

    // A settings file that exists but cannot be read holds the user's folders and operator:
    // the run goes on with the defaults, says so once, and never writes over it.
    void unreadableFilesAreNeverOverwritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        for (const char *name : {"settings.cf", "template.cf", "operators.cf"}) {
            QTest::newRow(qPrintable(QString("%1, pipe").arg(name))) << name << "pipe";
            QTest::newRow(qPrintable(QString("%1, no permission").arg(name))) << name << "permission";
        }
        QTest::newRow("settings.cf, folder") << "settings.cf"
                                             << "folder";
    }

    void unreadableFilesAreNeverOverwritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, how);
        // Permission bits do not hold root back: the file would be read, and the expected problem
        // would not appear.
        if (how == "permission" && ::geteuid() == 0)
            QSKIP("root reads files without permission");
        TempSettingsHome home;
        const QString path = home.settingsFile(name);
        const QByteArray pathBytes = QFile::encodeName(path);
        // This text is not valid in any of the three files. If it were read, the problem would
        // speak of damage and a .bad copy would appear, both of which the checks below rule out.
        QVERIFY(home.writeSettingsFile(name, "the user's own"));
        if (how == "pipe") {
            // The plain file has to go first, because mkfifo fails on a name that is taken.
            QVERIFY(QFile::remove(path));
            QVERIFY(::mkfifo(pathBytes.constData(), 0644) == 0);
        } else if (how == "folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(QDir(path).filePath("inside")));
        } else {
            // Writing stays allowed, so the missing read permission alone does not keep the file
            // from being overwritten; the program's own rule has to.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        // Has to run before ProgramSettings is constructed, since that is when the files are
        // opened, and it goes on until the function ends. In the other cases the empty path leaves
        // it idle.
        const PipeWriterStandIn writer(how == "pipe" ? pathBytes : QByteArray());
        {
            ProgramSettings settings;
            // The other two files are merely absent, which is not a problem, so just the
            // unreadable one is reported.
            QCOMPARE(settings.startupProblems().size(), 1);
            QVERIFY2(settings.startupProblems().first().contains(QDir::toNativeSeparators(path) +
                                                                 " cannot be read"),
                     qPrintable(settings.startupProblems().first()));
            QCOMPARE(settings.groupIndex(), SettingsValues::defaultGroupIndex);
            settings.setLastDirectory("/changed");
            QVERIFY(settings.save().ok); // said at start: nothing more at the end
            const ProgramSettings::WriteResult operators = settings.setOperators(0, {"Ann"});
            // Being blocked is a matter of the single file: setOperators fails only when
            // operators.cf was the unreadable one, and setTemplate below likewise for template.cf.
            QCOMPARE(operators.ok, name != "operators.cf");
            const ProgramSettings::WriteResult templateWrite =
                settings.setTemplate("T", true, true, true, true, true, true, "/f");
            QCOMPARE(templateWrite.ok, name != "template.cf");
            if (!templateWrite.ok)
                QVERIFY(templateWrite.message.contains("left as it is"));
        }
        struct stat status;
        // lstat looks at the entry itself without opening it, so it needs no read permission and
        // cannot block on the pipe.
        QVERIFY(::lstat(pathBytes.constData(), &status) == 0);
        if (how == "pipe") {
            QVERIFY(S_ISFIFO(status.st_mode));
        } else if (how == "folder") {
            QVERIFY(S_ISDIR(status.st_mode));
        } else {
            // Read permission has to be given back before the content can be compared.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(home.readSettingsFile(name), QByteArray("the user's own"));
        }
        // What could not be read cannot be judged damaged, so nothing may be set aside as a bad
        // copy.
        QVERIFY(!QFileInfo::exists(path + ".bad"));
    }
};

// The form without a GUI would not do here, because QMenu and QComboBox need a QApplication.
QTEST_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
