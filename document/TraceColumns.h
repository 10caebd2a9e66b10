#pragma once

#include <QVector>

/// One pixel column of a painted trace: a vertical stroke from y1 to y2 (screen y, the 20 px
/// top margin included). Both at TraceColumns::emptyY mark a column that no point reaches.
struct TraceColumn {
    int y1;
    int y2;
};

using TraceColumnList = QVector<TraceColumn>;

// The arithmetic of trace painting, free of any painter: the pixel columns of a trace (an
// envelope of minimum and maximum per column when points outnumber pixels, a line interpolated
// per pixel otherwise), the level axis and the choice of grid steps. Pure functions; any thread.
namespace TraceColumns
{

constexpr int emptyY = -100;

inline bool isEmpty(const TraceColumn &column)
{
    return column.y1 == emptyY && column.y2 == emptyY;
}

/// Screen y of levels (dB below zero) in a plot: the same values as TraceUnits::levelToScreenY,
/// with the scale worked out once.
class LevelAxis
{
public:
    LevelAxis(int height, double zoomY, int scrollY, double minLevel, double maxLevel);
    int y(double level) const;
    int ofSample(double sample) const { return y(sample / 1000.0); } ///< sample in 0.001 dB

private:
    double m_scale;  ///< px per dB
    double m_offset; ///< px: round(-min x scale) + 20 - scrollY
};

/// The level range a trace is painted against: the given one, or 0..20 dB when it spans less
/// than 1 dB (a flat trace) or is not finite.
void effectiveLevelRange(double &minLevel, double &maxLevel);

/// The columns of a trace plot: column j stands for the pixel x = j + scrollX, the point i
/// lies at x = pixelsPerPoint x i; a negative scrollX leaves the columns left of point 0 empty.
/// Fills out with columnCount columns (its capacity is reused).
/// Nothing but empty columns when pixelsPerPoint is not a positive finite number.
void plotColumns(const quint16 *samples, int count, double pixelsPerPoint, int scrollX, const LevelAxis &axis,
                 int columnCount, TraceColumnList &out);

/// The columns of the overview map: the point i belongs to the column round(pixelsPerPoint x i),
/// one stroke per column from its smallest to its largest sample.
void thumbnailColumns(const quint16 *samples, int count, double pixelsPerPoint, const LevelAxis &axis,
                      int columnCount, TraceColumnList &out);

/// The first of the steps (in rising order) that is at least minimum, else the last one.
double gridStep(const double *steps, int count, double minimum);

/// The sample an event's mark sits at: the lowest level (largest sample) of the point and of
/// the lead points before it. A filter that shows a reflection's rise a few points early would
/// otherwise lift the mark off the trace onto the rise; with a lead of 0 it is the point's own
/// sample. The point is kept within the samples; 0 when there are none.
int markSample(const quint16 *samples, int count, double point, int lead);

} // namespace TraceColumns
