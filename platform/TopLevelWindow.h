#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// How the program's secondary top-level windows (About, print, batch) appear: over the window
// they were opened from rather than at the corner of the screen. GUI thread only.
namespace TopLevelWindow
{

/// A rectangle of size centred on anchor and moved, as little as it takes, inside available
/// (its top-left corner stays inside when it is larger).
QRect centredRect(const QSize &size, const QRect &anchor, const QRect &available);

/// Moves window, before it is shown, to the centre of anchor's frame on anchor's screen (to the
/// centre of the primary screen when anchor is null or hidden), and makes it at least as large
/// as its contents need.
void centreOn(QWidget *window, const QWidget *anchor);

/// Escape (and the platform's cancel key) closes window while it, or a child of it, is active.
void closeOnEscape(QWidget *window);

} // namespace TopLevelWindow
