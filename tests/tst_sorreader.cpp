/*
 * Builds SOR files in memory from fixture blocks, damages or rearranges them, and checks what
 * SorReader::parse makes of the bytes: the field values, the error code, the reason text and the
 * blocks kept from other makers. Most tests change one block through standardWith and hand the
 * bytes to parsed; the table-driven ones take a fresh file from each row. The last tests send the
 * same bytes through Sorfile::loadSor to check the document's texts, flags and index arithmetic.
 * No state is shared between tests, so their order does not matter.
 */
#include <QtTest>

#include "document/SorReader.h"
#include "document/Sorfile.h"
#include "support/ScriptedDialogs.h"
#include "support/SorFixture.h"
#include "windows/DocumentMessages.h"

using namespace SorFixture;

// Lets the enum travel in a QVariant, which the "error" column of rejections_data and its QFETCH
// rely on. The macro has to stand at global scope, ahead of its first use as a column type.
Q_DECLARE_METATYPE(SorReadError)

namespace
{

/// The standard file with one block replaced (by name) or dropped (empty replacement).
QByteArray standardWith(const QByteArray &name, const QList<Block> &replacement)
{
    // The order matters to tests that replace a block in place: Cksum comes last, so whatever
    // replaces it ends the file. The 700 and 1400 come back as cursorA and cursorB.
    QList<Block> blocks{genParams(),        supParams(), fxdParams(), keyEvents(), vendorBlock(700, 1400),
                        dataPts(slope(64)), cksum()};
    QList<Block> out;
    // The replacement takes the place of the named block, so the order of the others is kept. The
    // match is exact; a name that no block has leaves the standard file unchanged, and a rejection
    // test using it would then see a good file.
    for (const Block &b : blocks) {
        if (b.name == name)
            out += replacement;
        else
            out.append(b);
    }
    return assemble(out);
}

// Leaves parse's second argument, the user's default group index, at its default. The test of
// unusable group indices calls parse directly to set it.
SorReadResult parsed(const QByteArray &bytes)
{
    return SorReader::parse(bytes);
}

} // namespace

