#pragma once

#include "document/TzkTraceData.h"

#include <QByteArray>
#include <QString>

/// Why a .tzk file was rejected.
enum class TzkReadError {
    None,
    Empty,      ///< no bytes at all
    OutOfRange, ///< a value outside the format's ranges (rvx, pulse, range, input mode, sample
                ///< count) or no ">" in an oldest-variant file
    Damaged,    ///< a segment list or coefficient that cannot be used
};

struct TzkReadResult {
    TzkReadError error = TzkReadError::None;
    QString detail;             ///< for the debug output
    TzkTraceData data;          ///< the file's trace; partly filled when rejected
    bool oldestVariant = false; ///< the file was of the "TZ KEEPER" kind
    bool ok() const { return error == TzkReadError::None; }
};

// Turns the bytes of an older-format trace file (V1.1, V1.2, V1.3 or the oldest "TZ KEEPER"
// variant) into trace data, or into the reason it was rejected. Pure: no dialogs, no document;
// any thread. Bytes missing at the end read as 0 (a truncated file shows zero samples at its
// end), but every count is checked against the bytes present and the sample count is bounded,
// so any input is safe.
class TzkReader
{
public:
    static TzkReadResult parse(const QByteArray &bytes);

    /// English text of a rejection, for the debug output and tests (not shown to users).
    static QString errorText(TzkReadError error);

    /// Why the file was rejected, in the user's language, for messages.
    static QString reasonText(const TzkReadResult &result);

private:
    static void parseVersion1(const QByteArray &bytes, const QString &header, TzkReadResult &result);
    static void parseOldestVariant(const QByteArray &bytes, TzkReadResult &result);
};
