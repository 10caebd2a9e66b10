#pragma once

#include "document/FivePointMarkers.h"
#include "document/KeyEvent.h"
#include "platform/TraceMath.h"

#include <QPointer>

#include <optional>

class Sorfile;

// One add or edit of a key event, from its opening to OK or Cancel. It holds what the edit began
// from (the events and the modified flag), which event it edits, where the event's five markers
// stand and the lines fitted over its two sections. Moving the markers measures the event again,
// and the neighbours that share its sections; markers back where the edit opened them give every
// event back as it was. The trace window draws the markers and forwards the mouse. Positions are
// data points of the trace. GUI thread, like the document; the trace may go while the edit is
// open, and the edit then changes nothing.
class EventEdit
{
public:
    /// Opens event `index` of the trace: the markers stand on the sections it is measured on
    /// (Sorfile::eventSections). Opening changes nothing. Empty for an index outside the list.
    static std::optional<EventEdit> open(Sorfile &trace, int index);
    /// Inserts a user event at `index` of the list, measured at the markers, and opens it. A last
    /// event becomes the end of fibre when no analysis result lies beyond it, or when it follows
    /// the end.
    static EventEdit add(Sorfile &trace, int index, const FivePointMarkers::Markers &markers);

    /// The edited trace; null once it has gone.
    Sorfile *trace() const;
    int index() const { return m_index; }
    bool addsEvent() const { return m_adds; }
    const FivePointMarkers::Markers &markers() const { return m_markers; }
    /// The lines over the two sections and the loss between them at the centre marker; empty when
    /// either line is no honest measurement.
    const std::optional<TraceMath::TwoLineLoss> &fit() const { return m_fit; }
    bool isLastEvent() const;
    /// The edited event ends the fibre (found so by the search, or set so by the user).
    bool isEndEvent() const;
    bool isReflective() const;

    /// Whether sections from a to b stay clear of the neighbouring events' positions.
    bool fitsBetweenNeighbours(double a, double b) const;
    /// Puts the markers there and measures again; false, changing nothing, when they would reach
    /// past a neighbour, or would move the event at the very start of the fibre.
    bool moveMarkers(const FivePointMarkers::Markers &markers);
    /// Reflective or not; the reflectance follows.
    void setReflective(bool reflective);
    /// The edited event becomes the end of the fibre: the events after it go.
    void setEndOfFiber();
    /// Keeps the edit; the end-to-end loss is summed anew when the events changed.
    void confirm();
    /// Brings back the events and the modified flag from before the edit.
    void cancel();

private:
    EventEdit(Sorfile &trace, int index, bool adds);

    /// Which of the markers stand elsewhere than where the edit opened them.
    struct Moved {
        bool centre = false;
        bool left = false;  ///< the left section (markers 3 and 4)
        bool right = false; ///< the right section (markers 5 and 6)
    };
    Moved moved() const;
    bool markersAsOpened() const;
    void keepEventsAsOpened();
    void measureEvent();
    void measureNeighbours(const KeyEvent &event, const Moved &moves);
    /// The end-of-fibre rule of a user event that is the last one.
    void applyEndOfFiberRule();
    /// The edited event's sections, clear of the dead zones of reflections before them.
    TraceMath::Sections soundSections() const;
    int reflectanceAt(double position) const;
    void refit();

    QPointer<Sorfile> m_trace;
    KeyEventList m_backup;      ///< the events before the edit
    bool m_wasModified = false; ///< the trace's modified flag before the edit
    int m_index = -1;           ///< the edited event
    bool m_adds = false;        ///< the event was added by this edit
    bool m_endSetByUser = false;
    FivePointMarkers::Markers m_opened;  ///< where the edit opened the markers
    FivePointMarkers::Markers m_markers; ///< where they stand now
    std::optional<TraceMath::TwoLineLoss> m_fit;
};
