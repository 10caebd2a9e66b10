#pragma once

#include <QRect>
#include <QVector>

#include <optional>

// Which labels of a plot are drawn, so that close events do not smear their texts into one
// another. A label is drawn only where it lies wholly inside the plot area and overlaps no label
// placed before it (nor comes closer to one than a small gap side by side); otherwise it is left
// out, and zooming in makes room for it. A label whose anchor (the x it is centred on) lies in
// the area but that would cross the area's left or right edge moves sideways just enough to lie
// inside, so that an event at the start of the trace keeps its texts. The trace windows and the
// report pages paint through the same code, so both follow this rule. Pure; any thread.
class LabelPlacement
{
public:
    static constexpr int gap = 4; ///< px kept free between two labels side by side

    explicit LabelPlacement(const QRect &area) : m_area(area) {}

    /// Places a label whose box is centred on anchorX. Returns the box where it is to be drawn
    /// (moved sideways when it crossed a side edge), which no later label may overlap; nothing
    /// when the label is left out.
    std::optional<QRect> place(const QRect &box, int anchorX);

    const QVector<QRect> &placed() const { return m_placed; }

private:
    bool collides(const QRect &box) const;

    QRect m_area;
    QVector<QRect> m_placed;
};
