#pragma once

#include "support/ScriptedDialogs.h"
#include "support/TempSettingsHome.h"

// What a test of the program's windows runs in: the per-user folders in a fresh temporary
// folder and scripted dialogs, both for the life of the object, and the program's resources
// (icons, pictures) registered. The dialogs go before the folders do.
class WindowTestEnvironment
{
public:
    WindowTestEnvironment();
    WindowTestEnvironment(const WindowTestEnvironment &) = delete;
    WindowTestEnvironment &operator=(const WindowTestEnvironment &) = delete;

    TempSettingsHome home;
    ScriptedDialogs dialogs;
};
