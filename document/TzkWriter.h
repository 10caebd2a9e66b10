#pragma once

#include "document/TzkTraceData.h"

#include <QByteArray>

// The file image of an older-format trace: V1.3 when the trace is marked so, otherwise V1.1
// for a single plain segment and V1.2 for a segment list. Pure; any thread.
class TzkWriter
{
public:
    static QByteArray write(const TzkTraceData &trace);

    /// The version digit the image of trace gets: '1', '2' or '3'.
    static char versionOf(const TzkTraceData &trace);
};
