#pragma once

#include <QString>

// The outcome of reading a trace document from a file's bytes: ok, or the message for the user
// (translated: the fixed first line, then the file and the reader's reason). The document shows
// nothing itself; the window that asked for the file tells the user.
struct TraceLoadResult {
    QString failure; ///< empty when the file was read

    bool ok() const { return failure.isEmpty(); }
    explicit operator bool() const { return ok(); }
};
