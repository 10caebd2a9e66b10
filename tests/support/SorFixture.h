#pragma once

#include "document/SorTraceData.h"

#include <QByteArray>
#include <QList>

#include <limits>

// .sor files put together by hand for the reader tests, independent of the program's
// writer: each block is spelled out field by field, and the map is assembled from the
// blocks (or from sizes the test gives, to build broken maps).
namespace SorFixture
{

QByteArray le16(int value);
QByteArray le32(qint64 value);
/// Bytes and a 0 byte.
QByteArray cstr(const QByteArray &text);

/// Stands for "the real size or count" where a test may state another.
constexpr qint64 actual = std::numeric_limits<qint64>::min();

struct Block {
    QByteArray name;  ///< as the map lists it
    QByteArray bytes; ///< the block itself
    qint16 revision = 200;
    qint64 mapSize = actual; ///< size the map states
};

Block genParams();
Block supParams();
/// FxdParams with pulseCount pulse widths (the first: 30 ns, spacing 100000, 30000 points).
Block fxdParams(int pulseCount = 1, qint32 dataSpacing = 100000, qint32 groupIndex = 146750);
/// KeyEvents with two events and a trailer.
Block keyEvents();
Block vendorBlock(quint32 cursorA, quint32 cursorB);
/// DataPts with the given samples; countedPoints overrides the stated number.
Block dataPts(const QList<int> &samples, qint64 countedPoints = actual);
/// count samples of a falling line with a little noise.
QList<int> slope(int count);
Block cksum();
Block foreign(const QByteArray &name, const QByteArray &payload, qint16 revision = 210);

/// The map followed by the blocks; the map's block count is blocks + 1 unless given.
QByteArray assemble(const QList<Block> &blocks, int blockCount = -1);

/// A complete file: GenParams, SupParams, FxdParams, KeyEvents, MvxData, DataPts (64 points), Cksum.
QByteArray standardFile();

/// Field-by-field comparison for QCOMPARE-style use: empty when equal, else the first difference.
QString difference(const SorTraceData &a, const SorTraceData &b);

} // namespace SorFixture
