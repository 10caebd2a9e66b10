/*
 * Packs images into the bytes of one .ico file: a header, a directory entry per image, then the
 * bitmaps in the same order. Each image is first turned into an uncompressed 32-bit bitmap with a
 * transparency mask, because the directory must state every bitmap's size and offset before the
 * data begins.
 */
#include "IcoWriter.h"

#include <QDataStream>

namespace IcoWriter
{
namespace
{

constexpr int DirectoryHeaderSize = 6;
constexpr int DirectoryEntrySize = 16;
constexpr int BitmapHeaderSize = 40;

int maskRowBytes(int width)
{
    // Mask rows hold one bit per pixel, padded to 32 bits: width 16 gives 4 bytes, width 48 gives
    // 8.
    return ((width + 31) / 32) * 4;
}

// BITMAPINFOHEADER, colour rows bottom-up in BGRA, then the mask rows bottom-up
// (a set bit marks a fully transparent pixel).
QByteArray bitmapBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const int colourSize = w * h * 4;
    const int maskSize = maskRowBytes(w) * h;

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The height is doubled because it covers colour and mask rows together: a 16 x 16 image
    // states 32, with 1024 + 64 data bytes.
    out << quint32(BitmapHeaderSize) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
        << quint32(colourSize + maskSize) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                << quint8(qAlpha(line[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRowBytes(w), '\0');
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(quint8(row[x / 8]) | (0x80 >> (x % 8)));
        }
        // Raw writing avoids the length prefix that streaming a QByteArray would add.
        out.writeRawData(row.constData(), row.size());
    }
    return bytes;
}

} // namespace

QByteArray icoBytes(const QList<QImage> &images)
{
    QList<QByteArray> bitmaps;
    for (const QImage &image : images)
        bitmaps.append(bitmapBytes(image));

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    // The first bitmap follows the whole directory: with two images, at 6 + 2 * 16 = 38.
    quint32 offset = DirectoryHeaderSize + DirectoryEntrySize * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const QImage &image = images.at(i);
        // A side of 256 does not fit one byte and is stored as 0, which the format reads as 256.
        out << quint8(image.width() % 256) << quint8(image.height() % 256) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(bitmaps.at(i).size()) << offset;
        offset += bitmaps.at(i).size();
    }
    for (const QByteArray &bitmap : bitmaps)
        out.writeRawData(bitmap.constData(), bitmap.size());
    return bytes;
}

} // namespace IcoWriter
