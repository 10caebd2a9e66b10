#pragma once

// Where a report table is drawn: the bottom of the room it may take, its width, the y at which a
// table starts on a fresh page (to tell a table that never fits from one that goes on the next
// page), and the line height as a multiple of the font's height. Plain value.
struct ReportTablePage {
    int bottom = 0;  ///< px
    int width = 0;   ///< px
    int pageTop = 0; ///< px
    double lineFactor = 1.2;
};
