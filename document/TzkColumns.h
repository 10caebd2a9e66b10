#pragma once

#include "document/TraceColumns.h"
#include "document/TzkTraceData.h"

#include <QVector>

// The arithmetic of painting an older-format trace, free of any painter: the horizontal axis
// runs through the shortening segments so that it is proportional to distance, the vertical
// axis is symmetric about a middle line. Pure functions; any thread.
namespace TzkColumns
{

/// Screen y of a sample value: round(v x H x zoomY / S) + 20 - scrollY, S being twice the
/// largest magnitude of the array (the middle line's offset is added when the columns are drawn).
class ValueAxis
{
public:
    ValueAxis(int plotHeight, double zoomY, int scrollY, int span);
    int y(double value) const;

private:
    double m_scale; ///< px per unit of value
    int m_offset;   ///< 20 - scrollY
};

/// 2 x max(|lowest|, |highest|): the span a plot of the array shows at zoom 1.
int valueSpan(qint16 lowest, qint16 highest);

/// Pixels per sample in each segment when the whole trace takes span pixels: one entry, the
/// uniform scale span / n, for fewer than two segments; otherwise each segment's share of the
/// total length.
QVector<double> segmentScales(const ShorteningSegmentList &segments, int sampleCount, double span);

/// x of every sample in pixels from the trace start, through the segments and their scales.
QVector<double> samplePositions(const ShorteningSegmentList &segments, const QVector<double> &scales,
                                int sampleCount);

/// The columns of a plot: column c stands for the pixel x = scrollX + c and shows the line
/// through the samples between x - 1 and x, so that neighbouring strokes join. Columns that the
/// line does not reach are empty. positions must not fall.
void plotColumns(const qint16 *values, const double *positions, int count, int scrollX, const ValueAxis &axis,
                 int columnCount, TraceColumnList &out);

} // namespace TzkColumns
