// The shortening segments of an older-format trace: their fields, the edits the older-format
// window makes, and the distances they give to samples and screen positions.
#include "document/Tzkfile.h"

#include "document/TraceUnits.h"
#include "document/TzkMath.h"

#include <cmath>

using TraceUnits::roundHalfAway;

namespace
{

const QString blankName = QStringLiteral(" ");
const QString noValue = QStringLiteral("---");

// The struct lists end before start, so the arguments swap places here.
ShorteningSegment newSegment(qint32 start, qint32 end, float coefficient)
{
    return ShorteningSegment{end, start, coefficient, blankName};
}

} // namespace

qint32 Tzkfile::segmentStart(int index) const
{
    return index >= 0 && index < segmentCount() ? m_trace.segments.at(index).start : 0;
}

qint32 Tzkfile::segmentEnd(int index) const
{
    return index >= 0 && index < segmentCount() ? m_trace.segments.at(index).end : 0;
}

// A negative index gives -1 and an index past the end gives 0, so the two cases can be told apart.
float Tzkfile::segmentCoefficient(int index) const
{
    if (index < 0)
        return -1.f;
    return index < segmentCount() ? m_trace.segments.at(index).coefficient : 0.f;
}

QString Tzkfile::segmentName(int index) const
{
    return index >= 0 && index < segmentCount() ? m_trace.segments.at(index).name : QString();
}

// Ignores a bad index or coefficient silently, so the caller gets no sign that nothing changed.
void Tzkfile::setSegmentCoefficient(float coefficient, int index)
{
    // Distances divide by it: a coefficient that is not a positive number is not taken.
    if (index < 0 || index >= segmentCount() || !TzkMath::usableCoefficient(coefficient))
        return;
    m_trace.segments[index].coefficient = coefficient;
    syncShortening();
}

void Tzkfile::setSegmentName(const QString &name, int index)
{
    if (index >= 0 && index < segmentCount())
        m_trace.segments[index].name = name;
}

// With several segments the stored coefficient keeps its last value. Code that changes
// coefficients or the number of segments calls this afterwards.
void Tzkfile::syncShortening()
{
    // A single segment is written as the file's coefficient alone (V1.1).
    if (segmentCount() == 1)
        m_trace.shortening = m_trace.segments.first().coefficient;
}

// The index is not checked and must lie inside the list. A step of 2 m with coefficient 1.25 gives
// 1.6 m per sample.
double Tzkfile::metresPerSample(int index) const
{
    return TzkMath::distanceStep(m_trace.rangeIndex) / double(m_trace.segments.at(index).coefficient);
}

// Adds up segment lengths until the one holding the sample. With samples 0 to 100 at 1 m and 100
// to 200 at 0.5 m, sample 150 lies at 100 + 25 = 125 m. A sample past the last segment gives the
// distance of that segment's end.
double Tzkfile::sampleToDistance(int sample) const
{
    double distance = 0.0;
    for (int i = 0; i < segmentCount(); ++i) {
        const ShorteningSegment &s = m_trace.segments.at(i);
        distance += double(qMin(s.end, qint32(sample)) - s.start) * metresPerSample(i);
        // Stopping here matters: a later segment starts beyond the sample and would add a negative
        // length.
        if (s.end >= sample)
            break;
    }
    return distance;
}

// The inverse of sampleToDistance for a screen column. It returns the sample count, one past the
// last index, when the position lies beyond the segments or the scale is unusable.
int Tzkfile::screenToSample(int x, int plotWidth, double zoomX, int scrollX) const
{
    const int n = sampleCount();
    const double span = zoomX * plotWidth;
    // Written as a negated comparison so that NaN is turned away too.
    if (segmentCount() == 0 || !(span > 0.0) || !std::isfinite(span))
        return n;
    // Column 30 of the unscrolled plot is distance 0. With a trace of 1000 m and a span of 500, x
    // = 130 gives 200 m.
    const double d = traceLength() * (double(x) + scrollX - 30) / span;
    double accumulated = 0.0;
    for (int i = 0; i < segmentCount(); ++i) {
        const ShorteningSegment &s = m_trace.segments.at(i);
        const double length = double(s.end - s.start) * metresPerSample(i);
        // The strict comparison gives a position exactly on a boundary to the following segment.
        // With segments of 100 samples at 1 m and at 0.5 m, 125 m passes the first and lands 25 /
        // 0.5 = 50 samples into the second, at sample 150.
        if (accumulated + length > d) {
            // Left of the trace start lies its first sample, not a negative one.
            const double offset = roundHalfAway((d - accumulated) / metresPerSample(i));
            return int(qBound(0.0, s.start + offset, double(n)));
        }
        accumulated += length;
    }
    return n;
}

QString Tzkfile::distanceText(int x, int plotWidth, double zoomX, int scrollX) const
{
    const double span = zoomX * plotWidth;
    if (!(span > 0.0) || !std::isfinite(span))
        return noValue;
    const double metres = roundHalfAway(traceLength() * (double(x) + scrollX - 30) / span);
    // The unit is chosen after rounding, so 999.6 m reads as 1 km and not as 1000 m.
    const bool kilometres = metres >= 1000.0;
    return QStringLiteral("%1 %2").arg(QString::number(kilometres ? metres / 1000.0 : metres, 'g', 6),
                                       kilometres ? tr("km") : tr("m"));
}