class TestSorReader : public QObject
{
    Q_OBJECT

private slots:
    // Numbers are compared as the integers the file stores, without scaling: a group index of
    // 1.4675 is 146750, and the actual wavelength counts tenths, 15500 beside a nominal 1550.
    void readsEveryField()
    {
        const SorReadResult r = parsed(standardFile());
        QVERIFY2(r.ok(), qPrintable(SorReader::errorText(r.error)));
        const SorTraceData &d = r.data;
        QCOMPARE(d.revision, qint16(200));
        QCOMPARE(d.gen.cableId, QString("Cable 7"));
        QCOMPARE(d.gen.fiberId, QString("Fiber 12"));
        QCOMPARE(d.gen.fiberType, qint16(652));
        QCOMPARE(d.gen.nominalWavelength, qint16(1550));
        QCOMPARE(d.gen.cableCode, QString("Code"));
        QCOMPARE(d.gen.currentDataFlag, QString("BC"));
        QCOMPARE(d.gen.userOffset, 120);
        QCOMPARE(d.gen.userOffsetDistance, -5);
        // Checks that the text is decoded to Unicode: a reader that took the bytes as Latin-1
        // would give other letters here while the ASCII fields above still passed.
        QCOMPARE(d.gen.operatorName, QString::fromUtf8("Иванов"));
        QCOMPARE(d.gen.comment, QString("note"));
        QCOMPARE(d.sup.supplierName, QString("Maker"));
        QCOMPARE(d.sup.other, QString("other"));
        QCOMPARE(d.fxd.dateTime, 1569835674u);
        QCOMPARE(d.fxd.distanceUnits, QString("km"));
        QCOMPARE(d.fxd.actualWavelength, qint16(15500));
        QCOMPARE(d.fxd.acquisitionOffset, -2147);
        QCOMPARE(d.fxd.pulseWidthCount, qint16(1));
        QCOMPARE(d.fxd.pulseWidth, qint16(30));
        QCOMPARE(d.fxd.dataSpacing, 100000);
        QCOMPARE(d.fxd.pulsePoints, 30000);
        QCOMPARE(d.fxd.groupIndex, 146750);
        QCOMPARE(d.fxd.backscatter, qint16(802));
        // The unsigned and signed 16-bit fields are compared in their own types. The reflectance
        // threshold of 65000 below would turn into -536 if it were read as signed.
        QCOMPARE(d.fxd.averagingTime, quint16(3000));
        QCOMPARE(d.fxd.frontPanelOffset, 2147);
        QCOMPARE(d.fxd.reflectanceThreshold, quint16(65000));
        QCOMPARE(d.fxd.endOfFiberThreshold, quint16(3000));
        QCOMPARE(d.fxd.traceType, QString("ST"));
        QCOMPARE(d.fxd.window[3], 4);

        QCOMPARE(d.events.size(), 2);
        const KeyEvent &first = d.events.at(0);
        QCOMPARE(first.time, 1000);
        QCOMPARE(first.attenuation, quint16(185));
        QCOMPARE(first.loss, qint16(-215));
        QCOMPARE(first.reflectance, -46671);
        QCOMPARE(first.code, QString("1F9999"));
        QCOMPARE(first.technique, QString("LS"));
        QCOMPARE(first.markers[4], 1001);
        QCOMPARE(first.comment, QString("first"));
        QCOMPARE(d.events.at(1).code, QString("0E9999"));
        QCOMPARE(d.events.at(1).markers[0], 1);
        // An event without a comment gives an empty text, and the trailer after it must still be
        // found: 576 is read from just behind that text's closing zero.
        QCOMPARE(d.events.at(1).comment, QString());
        QCOMPARE(d.trailer.endToEndLoss, 576);
        QCOMPARE(d.trailer.endToEndMarkers[1], 182809);
        QCOMPARE(d.trailer.opticalReturnLoss, quint16(24));
        QCOMPARE(d.trailer.returnLossMarkers[0], 10);

        QCOMPARE(d.cursorA, 700);
        QCOMPARE(d.cursorB, 1400);
        QCOMPARE(d.dataPts.pointCount, 64);
        QCOMPARE(d.dataPts.scaleFactorCount, qint16(1));
        QCOMPARE(d.dataPts.scaleFactor, qint16(1000));
        QCOMPARE(d.samples.size(), 64);
        // Sample 5 is 2058, so the samples start at the right byte. A start one sample off would
        // show here, though the count of 64 would still be right.
        QCOMPARE(d.samples.at(5), quint16(2000 + 50 + 8));
        // The vendor block that supplied the two cursors is known to the reader, so it is not
        // listed among the foreign ones.
        QVERIFY(d.foreignBlocks.isEmpty());
        // A wrong stored checksum is reported, not rejected.
        QCOMPARE(r.storedChecksum, quint16(0xBEEF));
        QVERIFY(r.computedChecksum != r.storedChecksum);
    }

    // The seven blocks stand in another order, so nearly all of them start at another offset.
    // difference returns an empty text for equal data, which compares every field it covers in one
    // step.
    void blocksAreFoundThroughTheMapNotTheirOrder()
    {
        const QByteArray shuffled = assemble({dataPts(slope(64)), vendorBlock(700, 1400), supParams(),
                                              keyEvents(), fxdParams(), genParams(), cksum()});
        const SorReadResult a = parsed(standardFile());
        const SorReadResult b = parsed(shuffled);
        QVERIFY(b.ok());
        QCOMPARE(difference(a.data, b.data), QString());
    }

