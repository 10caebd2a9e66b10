#pragma once

#include <QString>

class Sorfile;

// The read-outs of a trace window's cursors that a trace document shows among its information
// items (printed reports). The trace window implements it and hands itself to the documents it
// shows; a document without one (batch work, tests) shows "---" for these items. Each trace gets
// the read-outs of its own curve where the window's cursors cross it, so that the report page of
// a second trace does not show the active trace's levels.
// GUI thread only; the window outlives the documents it owns.
class CursorReadouts
{
public:
    virtual ~CursorReadouts() = default;

    /// Distance and level of trace at cursor A (isA) or cursor B.
    virtual QString cursorText(const Sorfile &trace, bool isA) const = 0;
    /// Two-point loss of trace between the cursors and their distance apart.
    virtual QString lossText(const Sorfile &trace) const = 0;
    /// Attenuation of the straight line fitted to trace between the cursors.
    virtual QString lsaText(const Sorfile &trace) const = 0;
    /// Return loss of trace between the cursors.
    virtual QString orlText(const Sorfile &trace) const = 0;
};
