#pragma once

#include "document/KeyEvent.h"
#include "document/SorBlocks.h"
#include "document/TracePoints.h"

#include <QList>

/// Everything a .sor file carries, as the reader delivers it and the writer takes it: the
/// plain-data counterpart of a trace document, free of its display state.
struct SorTraceData {
    qint16 revision = 200; ///< of the map and of every standard block
    SorGenParams gen;
    SorSupParams sup;
    SorFxdParams fxd;
    SorDataPtsInfo dataPts;
    KeyEventList events;      ///< in file order
    SorEventsTrailer trailer; ///< zero when the file has no events
    qint32 cursorA = 0;       ///< vendor block cursors, 100 ps
    qint32 cursorB = 0;
    TracePoints samples;                  ///< raw samples, 0.001 dB below zero
    QList<SorForeignBlock> foreignBlocks; ///< in file order; written back before Cksum
};