    // KeyEvents and the vendor block are left out. Their absence is no error: the events stay
    // empty and the trailer and cursors stay 0, so callers can't tell a missing vendor block from
    // cursors at 0.
    void optionalBlocksAbsent()
    {
        const QByteArray bytes =
            assemble({genParams(), supParams(), fxdParams(), dataPts(slope(64)), cksum()});
        const SorReadResult r = parsed(bytes);
        QVERIFY(r.ok());
        QVERIFY(r.data.events.isEmpty());
        QCOMPARE(r.data.trailer.endToEndLoss, 0);
        QCOMPARE(r.data.cursorA, 0);
        QCOMPARE(r.data.cursorB, 0);
    }

    void rejections_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SorReadError>("error");

        QTest::newRow("empty") << QByteArray() << SorReadError::Empty;
        // Bytes 64 00 are the little-endian number 100. They replace the first 12 bytes, the map's
        // name, revision, size and block count, so the file opens with a bare revision number
        // instead of "Map".
        QByteArray revision1 = QByteArray::fromHex("6400").append(standardFile().mid(12));
        QTest::newRow("revision 1") << revision1 << SorReadError::Revision1;
        QTest::newRow("text") << QByteArray("hello, world\n") << SorReadError::NoMap;
        QTest::newRow("no Map") << QByteArray("Mop").append(standardFile().mid(3)) << SorReadError::NoMap;
        QByteArray mapTooLong = standardFile();
        // The map's size is the 32-bit number at byte 6, after "Map", its zero and the two
        // revision bytes. One byte more than the file has is already too much.
        mapTooLong.replace(6, 4, le32(mapTooLong.size() + 1));
        QTest::newRow("map larger than the file") << mapTooLong << SorReadError::NoMap;
        // These five blocks are required, and each is dropped in turn. KeyEvents and the vendor
        // block are not in the list because a file may lack them.
        for (const char *name : {"GenParams", "SupParams", "FxdParams", "DataPts", "Cksum"})
            QTest::newRow(qPrintable(QString("no %1").arg(name)))
                << standardWith(name, {}) << SorReadError::MissingBlock;
        // The block count includes the map itself. A count of 1 therefore promises no further
        // entries, and the blocks count as missing although their bytes are all there.
        QTest::newRow("block count 1")
            << assemble({genParams(), supParams(), fxdParams(), dataPts(slope(64)), cksum()}, 1)
            << SorReadError::MissingBlock;
        Block longData = dataPts(slope(64));
        longData.mapSize = longData.bytes.size() + 1000; // reaches beyond the file
        QTest::newRow("DataPts beyond the end")
            << standardWith("DataPts", {longData}) << SorReadError::BlockCut;
        QByteArray truncated = standardFile();
        // The last byte is half of the stored checksum. The map still gives Cksum its full size,
        // so the block ends one byte past the file.
        truncated.chop(1);
        QTest::newRow("file cut inside Cksum") << truncated << SorReadError::BlockCut;
        Block negative = foreign("Vendor", "xyz");
        // A size below zero can't be used to find the next block, so map reading stops at this
        // entry. Cksum comes after it and is never reached, which makes the result a missing block
        // and not a cut one.
        negative.mapSize = -3;
        QTest::newRow("negative size ends the map")
            << standardWith("Cksum", {negative, cksum()}) << SorReadError::MissingBlock;

