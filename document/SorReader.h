#pragma once

#include "document/SorTraceData.h"

#include <QByteArray>
#include <QString>

/// Why a .sor file was rejected.
enum class SorReadError {
    None,
    NoMap,          ///< no "Map" at the start, or a map that does not fit in the file
    MissingBlock,   ///< GenParams, SupParams, FxdParams, DataPts or Cksum absent or outside the file
    BadDataSpacing, ///< a data spacing of 0 or below
    TooFewPoints,   ///< fewer than 32 data points, counted or present
    FlatTrace,      ///< every sample equal
};

struct SorReadResult {
    SorReadError error = SorReadError::None;
    QString detail;               ///< for the debug output: the missing block's name and the like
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
    /// Group index (x 100000) that replaces one of 0 or below: 1.468 until the program
    /// settings supply the user's default.
    static constexpr qint32 defaultGroupIndex = 146800;
    static constexpr int minimumPoints = 32;

    static SorReadResult parse(const QByteArray &bytes);

    /// English text of a rejection, for the debug output and tests (not shown to users).
    static QString errorText(SorReadError error);
};
