/*
 * Checks what leaves the program: the SOR files made by SorWriter and the CSV text made by
 * CsvExport. The writer is held against a byte image laid out by hand, against the sizes in its
 * own map, and against SorReader, which has to read back the data it was given. The CSV tests
 * compare fast number formatting with QString::number and a plain distance formula, and text made
 * in pieces with text made whole. Each test builds its own data, usually by changing what
 * fromStandardFile returns.
 */
#include <QtTest>

#include "document/CsvExport.h"
#include "document/SorChecksum.h"
#include "document/SorReader.h"
#include "document/SorWriter.h"
#include "document/Sorfile.h"
#include "support/FuzzSeedFiles.h"
#include "support/SorFixture.h"

#include <cmath>
#include <random>

using namespace SorFixture;

namespace
{

/// Trace data whose fixed-width texts are too short or too long on purpose.
SorTraceData goldenData()
{
    // goldenImage repeats these values by hand, together with the block sizes in its map. A change
    // here needs the same change there, and a longer text also needs a new size.
    SorTraceData d;
    d.gen.cableId = "C";
    d.gen.fiberId = "F";
    d.gen.fiberType = 652;
    d.gen.nominalWavelength = 1310;
    d.gen.originatingLocation = "A";
    d.gen.terminatingLocation = "B";
    d.gen.currentDataFlag = "R"; // one character: padded
    d.gen.userOffset = -7;
    d.gen.userOffsetDistance = 9;
    // The two Cyrillic letters are written as one byte each, CE and EF in Windows-1251, so the
    // text takes three bytes with its zero. UTF-8 would take five and change the block's size.
    d.gen.operatorName = QString::fromUtf8("Оп");
    d.sup.supplierName = "S";
    d.sup.mainframeId = "M";
    d.sup.mainframeSerial = "1";
    // In hex the bytes in the file can be read off directly: little-endian, 9A CA 91 5D.
    d.fxd.dateTime = 0x5D91CA9A;
    d.fxd.distanceUnits = "km";
    d.fxd.actualWavelength = 13100;
    d.fxd.acquisitionOffset = -2;
    d.fxd.acquisitionOffsetDistance = -1;
    d.fxd.pulseWidthCount = 3; // written as one
    d.fxd.pulseWidth = 100;
    d.fxd.dataSpacing = 250000;
    d.fxd.pulsePoints = 3;
    d.fxd.groupIndex = 146800;
    d.fxd.backscatter = 800;
    d.fxd.averages = 512;
    d.fxd.averagingTime = 150;
    d.fxd.acquisitionRange = 75;
    d.fxd.acquisitionRangeDistance = 0;
    d.fxd.frontPanelOffset = 5;
    // 60000 is above 32767, so it fits only an unsigned 16-bit field. It is written as 60 EA, and
    // 40000 below tests the same for the reflectance threshold.
    d.fxd.noiseFloorLevel = 60000;
    d.fxd.noiseFloorScale = 1000;
    d.fxd.powerOffsetFirstPoint = 0;
    d.fxd.lossThreshold = 200;
    d.fxd.reflectanceThreshold = 40000;
    d.fxd.endOfFiberThreshold = 3000;
    d.fxd.traceType = "STX";          // three characters: cut
    d.dataPts.scaleFactorCount = 2;   // written as one
    d.dataPts.scaleFactorPoints = 99; // written as the number of samples
    d.dataPts.scaleFactor = 1000;
    KeyEvent e;
    e.time = 1200;
    e.attenuation = 350;
    // Negative numbers go out in two's complement: -120 in 16 bits is 88 FF.
    e.loss = -120;
    e.reflectance = -45000;
    e.code = "1F99";     // padded to six
    e.technique = "LSX"; // cut to two
    e.markers[0] = 1;
    e.markers[1] = 2;
    e.markers[2] = 3;
    e.markers[3] = 4;
    e.markers[4] = 5;
    e.comment = "c";
    d.events = {e};
    d.trailer.endToEndLoss = 450;
    d.trailer.endToEndMarkers[0] = 0;
    d.trailer.endToEndMarkers[1] = 1300;
    d.trailer.opticalReturnLoss = 31;
    d.trailer.returnLossMarkers[0] = 0;
    d.trailer.returnLossMarkers[1] = 1300;
    d.cursorA = 100;
    d.cursorB = 200;
    // The samples include 65535, the largest a 16-bit field holds, to show that they are written
    // unchanged.
    d.samples = {1000, 2000, 65535};
    // The bytes of a foreign block begin with its own name, and the writer adds nothing to them.
    // Name and revision go into the map entry only; the size there is 10 + 2 = 12.
    d.foreignBlocks = {SorForeignBlock{"XyzParams", 210, cstr("XyzParams") + QByteArray("\x01\x02", 2)}};
    return d;
}

/// The file of goldenData, spelled out byte by byte.
QByteArray goldenImage()
{
    // clang-format off
    const QByteArray map = cstr("Map") + le16(200) + le32(132) + le16(9) +
                           cstr("GenParams") + le16(200) + le32(39) +
                           cstr("SupParams") + le16(200) + le32(20) +
                           cstr("FxdParams") + le16(200) + le32(92) +
                           cstr("KeyEvents") + le16(200) + le32(78) +
                           cstr("MvxData") + le16(100) + le32(28) +
                           cstr("DataPts") + le16(200) + le32(26) +
                           cstr("XyzParams") + le16(210) + le32(12) +
                           cstr("Cksum") + le16(200) + le32(8);
    // clang-format on
    const QByteArray gen = cstr("GenParams") + "EN" + cstr("C") + cstr("F") + le16(652) + le16(1310) +
                           cstr("A") + cstr("B") + cstr("") + QByteArray("R\0", 2) + le32(-7) + le32(9) +
                           cstr("\xCE\xEF") + cstr("");
    // 20 bytes: ten for the name, two for each of the three one-letter texts, and one zero for
    // each of the four empty ones. An empty text still takes its zero, or the fields behind it
    // would shift.
    const QByteArray sup =
        cstr("SupParams") + cstr("S") + cstr("M") + cstr("1") + cstr("") + cstr("") + cstr("") + cstr("");
    // "km" and "ST" have a fixed width of two and no closing zero, unlike the texts made by cstr.
    // Only one pulse width is counted, so exactly one width, one spacing and one number of points
    // follow, and the block has 92 bytes.
    const QByteArray fxd = cstr("FxdParams") + le32(0x5D91CA9A) + "km" + le16(13100) + le32(-2) + le32(-1) +
                           le16(1) + le16(100) + le32(250000) + le32(3) + le32(146800) + le16(800) +
                           le32(512) + le16(150) + le32(75) + le32(0) + le32(5) + le16(60000) + le16(1000) +
                           le16(0) + le16(200) + le16(40000) + le16(3000) + "ST" + le32(0) + le32(0) +
                           le32(0) + le32(0);
    // The first 1 is the number of events, the second the number of this event. With 10 bytes of
    // name, 2 of count, 44 for the event and its comment and 22 for the trailer, the block has 78.
    const QByteArray keys = cstr("KeyEvents") + le16(1) + le16(1) + le32(1200) + le16(350) + le16(-120) +
                            le32(-45000) + QByteArray("1F99\0\0", 6) + "LS" + le32(1) + le32(2) + le32(3) +
                            le32(4) + le32(5) + cstr("c") + le32(450) + le32(0) + le32(1300) + le16(31) +
                            le32(0) + le32(1300);
    // The two cursors are stored in this block, which has revision 100 where the standard blocks
    // have 200. Its remaining fields are written as zeros.
    const QByteArray vendor = cstr("MvxData") + le32(100) + le32(200) + le32(0) + le32(0) + le16(0) + le16(0);
    // The number of points stands here twice, once for the block and once for its single scale
    // factor. Both are 3, taken from the samples and not from the 99 in goldenData.
    const QByteArray points =
        cstr("DataPts") + le32(3) + le16(1) + le32(3) + le16(1000) + le16(1000) + le16(2000) + le16(65535);
    const QByteArray xyz = cstr("XyzParams") + QByteArray("\x01\x02", 2);
    // The checksum covers everything before it, the name of its own block included. So the name
    // has to be appended first, and the two checksum bytes last.
    QByteArray file = map + gen + sup + fxd + keys + vendor + points + xyz + cstr("Cksum");
    return file + le16(SorChecksum::compute(file));
}

// One entry of the map. The revision that lies between name and size in the file is skipped, since
// no test here needs it.
struct MapEntry {
    QByteArray name;
    qint64 size;
};

/// The map's entries, read by hand.
QList<MapEntry> mapEntries(const QByteArray &file, qint64 *mapSize, int *count)
{
    *mapSize = qFromLittleEndian<qint32>(file.constData() + 6);
    *count = qFromLittleEndian<qint16>(file.constData() + 10);
    QList<MapEntry> entries;
    // The entries start after "Map" with its zero, the revision, the map's size and the count: 4 +
    // 2 + 4 + 2 bytes.
    int pos = 12;
    // The count includes the map, which has no entry of its own, so a count of 8 means seven
    // entries.
    for (int i = 1; i < *count; ++i) {
        const int zero = file.indexOf('\0', pos);
        // Behind the name come its zero and two bytes of revision, which puts the size 3 bytes
        // after the zero and the next entry 7 bytes after it. For "GenParams" at 12 the zero is at
        // 21, the size at 24 and the next name at 28.
        entries.append({file.mid(pos, zero - pos), qFromLittleEndian<qint32>(file.constData() + zero + 3)});
        pos = zero + 7;
    }
    return entries;
}

// Gets its data by parsing the reader's fixture, so the tests that use it also depend on
// SorReader. If many of them fail together, look at the reader's tests first.
SorTraceData fromStandardFile()
{
    return SorReader::parse(standardFile()).data;
}

/// The fuzz seeds of the reader: small files of our own writer, one per shape of file.
FuzzSeedFiles::Seeds fuzzSeeds()
{
    SorTraceData withEvents = fromStandardFile();
    SorTraceData withoutEvents = withEvents;
    withoutEvents.events.clear();
    // The trailer belongs to the events. Reading a file without events gives a trailer of zeros,
    // so this keeps the data equal to what would be read back.
    withoutEvents.trailer = SorEventsTrailer();
    SorTraceData withForeign = withEvents;
    withForeign.foreignBlocks = {
        SorForeignBlock{"FodParams", 200, cstr("FodParams") + QByteArray(24, '\x05')},
        SorForeignBlock{"Vendor2", 210, cstr("Vendor2") + le32(7)}};
    SorTraceData longTexts = withEvents;
    longTexts.gen.comment = QString::fromUtf8("Трасса на участке ") + QString(200, QChar('x'));
    // The new places past the 64 samples of the standard file are filled by the loop below, rising
    // from 5448 to 7093.
    longTexts.samples.resize(300);
    for (int i = 64; i < 300; ++i)
        longTexts.samples[i] = quint16(5000 + 7 * i);
    return {{"events.sor", SorWriter::write(withEvents)},
            {"no-events.sor", SorWriter::write(withoutEvents)},
            {"foreign-blocks.sor", SorWriter::write(withForeign)},
            {"long-texts.sor", SorWriter::write(longTexts)}};
}

} // namespace

