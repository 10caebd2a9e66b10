#include "document/EventEdit.h"

#include "document/Sorfile.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace
{

void setCodeCharacter(QString &code, int index, QChar c)
{
    while (code.size() <= index)
        code.append(QLatin1Char('0'));
    code[index] = c;
}

QChar codeCharacter(const QString &code, int index)
{
    return index < code.size() ? code.at(index) : QLatin1Char('0');
}

/// A marker stored as a time lands a fraction of a point from where it was put.
constexpr double markerTolerance = 0.5;

bool near(double a, double b)
{
    return std::abs(a - b) < markerTolerance;
}

} // namespace

EventEdit::EventEdit(Sorfile &trace, int index, bool adds)
    : m_trace(&trace), m_backup(trace.m_data.events), m_wasModified(trace.modifiedFlag()), m_index(index),
      m_adds(adds)
{
}

std::optional<EventEdit> EventEdit::open(Sorfile &trace, int index)
{
    if (index < 0 || index >= trace.eventCount())
        return std::nullopt;
    EventEdit edit(trace, index, false);
    const TraceMath::Sections s = trace.eventSections(index);
    FivePointMarkers::Markers m{trace.eventPosition(index), s.leftStart, s.leftEnd, s.rightStart, s.rightEnd};
    FivePointMarkers::keepInside(m, trace.pointCount() - 1);
    edit.m_opened = edit.m_markers = m;
    edit.refit();
    return edit;
}

EventEdit EventEdit::add(Sorfile &trace, int index, const FivePointMarkers::Markers &markers)
{
    KeyEventList &events = trace.m_data.events;
    const int at = qBound(0, index, int(events.size()));
    EventEdit edit(trace, at, true);
    KeyEvent event;
    event.code = QStringLiteral("0A9999");
    event.technique = QStringLiteral("OT");
    event.comment = QStringLiteral("found by user");
    event.time = trace.pointToEventTime(markers.centre);
    events.insert(at, event);
    edit.m_opened = edit.m_markers = markers;
    if (edit.isLastEvent())
        edit.applyEndOfFiberRule();
    edit.measureEvent();
    edit.refit();
    trace.setModified();
    return edit;
}

Sorfile *EventEdit::trace() const
{
    return m_trace.data();
}

bool EventEdit::isLastEvent() const
{
    return m_trace && m_index == m_trace->eventCount() - 1;
}

bool EventEdit::isEndEvent() const
{
    return m_trace && m_index >= 0 && m_index < m_trace->eventCount() &&
           m_index < m_trace->keyEvents().size() && m_trace->keyEvents().at(m_index).isEnd();
}

bool EventEdit::isReflective() const
{
    return m_trace && m_index < m_trace->eventCount() && m_trace->keyEvents().at(m_index).isReflective();
}

bool EventEdit::fitsBetweenNeighbours(double a, double b) const
{
    if (!m_trace)
        return false;
    const Sorfile &t = *m_trace;
    if (m_index > 0 && m_index - 1 < t.eventCount() && a < t.eventTimeToPoint(t.eventTime(m_index - 1)))
        return false;
    if (m_index >= t.eventCount() - 1)
        return true;
    return b <= t.eventTimeToPoint(t.eventTime(m_index + 1));
}

bool EventEdit::moveMarkers(const FivePointMarkers::Markers &markers)
{
    if (!m_trace || m_index >= m_trace->eventCount() ||
        !fitsBetweenNeighbours(markers.leftStart, markers.rightEnd))
        return false;
    if (markers == m_markers)
        return true;
    // The event at the start of the fibre is where distances count from: its sections may move,
    // the event itself stays.
    if (!m_adds && !near(markers.centre, m_opened.centre) && m_trace->startsFibre(m_index))
        return false;
    m_markers = markers;
    // Each move is measured from the events as the edit found them, so that a section put back
    // where it was gives back what was measured on it.
    if (!m_adds)
        keepEventsAsOpened();
    if (m_adds || !markersAsOpened()) {
        measureEvent();
        // An existing last event moves the end of the fibre only when the user moves the event.
        if (!m_adds && isLastEvent()) {
            KeyEventList &events = m_trace->m_data.events;
            if (m_index > 0 && m_index < m_backup.size())
                events[m_index - 1].code = m_backup.at(m_index - 1).code;
            if (!near(m_markers.centre, m_opened.centre))
                applyEndOfFiberRule();
        }
    }
    refit();
    return true;
}

