#include "app/CommandLineConversion.h"
#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/MessageGrammar.h"
#include "app/ResourceBundle.h"
#include "platform/ByteFiles.h"
#include "platform/SingleInstance.h"
#include "platform/StartupMessage.h"

#include <QApplication>
#include <QLoggingCategory>

#include <csignal>

namespace
{
constexpr int handOverTimeoutMs = 5000;

QtMessageHandler defaultHandler = nullptr;

// What a platform plugin says about a window feature it lacks ("This plugin does not support
// raise()"): nothing the user can act on.
void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support ")))
        return;
    defaultHandler(type, context, text);
}

// Standard error carries problems only: debug lines stay off unless the user turns them on
// with QT_LOGGING_RULES (or QT_LOGGING_CONF), which take precedence over these rules.
void quietOutput()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    defaultHandler = qInstallMessageHandler(dropPlatformNotices);
}
} // namespace

int main(int argc, char *argv[])
{
    // A file-size limit (ulimit -f) then fails the write with "File too large" instead of
    // killing the program halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    quietOutput();
    const QByteArrayList arguments = StartupMessage::arguments(argc, argv);

    // A conversion runs here and now, without a window or a display, whatever else runs.
    if (CommandLineConversion::isAskedFor(arguments)) {
        QCoreApplication app(argc, argv);
        return CommandLineConversion::run(arguments);
    }

    QApplication app(argc, argv);

    // A later start hands its files to the running instance and ends; that instance has a
    // current folder of its own, so the paths go over absolute.
    SingleInstance instance;
    if (instance.sendArguments(MessageGrammar::forHandOver(arguments, ByteFiles::currentDirectory()),
                               handOverTimeoutMs))
        return 0;

    CrossThreadTypes::registerAll();
    ResourceBundle::registerAll();

    int result = 0;
    {
        MainWindow window;
        window.showMaximized();
        window.HandleArguments(StartupMessage::decoded(arguments));
        QObject::connect(&instance, &SingleInstance::argumentsReceived, &window,
                         &MainWindow::HandleArguments);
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