class TestSorWriter : public QObject
{
    Q_OBJECT

private slots:
    // The seeds come straight from SorWriter, so a deliberate change to the bytes it writes also
    // changes them, and the stored files then have to be written again. The function passed along
    // states what a usable seed is: one the reader accepts.
    void fuzzSeedsAreOurWritersFiles()
    {
        // OVIX_WRITE_SEEDS=<folder> writes them afresh (fuzz/seeds/sorreader in the sources).
        FuzzSeedFiles::compareOrWrite(QFINDTESTDATA("../fuzz/seeds/sorreader"), fuzzSeeds(),
                                      [](const QByteArray &bytes) { return SorReader::parse(bytes).ok(); });
    }

    void checksumCheckValue()
    {
        // 0x29B1 is the published check value of CRC-16 with polynomial 0x1021 and start value
        // 0xFFFF. The result for no bytes is that start value itself, so nothing is applied to the
        // sum at the end.
        QCOMPARE(SorChecksum::compute(QByteArray("123456789")), quint16(0x29B1));
        QCOMPARE(SorChecksum::compute(QByteArray()), quint16(0xFFFF));
        // The second argument limits the sum to the first bytes. The map test uses it to leave out
        // the two stored checksum bytes.
        QCOMPARE(SorChecksum::compute(QByteArray("123456789"), 3), SorChecksum::compute(QByteArray("123")));
    }

