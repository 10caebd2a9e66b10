/*
 * Tests reading, editing and writing of trace files through Tzkfile, TzkReader, TzkWriter and
 * TzkMath. Image and oldestImage assemble input bytes by hand, so a mistake shared by the reader
 * and the writer cannot hide itself. A test usually alters one of these fixtures, reads it into a
 * Tzkfile, and checks the fields, the shortening segments or the bytes that toByteArray gives
 * back. Tables drive the refusal, round-trip, logarithm and segment-editing tests: the _data slot
 * fills the rows and the slot of the same name runs once per row.
 */
#include <QtTest>

#include "document/TzkMath.h"
#include "document/TzkReader.h"
#include "document/TzkWriter.h"
#include "document/Tzkfile.h"
#include "support/FuzzSeedFiles.h"
#include "support/ScriptedDialogs.h"
#include "windows/DocumentMessages.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Fixes the byte order on any host. The array has to be sized beforehand, because qToLittleEndian
// writes through the raw pointer and does not grow it.
QByteArray le16(qint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<qint16>(v, b.data());
    return b;
}

QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// Copies the bit pattern instead of converting the number, so NaN, infinity and negative
// coefficients reach the file unchanged; the refusal rows depend on that.
QByteArray leFloat(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    return le32(qint32(bits));
}

struct Record {
    qint32 start;
    // Has to equal the start of the next record. In the last record it is normally the sample
    // count, such as 300 in version12().
    qint32 end;
    float coefficient;
    QByteArray name; ///< Windows-1251, written with its NUL
};

/// A V1.x file built byte by byte, independent of the writer. Samples are the file's values.
struct Image {
    // Chooses the layout that bytes() produces: '2' and '3' add the segment list, '3' also adds
    // the flag byte, and any other digit gives the plain V1.1 layout.
    char version = '1';
    quint32 serial = 4711;
    quint8 extra1 = 0xA5;
    quint8 extra2 = 0x5A;
    quint16 rvx = 120;
    float shortening = 1.5f;
    QList<Record> records;
    qint32 recordCount = -1; ///< -1: the number of records
    // Kept in file order because the tests change entries by index: 1 for the pulse, 2 for the
    // range, 6 for the input mode.
    quint8 params[8] = {7, 5, 3, 64,
                        9, 1, 0, 11}; ///< param0, pulse, range, averages, param4, filter, mode, param7
    quint8 flag = 1;
    int sampleCount = -1; ///< -1: the number of samples
    QVector<qint16> samples;
    // Has no count of its own in the file. The reader has to infer the second trace from input
    // mode 3 and take its length from the first, so tests that fill it keep both the same size.
    QVector<qint16> samplesB;

    QByteArray bytes() const
    {
        // The signature and version digit take 19 bytes and the fields up to the shortening
        // another 12, so the next part begins at offset 31. With a segment count there, the
        // records or parameters begin at 35. Other tests cut files at these offsets.
        QByteArray out("TZ-keeper file V1.");
        out.append(version);
        out.append(le32(qint32(serial)));
        out.append(char(extra1));
        out.append(char(extra2));
        out.append(le16(qint16(rvx)));
        out.append(leFloat(shortening));
        if (version == '2' || version == '3') {
            out.append(le32(recordCount < 0 ? records.size() : recordCount));
            for (const Record &r : records)
                out.append(le32(r.start) + le32(r.end) + leFloat(r.coefficient) + r.name + '\0');
        }
        out.append(reinterpret_cast<const char *>(params), 8);
        if (version == '3')
            out.append(char(flag));
        // An override changes just the stored number, not the samples that follow, so a file can
        // announce 16501 samples while holding 200.
        out.append(le16(qint16(sampleCount < 0 ? samples.size() : sampleCount)));
        for (const qint16 v : samples)
            out.append(le16(v));
        for (const qint16 v : samplesB)
            out.append(le16(v));
        return out;
    }
};

// Values repeat within -1000 to 999. With step 3 and 200 samples they run from -1000 to -403,
// which gives 1000 and 403 as the extremes after the reader changes the sign.
QVector<qint16> ramp(int n, int step = 3)
{
    QVector<qint16> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = qint16((i * step) % 2000 - 1000);
    return v;
}

Image version11(int n = 200)
{
    Image image;
    image.samples = ramp(n);
    return image;
}

Image version12()
{
    Image image;
    image.version = '2';
    image.samples = ramp(300);
    // The two records join at 120 and end at the sample count, 300. Many refusal rows start from
    // this list and break one of these conditions, so changing it affects them too.
    image.records = {{0, 120, 1.25f, "first"}, {120, 300, 2.f, QByteArray("\xd3\xf7\xe0\xf1\xf2\xee\xea")}};
    return image;
}

/// V1.3 with its flag set and a second trace (input mode 3) rising by step.
Image version13(int step)
{
    Image image = version12();
    image.version = '3';
    // Input mode 3 is what makes the reader expect a second trace; samplesB alone would be
    // trailing bytes.
    image.params[6] = 3;
    image.samplesB = ramp(300, step);
    return image;
}

/// The bytes of an image after a change.
QByteArray changed(Image image, const std::function<void(Image &)> &change)
{
    // The image arrives by value, so the change touches a copy and the fixture stays usable for
    // other rows.
    change(image);
    return image.bytes();
}

