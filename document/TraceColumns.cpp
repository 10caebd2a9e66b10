#include "document/TraceColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

int clampToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::min<double>(std::max<double>(value, std::numeric_limits<int>::min()),
                                             std::numeric_limits<int>::max()));
}

/// Point index from a non-negative estimate, kept within 0..limit.
int indexWithin(double estimate, int limit)
{
    if (!(estimate > 0.0))
        return 0;
    return estimate >= limit ? limit : static_cast<int>(estimate);
}

/// Column of the plot that point i falls in.
struct TruncatedColumn {
    double p;
    double ofPoint(int i) const { return std::floor(p * i); }
    /// Estimate of the first point beyond column x.
    double firstBeyond(int x) const { return std::ceil((x + 1.0) / p); }
};

/// Column of the overview map that point i falls in (rounded, halves up: the products are >= 0).
struct RoundedColumn {
    double d;
    double ofPoint(int i) const { return std::floor(d * i + 0.5); }
    double firstBeyond(int x) const { return std::ceil((x + 0.5) / d); }
};

/// The first point after from whose column lies beyond x; count when there is none.
template <typename Columns> int firstPointBeyond(const Columns &columns, int from, int count, int x)
{
    int end = std::max(from + 1, indexWithin(columns.firstBeyond(x), count));
    while (end > from + 1 && columns.ofPoint(end - 1) > x)
        --end;
    while (end < count && columns.ofPoint(end) <= x)
        ++end;
    return end;
}

/// Smallest and largest sample of samples[from..end): the hot loop of painting.
void sampleRange(const quint16 *samples, int from, int end, quint16 &lowest, quint16 &highest)
{
    quint16 lo = samples[from];
    quint16 hi = lo;
    for (int k = from + 1; k < end; ++k) {
        const quint16 s = samples[k];
        lo = s < lo ? s : lo;
        hi = s > hi ? s : hi;
    }
    lowest = lo;
    highest = hi;
}

/// One stroke per column from the smallest to the largest sample of the points in it, starting
/// with point first in column firstColumn. The last point of a column also starts the next one,
/// so that neighbouring strokes join. Stops at the last point or after the last column.
template <typename Columns>
void envelope(const quint16 *samples, int count, int first, int firstColumn, const Columns &columns,
              const TraceColumns::LevelAxis &axis, TraceColumnList &out)
{
    int i = first;
    for (int j = 0; j < out.size() && i < count; ++j) {
        const int end = firstPointBeyond(columns, i, count, firstColumn + j);
        quint16 lowest, highest;
        sampleRange(samples, i, end, lowest, highest);
        out[j] = TraceColumn{axis.ofSample(lowest), axis.ofSample(highest)};
        if (end >= count)
            break;
        i = end - 1;
    }
}

/// The line through the points, sampled at every pixel: the column of pixel x runs from the level
/// at x to the level at x + 1, so that the strokes form a connected line.
void interpolated(const quint16 *samples, int count, double p, int scrollX,
                  const TraceColumns::LevelAxis &axis, TraceColumnList &out)
{
    const int columnCount = out.size();
    if (scrollX == 0)
        out[0].y1 = axis.ofSample(samples[0]);
    int lastColumn = scrollX == 0 ? 0 : -1;
    qint64 x = scrollX;
    const int firstPair = std::max(1, indexWithin(std::floor(scrollX / p), count));
    for (int c = firstPair; c < count; ++c) {
        const double start = p * (c - 1);
        const double a = samples[c - 1];
        const double b = samples[c];
        for (; x <= p * c; ++x) {
            const qint64 j = x - scrollX;
            if (j >= columnCount) {
                out[columnCount - 1].y2 = axis.ofSample(b);
                return;
            }
            const int y = axis.ofSample(a + (b - a) * (double(x) - start) / p);
            out[j].y1 = y;
            if (j > 0) // the pixel before the first column belongs to no column
                out[j - 1].y2 = y;
            lastColumn = int(j);
        }
    }
    if (lastColumn >= 0)
        out[lastColumn].y2 = axis.ofSample(samples[count - 1]);
}

void resetColumns(TraceColumnList &out, int columnCount)
{
    out.resize(std::max(0, columnCount));
    std::fill(out.begin(), out.end(), TraceColumn{TraceColumns::emptyY, TraceColumns::emptyY});
}

bool usableScale(double pixelsPerPoint)
{
    return std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0.0;
}

} // namespace

namespace TraceColumns
{

LevelAxis::LevelAxis(int height, double zoomY, int scrollY, double minLevel, double maxLevel)
{
    const double span = maxLevel - minLevel;
    m_scale = zoomY * height / (span > 0.0 ? span : 1.0);
    m_offset = std::round(-minLevel * m_scale) + 20.0 - scrollY;
}

int LevelAxis::y(double level) const
{
    return clampToInt(std::round(level * m_scale) + m_offset);
}

void effectiveLevelRange(double &minLevel, double &maxLevel)
{
    if (!std::isfinite(minLevel) || !std::isfinite(maxLevel) || std::fabs(maxLevel - minLevel) < 1.0) {
        minLevel = 0.0;
        maxLevel = 20.0;
    }
}

void plotColumns(const quint16 *samples, int count, double pixelsPerPoint, int scrollX, const LevelAxis &axis,
                 int columnCount, TraceColumnList &out)
{
    if (scrollX < 0) {
        // The trace starts right of the plot's left edge (an overlaid trace whose fibre starts
        // nearer its first point): the columns before its first point stay empty.
        const int lead = int(std::min<qint64>(-qint64(scrollX), std::max(columnCount, 0)));
        TraceColumnList shown;
        plotColumns(samples, count, pixelsPerPoint, 0, axis, columnCount - lead, shown);
        resetColumns(out, columnCount);
        std::copy(shown.cbegin(), shown.cend(), out.begin() + lead);
        return;
    }
    resetColumns(out, columnCount);
    if (out.isEmpty() || count <= 0 || !samples || !usableScale(pixelsPerPoint))
        return;
    const double p = pixelsPerPoint;
    if (p >= 1.0) {
        interpolated(samples, count, p, scrollX, axis, out);
        return;
    }
    // The first point whose column is at or after the scroll position.
    const TruncatedColumn columns{p};
    int first = indexWithin(std::ceil(scrollX / p), count);
    while (first > 0 && columns.ofPoint(first - 1) >= scrollX)
        --first;
    while (first < count && columns.ofPoint(first) < scrollX)
        ++first;
    envelope(samples, count, first, scrollX, columns, axis, out);
}

void thumbnailColumns(const quint16 *samples, int count, double pixelsPerPoint, const LevelAxis &axis,
                      int columnCount, TraceColumnList &out)
{
    resetColumns(out, columnCount);
    if (out.isEmpty() || count <= 0 || !samples || !usableScale(pixelsPerPoint))
        return;
    envelope(samples, count, 0, 0, RoundedColumn{pixelsPerPoint}, axis, out);
}

double gridStep(const double *steps, int count, double minimum)
{
    for (int k = 0; k < count; ++k) {
        if (steps[k] >= minimum)
            return steps[k];
    }
    return count > 0 ? steps[count - 1] : 0.0;
}

int markSample(const quint16 *samples, int count, double point, int lead)
{
    if (!samples || count <= 0)
        return 0;
    const int last = count - 1;
    const int at = std::isfinite(point) ? int(std::clamp(point, 0.0, double(last))) : 0;
    const int from = std::max(0, at - std::max(0, lead));
    return *std::max_element(samples + from, samples + at + 1);
}

} // namespace TraceColumns
