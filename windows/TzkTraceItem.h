#pragma once

#include "windows/TraceItem.h"

#include <QVector>

#include <optional>

class Tzkfile;

// An older-format (.tzk) trace shown in its window: linear or logarithmic, with the selected
// shortening segment marked. Its positions are samples of the uniform scale of the last
// painting; it keeps that painting's scales (per sample, per segment, the middle line) for the
// cursors and the levels under them. Only cursors A and B: no calculation modes, and the arrow
// keys scroll a zoomed plot rather than step a cursor.
class TzkTraceItem : public TraceItem
{
public:
    explicit TzkTraceItem(Tzkfile &document);

    Tzkfile &tzkDocument() const { return m_tzk; }

    bool isLogarithmic() const { return m_logarithmic; }
    void setLogarithmic(bool on) { m_logarithmic = on; }
    /// The shortening segment shaded under the plot; empty for none.
    void setSelectedSegment(std::optional<int> segment) { m_selectedSegment = segment; }

    Markers markers() const override { return {false, false}; }

    QVector<DrawnLabel> paint(QPainter &painter, const TracePlotParams &params) override;
    void paintThumbnail(QPainter &painter, const QSize &size) const override;
    /// The distance under the hover line.
    QString hoverText(const TracePlotView &view) const override;
    int levelOffsetAt(const TracePlotView &view, int marker) const override;
    /// Between the first sample and the end: a panel narrower than its margin (not laid out
    /// yet) would give a place left of the start.
    double keepInside(double position) const override;

    /// Pixels per sample of each segment, as the last painting laid them out.
    const QVector<double> &segmentScale() const { return m_segmentScale; }
    /// px from the plot's top to the middle line in the last painting.
    qint32 zeroLineOffset() const { return m_zeroLineOffset; }

private:
    Tzkfile &m_tzk;
    bool m_logarithmic = false;
    std::optional<int> m_selectedSegment;
    QVector<double> m_segmentScale;
    qint32 m_zeroLineOffset = 0;
};
