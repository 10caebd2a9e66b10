// The key-event operations and loss calculations of the trace document. The arithmetic is in
// TraceMath, shared with the event search, so that both give the same numbers.

#include "document/Sorfile.h"

#include "document/TraceUnits.h"
#include "platform/TraceMath.h"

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

QChar codeCharacter(const QString &code, int index)
{
    return index < code.size() ? code.at(index) : QLatin1Char('0');
}

/// Whether a section from start to end lies inside the trace and is long enough for a line that
/// means something: more than 3 points, and no shorter than a pulse (a shorter one lies within
/// an event's dead zone).
bool makesSection(double start, double end, double lastPoint, double deadZone)
{
    const double length = TraceUnits::roundHalfAway(end) - TraceUnits::roundHalfAway(start);
    return start >= 0.0 && end <= lastPoint && length > 3.0 && length >= deadZone;
}

bool sameEvent(const KeyEvent &a, const KeyEvent &b)
{
    return a.time == b.time && a.reflectance == b.reflectance && a.attenuation == b.attenuation &&
           a.loss == b.loss && a.code == b.code && a.technique == b.technique && a.comment == b.comment &&
           std::equal(std::begin(a.markers), std::end(a.markers), std::begin(b.markers));
}

bool sameEvents(const KeyEventList &a, const KeyEventList &b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), sameEvent);
}

/// A marker dragged back to where it was may land a fraction of a point away.
constexpr double markerTolerance = 0.5;

} // namespace

// --- the list ---------------------------------------------------------------------------------------

void Sorfile::restoreEvents(bool keepCount)
{
    Q_UNUSED(keepCount);
    // The count goes back with the list: after "end of fibre" the list shrank with the count,
    // and a count left small would hide the restored events.
    m_data.events = m_eventBackup;
    m_modified = m_modifiedAtBackup; // nothing of the edit is left to save
    m_editStart.reset();
}

void Sorfile::confirmEventEdit()
{
    if (m_editStart && sameEvents(m_data.events, m_eventBackup))
        m_modified = m_editStart->wasModified;
    else
        updateEndToEndLoss();
    m_editStart.reset();
}

