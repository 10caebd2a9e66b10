#pragma once

// What a trace window offers the main window's commands: the main window asks these instead of
// asking which kind of window it is. Plain value, GUI thread.
struct TraceWindowCapabilities {
    bool addsTraces = true;       ///< further .sor traces join it, and Close trace takes one
    bool measures = true;         ///< a measurement can go into it; quick save and print of it
    bool hasEvents = true;        ///< the event table and the automatic analysis
    bool hasParameters = true;    ///< the parameters window of its active trace
    bool calculationModes = true; ///< the calculation modes of the Mode menu
    bool filter = true;           ///< the display filter of its traces
    bool switchableGrid = true;   ///< the grid can be hidden
    /// Closed for exit through ChildWindow::closeForExit: the save questions over its traces
    /// offer Yes to all and No to all.
    bool exitQuestions = true;

    /// A window that offers none of these (the older-format window).
    static constexpr TraceWindowCapabilities none()
    {
        return {false, false, false, false, false, false, false, false};
    }
};
