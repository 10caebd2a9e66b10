/*
 * Decides where each text of a plot may be drawn. Candidate boxes are first brought inside the
 * plot area, then tested against the labels already accepted, the obstacles and the trace's pixel
 * columns. Accepted boxes collect in one list shared by place() and placeNear(), so the order of
 * calls decides which label wins. Obstacles and trace must be set before placeNear() or
 * placeAll(), which read them; place() looks at labels only.
 */
#include "document/LabelPlacement.h"

std::optional<QRect> LabelPlacement::fitted(const QRect &box, int anchorX) const
{
    if (box.isEmpty() || anchorX < m_area.left() || anchorX > m_area.right())
        return std::nullopt;
    // A box is shifted sideways only, so it must already fit vertically. The width test ensures
    // that pulling one side in cannot push the other out: in an area of columns 30 to 129, a box
    // over 20 to 59 with its anchor at 40 moves to 30 to 69.
    if (box.top() < m_area.top() || box.bottom() > m_area.bottom() || box.width() > m_area.width())
        return std::nullopt;
    QRect moved = box;
    if (moved.left() < m_area.left())
        moved.moveLeft(m_area.left());
    else if (moved.right() > m_area.right())
        moved.moveRight(m_area.right());
    return moved;
}

std::optional<QRect> LabelPlacement::place(const QRect &box, int anchorX)
{
    const std::optional<QRect> moved = fitted(box, anchorX);
    if (!moved || collides(*moved))
        return std::nullopt;
    m_placed.append(*moved);
    return moved;
}

void LabelPlacement::addObstacle(const QRect &box)
{
    if (!box.isEmpty())
        m_obstacles.append(box);
}

void LabelPlacement::setTrace(int firstX, const QVector<Span> &spans)
{
    m_traceFirstX = firstX;
    m_trace = spans;
}

std::optional<LabelPlacement::Placed> LabelPlacement::placeNear(const Label &label,
                                                                const QVector<QRect> &ahead)
{
    // A label whose own place another label holds is left out, as place() leaves it: moving it
    // would only stack the texts of close events; zooming in makes room for it. Nor does a
    // label stand in view for a mark that is not.
    const QVector<QRect> &candidates = label.places;
    if (candidates.isEmpty() || !m_area.contains(label.mark))
        return std::nullopt;
    const int anchorX = label.mark.x();
    // Only placed labels rule the whole label out here. An own place blocked by an obstacle or by
    // the trace still lets the loop try the other candidates.
    if (const std::optional<QRect> own = fitted(candidates.first(), anchorX); own && collides(*own))
        return std::nullopt;
    std::optional<QRect> overTrace;
    for (int i = 0; i < candidates.size(); ++i) {
        const std::optional<QRect> moved = fitted(candidates.at(i), anchorX);
        if (!moved || collides(*moved) || coversObstacle(*moved))
            continue;
        // The own place (i == 0) is exempt from ahead, so an earlier label keeps it even where a
        // later label's own place overlaps.
        if (i > 0 && collides(*moved, ahead))
            continue;
        if (!crossesTrace(*moved)) {
            m_placed.append(*moved);
            return Placed{*moved, false};
        }
        if (!overTrace)
            overTrace = moved;
    }
    if (!overTrace)
        return std::nullopt;
    m_placed.append(*overTrace);
    return Placed{*overTrace, true};
}

QVector<std::optional<LabelPlacement::Placed>> LabelPlacement::placeAll(const QVector<Label> &labels)
{
    QVector<QRect> ownPlaces;
    for (const Label &label : labels) {
        const std::optional<QRect> own = label.places.isEmpty() || !m_area.contains(label.mark)
                                             ? std::nullopt
                                             : fitted(label.places.first(), label.mark.x());
        // A label without a usable own place gets a null rectangle, which intersects nothing and
        // keeps the indices in step with labels.
        ownPlaces.append(own.value_or(QRect()));
    }
    QVector<std::optional<Placed>> placed;
    placed.reserve(labels.size());
    for (int i = 0; i < labels.size(); ++i)
        placed.append(placeNear(labels.at(i), ownPlaces.mid(i + 1)));
    return placed;
}

bool LabelPlacement::collides(const QRect &box) const
{
    return collides(box, m_placed);
}

bool LabelPlacement::collides(const QRect &box, const QVector<QRect> &others)
{
    // Widening one box is enough for the gap: a box over columns 10 to 29 is tested as 6 to 33, so
    // a neighbour on the same rows may start at 34. Rows are not widened, so stacked labels may
    // touch.
    const QRect widened = box.adjusted(-gap, 0, gap, 0);
    for (const QRect &other : others) {
        if (widened.intersects(other))
            return true;
    }
    return false;
}

bool LabelPlacement::coversObstacle(const QRect &box) const
{
    for (const QRect &obstacle : m_obstacles) {
        if (box.intersects(obstacle))
            return true;
    }
    return false;
}

bool LabelPlacement::crossesTrace(const QRect &box) const
{
    const QRect kept = box.adjusted(-traceGap, -traceGap, traceGap, traceGap);
    // Columns become indices into m_trace, clamped to its ends. With the first column at 30, a box
    // starting at 50 is widened to 49 and starts at index 19.
    const int first = qMax(kept.left() - m_traceFirstX, 0);
    const int last = qMin(kept.right() - m_traceFirstX, int(m_trace.size()) - 1);
    for (int i = first; i <= last; ++i) {
        const Span &span = m_trace.at(i);
        if (span.top <= span.bottom && span.top <= kept.bottom() && span.bottom >= kept.top())
            return true;
    }
    return false;
}
