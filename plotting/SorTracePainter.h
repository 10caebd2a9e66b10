#pragma once

#include "document/TraceColumns.h"
#include "plotting/DrawnLabel.h"
#include "plotting/TracePlotParams.h"

#include <QSize>
#include <QVector>

#include <optional>

class QPainter;
class Sorfile;

// Paints an SR-4731 trace into a plot: the reference trace with its distance and level grids,
// its curve as one vertical stroke per pixel column and its key events with their labels; a
// further trace as its curve alone on the reference's axes. Reads the document, changes
// nothing in it: what the painting worked out comes back as a value. GUI thread (pixmaps).
class SorTracePainter
{
public:
    /// What a painting worked out.
    struct Result {
        /// The horizontal scale used; empty when the trace has none that can be used (no samples,
        /// no usable zoom), and the window keeps the last one.
        std::optional<double> pixelsPerPoint;
        QVector<DrawnLabel> labels; ///< the event labels drawn, in the paint area's pixels
    };

    static Result paint(QPainter &painter, const Sorfile &trace, const TracePlotParams &params);
    /// The whole trace on its own level range, filling size (the overview map).
    static void drawThumbnail(QPainter &painter, const Sorfile &trace, const TraceMapParams &map);

    SorTracePainter(const Sorfile &trace, const TracePlotParams &params);

    /// The pixel columns of the plot and the scale they were laid out with (0 when unusable).
    TraceColumnList traceColumns(double &pixelsPerPoint) const;
    /// The event marks and, where they fit, their labels; columns: the curve's, which the labels
    /// keep clear of (none: only the marks and the cursor lines are).
    QVector<DrawnLabel> drawEvents(QPainter &painter, double pixelsPerPoint,
                                   const TraceColumnList *columns = nullptr) const;

private:
    Result paint(QPainter &painter) const;
    void drawGrids(QPainter &painter) const;
    void drawCurve(QPainter &painter, const TraceColumnList &columns) const;
    /// Pixels the columns of a further trace move left so that its fibre start lies on the
    /// reference's; 0 for the reference trace.
    int originShift(double pixelsPerPoint) const;

    const Sorfile &m_trace;
    const TracePlotParams &m_params;
};