    void goldenByteImage()
    {
        const QByteArray written = SorWriter::write(goldenData());
        const QByteArray golden = goldenImage();
        if (written != golden) {
            // Finds the first byte that differs, as comparing the two arrays directly would not
            // show where to look. If one array is merely the start of the other, the position is
            // the length of the shorter one.
            int at = 0;
            while (at < qMin(written.size(), golden.size()) && written[at] == golden[at])
                ++at;
            QFAIL(qPrintable(QString("first difference at byte %1 (sizes %2 and %3)")
                                 .arg(at)
                                 .arg(written.size())
                                 .arg(golden.size())));
        }
    }

    void mapDescribesTheBlocks_data()
    {
        QTest::addColumn<bool>("withEvents");
        QTest::addColumn<int>("mapSize");
        QTest::addColumn<int>("blockCount");
        // 116 is 12 bytes of head, 16 for each of the four entries with nine-letter names, 14 for
        // each of the two with seven and 12 for Cksum. Without KeyEvents 16 bytes and one block
        // fall away.
        QTest::newRow("with events") << true << 116 << 8;
        QTest::newRow("without events") << false << 100 << 7;
    }

    void mapDescribesTheBlocks()
    {
        QFETCH(bool, withEvents);
        QFETCH(int, mapSize);
        QFETCH(int, blockCount);
        SorTraceData d = fromStandardFile();
        // The trailer keeps its values here. Having no events is enough for the writer to leave
        // out the whole KeyEvents block, so the trailer is then not saved.
        if (!withEvents)
            d.events.clear();
        const QByteArray file = SorWriter::write(d);
        qint64 size = 0;
        int count = 0;
        const QList<MapEntry> entries = mapEntries(file, &size, &count);
        QCOMPARE(size, qint64(mapSize));
        QCOMPARE(count, blockCount);
        // Readers find a block by adding up the sizes before it, starting at the map's end. The
        // loop does the same and expects each block's own name at that place, so one wrong size
        // shows at the next block.
        qint64 pos = size;
        for (const MapEntry &entry : entries) {
            QVERIFY2(file.mid(pos).startsWith(entry.name + '\0'), entry.name.constData());
            pos += entry.size;
        }
        // The sizes have to add up to exactly the length of the file. This also catches a wrong
        // size of the last block, which has no next name to check it.
        QCOMPARE(pos, qint64(file.size()));
        QCOMPARE(entries.last().name, QByteArray("Cksum"));
        QCOMPARE(qFromLittleEndian<quint16>(file.constData() + file.size() - 2),
                 SorChecksum::compute(file, file.size() - 2));
    }

