// What the older-format window supplies to its plot view: the document's painting, thumbnail,
// scale and largest zooms, the cursors over the plot, and the read-outs after a cursor's move.

#include "windows/TZKWindow.h"

#include "document/Tzkfile.h"
#include "plotting/TzkTracePainter.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

// --- painting ------------------------------------------------------------------------------------

void TZKWindow::paintTraces(QPixmap &image)
{
    const TracePlotView &view = *plot;
    TracePlotParams params;
    params.area = QSize(view.panelWidthPx(), view.panelHeightPx());
    params.x = {view.zoomFactorX(), view.scrollX()};
    params.y = {view.zoomFactorY(), view.scrollY()};
    params.logarithmic = logScale;
    if (selectedSegmentRow >= 0)
        params.selected = selectedSegmentRow;
    QPainter painter(&image);
    const TzkTracePainter::Result painted = TzkTracePainter::paint(painter, *tzkFile, params);
    // The cursors and the levels under them use these scales until the next painting.
    tzkFile->setPixelsPerPoint(painted.pixelsPerSample);
    tzkFile->setSegmentScale(painted.segmentScales);
    tzkFile->setZeroLineOffset(painted.zeroLineOffset);
}

void TZKWindow::paintThumbnail(QPixmap &image)
{
    QPainter painter(&image);
    TzkTracePainter::drawThumbnail(painter, *tzkFile, QSize(PlotView::mapSize, PlotView::mapSize));
}

void TZKWindow::paintMarkers(QPainter &painter)
{
    plot->drawCursorPair(painter);
}

QString TZKWindow::hoverText() const
{
    const TracePlotView &view = *plot;
    return tzkFile->distanceText(view.hoverPixelX(), view.plotWidthPx(), view.zoomFactorX(), view.scrollX());
}

bool TZKWindow::toggleLogScale()
{
    logScale = !logScale;
    redrawPlot(false);
    return logScale;
}

// --- scale -----------------------------------------------------------------------------------------

double TZKWindow::pixelsPerPoint() const
{
    return tzkFile ? tzkFile->pixelsPerPoint() : 0.0;
}

double TZKWindow::maxZoomX() const
{
    return tzkFile ? tzkFile->maxZoomX() : 0.0;
}

double TZKWindow::maxZoomY() const
{
    return tzkFile ? tzkFile->maxZoomY() : 0.0;
}

int TZKWindow::levelOffsetAt(int marker) const
{
    // levelAtScreen is measured from the top of the plot area, as the zoom's centre is.
    const TracePlotView &view = *plot;
    return tzkFile->levelAtScreen(view.markerPixel(marker), view.plotHeightPx(), view.scrollX(),
                                  view.zoomFactorY(), view.scrollY());
}

double TZKWindow::keepInside(double position) const
{
    const double last = tzkFile ? tzkFile->sampleCount() : 0.0;
    return std::clamp(position, 0.0, last);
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
