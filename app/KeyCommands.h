#pragma once

#include <Qt>

// The main window's keyboard commands: what a key press with its modifiers asks for. The main
// window's actions have no shortcuts; every key goes through this table. Pure, any thread.
class KeyCommands
{
public:
    enum class Command {
        None,
        ServiceCommand,   ///< Ctrl+Alt+Shift+B: a service command to the connected USB instrument
        Open,             ///< Ctrl+O
        Save,             ///< Ctrl+S
        SaveAs,           ///< Ctrl+Shift+S
        StartMeasurement, ///< Return (main keyboard): start or stop a measurement
        QuickPrint,       ///< Space
        QuickSave,        ///< S
        ZoomInY,          ///< Q
        ZoomOutY,         ///< A
        ZoomOutX,         ///< Z
        ZoomInX,          ///< X
        CancelZoom,       ///< C
    };

    struct Decision {
        Command command = Command::None;
        /// The key also goes to the active trace window's own key handling (plain keys only).
        bool passToWindow = false;
    };

    /// The command of a key with exactly the modifiers held (the keypad flag counts as one).
    static Decision decide(int key, Qt::KeyboardModifiers modifiers);
};
