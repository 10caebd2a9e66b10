#pragma once

#include <QList>
#include <QString>

// One key event of a trace, held by value in the trace's lists.
struct KeyEvent {
    qint32 time = 0;         ///< propagation time from the start of the fibre (FibreStart), 100 ps
    qint32 reflectance = 0;  ///< 0.001 dB; negative for a reflective event, else 0
    qint32 markers[5] = {};  ///< 100 ps: left section start and end, right start and end, event position
    quint16 attenuation = 0; ///< of the fibre before the event, 0.001 dB/km
    qint16 loss = 0;         ///< 0.001 dB
    QString code;            ///< 6 characters: "0"/"1" non-reflective/reflective, then the kind
    QString technique;       ///< 2 characters, e.g. "LS"
    QString comment;
};

using KeyEventList = QList<KeyEvent>;
