// The key-event operations and loss calculations of the trace document. The arithmetic is in
// TraceMath, shared with the event search, so that both give the same numbers.

#include "document/Sorfile.h"

#include "document/TraceMath.h"
#include "document/TraceUnits.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

const QString noValue = QStringLiteral("---");
const QString userCode = QStringLiteral("0A9999");
const QString userEndCode = QStringLiteral("0D9999");

TraceMath::Samples viewOf(const TracePoints &points)
{
    return TraceMath::Samples{points.constData(), points.size()};
}

bool isEndCode(const QString &code)
{
    return code.size() > 1 && (code.at(1) == QLatin1Char('E') || code.at(1) == QLatin1Char('D'));
}

void setCodeCharacter(QString &code, int index, QChar c)
{
    while (code.size() <= index)
        code.append(QLatin1Char('0'));
    code[index] = c;
}

} // namespace

// --- the list ---------------------------------------------------------------------------------------

void Sorfile::restoreEvents(bool keepCount)
{
    Q_UNUSED(keepCount);
    // The count goes back with the list: after "end of fibre" the list shrank with the count,
    // and a count left small would hide the restored events.
    m_events = m_eventBackup;
    m_eventCount = static_cast<qint16>(qMin(m_events.size(), 32767));
}

void Sorfile::addEvent(int index, double position, double leftStart, double leftEnd, double rightStart,
                       double rightEnd)
{
    m_eventBackup = m_events;
    KeyEvent event;
    event.code = userCode;
    event.technique = QStringLiteral("OT");
    event.comment = QStringLiteral("found by user");
    const int at = qBound(0, index, static_cast<int>(m_events.size()));
    m_events.insert(at, event);
    m_eventCount = static_cast<qint16>(m_events.size());
    m_selectedEvent = at;

    double ls, li, rs, ri, loss = 0.0;
    if (!twoLineLoss(ls, li, rs, ri, loss, position, leftStart, leftEnd, rightStart, rightEnd))
        loss = 0.0;
    calcEventParameters(loss, position, leftStart, leftEnd, rightStart, rightEnd);
    if (selectedEventIsLast())
        applyEndOfFiberRule();
    m_modified = 1;
}

/// A last event that follows an end of fibre takes its place; a user event beyond every
/// analysis result is the new end of fibre.
void Sorfile::applyEndOfFiberRule()
{
    const int k = m_selectedEvent;
    KeyEvent &event = m_events[k];
    if (k > 0 && isEndCode(m_events.at(k - 1).code)) {
        event.code = userEndCode;
        setCodeCharacter(m_events[k - 1].code, 1, QLatin1Char('A'));
        return;
    }
    if (m_candidates.isEmpty() || m_candidates.last().time < event.time)
        event.code = userEndCode;
}

int Sorfile::editEvent(int index, double &position, double &leftStart, double &leftEnd, double &rightStart,
                       double &rightEnd)
{
    if (index < 0 || index >= m_events.size())
        return 0;
    const double lastPoint = qMax(0, m_raw.size() - 1);
    const KeyEvent &event = m_events.at(index);
    const auto pointOf = [this, lastPoint](qint32 t) { return qBound(0.0, eventTimeToPoint(t), lastPoint); };
    position = pointOf(event.time);
    leftStart = pointOf(event.markers[0]);
    leftEnd = pointOf(event.markers[1]);
    rightStart = pointOf(event.markers[2]);
    rightEnd = pointOf(event.markers[3]);

    leftEnd = qMin(leftEnd, position);
    if (leftStart > leftEnd - 10 && position > 10)
        leftStart = leftEnd - 10;
    rightStart = qMax(rightStart, position);
    rightEnd = qMax(rightEnd, rightStart + 10);
    leftStart = qMax(leftStart, 0.0);
    rightEnd = qMin(rightEnd, lastPoint);

    m_eventBackup = m_events;
    m_selectedEvent = index;
    double ls, li, rs, ri, loss = 0.0;
    if (!twoLineLoss(ls, li, rs, ri, loss, position, leftStart, leftEnd, rightStart, rightEnd))
        loss = 0.0;
    calcEventParameters(loss, position, leftStart, leftEnd, rightStart, rightEnd);
    if (selectedEventIsLast())
        applyEndOfFiberRule();
    return 0;
}

