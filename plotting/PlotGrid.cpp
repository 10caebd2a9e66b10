#include "plotting/PlotGrid.h"

#include "document/PlotArea.h"
#include "document/TraceColumns.h"
#include "document/TraceUnits.h"
#include "plotting/PlotFont.h"

#include <QPainter>

#include <cmath>

constexpr int left = PlotArea::leftMargin;
constexpr int top = PlotArea::topMargin;
constexpr int bottom = PlotArea::bottomMargin;

const double PlotGrid::distanceSteps[PlotGrid::distanceStepCount] = {
    5, 10, 50, 100, 200, 500, 1000, 1500, 3000, 5000, 10000, 20000, 50000};
const double PlotGrid::levelSteps[PlotGrid::levelStepCount] = {0.001, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.3,
                                                               0.5,   1,     1.5,  2,    5,    10,  15,  20};

namespace
{

constexpr double majorSpacing = 80; ///< px: the least room between two labelled grid lines
constexpr double finestSpacing = 2; ///< px: grid lines closer than this would only blacken the plot

bool usable(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

void PlotGrid::drawDistanceGrid(QPainter &painter, const TracePlotParams &params, const DistanceScale &scale)
{
    const int width = params.width();
    const int height = params.height();
    const bool gridOn = params.grid;
    const int scrollX = params.x.scroll;
    const QPen solid(Qt::black);
    const QPen dotted = PlotFont::dottedPen();
    painter.setFont(PlotFont::of(int(std::ceil(height * 2.5 / 100))));
    painter.setPen(solid);
    if (gridOn)
        painter.drawLine(left, height - 7, left, top);

    // A trace without a usable length or zoom has no distance scale: no ticks rather than a
    // walk that never advances.
    const double metresPerPixel = scale.traceLength / (params.x.zoom * (width - left));
    if (!usable(metresPerPixel))
        return;
    const double step =
        TraceColumns::gridStep(distanceSteps, distanceStepCount, metresPerPixel * majorSpacing);
    const double spacing = step / metresPerPixel; // px between labelled lines
    if (!(spacing >= finestSpacing) || !std::isfinite(spacing))
        return;

    // Distances count from the origin (the start of the fibre), negative before it. Start at the
    // last labelled line left of the plot rather than at the trace's start.
    const double originX = scale.originMetres / metresPerPixel;
    if (!std::isfinite(originX))
        return;
    for (double k = std::floor((scrollX - originX - 1.0) / spacing);; k += 1.0) {
        const double x = left - scrollX + originX + k * spacing;
        if (x > width)
            break;
        if (x < left)
            continue;
        painter.setPen(solid);
        painter.drawLine(QLineF(x, height - 6, x, height - 1));
        if (gridOn) {
            painter.setPen(dotted);
            painter.drawLine(QLineF(x, height - 7, x, top));
            painter.setPen(solid);
        }
        for (int j = 1; j <= 9; ++j) {
            const double minorX = x + j * spacing / 10.0;
            painter.drawLine(QLineF(minorX, height - 3, minorX, height - 1));
        }
        painter.drawText(QPoint(int(TraceUnits::roundHalfAway(x)) + 2, height - 10),
                         PlotFont::shortNumber(k * step / 1000.0));
    }
}

void PlotGrid::drawLevelGrid(QPainter &painter, const TracePlotParams &params, const LevelRange &range)
{
    const int width = params.width();
    const int height = params.height();
    const bool gridOn = params.grid;
    double lowest = range.minLevel;
    double highest = range.maxLevel;
    TraceColumns::effectiveLevelRange(lowest, highest);
    const QPen solid(Qt::black);
    const QPen dotted = PlotFont::dottedPen();
    const int fontSize = qBound(1, int(TraceUnits::roundHalfAway(height * 2.5 / 100)), 10);
    painter.setFont(PlotFont::of(fontSize));
    painter.setPen(solid);
    painter.drawLine(0, top, width, top);

    const int plotHeight = height - top - bottom;
    const double dBPerPixel = (highest - lowest) / plotHeight / params.y.zoom;
    if (plotHeight <= 0 || !usable(dBPerPixel))
        return;
    const double step = TraceColumns::gridStep(levelSteps, levelStepCount, dBPerPixel * majorSpacing);
    if (!(step / dBPerPixel >= finestSpacing))
        return;

    // Every line is drawn at the height of its own level, as the trace is: the first grid level
    // lies at or above the top of the range, not at the top of the plot.
    const TraceColumns::LevelAxis axis(plotHeight, params.y.zoom, params.y.scroll, lowest, highest);
    const double firstLevel = std::floor(lowest / step) * step;
    const double topLevel = lowest + params.y.scroll * dBPerPixel;
    for (double k = std::max(0.0, std::floor((topLevel - firstLevel) / step) - 1.0);; k += 1.0) {
        const double level = firstLevel + k * step;
        const int y = axis.y(level);
        if (y > height - bottom)
            break;
        if (y < top)
            continue;
        painter.setPen(solid);
        painter.drawLine(0, y, 5, y);
        if (gridOn) {
            painter.setPen(dotted);
            painter.drawLine(6, y, width, y);
            painter.setPen(solid);
        }
        for (int j = 1; j <= 9; ++j) {
            const int minorY = axis.y(level + j * step / 10.0);
            if (minorY <= height - bottom)
                painter.drawLine(0, minorY, 2, minorY);
        }
        painter.drawText(QPoint(6, y + fontSize),
                         PlotFont::shortNumber(std::floor(level * 1000.0 + 0.5) / 1000.0));
    }
}
