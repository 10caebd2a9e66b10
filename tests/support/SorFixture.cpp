/*
 * Builds small SOR trace files byte by byte and compares parsed traces field by field. Each block
 * builder returns a name and the block's bytes, which begin with that name again, zero-terminated.
 * assemble() writes the map from the finished blocks' names, revisions and sizes, then appends the
 * blocks. Callers may give counts and sizes that contradict the contents. difference() names the
 * first field in which two traces disagree.
 */
#include "support/SorFixture.h"

#include <QString>

namespace SorFixture
{

// Low byte first. Only the low 16 bits are kept, so a negative value comes out in two's
// complement: -215 becomes 29 FF.
QByteArray le16(int value)
{
    QByteArray out(2, '\0');
    out[0] = static_cast<char>(value & 0xff);
    out[1] = static_cast<char>((value >> 8) & 0xff);
    return out;
}

// The wide parameter takes signed and unsigned 32-bit values alike; -5 becomes FB FF FF FF.
QByteArray le32(qint64 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

QByteArray cstr(const QByteArray &text)
{
    return text + QByteArray(1, '\0');
}

Block genParams()
{
    // The two-letter fields EN and BC have a fixed width, so they carry no terminator, unlike the
    // strings around them.
    QByteArray b = cstr("GenParams") + "EN" + cstr("Cable 7") + cstr("Fiber 12") + le16(652) + le16(1550) +
                   cstr("Orig") + cstr("Term") + cstr("Code") + "BC" + le32(120) + le32(-5) +
                   cstr("\xC8\xE2\xE0\xED\xEE\xE2") /* a name in Windows-1251 */ + cstr("note");
    return {"GenParams", b};
}

Block supParams()
{
    return {"SupParams", cstr("SupParams") + cstr("Maker") + cstr("OT-1") + cstr("S123") + cstr("MOD-9") +
                             cstr("M456") + cstr("2.1") + cstr("other")};
}

Block fxdParams(int pulseCount, qint32 dataSpacing, qint32 groupIndex)
{
    QByteArray b = cstr("FxdParams") + le32(1569835674) + "km" + le16(15500) + le32(-2147) + le32(-42) +
                   le16(pulseCount);
    // With a count of 0 or less, one entry of each array is still written, though the count field
    // holds the number given. A count of 3 gives widths 30, 60, 90, the spacing once plain and
    // twice fourfold, and points 30000, 15000, 10000.
    const int n = qMax(1, pulseCount);
    for (int i = 0; i < n; ++i)
        b += le16(30 * (i + 1));
    for (int i = 0; i < n; ++i)
        b += le32(i == 0 ? dataSpacing : dataSpacing * 4);
    for (int i = 0; i < n; ++i)
        b += le32(30000 / (i + 1));
    b += le32(groupIndex) + le16(802) + le32(2704) + le16(3000) + le32(6000) + le32(6001) + le32(2147) +
         le16(30342) + le16(1000) + le16(7) + le16(50) + le16(65000) + le16(3000) + "ST" + le32(1) + le32(2) +
         le32(3) + le32(4);
    return {"FxdParams", b};
}

Block keyEvents()
{
    QByteArray b = cstr("KeyEvents") + le16(2);
    // event 1: reflective, at time 1000
    b += le16(1) + le32(1000) + le16(185) + le16(-215) + le32(-46671) + "1F9999" + "LS" + le32(990) +
         le32(995) + le32(1005) + le32(1010) + le32(1001) + cstr("first");
    // event 2: end of fibre
    b += le16(2) + le32(182802) + le16(190) + le16(950) + le32(-23027) + "0E9999" + "LS" + le32(1) + le32(2) +
         le32(3) + le32(4) + le32(5) + cstr("");
    // The trailer after the last event: end-to-end loss with its two markers, then return loss
    // with its two.
    b += le32(576) + le32(0) + le32(182809) + le16(24) + le32(10) + le32(182809);
    return {"KeyEvents", b};
}

Block vendorBlock(quint32 cursorA, quint32 cursorB)
{
    return {"MvxData",
            cstr("MvxData") + le32(cursorA) + le32(cursorB) + le32(0) + le32(0) + le16(0) + le16(0), 100};
}

Block dataPts(const QList<int> &samples, qint64 countedPoints)
{
    // A value other than actual goes into both count fields as it stands, while the samples stay
    // the same, so the block can claim more or fewer points than it holds.
    const qint64 n = countedPoints == actual ? samples.size() : countedPoints;
    QByteArray b = cstr("DataPts") + le32(n) + le16(1) + le32(n) + le16(1000);
    for (int s : samples)
        b += le16(s);
    return {"DataPts", b};
}

QList<int> slope(int count)
{
    QList<int> samples;
    // A rise of 10 a sample with a ripple of 0, 4, 8 on top: 2000, 2014, 2028, 2030.
    for (int i = 0; i < count; ++i)
        samples.append(2000 + 10 * i + (i % 3) * 4);
    return samples;
}

Block cksum()
{
    return {"Cksum", cstr("Cksum") + le16(0xBEEF)}; // never the right value: it must not matter
}

Block foreign(const QByteArray &name, const QByteArray &payload, qint16 revision)
{
    return {name, cstr(name) + payload, revision};
}

QByteArray assemble(const QList<Block> &blocks, int blockCount)
{
    QByteArray entries;
    // A given mapSize replaces the true length in the map only; the block's bytes still go out
    // whole.
    for (const Block &block : blocks)
        entries += cstr(block.name) + le16(block.revision) +
                   le32(block.mapSize == actual ? block.bytes.size() : block.mapSize);
    // The map counts itself as a block, so seven blocks give 8. A blockCount of 0 or more is
    // written instead.
    const int count = blockCount >= 0 ? blockCount : blocks.size() + 1;
    // The map's size includes its fixed part: 4 bytes of name, 2 of revision, 4 of size and 2 of
    // count make the 12.
    QByteArray file = cstr("Map") + le16(200) + le32(12 + entries.size()) + le16(count) + entries;
    // The map holds sizes but no offsets, so the blocks must follow in the order of its entries.
    for (const Block &block : blocks)
        file += block.bytes;
    return file;
}

QByteArray standardFile()
{
    return assemble({genParams(), supParams(), fxdParams(), keyEvents(), vendorBlock(700, 1400),
                     dataPts(slope(64)), cksum()});
}

namespace
{

QString differ(const char *field, const QString &a, const QString &b)
{
    return QStringLiteral("%1: %2 != %3").arg(QLatin1String(field), a, b);
}

// For numbers; QString fields choose the overload above, an exact match that is not a template.
template <typename T> QString differ(const char *field, T a, T b)
{
    return differ(field, QString::number(a), QString::number(b));
}

} // namespace

// Returns from the enclosing function at the first mismatch, and needs its parameters to be called
// a and b. The name reported is the source text, so inside a loop it reads fxd.window[i], without
// the index's value.
#define SOR_CHECK(field)                                                                                     \
    if (!(a.field == b.field))                                                                               \
    return differ(#field, a.field, b.field)

QString difference(const SorTraceData &a, const SorTraceData &b)
{
    SOR_CHECK(revision);
    SOR_CHECK(gen.cableId);
    SOR_CHECK(gen.fiberId);
    SOR_CHECK(gen.fiberType);
    SOR_CHECK(gen.nominalWavelength);
    SOR_CHECK(gen.originatingLocation);
    SOR_CHECK(gen.terminatingLocation);
    SOR_CHECK(gen.cableCode);
    SOR_CHECK(gen.currentDataFlag);
    SOR_CHECK(gen.userOffset);
    SOR_CHECK(gen.userOffsetDistance);
    SOR_CHECK(gen.operatorName);
    SOR_CHECK(gen.comment);
    SOR_CHECK(sup.supplierName);
    SOR_CHECK(sup.mainframeId);
    SOR_CHECK(sup.mainframeSerial);
    SOR_CHECK(sup.moduleId);
    SOR_CHECK(sup.moduleSerial);
    SOR_CHECK(sup.softwareRevision);
    SOR_CHECK(sup.other);
    SOR_CHECK(fxd.dateTime);
    SOR_CHECK(fxd.distanceUnits);
    SOR_CHECK(fxd.actualWavelength);
    SOR_CHECK(fxd.acquisitionOffset);
    SOR_CHECK(fxd.acquisitionOffsetDistance);
    SOR_CHECK(fxd.pulseWidthCount);
    SOR_CHECK(fxd.pulseWidth);
    SOR_CHECK(fxd.dataSpacing);
    SOR_CHECK(fxd.pulsePoints);
    SOR_CHECK(fxd.groupIndex);
    SOR_CHECK(fxd.backscatter);
    SOR_CHECK(fxd.averages);
    SOR_CHECK(fxd.averagingTime);
    SOR_CHECK(fxd.acquisitionRange);
    SOR_CHECK(fxd.acquisitionRangeDistance);
    SOR_CHECK(fxd.frontPanelOffset);
    SOR_CHECK(fxd.noiseFloorLevel);
    SOR_CHECK(fxd.noiseFloorScale);
    SOR_CHECK(fxd.powerOffsetFirstPoint);
    SOR_CHECK(fxd.lossThreshold);
    SOR_CHECK(fxd.reflectanceThreshold);
    SOR_CHECK(fxd.endOfFiberThreshold);
    SOR_CHECK(fxd.traceType);
    for (int i = 0; i < 4; ++i)
        SOR_CHECK(fxd.window[i]);
    SOR_CHECK(dataPts.pointCount);
    SOR_CHECK(dataPts.scaleFactorCount);
    SOR_CHECK(dataPts.scaleFactorPoints);
    SOR_CHECK(dataPts.scaleFactor);
    // Equal sizes are established first, so that the loop may index both lists by a's size.
    SOR_CHECK(events.size());
    for (int e = 0; e < a.events.size(); ++e) {
        SOR_CHECK(events.at(e).time);
        SOR_CHECK(events.at(e).reflectance);
        for (int m = 0; m < 5; ++m)
            SOR_CHECK(events.at(e).markers[m]);
        SOR_CHECK(events.at(e).attenuation);
        SOR_CHECK(events.at(e).loss);
        SOR_CHECK(events.at(e).code);
        SOR_CHECK(events.at(e).technique);
        SOR_CHECK(events.at(e).comment);
    }
    SOR_CHECK(trailer.endToEndLoss);
    SOR_CHECK(trailer.endToEndMarkers[0]);
    SOR_CHECK(trailer.endToEndMarkers[1]);
    SOR_CHECK(trailer.opticalReturnLoss);
    SOR_CHECK(trailer.returnLossMarkers[0]);
    SOR_CHECK(trailer.returnLossMarkers[1]);
    SOR_CHECK(cursorA);
    SOR_CHECK(cursorB);
    if (a.samples != b.samples)
        return QStringLiteral("samples differ");
    SOR_CHECK(foreignBlocks.size());
    for (int i = 0; i < a.foreignBlocks.size(); ++i) {
        if (a.foreignBlocks.at(i).name != b.foreignBlocks.at(i).name ||
            a.foreignBlocks.at(i).revision != b.foreignBlocks.at(i).revision ||
            a.foreignBlocks.at(i).bytes != b.foreignBlocks.at(i).bytes)
            return QStringLiteral("foreign block %1 differs").arg(i);
    }
    // A null string means that no compared field differs.
    return QString();
}

#undef SOR_CHECK

} // namespace SorFixture
