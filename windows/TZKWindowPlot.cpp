// The older-format window's plot: the logarithmic view and the read-outs after a cursor's move.
// Its document is painted, scaled and hovered by its TzkTraceItem through the frame.

#include "windows/TZKWindow.h"

#include "document/Tzkfile.h"
#include "windows/TzkTraceItem.h"

#include <QLabel>

#include <cstdlib>

bool TZKWindow::isLogScale() const
{
    return tzkItem && tzkItem->isLogarithmic();
}

bool TZKWindow::toggleLogScale()
{
    if (!tzkItem)
        return false;
    tzkItem->setLogarithmic(!tzkItem->isLogarithmic());
    redrawPlot(false);
    return tzkItem->isLogarithmic();
}

// --- read-outs -------------------------------------------------------------------------------------

void TZKWindow::cursorMoved(bool isA, int x)
{
    if (isA)
        showReadouts(x, plot->markerPixel(MarkerCursorB));
    else
        showReadouts(plot->markerPixel(MarkerCursorA), x);
}

void TZKWindow::showReadouts(int xA, int xB)
{
    if (!tzkFile)
        return;
    const int plotWidth = plot->plotWidthPx();
    const double zoom = plot->zoomFactorX();
    const int scroll = plot->scrollX();
    // The span between the cursors as the distance of a point that far from the view's start:
    // length x |xA - xB| / (zoom x plotWidth), whatever the scroll.
    showCursorReadouts(
        tzkFile->distanceText(xA, plotWidth, zoom, scroll),
        tzkFile->distanceText(xB, plotWidth, zoom, scroll),
        tzkFile->distanceText(PlotView::leftMargin + std::abs(xA - xB) - scroll, plotWidth, zoom, scroll));
}
