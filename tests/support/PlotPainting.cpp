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
    params.colour = curveColour;
    params.x = x;
    params.y = y;
    return params;
}

SorTracePainter::Result paint(QPaintDevice &device, const Sorfile &trace, const TracePlotParams &params)
{
    QPainter painter(&device);
    return SorTracePainter::paint(painter, trace, params);
}

TzkTracePainter::Result paint(QPaintDevice &device, const Tzkfile &trace, const TracePlotParams &params)
{
    QPainter painter(&device);
    return TzkTracePainter::paint(painter, trace, params);
}

} // namespace PlotPainting
