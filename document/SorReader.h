#pragma once

#include "document/SorTraceData.h"

#include <QByteArray>
#include <QString>

/// Why a .sor file was rejected.
enum class SorReadError {
    None,
    Empty,          ///< no bytes at all
    Revision1,      ///< an SR-4731 revision 1 file (its map has no name)
    NoMap,          ///< no "Map" at the start, or a map that does not fit in the file
    MissingBlock,   ///< GenParams, SupParams, FxdParams, DataPts or Cksum not in the map
    BlockCut,       ///< one of those blocks reaches past the end of the file
    BadDataSpacing, ///< a data spacing below lowestDataSpacing
    TooFewPoints,   ///< fewer than 32 data points, counted or present
    FlatTrace,      ///< every sample equal
    BadGroupIndex,  ///< a group index outside 1.0 to 2.0 (0 or below means "not set")
    BadPulseWidth,  ///< a pulse width of 0 ns or below
    PointsMissing,  ///< DataPts counts more points than it holds
    EventsMissing,  ///< KeyEvents counts more events than it holds
};

struct SorReadResult {
    SorReadError error = SorReadError::None;
    QString detail;               ///< the missing block's name, the bad value and the like
    SorTraceData data;            ///< the file's trace; partly filled when rejected
    quint16 storedChecksum = 0;   ///< as the Cksum block holds it
    quint16 computedChecksum = 0; ///< over every byte but the last two
    bool ok() const { return error == SorReadError::None; }
};

// Turns the bytes of a .sor file (revision 2) into trace data, or into the reason the file
// was rejected. Pure: no dialogs, no document; any thread. Every offset, size and count of
// the file is checked against the bytes present, so any input is safe, and what it
// allocates stays within a small multiple of the input's size.
class SorReader
{
public:
    /// Group index (x 100000) that replaces one of 0 or below when no other is given: the
    /// program's own default.
    static constexpr qint32 defaultGroupIndex = 146830;
    static constexpr int minimumPoints = 32;
    /// The group indices (x 100000) a fibre can have; outside them every distance is wrong.
    static constexpr qint32 lowestGroupIndex = 100000;
    static constexpr qint32 highestGroupIndex = 200000;
    /// The least data spacing (100 ps per 10000 points): 5 ps a point, about a millimetre of fibre.
    /// Closer points make a trace of a few centimetres whose distances mean nothing.
    static constexpr qint32 lowestDataSpacing = 500;

    /// A file whose group index is 0 or below gets groupIndexDefault instead (the user's).
    static SorReadResult parse(const QByteArray &bytes, qint32 groupIndexDefault = defaultGroupIndex);

    /// English text of a rejection, for the debug output and tests (not shown to users).
    static QString errorText(SorReadError error);

    /// Why the file was rejected, in the user's language, for messages ("the DataPts block
    /// is missing").
    static QString reasonText(const SorReadResult &result);
};
