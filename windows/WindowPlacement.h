#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a tool window (the device list, the calibration window) opens: beside the main window
// when the screen has room there, otherwise centred on it, and never over its menus and tool bar.
namespace WindowPlacement
{

/// Top-left of a window of `size`: right of `mainFrame`, else left of it, else centred on it
/// with its top not above `clientTop` (the top of the main window's work area); always kept
/// on `screen` as far as it fits.
QPoint besideOrCentred(const QSize &size, const QRect &mainFrame, int clientTop, const QRect &screen);

/// Moves the top-level `window` to besideOrCentred of `main` on `main`'s screen; `workArea` is
/// the main window's widget below its menus and tool bar.
void placeBeside(QWidget *window, const QWidget *main, const QWidget *workArea);

} // namespace WindowPlacement