void Sorfile::calcEventParameters(double loss, double position, double leftStart, double leftEnd,
                                  double rightStart, double rightEnd)
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_events.size())
        return;
    double slope, intercept, attenuation = 0.0;
    if (!fitLine(slope, intercept, attenuation, leftStart, leftEnd))
        attenuation = 0.0;

    KeyEvent &event = m_events[k];
    event.time = pointToEventTime(position);
    event.loss = TraceMath::lossField(loss);
    event.attenuation = TraceMath::attenuationField(attenuation);
    event.reflectance = selectedEventReflectance(position);
    event.markers[4] = event.time;
    event.markers[0] = pointToEventTime(leftStart);
    event.markers[1] = pointToEventTime(leftEnd);
    event.markers[2] = pointToEventTime(rightStart);
    event.markers[3] = pointToEventTime(rightEnd);

    if (k > 0) {
        KeyEvent &previous = m_events[k - 1];
        previous.markers[2] = event.markers[0];
        previous.markers[3] = event.markers[1];
        previous.loss = TraceMath::lossField(sectionLoss(previous));
    }
    if (k < m_events.size() - 1) {
        KeyEvent &next = m_events[k + 1];
        next.markers[0] = event.markers[2];
        next.markers[1] = event.markers[3];
        next.loss = TraceMath::lossField(sectionLoss(next));
        double nextAttenuation = 0.0;
        if (!fitLine(slope, intercept, nextAttenuation, eventTimeToPoint(next.markers[0]),
                     eventTimeToPoint(next.markers[1])))
            nextAttenuation = 0.0;
        next.attenuation = TraceMath::attenuationField(nextAttenuation);
    }
    m_modified = 1;
}

/// Two-line loss of an event over its own stored sections, 0 when a fit fails.
double Sorfile::sectionLoss(const KeyEvent &event) const
{
    return measuredSectionLoss(event).value_or(0.0);
}

std::optional<double> Sorfile::measuredSectionLoss(const KeyEvent &event) const
{
    double ls, li, rs, ri, loss = 0.0;
    if (!twoLineLoss(ls, li, rs, ri, loss, eventTimeToPoint(event.markers[4]),
                     eventTimeToPoint(event.markers[0]), eventTimeToPoint(event.markers[1]),
                     eventTimeToPoint(event.markers[2]), eventTimeToPoint(event.markers[3])))
        return std::nullopt;
    return loss;
}

void Sorfile::deleteEvent(int index)
{
    // Count and list change together, or not at all.
    if (m_eventCount == 0 || index < 0 || index >= m_events.size())
        return;
    removeEvents(index, index);
}

void Sorfile::deleteEventsInRange(double from, double to)
{
    if (m_eventCount < 1)
        return;
    int first = -1, last = -1;
    for (int i = 0; i < m_events.size(); ++i) {
        const double position = TraceUnits::roundHalfAway(eventTimeToPoint(m_events.at(i).time));
        if (position >= from && position <= to) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return;
    removeEvents(first, last);
}

/// Removes the events first .. last. The events on either side of them then face each other
/// across one section, which is fitted anew; the end-to-end loss follows. Beyond the end of the
/// fibre there is no section to join.
void Sorfile::removeEvents(int first, int last)
{
    m_events.erase(m_events.begin() + first, m_events.begin() + last + 1);
    m_eventCount = static_cast<qint16>(m_events.size());
    if (first > 0 && first < m_events.size() && !isEndCode(m_events.at(first - 1).code))
        joinSections(first - 1, first);
    updateEndToEndLoss();
}

/// Gives two neighbouring events one shared section, as the event search lays them out: from
/// where the earlier one's right section starts to the later one's position. The later event's
/// attenuation and both losses are measured on it again; a value whose fit fails stays as stored.
void Sorfile::joinSections(int previousIndex, int nextIndex)
{
    KeyEvent &previous = m_events[previousIndex];
    KeyEvent &next = m_events[nextIndex];
    next.markers[0] = previous.markers[2];
    previous.markers[3] = next.markers[1];
    double slope, intercept, attenuation;
    if (fitLine(slope, intercept, attenuation, eventTimeToPoint(next.markers[0]),
                eventTimeToPoint(next.markers[1])))
        next.attenuation = TraceMath::attenuationField(attenuation);
    for (KeyEvent *event : {&previous, &next}) {
        if (const std::optional<double> loss = measuredSectionLoss(*event))
            event->loss = TraceMath::lossField(*loss);
    }
}

void Sorfile::setEventEndOfFiber()
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_events.size())
        return;
    while (m_events.size() > k + 1)
        m_events.removeLast();
    m_eventCount = static_cast<qint16>(m_events.size());
    setCodeCharacter(m_events[k].code, 1, QLatin1Char('D'));
    m_modified = 1;
}

void Sorfile::setEventReflective(bool reflective)
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_events.size())
        return;
    setCodeCharacter(m_events[k].code, 0, reflective ? QLatin1Char('1') : QLatin1Char('0'));
    m_events[k].reflectance = selectedEventReflectance(eventPosition(k));
    m_modified = 1;
}

