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

TraceMath::Samples viewOf(const TracePoints &points)
{
    return TraceMath::Samples{points.constData(), points.size()};
}

/// Whether a section from start to end lies inside the trace and is long enough for a line that
/// means something: more than 3 points, and no shorter than a pulse (a shorter one lies within
/// an event's dead zone).
bool makesSection(double start, double end, double lastPoint, double deadZone)
{
    const double length = TraceUnits::roundHalfAway(end) - TraceUnits::roundHalfAway(start);
    return start >= 0.0 && end <= lastPoint && length > 3.0 && length >= deadZone;
}

/// A marker stored on an event may lie a fraction of a point from it.
constexpr double markerTolerance = 0.5;

} // namespace

// --- the list ---------------------------------------------------------------------------------------

std::optional<double> Sorfile::measuredSectionLoss(int index) const
{
    return honestLoss(eventPosition(index), eventSections(index));
}

std::optional<double> Sorfile::honestLoss(double position, const TraceMath::Sections &sections) const
{
    const std::optional<TraceMath::TwoLineLoss> fit = fitSections(position, sections);
    return fit ? std::optional<double>(fit->loss) : std::nullopt;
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
        const double from =
            index > 0 ? backscatterAfter(eventPosition(index - 1), m_data.events.at(index - 1).isReflective())
                      : fibreStart().point() + deadZone;
        s.leftEnd = x;
        s.leftStart = qBound(0.0, pastNoData(qMin(from, x), x), x);
    }
    if (m[2] < m[3] && m[2] >= x - markerTolerance && makesSection(m[2], m[3], lastPoint, deadZone)) {
        s.rightStart = m[2];
        s.rightEnd = m[3];
    } else {
        s.rightEnd = index + 1 < m_data.events.size() ? eventPosition(index + 1) : lastPoint;
        s.rightStart = qBound(x, backscatterAfter(x, event.isReflective()), qMax(x, s.rightEnd));
    }
    return s;
}

double Sorfile::backscatterAfter(double position, bool reflective) const
{
    const double deadZone = deadZonePoints();
    if (!reflective || !std::isfinite(position))
        return position + deadZone;
    const TraceMath::Samples raw = viewOf(m_data.samples);
    const auto start = static_cast<int64_t>(std::floor(qBound(0.0, position, double(raw.count))));
    const int64_t end = TraceMath::reflectionEnd(raw, start, int32_t(deadZone), raw.count - 1);
    return qMax(position + deadZone, double(end));
}

int Sorfile::measuredReflectance(double position) const
{
    return TraceMath::eventReflectance(viewOf(m_data.samples), viewOf(m_displayed), position,
                                       m_data.fxd.pulseWidth, m_data.fxd.backscatter)
        .value_or(TraceMath::NotSetReflectance);
}

void Sorfile::deleteEvent(int index)
{
    // Count and list change together, or not at all.
    if (index < 0 || index >= m_data.events.size())
        return;
    removeEvents(index, index);
}

