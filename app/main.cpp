#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/ResourceBundle.h"
#include "platform/SingleInstance.h"
#include "platform/StartupMessage.h"

#include <QApplication>

namespace
{
constexpr int handOverTimeoutMs = 5000;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // A later start hands its command line to the running instance and ends.
    SingleInstance instance;
    const QString message = StartupMessage::fromArguments(argc, argv);
    if (instance.sendMessage(message, handOverTimeoutMs))
        return 0;

    CrossThreadTypes::registerAll();
    ResourceBundle::registerAll();

    int result = 0;
    {
        MainWindow window;
        window.showMaximized();
        window.HandleMessage(message);
        QObject::connect(&instance, &SingleInstance::messageReceived, &window, &MainWindow::HandleMessage);
        instance.setActivationWindow(&window, true);
        result = app.exec();
    }
    ResourceBundle::unregisterAll();
    return result;
}
