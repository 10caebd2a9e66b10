#pragma once

#include "plotting/SorTracePainter.h"
#include "plotting/TracePlotParams.h"
#include "plotting/TzkTracePainter.h"

class QImage;
class QPaintDevice;
class Sorfile;
class Tzkfile;

// Painting traces in the tests as their windows do.
namespace PlotPainting
{

/// The colour the tests paint curves in and look for.
inline const QColor curveColour(255, 0, 0);

/// A plot area of width x height with the given views of the axes, the grid and the events on,
/// the curve in curveColour.
TracePlotParams params(int width, int height, TracePlotParams::AxisView x = {},
                       TracePlotParams::AxisView y = {});

/// Paints the trace on the device; the scale of the painting comes back, as to its window.
SorTracePainter::Result paint(QPaintDevice &device, const Sorfile &trace, const TracePlotParams &params);
/// Paints the trace on the device; the scales of the painting come back, as to its window.
TzkTracePainter::Result paint(QPaintDevice &device, const Tzkfile &trace, const TracePlotParams &params);

/// Pixels of the image that are near magenta (a smoothed curve of that colour on a page).
int magentaPixels(const QImage &image);

} // namespace PlotPainting