void Sorfile::addEvent(int index, double position, double leftStart, double leftEnd, double rightStart,
                       double rightEnd)
{
    m_eventBackup = m_data.events;
    m_modifiedAtBackup = m_modified;
    m_editStart.reset();
    KeyEvent event;
    event.code = userCode;
    event.technique = QStringLiteral("OT");
    event.comment = QStringLiteral("found by user");
    const int at = qBound(0, index, static_cast<int>(m_data.events.size()));
    m_data.events.insert(at, event);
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
/// analysis result is the new end of fibre. Only the kind changes: a reflective event stays one.
void Sorfile::applyEndOfFiberRule()
{
    const int k = m_selectedEvent;
    KeyEvent &event = m_data.events[k];
    if (k > 0 && isEndCode(m_data.events.at(k - 1).code)) {
        setCodeCharacter(event.code, 1, QLatin1Char('D'));
        setCodeCharacter(m_data.events[k - 1].code, 1, QLatin1Char('A'));
        return;
    }
    if (m_candidates.isEmpty() || m_candidates.last().time < event.time)
        setCodeCharacter(event.code, 1, QLatin1Char('D'));
}

int Sorfile::editEvent(int index, double &position, double &leftStart, double &leftEnd, double &rightStart,
                       double &rightEnd)
{
    if (index < 0 || index >= m_data.events.size())
        return 0;
    const TraceMath::Sections sections = eventSections(index);
    position = eventPosition(index);
    leftStart = sections.leftStart;
    leftEnd = sections.leftEnd;
    rightStart = sections.rightStart;
    rightEnd = sections.rightEnd;

    m_eventBackup = m_data.events;
    m_modifiedAtBackup = m_modified;
    m_selectedEvent = index;
    m_editStart = EventEditStart{index, position, sections, false, m_modified};
    return 0;
}

bool Sorfile::editKeepsOpenedMarkers(double position, double leftStart, double leftEnd, double rightStart,
                                     double rightEnd) const
{
    if (!m_editStart || m_editStart->index != m_selectedEvent)
        return false;
    const TraceMath::Sections &s = m_editStart->sections;
    const double now[5] = {position, leftStart, leftEnd, rightStart, rightEnd};
    const double opened[5] = {m_editStart->position, s.leftStart, s.leftEnd, s.rightStart, s.rightEnd};
    for (int i = 0; i < 5; ++i)
        if (!(std::abs(now[i] - opened[i]) < markerTolerance))
            return false;
    return true;
}

/// The markers stand where the edit opened them: every event as it was, with the type and the
/// end of fibre the user chose since.
void Sorfile::keepEventsAsOpened()
{
    const int k = m_selectedEvent;
    const QChar type = codeCharacter(m_data.events.at(k).code, 0);
    m_data.events = m_eventBackup;
    KeyEvent &event = m_data.events[k];
    if (type != codeCharacter(event.code, 0)) {
        setCodeCharacter(event.code, 0, type);
        event.reflectance = selectedEventReflectance(eventPosition(k));
    }
    if (m_editStart->endSetByUser) {
        while (m_data.events.size() > k + 1)
            m_data.events.removeLast();
        setCodeCharacter(m_data.events[k].code, 1, QLatin1Char('D'));
    }
    if (sameEvents(m_data.events, m_eventBackup))
        m_modified = m_editStart->wasModified;
}

void Sorfile::calcEventParameters(double loss, double position, double leftStart, double leftEnd,
                                  double rightStart, double rightEnd)
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_data.events.size())
        return;
    if (editKeepsOpenedMarkers(position, leftStart, leftEnd, rightStart, rightEnd)) {
        keepEventsAsOpened();
        return;
    }
    recomputeEditedEvent(loss, position, {leftStart, leftEnd, rightStart, rightEnd});
}

void Sorfile::recomputeEditedEvent(double loss, double position, const TraceMath::Sections &sections)
{
    const int k = m_selectedEvent;
    KeyEvent &event = m_data.events[k];
    event.time = pointToEventTime(position);
    event.loss = honestLoss(position, sections) ? TraceMath::lossField(loss) : TraceMath::NotSetLoss;
    const std::optional<double> attenuation = honestAttenuation(sections.leftStart, sections.leftEnd);
    event.attenuation =
        attenuation ? TraceMath::attenuationField(*attenuation) : TraceMath::NotSetAttenuation;
    event.reflectance = selectedEventReflectance(position);
    event.markers[4] = event.time;
    event.markers[0] = pointToEventTime(sections.leftStart);
    event.markers[1] = pointToEventTime(sections.leftEnd);
    event.markers[2] = pointToEventTime(sections.rightStart);
    event.markers[3] = pointToEventTime(sections.rightEnd);

    if (k > 0) {
        KeyEvent &previous = m_data.events[k - 1];
        previous.markers[2] = event.markers[0];
        previous.markers[3] = event.markers[1];
        previous.loss = TraceMath::lossField(sectionLoss(k - 1));
    }
    if (k < m_data.events.size() - 1) {
        KeyEvent &next = m_data.events[k + 1];
        next.markers[0] = event.markers[2];
        next.markers[1] = event.markers[3];
        next.loss = TraceMath::lossField(sectionLoss(k + 1));
        const TraceMath::Sections nextSections = eventSections(k + 1);
        const std::optional<double> nextAttenuation =
            honestAttenuation(nextSections.leftStart, nextSections.leftEnd);
        next.attenuation =
            nextAttenuation ? TraceMath::attenuationField(*nextAttenuation) : TraceMath::NotSetAttenuation;
    }
    // An existing event moves the end of the fibre only when the user moves it.
    if (m_editStart && k == m_data.events.size() - 1) {
        if (k > 0 && k < m_eventBackup.size())
            m_data.events[k - 1].code = m_eventBackup.at(k - 1).code;
        if (std::abs(position - m_editStart->position) >= markerTolerance)
            applyEndOfFiberRule();
    }
    m_modified = 1;
}