        // The smallest accepted trace has 32 points: 31 are refused, 32 are read.
        QTest::newRow("31 points") << standardWith("DataPts", {dataPts(slope(31))})
                                   << SorReadError::TooFewPoints;
        QTest::newRow("32 points") << standardWith("DataPts", {dataPts(slope(32))}) << SorReadError::None;
        QTest::newRow("1000000 points counted, 40 stored")
            << standardWith("DataPts", {dataPts(slope(40), 1000000)}) << SorReadError::PointsMissing;
        QTest::newRow("16000 points counted, 4000 stored")
            << standardWith("DataPts", {dataPts(slope(4000), 16000)}) << SorReadError::PointsMissing;
        QTest::newRow("65 points counted, 64 stored")
            << standardWith("DataPts", {dataPts(slope(64), 65)}) << SorReadError::PointsMissing;
        // Both faults are present here, since 20 stored points are also fewer than 32. The count
        // of 100 passes the minimum, so the result is PointsMissing; TooFewPoints speaks of the
        // counted number.
        QTest::newRow("100 points counted, 20 stored")
            << standardWith("DataPts", {dataPts(slope(20), 100)}) << SorReadError::PointsMissing;
        // Counting fewer points than are stored is accepted. Only the opposite, a count that
        // reaches past the stored samples, is an error.
        QTest::newRow("63 points counted, 64 stored")
            << standardWith("DataPts", {dataPts(slope(64), 63)}) << SorReadError::None;
        // A negative count has to fall under the minimum before it is used as a length or compared
        // with the stored samples.
        QTest::newRow("negative count")
            << standardWith("DataPts", {dataPts(slope(64), -64)}) << SorReadError::TooFewPoints;
        // Has enough points, but all 64 are equal, so the trace shows nothing and is refused.
        QTest::newRow("flat trace") << standardWith("DataPts", {dataPts(QVector<int>(64, 12345).toList())})
                                    << SorReadError::FlatTrace;
        // The lowest accepted spacing is 500. At the fixture's group index of 1.4675 that is about
        // 1.02 mm a point: 500 * 299792458 / (146750 * 1e12) km.
        for (const qint32 spacing : {0, -100000, 1, 499, 500}) // 1: the whole trace within 0.01 m
            QTest::newRow(qPrintable(QString("data spacing %1").arg(spacing)))
                << standardWith("FxdParams", {fxdParams(1, spacing)})
                << (spacing >= 500 ? SorReadError::None : SorReadError::BadDataSpacing);

