#pragma once

#include <QByteArray>

// The checksum of a .sor file: CRC-16 with polynomial 0x1021, initial value 0xFFFF, most
// significant bit first, no reflection and no final inversion (check value 0x29B1 over
// "123456789"). Stored little-endian in the Cksum block over every byte before it.
class SorChecksum
{
public:
    static quint16 compute(const char *data, qint64 size);
    /// Over the first size bytes of the array (all of it when size is out of range).
    static quint16 compute(const QByteArray &bytes, qint64 size = -1);
};