bool EventEdit::markersAsOpened() const
{
    const FivePointMarkers::Markers &a = m_markers;
    const FivePointMarkers::Markers &b = m_opened;
    return near(a.centre, b.centre) && near(a.leftStart, b.leftStart) && near(a.leftEnd, b.leftEnd) &&
           near(a.rightStart, b.rightStart) && near(a.rightEnd, b.rightEnd);
}

/// Every event as it was, with the type and the end of fibre the user chose since.
void EventEdit::keepEventsAsOpened()
{
    Sorfile &t = *m_trace;
    KeyEventList &events = t.m_data.events;
    const QChar type = codeCharacter(events.at(m_index).code, 0);
    events = m_backup;
    KeyEvent &event = events[m_index];
    if (type != codeCharacter(event.code, 0)) {
        setCodeCharacter(event.code, 0, type);
        event.reflectance = reflectanceAt(t.eventPosition(m_index));
    }
    if (m_endSetByUser) {
        events.erase(events.begin() + m_index + 1, events.end());
        setCodeCharacter(events[m_index].code, 1, QLatin1Char('D'));
    }
    t.setModifiedFlag(events == m_backup ? m_wasModified : true);
}

TraceMath::Sections EventEdit::soundSections() const
{
    const Sorfile &t = *m_trace;
    const FivePointMarkers::Markers &m = m_markers;
    TraceMath::Sections s{m.leftStart, m.leftEnd, m.rightStart, m.rightEnd};
    // A section measures fibre: none starts inside the dead zone of the event before it, where a
    // reflection still falls back to the backscatter (before the first event: the launch's).
    const double leftFrom = m_index > 0 ? t.backscatterAfter(t.eventPosition(m_index - 1),
                                                             t.keyEvents().at(m_index - 1).isReflective())
                                        : t.backscatterAfterLaunch();
    s.leftStart = std::min(std::max(s.leftStart, leftFrom), s.leftEnd);
    s.rightStart = std::min(std::max(s.rightStart, t.backscatterAfter(m.centre, isReflective())), s.rightEnd);
    return s;
}

EventEdit::Moved EventEdit::moved() const
{
    const FivePointMarkers::Markers &m = m_markers;
    const FivePointMarkers::Markers &o = m_opened;
    // An added event is measured whole.
    return {m_adds || !near(m.centre, o.centre),
            m_adds || !near(m.leftStart, o.leftStart) || !near(m.leftEnd, o.leftEnd),
            m_adds || !near(m.rightStart, o.rightStart) || !near(m.rightEnd, o.rightEnd)};
}

/// Measures again what the markers moved: the loss on both sections, the attenuation on the left
/// one, the reflectance at the centre. What no moved marker bears on keeps its figure, as does
/// what no fibre lies under: the loss and attenuation of the event at the very start of the fibre
/// and of echoes beyond its end.
void EventEdit::measureEvent()
{
    Sorfile &t = *m_trace;
    const TraceMath::Sections s = soundSections();
    const Moved moves = moved();
    KeyEvent &event = t.m_data.events[m_index];
    const double x = m_markers.centre;
    const bool onFibre = m_adds || (!t.startsFibre(m_index) && m_index <= t.fiberEndEvent());
    if (moves.centre)
        event.time = t.pointToEventTime(x);
    if (onFibre) {
        const std::optional<double> loss = t.honestLoss(x, s);
        event.loss = loss ? TraceMath::lossField(*loss) : TraceMath::NotSetLoss;
    }
    if (onFibre && moves.left) {
        const std::optional<double> attenuation = t.honestAttenuation(s.leftStart, s.leftEnd);
        event.attenuation =
            attenuation ? TraceMath::attenuationField(*attenuation) : TraceMath::NotSetAttenuation;
    }
    if (moves.centre)
        event.reflectance = reflectanceAt(x);
    if (moves.left) {
        event.markers[0] = t.pointToEventTime(s.leftStart);
        event.markers[1] = t.pointToEventTime(s.leftEnd);
    }
    if (moves.right) {
        event.markers[2] = t.pointToEventTime(s.rightStart);
        event.markers[3] = t.pointToEventTime(s.rightEnd);
    }
    event.markers[4] = event.time;
    measureNeighbours(event, moves);
    t.setModified();
}

