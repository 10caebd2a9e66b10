#include "app/RunningInstance.h"

#include "app/MainWindow.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QThread>

void RunningInstance::serve(SingleInstance &instance, MainWindow &window)
{
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window, &MainWindow::HandleArguments);
    QObject::connect(&instance, &SingleInstance::messageReceived, &window, &MainWindow::HandleMessage);
    instance.setActivationWindow(&window, true);
    QObject::connect(&window, &MainWindow::windowClosedDown, &instance, [&instance] {
        instance.release();
        // No other window (an instrument's calibration window, say) keeps the program running.
        // Without an event loop (a test driving the window) there is none to end.
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(0);
    });
}
