#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>

#include <optional>

// Which labels of a plot are drawn, so that close events do not smear their texts into one
// another. A label is drawn only where it lies wholly inside the plot area and overlaps no label
// placed before it (nor comes closer to one than a small gap side by side); otherwise it is left
// out, and zooming in makes room for it. A label whose anchor (the x it is centred on) lies in
// the area but that would cross the area's left or right edge moves sideways just enough to lie
// inside, so that an event at the start of the trace keeps its texts. The trace windows and the
// report pages paint through the same code, so both follow this rule.
//
// placeNear also keeps a label clear of what else the plot shows: the marks of events and the
// cursor lines (obstacles), and the pixels of the trace's line. It tries the label's places in
// the order given (its own place first, then above and below); where every place in the plot
// crosses the trace (over the noise) the first one clear of labels and obstacles is taken, and
// the label is drawn on a light background there. A label stands only while the point it names
// (its mark) lies in the plot, and one moved off its own place keeps clear of the own places of
// the labels after it: an event's own texts win over a neighbour's moved ones. Pure; any thread.
class LabelPlacement
{
public:
    static constexpr int gap = 4;      ///< px kept free between two labels side by side
    static constexpr int traceGap = 1; ///< px kept free between a label and the trace's line

    /// A label's box as placed, and whether it lies over the trace (drawn on a background).
    struct Placed {
        QRect box;
        bool onBackground = false;
    };

    /// The drawn pixels of the trace in one column: rows top to bottom inclusive.
    struct Span {
        int top;
        int bottom;
    };

    explicit LabelPlacement(const QRect &area) : m_area(area) {}

    /// Places a label whose box is centred on anchorX. Returns the box where it is to be drawn
    /// (moved sideways when it crossed a side edge), which no later label may overlap; nothing
    /// when the label is left out. Only labels are avoided.
    std::optional<QRect> place(const QRect &box, int anchorX);

    /// Something no label may cover: an event's mark, a cursor line with its image.
    void addObstacle(const QRect &box);
    /// The trace's line: spans[i] is what column firstX + i shows; an empty span (top > bottom)
    /// shows nothing.
    void setTrace(int firstX, const QVector<Span> &spans);

    /// A label to place near its mark: its candidate boxes, each centred on the mark's x, its
    /// own place first.
    struct Label {
        QVector<QRect> places;
        QPoint mark;
    };

    /// Places a label at the first of its candidate boxes that crosses no label, obstacle or
    /// the trace; else at the first that crosses only the trace, on a background; else nothing.
    /// A label whose own place another label holds, or whose mark lies outside the plot, is
    /// left out. A moved label keeps clear of the boxes in ahead (the own places of labels
    /// still to come).
    std::optional<Placed> placeNear(const Label &label, const QVector<QRect> &ahead = {});
    /// Places the labels in order, each moved one clear of the own places of those after it.
    QVector<std::optional<Placed>> placeAll(const QVector<Label> &labels);

    const QVector<QRect> &placed() const { return m_placed; }
    const QVector<QRect> &obstacles() const { return m_obstacles; }

private:
    std::optional<QRect> fitted(const QRect &box, int anchorX) const;
    bool collides(const QRect &box) const;
    static bool collides(const QRect &box, const QVector<QRect> &others);
    bool coversObstacle(const QRect &box) const;
    bool crossesTrace(const QRect &box) const;

    QRect m_area;
    QVector<QRect> m_placed;
    QVector<QRect> m_obstacles;
    int m_traceFirstX = 0;
    QVector<Span> m_trace;
};
