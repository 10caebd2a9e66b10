// The window program: the main window, and the single instance that later starts hand their
// files to. The program's entry (main.cpp) starts it in its own place.
#include "app/CommandLineConversion.h"
#include "app/CrossThreadTypes.h"
#include "app/MainWindow.h"
#include "app/MessageGrammar.h"
#include "app/ResourceBundle.h"
#include "app/RunningInstance.h"
#include "platform/ByteFiles.h"
#include "platform/FileNameCodec.h"
#include "platform/ProgramOutput.h"
#include "platform/SaveQueue.h"
#include "platform/SingleInstance.h"
#include "platform/StartupMessage.h"

#include <QApplication>

#include <csignal>

namespace
{
constexpr int handOverTimeoutMs = 5000;
} // namespace

int main(int argc, char *argv[])
{
    // A file-size limit (ulimit -f) then fails the write with "File too large" instead of
    // killing the program halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    ProgramOutput::quiet();
    const QByteArrayList arguments = StartupMessage::arguments(argc, argv);

    // Started directly with a conversion: it runs as the program's entry would run it.
    if (CommandLineConversion::isAskedFor(arguments)) {
        QCoreApplication app(argc, argv);
        return CommandLineConversion::run(arguments);
    }

    QApplication app(argc, argv);
    // Names of files keep every byte, valid UTF-8 or not, from here on.
    FileNameCodec::installForUtf8Locale();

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
        // Later starts reach this window until it has closed down; the program ends with it.
        RunningInstance::serve(instance, window);
        result = app.exec();
        // A command-line conversion that failed in part ends the program with a failure.
        if (result == 0)
            result = window.exitStatus();
    }
    // Every window waited for its own saves; this covers any other still on its way to disk.
    SaveQueue::instance().waitFor();
    ResourceBundle::unregisterAll();
    return result;
}