// Moves the boundary shared by this segment and the next, so the last segment is refused. A false
// result leaves both segments untouched.
bool Tzkfile::setSegmentEnd(double distance, int index)
{
    if (index < 0 || index + 1 >= segmentCount() || !std::isfinite(distance))
        return false;
    ShorteningSegment &segment = m_trace.segments[index];
    ShorteningSegment &next = m_trace.segments[index + 1];

    const double low = sampleToDistance(segment.start);
    // For lengths of 3 samples or more this is the length less three: 100 gives 97.9, cut to 97.
    // The upper limit therefore stays short of the pair's full length.
    const double ownLength = std::trunc(double(segment.end - segment.start) - 2.1);
    const double high =
        low + ownLength * metresPerSample(index) + double(next.end - next.start) * metresPerSample(index + 1);
    // For very short segments high can fall below low, and qBound needs ordered limits.
    const double target = qBound(low, distance, qMax(low, high));
    // Uses this segment's own step even past the old boundary, because the samples it gains take
    // on its coefficient.
    qint64 boundary = segment.start + qint64(roundHalfAway((target - low) / metresPerSample(index)));

    // Both segments keep at least 5 samples.
    if (boundary < next.end - 4) {
        // For a pair covering 0 to 200, a boundary of 2 becomes 5 and one of 198 becomes 195. A
        // pair of fewer than 10 samples cannot satisfy both sides and is refused.
        if (boundary <= segment.start + 4) {
            boundary = segment.start + 5;
            if (boundary >= next.end - 4)
                return false;
        }
    } else {
        boundary = next.end - 5;
        if (boundary <= segment.start + 4)
            return false;
    }
    // Both sides get the same sample. A gap or overlap would falsify the distances, which are
    // summed from segment lengths.
    segment.end = qint32(boundary);
    next.start = qint32(boundary);
    return true;
}

// Gives the span between two samples, in either order, one coefficient by splitting, shrinking or
// merging segments. Each segment must go on starting where the one before it ends.
void Tzkfile::applyShortening(int first, int last, float coefficient)
{
    if (!TzkMath::usableCoefficient(coefficient))
        return;
    ShorteningSegmentList &list = m_trace.segments;
    const int n = sampleCount();
    // Without segments the whole trace becomes one with the file's coefficient, so the cases below
    // have something to split.
    if (list.isEmpty())
        list.append(newSegment(0, n - 1, m_trace.shortening));

    // The span stays inside the trace's segments; an empty span changes nothing.
    qint32 d = qMin(first, last);
    qint32 e = qMax(first, last);
    d = qBound(list.first().start, d, list.last().end);
    e = qBound(list.first().start, e, list.last().end);
    if (d == e) {
        syncShortening();
        return;
    }

    // A sample on a shared boundary counts for the segment inside the span. With 0 to 100 and 100
    // to 200, a span of 100 to 200 gives f = l = 1, and the first segment stays untouched.
    int f = 0; // the last segment starting at or before d
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).start <= d)
            f = i;
    int l = list.size() - 1; // the first segment ending at or after e
    for (int i = list.size() - 1; i >= 0; --i)
        if (list.at(i).end >= e)
            l = i;

    if (f == l) {
        ShorteningSegment &s = list[f];
        const bool atStart = d == s.start;
        const bool atEnd = e == s.end;
        if (atStart && atEnd) {
            s.coefficient = coefficient;
        } else if (atStart) {
            // The old segment is trimmed before the insertion, since inserting may move the
            // elements and leave the reference s invalid.
            s.start = e;
            list.insert(f, newSegment(d, e, coefficient));
        } else if (atEnd) {
            s.end = d;
            list.insert(f + 1, newSegment(d, e, coefficient));
        } else {
            // A span inside one segment makes three: 0 to 500 cut at 100 and 200 leaves 0 to 100,
            // 100 to 200 and a rest with the old coefficient. Both values are copied before the
            // insertions invalidate s.
            const qint32 restEnd = f + 1 < list.size() ? list.at(f + 1).start : n - 1;
            const float ownCoefficient = s.coefficient;
            s.end = d;
            list.insert(f + 1, newSegment(d, e, coefficient));
            list.insert(f + 2, newSegment(e, restEnd, ownCoefficient));
        }
    } else {
        const bool atStart = d == list.at(f).start;
        const bool atEnd = e == list.at(l).end;
        // Both outer segments survive, trimmed, with exactly one between them. Neighbours get a
        // new one inserted. Otherwise the first middle segment is overwritten and the others are
        // removed: for f = 1 and l = 4, index 3 goes and l becomes 3.
        if (!atStart && !atEnd) {
            list[f].end = d;
            if (l == f + 1) {
                list.insert(f + 1, newSegment(d, e, coefficient));
                ++l;
            }
            while (l > f + 2) {
                list.removeAt(f + 2);
                --l;
            }
            list[f + 1] = newSegment(d, e, coefficient);
            // Segment f takes over the span and keeps its name. Those between are removed until l
            // is its neighbour, which then starts at e.
            list[l].start = e;
        } else if (atStart && !atEnd) {
            list[f].end = e;
            list[f].coefficient = coefficient;
            while (l > f + 1) {
                list.removeAt(f + 1);
                --l;
            }
            // Segment f is only shortened. Its neighbour takes over the span, keeps its name and
            // absorbs everything up to l.
            list[l].start = e;
        } else if (!atStart) {
            list[f].end = d;
            ShorteningSegment &after = list[f + 1];
            after.start = d;
            after.end = e;
            after.coefficient = coefficient;
            for (int i = l; i > f + 1; --i)
                list.removeAt(f + 2);
        } else {
            list[f].end = e;
            list[f].coefficient = coefficient;
            // The index stays the same because each removal moves the following segment into that
            // place.
            for (int i = l; i > f; --i)
                list.removeAt(f + 1);
        }
    }
    // Merging may have left a single segment, whose coefficient must then reach the file's own
    // field.
    syncShortening();
}
