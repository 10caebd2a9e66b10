#include "document/SorChecksum.h"

#include <array>

namespace {

constexpr quint16 polynomial = 0x1021;
constexpr quint16 initialValue = 0xFFFF;

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 crc = static_cast<quint16>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint16>((crc & 0x8000) ? (crc << 1) ^ polynomial : crc << 1);
        table[static_cast<size_t>(byte)] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> crcTable = makeTable();

} // namespace

quint16 SorChecksum::compute(const char *data, qint64 size)
{
    quint16 crc = initialValue;
    for (qint64 i = 0; i < size; ++i) {
        const auto byte = static_cast<quint8>(data[i]);
        crc = static_cast<quint16>((crc << 8) ^ crcTable[static_cast<size_t>((crc >> 8) ^ byte)]);
    }
    return crc;
}

quint16 SorChecksum::compute(const QByteArray &bytes, qint64 size)
{
    if (size < 0 || size > bytes.size())
        size = bytes.size();
    return compute(bytes.constData(), size);
}
