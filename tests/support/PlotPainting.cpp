/*
 * Builds plot parameters, hands traces to the painters of the two file kinds, and counts the
 * coloured pixels in the outcome.
 */
#include "support/PlotPainting.h"

#include "document/Sorfile.h"
#include "document/Tzkfile.h"

#include <QImage>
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
    // The painter is local, so painting on the device has ended when the caller gets the result.
    QPainter painter(&device);
    return SorTracePainter::paint(painter, trace, params);
}

TzkTracePainter::Result paint(QPaintDevice &device, const Tzkfile &trace, const TracePlotParams &params)
{
    QPainter painter(&device);
    return TzkTracePainter::paint(painter, trace, params);
}

int magentaPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Red and blue must each exceed green by more than 80: a half-blended 255,128,255
            // counts, white does not.
            count += qRed(p) > qGreen(p) + 80 && qBlue(p) > qGreen(p) + 80;
        }
    return count;
}

} // namespace PlotPainting