std::pair<int, int> Sorfile::eventsInRange(double from, double to) const
{
    int first = -1, last = -1;
    for (int i = 0; i < m_data.events.size(); ++i) {
        const double position = TraceUnits::roundHalfAway(eventTimeToPoint(m_data.events.at(i).time));
        // A cursor put on the start of the fibre marks where the range begins, not an event to
        // delete: the first event is taken in only when the range reaches before it or ends on it.
        const bool takenIn = i == 0 ? (from < position || from == to) : from <= position;
        if (takenIn && position >= from && position <= to) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

int Sorfile::countEventsInRange(double from, double to) const
{
    const std::pair<int, int> range = eventsInRange(from, to);
    return range.first < 0 ? 0 : range.second - range.first + 1;
}

int Sorfile::deleteEventsInRange(double from, double to)
{
    const std::pair<int, int> range = eventsInRange(from, to);
    if (range.first < 0)
        return 0;
    removeEvents(range.first, range.second);
    return range.second - range.first + 1;
}

/// Removes the events first .. last. The events on either side of them then face each other
/// across one section, which is fitted anew; the end-to-end loss follows. Beyond the end of the
/// fibre there is no section to join.
void Sorfile::removeEvents(int first, int last)
{
    // Events beyond a removed end of fibre lie in the noise: no fibre joins them to those before.
    const bool endRemoved = std::any_of(m_data.events.cbegin() + first, m_data.events.cbegin() + last + 1,
                                        [](const KeyEvent &e) { return e.isEnd(); });
    const KeyEventList before = m_data.events;
    m_data.events.erase(m_data.events.begin() + first, m_data.events.begin() + last + 1);
    if (first > 0 && first < m_data.events.size() && !endRemoved && !m_data.events.at(first - 1).isEnd())
        joinSections(first - 1, first);
    updateEndToEndLoss(before);
}

/// Gives two neighbouring events one shared section, as the event search lays them out: from
/// where the earlier one's right section starts to the later one's position. The later event's
/// attenuation and both losses are measured on it again; a value whose fit fails stays as stored,
/// as do the losses of the start and the end of the fibre.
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
    // The start of the fibre and its end have no loss to measure on a fibre section: theirs stay.
    const int fibreEnd = fiberEndEvent();
    for (const int index : {previousIndex, nextIndex}) {
        if (startsFibre(index) || index >= fibreEnd)
            continue;
        if (const std::optional<double> loss = measuredSectionLoss(index))
            m_data.events[index].loss = TraceMath::lossField(*loss);
    }
}

void Sorfile::setEventComment(int index, const QString &text)
{
    if (index < 0 || index >= m_data.events.size())
        return;
    m_data.events[index].comment = text;
    setModified();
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
    return endToEndLossOf(m_data.events);
}

qint32 Sorfile::endToEndLossOf(const KeyEventList &events) const
{
    std::vector<TraceMath::EventLossTerms> terms;
    // The fibre's loss ends where the fibre does: echoes stored after the end add nothing.
    const int count = fiberEndEventOf(events) + 1;
    for (int i = 0; i < count; ++i) {
        const KeyEvent &e = events.at(i);
        // The fibre before an event runs from the event before it, whatever its markers.
        const qint32 sectionStart = i > 0 ? events.at(i - 1).time : 0;
        terms.push_back({sectionStart, e.time, static_cast<int16_t>(e.attenuation), e.loss, e.isEnd()});
    }
    return TraceMath::sumEndToEndLoss(terms.data(), count, m_data.fxd.groupIndex).value_or(0);
}

void Sorfile::updateEndToEndLoss()
{
    m_data.trailer.endToEndLoss = computeEndToEndLoss();
    setModified();
}

void Sorfile::updateEndToEndLoss(const KeyEventList &before)
{
    // Other makers measure the end-to-end loss their own way: an edit changes theirs by what it
    // changed of the events, rather than replacing it by our sum. A trace without one gets the sum.
    const qint32 stored = m_data.trailer.endToEndLoss;
    if (stored == 0) {
        updateEndToEndLoss();
        return;
    }
    const qint64 shifted = qint64(stored) + computeEndToEndLoss() - endToEndLossOf(before);
    m_data.trailer.endToEndLoss = qint32(qBound<qint64>(INT32_MIN, shifted, INT32_MAX));
    setModified();
}

int Sorfile::fiberEndEvent() const
{
    return fiberEndEventOf(m_data.events);
}

bool Sorfile::hasFiberEnd() const
{
    return std::any_of(m_data.events.cbegin(), m_data.events.cend(),
                       [](const KeyEvent &e) { return e.isEnd(); });
}

int Sorfile::fiberEndEventOf(const KeyEventList &events)
{
    for (int i = 0; i < events.size(); ++i)
        if (events.at(i).isEnd())
            return i;
    return events.size() - 1;
}

bool Sorfile::startsFibre(int index) const
{
    return index == 0 && index < m_data.events.size() &&
           m_data.events.at(0).time <= TraceUnits::roundHalfAway(m_data.fxd.pulseWidth / 10.0);
}

double Sorfile::backscatterAfterLaunch() const
{
    const TraceMath::Samples raw = viewOf(m_data.samples);
    const double deadZone = deadZonePoints();
    const double launch = double(TraceMath::launchDeadZoneEnd(raw, int32_t(deadZone), raw.count - 1));
    return qMax(fibreStart().point() + deadZone, launch);
}

std::optional<double> Sorfile::fiberLength() const
{
    const int end = fiberEndEvent();
    if (end < 0 || m_data.fxd.dataSpacing <= 0 || m_data.fxd.groupIndex <= 0)
        return std::nullopt;
    const qint32 first = m_data.events.first().time;
    const qint32 origin = TraceUnits::roundHalfAway(m_data.fxd.pulseWidth / 10.0) < first ? first : 0;
    const double metres = pointToDistance(timeToPoint(double(m_data.events.at(end).time) - origin));
    // An end on the origin (the start of the fibre left alone) measures no fibre.
    if (!(metres > 0.0) || !std::isfinite(metres))
        return std::nullopt;
    return metres;
}

QString Sorfile::fiberLengthText() const
{
    const std::optional<double> metres = fiberLength();
    if (!metres)
        return noValue;
    const double rounded = TraceUnits::roundHalfAway(*metres);
    return QStringLiteral("%1 %2").arg(QString::number(rounded / 1000.0, 'g', 6), tr("km"));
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
    const std::optional<TraceMath::TwoLineLoss> fit =
        fitSections(position, {leftStart, leftEnd, rightStart, rightEnd});
    if (!fit)
        return false;
    leftSlope = fit->left.slope;
    leftIntercept = fit->left.intercept;
    rightSlope = fit->right.slope;
    rightIntercept = fit->right.intercept;
    loss = fit->loss;
    return true;
}

std::optional<TraceMath::TwoLineLoss> Sorfile::fitSections(double position,
                                                           const TraceMath::Sections &sections) const
{
    if (holdsNoData(sections.leftStart, sections.leftEnd) ||
        holdsNoData(sections.rightStart, sections.rightEnd))
        return std::nullopt;
    const TraceMath::Samples raw = viewOf(m_data.samples);
    const auto left = TraceMath::leastSquaresLine(raw, sections.leftStart, sections.leftEnd,
                                                  m_data.fxd.dataSpacing, m_data.fxd.groupIndex, true);
    const auto right = TraceMath::leastSquaresLine(raw, sections.rightStart, sections.rightEnd,
                                                   m_data.fxd.dataSpacing, m_data.fxd.groupIndex, true);
    const auto result = TraceMath::twoLineLoss(left, right, position);
    if (!result || !std::isfinite(result->loss) || !TraceMath::isHonestLoss(*left, *right, position) ||
        TraceMath::lossField(result->loss) == TraceMath::NotSetLoss)
        return std::nullopt;
    return result;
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
        name += measuredResolutionText(true);
    if (averaging)
        name += averagingChoiceText(m_parameters.averagingIndex, true);
    return name;
}