        // Values that make the trace meaningless; the limits themselves are fine.
        const struct {
            // The stored number is the group index times 100000, so the accepted range from 1.0 to
            // 2.0 is 100000 to 200000, both ends included. Zero and negative numbers are absent
            // because they take the default instead of being refused.
            const char *row;
            qint32 groupIndex;
            SorReadError error;
        } groupIndices[] = {{"group index 0.00001", 1, SorReadError::BadGroupIndex},
                            {"group index 0.99999", 99999, SorReadError::BadGroupIndex},
                            {"group index 1.0", 100000, SorReadError::None},
                            {"group index 2.0", 200000, SorReadError::None},
                            {"group index 2.00001", 200001, SorReadError::BadGroupIndex},
                            {"group index 21474.8", 2147483647, SorReadError::BadGroupIndex}};
        for (const auto &c : groupIndices)
            QTest::newRow(c.row) << standardWith("FxdParams", {fxdParams(1, 100000, c.groupIndex)})
                                 << c.error;
        for (const int width : {0, -1, -32768, 1}) {
            Block fxd = fxdParams();
            // The pulse width is the 16-bit number at byte 28 of the block: 10 bytes of name with
            // its zero, 16 bytes of fields up to the acquisition offsets, then 2 bytes for the
            // number of widths.
            fxd.bytes.replace(28, 2, le16(width));
            QTest::newRow(qPrintable(QString("pulse width %1 ns").arg(width)))
                << standardWith("FxdParams", {fxd})
                << (width > 0 ? SorReadError::None : SorReadError::BadPulseWidth);
        }
        for (const int count : {3, 32767}) {
            Block keys = keyEvents();
            // The event count follows the ten bytes of "KeyEvents" and its zero. 3 is one more
            // than is stored; 32767 is the largest count a signed 16-bit field holds, so a reader
            // that trusted it would run far past the block.
            keys.bytes.replace(10, 2, le16(count));
            QTest::newRow(qPrintable(QString("%1 events counted, 2 stored").arg(count)))
                << standardWith("KeyEvents", {keys}) << SorReadError::EventsMissing;
        }
    }

    void rejections()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(SorReadError, error);
        const SorReadResult r = parsed(bytes);
        // Comparing the texts makes a failure readable, where the bare enum would print no useful
        // value. It tells two errors apart only as long as their texts differ.
        QCOMPARE(SorReader::errorText(r.error), SorReader::errorText(error));
        // reasonText has to be empty exactly when there is no error, so a new SorReadError value
        // needs a text of its own.
        QCOMPARE(SorReader::reasonText(r).isEmpty(), error == SorReadError::None);
    }

    // The reasons carry the values found in the file, not just the kind of error. Raw numbers are
    // turned into readable ones on the way: a stored group index of 1 is shown as 0.00001.
    void reasonsNameWhatIsWrong()
    {
        QByteArray truncated = standardFile();
        truncated.chop(1);
        QCOMPARE(SorReader::reasonText(parsed(truncated)), QString("the file ends inside the Cksum block"));
        QCOMPARE(SorReader::reasonText(parsed(standardWith("SupParams", {}))),
                 QString("the SupParams block is missing"));
        QCOMPARE(SorReader::reasonText(parsed(standardWith("FxdParams", {fxdParams(1, 0)}))),
                 QString("a data spacing of 0, below 500 (points closer than about 1 mm)"));
        QCOMPARE(SorReader::reasonText(parsed(standardWith("FxdParams", {fxdParams(1, 100000, 1)}))),
                 QString("a group index of 0.00001, outside 1.0 to 2.0"));
        Block fxd = fxdParams();
        fxd.bytes.replace(28, 2, le16(-1));
        QCOMPARE(SorReader::reasonText(parsed(standardWith("FxdParams", {fxd}))),
                 QString("a pulse width of -1 ns"));
        QCOMPARE(SorReader::reasonText(parsed(standardWith("DataPts", {dataPts(slope(4000), 16000)}))),
                 QString("16000 data points are counted but only 4000 are stored"));
        Block keys = keyEvents();
        keys.bytes.replace(10, 2, le16(32767));
        QCOMPARE(SorReader::reasonText(parsed(standardWith("KeyEvents", {keys}))),
                 QString("32767 key events are counted but only 2 are stored"));
    }

    void entryNamesContainingABlockNameCount()
    {
        Block data = dataPts(slope(64));
        // Only the name changes, and the block's bytes stay those of dataPts. A name that merely
        // contains "DataPts" is matched to that block, so it must not turn up among the foreign
        // blocks as well.
        data.name = "DataPtsX";
        const SorReadResult r = parsed(standardWith("DataPts", {data}));
        QVERIFY(r.ok());
        QCOMPARE(r.data.samples.size(), 64);
        QVERIFY(r.data.foreignBlocks.isEmpty());
    }

    // Two DataPts blocks of different length show which one is used: 50 samples come from the
    // second, 40 would mean the first had won.
    void lastOfSeveralEntriesCounts()
    {
        const SorReadResult r = parsed(standardWith("DataPts", {dataPts(slope(40)), dataPts(slope(50))}));
        QVERIFY(r.ok());
        QCOMPARE(r.data.samples.size(), 50);
    }

    void mapEntryWithoutItsZeroEndsTheMap()
    {
        // A last entry "Junk" whose name runs to the map's end: the entries before it stand.
        QByteArray file = standardFile();
        const int mapSize = qFromLittleEndian<qint32>(file.constData() + 6);
        // The text goes in without a zero, so the next zero lies in the block behind the map. A
        // search not bounded by the map's size would take that block's first bytes as part of the
        // name.
        file.insert(mapSize, "Junk");
        // The map's size has to grow by the same four bytes, or the first block would be looked
        // for four bytes too early. The count of 9 below is the map, the seven blocks and "Junk".
        file.replace(6, 4, le32(mapSize + 4));
        file.replace(10, 2, le16(9));
        const SorReadResult r = parsed(file);
        QVERIFY2(r.ok(), qPrintable(SorReader::errorText(r.error)));
        QCOMPARE(difference(r.data, parsed(standardFile()).data), QString());
    }

    // Each further pulse width brings its own width, spacing and number of points, 2 + 4 + 4
    // bytes, so with three of them the group index and all later fields lie 20 bytes further on. A
    // reader that skipped too little would fill them with wrong values.
    void severalPulseWidthsMoveTheLaterFields()
    {
        const SorReadResult one = parsed(standardFile());
        const SorReadResult three = parsed(standardWith("FxdParams", {fxdParams(3)}));
        QVERIFY(three.ok());
        QCOMPARE(three.data.fxd.pulseWidthCount, qint16(3));
        SorTraceData expected = one.data;
        expected.fxd.pulseWidthCount = 3; // everything else is the first pulse width's
        QCOMPARE(difference(three.data, expected), QString());
    }

    void unusableGroupIndexTakesTheDefault_data()
    {
        QTest::addColumn<int>("groupIndex");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -146800;
    }

    // A group index of zero or below is replaced and the file accepted, unlike a positive one
    // outside 1.0 to 2.0, which is refused. The replacement is stored in the data, so a later save
    // writes it.
    void unusableGroupIndexTakesTheDefault()
    {
        QFETCH(int, groupIndex);
        const SorReadResult r = parsed(standardWith("FxdParams", {fxdParams(1, 100000, groupIndex)}));
        QVERIFY(r.ok());
        QCOMPARE(r.data.fxd.groupIndex, SorReader::defaultGroupIndex);
        // The user's default wins when one is given.
        const QByteArray bytes = standardWith("FxdParams", {fxdParams(1, 100000, groupIndex)});
        QCOMPARE(SorReader::parse(bytes, 147000).data.fxd.groupIndex, 147000);
    }

    // A count lower than what is stored is taken at its word. With none or a negative number the
    // trailer is not read either and stays 0, though the block's bytes go on.
    void eventsCountedAreRead_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("endToEndLoss");
        QTest::newRow("as stored") << 2 << 2 << 576;
        QTest::newRow("one of two") << 1 << 1 << 0; // the trailer is then the second event's bytes
        QTest::newRow("negative") << -1 << 0 << 0;
        QTest::newRow("none") << 0 << 0 << 0;
    }

    void eventsCountedAreRead()
    {
        QFETCH(int, count);
        QFETCH(int, events);
        QFETCH(int, endToEndLoss);
        Block keys = keyEvents();
        keys.bytes.replace(10, 2, le16(count));
        const SorReadResult r = parsed(standardWith("KeyEvents", {keys}));
        QVERIFY(r.ok());
        QCOMPARE(r.data.events.size(), events);
        // With one event counted, the trailer is read from where the second event starts, so its
        // value is arbitrary. The 0 in that row only fills the column.
        if (count != 1)
            QCOMPARE(r.data.trailer.endToEndLoss, endToEndLoss);
    }

    void otherMakersBlocksAreKeptByteForByte()
    {
        // The explicit length of 4 keeps the zero in the middle of the bytes, where a plain C
        // string would stop.
        const Block a = foreign("FodParams", QByteArray("\x01\x02\x00\x03", 4), 200);
        const Block b = foreign("NetTestTSI ", QByteArray(300, '\x7f'), 210);
        const QByteArray file =
            assemble({genParams(), supParams(), a, fxdParams(), keyEvents(), dataPts(slope(64)), b, cksum()});
        const SorReadResult r = parsed(file);
        QVERIFY(r.ok());
        QCOMPARE(r.data.foreignBlocks.size(), 2);
        QCOMPARE(r.data.foreignBlocks.at(0).name, QByteArray("FodParams"));
        QCOMPARE(r.data.foreignBlocks.at(0).revision, qint16(200));
        // The bytes kept are those of the whole block, its own name included. SorWriter puts them
        // back as they are, so nothing may be trimmed, not even the space that ends the second
        // name.
        QCOMPARE(r.data.foreignBlocks.at(0).bytes, a.bytes);
        QCOMPARE(r.data.foreignBlocks.at(1).name, QByteArray("NetTestTSI "));
        QCOMPARE(r.data.foreignBlocks.at(1).revision, qint16(210));
        QCOMPARE(r.data.foreignBlocks.at(1).bytes, b.bytes);
    }

    void loadSorTellsTheUserOfARejection()
    {
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        const TraceLoadResult result =
            trace.loadSor(standardWith("DataPts", {dataPts(slope(31))}), "/data/traces/short.sor");
        QVERIFY(!result);
        QCOMPARE(dialogs.shown.size(), 0); // the document tells; the window shows
        // The message has two lines: the general complaint, then the full path and the reader's
        // reason. The file name below is set even though the load failed.
        QCOMPARE(result.failure, QString("File is broken or its format is wrong\n"
                                         "/data/traces/short.sor: fewer than 32 data points"));
        DocumentMessages::reportBrokenFile(result.failure);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.at(0).kind, QString("message"));
        QCOMPARE(dialogs.shown.at(0).icon, QMessageBox::Warning);
        QCOMPARE(dialogs.shown.at(0).title, QString("Error!"));
        QCOMPARE(dialogs.shown.at(0).text, result.failure);
        QCOMPARE(trace.fileName(), QString("short.sor"));
    }

    // A load changes neither flag: hasData is still false after a successful one, and a document
    // that was already modified remains so.
    void loadSorFillsTheDocumentAndKeepsItsFlags()
    {
        ScriptedDialogs dialogs;
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(standardFile(), "/data/traces/a.sor"));
        QCOMPARE(dialogs.shown.size(), 0);
        QVERIFY(!trace.isModified());
        QVERIFY(!trace.hasData());
        QCOMPARE(trace.filePath(), QString("/data/traces/a.sor"));
        QCOMPARE(trace.fileName(), QString("a.sor"));
        QCOMPARE(trace.revision(), qint16(200));
        QCOMPARE(trace.pointCount(), 64);
        QCOMPARE(trace.eventCount(), 2);
        QCOMPARE(trace.endToEndLoss(), 576);
        QCOMPARE(trace.cursorATime(), 700);
        QCOMPARE(trace.minSample(), quint16(2000));
        QCOMPARE(trace.maxLevel(), 2.63); // the last sample: 2000 + 10 * 63 + 0
        QCOMPARE(trace.rawPoints().size(), 64);
        QCOMPARE(trace.filteredPoints().size(), 64);
        QCOMPARE(trace.maxZoomX(), 6.4);

        Sorfile modified(nullptr, false);
        modified.setModified();
        QVERIFY(modified.loadSor(standardFile(), "b.sor"));
        QVERIFY(modified.isModified());
    }

    void sampleIndexOfATimeStaysInTheTrace_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("index");
        // 64 points, data spacing 100000: 10 time units (100 ps) per point.
        QTest::newRow("start") << 0.0 << 0;
        // 125 / 10 is 12.5, and the half is rounded up to point 13.
        QTest::newRow("inside") << 125.0 << 13;
        QTest::newRow("last") << 630.0 << 63;
        QTest::newRow("beyond the end") << 1.0e9 << 63;
        QTest::newRow("before the start") << -500.0 << 0;
        QTest::newRow("largest time") << 4294967295.0 << 63;
        // NaN fails every comparison, so a plain range check lets it through, and converting it to
        // an integer is undefined in C++. It needs its own way to index 0.
        QTest::newRow("not a number") << std::nan("") << 0;
    }

    void sampleIndexOfATimeStaysInTheTrace()
    {
        QFETCH(double, time);
        QFETCH(int, index);
        Sorfile trace(nullptr, false);
        QVERIFY(trace.loadSor(standardFile(), "a.sor"));
        QCOMPARE(trace.timeToSampleIndex(time), index);
        // A document with nothing loaded has no last point to clamp to, so every time gives 0, the
        // largest ones included.
        Sorfile empty(nullptr, false);
        QCOMPARE(empty.timeToSampleIndex(time), 0);
    }
};

QTEST_MAIN(TestSorReader)
#include "tst_sorreader.moc"