/// Two-line loss of an event over its sections, NaN (stored as "not set") when it cannot be had.
double Sorfile::sectionLoss(int index) const
{
    return measuredSectionLoss(index).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::optional<double> Sorfile::measuredSectionLoss(int index) const
{
    return honestLoss(eventPosition(index), eventSections(index));
}

std::optional<double> Sorfile::honestLoss(double position, const TraceMath::Sections &sections) const
{
    double ls, li, rs, ri, loss = 0.0;
    if (!twoLineLoss(ls, li, rs, ri, loss, position, sections.leftStart, sections.leftEnd,
                     sections.rightStart, sections.rightEnd))
        return std::nullopt;
    return loss;
}

std::optional<double> Sorfile::honestAttenuation(double start, double end) const
{
    double slope, intercept, attenuation = 0.0;
    if (!fitLine(slope, intercept, attenuation, start, end))
        return std::nullopt;
    return attenuation;
}

// --- sections -------------------------------------------------------------------------------------

double Sorfile::deadZonePoints() const
{
    return TraceMath::pulseLengthInPoints(m_data.fxd.pulseWidth, m_data.fxd.dataSpacing).value_or(0);
}

bool Sorfile::holdsNoData(double a, double b) const
{
    // The points a fit reads: round(min) .. round(max) - 1.
    const double from = TraceUnits::roundHalfAway(qMin(a, b));
    const double to = TraceUnits::roundHalfAway(qMax(a, b));
    if (!std::isfinite(from) || !std::isfinite(to))
        return false;
    const int first = static_cast<int>(qBound(0.0, from, double(m_data.samples.size())));
    const int last = static_cast<int>(qBound(0.0, to, double(m_data.samples.size())));
    return std::any_of(m_data.samples.cbegin() + first, m_data.samples.cbegin() + last,
                       [](quint16 v) { return v == TraceMath::NoDataSample; });
}

double Sorfile::pastNoData(double start, double end) const
{
    const int last = qMin(m_data.samples.size(), static_cast<int>(std::ceil(qMax(end, 0.0))));
    for (int i = qMax(0, static_cast<int>(std::ceil(start))); i < last; ++i)
        if (m_data.samples.at(i) == TraceMath::NoDataSample)
            start = i + 1;
    return start;
}

TraceMath::Sections Sorfile::eventSections(int index) const
{
    TraceMath::Sections s;
    if (index < 0 || index >= m_data.events.size())
        return s;
    const KeyEvent &event = m_data.events.at(index);
    const double lastPoint = qMax(0, m_data.samples.size() - 1);
    const double x = eventPosition(index);
    const double deadZone = deadZonePoints();
    double m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = eventTimeToPoint(event.markers[i]);

    // Markers other makers leave at 0, or on the event itself, make no section.
    if (m[0] < m[1] && m[1] <= x + markerTolerance && makesSection(m[0], m[1], lastPoint, deadZone)) {
        s.leftStart = m[0];
        s.leftEnd = m[1];
    } else {
        const double from = index > 0 ? eventPosition(index - 1) + deadZone : fibreStart().point() + deadZone;
        s.leftEnd = x;
        s.leftStart = qBound(0.0, pastNoData(qMin(from, x), x), x);
    }
    if (m[2] < m[3] && m[2] >= x - markerTolerance && makesSection(m[2], m[3], lastPoint, deadZone)) {
        s.rightStart = m[2];
        s.rightEnd = m[3];
    } else {
        s.rightEnd = index + 1 < m_data.events.size() ? eventPosition(index + 1) : lastPoint;
        s.rightStart = qBound(x, x + deadZone, qMax(x, s.rightEnd));
    }
    return s;
}

void Sorfile::deleteEvent(int index)
{
    // Count and list change together, or not at all.
    if (index < 0 || index >= m_data.events.size())
        return;
    removeEvents(index, index);
}

void Sorfile::deleteEventsInRange(double from, double to)
{
    if (m_data.events.isEmpty())
        return;
    int first = -1, last = -1;
    for (int i = 0; i < m_data.events.size(); ++i) {
        const double position = TraceUnits::roundHalfAway(eventTimeToPoint(m_data.events.at(i).time));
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
    // Events beyond a removed end of fibre lie in the noise: no fibre joins them to those before.
    const bool endRemoved = std::any_of(m_data.events.cbegin() + first, m_data.events.cbegin() + last + 1,
                                        [](const KeyEvent &e) { return isEndCode(e.code); });
    m_data.events.erase(m_data.events.begin() + first, m_data.events.begin() + last + 1);
    m_editStart.reset();
    if (first > 0 && first < m_data.events.size() && !endRemoved &&
        !isEndCode(m_data.events.at(first - 1).code))
        joinSections(first - 1, first);
    updateEndToEndLoss();
}

/// Gives two neighbouring events one shared section, as the event search lays them out: from
/// where the earlier one's right section starts to the later one's position. The later event's
/// attenuation and both losses are measured on it again; a value whose fit fails stays as stored.
void Sorfile::joinSections(int previousIndex, int nextIndex)
{
    const qint32 start = pointToEventTime(eventSections(previousIndex).rightStart);
    const qint32 end = pointToEventTime(eventSections(nextIndex).leftEnd);
    KeyEvent &previous = m_data.events[previousIndex];
    KeyEvent &next = m_data.events[nextIndex];
    previous.markers[2] = next.markers[0] = start;
    previous.markers[3] = next.markers[1] = end;
    if (const std::optional<double> attenuation =
            honestAttenuation(eventTimeToPoint(start), eventTimeToPoint(end)))
        next.attenuation = TraceMath::attenuationField(*attenuation);
    for (const int index : {previousIndex, nextIndex}) {
        if (const std::optional<double> loss = measuredSectionLoss(index))
            m_data.events[index].loss = TraceMath::lossField(*loss);
    }
}

void Sorfile::setEventEndOfFiber()
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_data.events.size())
        return;
    while (m_data.events.size() > k + 1)
        m_data.events.removeLast();
    setCodeCharacter(m_data.events[k].code, 1, QLatin1Char('D'));
    if (m_editStart)
        m_editStart->endSetByUser = true;
    m_modified = 1;
}

