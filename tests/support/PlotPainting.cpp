#include "support/PlotPainting.h"

#include "document/Sorfile.h"
#include "document/Tzkfile.h"

#include <QPainter>

namespace PlotPainting
{

TracePlotParams params(int width, int height, TracePlotParams::AxisView x, TracePlotParams::AxisView y)
{
    TracePlotParams params;
    params.area = QSize(width, height);
    params.x = x;
    params.y = y;
    return params;
}

SorTracePainter::Result paint(QPaintDevice &device, Sorfile &trace, const TracePlotParams &params)
{
    QPainter painter(&device);
    const SorTracePainter::Result painted = SorTracePainter::paint(painter, trace, params);
    if (painted.pixelsPerPoint)
        trace.setPixelsPerPoint(*painted.pixelsPerPoint);
    return painted;
}

TzkTracePainter::Result paint(QPaintDevice &device, Tzkfile &trace, const TracePlotParams &params)
{
    QPainter painter(&device);
    const TzkTracePainter::Result painted = TzkTracePainter::paint(painter, trace, params);
    trace.setPixelsPerPoint(painted.pixelsPerSample);
    trace.setSegmentScale(painted.segmentScales);
    trace.setZeroLineOffset(painted.zeroLineOffset);
    return painted;
}

} // namespace PlotPainting
