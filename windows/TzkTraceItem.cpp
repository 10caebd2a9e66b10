#include "windows/TzkTraceItem.h"

#include "document/Tzkfile.h"
#include "plotting/TzkTracePainter.h"
#include "windows/TracePlotView.h"

#include <algorithm>

TzkTraceItem::TzkTraceItem(Tzkfile &document) : TraceItem(document), m_tzk(document) {}

QVector<DrawnLabel> TzkTraceItem::paint(QPainter &painter, const TracePlotParams &params)
{
    TracePlotParams own = params;
    own.colour = colour();
    own.logarithmic = m_logarithmic;
    own.selected = m_selectedSegment;
    const TzkTracePainter::Result painted = TzkTracePainter::paint(painter, m_tzk, own);
    // The cursors and the levels under them use these scales until the next painting; a scale
    // the painting could not work out stays as it was.
    if (painted.pixelsPerSample > 0.0) {
        m_pixelsPerPoint = painted.pixelsPerSample;
        m_segmentScale = painted.segmentScales;
    }
    if (painted.zeroLineOffset != 0)
        m_zeroLineOffset = painted.zeroLineOffset;
    return {};
}

void TzkTraceItem::paintThumbnail(QPainter &painter, const QSize &size) const
{
    TzkTracePainter::drawThumbnail(painter, m_tzk, {size, colour()});
}

QString TzkTraceItem::hoverText(const TracePlotView &view) const
{
    return m_tzk.distanceText(view.hoverPixelX(), view.plotWidthPx(), view.zoomFactorX(), view.scrollX());
}

int TzkTraceItem::levelOffsetAt(const TracePlotView &view, int marker) const
{
    // levelAtScreen is measured from the top of the plot area, as the zoom's centre is.
    return m_tzk.levelAtScreen(view.markerPixel(marker),
                               {view.plotHeightPx(), view.scrollX(), view.zoomFactorY(), view.scrollY(),
                                m_pixelsPerPoint, m_zeroLineOffset});
}

double TzkTraceItem::keepInside(double position) const
{
    return std::clamp(position, 0.0, double(m_tzk.sampleCount()));
}
