#pragma once

// How the main window opens the print and batch windows. GUI thread only; owned by the main
// window. The windows it opens are top-level and own themselves.
class PrintWindows
{
public:
    virtual ~PrintWindows() = default;

    /// False when the program has no print or batch windows; the main window then keeps
    /// Print, Batch print and Batch autoanalysis disabled.
    virtual bool isAvailable() const = 0;

    /// Opens a batch window, not modal: batch printing, or batch autoanalysis when autoanalysis is set.
    virtual void showBatchWindow(bool autoanalysis) = 0;
};
