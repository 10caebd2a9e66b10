// The arithmetic of the columns is in TraceColumns, the placing of labels in LabelPlacement;
// this file only draws.
#include "plotting/SorTracePainter.h"

#include "document/EventValueText.h"
#include "document/LabelPlacement.h"
#include "document/NoiseFilter.h"
#include "document/PlotArea.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "document/myutils.h"
#include "plotting/PlotFont.h"
#include "plotting/PlotGrid.h"
#include "plotting/TraceStroke.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

constexpr int left = PlotArea::leftMargin;
constexpr int top = PlotArea::topMargin;
constexpr int bottom = PlotArea::bottomMargin;
using TraceColumns::LevelAxis;

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("Sorfile", text);
}

/// "value unit", or the value alone when it is not set ("---").
QString withUnit(const QString &value, const QString &unit)
{
    return value == QLatin1String("---") ? value : QStringLiteral("%1 %2").arg(value, unit);
}

/// Draws text with its horizontal centre at x and its baseline at y.
void drawCentred(QPainter &painter, QPoint at, const QString &text)
{
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText(QPoint(at.x() - textWidth / 2, at.y()), text);
}

/// A text of one or more lines centred on x, each line at its own baseline, and the point of
/// the plot it names (drawn only while that lies in view).
struct PlotLabel {
    struct Line {
        int baseline;
        QString text;
    };
    int x;
    QVector<Line> lines;
    QPoint mark;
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

/// Places the labels in order and draws each where the placement rule lets it go, with all its
/// lines, or not at all; a label that has to lie over the trace gets a light background to be
/// read on. Returns the boxes drawn.
QVector<DrawnLabel> drawLabels(QPainter &painter, LabelPlacement &placement, const QVector<PlotLabel> &labels)
{
    QVector<LabelPlacement::Label> wanted;
    QVector<QRect> boxes;
    for (const PlotLabel &label : labels) {
        boxes.append(boxOf(painter.fontMetrics(), label));
        wanted.append({placesOf(boxes.last(), label.x), label.mark});
    }
    const QVector<std::optional<LabelPlacement::Placed>> placed = placement.placeAll(wanted);
    QVector<DrawnLabel> drawn;
    for (int i = 0; i < labels.size(); ++i) {
        if (!placed.at(i))
            continue;
        const LabelPlacement::Placed &at = *placed.at(i);
        if (at.onBackground)
            painter.fillRect(at.box.adjusted(-1, -1, 1, 1), QColor(255, 255, 255, 225));
        const QPoint shift = at.box.topLeft() - boxes.at(i).topLeft();
        for (const PlotLabel::Line &line : labels.at(i).lines)
            drawCentred(painter, QPoint(labels.at(i).x + shift.x(), line.baseline + shift.y()), line.text);
        QStringList texts;
        for (const PlotLabel::Line &line : labels.at(i).lines)
            texts << line.text;
        drawn.append({at.box, at.onBackground, texts});
    }
    return drawn;
}

/// The rows each drawn column of the trace covers, as TraceStroke draws them.
QVector<LabelPlacement::Span> traceSpans(const TraceColumnList &columns, const QRect &area)
{
    QVector<LabelPlacement::Span> spans;
    const int shown = qMin(area.width(), columns.size());
    spans.reserve(shown);
    for (int i = 0; i < shown; ++i) {
        const TraceColumn &c = columns.at(i);
        if (TraceColumns::isEmpty(c)) {
            spans.append({1, 0});
            continue;
        }
        spans.append({qMax(qMin(c.y1, c.y2), area.top()), qMin(qMax(c.y1, c.y2), area.bottom())});
    }
    return spans;
}

/// What a cursor line covers: the line itself and its letter's picture at the top.
void keepOutCursor(LabelPlacement &placement, int x, int height)
{
    placement.addObstacle(QRect(x - 1, top, 3, height - top - bottom));
    placement.addObstacle(QRect(x - 15, top, 31, 35));
}

bool usable(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

SorTracePainter::SorTracePainter(const Sorfile &trace, const TracePlotParams &params)
    : m_trace(trace), m_params(params)
{
}

SorTracePainter::Result SorTracePainter::paint(QPainter &painter, const Sorfile &trace,
                                               const TracePlotParams &params)
{
    return SorTracePainter(trace, params).paint(painter);
}

SorTracePainter::Result SorTracePainter::paint(QPainter &painter) const
{
    Result result;
    const int plotWidth = m_params.width() - left;
    const int plotHeight = m_params.height() - top - bottom;
    if (plotWidth < PlotArea::smallestPlot || plotHeight < PlotArea::smallestPlot)
        return result;
    double pixelsPerPoint = 0.0;
    const TraceColumnList columns = traceColumns(pixelsPerPoint);
    if (usable(pixelsPerPoint))
        result.pixelsPerPoint = pixelsPerPoint;
    const bool reference = !m_params.further;
    if (reference)
        drawGrids(painter);
    drawCurve(painter, columns);
    if (reference && m_params.events)
        result.labels = drawEvents(painter, result.pixelsPerPoint.value_or(0.0), &columns);
    return result;
}

void SorTracePainter::drawGrids(QPainter &painter) const
{
    PlotGrid::drawDistanceGrid(painter, m_params,
                               {m_trace.pointToDistance(m_trace.displayedPoints().size()),
                                m_trace.pointToDistance(m_trace.fibreStart().point())});
    PlotGrid::drawLevelGrid(painter, m_params, {m_trace.minLevel(), m_trace.maxLevel()});
}

void SorTracePainter::drawCurve(QPainter &painter, const TraceColumnList &columns) const
{
    const int plotWidth = m_params.width() - left;
    const int plotHeight = m_params.height() - top - bottom;
    TraceStroke::draw(painter, columns, {QRect(left, top, plotWidth, plotHeight), 0, m_params.colour});
}

int SorTracePainter::originShift(double pixelsPerPoint) const
{
    // A further trace's fibre start goes where the reference's lies: each counts its
    // distances from its own start, whatever launch cable lies before it.
    const double metresPerPoint = m_trace.pointToDistance(1.0);
    if (!m_params.further || !usable(metresPerPoint) || !usable(pixelsPerPoint))
        return 0;
    const double ownOrigin = m_trace.pointToDistance(m_trace.fibreStart().point());
    const double shift = (ownOrigin - m_params.further->originMetres) / metresPerPoint * pixelsPerPoint;
    const double limit = std::numeric_limits<int>::max() / 4;
    return std::isfinite(shift) ? int(TraceUnits::roundHalfAway(std::clamp(shift, -limit, limit))) : 0;
}

TraceColumnList SorTracePainter::traceColumns(double &pixelsPerPoint) const
{
    double lowest = m_params.further ? m_params.further->minLevel : m_trace.minLevel();
    double highest = m_params.further ? m_params.further->maxLevel : m_trace.maxLevel();
    TraceColumns::effectiveLevelRange(lowest, highest);

    // The samples themselves bound the walk, whatever count a file claimed.
    const TracePoints &samples = m_trace.displayedPoints();
    const int n = samples.size();
    const int plotWidth = m_params.width() - left;
    pixelsPerPoint = n > 0 ? plotWidth * m_params.x.zoom / n : 0.0;
    if (m_params.further)
        pixelsPerPoint *= m_params.further->lengthRatio;

    TraceColumnList columns;
    TraceColumns::plotColumns(
        samples.constData(), n, pixelsPerPoint, m_params.x.scroll + originShift(pixelsPerPoint),
        LevelAxis(m_params.height() - top - bottom, m_params.y.zoom, m_params.y.scroll, lowest, highest),
        plotWidth, columns);
    return columns;
}

QVector<DrawnLabel> SorTracePainter::drawEvents(QPainter &painter, double pixelsPerPoint,
                                                const TraceColumnList *columns) const
{
    const KeyEventList &events = m_trace.keyEvents();
    const int count = qMin(m_trace.eventCount(), events.size());
    if (count <= 0)
        return {};
    const int width = m_params.width();
    const int height = m_params.height();
    const int scrollX = m_params.x.scroll;
    painter.setClipRect(QRect(QPoint(0, top), QPoint(width - 1, height + 49)));
    painter.setPen(QPen(QColor(0, 0, 255), 2));
    painter.setFont(PlotFont::of(m_params.eventFontSize(), true));

    // The same level axis as the trace's columns, so that the marks sit on the curve.
    double lowest = m_trace.minLevel();
    double highest = m_trace.maxLevel();
    TraceColumns::effectiveLevelRange(lowest, highest);
    const LevelAxis axis(height - top - bottom, m_params.y.zoom, m_params.y.scroll, lowest, highest);
    const TracePoints &samples = m_trace.displayedPoints();
    const int lead =
        m_trace.isFiltered() ? NoiseFilter::leadPoints(m_trace.pulseWidth(), m_trace.dataSpacing()) : 0;

    // Every mark is drawn; a text only where it fits (the events' own texts before those of
    // the sections between them), clear of the marks, the cursor lines and the trace's line.
    const QRect area(left, top, width - left, height - top - bottom);
    LabelPlacement labels(area);
    if (columns)
        labels.setTrace(left, traceSpans(*columns, area));
    for (const double position : m_params.labelKeepOut) {
        const double x = std::round(pixelsPerPoint * position) - scrollX + left;
        if (x >= area.left() - 16 && x <= area.right() + 16) // a line far outside keeps nothing out
            keepOutCursor(labels, int(x), height);
    }
    QVector<QPoint> marks(count);
    for (int i = 0; i < count; ++i) {
        const double point = TraceUnits::roundHalfAway(m_trace.eventTimeToPoint(events.at(i).time));
        const int x = TraceUnits::pointToScreenX(point, scrollX, pixelsPerPoint);
        const int y =
            samples.isEmpty()
                ? axis.y(0.0)
                : axis.ofSample(TraceColumns::markSample(samples.constData(), samples.size(), point, lead));
        marks[i] = QPoint(x, y);
        // The mark's stem and foot, drawn with a pen 2 px wide.
        labels.addObstacle(QRect(x - 6, y - 11, 13, 23));
    }
    QVector<PlotLabel> eventLabels;
    QVector<PlotLabel> sectionLabels;
    int previousX = 0;
    int previousY = 0;
    for (int i = 0; i < count; ++i) {
        const KeyEvent &event = events.at(i);
        const int x = marks.at(i).x();
        const int y = marks.at(i).y();

        const QPixmap icon(myutils::eventIconPath(event.code, event.loss));
        if (!icon.isNull())
            painter.drawPixmap(QRect(x - 8, height - 30, 16, 16), icon);
        if (m_params.selected && i == *m_params.selected)
            painter.drawRect(QRect(QPoint(x - 8, height - 30), QPoint(x + 7, height - 15)));

        painter.drawLine(x, y + 10, x, y - 10);
        painter.drawLine(x - 5, y + 10, x + 5, y + 10);
        const QString loss = withUnit(EventValueText::loss(event.loss), tr("dB"));
        // The distance from the start of the fibre, with the digits the event table shows.
        const QString distance =
            QStringLiteral("%1 %2").arg(EventValueText::metres(m_trace.timeToDistance(event.time)), tr("m"));
        eventLabels.append({x, {{y + 25, loss}, {y + 40, distance}}, marks.at(i)});
        if (i > 0) {
            const QString slope = withUnit(EventValueText::attenuation(event.attenuation), tr("dB/km"));
            const int higher = qMin(previousY, y);
            sectionLabels.append(
                {(previousX + x) / 2, {{higher - 15, slope}}, QPoint((previousX + x) / 2, higher)});
        }
        previousX = x;
        previousY = y;
    }
    // The events' own texts first, then those of the sections between them.
    QVector<DrawnLabel> drawn = drawLabels(painter, labels, eventLabels);
    drawn += drawLabels(painter, labels, sectionLabels);
    painter.setClipping(false);
    return drawn;
}

void SorTracePainter::drawThumbnail(QPainter &painter, const Sorfile &trace, const TraceMapParams &map)
{
    const int width = map.size.width();
    const int height = map.size.height();
    if (width <= 0 || height <= 0)
        return;
    const TracePoints &samples = trace.displayedPoints();
    const int n = samples.size();
    const double pixelsPerPoint = n > 0 ? double(width) / n : 0.0;
    double minLevel = trace.minLevel();
    double maxLevel = trace.maxLevel();
    TraceColumns::effectiveLevelRange(minLevel, maxLevel);
    TraceColumnList columns;
    TraceColumns::thumbnailColumns(samples.constData(), n, pixelsPerPoint,
                                   LevelAxis(height, 1.0, 0, minLevel, maxLevel), width, columns);
    TraceStroke::draw(painter, columns, {QRect(0, 0, width, height), 0, map.colour});
}
