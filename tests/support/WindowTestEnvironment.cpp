#include "support/WindowTestEnvironment.h"

#include "app/ResourceBundle.h"

WindowTestEnvironment::WindowTestEnvironment()
{
    // Registering adds the resources again each time; once a process is enough.
    static const bool registered = [] {
        ResourceBundle::registerAll();
        return true;
    }();
    Q_UNUSED(registered);
}
