#include "document/LabelPlacement.h"

std::optional<QRect> LabelPlacement::place(const QRect &box, int anchorX)
{
    if (box.isEmpty() || anchorX < m_area.left() || anchorX > m_area.right())
        return std::nullopt;
    if (box.top() < m_area.top() || box.bottom() > m_area.bottom() || box.width() > m_area.width())
        return std::nullopt;
    QRect moved = box;
    if (moved.left() < m_area.left())
        moved.moveLeft(m_area.left());
    else if (moved.right() > m_area.right())
        moved.moveRight(m_area.right());
    if (collides(moved))
        return std::nullopt;
    m_placed.append(moved);
    return moved;
}

bool LabelPlacement::collides(const QRect &box) const
{
    const QRect widened = box.adjusted(-gap, 0, gap, 0);
    for (const QRect &other : m_placed) {
        if (widened.intersects(other))
            return true;
    }
    return false;
}
