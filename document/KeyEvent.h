#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <iterator>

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

    bool operator==(const KeyEvent &o) const
    {
        return time == o.time && reflectance == o.reflectance && attenuation == o.attenuation &&
               loss == o.loss && code == o.code && technique == o.technique && comment == o.comment &&
               std::equal(std::begin(markers), std::end(markers), std::begin(o.markers));
    }
    bool operator!=(const KeyEvent &o) const { return !(*this == o); }

    /// The end of the fibre: the code's second character is "E" (found by the event search) or "D"
    /// (set by the user).
    bool isEnd() const
    {
        return code.size() > 1 && (code.at(1) == QLatin1Char('E') || code.at(1) == QLatin1Char('D'));
    }
    /// Reflective: the code's first character is not "0" (an empty code counts as reflective).
    bool isReflective() const { return code.isEmpty() || code.at(0) != QLatin1Char('0'); }
};

using KeyEventList = QList<KeyEvent>;
