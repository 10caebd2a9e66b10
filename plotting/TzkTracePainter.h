#pragma once

#include "document/TraceColumns.h"
#include "plotting/TracePlotParams.h"

#include <QSize>
#include <QVector>

class QPainter;
class Tzkfile;

// Paints an older-format trace into its window's plot: the distance grid, the marks of the
// shortening segments (with the selected one shaded), the axes and the curve, or both curves of
// a two-trace file (the second in blue, 20 px lower). Reads the document, changes nothing in
// it: the scales the painting worked out come back as a value, which the window keeps for its
// cursors until the next painting. GUI thread.
class TzkTracePainter
{
public:
    /// The scales of a painting; a value that could not be worked out is the document's own.
    struct Result {
        double pixelsPerSample = 0.0;  ///< of the uniform scale
        QVector<double> segmentScales; ///< px per sample of each segment
        qint32 zeroLineOffset = 0;     ///< px from the plot's top to the middle line
    };

    static Result paint(QPainter &painter, const Tzkfile &trace, const TracePlotParams &params);
    /// The whole first trace, linear, filling size (the overview map).
    static void drawThumbnail(QPainter &painter, const Tzkfile &trace, const QSize &size);

    TzkTracePainter(const Tzkfile &trace, const TracePlotParams &params);

    /// One (top, bottom) pair per column of the visible plot of trace 0 or 1 (the second) for a
    /// plot area height px high; the scales in scales as the columns laid them out.
    TraceColumnList traceColumns(int trace, int height, Result &scales) const;

private:
    Result paint(QPainter &painter) const;
    void drawSegmentMarks(QPainter &painter, const QVector<double> &segmentScales) const;

    const Tzkfile &m_trace;
    const TracePlotParams &m_params;
};
