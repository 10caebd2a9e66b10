/*
 * Converts between stored times and sample positions through one origin fixed in the constructor.
 * timeToPoint() adds the origin and pointToTime() takes it off again, so they undo each other up
 * to rounding and the 32-bit limit.
 */
#include "document/FibreStart.h"

#include "platform/TraceMath.h"

#include <cmath>
#include <limits>

FibreStart::FibreStart(qint32 userOffset, qint32 frontPanelOffset, qint32 dataSpacing, int pointCount)
    : m_dataSpacing(dataSpacing)
{
    if (dataSpacing <= 0 || pointCount <= 0)
        return;
    const qint64 time = qint64(userOffset) + frontPanelOffset;
    // With a spacing of 50000, offsets summing to 500 give 500 * 10000 / 50000 = point 100.
    const double position = double(time) * 10000.0 / dataSpacing;
    if (position >= 0.0 && position <= pointCount - 1)
        m_time = time;
}

double FibreStart::point() const
{
    return timeToPoint(0.0);
}

double FibreStart::timeToPoint(double storedTime) const
{
    if (m_dataSpacing <= 0)
        return 0.0;
    return (storedTime + double(m_time)) / m_dataSpacing * 10000.0;
}

qint32 FibreStart::pointToTime(double position) const
{
    if (m_dataSpacing <= 0)
        return 0;
    const double t = TraceMath::roundHalfAway(position * m_dataSpacing / 10000.0) - double(m_time);
    // NaN would pass both comparisons below and reach the integer cast.
    if (!std::isfinite(t))
        return 0;
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(t < lowest ? lowest : (t > highest ? highest : t));
}
