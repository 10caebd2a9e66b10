/*
 * Turns signed samples into pixel columns, with the horizontal axis stretched by segment. The
 * segment scales become sample positions, and plotColumns walks the line through those positions
 * once from left to right. For each column it gathers the smallest and largest value, which
 * ValueAxis maps to screen y. The walk only moves forward, so positions and the requested x must
 * not fall.
 */
#include "document/TzkColumns.h"

#include "document/TraceUnits.h"

#include <cmath>
#include <cstdlib>

namespace TzkColumns
{

// A span of 0, as from an array of zeros, gives scale 0, so all values land on the offset instead
// of dividing by zero.
ValueAxis::ValueAxis(int plotHeight, double zoomY, int scrollY, int span)
    : m_scale(span > 0 ? plotHeight * zoomY / span : 0.0), m_offset(20 - scrollY)
{
}

int ValueAxis::y(double value) const
{
    return int(TraceUnits::roundHalfAway(value * m_scale)) + m_offset;
}

int valueSpan(qint16 lowest, qint16 highest)
{
    // Widening to int before abs keeps -32768 exact: its magnitude 32768 does not fit a qint16,
    // and the span becomes 65536.
    return 2 * qMax(std::abs(int(lowest)), std::abs(int(highest)));
}

QVector<double> segmentScales(const ShorteningSegmentList &segments, int sampleCount, double span)
{
    if (segments.size() < 2)
        return {sampleCount > 0 ? span / sampleCount : 0.0};
    double total = 0.0; // length in samples at coefficient 1
    for (const ShorteningSegment &s : segments)
        total += double(s.end - s.start) / double(s.coefficient);
    QVector<double> scales;
    scales.reserve(segments.size());
    // A larger coefficient makes samples narrower. Samples 0..100 at coefficient 1 and 100..200 at
    // 2 total 150; a span of 300 gives scales 2 and 1, and widths 200 + 100 fill it.
    for (const ShorteningSegment &s : segments)
        scales.append(total > 0.0 ? span / (total * double(s.coefficient)) : 0.0);
    return scales;
}

QVector<double> samplePositions(const ShorteningSegmentList &segments, const QVector<double> &scales,
                                int sampleCount)
{
    QVector<double> positions(qMax(0, sampleCount));
    // Without a scale for each segment, the first scale serves the whole trace.
    if (segments.size() < 2 || scales.size() < segments.size()) {
        const double scale = scales.isEmpty() ? 0.0 : scales.first();
        for (int i = 0; i < sampleCount; ++i)
            positions[i] = i * scale;
        return positions;
    }
    int j = 0;
    double accumulated = 0.0; // px from the trace start to the start of segment j
    for (int i = 0; i < sampleCount; ++i) {
        // A loop rather than a single test, so that empty segments are passed too. The last
        // segment is never left, so samples beyond its end continue at its scale. With scales 2
        // and 1 over 0..100 and 100..200, sample 150 lies at 200 + 50 = 250.
        while (j + 1 < segments.size() && i >= segments.at(j).end) {
            accumulated += double(segments.at(j).end - segments.at(j).start) * scales.at(j);
            ++j;
        }
        positions[i] = accumulated + double(i - segments.at(j).start) * scales.at(j);
    }
    return positions;
}

namespace
{

/// Walks the line through the samples from left to right.
class LineWalk
{
public:
    LineWalk(const qint16 *values, const double *positions, int count)
        : m_values(values), m_positions(positions), m_count(count)
    {
    }

    /// The line's value at x, for x within the first and last sample and never falling between calls.
    double valueAt(double x)
    {
        // Moving on at equality makes the last of several samples sharing an x the start of the
        // segment, so the division below has a positive width.
        while (m_segment + 1 < m_count && m_positions[m_segment + 1] <= x)
            ++m_segment;
        if (m_segment + 1 >= m_count)
            return m_values[m_count - 1];
        const double x0 = m_positions[m_segment];
        const double x1 = m_positions[m_segment + 1];
        const double v0 = m_values[m_segment];
        const double v1 = m_values[m_segment + 1];
        return x1 > x0 ? v0 + (x - x0) / (x1 - x0) * (v1 - v0) : v1;
    }

    /// Widens lowest..highest by every sample with left < x <= right (right never falling).
    void takeSamples(double left, double right, double &lowest, double &highest)
    {
        // Skips samples that belong to earlier columns; m_next advances independently of
        // m_segment, so valueAt does not disturb this scan.
        while (m_next < m_count && m_positions[m_next] <= left)
            ++m_next;
        while (m_next < m_count && m_positions[m_next] <= right) {
            lowest = qMin(lowest, double(m_values[m_next]));
            highest = qMax(highest, double(m_values[m_next]));
            ++m_next;
        }
    }

private:
    const qint16 *m_values;
    const double *m_positions;
    int m_count;
    int m_segment = 0;
    int m_next = 0;
};

} // namespace

void plotColumns(const qint16 *values, const double *positions, int count, int scrollX, const ValueAxis &axis,
                 int columnCount, TraceColumnList &out)
{
    out.fill(TraceColumn{TraceColumns::emptyY, TraceColumns::emptyY}, qMax(0, columnCount));
    if (count <= 0 || !std::isfinite(positions[count - 1]))
        return;
    const double first = positions[0];
    const double last = positions[count - 1];
    LineWalk walk(values, positions, count);
    for (int c = 0; c < columnCount; ++c) {
        const double right = double(scrollX) + c;
        const double left = right - 1.0;
        if (right < first)
            continue;
        if (left >= last)
            break; // the last sample ended the previous column
        // The first reached column may start left of the trace, so its left edge is held at the
        // first sample. Later left edges equal the previous column's right edge, which keeps the
        // walk moving forward.
        double lowest = walk.valueAt(qMax(left, first));
        double highest = lowest;
        walk.takeSamples(left, right, lowest, highest);
        // Past the last sample there is no line to interpolate; takeSamples has already included
        // that sample in this final column.
        if (right <= last) {
            const double here = walk.valueAt(right);
            lowest = qMin(lowest, here);
            highest = qMax(highest, here);
        }
        out[c] = TraceColumn{axis.y(lowest), axis.y(highest)};
    }
}

} // namespace TzkColumns
