/*
 * Walks a HID report descriptor item by item and works out the longest input and the longest
 * output report in bytes. Global items set the current field size, field count and report id; each
 * Input or Output item then adds size times count to the bit total of that id. Totals become bytes
 * only after the walk, so a descriptor that is cut short still yields what came before the cut.
 */
#include "instrument/link/HidReportDescriptor.h"

#include <QMap>
#include <QVector>

namespace
{

// Item prefixes with their size bits cleared.
constexpr quint8 InputItem = 0x80;
constexpr quint8 OutputItem = 0x90;
constexpr quint8 ReportSizeItem = 0x74;
constexpr quint8 ReportIdItem = 0x84;
constexpr quint8 ReportCountItem = 0x94;
constexpr quint8 PushItem = 0xA4;
constexpr quint8 PopItem = 0xB4;
constexpr quint8 LongItem = 0xFE;
constexpr int MaxPushDepth = 16;
constexpr qint64 MaxReportBits = qint64(1) << 24; ///< far above any real report

struct Globals {
    quint32 reportSize = 0;  ///< bits of one field
    quint32 reportCount = 0; ///< fields
    quint8 reportId = 0;
};

// Joins size bytes from pos, lowest byte first, so 00 01 gives 256; size 0 gives 0. The caller
// must have checked that the bytes lie inside d.
quint32 itemValue(const QByteArray &d, int pos, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v |= quint32(quint8(d[pos + i])) << (8 * i);
    return v;
}

// Rounds the longest total up to whole bytes and adds one for the report id: 512 bits give 65. No
// bits at all give 0, not 1.
int bytesOf(const QMap<quint8, qint64> &bitsById)
{
    qint64 longest = 0;
    for (qint64 bits : bitsById)
        longest = qMax(longest, bits);
    return longest > 0 ? int((longest + 7) / 8) + 1 : 0;
}

} // namespace

HidReportLengths HidReportLengths::fromDescriptor(const QByteArray &d)
{
    HidReportLengths lengths;
    QMap<quint8, qint64> inputBits, outputBits;
    Globals globals;
    QVector<Globals> stack;
    int pos = 0;
    while (pos < d.size()) {
        const quint8 prefix = quint8(d[pos]);
        if (prefix == LongItem) {
            if (pos + 1 >= d.size())
                break;
            // A long item puts prefix, data size and tag bytes before its data, hence the 3.
            pos += 3 + quint8(d[pos + 1]);
            continue;
        }
        // The two low bits code 0, 1, 2 or 4 data bytes, so 3 means 4.
        const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (pos + 1 + size > d.size())
            break; // cut short
        const quint32 value = itemValue(d, pos + 1, size);
        pos += 1 + size;
        // Each factor is held below 2^24, so the product cannot overflow.
        const qint64 bits = qMin(MaxReportBits, qint64(qMin<quint32>(globals.reportSize, MaxReportBits)) *
                                                    qMin<quint32>(globals.reportCount, MaxReportBits));
        switch (prefix & 0xFC) {
        case ReportSizeItem:
            globals.reportSize = value;
            break;
        case ReportCountItem:
            globals.reportCount = value;
            break;
        case ReportIdItem:
            globals.reportId = quint8(value);
            lengths.numbered = true;
            break;
        case PushItem:
            if (stack.size() < MaxPushDepth)
                stack.append(globals);
            break;
        case PopItem:
            if (!stack.isEmpty())
                globals = stack.takeLast();
            break;
        case InputItem:
            inputBits[globals.reportId] = qMin(MaxReportBits, inputBits.value(globals.reportId) + bits);
            break;
        case OutputItem:
            outputBits[globals.reportId] = qMin(MaxReportBits, outputBits.value(globals.reportId) + bits);
            break;
        default:
            break;
        }
    }
    lengths.input = bytesOf(inputBits);
    lengths.output = bytesOf(outputBits);
    return lengths;
}
