/*
 * Converts between byte arrays and the numbers and Windows-1251 texts stored in them, and offers
 * small helpers for paths and display texts. Numeric reads end in byteAt, which gives 0 outside
 * the array, so cut data yields a value and no error; a caller that must notice has to compare
 * positions with the array size. The write functions for numbers mirror the reads through
 * littleEndianBytes. Numeric reads leave the position to the caller, while readCString and
 * readStringList advance it past what they consumed.
 */
#include "document/myutils.h"

#include "platform/TraceMath.h"

#include <QLocale>
#include <QTextCodec>

#include <cstring>
#include <limits>

namespace
{

QTextCodec *cp1251()
{
    // Looked up once, on first use. Qt owns the codec, so it is not deleted here.
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}

/// One byte of the array, 0 outside it (negative positions included).
quint32 byteAt(const QByteArray &bytes, qint64 pos)
{
    if (pos < 0 || pos >= bytes.size())
        return 0;
    // The unsigned cast prevents sign extension. A byte 0xFF read as a negative char would set all
    // the higher bits of the combined value.
    return static_cast<quint8>(bytes.at(static_cast<int>(pos)));
}

quint32 readLittleEndian(const QByteArray &bytes, qint64 pos, int width)
{
    quint32 value = 0;
    // The second condition stops before pos + i could overflow. Bytes 0x34 0x12 give 0x1234.
    for (int i = 0; i < width && pos <= std::numeric_limits<qint64>::max() - i; ++i)
        value |= byteAt(bytes, pos + i) << (8 * i);
    return value;
}

QByteArray littleEndianBytes(quint32 value, int width)
{
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

} // namespace

int myutils::fileType(const QString &path)
{
    // Needs a dot fourth from the end and at least one character before it, so "a.SOR" gives 1
    // while ".sor" and "a.sorx" give 0.
    if (path.size() <= 4 || path.at(path.size() - 4) != QLatin1Char('.'))
        return 0;
    const QString extension = path.right(3);
    if (extension.compare(QLatin1String("SOR"), Qt::CaseInsensitive) == 0)
        return 1;
    if (extension.compare(QLatin1String("TZK"), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

QString myutils::fileName(const QString &path)
{
    // Both separators count on every platform, since a path may come from another system. A path
    // ending in one gives an empty name.
    const int separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return separator < 0 ? path : path.mid(separator + 1);
}

// A path without a separator comes back whole, not empty, so the result is not always a directory.
QString myutils::dirName(const QString &path)
{
    const int separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return separator < 0 ? path : path.left(separator);
}

QString myutils::fromCp1251(const QByteArray &bytes, qint64 pos, qint64 length)
{
    const qint64 begin = qBound<qint64>(0, pos, bytes.size());
    // The part of [pos, pos + length) inside the array, without summing past 64 bits.
    const qint64 available = bytes.size() - begin;
    const qint64 length0 = qMax<qint64>(0, length);
    // A negative start uses up part of the length: position -2 with length 5 decodes the first 3
    // bytes.
    const qint64 wanted = pos < 0 ? qMax<qint64>(0, length0 + pos) : length0;
    const qint64 end = begin + qMin(available, wanted);
    return cp1251()->toUnicode(bytes.constData() + begin, static_cast<int>(end - begin));
}

QByteArray myutils::toCp1251(const QString &text, bool withNul)
{
    QByteArray out = cp1251()->fromUnicode(text);
    if (withNul)
        out.append('\0');
    return out;
}

qint64 myutils::findZero(const QByteArray &bytes, qint64 pos)
{
    if (pos < 0)
        pos = 0;
    if (pos >= bytes.size())
        return -1;
    // memchr is bounded by the remaining size, so a missing NUL gives -1 and no read past the
    // array.
    const void *found = std::memchr(bytes.constData() + pos, 0, static_cast<size_t>(bytes.size() - pos));
    return found ? static_cast<const char *>(found) - bytes.constData() : -1;
}

QString myutils::readCString(const QByteArray &bytes, qint64 &pos)
{
    if (pos < 0 || pos >= bytes.size()) {
        pos = qMax<qint64>(pos, 0);
        return QString();
    }
    const qint64 zero = findZero(bytes, pos);
    const qint64 end = zero < 0 ? bytes.size() : zero;
    const QString text = fromCp1251(bytes, pos, end - pos);
    // Also applied when the NUL is missing. Five bytes without one leave pos at 6, past the array,
    // and the next read gives an empty text.
    pos = end + 1;
    return text;
}

quint8 myutils::readUInt8(const QByteArray &bytes, qint64 pos)
{
    return static_cast<quint8>(byteAt(bytes, pos));
}

quint16 myutils::readUInt16(const QByteArray &bytes, qint64 pos)
{
    return static_cast<quint16>(readLittleEndian(bytes, pos, 2));
}

qint16 myutils::readInt16(const QByteArray &bytes, qint64 pos)
{
    return static_cast<qint16>(readUInt16(bytes, pos));
}

quint32 myutils::readUInt32(const QByteArray &bytes, qint64 pos)
{
    return readLittleEndian(bytes, pos, 4);
}

qint32 myutils::readInt32(const QByteArray &bytes, qint64 pos)
{
    return static_cast<qint32>(readUInt32(bytes, pos));
}

float myutils::readFloat(const QByteArray &bytes, qint64 pos)
{
    // Same fill rule as the integers: a float cut by the end of the data is built from its
    // present bytes.
    const quint32 bits = readUInt32(bytes, pos);
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which C++ does not
    // allow.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray myutils::uint16Bytes(quint16 value)
{
    return littleEndianBytes(value, 2);
}

QByteArray myutils::int16Bytes(qint16 value)
{
    return littleEndianBytes(static_cast<quint16>(value), 2);
}

QByteArray myutils::uint32Bytes(quint32 value)
{
    return littleEndianBytes(value, 4);
}

QByteArray myutils::int32Bytes(qint32 value)
{
    return littleEndianBytes(static_cast<quint32>(value), 4);
}

QByteArray myutils::floatBytes(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return littleEndianBytes(bits, 4);
}

// Any count other than -1 is taken as given and no count byte is read.
QStringList myutils::readStringList(const QByteArray &bytes, qint64 &pos, qint16 &count)
{
    if (count == -1) {
        // The signed cast turns a byte of 0xFF into -1, and the loop then reads nothing.
        count = static_cast<qint8>(readUInt8(bytes, pos));
        ++pos;
    }
    QStringList list;
    for (int i = 0; i < count; ++i) {
        const qint64 zero = findZero(bytes, pos);
        // An unfinished text ends the list with pos still at its start. The count is not reduced,
        // so the list can be shorter than count says.
        if (zero < 0)
            break;
        list.append(fromCp1251(bytes, pos, zero - pos));
        pos = zero + 1;
    }
    return list;
}

// Without the NULs the texts run together, and readStringList cannot separate them again.
QByteArray myutils::writeStringList(const QStringList &list, quint8 count, bool withNul)
{
    // The count byte is read back as signed: more than 127 entries would read as none.
    const int written = qMin(qMin<int>(count, list.size()), 127);
    QByteArray out(1, static_cast<char>(written));
    for (int i = 0; i < written; ++i)
        out.append(toCp1251(list.at(i), withNul));
    return out;
}

QString myutils::fixedPointText(int value, int minDigits, int decimals)
{
    const bool negative = value < 0;
    // Widened first because the magnitude of the smallest int does not fit an int.
    QString digits = QString::number(qAbs(static_cast<qint64>(value)));
    while (digits.size() < minDigits)
        digits.prepend(QLatin1Char('0'));
    // Value -5 with 3 digits and 2 decimals goes from "005" to "0.05" and then "-0.05". A digit
    // before the point needs minDigits greater than decimals. More decimals than digits add no
    // point.
    if (decimals >= 0 && decimals <= digits.size())
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// Each forbidden character becomes one underscore, so "a/b:c" gives "a_b_c". Separators are
// replaced too, so it takes a bare name and not a path.
QString myutils::sanitizeFileName(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\\"/:<>?|");
    QString out = text;
    for (QChar &c : out) {
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    }
    return out;
}

QString myutils::eventIconPath(const QString &code, qint16 loss)
{
    // The second character decides first: "1E" gives icon 4 although its first is not 0. "1F"
    // gives 3, "0F" with a loss of -50 gives 2, and an empty code is treated like a leading 0.
    const QChar kind = code.size() > 1 ? code.at(1) : QChar();
    const QChar reflective = code.isEmpty() ? QLatin1Char('0') : code.at(0);
    int number = 1;
    if (kind == QLatin1Char('D') || kind == QLatin1Char('E'))
        number = 4;
    else if (reflective != QLatin1Char('0'))
        number = 3;
    else if (loss < 0 && loss != TraceMath::NotSetLoss) // no value is no gain
        number = 2;
    return QStringLiteral(":/images/ev0%1.png").arg(number);
}

bool myutils::isNotBlank(const QString &text)
{
    // Just the empty text and a single space count as blank; two spaces do not. The single space
    // is the name new segments receive.
    return !text.isEmpty() && text != QLatin1String(" ");
}