void Sorfile::setEventReflective(bool reflective)
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_data.events.size())
        return;
    setCodeCharacter(m_data.events[k].code, 0, reflective ? QLatin1Char('1') : QLatin1Char('0'));
    m_data.events[k].reflectance = selectedEventReflectance(eventPosition(k));
    m_modified = 1;
}

void Sorfile::setEventComment(int index, const QString &text)
{
    if (index < 0 || index >= m_data.events.size())
        return;
    m_data.events[index].comment = text;
    m_modified = 1;
}

void Sorfile::setCandidateEvents(const KeyEventList &candidates)
{
    m_candidates.clear();
    for (const KeyEvent &candidate : candidates) {
        const double position = TraceUnits::roundHalfAway(eventTimeToPoint(candidate.time));
        const bool nearKeyEvent =
            std::any_of(m_data.events.cbegin(), m_data.events.cend(), [&](const KeyEvent &e) {
                return std::abs(TraceUnits::roundHalfAway(eventTimeToPoint(e.time)) - position) <= 20.0;
            });
        if (!nearKeyEvent)
            m_candidates.append(candidate);
    }
}

bool Sorfile::isFreeEventPosition(double position) const
{
    const double rounded = TraceUnits::roundHalfAway(position);
    return std::none_of(m_data.events.cbegin(), m_data.events.cend(), [&](const KeyEvent &e) {
        return std::abs(eventTimeToPoint(e.time) - rounded) < 5.0;
    });
}