void Sorfile::setEventComment(int index, const QString &text)
{
    if (index < 0 || index >= m_events.size())
        return;
    m_events[index].comment = text;
    m_modified = 1;
}

void Sorfile::setCandidateEvents(const KeyEventList &candidates)
{
    m_candidates.clear();
    for (const KeyEvent &candidate : candidates) {
        const double position = TraceUnits::roundHalfAway(eventTimeToPoint(candidate.time));
        const bool nearKeyEvent = std::any_of(m_events.cbegin(), m_events.cend(), [&](const KeyEvent &e) {
            return std::abs(TraceUnits::roundHalfAway(eventTimeToPoint(e.time)) - position) <= 20.0;
        });
        if (!nearKeyEvent)
            m_candidates.append(candidate);
    }
}

bool Sorfile::isFreeEventPosition(double position) const
{
    const double rounded = TraceUnits::roundHalfAway(position);
    return std::none_of(m_events.cbegin(), m_events.cend(), [&](const KeyEvent &e) {
        return std::abs(eventTimeToPoint(e.time) - rounded) < 5.0;
    });
}

bool Sorfile::fitsBetweenNeighbours(double a, double b) const
{
    const int k = m_selectedEvent;
    if (k > 0 && k - 1 < m_events.size() && a < eventTimeToPoint(m_events.at(k - 1).time))
        return false;
    if (k >= m_events.size() - 1)
        return true;
    return b <= eventTimeToPoint(m_events.at(k + 1).time);
}

bool Sorfile::selectedEventIsReflective() const
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_events.size())
        return false;
    const QString &code = m_events.at(k).code;
    return code.isEmpty() || code.at(0) != QLatin1Char('0');
}

int Sorfile::selectedEventReflectance(double position) const
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_events.size() || !selectedEventIsReflective())
        return 0;
    return TraceMath::eventReflectance(viewOf(m_raw), viewOf(m_displayed), position, m_fxd.pulseWidth,
                                       m_fxd.backscatter)
        .value_or(0);
}

int Sorfile::eventMarkerDefaults(double position, double leftEnd, double rightStart, double &leftStart,
                                 double &rightEnd) const
{
    const FibreStart start = fibreStart();
    const double time = position * m_fxd.dataSpacing / 10000.0 - start.time();
    int insertAt = 0;
    while (insertAt < m_events.size() && m_events.at(insertAt).time < time)
        ++insertAt;
    const KeyEvent *previous = insertAt > 0 ? &m_events.at(insertAt - 1) : nullptr;
    const KeyEvent *next = insertAt < m_events.size() ? &m_events.at(insertAt) : nullptr;
    const auto at = [&start](qint32 t) { return start.timeToPoint(t); };

    // Left start: the right section of the nearest analysis result before the position.
    const KeyEvent *leftCandidate = nullptr;
    for (const KeyEvent &c : m_candidates) {
        if (at(c.time) <= position - 20 && (!previous || at(c.time) > at(previous->time)) &&
            (!leftCandidate || c.time > leftCandidate->time))
            leftCandidate = &c;
    }
    if (!leftCandidate && !previous) {
        leftStart = 0;
    } else {
        leftStart = leftCandidate ? at(leftCandidate->markers[2]) : at(previous->time);
        if (leftStart > leftEnd - 10)
            leftStart = leftEnd - 10;
        if (previous && at(previous->markers[2]) > leftStart)
            leftStart = at(previous->markers[2]);
        leftStart = TraceUnits::roundHalfAway(leftStart);
    }

    // Right end: the left section of the nearest analysis result after the position.
    const KeyEvent *rightCandidate = nullptr;
    for (const KeyEvent &c : m_candidates) {
        if (at(c.time) >= position + 20 && (!next || at(c.time) < at(next->time)) &&
            (!rightCandidate || c.time < rightCandidate->time))
            rightCandidate = &c;
    }
    if (!rightCandidate && !next) {
        rightEnd = m_raw.size() - 10;
    } else {
        rightEnd = rightCandidate ? at(rightCandidate->markers[1]) : at(next->time);
        if (rightEnd < rightStart + 10)
            rightEnd = rightStart + 10;
        if (next && at(next->markers[1]) < rightEnd)
            rightEnd = at(next->markers[1]);
        rightEnd = TraceUnits::roundHalfAway(rightEnd);
    }
    return insertAt;
}

// --- accessors ----------------------------------------------------------------------------------

const KeyEvent &Sorfile::eventOrEmpty(int index) const
{
    static const KeyEvent empty;
    return (index >= 0 && index < m_events.size()) ? m_events.at(index) : empty;
}

