#pragma once

#include <QList>

class PrintQueue;
class TraceDocument;
struct PrintItem;

// How the main window opens the print and batch windows. GUI thread only; owned by the main
// window. The windows it opens are top-level and own themselves; they close with the main
// window (closeAll).
class PrintWindows
{
public:
    virtual ~PrintWindows() = default;

    /// False when the program has no print window; the main window then keeps Print disabled
    /// and quick print does nothing.
    virtual bool isAvailable() const = 0;

    /// False when the program has no batch window; Batch print and Batch autoanalysis stay disabled.
    virtual bool hasBatchWindow() const = 0;

    /// Opens a print window, application-modal, for the windows given (active window first).
    virtual void showPrintWindow(const PrintQueue &windows) = 0;

    /// Prints one window's quick-print page on the default printer, without showing anything.
    virtual void quickPrint(const QList<TraceDocument *> &traces, const PrintItem &view) = 0;

    /// Opens a batch window, not modal: batch printing, or batch autoanalysis when autoanalysis is set.
    virtual void showBatchWindow(bool autoanalysis) = 0;

    /// True while a window opened here is busy: a print goes out (quick print included), or a
    /// batch runs. Closing it now would stop that work.
    virtual bool isBusy() const = 0;

    /// Closes every window opened here that is still open (the print windows of batch prints
    /// among them); a busy one stops its work and shows nothing more.
    virtual void closeAll() = 0;
};