bool Sorfile::fitsBetweenNeighbours(double a, double b) const
{
    const int k = m_selectedEvent;
    if (k > 0 && k - 1 < m_data.events.size() && a < eventTimeToPoint(m_data.events.at(k - 1).time))
        return false;
    if (k >= m_data.events.size() - 1)
        return true;
    return b <= eventTimeToPoint(m_data.events.at(k + 1).time);
}

bool Sorfile::selectedEventIsReflective() const
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_data.events.size())
        return false;
    const QString &code = m_data.events.at(k).code;
    return code.isEmpty() || code.at(0) != QLatin1Char('0');
}

int Sorfile::selectedEventReflectance(double position) const
{
    const int k = m_selectedEvent;
    if (k < 0 || k >= m_data.events.size() || !selectedEventIsReflective())
        return 0;
    return TraceMath::eventReflectance(viewOf(m_data.samples), viewOf(m_displayed), position,
                                       m_data.fxd.pulseWidth, m_data.fxd.backscatter)
        .value_or(TraceMath::NotSetReflectance);
}

int Sorfile::eventMarkerDefaults(double position, double leftEnd, double rightStart, double &leftStart,
                                 double &rightEnd) const
{
    const FibreStart start = fibreStart();
    const double time = position * m_data.fxd.dataSpacing / 10000.0 - start.time();
    int insertAt = 0;
    while (insertAt < m_data.events.size() && m_data.events.at(insertAt).time < time)
        ++insertAt;
    const KeyEvent *previous = insertAt > 0 ? &m_data.events.at(insertAt - 1) : nullptr;
    const KeyEvent *next = insertAt < m_data.events.size() ? &m_data.events.at(insertAt) : nullptr;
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
        const double previousRightStart = eventSections(insertAt - 1).rightStart;
        if (previous && previousRightStart > leftStart)
            leftStart = previousRightStart;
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
        rightEnd = m_data.samples.size() - 10;
    } else {
        rightEnd = rightCandidate ? at(rightCandidate->markers[1]) : at(next->time);
        if (rightEnd < rightStart + 10)
            rightEnd = rightStart + 10;
        const double nextLeftEnd = eventSections(insertAt).leftEnd;
        if (next && nextLeftEnd < rightEnd)
            rightEnd = nextLeftEnd;
        rightEnd = TraceUnits::roundHalfAway(rightEnd);
    }
    return insertAt;
}

// --- accessors ----------------------------------------------------------------------------------

const KeyEvent &Sorfile::eventOrEmpty(int index) const
{
    static const KeyEvent empty;
    return (index >= 0 && index < m_data.events.size()) ? m_data.events.at(index) : empty;
}

qint32 Sorfile::eventMarker(int marker, int index) const
{
    return (marker >= 0 && marker <= 4) ? eventOrEmpty(index).markers[marker] : 0;
}

double Sorfile::eventPosition(int index) const
{
    return qBound(0.0, eventTimeToPoint(eventTime(index)), double(qMax(0, m_data.samples.size() - 1)));
}

// --- losses ---------------------------------------------------------------------------------------

qint32 Sorfile::computeEndToEndLoss() const
{
    std::vector<TraceMath::EventLossTerms> terms;
    // The fibre's loss ends where the fibre does: echoes stored after the end add nothing.
    const int count = fiberEndEvent() + 1;
    for (int i = 0; i < count; ++i) {
        const KeyEvent &e = m_data.events.at(i);
        // The fibre before an event runs from the event before it, whatever its markers.
        const qint32 sectionStart = i > 0 ? m_data.events.at(i - 1).time : 0;
        terms.push_back(
            {sectionStart, e.time, static_cast<int16_t>(e.attenuation), e.loss, isEndCode(e.code)});
    }
    return TraceMath::sumEndToEndLoss(terms.data(), count, m_data.fxd.groupIndex).value_or(0);
}