/// The neighbours share the edited event's sections: the one before measures its loss on the
/// left one, the one after its attenuation and loss on the right one, each only when that section
/// moved. A figure that no honest fit gives keeps what the neighbour had. The end of the fibre
/// keeps its own loss and reflectance (the fibre's fall into the noise is no section to measure a
/// loss on), and events beyond it, echoes in the noise, keep everything.
void EventEdit::measureNeighbours(const KeyEvent &event, const Moved &moves)
{
    Sorfile &t = *m_trace;
    KeyEventList &events = t.m_data.events;
    const int fibreEnd = t.fiberEndEvent();
    if (moves.left && m_index > 0 && m_index - 1 < fibreEnd) {
        KeyEvent &previous = events[m_index - 1];
        previous.markers[2] = event.markers[0];
        previous.markers[3] = event.markers[1];
        if (!t.startsFibre(m_index - 1)) {
            if (const std::optional<double> loss = t.measuredSectionLoss(m_index - 1))
                events[m_index - 1].loss = TraceMath::lossField(*loss);
        }
    }
    if (moves.right && m_index + 1 < events.size() && m_index + 1 <= fibreEnd) {
        KeyEvent &next = events[m_index + 1];
        next.markers[0] = event.markers[2];
        next.markers[1] = event.markers[3];
        const TraceMath::Sections nextSections = t.eventSections(m_index + 1);
        if (const std::optional<double> attenuation =
                t.honestAttenuation(nextSections.leftStart, nextSections.leftEnd))
            events[m_index + 1].attenuation = TraceMath::attenuationField(*attenuation);
        if (m_index + 1 < fibreEnd) {
            if (const std::optional<double> loss = t.measuredSectionLoss(m_index + 1))
                events[m_index + 1].loss = TraceMath::lossField(*loss);
        }
    }
}

/// A last event that follows an end of fibre takes its place; a user event beyond every analysis
/// result is the new end of fibre. Only the kind changes: a reflective event stays one.
void EventEdit::applyEndOfFiberRule()
{
    Sorfile &t = *m_trace;
    KeyEventList &events = t.m_data.events;
    KeyEvent &event = events[m_index];
    if (m_index > 0 && events.at(m_index - 1).isEnd()) {
        setCodeCharacter(event.code, 1, QLatin1Char('D'));
        setCodeCharacter(events[m_index - 1].code, 1, QLatin1Char('A'));
        return;
    }
    const KeyEventList &candidates = t.candidateEvents();
    if (candidates.isEmpty() || candidates.last().time < event.time)
        setCodeCharacter(event.code, 1, QLatin1Char('D'));
}

int EventEdit::reflectanceAt(double position) const
{
    return isReflective() ? m_trace->measuredReflectance(position) : 0;
}

void EventEdit::refit()
{
    m_fit = m_trace ? m_trace->fitSections(m_markers.centre, soundSections()) : std::nullopt;
}

void EventEdit::setReflective(bool reflective)
{
    if (!m_trace || m_index >= m_trace->eventCount())
        return;
    KeyEvent &event = m_trace->m_data.events[m_index];
    setCodeCharacter(event.code, 0, reflective ? QLatin1Char('1') : QLatin1Char('0'));
    event.reflectance = reflectanceAt(m_trace->eventPosition(m_index));
    m_trace->setModified();
}

void EventEdit::setEndOfFiber()
{
    if (!m_trace || m_index >= m_trace->eventCount())
        return;
    KeyEventList &events = m_trace->m_data.events;
    events.erase(events.begin() + m_index + 1, events.end());
    setCodeCharacter(events[m_index].code, 1, QLatin1Char('D'));
    m_endSetByUser = true;
    m_trace->setModified();
}

void EventEdit::confirm()
{
    if (!m_trace)
        return;
    if (!m_adds && m_trace->m_data.events == m_backup)
        m_trace->setModifiedFlag(m_wasModified);
    else
        m_trace->updateEndToEndLoss(m_backup);
}

void EventEdit::cancel()
{
    if (!m_trace)
        return;
    m_trace->m_data.events = m_backup;
    m_trace->setModifiedFlag(m_wasModified); // nothing of the edit is left to save
}
