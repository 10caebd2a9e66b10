#pragma once

#include <QRect>
#include <QStringList>

// A label drawn on a plot: its box in the paint area's pixels, whether it lies on a light
// background over the trace, and its lines of text from the top.
struct DrawnLabel {
    QRect box;
    bool onBackground = false;
    QStringList lines;
};
