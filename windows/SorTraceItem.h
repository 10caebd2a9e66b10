#pragma once

#include "windows/TraceItem.h"

class Sorfile;

// A .sor trace shown in a trace window: painted with its events, its level read on the curve
// at the scale of its last painting, with the calculation modes and their markers.
class SorTraceItem : public TraceItem
{
public:
    explicit SorTraceItem(Sorfile &trace);

    Sorfile &trace() const { return m_trace; }

    Markers markers() const override { return {}; }

    QVector<DrawnLabel> paint(QPainter &painter, const TracePlotParams &params) override;
    void paintThumbnail(QPainter &painter, const QSize &size) const override;
    /// "distance; level dB" under the hover line.
    QString hoverText(const TracePlotView &view) const override;
    int levelOffsetAt(const TracePlotView &view, int marker) const override;

    /// Level (dB, 0 or negative) at a position, read at the scale of the last painting.
    double levelAt(double position) const;
    /// The level the read-outs show at a position: none (NaN) over a "no data" sample, which
    /// other makers' files start with.
    double readingAt(double position) const;
    /// Panel y of a level in dB (0 or negative) on this trace's level axis in view: the same
    /// range rule as the painted curve and its grid.
    int levelPixel(const TracePlotView &view, double level) const;

private:
    Sorfile &m_trace;
};