    void writtenFilesReadBackTheSame()
    {
        SorTraceData d = fromStandardFile();
        // The sign № and the Cyrillic letters all have a place in Windows-1251. Characters outside
        // that set could not come back the same from a one-byte text.
        d.gen.comment = QString::fromUtf8("Трасса №5");
        d.foreignBlocks = {SorForeignBlock{"FodParams", 200, cstr("FodParams") + QByteArray(40, '\x11')},
                           SorForeignBlock{"", 7, QByteArray("\0\0\0", 3)}};
        const SorReadResult r = SorReader::parse(SorWriter::write(d));
        QVERIFY(r.ok());
        // The fixture's own stored checksum is wrong on purpose, so a match here shows that the
        // writer computed a new one instead of carrying the old one over.
        QCOMPARE(r.storedChecksum, r.computedChecksum);
        QCOMPARE(difference(r.data, d), QString());
    }

    void otherMakersBlocksGoBackBeforeCksum()
    {
        SorTraceData d = fromStandardFile();
        const QByteArray vendor = cstr("NetTestTSI ") + QByteArray("payload\0", 8);
        d.foreignBlocks = {SorForeignBlock{"NetTestTSI ", 210, vendor}};
        const QByteArray file = SorWriter::write(d);
        // The Cksum block takes the last 8 bytes: "Cksum" with its zero and the two checksum
        // bytes. The foreign block must end right before it, so that it is covered by the
        // checksum.
        QVERIFY(file.left(file.size() - 8).endsWith(vendor));
        QVERIFY(file.mid(file.size() - 8).startsWith("Cksum"));
    }

