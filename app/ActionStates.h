#pragma once

#include "windows/TraceWindowFlags.h"

#include <array>
#include <optional>

/// The kind of the active trace window, as far as the main window's actions care.
enum class ActiveWindowKind {
    None,  ///< no active trace window, or one that has not shown its first trace yet
    Sor,   ///< a window of .sor traces
    Older, ///< an older-format (.tzk) window
};

/// The input of the action-state rules: the kind of the active trace window and its flags.
struct ActiveWindowState {
    ActiveWindowKind kind = ActiveWindowKind::None;
    TraceWindowFlags window; ///< read only for a trace window
};

/// One action's state as the rules set it. A field without a value is left as it is.
struct ActionState {
    std::optional<bool> enabled;
    std::optional<bool> checked;
    std::optional<bool> visible;
};

/// The states of the main window's actions that follow the active trace window. Each field
/// covers the menu action and its tool-bar twin alike. Pure values, any thread.
struct ActionStates {
    static constexpr int calcModeCount = 6;

    ActionState addTrace, closeTrace, closeWindow, save, saveAs, print, previousFile, nextFile, parameters;
    ActionState zoomInX, zoomOutX, zoomInY, zoomOutY, areaZoom, cancelZoom; ///< areaZoom.checked: armed
    ActionState sidePanel, grid;
    std::array<ActionState, calcModeCount> calcModes;
    ActionState autoanalysis, eventTable, filter;
    ActionState cableMap, logScale, shortening; ///< their check marks belong to their own commands

    /// The rules for no trace window, a .sor window and an older-format window.
    static ActionStates forWindow(const ActiveWindowState &state);

    /// Check marks of the calculation modes: only the mode's own item; none for a mode outside 0..5.
    static std::array<bool, calcModeCount> calcModeChecks(int calcMode);
};
