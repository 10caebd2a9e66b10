#pragma once

#include "document/SorTraceData.h"

#include <QByteArray>

// The bytes of a .sor file (revision 2) for trace data: the map, GenParams, SupParams,
// FxdParams, KeyEvents (only when there are events), the vendor block MvxData, DataPts,
// the other makers' blocks kept from reading, and Cksum. Every fixed-width field is written
// at exactly its width, every count is the length of what follows it, and there is always
// one pulse width and one scale factor. Pure; any thread.
class SorWriter
{
public:
    static constexpr qint16 vendorRevision = 100;

    static QByteArray write(const SorTraceData &data);
};
