/*
 * Hands out the installed replacement dialogs if there are some, else one of two function-local
 * statics, picked by a display test that each such request repeats.
 */
#include "platform/UserDialogs.h"

#include "platform/NonInteractiveDialogs.h"
#include "platform/WidgetDialogs.h"

#include <QGuiApplication>

namespace
{
UserDialogs *installedDialogs = nullptr;

bool hasDisplay()
{
    // A null instance fails this cast just as a plain QCoreApplication does, so both count as no
    // display.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

UserDialogs &UserDialogs::instance()
{
    if (installedDialogs)
        return *installedDialogs;
    static WidgetDialogs widgetDialogs;
    static NonInteractiveDialogs nonInteractiveDialogs;
    if (hasDisplay())
        return widgetDialogs;
    return nonInteractiveDialogs;
}

void UserDialogs::install(UserDialogs *dialogs)
{
    installedDialogs = dialogs;
}
