#pragma once

#include <QString>

// The read-outs of a trace window's cursors that a trace document shows among its information
// items (printed reports). The trace window implements it and hands itself to the documents it
// shows; a document without one (batch work, tests) shows "---" for these items.
// GUI thread only; the window outlives the documents it owns.
class CursorReadouts
{
public:
    virtual ~CursorReadouts() = default;

    /// Distance and level at cursor A (isA) or cursor B.
    virtual QString cursorText(bool isA) const = 0;
    /// Two-point loss between the cursors and their distance apart.
    virtual QString lossText() const = 0;
    /// Attenuation of the straight line fitted between the cursors.
    virtual QString lsaText() const = 0;
    /// Return loss between the cursors.
    virtual QString orlText() const = 0;
};
