/*
 * Turns the kind and flags of the active trace window into states for the main window's actions.
 * forWindow picks one of three rule sets, and each fills a fresh ActionStates through small
 * helpers, with nothing kept between calls. A helper sets only the fields it is about and leaves
 * the others without a value, so what one rule set hides another must explicitly show again.
 */
#include "app/ActionStates.h"

namespace
{

ActionState enabled(bool on)
{
    ActionState s;
    s.enabled = on;
    return s;
}

ActionState enabledChecked(bool on, bool checked)
{
    ActionState s = enabled(on);
    s.checked = checked;
    return s;
}

// Leaves enabled and checked without a value, so showing or hiding a command does not disturb
// either.
ActionState visible(bool shown)
{
    ActionState s;
    s.visible = shown;
    return s;
}

void setZoom(ActionStates &a, const ZoomActionStates &zoom, bool armed)
{
    a.zoomInX = enabled(zoom.zoomInX);
    a.zoomOutX = enabled(zoom.zoomOutX);
    a.zoomInY = enabled(zoom.zoomInY);
    a.zoomOutY = enabled(zoom.zoomOutY);
    a.areaZoom = enabledChecked(zoom.areaZoom, armed);
    a.cancelZoom = enabled(zoom.cancelZoom);
}

void setCalcModes(ActionStates &a, bool allowed, int calcMode)
{
    // At most one mode is checked: calcMode 2 gives true to calcModes[2] and an explicit false to
    // the other five, which clears an earlier mark.
    const auto checks = ActionStates::calcModeChecks(calcMode);
    for (int i = 0; i < ActionStates::calcModeCount; ++i)
        a.calcModes[i] = enabledChecked(allowed, checks[i]);
}

ActionStates noWindow()
{
    ActionStates a;
    for (ActionState *s : {&a.addTrace, &a.closeTrace, &a.closeWindow, &a.save, &a.saveAs, &a.print,
                           &a.previousFile, &a.nextFile, &a.parameters, &a.autoanalysis})
        *s = enabled(false);
    setZoom(a, ZoomActionStates{}, false);
    a.sidePanel = enabledChecked(false, true);
    a.grid = enabledChecked(false, true);
    setCalcModes(a, false, 0);
    a.eventTable = enabledChecked(false, false);
    // Needed after an older-format window, whose rules hide the event table and the filter;
    // enabledChecked alone would leave them hidden.
    a.eventTable.visible = true;
    a.filter = enabledChecked(false, false);
    a.filter.visible = true;
    a.cableMap = a.logScale = a.shortening = visible(false);
    return a;
}

// Measuring or editing events locks the commands that would write, print or re-analyse the
// traces; editing also locks the modes and the panels the editor works with.
ActionStates sorWindow(const TraceWindowFlags &w)
{
    const bool busy = w.measuring || w.editing;
    ActionStates a;
    // Strictly below the limit: at maxFileTraces the command is already disabled.
    a.addTrace = enabled(w.fileTraceCount < TraceWindowFlags::maxFileTraces);
    a.closeTrace = enabled(true);
    a.closeWindow = enabled(true);
    a.save = a.saveAs = enabled(!busy);
    a.print = enabled(!busy);
    a.previousFile = a.nextFile = enabled(true);
    a.parameters = enabled(true);
    setZoom(a, w.zoom, w.areaZoomArmed);
    a.sidePanel = enabledChecked(true, w.sidePanelVisible);
    a.grid = enabledChecked(true, w.gridShown);
    setCalcModes(a, !w.editing, w.calcMode);
    a.autoanalysis = enabled(!busy);
    a.eventTable = enabledChecked(!w.editing, w.eventPanelVisible);
    a.eventTable.visible = true;
    a.filter = enabledChecked(!w.editing, w.filterOn);
    a.filter.visible = true;
    a.cableMap = a.logScale = a.shortening = visible(false);
    return a;
}

// An older-format window has one trace of its own kind: no trace to add or close, no
// measurement parameters, grid, calculation modes or event search, and its own table and view.
ActionStates olderWindow(const TraceWindowFlags &w)
{
    ActionStates a;
    a.addTrace = a.closeTrace = a.parameters = a.autoanalysis = enabled(false);
    a.closeWindow = a.save = a.saveAs = a.print = enabled(true);
    a.previousFile = a.nextFile = enabled(true);
    setZoom(a, w.zoom, w.areaZoomArmed);
    a.sidePanel = enabledChecked(true, w.sidePanelVisible);
    a.grid = enabledChecked(false, false);
    // Disabled but not hidden, with mode 0 checked whatever w.calcMode holds.
    setCalcModes(a, false, 0);
    a.eventTable = a.filter = visible(false);
    a.cableMap = a.logScale = a.shortening = visible(true);
    return a;
}

} // namespace

ActionStates ActionStates::forWindow(const ActiveWindowState &state)
{
    switch (state.kind) {
    case ActiveWindowKind::Sor:
        return sorWindow(state.window);
    case ActiveWindowKind::Older:
        return olderWindow(state.window);
    case ActiveWindowKind::None:
        // Goes on to the return after the switch, which also serves a value outside the three
        // enumerators.
        break;
    }
    return noWindow();
}

std::array<bool, ActionStates::calcModeCount> ActionStates::calcModeChecks(int calcMode)
{
    std::array<bool, calcModeCount> checks{};
    // The test guards the array index: 5 marks the last item, while -1 or 6 leaves all six false.
    if (calcMode >= 0 && calcMode < calcModeCount)
        checks[calcMode] = true;
    return checks;
}
