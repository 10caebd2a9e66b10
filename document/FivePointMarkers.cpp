/*
 * Chooses which marker a press takes and works out where dragged or newly placed markers come to
 * rest. dragged() sends a section end through its own limit function and shifts all five markers
 * for the centre. The limit functions finish with inside(), so the trace bounds outrank the
 * minimum section length.
 */
#include "document/FivePointMarkers.h"

#include "document/TraceWindowTypes.h"

#include <algorithm>

namespace FivePointMarkers
{

namespace
{

double inside(double position, double lastPoint)
{
    // A trace without points gives a lastPoint of -1; raising it to 0 keeps the bounds in the
    // order std::clamp requires.
    return std::clamp(position, 0.0, std::max(0.0, lastPoint));
}

} // namespace

int pick(int x, int centre, int leftStart, int leftEnd, int rightStart, int rightEnd)
{
    if (x < leftStart)
        return 3;
    if (x < leftEnd)
        return leftEnd - x < x - leftStart ? 4 : 3;
    if (x < centre)
        return centre - x < x - leftEnd ? 0 : 4;
    // Markers 0 and 5 may share a pixel; without this test the comparison below would give 5.
    if (x == centre)
        return 0;
    if (x <= rightStart)
        return x - centre < rightStart - x ? 0 : 5;
    if (x <= rightEnd)
        return x - rightStart < rightEnd - x ? 5 : 6;
    return 6;
}

double limitLeftStart(double wanted, const Markers &m, double lastPoint)
{
    double p = std::max(wanted, 0.0);
    if (m.leftEnd - p < minSection)
        p = m.leftEnd - minSection;
    // Marker 4 may stand closer than minSection to the start of the trace.
    return inside(p, lastPoint);
}

double limitLeftEnd(double wanted, const Markers &m, double lastPoint)
{
    double p = wanted;
    if (p - m.leftStart < minSection)
        p = m.leftStart + minSection;
    // Tested after the minimum length so that the centre wins: marker 3 at 97, centre at 100 and a
    // wanted 98 give 102, then 100.
    if (p > m.centre)
        p = m.centre;
    return inside(p, lastPoint);
}

double limitRightStart(double wanted, const Markers &m, double lastPoint)
{
    double p = wanted;
    if (p < m.centre)
        p = m.centre;
    if (m.rightEnd - p < minSection)
        p = m.rightEnd - minSection;
    return inside(p, lastPoint);
}

double limitRightEnd(double wanted, const Markers &m, double lastPoint)
{
    double p = std::min(wanted, lastPoint);
    if (p - m.rightStart < minSection)
        p = m.rightStart + minSection;
    // Marker 5 may stand closer than minSection to the end of the trace.
    return inside(p, lastPoint);
}

std::optional<Markers> dragged(const Markers &atPress, int marker, double delta, double lastPoint)
{
    Markers m = atPress;
    switch (marker) {
    case MarkerCentre:
        // The move is refused whole, since stopping single markers at the edge would change the
        // section lengths: leftStart 10 with delta -12 gives nothing.
        if (atPress.leftStart + delta < 0.0 || atPress.rightEnd + delta > lastPoint)
            return std::nullopt;
        m.centre += delta;
        m.leftStart += delta;
        m.leftEnd += delta;
        m.rightStart += delta;
        m.rightEnd += delta;
        return m;
    case MarkerLeftStart:
        m.leftStart = limitLeftStart(atPress.leftStart + delta, atPress, lastPoint);
        return m;
    case MarkerLeftEnd:
        m.leftEnd = limitLeftEnd(atPress.leftEnd + delta, atPress, lastPoint);
        return m;
    case MarkerRightStart:
        m.rightStart = limitRightStart(atPress.rightStart + delta, atPress, lastPoint);
        return m;
    case MarkerRightEnd:
        m.rightEnd = limitRightEnd(atPress.rightEnd + delta, atPress, lastPoint);
        return m;
    default:
        return std::nullopt;
    }
}

void keepInside(Markers &m, double lastPoint)
{
    // Settled from the centre outwards, as each marker is bounded by its inner neighbour: with
    // lastPoint 100, a centre at 120 becomes 100 and a rightStart at 90 follows it to 100.
    m.centre = inside(m.centre, lastPoint);
    m.leftEnd = std::min(inside(m.leftEnd, lastPoint), m.centre);
    m.leftStart = std::min(inside(m.leftStart, lastPoint), m.leftEnd);
    m.rightStart = std::max(inside(m.rightStart, lastPoint), m.centre);
    m.rightEnd = std::max(inside(m.rightEnd, lastPoint), m.rightStart);
}

} // namespace FivePointMarkers
