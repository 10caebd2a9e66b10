/*
 * Turns the bytes of a trace file into a trace document, or into an error with a detail text. The
 * map at the start of the file gives the name and size of each block, and adding up the sizes
 * gives the positions. Parsing then goes through the required blocks, the optional ones and the
 * samples, and stops at the first value it cannot use. Blocks with unknown names are copied whole,
 * and both checksums are handed back for the caller to compare. Two further functions word the
 * error, one in fixed English and one translated with the detail filled in.
 */
#include "document/SorReader.h"

#include "document/SorChecksum.h"
#include "document/myutils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace
{

// The values index knownNames and both arrays of FileMap, so the names must stand in this same
// order.
enum KnownBlock { GenParams, SupParams, FxdParams, KeyEvents, MvxData, DataPts, Cksum, KnownBlockCount };

// Order decides which name wins when an entry's name contains several of them.
const std::array<const char *, KnownBlockCount> knownNames{"GenParams", "SupParams", "FxdParams", "KeyEvents",
                                                           "MvxData",   "DataPts",   "Cksum"};

// The entry list starts here, after the map's name, its revision, its size at offset 6 and the
// block count at offset 10.
constexpr qint64 mapHeaderSize = 12;
constexpr qint64 mapEntryTailSize = 6; ///< revision (i16) and size (i32) after the name's 0 byte
constexpr qint64 eventFixedSize = 40;  ///< an event's fields before its comment

// A block of size 0 is present; only a negative size means absent.
struct BlockPlace {
    qint64 begin = 0;
    qint64 size = -1; ///< -1: absent
    bool present() const { return size >= 0; }
};

// The two foreign lists run in parallel: readMap appends to both together, and parse pairs them by
// index.
struct FileMap {
    std::array<BlockPlace, KnownBlockCount> known;
    std::array<bool, KnownBlockCount> cut{}; ///< named in the map but reaching past the file's end
    QList<BlockPlace> foreign;
    QList<SorForeignBlock> foreignEntries; ///< names and revisions; bytes filled later
};

/// The bytes of one block, without a copy; reads beyond its end give 0 or empty texts.
QByteArray blockView(const QByteArray &file, const BlockPlace &place)
{
    // The view points into the file's own memory, so it must not outlive the file's array. The
    // place must be present and lie inside the file, which readMap checks before it records one.
    return QByteArray::fromRawData(file.constData() + place.begin, static_cast<int>(place.size));
}

/// Where the fields after a block's name begin: just after its 0 byte.
qint64 afterName(const QByteArray &block)
{
    // A block without a 0 byte gives its own end, so the fields read from there come out as 0 or
    // empty.
    const qint64 zero = myutils::findZero(block, 0);
    return zero < 0 ? block.size() : zero + 1;
}

/// A text of fixed width; the 0 bytes that pad it are not part of it.
QString fixedText(const QByteArray &block, qint64 pos, int width)
{
    // Only 0 bytes at the end are dropped; one between two characters stays in the text.
    QString text = myutils::fromCp1251(block, pos, width);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Gives the index of the first known name found anywhere in the entry's name, or -1 for a foreign
// block. The match is case-sensitive and need not cover the whole name, so "DataPts2" counts as
// DataPts.
int knownBlockOf(const QByteArray &name)
{
    for (int i = 0; i < KnownBlockCount; ++i) {
        if (name.contains(knownNames[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

/// Reads the map's entries. Blocks follow the map in entry order; a block that does not lie
/// inside the file counts as absent. An entry cut short by the map's end ends the map, and so
/// does a negative size, after which no later position can be trusted.
bool readMap(const QByteArray &file, FileMap &map)
{
    if (!file.startsWith("Map"))
        return false;
    const qint64 mapSize = myutils::readInt32(file, 6);
    // The map must hold at least its own header and end inside the file, because its size is also
    // the position of the first block.
    if (mapSize < mapHeaderSize || mapSize > file.size())
        return false;
    // Searching in a view of the map alone keeps an entry's name from running on into the blocks
    // behind it.
    const QByteArray mapBytes = blockView(file, {0, mapSize});
    // The stored count includes the map itself. A count of 1 or less reads no entry and still
    // succeeds; parse then finds the required blocks missing.
    const int entryCount = myutils::readInt16(file, 10) - 1;

    qint64 entryPos = mapHeaderSize;
    qint64 blockPos = mapSize;
    for (int i = 0; i < entryCount; ++i) {
        const qint64 zero = myutils::findZero(mapBytes, entryPos);
        // The name's 0 byte and the six bytes after it must all lie inside the map.
        if (zero < 0 || zero + 1 + mapEntryTailSize > mapSize)
            break;
        const QByteArray name = mapBytes.mid(static_cast<int>(entryPos), static_cast<int>(zero - entryPos));
        const qint16 revision = myutils::readInt16(mapBytes, zero + 1);
        const qint64 size = myutils::readInt32(mapBytes, zero + 3);
        entryPos = zero + 1 + mapEntryTailSize;
        if (size < 0)
            break;
        const BlockPlace place{blockPos, size};
        // The position moves on for foreign and cut blocks too, since it is the sum of all sizes
        // before. With a map of 200 bytes and blocks of 100 and 50, the blocks begin at 200 and
        // 300. The 64-bit sum cannot overflow with a 16-bit count of 32-bit sizes.
        blockPos += size;
        const int known = knownBlockOf(name);
        // Sizes are not negative here, so once one block passes the end, each later block with a
        // size above 0 does too. The loop goes on so that those are marked as cut as well.
        if (place.begin + place.size > file.size()) {
            // A name already found whole is not marked as cut by a second entry.
            if (known >= 0 && !map.known[static_cast<size_t>(known)].present())
                map.cut[static_cast<size_t>(known)] = true;
            continue;
        }
        if (known >= 0) {
            // When a name occurs twice, the later block that fits replaces the earlier one.
            map.known[static_cast<size_t>(known)] = place;
        } else {
            map.foreign.append(place);
            map.foreignEntries.append(SorForeignBlock{name, revision, QByteArray()});
        }
    }
    return true;
}

void readGenParams(const QByteArray &block, SorGenParams &gen)
{
    qint64 pos = 12; // after the name and the language code, which is not kept
    // Each text read moves pos past its 0 byte, so the calls must keep the order of the file.
    gen.cableId = myutils::readCString(block, pos);
    gen.fiberId = myutils::readCString(block, pos);
    gen.fiberType = myutils::readInt16(block, pos);
    gen.nominalWavelength = myutils::readInt16(block, pos + 2);
    pos += 4;
    gen.originatingLocation = myutils::readCString(block, pos);
    gen.terminatingLocation = myutils::readCString(block, pos);
    gen.cableCode = myutils::readCString(block, pos);
    gen.currentDataFlag = fixedText(block, pos, 2);
    gen.userOffset = myutils::readInt32(block, pos + 2);
    gen.userOffsetDistance = myutils::readInt32(block, pos + 6);
    // Two characters of flag and two 4-byte offsets.
    pos += 10;
    gen.operatorName = myutils::readCString(block, pos);
    gen.comment = myutils::readCString(block, pos);
}

void readSupParams(const QByteArray &block, SorSupParams &sup)
{
    // Seven texts in a row, with no fixed field between them.
    qint64 pos = afterName(block);
    sup.supplierName = myutils::readCString(block, pos);
    sup.mainframeId = myutils::readCString(block, pos);
    sup.mainframeSerial = myutils::readCString(block, pos);
    sup.moduleId = myutils::readCString(block, pos);
    sup.moduleSerial = myutils::readCString(block, pos);
    sup.softwareRevision = myutils::readCString(block, pos);
    sup.other = myutils::readCString(block, pos);
}

/// Fixed parameters. The pulse widths, data spacings and points per pulse are arrays as long
/// as the number of pulse widths, which moves every later field; the first pulse width is used.
void readFxdParams(const QByteArray &b, SorFxdParams &fxd)
{
    fxd.dateTime = myutils::readUInt32(b, 10);
    fxd.distanceUnits = fixedText(b, 14, 2);
    fxd.actualWavelength = myutils::readInt16(b, 16);
    fxd.acquisitionOffset = myutils::readInt32(b, 18);
    fxd.acquisitionOffsetDistance = myutils::readInt32(b, 22);
    fxd.pulseWidthCount = myutils::readInt16(b, 26);
    // A count of 0 or below is laid out as one pulse width, but pulseWidthCount keeps the value as
    // stored.
    const qint64 pulses = qMax<qint64>(1, fxd.pulseWidthCount);
    // Each pulse width takes 2 bytes here, then 4 in each of the next two arrays. Two pulse widths
    // put the spacings at 32, the points at 40 and the later fields at 48; one puts them at 30, 34
    // and 38.
    const qint64 spacings = 28 + 2 * pulses;
    const qint64 pulsePoints = spacings + 4 * pulses;
    const qint64 p = pulsePoints + 4 * pulses; // 38 with one pulse width
    fxd.pulseWidth = myutils::readInt16(b, 28);
    fxd.dataSpacing = myutils::readInt32(b, spacings);
    fxd.pulsePoints = myutils::readInt32(b, pulsePoints);
    fxd.groupIndex = myutils::readInt32(b, p);
    fxd.backscatter = myutils::readInt16(b, p + 4);
    fxd.averages = myutils::readInt32(b, p + 6);
    fxd.averagingTime = myutils::readUInt16(b, p + 10);
    fxd.acquisitionRange = myutils::readInt32(b, p + 12);
    fxd.acquisitionRangeDistance = myutils::readInt32(b, p + 16);
    fxd.frontPanelOffset = myutils::readInt32(b, p + 20);
    fxd.noiseFloorLevel = myutils::readUInt16(b, p + 24);
    fxd.noiseFloorScale = myutils::readInt16(b, p + 26);
    fxd.powerOffsetFirstPoint = myutils::readUInt16(b, p + 28);
    fxd.lossThreshold = myutils::readUInt16(b, p + 30);
    fxd.reflectanceThreshold = myutils::readUInt16(b, p + 32);
    fxd.endOfFiberThreshold = myutils::readUInt16(b, p + 34);
    fxd.traceType = fixedText(b, p + 36, 2);
    // The four window values follow the two characters of the trace type at p + 36.
    for (int i = 0; i < 4; ++i)
        fxd.window[i] = myutils::readInt32(b, p + 38 + 4 * i);
}

/// Key events: only events that lie whole in the block are taken (so a huge count costs
/// nothing); the trailer is read only after the last counted event. Returns the count the
/// block states (a negative one reads no event).
int readKeyEvents(const QByteArray &b, KeyEventList &events, SorEventsTrailer &trailer)
{
    const int count = myutils::readInt16(b, 10);
    // Ten bytes of name with its 0 byte, two of count and two of event number.
    qint64 pos = 14; // the first event's number is skipped
    qint64 end = -1; // just after the last comment's 0 byte
    for (int i = 0; i < count; ++i) {
        // The comment starts 40 bytes into the event, and its 0 byte marks where the event ends.
        const qint64 zero = myutils::findZero(b, pos + eventFixedSize);
        // Leaving here keeps the trailer at its defaults. The returned count is then larger than
        // the list, which is how parse notices the missing events.
        if (pos + eventFixedSize > b.size() || zero < 0)
            return count;
        KeyEvent event;
        event.time = myutils::readInt32(b, pos);
        event.attenuation = myutils::readUInt16(b, pos + 4);
        event.loss = myutils::readInt16(b, pos + 6);
        event.reflectance = myutils::readInt32(b, pos + 8);
        event.code = fixedText(b, pos + 12, 6);
        event.technique = fixedText(b, pos + 18, 2);
        // Five markers of 4 bytes fill offsets 20 to 39, up to the comment.
        for (int m = 0; m < 5; ++m)
            event.markers[m] = myutils::readInt32(b, pos + 20 + 4 * m);
        // readCString moves the position it is given, so it gets a copy; pos is set from the 0
        // byte below.
        qint64 commentPos = pos + eventFixedSize;
        event.comment = myutils::readCString(b, commentPos);
        events.append(event);
        end = zero + 1;
        // With the 0 byte at 60, a trailer would begin at 61 and the fields of a next event at 63.
        // Both are noted because only the loop's end tells which one follows.
        pos = zero + 3; // past the 0 byte and the next event's number
    }
    // No event was read, so the trailer keeps its defaults.
    if (end < 0)
        return count;
    trailer.endToEndLoss = myutils::readInt32(b, end);
    trailer.endToEndMarkers[0] = myutils::readInt32(b, end + 4);
    trailer.endToEndMarkers[1] = myutils::readInt32(b, end + 8);
    trailer.opticalReturnLoss = myutils::readUInt16(b, end + 12);
    trailer.returnLossMarkers[0] = myutils::readInt32(b, end + 14);
    trailer.returnLossMarkers[1] = myutils::readInt32(b, end + 18);
    return count;
}

void readCursors(const QByteArray &block, SorTraceData &data)
{
    // The two cursors are the first fields after the name; the rest of the block is not read.
    const qint64 pos = afterName(block);
    data.cursorA = static_cast<qint32>(myutils::readUInt32(block, pos));
    data.cursorB = static_cast<qint32>(myutils::readUInt32(block, pos + 4));
}

/// The data points. A count larger than the samples present rejects the file: the trace's
/// length and every distance after the cut would be wrong.
SorReadError readDataPts(const QByteArray &b, SorTraceData &data, QString &detail)
{
    const qint64 pos = afterName(b);
    const qint32 counted = myutils::readInt32(b, pos);
    // A negative count ends here too, before it can be used as a size.
    if (counted < SorReader::minimumPoints)
        return SorReadError::TooFewPoints;
    data.dataPts.scaleFactorCount = myutils::readInt16(b, pos + 4);
    data.dataPts.scaleFactorPoints = myutils::readInt32(b, pos + 6);
    data.dataPts.scaleFactor = myutils::readInt16(b, pos + 10);
    // The count, the number of scale factors, the points per factor and the factor take 4 + 2 + 4
    // + 2 bytes.
    const qint64 first = pos + 12;
    // A block that ends before its first sample gives 0 instead of a negative number, and an odd
    // last byte is not counted as a sample.
    const qint64 present = qMax<qint64>(0, (b.size() - first) / 2);
    const int n = static_cast<int>(qMin<qint64>(counted, present));
    if (n < counted) {
        // The two numbers are joined by one space, as in "1000 800"; reasonText splits them there
        // again.
        detail = QString::number(counted) + QLatin1Char(' ') + QString::number(present);
        return SorReadError::PointsMissing;
    }

    // The list is sized only after the count has been checked against the block, so a false count
    // cannot ask for more memory than the stored samples need.
    data.samples.resize(n);
    const uchar *source = reinterpret_cast<const uchar *>(b.constData() + first);
    quint16 *target = data.samples.data();
    // Converting each value makes the result the same on hosts of either byte order.
    for (int i = 0; i < n; ++i)
        target[i] = qFromLittleEndian<quint16>(source + 2 * i);
    data.dataPts.pointCount = n;

    const auto range = std::minmax_element(data.samples.cbegin(), data.samples.cend());
    if (*range.first == *range.second)
        return SorReadError::FlatTrace;
    return SorReadError::None;
}

// Marks the result as failed. Fields read before the failure stay in it, so data may be partly
// filled and error must be looked at first. The parameter has a name, so it has to be moved again
// on return.
SorReadResult rejected(SorReadResult &&result, SorReadError error, const QString &detail = QString())
{
    result.error = error;
    result.detail = detail;
    return std::move(result);
}

/// Revision 1 files begin with the map's revision number (1.00 to 1.99) instead of its name.
bool looksLikeRevision1(const QByteArray &bytes)
{
    const quint16 revision = myutils::readUInt16(bytes, 0);
    return bytes.size() >= 8 && revision >= 100 && revision < 200;
}

} // namespace

SorReadResult SorReader::parse(const QByteArray &bytes, qint32 groupIndexDefault)
{
    SorReadResult result;
    SorTraceData &data = result.data;
    data.revision = 200;

    // Tested before the map, so that an empty file gets its own error.
    if (bytes.isEmpty())
        return rejected(std::move(result), SorReadError::Empty);
    FileMap map;
    if (!readMap(bytes, map)) {
        // A file that does start with "Map" but has an unusable map size is reported as NoMap.
        const bool revision1 = !bytes.startsWith("Map") && looksLikeRevision1(bytes);
        return rejected(std::move(result), revision1 ? SorReadError::Revision1 : SorReadError::NoMap);
    }
    // KeyEvents and MvxData are not in this list: a file without them is accepted. The first
    // absent block in this order is the one reported.
    for (int required : {GenParams, SupParams, FxdParams, DataPts, Cksum}) {
        const auto index = static_cast<size_t>(required);
        if (!map.known[index].present())
            return rejected(std::move(result),
                            map.cut[index] ? SorReadError::BlockCut : SorReadError::MissingBlock,
                            QString::fromLatin1(knownNames[index]));
    }
    // Use it only for a block that is present: an absent one has size -1. The loop above ensures
    // this for the required blocks, and the two optional ones are tested before use.
    const auto block = [&](KnownBlock which) { return blockView(bytes, map.known[which]); };

    readGenParams(block(GenParams), data.gen);
    readSupParams(block(SupParams), data.sup);
    readFxdParams(block(FxdParams), data.fxd);
    // The unit is 100 ps for 10000 points, so a spacing of 500 is 5 ps a point. Values of 0 and
    // below end here as well.
    if (data.fxd.dataSpacing < lowestDataSpacing)
        return rejected(std::move(result), SorReadError::BadDataSpacing,
                        QString::number(data.fxd.dataSpacing));
    // A value of 0 or below is replaced, first choice the caller's default, while a positive one
    // out of range rejects the file. A stored 95000 is thus reported as 0.95000.
    if (data.fxd.groupIndex <= 0) {
        const qint32 replacement = groupIndexDefault > 0 ? groupIndexDefault : defaultGroupIndex;
        qDebug() << "group index" << data.fxd.groupIndex << "cannot be used; taking" << replacement;
        data.fxd.groupIndex = replacement;
    } else if (data.fxd.groupIndex < lowestGroupIndex || data.fxd.groupIndex > highestGroupIndex) {
        return rejected(std::move(result), SorReadError::BadGroupIndex,
                        QString::number(data.fxd.groupIndex / 100000.0, 'f', 5));
    }
    if (data.fxd.pulseWidth <= 0)
        return rejected(std::move(result), SorReadError::BadPulseWidth, QString::number(data.fxd.pulseWidth));
    if (map.known[KeyEvents].present()) {
        const int counted = readKeyEvents(block(KeyEvents), data.events, data.trailer);
        // The list is shorter than the count only when an event was cut off. A negative count
        // passes and leaves the list empty.
        if (counted > data.events.size())
            return rejected(std::move(result), SorReadError::EventsMissing,
                            QString::number(counted) + QLatin1Char(' ') +
                                QString::number(data.events.size()));
    }
    if (map.known[MvxData].present())
        readCursors(block(MvxData), data);

    QString pointsDetail;
    // The samples come after the checks on the parameters, so a file rejected there never has them
    // converted.
    const SorReadError pointsError = readDataPts(block(DataPts), data, pointsDetail);
    if (pointsError != SorReadError::None)
        return rejected(std::move(result), pointsError, pointsDetail);

    for (int i = 0; i < map.foreign.size(); ++i) {
        SorForeignBlock foreign = map.foreignEntries.at(i);
        const BlockPlace &place = map.foreign.at(i);
        // mid gives bytes that the document can keep, whereas the views used above depend on the
        // input array.
        foreign.bytes = bytes.mid(static_cast<int>(place.begin), static_cast<int>(place.size));
        data.foreignBlocks.append(foreign);
    }

    // The stored value follows the six bytes of the name and its 0 byte. A difference between the
    // two checksums is no error here: both go into the result, and the caller decides.
    result.storedChecksum = myutils::readUInt16(block(Cksum), 6);
    // The last two bytes of the file are left out as the place of the stored checksum.
    result.computedChecksum = SorChecksum::compute(bytes, qMax(0, bytes.size() - 2));
    return result;
}

// Gives fixed, untranslated wording without the result's detail.
QString SorReader::errorText(SorReadError error)
{
    switch (error) {
    case SorReadError::None:
        return QStringLiteral("no error");
    case SorReadError::Empty:
        return QStringLiteral("the file is empty");
    case SorReadError::Revision1:
        return QStringLiteral("revision 1 file");
    case SorReadError::NoMap:
        return QStringLiteral("no usable map block");
    case SorReadError::MissingBlock:
        return QStringLiteral("a required block is missing");
    case SorReadError::BlockCut:
        return QStringLiteral("a required block reaches past the end of the file");
    case SorReadError::BadDataSpacing:
        return QStringLiteral("data spacing below 500 (5 ps a point)");
    case SorReadError::TooFewPoints:
        return QStringLiteral("fewer than 32 data points");
    case SorReadError::FlatTrace:
        return QStringLiteral("every sample is equal");
    case SorReadError::BadGroupIndex:
        return QStringLiteral("group index outside 1.0 to 2.0");
    case SorReadError::BadPulseWidth:
        return QStringLiteral("pulse width of 0 or below");
    case SorReadError::PointsMissing:
        return QStringLiteral("more data points counted than stored");
    case SorReadError::EventsMissing:
        return QStringLiteral("more key events counted than stored");
    }
    // Reached only by a value that is none of the listed errors.
    return QString();
}

// Words the error for the user's language. The detail must have the form that parse gave it for
// that error: a block name, one number, or two numbers with a space between.
QString SorReader::reasonText(const SorReadResult &result)
{
    // The context name has to match the one in the translation files, or the English text is
    // shown.
    const auto tr = [](const char *text) { return QCoreApplication::translate("SorReader", text); };
    switch (result.error) {
    case SorReadError::None:
        // Success gives an empty text here, whereas errorText says "no error".
        return QString();
    case SorReadError::Empty:
        return tr("the file is empty");
    case SorReadError::Revision1:
        return tr("SR-4731 revision 1 files are not supported");
    case SorReadError::NoMap:
        return tr("not an SR-4731 revision 2 file");
    case SorReadError::MissingBlock:
        return tr("the %1 block is missing").arg(result.detail);
    case SorReadError::BlockCut:
        return tr("the file ends inside the %1 block").arg(result.detail);
    case SorReadError::BadDataSpacing:
        // The first arg fills %1 with the file's value, the second fills %2 with the limit.
        return tr("a data spacing of %1, below %2 (points closer than about 1 mm)")
            .arg(result.detail)
            .arg(lowestDataSpacing);
    case SorReadError::TooFewPoints:
        return tr("fewer than %1 data points").arg(minimumPoints);
    case SorReadError::FlatTrace:
        return tr("every data point has the same level");
    case SorReadError::BadGroupIndex:
        return tr("a group index of %1, outside 1.0 to 2.0").arg(result.detail);
    case SorReadError::BadPulseWidth:
        return tr("a pulse width of %1 ns").arg(result.detail);
    case SorReadError::PointsMissing:
        // The detail "1000 800" puts 1000 in %1 and 800 in %2.
        return tr("%1 data points are counted but only %2 are stored")
            .arg(result.detail.section(QLatin1Char(' '), 0, 0),
                 result.detail.section(QLatin1Char(' '), 1, 1));
    case SorReadError::EventsMissing:
        // Same two-number form, here built by parse from the stated count and the number of events
        // read.
        return tr("%1 key events are counted but only %2 are stored")
            .arg(result.detail.section(QLatin1Char(' '), 0, 0),
                 result.detail.section(QLatin1Char(' '), 1, 1));
    }
    return QString();
}
