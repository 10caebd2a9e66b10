/*
 * Computes the CRC from tables built at compile time, eight bytes per step, then takes the
 * remaining bytes singly. Each call starts from the initial value, so a checksum cannot be
 * continued over a second piece of data. The array overload settles the length and leaves the work
 * to the pointer overload.
 */
#include "document/SorChecksum.h"

#include <array>

namespace
{

constexpr quint16 polynomial = 0x1021;
constexpr quint16 initialValue = 0xFFFF;

/// tables[0]: the CRC of each byte value; tables[t]: the same pushed through t more 0 bytes,
/// so that eight bytes are taken per step.
constexpr std::array<std::array<quint16, 256>, 8> makeTables()
{
    std::array<std::array<quint16, 256>, 8> tables{};
    for (int byte = 0; byte < 256; ++byte) {
        // The byte enters at the high end because the top bit leaves first. Byte 1 gives 0x1021:
        // its bit reaches the top after seven shifts.
        quint16 crc = static_cast<quint16>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint16>((crc & 0x8000) ? (crc << 1) ^ polynomial : crc << 1);
        tables[0][static_cast<size_t>(byte)] = crc;
    }
    for (size_t t = 1; t < 8; ++t)
        for (size_t byte = 0; byte < 256; ++byte) {
            // Pushes one more 0 byte through: tables[1][1] is 0x2100 ^ tables[0][0x10] = 0x3331.
            const quint16 previous = tables[t - 1][byte];
            tables[t][byte] = static_cast<quint16>((previous << 8) ^ tables[0][previous >> 8]);
        }
    return tables;
}

constexpr std::array<std::array<quint16, 256>, 8> crcTables = makeTables();

quint16 stepByte(quint16 crc, quint8 byte)
{
    return static_cast<quint16>((crc << 8) ^ crcTables[0][static_cast<size_t>((crc >> 8) ^ byte)]);
}

} // namespace

quint16 SorChecksum::compute(const char *data, qint64 size)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(data);
    quint16 crc = initialValue;
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        // The register meets the first two bytes; the other six enter as they are.
        const quint16 head = static_cast<quint16>(crc ^ (bytes[i] << 8 | bytes[i + 1]));
        // XOR joins the separate contributions. The first byte has seven more behind it, hence
        // table 7; the last has none.
        crc = static_cast<quint16>(crcTables[7][head >> 8] ^ crcTables[6][head & 0xff] ^
                                   crcTables[5][bytes[i + 2]] ^ crcTables[4][bytes[i + 3]] ^
                                   crcTables[3][bytes[i + 4]] ^ crcTables[2][bytes[i + 5]] ^
                                   crcTables[1][bytes[i + 6]] ^ crcTables[0][bytes[i + 7]]);
    }
    // Of 13 bytes, five are left for this loop.
    for (; i < size; ++i)
        crc = stepByte(crc, bytes[i]);
    return crc;
}

quint16 SorChecksum::compute(const QByteArray &bytes, qint64 size)
{
    // A size of 0 is in range and gives 0xFFFF.
    if (size < 0 || size > bytes.size())
        size = bytes.size();
    return compute(bytes.constData(), size);
}
