/*
 * Builds the file in one forward pass over a growing byte array and fills in the block sizes
 * afterwards. The list of blocks is drawn up first, because the map at the front has to name them
 * all; the map goes out with zero sizes, and its entries remember where those sizes sit. The
 * blocks then follow in the order of that list, and the measured length of each is patched into
 * its slot. The checksum comes last, since it runs over everything before it, patched sizes
 * included.
 */
#include "document/SorWriter.h"

#include "document/SorChecksum.h"
#include "document/myutils.h"

#include <QtEndian>

#include <limits>

namespace
{

/// Grows a byte array with the little-endian fields of the format.
class ByteSink
{
public:
    QByteArray bytes;

    // The casts go through the unsigned type of the same width, so a negative value keeps its
    // two's complement bits: -2 is written as FE FF.
    void i16(qint16 v) { raw(static_cast<quint16>(v), 2); }
    void u16(quint16 v) { raw(v, 2); }
    void i32(qint32 v) { raw(static_cast<quint32>(v), 4); }
    void u32(quint32 v) { raw(v, 4); }

    /// A text and its 0 byte; a 0 inside the text would end it early, so it ends there.
    void string(const QString &text)
    {
        QByteArray encoded = myutils::toCp1251(text, false);
        const int zero = encoded.indexOf('\0');
        if (zero >= 0)
            encoded.truncate(zero);
        // An empty text still leaves its 0 byte, which keeps the fields after it in place.
        bytes.append(encoded).append('\0');
    }
    void name(const QByteArray &blockName) { bytes.append(blockName).append('\0'); }

    /// A text of exactly width bytes: cut, or padded with 0 bytes.
    void fixed(const QString &text, int width)
    {
        // The cut is made after the encoding, so width counts bytes and the fill below cannot be
        // negative: one byte in a width of 2 gets one 0 byte.
        QByteArray encoded = myutils::toCp1251(text, false).left(width);
        encoded.append(QByteArray(width - encoded.size(), '\0'));
        bytes.append(encoded);
    }

    // Overwrites four bytes that must already be there; the length stays the same, so positions
    // noted earlier remain valid.
    void patchI32(int pos, qint32 v)
    {
        qToLittleEndian<quint32>(static_cast<quint32>(v), bytes.data() + pos);
    }

private:
    // All four bytes are laid out, low byte first, and the first width of them are taken, so a
    // width of 2 yields the low 16 bits. The width must not exceed 4.
    void raw(quint32 v, int width)
    {
        char buffer[4];
        qToLittleEndian<quint32>(v, buffer);
        bytes.append(buffer, width);
    }
};

// "Cksum" and its 0 byte make 6 bytes, the checksum itself 2.
constexpr qint32 cksumSize = 8;

// Keeps a position and not a pointer, because the array can move in memory while it grows.
struct MapEntry {
    QByteArray name;
    qint16 revision;
    int sizeSlot = 0; ///< position of the entry's size in the map
};

// The fields carry no tags, so a reader finds them by order alone; moving one call shifts
// everything after it.
void writeGenParams(ByteSink &s, const SorGenParams &gen)
{
    s.name("GenParams");
    s.fixed(QStringLiteral("EN"), 2);
    s.string(gen.cableId);
    s.string(gen.fiberId);
    s.i16(gen.fiberType);
    s.i16(gen.nominalWavelength);
    s.string(gen.originatingLocation);
    s.string(gen.terminatingLocation);
    s.string(gen.cableCode);
    s.fixed(gen.currentDataFlag, 2);
    s.i32(gen.userOffset);
    s.i32(gen.userOffsetDistance);
    s.string(gen.operatorName);
    s.string(gen.comment);
}

void writeSupParams(ByteSink &s, const SorSupParams &sup)
{
    s.name("SupParams");
    // Pointers in file order, so that no text is copied for the loop.
    for (const QString *text : {&sup.supplierName, &sup.mainframeId, &sup.mainframeSerial, &sup.moduleId,
                                &sup.moduleSerial, &sup.softwareRevision, &sup.other})
        s.string(*text);
}

void writeFxdParams(ByteSink &s, const SorFxdParams &fxd)
{
    s.name("FxdParams");
    s.u32(fxd.dateTime);
    s.fixed(fxd.distanceUnits, 2);
    s.i16(fxd.actualWavelength);
    s.i32(fxd.acquisitionOffset);
    s.i32(fxd.acquisitionOffsetDistance);
    // The width, spacing and number of points below are one value each because this count is 1; a
    // larger count would need as many of each.
    s.i16(1); // one pulse width
    s.i16(fxd.pulseWidth);
    s.i32(fxd.dataSpacing);
    s.i32(fxd.pulsePoints);
    s.i32(fxd.groupIndex);
    s.i16(fxd.backscatter);
    s.i32(fxd.averages);
    s.u16(fxd.averagingTime);
    s.i32(fxd.acquisitionRange);
    s.i32(fxd.acquisitionRangeDistance);
    s.i32(fxd.frontPanelOffset);
    s.u16(fxd.noiseFloorLevel);
    s.i16(fxd.noiseFloorScale);
    s.u16(fxd.powerOffsetFirstPoint);
    s.u16(fxd.lossThreshold);
    s.u16(fxd.reflectanceThreshold);
    s.u16(fxd.endOfFiberThreshold);
    s.fixed(fxd.traceType, 2);
    for (qint32 coordinate : fxd.window)
        s.i32(coordinate);
}

// The caller must limit the list to 32767 events, as the count is narrowed to 16 bits here.
void writeKeyEvents(ByteSink &s, const KeyEventList &events, const SorEventsTrailer &trailer)
{
    s.name("KeyEvents");
    s.i16(static_cast<qint16>(events.size()));
    for (int i = 0; i < events.size(); ++i) {
        const KeyEvent &e = events.at(i);
        // Numbers follow the place in the list, starting at 1, so they stay without gaps after
        // events are added or removed.
        s.i16(static_cast<qint16>(i + 1));
        s.i32(e.time);
        s.u16(e.attenuation);
        s.i16(e.loss);
        s.i32(e.reflectance);
        s.fixed(e.code, 6);
        s.fixed(e.technique, 2);
        for (qint32 marker : e.markers)
            s.i32(marker);
        s.string(e.comment);
    }
    s.i32(trailer.endToEndLoss);
    s.i32(trailer.endToEndMarkers[0]);
    s.i32(trailer.endToEndMarkers[1]);
    s.u16(trailer.opticalReturnLoss);
    s.i32(trailer.returnLossMarkers[0]);
    s.i32(trailer.returnLossMarkers[1]);
}

// Fixed length: 8 bytes of name and 20 of fields, so the map shows 28.
void writeVendorBlock(ByteSink &s, const SorTraceData &data)
{
    s.name("MvxData");
    s.u32(static_cast<quint32>(data.cursorA));
    s.u32(static_cast<quint32>(data.cursorB));
    s.u32(0);
    s.u32(0);
    s.u16(0);
    s.u16(0);
}

void writeDataPts(ByteSink &s, const SorTraceData &data)
{
    // Both counts come from the samples themselves and not from dataPts.pointCount, so they match
    // what is written below.
    const int n = data.samples.size();
    s.name("DataPts");
    s.i32(n);
    s.i16(1); // one scale factor, over every point
    s.i32(n);
    s.i16(data.dataPts.scaleFactor);
    const int first = s.bytes.size();
    // Grown once for all samples; the target pointer is taken only afterwards, because resizing
    // can move the buffer.
    s.bytes.resize(first + 2 * n);
    char *target = s.bytes.data() + first;
    for (int i = 0; i < n; ++i)
        qToLittleEndian<quint16>(data.samples.at(i), target + 2 * i);
}

} // namespace