void Sorfile::updateEndToEndLoss()
{
    m_data.trailer.endToEndLoss = computeEndToEndLoss();
    m_modified = 1;
}

int Sorfile::fiberEndEvent() const
{
    const int count = m_data.events.size();
    for (int i = 0; i < count; ++i)
        if (isEndCode(m_data.events.at(i).code))
            return i;
    return count - 1;
}

QString Sorfile::fiberLengthText() const
{
    const int end = fiberEndEvent();
    if (end < 0 || m_data.fxd.dataSpacing <= 0 || m_data.fxd.groupIndex <= 0)
        return noValue;
    const qint32 first = m_data.events.first().time;
    const qint32 origin = TraceUnits::roundHalfAway(m_data.fxd.pulseWidth / 10.0) < first ? first : 0;
    const double metres =
        TraceUnits::roundHalfAway(pointToDistance(timeToPoint(double(m_data.events.at(end).time) - origin)));
    return QStringLiteral("%1 %2").arg(QString::number(metres / 1000.0, 'g', 6), tr("km"));
}

double Sorfile::levelAt(double position, double pixelsPerPoint) const
{
    return TraceMath::levelAt(viewOf(m_displayed), position, pixelsPerPoint);
}

bool Sorfile::fitLine(double &slope, double &intercept, double &attenuation, double a, double b) const
{
    if (holdsNoData(a, b))
        return false;
    const auto fit = TraceMath::leastSquaresLine(viewOf(m_data.samples), a, b, m_data.fxd.dataSpacing,
                                                 m_data.fxd.groupIndex, true);
    if (!fit || !fit->attenuation || !TraceMath::isHonestAttenuation(*fit) ||
        TraceMath::attenuationField(*fit->attenuation) == TraceMath::NotSetAttenuation)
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
    if (holdsNoData(leftStart, leftEnd) || holdsNoData(rightStart, rightEnd))
        return false;
    const TraceMath::Samples raw = viewOf(m_data.samples);
    const auto left = TraceMath::leastSquaresLine(raw, leftStart, leftEnd, m_data.fxd.dataSpacing,
                                                  m_data.fxd.groupIndex, true);
    const auto right = TraceMath::leastSquaresLine(raw, rightStart, rightEnd, m_data.fxd.dataSpacing,
                                                   m_data.fxd.groupIndex, true);
    const auto result = TraceMath::twoLineLoss(left, right, position);
    if (!result || !std::isfinite(result->loss) || !TraceMath::isHonestLoss(*left, *right, position) ||
        TraceMath::lossField(result->loss) == TraceMath::NotSetLoss)
        return false;
    leftSlope = left->slope;
    leftIntercept = left->intercept;
    rightSlope = right->slope;
    rightIntercept = right->intercept;
    loss = result->loss;
    return true;
}

double Sorfile::reflectance(double a, double b) const
{
    return TraceMath::reflectanceFormula(viewOf(m_displayed), a, b, m_data.fxd.pulseWidth,
                                         m_data.fxd.backscatter)
        .value_or(std::numeric_limits<double>::quiet_NaN());
}

double Sorfile::returnLoss(double a, double b) const
{
    return TraceMath::returnLossOf(viewOf(m_displayed), a, b, m_data.fxd.dataSpacing, m_data.fxd.pulseWidth,
                                   m_data.fxd.backscatter)
        .value_or(std::numeric_limits<double>::quiet_NaN());
}

QString Sorfile::autosaveName(const QString &prefix, bool wavelength, bool range, bool pulse, bool resolution,
                              bool averaging) const
{
    QString name = prefix;
    if (wavelength)
        name += QString::number(m_data.gen.nominalWavelength) + tr("NM");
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
