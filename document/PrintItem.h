#pragma once

#include "document/CursorReadoutTexts.h"

#include <QList>

// The view of one trace window as the print window lays it out: zoom, scroll, cursors and
// grid, filled by the trace windows. Plain value.
struct PrintItem {
    double zoomX = 1;   ///< horizontal zoom factor of the plot, 1 = whole trace
    double zoomY = 1;   ///< vertical zoom factor
    double scrollX = 0; ///< horizontal scroll offset, fraction of the plot width
    double scrollY = 0; ///< vertical scroll offset, fraction of the plot height
    double cursorA = 0; ///< cursor A as the trace window keeps it (data-point position)
    double cursorB = 0; ///< cursor B, same unit
    bool grid = true;   ///< the window shows its grid (the report takes the Grid option instead)
    /// The cursors' read-outs on each trace handed to the report with this view, in the same
    /// order (its cursor information items); a trace without an entry shows "---".
    QList<CursorReadoutTexts> readouts;
};
