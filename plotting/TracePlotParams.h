#pragma once

#include <QColor>
#include <QSize>
#include <QVector>

#include <optional>

// How one trace is to be painted into a plot: the paint area, the view of each axis, what is
// shown over the curve and, for a further trace, the axes of the reference trace it is drawn
// against. The plot inside the area keeps 30 px on the left, 20 at the top and 30 at the bottom.
// Plain value, filled by the window or the report page that paints.
struct TracePlotParams {
    /// Zoom and scroll of one axis: zoom 1 shows the whole trace, scroll is in pixels.
    struct AxisView {
        double zoom = 1.0;
        int scroll = 0;
    };

    /// The axes a further trace is drawn on: the reference trace's level range, the length of
    /// the further trace as a multiple of the reference's, and where the reference's fibre
    /// starts. Both fibres' starts share one x, so that a distance lies at one x on every curve.
    struct ReferenceAxes {
        double lengthRatio = 1.0;
        double minLevel = 0.0;     ///< dB
        double maxLevel = 0.0;     ///< dB
        double originMetres = 0.0; ///< the reference's fibre start, metres from its first point
    };

    QSize area;                ///< px, the whole paint area from the painter's origin
    QColor colour = Qt::black; ///< of the curve (the second curve of a two-trace .tzk file is blue)
    AxisView x;                ///< horizontal: distance
    AxisView y;                ///< vertical: level
    bool grid = true;
    bool events = true;       ///< the reference trace's event marks and labels
    bool logarithmic = false; ///< an older-format trace in its logarithmic form
    /// The event (an older-format trace: the shortening segment) marked as selected.
    std::optional<int> selected;
    /// Set for a further trace: it is drawn without grids and events on these axes.
    std::optional<ReferenceAxes> further;
    /// Positions (data points) of the cursor or marker lines drawn over the plot; the event
    /// labels keep clear of them.
    QVector<double> labelKeepOut;

    int width() const { return area.width(); }
    int height() const { return area.height(); }
    /// The point size of the event labels: smaller on a narrow plot.
    int eventFontSize() const { return width() >= 500 ? 9 : 8; }
};

/// The overview map of a trace: the whole curve on its own level range, filling size.
struct TraceMapParams {
    QSize size;
    QColor colour = Qt::black;
};
