#pragma once

#include "plotting/SorTracePainter.h"
#include "plotting/TracePlotParams.h"
#include "plotting/TzkTracePainter.h"

class QPaintDevice;
class Sorfile;
class Tzkfile;

// Painting traces in the tests as their windows do.
namespace PlotPainting
{

/// A plot area of width x height with the given views of the axes, the grid and the events on.
TracePlotParams params(int width, int height, TracePlotParams::AxisView x = {},
                       TracePlotParams::AxisView y = {});

/// Paints the trace on the device; the trace keeps the scale of the painting, as in its window.
SorTracePainter::Result paint(QPaintDevice &device, Sorfile &trace, const TracePlotParams &params);
/// Paints the trace on the device; the trace keeps the scales of the painting, as in its window.
TzkTracePainter::Result paint(QPaintDevice &device, Tzkfile &trace, const TracePlotParams &params);

} // namespace PlotPainting