/// The oldest variant: free text up to ">", then the fixed layout; arrays A and B of 320 values.
QByteArray oldestImage(quint8 mode, const QVector<qint16> &a, const QVector<qint16> &b,
                       float shortening = 1.46f)
{
    QByteArray out("TZ KEEPER trace\r\nNumber: 90817\nDate 1.1.1999\n");
    // Offsets in this block count from the '>' mark at index 0, not from the start of the file,
    // since the text before it can have any length. Bytes not set below stay zero.
    QByteArray fixed(38, '\0');
    qToLittleEndian<quint16>(210, fixed.data() + 1);
    std::memcpy(fixed.data() + 17, leFloat(shortening).constData(), 4);
    fixed[29] = 4;  // param0
    fixed[30] = 2;  // pulse
    fixed[31] = 8;  // range
    fixed[32] = 16; // averages
    fixed[33] = 5;  // param4
    fixed[34] = 99; // not read
    fixed[35] = 1;  // filter
    fixed[36] = char(mode);
    fixed[37] = 6; // param7
    fixed[0] = '>';
    out.append(fixed);
    // Mode 3 stores two pairs of arrays. The same a and b are written for both, so a correct
    // reader yields two equal traces.
    const int traces = mode == 3 ? 2 : 1;
    for (int t = 0; t < traces; ++t) {
        // value() gives 0 beyond the end of the vector, so callers that care only about the header
        // can pass empty arrays and still get a file of full length.
        for (int i = 0; i < 320; ++i)
            out.append(le16(a.value(i)));
        for (int i = 0; i < 320; ++i)
            out.append(le16(b.value(i)));
    }
    return out;
}

// The file stores samples with the opposite sign to the document; this turns an image's values
// into the ones expected after reading.
QVector<qint16> negated(const QVector<qint16> &v)
{
    QVector<qint16> out;
    for (const qint16 x : v)
        out.append(qint16(-x));
    return out;
}

/// A document read from bytes; the test fails when they are rejected.
bool readInto(Tzkfile &trace, const QByteArray &bytes)
{
    // The outcome is returned rather than checked here because QVERIFY leaves only the function it
    // stands in. Callers wrap this call in QVERIFY so that the test itself stops.
    return trace.read(bytes, QStringLiteral("/data/traces/line 4.tzk")).ok();
}

struct Span {
    qint32 start;
    qint32 end;
    float coefficient;
};

QList<Span> spans(const Tzkfile &trace)
{
    QList<Span> out;
    for (const ShorteningSegment &s : trace.segments())
        out.append({s.start, s.end, s.coefficient});
    return out;
}

// Turns the list into one string such as "{0,50,1} {50,150,4}", so a failed comparison prints both
// complete lists instead of one differing number.
QString describe(const QList<Span> &list)
{
    QStringList parts;
    for (const Span &s : list)
        parts << QStringLiteral("{%1,%2,%3}").arg(s.start).arg(s.end).arg(double(s.coefficient));
    return parts.join(' ');
}

/// A document of n samples with the given segments (file V1.2, range index 0).
QByteArray segmentedFile(int n, const QList<Record> &records, quint8 range = 0)
{
    // The shortening stays at the Image default of 1.5. That matters when records is empty,
    // because the file's coefficient is then the only one available.
    Image image;
    image.version = '2';
    image.samples = ramp(n);
    image.records = records;
    image.params[2] = range;
    return image.bytes();
}

/// The fuzz seeds of the reader: small files of our own writer, one per shape of file.
FuzzSeedFiles::Seeds fuzzSeeds()
{
    // Parsing and writing again makes the seeds follow the writer: a change in its output changes
    // these bytes, and the comparison with the stored seeds then fails until they are written
    // afresh.
    const auto rewritten = [](const QByteArray &bytes) {
        return TzkWriter::write(TzkReader::parse(bytes).data);
    };
    return {{"v11.tzk", rewritten(version11(120).bytes())},
            {"v12-segments.tzk", rewritten(version12().bytes())},
            {"v13-two-traces.tzk", rewritten(version13(5).bytes())},
            {"from-oldest.tzk", rewritten(oldestImage(0, ramp(320), ramp(320, 7)))}};
}

} // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template at global
// scope. Test table columns carry their cells through Qt's meta-type system, which is how the
// record lists reach applyingACoefficient.
Q_DECLARE_METATYPE(Image)
Q_DECLARE_METATYPE(QList<Record>)

class TestTzkfile : public QObject
{
    Q_OBJECT

private slots:
    void fuzzSeedsAreOurWritersFiles()
    {
        // OVIX_WRITE_SEEDS=<folder> writes them afresh (fuzz/seeds/tzkreader in the sources).
        FuzzSeedFiles::compareOrWrite(QFINDTESTDATA("../fuzz/seeds/tzkreader"), fuzzSeeds(),
                                      [](const QByteArray &bytes) { return TzkReader::parse(bytes).ok(); });
    }