qint32 Sorfile::eventMarker(int marker, int index) const
{
    return (marker >= 0 && marker <= 4) ? eventOrEmpty(index).markers[marker] : 0;
}

double Sorfile::eventPosition(int index) const
{
    return qBound(0.0, eventTimeToPoint(eventTime(index)), double(qMax(0, m_raw.size() - 1)));
}

// --- losses ---------------------------------------------------------------------------------------

qint32 Sorfile::computeEndToEndLoss() const
{
    std::vector<TraceMath::EventLossTerms> terms;
    // The fibre's loss ends where the fibre does: echoes stored after the end add nothing.
    const int count = fiberEndEvent() + 1;
    for (int i = 0; i < count; ++i) {
        const KeyEvent &e = m_events.at(i);
        terms.push_back(
            {e.markers[0], e.markers[4], static_cast<int16_t>(e.attenuation), e.loss, isEndCode(e.code)});
    }
    return TraceMath::sumEndToEndLoss(terms.data(), count, m_fxd.groupIndex).value_or(0);
}

void Sorfile::updateEndToEndLoss()
{
    m_trailer.endToEndLoss = computeEndToEndLoss();
    m_modified = 1;
}

int Sorfile::fiberEndEvent() const
{
    const int count = qMin(static_cast<int>(m_eventCount), static_cast<int>(m_events.size()));
    for (int i = 0; i < count; ++i)
        if (isEndCode(m_events.at(i).code))
            return i;
    return count - 1;
}

QString Sorfile::fiberLengthText() const
{
    const int end = fiberEndEvent();
    if (end < 0 || m_fxd.dataSpacing <= 0 || m_fxd.groupIndex <= 0)
        return noValue;
    const qint32 first = m_events.first().time;
    const qint32 origin = TraceUnits::roundHalfAway(m_fxd.pulseWidth / 10.0) < first ? first : 0;
    const double metres =
        TraceUnits::roundHalfAway(pointToDistance(timeToPoint(double(m_events.at(end).time) - origin)));
    return QStringLiteral("%1 %2").arg(QString::number(metres / 1000.0, 'g', 6), tr("km"));
}

double Sorfile::levelAt(double position) const
{
    return TraceMath::levelAt(viewOf(m_displayed), position, m_pixelsPerPoint);
}

bool Sorfile::fitLine(double &slope, double &intercept, double &attenuation, double a, double b) const
{
    const auto fit =
        TraceMath::leastSquaresLine(viewOf(m_raw), a, b, m_fxd.dataSpacing, m_fxd.groupIndex, true);
    if (!fit || !fit->attenuation)
        return false;
    slope = fit->slope;
    intercept = fit->intercept;
    attenuation = *fit->attenuation;
    return true;
}

bool Sorfile::twoLineLoss(double &leftSlope, double &leftIntercept, double &rightSlope,
                          double &rightIntercept, double &loss, double position, double leftStart,
                          double leftEnd, double rightStart, double rightEnd) const
{
    double attenuation;
    if (!fitLine(leftSlope, leftIntercept, attenuation, leftStart, leftEnd) ||
        !fitLine(rightSlope, rightIntercept, attenuation, rightStart, rightEnd))
        return false;
    loss = (leftSlope - rightSlope) * position + leftIntercept - rightIntercept;
    return std::isfinite(loss);
}

double Sorfile::reflectance(double a, double b) const
{
    return TraceMath::reflectanceFormula(viewOf(m_displayed), a, b, m_fxd.pulseWidth, m_fxd.backscatter)
        .value_or(std::numeric_limits<double>::quiet_NaN());
}

double Sorfile::returnLoss(double a, double b) const
{
    return TraceMath::returnLossOf(viewOf(m_displayed), a, b, m_fxd.dataSpacing, m_fxd.pulseWidth,
                                   m_fxd.backscatter)
        .value_or(std::numeric_limits<double>::quiet_NaN());
}

QString Sorfile::autosaveName(const QString &prefix, bool wavelength, bool range, bool pulse, bool resolution,
                              bool averaging) const
{
    QString name = prefix;
    if (wavelength)
        name += QString::number(m_gen.nominalWavelength) + tr("NM");
    if (range)
        name += rangeChoiceText(m_parameters.rangeIndex, true);
    if (pulse)
        name += QString::number(TraceUnits::pulseWidthNs(m_parameters.pulseIndex)) + tr("NS");
    if (resolution)
        name += resolutionChoiceText(m_parameters.resolutionIndex, true);
    if (averaging)
        name += averagingChoiceText(m_parameters.averagingIndex, true);
    return name;
}
