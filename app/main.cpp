#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/MessageGrammar.h"
#include "app/ResourceBundle.h"
#include "platform/SingleInstance.h"
#include "platform/StartupMessage.h"

#include <QApplication>

namespace
{
constexpr int handOverTimeoutMs = 5000;

// A conversion from a script may run where there is no display: it then runs on the offscreen
// platform (its dialogs print to standard error) instead of failing to start. A platform the
// caller chose is kept.
void chooseOffscreenWithoutDisplay(const QString &message)
{
    const bool hasDisplay =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!hasDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        MessageGrammar::asksForConversion(message))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
} // namespace

int main(int argc, char *argv[])
{
    const QString message = StartupMessage::fromArguments(argc, argv);
    chooseOffscreenWithoutDisplay(message);
    QApplication app(argc, argv);

    // A later start hands its command line to the running instance and ends.
    SingleInstance instance;
    if (instance.sendMessage(message, handOverTimeoutMs))
        return 0;

    CrossThreadTypes::registerAll();
    ResourceBundle::registerAll();

    int result = 0;
    {
        // A conversion leaves the settings files as they are.
        MainWindow window(nullptr, MessageGrammar::asksForConversion(message) ? SettingsAccess::ReadOnly
                                                                              : SettingsAccess::ReadWrite);
        window.showMaximized();
        window.HandleMessage(message);
        QObject::connect(&instance, &SingleInstance::messageReceived, &window, &MainWindow::HandleMessage);
        instance.setActivationWindow(&window, true);
        result = app.exec();
        // A command-line conversion that failed in part ends the program with a failure.
        if (result == 0)
            result = window.exitStatus();
    }
    ResourceBundle::unregisterAll();
    return result;
}