    void readsEveryVersion()
    {
        // V1.1: one segment from the file's coefficient, samples negated.
        {
            Tzkfile trace(nullptr);
            const Image image = version11();
            QVERIFY(readInto(trace, image.bytes()));
            const TzkTraceData &d = trace.traceData();
            QCOMPARE(d.serialNumber, 4711u);
            QCOMPARE(d.extraByte1, quint8(0xA5));
            QCOMPARE(d.extraByte2, quint8(0x5A));
            QCOMPARE(d.rvx, quint16(120));
            QCOMPARE(d.shortening, 1.5f);
            QCOMPARE(d.param0, quint8(7));
            QCOMPARE(d.pulseIndex, quint8(5));
            QCOMPARE(d.rangeIndex, quint8(3));
            QCOMPARE(d.averages, quint8(64));
            QCOMPARE(d.param4, quint8(9));
            QCOMPARE(d.filter, quint8(1));
            QCOMPARE(d.inputMode, quint8(0));
            QCOMPARE(d.param7, quint8(11));
            QCOMPARE(d.samples, negated(image.samples));
            QVERIFY(d.samplesB.isEmpty());
            QVERIFY(!d.isVersion13);
            QCOMPARE(trace.segmentCount(), 1);
            QCOMPARE(trace.segmentStart(0), 0);
            QCOMPARE(trace.segmentEnd(0), 200);
            QCOMPARE(trace.segmentCoefficient(0), 1.5f);
            // V1.1 has no place for a name, so the segment made by the reader gets a single space.
            // That blank counts as no comment when the file is written again.
            QCOMPARE(trace.segmentName(0), QStringLiteral(" "));
            // A tenth of the sample count: 200 / 10 here, and 320 / 10 = 32 for the oldest
            // variant.
            QCOMPARE(trace.maxZoomX(), 20.0);
            QCOMPARE(trace.fileName(), QStringLiteral("line 4.tzk"));
            QCOMPARE(trace.minimum(0), qint16(403));
            QCOMPARE(trace.maximum(0), qint16(1000));
            // Index 1 gives 0 while samplesB is empty. Index 2 holds logarithmic values, so its
            // maximum is that of 1000: 20 * log10(1000) = 60.
            QCOMPARE(trace.minimum(1), qint16(0));
            QCOMPARE(trace.maximum(2), TzkMath::logarithmicValue(1000));
        }
        // V1.2: the segment list with Windows-1251 names.
        {
            Tzkfile trace(nullptr);
            QVERIFY(readInto(trace, version12().bytes()));
            QCOMPARE(trace.segmentCount(), 2);
            QCOMPARE(trace.segmentName(0), QStringLiteral("first"));
            QCOMPARE(trace.segmentName(1), QString::fromUtf8("Участок"));
            QCOMPARE(trace.segmentEnd(0), 120);
            QCOMPARE(trace.segmentStart(1), 120);
            QCOMPARE(trace.segmentCoefficient(1), 2.f);
            QCOMPARE(trace.sampleCount(), 300);
            QCOMPARE(trace.traceData().param7, quint8(11));
        }
        // V1.3 with its flag byte, and a second trace in input mode 3.
        for (const quint8 flag : {quint8(1), quint8(0)}) {
            // The flag byte, not the digit in the signature, decides isVersion13(), and with it
            // the range table: index 9 reads as 10 km with the flag set and as 50 km without it.
            Image image = version13(7);
            image.flag = flag;
            image.params[2] = 9;
            Tzkfile trace(nullptr);
            QVERIFY(readInto(trace, image.bytes()));
            QCOMPARE(trace.isVersion13(), flag != 0);
            QCOMPARE(trace.traceData().samplesB, negated(image.samplesB));
            QCOMPARE(trace.samples(1, false), negated(image.samplesB));
            QCOMPARE(trace.rangeText(), flag ? QStringLiteral("10 km") : QStringLiteral("50 km"));
            QCOMPARE(trace.modeText(), QStringLiteral("A and B"));
        }
        // Any other version digit is read as V1.1.
        {
            Image image = version11();
            // bytes() writes neither a segment list nor a flag for this digit, so the bytes do
            // follow the V1.1 layout that the reader falls back to.
            image.version = '7';
            Tzkfile trace(nullptr);
            QVERIFY(readInto(trace, image.bytes()));
            QCOMPARE(trace.segmentCount(), 1);
            QCOMPARE(trace.segmentEnd(0), 200);
        }
        // A segment count below 1 leaves no segments; the parameters follow at 35.
        {
            Image image = version12();
            image.records.clear();
            image.recordCount = -5;
            Tzkfile trace(nullptr);
            QVERIFY(readInto(trace, image.bytes()));
            QCOMPARE(trace.segmentCount(), 0);
            QCOMPARE(trace.traceData().pulseIndex, quint8(5));
            // Distances are summed over the segments, so without any segment there is no distance,
            // even for a valid sample index.
            QCOMPARE(trace.sampleToDistance(100), 0.0);
        }
    }