    void documentSavesItsRawSamples()
    {
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(standardFile(), "a.sor"));
        trace.setFiltered(true);
        // Makes sure the filter really changes the displayed points. If both sets were equal, the
        // test would pass even if the filtered ones were saved.
        QVERIFY(trace.displayedPoints() != trace.rawPoints());
        trace.setCursorTimes(11, 22);
        const QByteArray saved = trace.saveSor();
        QVERIFY(!trace.isModified());

        SorTraceData expected = fromStandardFile();
        // The cursors are the only difference expected between the saved file and the standard
        // one. Filtered samples in the file would show up as a further difference.
        expected.cursorA = 11;
        expected.cursorB = 22;
        QCOMPARE(difference(SorReader::parse(saved).data, expected), QString());

        Sorfile again(nullptr, false);
        QVERIFY(again.loadSor(saved, "b.sor"));
        // Saving what was just loaded gives the same bytes, so repeated saves don't change a file.
        QCOMPARE(again.saveSor(), saved);
    }

    void csvHeader_data()
    {
        QTest::addColumn<QString>("units");
        QTest::newRow("km") << "km";
        // Other makers name other units; the distances are kilometres all the same.
        QTest::newRow("mt") << "mt";
        QTest::newRow("ft") << "ft";
        QTest::newRow("empty") << "";
    }

    void csvHeader()
    {
        QFETCH(QString, units);
        SorGenParams gen;
        SorFxdParams fxd;
        fxd.pulseWidth = 1000;
        fxd.groupIndex = 146830;
        fxd.dataSpacing = 100000;
        fxd.distanceUnits = units;
        const QByteArray csv = CsvExport::text(gen, fxd, TracePoints(16000, 12345), true);
        QVERIFY(csv.startsWith(
            "pulse width (ns);1000\nn;1.4683\nnumber of samples;16000\n\n\nkm;dB\n0;-12.345\n"));
        // The header has six line ends, two of them from the empty lines. Every point line ends
        // with one too, the last included, which gives one more per sample.
        QCOMPARE(csv.count('\n'), 6 + 16000);
        QVERIFY(CsvExport::text(gen, fxd, TracePoints(16000, 12345), false).startsWith("0;-12.345\n"));
    }

    void csvPointLines_data()
    {
        QTest::addColumn<int>("userOffset");
        QTest::addColumn<int>("frontPanelOffset");
        QTest::addColumn<int>("acquisitionOffset");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QByteArray>("lines");
        // Levels are stored in thousandths of a dB and written negated, so 1500 becomes -1.5.
        // Distances are in km rounded to 0.01 m: 0.0899377 m becomes 0.09 m, written 9e-05.
        const QList<int> levels{1000, 1500, 2, 65535};
        // Spacing 45000 at group index 1.5: 0.0899377 m a point.
        QTest::newRow("no offsets") << 0 << 0 << 0 << levels
                                    << QByteArray("0;-1\n9e-05;-1.5\n0.00018;-0.002\n0.00027;-65.535\n");
        // The fibre starts user offset + front panel offset = 9 time units (2 points, 0.179875 m)
        // after point 0; the acquisition offset (minus the front panel) does not count again.
        QTest::newRow("offsets") << 4 << 5 << -5 << levels
                                 << QByteArray("-0.00018;-1\n-9e-05;-1.5\n0;-0.002\n9e-05;-65.535\n");
        // A start beyond the trace cannot be used: the distances count from point 0.
        QTest::newRow("start beyond the trace")
            << 60 << 50 << 10 << levels << QByteArray("0;-1\n9e-05;-1.5\n0.00018;-0.002\n0.00027;-65.535\n");
        // A zero level is written "0": "-0" is no number to some readers.
        QTest::newRow("zero levels") << 0 << 0 << 0 << QList<int>{0, 1, 0, 10000}
                                     << QByteArray("0;0\n9e-05;-0.001\n0.00018;0\n0.00027;-10\n");
    }

    void csvPointLines()
    {
        QFETCH(int, userOffset);
        QFETCH(int, frontPanelOffset);
        QFETCH(int, acquisitionOffset);
        QFETCH(QList<int>, levels);
        QFETCH(QByteArray, lines);
        TracePoints points;
        for (const int level : levels)
            points.append(quint16(level));
        // The user offset comes from the general parameters, the front panel offset from the fixed
        // ones. At this spacing a point is 4.5 time units, so the 110 units of the third row come
        // to more than 24 points, far past the four there are.
        SorGenParams gen;
        gen.userOffset = userOffset;
        SorFxdParams fxd;
        fxd.dataSpacing = 45000;
        fxd.groupIndex = 150000;
        fxd.frontPanelOffset = frontPanelOffset;
        fxd.acquisitionOffset = acquisitionOffset;
        QCOMPARE(CsvExport::text(gen, fxd, points, false), lines);
    }

    void csvFollowsTheFilter()
    {
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(standardFile(), "a.sor"));
        // Takes the level from each point line. The header lines don't contain ";-" and drop out
        // by themselves; a level of zero would drop out as well, but the samples here start at
        // 2000.
        const auto levels = [](const QByteArray &csv) {
            QList<QByteArray> out;
            for (const QByteArray &line : csv.split('\n'))
                if (line.contains(";-"))
                    out.append(line.mid(line.indexOf(";-") + 2));
            return out;
        };
        const auto expected = [](const TracePoints &points) {
            QList<QByteArray> out;
            for (quint16 p : points)
                out.append(QString::number(p / 1000.0, 'g', 6).toLatin1());
            return out;
        };
        // The argument only asks for the header. Which points are exported follows the document's
        // filter setting at the time of the call, so the same call gives other levels after
        // setFiltered.
        QCOMPARE(levels(trace.toCsv(true)), expected(trace.rawPoints()));
        trace.setFiltered(true);
        QCOMPARE(levels(trace.toCsv(true)), expected(trace.filteredPoints()));
        QVERIFY(
            trace.toCsv(true).startsWith("pulse width (ns);30\nn;1.4675\nnumber of samples;64\n\n\nkm;dB\n"));
    }

    void csvWithoutSpacingOrGroupIndexHasZeroDistances()
    {
        SorFxdParams fxd;
        // The group index is the divisor of the distance. At 0 there is no distance to compute,
        // and each line gets 0 instead of "inf" or "nan"; the levels are still written.
        fxd.groupIndex = 0;
        fxd.dataSpacing = 100000;
        QCOMPARE(CsvExport::text(SorGenParams(), fxd, {1, 2}, false), QByteArray("0;-0.001\n0;-0.002\n"));
    }

    // Every point line as the plain formula and QString::number give it: the distance's
    // rounding to 0.01 m and both numbers' short forms, over long traces whose distances
    // reach from a few metres to thousands of kilometres.
    void csvPointLinesAsThePlainFormulaGivesThem_data()
    {
        QTest::addColumn<int>("dataSpacing");
        QTest::addColumn<int>("groupIndex");
        // With a spacing of 7 the whole trace is shorter than 1 m, so many points share one
        // rounded distance. With 123456789 it reaches about 15000 km, where six digits no longer
        // show every metre.
        for (const int spacing : {7, 45000, 100000, 2000000, 123456789})
            for (const int groupIndex : {146830, 150000})
                QTest::addRow("spacing %d, group index %d", spacing, groupIndex) << spacing << groupIndex;
    }

    void csvPointLinesAsThePlainFormulaGivesThem()
    {
        QFETCH(int, dataSpacing);
        QFETCH(int, groupIndex);
        SorFxdParams fxd;
        fxd.dataSpacing = dataSpacing;
        fxd.groupIndex = groupIndex;
        TracePoints levels(60000);
        // The multiplication is done unsigned because 59999 * 40503 is larger than a signed 32-bit
        // int can hold. As the factor is odd, no level occurs twice before 65536 points, so 60000
        // different levels are tested.
        for (int i = 0; i < levels.size(); ++i)
            levels[i] = quint16(quint32(i) * 40503u);
        const QList<QByteArray> lines = CsvExport::text(SorGenParams(), fxd, levels, false).split('\n');
        // The text ends with a line end, so split gives one empty piece after the last point.
        QCOMPARE(lines.size(), levels.size() + 1);
        const double factor = double(dataSpacing) * 299792458.0;
        const double divisor = double(groupIndex) * 1e12;
        for (int i = 0; i < levels.size(); ++i) {
            // One unit is 0.01 m, or 0.00001 km, and halves are rounded up. For point 1 at spacing
            // 45000 and group index 150000 this is floor(8.99377 + 0.5) = 9, written 9e-05.
            const double units = std::floor(factor * i / divisor * 100000.0 + 0.5);
            // The level is negated while it is still an integer. Negating after the division would
            // turn level 0 into a negative zero, which is not the "0" the export writes.
            const QByteArray expected = QString::number(units / 100000.0, 'g', 6).toLatin1() + ";" +
                                        QString::number(-levels[i] / 1000.0, 'g', 6).toLatin1();
            if (lines[i] != expected)
                QFAIL(qPrintable(
                    QString("point %1: %2 != %3").arg(i).arg(QString(lines[i]), QString(expected))));
        }
    }

    // The text written piece by piece into small rooms is the text made whole, whatever the
    // room: header lines cut anywhere, distances short and long, negative and beyond 10 km.
    void csvPiecesMakeTheWholeText_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<int>("userOffset");
        // The small rooms hold little more than a line, so the text is cut very often. A point
        // line has about 16 characters, so all 60000 stay below the 1048576 bytes of the largest
        // room.
        for (const int room : {32, 33, 50, 4096, 1 << 20})
            for (const bool header : {true, false})
                QTest::addRow("room %d%s", room, header ? ", header" : "") << room << header << 300;
        QTest::newRow("no offset") << 100 << true << 0;
    }

    void csvPiecesMakeTheWholeText()
    {
        QFETCH(int, room);
        QFETCH(bool, withHeader);
        QFETCH(int, userOffset);
        SorGenParams gen;
        gen.userOffset = userOffset;
        SorFxdParams fxd;
        fxd.pulseWidth = 275;
        fxd.groupIndex = 146751;
        fxd.dataSpacing = 2000000; // about 4 m a point: past 10 km and 100 km, rounded there
        TracePoints levels(60000);
        for (int i = 0; i < levels.size(); ++i)
            levels[i] = quint16((i * 7919) % 65536);
        const QByteArray whole = CsvExport::text(gen, fxd, levels, withHeader);
        // Checks that the trace really reaches past 10 km and 100 km, where six digits leave only
        // four and three decimals. Otherwise the comparison below would not cover these forms.
        QVERIFY(whole.contains("\n12.0") && whole.contains("\n123.4"));
        // An offset of 300 time units is 1.5 points at this spacing, so points 0 and 1 both lie
        // before the start. Point 1 is the one that counts without a header, because no line end
        // stands before the first line then.
        QCOMPARE(whole.contains("\n-0.0"), userOffset > 0);

        CsvExport::Pieces pieces(gen, fxd, levels, withHeader);
        QByteArray joined;
        QByteArray buffer(room, '\0');
        // next returns the number of bytes it wrote and 0 once the text is finished, which ends
        // the loop. The buffer is reused for every piece, so only that many bytes of it are valid.
        while (const qint64 length = pieces.next(buffer.data(), room)) {
            QVERIFY(length > 0 && length <= room);
            joined.append(buffer.constData(), int(length));
        }
        QCOMPARE(joined, whole);
    }

    void numbersAsQStringNumberWritesThem()
    {
        // Every distance of 5 decimals up to 30 km and a few beyond, the exact decimal ties
        // (multiples of 3125 units) and random values up to the exponent form.
        const auto check = [](qint64 units, int decimals) {
            // The number tested is units divided by ten to the power of decimals: 1203125 units
            // with 5 decimals are 12.03125.
            QByteArray fast;
            CsvExport::appendScaledNumber(fast, units, decimals);
            const double value = double(units) / std::pow(10.0, decimals);
            const QByteArray slow = QString::number(value, 'g', 6).toLatin1();
            // QFAIL contains a plain return and can't be used in a function that returns a bool.
            // So the failure is recorded directly, and the callers stop at the first false; going
            // on would report the same fault up to millions of times.
            if (fast != slow)
                QTest::qFail(qPrintable(QString("%1e-%2: %3 != %4")
                                            .arg(units)
                                            .arg(decimals)
                                            .arg(QString(fast), QString(slow))),
                             __FILE__, __LINE__);
            return fast == slow;
        };
        for (qint64 u = -200000; u <= 3000000; ++u)
            if (!check(u, 5))
                return;
        // 3125 units are 1/32, which a double holds exactly, so such values can lie exactly
        // between two six-digit numbers: 12.03125 is as far from 12.0312 as from 12.0313. The loop
        // runs up to just under a million.
        for (qint64 u = 0; u < 100000000000LL; u += 3125 * 997)
            if (!check(u, 5) || !check(-u, 5))
                return;
        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        std::mt19937_64 random(4731);
        for (int i = 0; i < 300000; ++i) {
            // The shift by up to 49 bits spreads the values over all sizes. Without it nearly all
            // would be huge, and short numbers would hardly be tested.
            const qint64 u = static_cast<qint64>(random() % 2000000000000000ULL) >> (random() % 50);
            if (!check(u, 5))
                return;
        }
        for (qint64 level = 0; level <= 65535; ++level)
            if (!check(level, 3))
                return;

        // Every level as the point lines write it.
        TracePoints all(65536);
        QByteArray expected;
        for (int sample = 0; sample < all.size(); ++sample) {
            all[sample] = quint16(sample);
            expected += "0;" + QString::number(-sample / 1000.0, 'g', 6).toLatin1() + '\n';
        }
        // Parameters left at their defaults give a distance of 0 on every line, so the lines
        // differ in their levels only. Level 0 is expected as "0", without a sign.
        QCOMPARE(CsvExport::text(SorGenParams(), SorFxdParams(), all, false), expected);
    }
};

QTEST_MAIN(TestSorWriter)
#include "tst_sorwriter.moc"