QByteArray SorWriter::write(const SorTraceData &data)
{
    // A list longer than its 16-bit count can say is cut to what the count can hold.
    KeyEventList events = data.events;
    if (events.size() > std::numeric_limits<qint16>::max())
        events = events.mid(0, std::numeric_limits<qint16>::max());
    // Decided once and used for both the map and the blocks, which must agree on whether KeyEvents
    // exists.
    const bool hasEvents = !events.isEmpty();
    const qint16 r = data.revision;

    // This order must match the order of the block calls below, since sizes are assigned by
    // position and not by name.
    QList<MapEntry> entries{{"GenParams", r}, {"SupParams", r}, {"FxdParams", r}};
    if (hasEvents)
        entries.append({"KeyEvents", r});
    entries.append({"MvxData", vendorRevision});
    entries.append({"DataPts", r});
    for (const SorForeignBlock &foreign : data.foreignBlocks)
        entries.append({foreign.name, foreign.revision});
    entries.append({"Cksum", r});

    ByteSink s;
    s.name("Map");
    s.i16(r);
    const int mapSizeSlot = s.bytes.size();
    s.i32(0);
    // The map counts itself: without events and foreign blocks there are 6 entries, and 7 is
    // written.
    s.i16(static_cast<qint16>(entries.size() + 1));
    for (MapEntry &entry : entries) {
        s.name(entry.name);
        s.i16(entry.revision);
        entry.sizeSlot = s.bytes.size();
        s.i32(entry.name == "Cksum" ? cksumSize : 0); // the checksum covers the map: fill it at once
    }
    // The map starts at byte 0, so the length so far is its own size.
    s.patchI32(mapSizeSlot, s.bytes.size());

    int entry = 0;
    // Each call takes the next map entry, so a block left out or moved would put the later sizes
    // into the wrong slots.
    const auto block = [&](const auto &writeBlock) {
        const int begin = s.bytes.size();
        writeBlock();
        s.patchI32(entries.at(entry++).sizeSlot, s.bytes.size() - begin);
    };
    block([&] { writeGenParams(s, data.gen); });
    block([&] { writeSupParams(s, data.sup); });
    block([&] { writeFxdParams(s, data.fxd); });
    if (hasEvents)
        block([&] { writeKeyEvents(s, events, data.trailer); });
    block([&] { writeVendorBlock(s, data); });
    block([&] { writeDataPts(s, data); });
    // These bytes are appended as they are, with no name put in front, unlike the blocks above.
    for (const SorForeignBlock &foreign : data.foreignBlocks)
        block([&] { s.bytes.append(foreign.bytes); });

    s.name("Cksum");
    // Computed before its own two bytes are appended, so it covers the block's name but not
    // itself.
    s.u16(SorChecksum::compute(s.bytes));
    return s.bytes;
}
