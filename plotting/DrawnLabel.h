#pragma once

#include <QRect>

// The box of a label drawn on a plot, in the paint area's pixels, and whether it lies on a
// light background over the trace.
struct DrawnLabel {
    QRect box;
    bool onBackground = false;
};
