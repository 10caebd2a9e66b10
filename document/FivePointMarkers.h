#pragma once

#include <optional>

// The five markers of the five-point mode and their rules, free of widgets: which marker a press
// takes and how far each may be dragged. Positions are data points of the active trace; the
// markers keep leftStart <= leftEnd <= centre <= rightStart <= rightEnd, every one inside the
// trace. Pure functions; any thread.
namespace FivePointMarkers
{

/// Least distance, in data points, between the start and the end of a fitted section.
constexpr double minSection = 5.0;

struct Markers {
    double centre = 0;     ///< marker 0, the splice point
    double leftStart = 0;  ///< marker 3
    double leftEnd = 0;    ///< marker 4
    double rightStart = 0; ///< marker 5
    double rightEnd = 0;   ///< marker 6

    bool operator==(const Markers &o) const
    {
        return centre == o.centre && leftStart == o.leftStart && leftEnd == o.leftEnd &&
               rightStart == o.rightStart && rightEnd == o.rightEnd;
    }
    bool operator!=(const Markers &o) const { return !(*this == o); }
};

/// The marker (0, 3, 4, 5 or 6) that a press at panel x takes, given the panel x of markers 0, 3,
/// 4, 5 and 6. Between two markers the nearer one wins; a press exactly half-way takes the one on
/// the right, except between markers 3 and 4, where it takes 3.
int pick(int x, int centre, int leftStart, int leftEnd, int rightStart, int rightEnd);

// Where a dragged marker comes to rest: wanted is the position under the mouse, lastPoint the
// trace's last data point. Each rule keeps the marker inside 0 .. lastPoint, whatever its
// neighbours.

/// Marker 3: at least 0 and at least minSection before marker 4.
double limitLeftStart(double wanted, const Markers &m, double lastPoint);
/// Marker 4: at least minSection after marker 3, but never beyond marker 0.
double limitLeftEnd(double wanted, const Markers &m, double lastPoint);
/// Marker 5: never before marker 0, and at least minSection before marker 6.
double limitRightStart(double wanted, const Markers &m, double lastPoint);
/// Marker 6: at most lastPoint and at least minSection after marker 5.
double limitRightEnd(double wanted, const Markers &m, double lastPoint);

/// The markers after the mouse has moved `marker` (MarkerId 0 or 3 to 6) by `delta` points from
/// where they stood when it was pressed (atPress): the centre takes both sections with it, and only
/// while they all stay inside the trace (empty otherwise); a section's end keeps the rules above.
/// Each move counts from the press, so the markers follow the mouse's own travel and no more.
std::optional<Markers> dragged(const Markers &atPress, int marker, double delta, double lastPoint);

/// Brings markers placed from elsewhere (plot pixels, event defaults) inside 0 .. lastPoint and
/// into their order.
void keepInside(Markers &m, double lastPoint);

} // namespace FivePointMarkers