    void readsTheOldestVariant()
    {
        QVector<qint16> a(320), b(320);
        for (int i = 0; i < 320; ++i) {
            // The oldest variant stores two arrays per trace, and a sample is half their sum.
            // Unlike the later versions, the sign is kept. At index 100 that is (-200 - 197) / 2 =
            // -397 / 2, truncated to -198.
            a[i] = qint16(i * 5 - 700);
            b[i] = qint16(-i * 2 + 3);
        }
        a[0] = 3;
        b[0] = -4; // -1 / 2: truncated toward zero
        a[1] = -3;
        b[1] = 0; // -3 / 2 = -1
        a[2] = 32767;
        // The sum is 65534, which does not fit in 16 bits. It has to be formed in a wider type
        // before halving, which brings it back to 32767.
        b[2] = 32767; // no overflow in the sum
        for (const quint8 mode : {quint8(0), quint8(3)}) {
            Tzkfile trace(nullptr);
            QVERIFY(readInto(trace, oldestImage(mode, a, b)));
            const TzkTraceData &d = trace.traceData();
            QCOMPARE(d.serialNumber, 90817u);
            QCOMPARE(d.rvx, quint16(210));
            QCOMPARE(d.param0, quint8(4));
            QCOMPARE(d.pulseIndex, quint8(2));
            QCOMPARE(d.rangeIndex, quint8(8));
            QCOMPARE(d.averages, quint8(16));
            QCOMPARE(d.param4, quint8(5));
            QCOMPARE(d.filter, quint8(1));
            QCOMPARE(d.param7, quint8(6));
            QVERIFY(d.isVersion13);
            QCOMPARE(trace.sampleCount(), 320);
            QCOMPARE(d.samples.at(0), qint16(0));
            QCOMPARE(d.samples.at(1), qint16(-1));
            QCOMPARE(d.samples.at(2), qint16(32767));
            QCOMPARE(d.samples.at(100), qint16((500 - 700 - 200 + 3) / 2));
            QCOMPARE(d.samplesB, mode == 3 ? d.samples : TzkSamples());
            QCOMPARE(trace.maxZoomX(), 32.0);
            QCOMPARE(trace.segmentCount(), 1);
            // The segment ends at the last index, 319, not at the count of 320. The reader accepts
            // such an end, since the saved copy below is read back with it.
            QCOMPARE(trace.segmentEnd(0), 319);
            QCOMPARE(trace.rangeText(), QStringLiteral("5 km")); // the V1.3 table

            // Saved, it becomes a V1.3 file with the same samples and one segment to 319.
            const QByteArray saved = trace.toByteArray();
            QVERIFY(saved.startsWith("TZ-keeper file V1.3"));
            Tzkfile again(nullptr);
            QVERIFY(readInto(again, saved));
            QCOMPARE(again.traceData().samples, d.samples);
            QCOMPARE(again.traceData().samplesB, d.samplesB);
            QCOMPARE(again.segmentCount(), 1);
            QCOMPARE(again.segmentEnd(0), 319);
            QVERIFY(again.isVersion13());
        }
        // No "Number" line: serial number 0.
        QByteArray noNumber = oldestImage(0, a, b);
        // The replacement has the same length, so nothing after it moves and the missing keyword
        // is the only difference.
        noNumber.replace("Number", "Nummer");
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, noNumber));
        QCOMPARE(trace.traceData().serialNumber, 0u);
    }

    // A value outside the format's ranges and segments that cannot be used both refuse the file
    // with their reason; the document tells, the window shows it as a warning headed "Error!".
    void refusedFilesSayWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        // Each helper fixes the error code and the reason for its group of rows, so a row names
        // only its case and its bytes. The code travels as an int to avoid registering the enum as
        // a meta-type.
        const auto outOfRange = [](const char *name, const QByteArray &bytes) {
            QTest::newRow(name) << bytes << int(TzkReadError::OutOfRange)
                                << QStringLiteral("a field holds a value outside the format's ranges");
        };
        const auto damaged = [](const char *name, const QByteArray &bytes) {
            QTest::newRow(name) << bytes << int(TzkReadError::Damaged)
                                << QStringLiteral("the shortening segments cannot be used");
        };
        outOfRange("rvx 34", changed(version11(), [](Image &i) { i.rvx = 34; }));
        outOfRange("rvx 351", changed(version11(), [](Image &i) { i.rvx = 351; }));
        // The rows for pulse, range, mode and upper sample count lie one step beyond values that
        // other tests read successfully: pulse 12, range 9, mode 4 and 16500 samples. Moving a
        // limit therefore means changing both places.
        outOfRange("pulse 13", changed(version11(), [](Image &i) { i.params[1] = 13; }));
        outOfRange("range 10", changed(version11(), [](Image &i) { i.params[2] = 10; }));
        outOfRange("mode 5", changed(version11(), [](Image &i) { i.params[6] = 5; }));
        outOfRange("99 samples", changed(version11(), [](Image &i) { i.samples = ramp(99); }));
        outOfRange("16501 samples", changed(version11(), [](Image &i) { i.sampleCount = 16501; }));
        outOfRange("no '>' in the oldest variant", QByteArray("TZ KEEPER file without its mark"));
        QByteArray oldestRvx = oldestImage(0, {}, {});
        // The rvx field follows the mark as two bytes, low byte first, so 10 and 0 make 10.
        // Searching for the mark works because the text before it contains no '>'.
        oldestRvx[oldestRvx.indexOf('>') + 1] = char(10);
        oldestRvx[oldestRvx.indexOf('>') + 2] = char(0);
        outOfRange("oldest variant, rvx 10", oldestRvx);

        const float nan = std::numeric_limits<float>::quiet_NaN();
        damaged("huge count", changed(version12(), [](Image &i) { i.recordCount = 0x7FFFFFFF; }));
        damaged("more records than bytes", changed(version12(), [](Image &i) { i.recordCount = 40; }));
        damaged("coefficient 0", changed(version12(), [](Image &i) { i.records[1].coefficient = 0.f; }));
        damaged("negative coefficient",
                changed(version12(), [](Image &i) { i.records[0].coefficient = -2.f; }));
        damaged("NaN coefficient", changed(version12(), [nan](Image &i) { i.records[0].coefficient = nan; }));
        damaged("gap", changed(version12(), [](Image &i) { i.records[1].start = 130; }));
        damaged("first not at 0", changed(version12(), [](Image &i) { i.records[0].start = 5; }));
        // Both sides of the joint move to 400, so the records still meet. What is wrong is the
        // second one, which now runs from 400 back to 300.
        damaged("backwards", changed(version12(), [](Image &i) {
                    i.records[0].end = 400;
                    i.records[1].start = 400;
                }));
        damaged("beyond the samples", changed(version12(), [](Image &i) { i.records[1].end = 301; }));
        damaged("short of the samples", changed(version12(), [](Image &i) { i.records[1].end = 250; }));
        damaged("V1.1 coefficient 0", changed(version11(), [](Image &i) { i.shortening = 0.f; }));
        damaged("no segments, infinite coefficient", changed(version12(), [](Image &i) {
                    i.records.clear();
                    i.shortening = std::numeric_limits<float>::infinity();
                }));
        damaged("oldest, coefficient 0", oldestImage(0, {}, {}, 0.f));
        // The last name runs to the end of the file without its NUL.
        Image listed;
        listed.version = '2';
        // Keeps the 31 bytes up to and including the shortening and drops the count that bytes()
        // wrote. The next line then supplies its own count of 1 and a single record from 0 to 200.
        QByteArray unterminated = listed.bytes().left(19 + 12);
        unterminated += le32(1) + le32(0) + le32(200) + leFloat(1.f) + QByteArray(200, 'x');
        damaged("name without its end", unterminated);
    }

    void refusedFilesSayWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QFETCH(QString, reason);
        ScriptedDialogs dialogs;
        Tzkfile trace(nullptr);
        const TraceLoadResult result = trace.read(bytes, QStringLiteral("/data/traces/line 4.tzk"));
        QVERIFY(!result);
        // Parses the bytes a second time because the load result is checked only by its text,
        // while the table also fixes the reader's error code.
        QCOMPARE(TzkReader::parse(bytes).error, TzkReadError(error));
        // Reading must not open a dialog by itself; it only returns the failure. The message
        // counted below comes from the explicit reportBrokenFile call.
        QCOMPARE(dialogs.shown.size(), 0);
        QVERIFY(result.failure.startsWith(QStringLiteral("File is broken or its format is wrong\n")));
        QVERIFY2(result.failure.contains(reason), qPrintable(result.failure));

        DocumentMessages::reportBrokenFile(result.failure);
        QCOMPARE(dialogs.count("message"), 1);
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("Error!"));
        QCOMPARE(dialogs.shown.first().text, result.failure);
        QCOMPARE(dialogs.shown.first().icon, QMessageBox::Warning);
    }

    void anEmptyFileIsReported()
    {
        ScriptedDialogs dialogs;
        Tzkfile trace(nullptr);
        const TraceLoadResult result = trace.read(QByteArray(), QStringLiteral("/data/empty.tzk"));
        QVERIFY(!result);
        QCOMPARE(dialogs.shown.size(), 0);
        // Compared in full, because this text also has to name the path, and its reason differs
        // from the two in the refusal table.
        QCOMPARE(result.failure,
                 QStringLiteral("File is broken or its format is wrong\n/data/empty.tzk: the file is empty"));
    }

    void truncatedFilesReadSafely()
    {
        // Every prefix of a good file: rejected, or read with the missing samples as 0.
        const Image image = version13(11);
        const QByteArray whole = image.bytes();
        // Runs up to and including the full size, so the complete file is covered as well.
        // Prefixes that end inside the header or the segment list may be refused; the ones
        // accepted must have both traces at the announced length.
        for (int size = 0; size <= whole.size(); ++size) {
            const TzkReadResult result = TzkReader::parse(whole.left(size));
            if (!result.ok())
                continue;
            QCOMPARE(result.data.samples.size(), 300);
            QCOMPARE(result.data.samplesB.size(), 300);
        }
        // Cut inside the first trace: the rest reads as zeros.
        const int samplesAt = whole.size() - 4 * 300;
        const TzkReadResult cut = TzkReader::parse(whole.left(samplesAt + 2 * 150 + 1));
        QVERIFY(cut.ok());
        QCOMPARE(cut.data.samples.mid(0, 150), negated(image.samples).mid(0, 150));
        // The cut leaves just the low byte of sample 150, and the missing high byte counts as
        // zero. The stored value is 150 * 3 - 1000 = -550, or 0xFDDA; 0xDA alone is 218, so the
        // document holds -218.
        QCOMPARE(cut.data.samples.at(150), qint16(-(image.samples.at(150) & 0xFF)));
        QCOMPARE(cut.data.samples.mid(151), TzkSamples(149, 0));
        QCOMPARE(cut.data.samplesB, TzkSamples(300, 0));
    }

    void writeThenReadGivesTheSameDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 16500 is the largest count the reader takes; the refusal table has 16501.
        QTest::newRow("V1.1") << version11(16500).bytes();
        QTest::newRow("V1.2") << version12().bytes();
        QTest::newRow("V1.3, two traces") << version13(5).bytes();
        Image extremes = version11();
        // -32768 has no positive counterpart in 16 bits. The row checks that the sign change on
        // reading and the one on writing still give back the original bytes.
        extremes.samples[0] = -32768;
        extremes.samples[1] = 32767;
        QTest::newRow("extreme samples") << extremes.bytes();
    }

    void writeThenReadGivesTheSameDocument()
    {
        QFETCH(QByteArray, bytes);
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, bytes));
        // Comparing bytes instead of fields also covers values with no visible use, such as the
        // two extra bytes, and the exact encoding of the names.
        QCOMPARE(trace.toByteArray(), bytes); // byte for byte
    }

    void writingAFile()
    {
        QTemporaryDir dir;
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, version12().bytes()));
        const QString path = dir.filePath(QStringLiteral("saved.tzk"));
        QVERIFY(trace.writeFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), version12().bytes());

        QString error;
        // The folder "missing" is not created, so opening the target fails. The call must then
        // return false and also fill in the error text.
        QVERIFY(!trace.writeFile(dir.filePath(QStringLiteral("missing/saved.tzk")), &error));
        QVERIFY(!error.isEmpty());
    }

    void writtenVersionFollowsTheSegments()
    {
        // A V1.3 file with flag 0 is written back as V1.2 (two segments).
        Image image = version12();
        image.version = '3';
        image.flag = 0;
        // A named segment rules out V1.1, as shown further down. Blank names leave that version
        // open once the two segments have become one.
        image.records[0].name = " ";
        image.records[1].name = " ";
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, image.bytes()));
        QVERIFY(trace.toByteArray().startsWith("TZ-keeper file V1.2"));

        // The first coefficient over the whole trace: one segment, written as V1.1.
        trace.applyShortening(trace.segmentStart(0), trace.segmentEnd(1), trace.segmentCoefficient(0));
        QCOMPARE(trace.segmentCount(), 1);
        QCOMPARE(trace.shortening(), 1.25f);
        const QByteArray saved = trace.toByteArray();
        QVERIFY(saved.startsWith("TZ-keeper file V1.1"));
        Tzkfile again(nullptr);
        QVERIFY(readInto(again, saved));
        QCOMPARE(again.segmentCount(), 1);
        QCOMPARE(again.segmentCoefficient(0), 1.25f);
        // V1.1 stores no segment bounds, so the end is rebuilt from the sample count on reading.
        QCOMPARE(again.segmentEnd(0), 300);

        // A single segment with a comment keeps it: a V1.2 file, not V1.1.
        trace.setSegmentName(QStringLiteral("splice box"), 0);
        const QByteArray named = trace.toByteArray();
        QVERIFY(named.startsWith("TZ-keeper file V1.2"));
        QVERIFY(readInto(again, named));
        QCOMPARE(again.segmentName(0), QStringLiteral("splice box"));

        // The only segment's coefficient is the file's: changing it survives a V1.1 save.
        Tzkfile single(nullptr);
        QVERIFY(readInto(single, version11().bytes()));
        // V1.1 stores only the file's coefficient. The setter therefore has to update that one
        // along with the segment's, or the new value would be lost on saving.
        single.setSegmentCoefficient(2.5f, 0);
        QVERIFY(readInto(again, single.toByteArray()));
        QCOMPARE(again.segmentCoefficient(0), 2.5f);
        single.setSegmentCoefficient(0.f, 0); // not a usable coefficient: ignored
        QCOMPARE(single.segmentCoefficient(0), 2.5f);

        // A V1.2 file whose only segment disagrees with the file's coefficient: written as V1.1,
        // the segment's coefficient is the one kept.
        Image disagreeing = version12();
        disagreeing.records = {{0, 300, 2.f, " "}};
        disagreeing.shortening = 1.5f;
        QVERIFY(readInto(single, disagreeing.bytes()));
        const QByteArray asV11 = single.toByteArray();
        QVERIFY(asV11.startsWith("TZ-keeper file V1.1"));
        QVERIFY(readInto(again, asV11));
        QCOMPARE(again.segmentCoefficient(0), 2.f);
    }

    void logarithmicValues_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("expected");
        // The expected values are 20 * log10 of the magnitude, in whole numbers, with the sample's
        // sign put back: 100 gives 40, so -100 gives -40. Zero needs a case of its own because its
        // logarithm is not finite.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("10") << 10 << 20;
        QTest::newRow("-100") << -100 << -40;
        QTest::newRow("2: 6.02") << 2 << 6;
        QTest::newRow("32767") << 32767 << 90;
        QTest::newRow("-32767") << -32767 << -90;
        // The magnitude, 32768, does not fit in a qint16, so it has to be taken in a wider type to
        // give 90 and then -90.
        QTest::newRow("-32768") << -32768 << -90;
    }

    void logarithmicValues()
    {
        QFETCH(int, sample);
        QFETCH(int, expected);
        QCOMPARE(int(TzkMath::logarithmicValue(qint16(sample))), expected);
    }

    void distancesPerSegment()
    {
        // Range 9 (4.6875 m a sample), one segment of coefficient 2.
        Image image = version11(2000);
        image.params[2] = 9;
        image.shortening = 2.f;
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, image.bytes()));
        QCOMPARE(trace.sampleToDistance(0), 0.0);
        // Distance is samples times metres per sample, divided by the coefficient: 1000 * 4.6875 /
        // 2 = 2343.75.
        QCOMPARE(trace.sampleToDistance(1000), 2343.75);

        // Range 0 (0.146484375 m): 100 samples at k 1, then 200 at k 2, then 100 at k 4.
        Tzkfile segmented(nullptr);
        QVERIFY(readInto(
            segmented, segmentedFile(400, {{0, 100, 1.f, " "}, {100, 300, 2.f, " "}, {300, 400, 4.f, " "}})));
        const double step = 0.146484375;
        QCOMPARE(segmented.sampleToDistance(50), 50 * step);
        QCOMPARE(segmented.sampleToDistance(100), 100 * step);
        QCOMPARE(segmented.sampleToDistance(200), 100 * step + 100 * step / 2);
        // In units of step the parts are 100, 200 / 2 = 100 and 100 / 4 = 25, so the whole trace
        // is 225 steps long. The screen positions below rest on this total.
        QCOMPARE(segmented.traceLength(), 100 * step + 200 * step / 2 + 100 * step / 4);

        // Screen positions: the plot spans 1000 px at zoom 1; x = 30 is the trace start.
        const double total = segmented.traceLength();
        const auto xOf = [total](double metres) { return int(std::lround(30 + 1000 * metres / total)); };
        QCOMPARE(segmented.screenToSample(30, 1000, 1.0, 0), 0);
        // 150 of 225 steps fall at pixel 30 + 666.7, rounded to 697. Going back, the first segment
        // uses up 100 steps, and the other 50 at coefficient 2 are 100 samples, hence sample 200.
        QCOMPARE(segmented.screenToSample(xOf(150 * step), 1000, 1.0, 0), 200);
        QCOMPARE(segmented.screenToSample(1030, 1000, 1.0, 0), 400);
        QCOMPARE(segmented.screenToSample(5000, 1000, 1.0, 0), 400);
        QCOMPARE(segmented.screenToSample(0, 1000, 1.0, 0), 0); // left of the start
        // With width 500 and zoom 2 the trace again spans 1000 px. The scroll offset is added to
        // the position: 530 - 30 + 500 = 1000, which is its end.
        QCOMPARE(segmented.screenToSample(530, 500, 2.0, 500), 400);
        // A plot of width 0 has no scale to divide by, so a placeholder takes the place of a
        // distance.
        QCOMPARE(segmented.distanceText(100, 0, 1.0, 0), QStringLiteral("---"));
    }

    void distanceTexts()
    {
        // Length 2000 x 0.146484375 = 292.96875 m at range 0; make one pixel 0.1 m.
        Tzkfile trace(nullptr);
        Image image = version11(2000);
        image.params[2] = 0;
        image.shortening = 1.f;
        QVERIFY(readInto(trace, image.bytes()));
        // The plot spans width * zoom pixels, here ten for every metre of trace, which makes one
        // pixel 0.1 m.
        const double zoom = trace.traceLength() * 10 / 1000.0;
        // 9996 px are 999.6 m. Rounding to whole metres comes before the choice of unit, so this
        // shows as 1 km, while 999.4 m below stays at 999 m. The position lies far beyond the
        // trace and is not limited to its length.
        QCOMPARE(trace.distanceText(30 + 9996, 1000, zoom, 0), QStringLiteral("1 km"));
        QCOMPARE(trace.distanceText(30 + 9994, 1000, zoom, 0), QStringLiteral("999 m"));
        // The offset alone gives 1500.5 m, which rounds up to 1501 m.
        QCOMPARE(trace.distanceText(30, 1000, zoom, 15005), QStringLiteral("1.501 km"));
    }

    void movingASegmentEnd()
    {
        const double step = 0.146484375;
        const QList<Record> two = {{0, 100, 1.f, " "}, {100, 300, 2.f, " "}};
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, segmentedFile(300, two)));
        // Leaves {0,60} and {60,300}, the state from which the next move on this document is
        // counted. The steps of this test build on each other, so their order matters.
        QVERIFY(trace.setSegmentEnd(60 * step, 0));
        QCOMPARE(trace.segmentEnd(0), 60);
        QCOMPARE(trace.segmentStart(1), 60);

        // Far beyond: at most the pair's length in metres, counted at this segment's scale
        // (57 + 240 / 2 samples).
        QVERIFY(trace.setSegmentEnd(1e6, 0));
        QCOMPARE(trace.segmentEnd(0), 177);
        // With equal coefficients the next segment keeps its last 5 samples.
        Tzkfile even(nullptr);
        QVERIFY(readInto(even, segmentedFile(300, {{0, 100, 2.f, " "}, {100, 300, 2.f, " "}})));
        QVERIFY(even.setSegmentEnd(1e6, 0));
        // Both segments share one scale here, so the limit is simply 300 - 5.
        QCOMPARE(even.segmentEnd(0), 295);
        // Before the segment's start: it keeps 5 samples.
        QVERIFY(trace.setSegmentEnd(-10, 0));
        QCOMPARE(trace.segmentEnd(0), 5);
        // The last segment has no end to move; NaN is no distance.
        QVERIFY(!trace.setSegmentEnd(10, 1));
        QVERIFY(!trace.setSegmentEnd(10, -1));
        QVERIFY(!trace.setSegmentEnd(std::nan(""), 0));

        // Two segments of 5 samples together cannot both keep 5.
        Tzkfile tight(nullptr);
        QVERIFY(
            readInto(tight, segmentedFile(300, {{0, 4, 1.f, " "}, {4, 9, 1.f, " "}, {9, 300, 1.f, " "}})));
        // The pair covers samples 0 to 9, one fewer than the 10 that two minimum lengths need. The
        // move is refused and both the end and the next start stay at 4.
        QVERIFY(!tight.setSegmentEnd(2 * step, 0));
        QCOMPARE(tight.segmentEnd(0), 4);
        QCOMPARE(tight.segmentStart(1), 4);
    }

    void applyingACoefficient_data()
    {
        QTest::addColumn<QList<Record>>("records");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("expected");
        const QList<Record> one = {{0, 300, 1.f, " "}};
        const QList<Record> three = {{0, 100, 1.f, "a"}, {100, 200, 2.f, "b"}, {200, 300, 3.f, "c"}};
        // A span strictly inside one segment splits it in three, and the new tail ends at 299, the
        // last index. Rows that merely cut a segment at one side keep its old end of 300.
        QTest::newRow("inside one") << one << 50 << 150 << "{0,50,1} {50,150,4} {150,299,1}";
        QTest::newRow("reversed span") << one << 150 << 50 << "{0,50,1} {50,150,4} {150,299,1}";
        QTest::newRow("from a start") << one << 0 << 150 << "{0,150,4} {150,300,1}";
        QTest::newRow("to an end") << one << 150 << 300 << "{0,150,1} {150,300,4}";
        QTest::newRow("a whole segment") << three << 100 << 200 << "{0,100,1} {100,200,4} {200,300,3}";
        QTest::newRow("across, neither edge") << three << 50 << 250 << "{0,50,1} {50,250,4} {250,300,3}";
        // Segments cut by the span keep their own coefficient on the part outside it: the first
        // retains 0 to 50 and the second 150 to 200.
        QTest::newRow("across neighbours")
            << three << 50 << 150 << "{0,50,1} {50,150,4} {150,200,2} {200,300,3}";
        QTest::newRow("across, from a start") << three << 0 << 250 << "{0,250,4} {250,300,3}";
        QTest::newRow("across, to an end") << three << 50 << 200 << "{0,50,1} {50,200,4} {200,300,3}";
        QTest::newRow("across, both edges") << three << 100 << 300 << "{0,100,1} {100,300,4}";
        QTest::newRow("everything") << three << 0 << 300 << "{0,300,4}";
        // Limits outside the trace are brought back to 0 and 300 before anything is applied, so
        // this equals the row above.
        QTest::newRow("beyond the trace") << three << -20 << 900 << "{0,300,4}";
        // First and last are equal, so there is nothing to cover and the list must stay untouched,
        // without a segment of zero length.
        QTest::newRow("empty span") << three << 120 << 120 << "{0,100,1} {100,200,2} {200,300,3}";
        // Without segments the file's coefficient, 1.5 from the Image default, fills the parts on
        // both sides of the span, as if one segment had covered the trace.
        QTest::newRow("no segments yet")
            << QList<Record>() << 20 << 40 << "{0,20,1.5} {20,40,4} {40,299,1.5}";
    }

    void applyingACoefficient()
    {
        QFETCH(QList<Record>, records);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, expected);
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, segmentedFile(300, records)));
        trace.applyShortening(first, last, 4.f);
        QCOMPARE(describe(spans(trace)), expected);
        QCOMPARE(trace.segmentCount(), trace.segments().size());
        // Whatever the edit, the result has to pass the soundness check for 300 samples. Lists
        // ending at 299 pass it too.
        QVERIFY(TzkMath::segmentsAreSound(trace.segments(), 300));
        // A lone segment and the file must agree on the coefficient, because a V1.1 save keeps
        // just the file's.
        if (trace.segmentCount() == 1)
            QCOMPARE(trace.shortening(), trace.segmentCoefficient(0));
        // New segments have a blank name; the ones kept keep theirs.
        for (const ShorteningSegment &s : trace.segments())
            QVERIFY(!s.name.isEmpty());
    }

    void segmentAccessorsOutsideTheList()
    {
        Tzkfile trace(nullptr);
        QVERIFY(readInto(trace, version12().bytes()));
        QCOMPARE(trace.segmentStart(-1), 0);
        QCOMPARE(trace.segmentEnd(2), 0);
        // The fallbacks differ by side: an index below the list gives -1, one past its end gives
        // 0. Neither is a usable coefficient.
        QCOMPARE(trace.segmentCoefficient(-1), -1.f);
        QCOMPARE(trace.segmentCoefficient(2), 0.f);
        QCOMPARE(trace.segmentName(5), QString());
        // Setters given an index outside the list must do nothing; the name checked below is still
        // the one from the file.
        trace.setSegmentName(QStringLiteral("x"), 9);
        trace.setSegmentCoefficient(3.f, -1);
        QCOMPARE(trace.segmentName(1), QString::fromUtf8("Участок"));
    }

    void informationItems()
    {
        Tzkfile trace(nullptr);
        Image image = version11();
        image.params[1] = 12; // 32 us
        image.params[5] = 2;  // any value but 1 is off
        image.params[6] = 4;
        QVERIFY(readInto(trace, image.bytes()));
        const QStringList expected = {
            ": line 4.tzk",         ": Marvex", ": 4711", ": 120", ": 32 us", ": 500 m", ": 64", ": Off",
            ": Differential input", ": 1.5"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(trace.infoValue(i), expected.at(i));
        // Values stop at index 9 while captions go on to 12. Beyond its own end, each list answers
        // with an empty string.
        QCOMPARE(trace.infoValue(10), QString());
        QCOMPARE(trace.infoCaption(3), QStringLiteral("R VX"));
        QCOMPARE(trace.infoCaption(12), QStringLiteral("A->B"));
        QCOMPARE(trace.infoCaption(13), QString());
    }
};

QTEST_MAIN(TestTzkfile)
#include "tst_tzkfile.moc"
