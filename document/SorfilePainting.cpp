// Painting a trace: the plot with its distance and level grids, the trace as one vertical
// stroke per pixel column, the key events, and the overview map. The arithmetic of the columns
// is in TraceColumns; this file only draws.

#include "document/Sorfile.h"

#include "document/LabelPlacement.h"
#include "document/NoiseFilter.h"
#include "document/TraceColumns.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QVarLengthArray>
#include <QVector>

#include <cmath>

using TraceColumns::LevelAxis;

namespace
{

constexpr int leftMargin = 30;
constexpr int topMargin = 20;
constexpr int bottomMargin = 30;
constexpr int smallestPlot = 32;    ///< px; nothing is painted in a smaller plot area
constexpr double majorSpacing = 80; ///< px: the least room between two labelled grid lines
constexpr double finestSpacing = 2; ///< px: grid lines closer than this would only blacken the plot

QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QFont plotFont(int pointSize, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(qBound(1, pointSize, 10));
    font.setBold(bold);
    return font;
}

QPen dottedPen()
{
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    return pen;
}

/// Draws text with its horizontal centre at x and its baseline at y.
void drawCentred(QPainter &painter, int x, int y, const QString &text)
{
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText(QPoint(x - textWidth / 2, y), text);
}

/// A text of one or more lines centred on x, each line at its own baseline.
struct PlotLabel {
    struct Line {
        int baseline;
        QString text;
    };
    int x;
    QVector<Line> lines;
};

/// The label's box at its own place: each line centred on the label's x.
QRect boxOf(const QFontMetrics &metrics, const PlotLabel &label)
{
    QRect box;
    for (const PlotLabel::Line &line : label.lines) {
        const int textWidth = metrics.horizontalAdvance(line.text);
        box |= QRect(label.x - textWidth / 2, line.baseline - metrics.ascent(), textWidth,
                     metrics.ascent() + metrics.descent());
    }
    return box;
}

constexpr int labelStep = 4;   ///< px between the places a label tries
constexpr int labelReach = 90; ///< px: how far from its own place a label may move up or down
constexpr int labelBeside = 8; ///< px between the anchor and a label placed beside it, clear of its mark

/// The label's own place first, then places above and below it, nearer ones first; then the
/// same heights beside its anchor, left and right (a cursor line may stand on an event).
QVector<QRect> placesOf(const QRect &box, int anchorX)
{
    QVector<QRect> places{box};
    for (int d = labelStep; d <= labelReach; d += labelStep)
        places << box.translated(0, d) << box.translated(0, -d);
    const int toLeft = anchorX - labelBeside - box.right();
    const int toRight = anchorX + labelBeside - box.left();
    for (int d = 0; d <= labelReach; d += labelStep) {
        places << box.translated(toLeft, d) << box.translated(toRight, d);
        if (d > 0)
            places << box.translated(toLeft, -d) << box.translated(toRight, -d);
    }
    return places;
}

/// Draws the label where the placement rule lets it go, with all its lines, or not at all; a
/// label that has to lie over the trace gets a light background to be read on.
std::optional<LabelPlacement::Placed> drawLabel(QPainter &painter, LabelPlacement &placement,
                                                const PlotLabel &label)
{
    const QRect box = boxOf(painter.fontMetrics(), label);
    const std::optional<LabelPlacement::Placed> placed = placement.placeNear(placesOf(box, label.x), label.x);
    if (!placed)
        return placed;
    if (placed->onBackground)
        painter.fillRect(placed->box.adjusted(-1, -1, 1, 1), QColor(255, 255, 255, 225));
    const QPoint shift = placed->box.topLeft() - box.topLeft();
    for (const PlotLabel::Line &line : label.lines)
        drawCentred(painter, label.x + shift.x(), line.baseline + shift.y(), line.text);
    return placed;
}

/// The rows each drawn column of the trace covers, as drawColumns draws them.
QVector<LabelPlacement::Span> traceSpans(const TraceColumnList &columns, int count, int top, int bottom)
{
    QVector<LabelPlacement::Span> spans;
    const int shown = qMin(count, columns.size());
    spans.reserve(shown);
    for (int i = 0; i < shown; ++i) {
        const TraceColumn &c = columns.at(i);
        if (TraceColumns::isEmpty(c)) {
            spans.append({1, 0});
            continue;
        }
        spans.append({qMax(qMin(c.y1, c.y2), top), qMin(qMax(c.y1, c.y2), bottom)});
    }
    return spans;
}

/// What a cursor line covers: the line itself and its letter's picture at the top.
void keepOutCursor(LabelPlacement &placement, int x, int height)
{
    placement.addObstacle(QRect(x - 1, topMargin, 3, height - topMargin - bottomMargin));
    placement.addObstacle(QRect(x - 15, topMargin, 31, 35));
}

bool usable(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

void Sorfile::drawPlot(QPaintDevice *device, int height, int width, double zoomX, int scrollX, double zoomY,
                       int scrollY, bool gridOn, int selectedEvent, double scale, double minDb, double maxDb,
                       bool eventsOn)
{
    if (!device)
        return;
    QPainter painter(device);
    paint(painter, height, width, zoomX, scrollX, zoomY, scrollY, m_pixelsPerPoint, gridOn, selectedEvent,
          scale, minDb, maxDb, eventsOn);
}

void Sorfile::paint(QPainter &painter, int height, int width, double zoomX, int scrollX, double zoomY,
                    int scrollY, double &pixelsPerPoint, bool gridOn, int selectedEvent, double scale,
                    double minDb, double maxDb, bool eventsOn)
{
    const int plotWidth = width - leftMargin;
    const int plotHeight = height - topMargin - bottomMargin;
    if (plotWidth < smallestPlot || plotHeight < smallestPlot)
        return;
    const TraceColumnList columns =
        traceColumns(pixelsPerPoint, height, width, zoomX, scrollX, zoomY, scrollY, scale, minDb, maxDb);
    const bool reference = scale == -1.0;
    if (reference) {
        drawDistanceGrid(painter, width, height, zoomX, scrollX, gridOn, pointToDistance(m_displayed.size()),
                         pointToDistance(fibreStart().point()));
        drawLevelGrid(painter, width, height, zoomY, scrollY, gridOn);
    }
    drawColumns(painter, columns, plotWidth, plotHeight, m_zeroLineOffset, leftMargin, topMargin);
    if (reference && eventsOn)
        drawEvents(painter, width, height, scrollX, zoomY, scrollY, pixelsPerPoint, selectedEvent,
                   width >= 500 ? 9 : 8, &columns);
}

TraceColumnList Sorfile::traceColumns(double &pixelsPerPoint, int height, int width, double zoomX,
                                      int scrollX, double zoomY, int scrollY, double scale, double minDb,
                                      double maxDb)
{
    m_zeroLineOffset = 0;
    double lowest = scale == -1.0 ? m_minLevel : minDb;
    double highest = scale == -1.0 ? m_maxLevel : maxDb;
    TraceColumns::effectiveLevelRange(lowest, highest);

    // The samples themselves bound the walk, whatever count a file claimed.
    const int n = m_displayed.size();
    const int plotWidth = width - leftMargin;
    double p = n > 0 ? plotWidth * zoomX / n : 0.0;
    if (scale != -1.0)
        p *= scale;
    if (usable(p))
        pixelsPerPoint = p; // an unusable scale keeps the last one, which the windows divide by

    TraceColumnList columns;
    TraceColumns::plotColumns(m_displayed.constData(), n, p, scrollX,
                              LevelAxis(height - topMargin - bottomMargin, zoomY, scrollY, lowest, highest),
                              plotWidth, columns);
    return columns;
}

void Sorfile::drawColumns(QPainter &painter, const TraceColumnList &columns, int count, int height,
                          int yOffset, int left, int top) const
{
    painter.setClipRect(left, top, count, height);
    QColor colour = m_color;
    colour.setAlpha(191);
    painter.setPen(QPen(colour, 0));

    // One batch of lines; a column whose stroke has no length is a single point.
    const int shift = yOffset + top - topMargin;
    const int shown = qMin(count, columns.size());
    QVarLengthArray<QLine, 2048> lines;
    QVarLengthArray<QPoint, 512> points;
    for (int i = 0; i < shown; ++i) {
        const TraceColumn &c = columns.at(i);
        if (TraceColumns::isEmpty(c))
            continue;
        if (c.y1 == c.y2)
            points.append(QPoint(left + i, shift + c.y1));
        else
            lines.append(QLine(left + i, shift + c.y1, left + i, shift + c.y2));
    }
    painter.drawLines(lines.constData(), lines.size());
    painter.drawPoints(points.constData(), points.size());
    painter.setClipping(false);
}

void Sorfile::drawDistanceGrid(QPainter &painter, int width, int height, double zoomX, int scrollX,
                               bool gridOn, double traceLength, double originMetres) const
{
    const QPen solid(Qt::black);
    const QPen dotted = dottedPen();
    painter.setFont(plotFont(int(std::ceil(height * 2.5 / 100))));
    painter.setPen(solid);
    if (gridOn)
        painter.drawLine(leftMargin, height - 7, leftMargin, topMargin);

    // A trace without a usable length or zoom has no distance scale: no ticks rather than a
    // walk that never advances.
    const double metresPerPixel = traceLength / (zoomX * (width - leftMargin));
    if (!usable(metresPerPixel))
        return;
    const double step =
        TraceColumns::gridStep(distanceGridSteps, distanceGridStepCount, metresPerPixel * majorSpacing);
    const double spacing = step / metresPerPixel; // px between labelled lines
    if (!(spacing >= finestSpacing) || !std::isfinite(spacing))
        return;

    // Distances count from the origin (the start of the fibre), negative before it. Start at the
    // last labelled line left of the plot rather than at the trace's start.
    const double originX = originMetres / metresPerPixel;
    if (!std::isfinite(originX))
        return;
    for (double k = std::floor((scrollX - originX - 1.0) / spacing);; k += 1.0) {
        const double x = leftMargin - scrollX + originX + k * spacing;
        if (x > width)
            break;
        if (x < leftMargin)
            continue;
        painter.setPen(solid);
        painter.drawLine(QLineF(x, height - 6, x, height - 1));
        if (gridOn) {
            painter.setPen(dotted);
            painter.drawLine(QLineF(x, height - 7, x, topMargin));
            painter.setPen(solid);
        }
        for (int j = 1; j <= 9; ++j) {
            const double minorX = x + j * spacing / 10.0;
            painter.drawLine(QLineF(minorX, height - 3, minorX, height - 1));
        }
        painter.drawText(QPoint(int(TraceUnits::roundHalfAway(x)) + 2, height - 10),
                         shortNumber(k * step / 1000.0));
    }
}

void Sorfile::drawLevelGrid(QPainter &painter, int width, int height, double zoomY, int scrollY,
                            bool gridOn) const
{
    double lowest = m_minLevel;
    double highest = m_maxLevel;
    TraceColumns::effectiveLevelRange(lowest, highest);
    const QPen solid(Qt::black);
    const QPen dotted = dottedPen();
    const int fontSize = qBound(1, int(TraceUnits::roundHalfAway(height * 2.5 / 100)), 10);
    painter.setFont(plotFont(fontSize));
    painter.setPen(solid);
    painter.drawLine(0, topMargin, width, topMargin);

    const int plotHeight = height - topMargin - bottomMargin;
    const double dBPerPixel = (highest - lowest) / plotHeight / zoomY;
    if (plotHeight <= 0 || !usable(dBPerPixel))
        return;
    const double step = TraceColumns::gridStep(levelGridSteps, levelGridStepCount, dBPerPixel * majorSpacing);
    if (!(step / dBPerPixel >= finestSpacing))
        return;

    // Every line is drawn at the height of its own level, as the trace is: the first grid level
    // lies at or above the top of the range, not at the top of the plot.
    const LevelAxis axis(plotHeight, zoomY, scrollY, lowest, highest);
    const double firstLevel = std::floor(lowest / step) * step;
    const double topLevel = lowest + scrollY * dBPerPixel;
    for (double k = std::max(0.0, std::floor((topLevel - firstLevel) / step) - 1.0);; k += 1.0) {
        const double level = firstLevel + k * step;
        const int y = axis.y(level);
        if (y > height - bottomMargin)
            break;
        if (y < topMargin)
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
            if (minorY <= height - bottomMargin)
                painter.drawLine(0, minorY, 2, minorY);
        }
        painter.drawText(QPoint(6, y + fontSize), shortNumber(std::floor(level * 1000.0 + 0.5) / 1000.0));
    }
}

void Sorfile::drawEvents(QPainter &painter, int width, int height, int scrollX, double zoomY, int scrollY,
                         double pixelsPerPoint, int selectedEvent, int fontSize,
                         const TraceColumnList *columns) const
{
    m_drawnLabels.clear();
    const int count = qMin(int(m_eventCount), m_events.size());
    if (count <= 0)
        return;
    painter.setClipRect(QRect(QPoint(0, topMargin), QPoint(width - 1, height + 49)));
    painter.setPen(QPen(QColor(0, 0, 255), 2));
    painter.setFont(plotFont(fontSize, true));

    // The same level axis as the trace's columns, so that the marks sit on the curve.
    double lowest = m_minLevel;
    double highest = m_maxLevel;
    TraceColumns::effectiveLevelRange(lowest, highest);
    const LevelAxis axis(height - topMargin - bottomMargin, zoomY, scrollY, lowest, highest);
    const int lead = m_filtered ? NoiseFilter::leadPoints(m_fxd.pulseWidth, m_fxd.dataSpacing) : 0;

    // Every mark is drawn; a text only where it fits (the events' own texts before those of
    // the sections between them), clear of the marks, the cursor lines and the trace's line.
    const QRect area(leftMargin, topMargin, width - leftMargin, height - topMargin - bottomMargin);
    LabelPlacement labels(area);
    if (columns)
        labels.setTrace(leftMargin, traceSpans(*columns, area.width(), area.top(), area.bottom()));
    for (const double position : m_labelKeepOut) {
        const double x = std::round(pixelsPerPoint * position) - scrollX + leftMargin;
        if (x >= area.left() - 16 && x <= area.right() + 16) // a line far outside keeps nothing out
            keepOutCursor(labels, int(x), height);
    }
    QVector<QPoint> marks(count);
    for (int i = 0; i < count; ++i) {
        const double point = TraceUnits::roundHalfAway(eventTimeToPoint(m_events.at(i).time));
        const int x = TraceUnits::pointToScreenX(point, scrollX, pixelsPerPoint);
        const int y = m_displayed.isEmpty() ? axis.y(0.0)
                                            : axis.ofSample(TraceColumns::markSample(
                                                  m_displayed.constData(), m_displayed.size(), point, lead));
        marks[i] = QPoint(x, y);
        // The mark's stem and foot, drawn with a pen 2 px wide.
        labels.addObstacle(QRect(x - 6, y - 11, 13, 23));
    }
    const auto draw = [&](const PlotLabel &label) {
        if (const auto placed = drawLabel(painter, labels, label))
            m_drawnLabels.append({placed->box, placed->onBackground});
    };

    QVector<PlotLabel> sectionLabels;
    int previousX = 0;
    int previousY = 0;
    for (int i = 0; i < count; ++i) {
        const KeyEvent &event = m_events.at(i);
        const int x = marks.at(i).x();
        const int y = marks.at(i).y();
        // The event's own distance from the start of the fibre, in whole data points.
        const double distancePoints = TraceUnits::roundHalfAway(timeToPoint(event.time));

        const QPixmap icon(myutils::eventIconPath(event.code, event.loss));
        if (!icon.isNull())
            painter.drawPixmap(QRect(x - 8, height - 30, 16, 16), icon);
        if (i == selectedEvent)
            painter.drawRect(QRect(QPoint(x - 8, height - 30), QPoint(x + 7, height - 15)));

        painter.drawLine(x, y + 10, x, y - 10);
        painter.drawLine(x - 5, y + 10, x + 5, y + 10);
        const QString loss = QStringLiteral("%1 %2").arg(shortNumber(event.loss / 1000.0), tr("dB"));
        const QString distance =
            QStringLiteral("%1 %2").arg(shortNumber(pointToDistance(distancePoints, 3)), tr("m"));
        draw({x, {{y + 25, loss}, {y + 40, distance}}});
        if (i > 0) {
            // The section's slope is stored with its sign in the 16-bit field.
            const qint16 attenuation = static_cast<qint16>(event.attenuation);
            const QString slope = QStringLiteral("%1 %2").arg(shortNumber(attenuation / 1000.0), tr("dB/km"));
            sectionLabels.append({(previousX + x) / 2, {{qMin(previousY, y) - 15, slope}}});
        }
        previousX = x;
        previousY = y;
    }
    for (const PlotLabel &label : qAsConst(sectionLabels))
        draw(label);
    painter.setClipping(false);
}

void Sorfile::drawThumbnail(QPaintDevice *device, int height, int width, double scale, double minDb,
                            double maxDb) const
{
    if (!device || width <= 0 || height <= 0)
        return;
    const int n = m_displayed.size();
    double pixelsPerPoint = n > 0 ? double(width) / n : 0.0;
    if (scale != -1.0)
        pixelsPerPoint *= scale;
    TraceColumns::effectiveLevelRange(minDb, maxDb);
    TraceColumnList columns;
    TraceColumns::thumbnailColumns(m_displayed.constData(), n, pixelsPerPoint,
                                   LevelAxis(height, 1.0, 0, minDb, maxDb), width, columns);
    QPainter painter(device);
    drawColumns(painter, columns, width, height, 0, 0, 0);
}
