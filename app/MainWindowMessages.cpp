// The command line of the program's own start and of every later start, as one message:
// the start-up delay, waiting for modal dialogs, opening files and the CSV conversion.
#include "app/MainWindow.h"

#include "app/CsvConversion.h"
#include "app/MessageGrammar.h"
#include "windows/ChildWindow.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace
{
constexpr int startupTickMs = 200;
constexpr int modalPollMs = 100;
} // namespace

void MainWindow::HandleMessage(QString str)
{
    processMessage(str);
}

void MainWindow::processMessage(const QString &message)
{
    if (startingUp) {
        // Every start message waits for the second tick, in the order it came.
        pendingMessages << message;
        startupTicks = 0;
        startupTimer->start(startupTickMs);
        return;
    }
    handleWhenFree(message);
}

void MainWindow::TimerTicks()
{
    ++startupTicks;
    if (startupTicks == 1) {
        startingUp = false;
        return;
    }
    startupTimer->stop();
    const QStringList messages = pendingMessages;
    pendingMessages.clear();
    for (const QString &message : messages)
        handleWhenFree(message);
}

// A modal dialog runs its own event loop: a message run inside it would open or close windows
// under a question the user has not answered yet.
bool MainWindow::modalDialogOpen() const
{
    return QApplication::activeModalWidget() != nullptr || QThread::currentThread()->loopLevel() > 1;
}

void MainWindow::handleWhenFree(const QString &message)
{
    if (!waitingMessages.isEmpty() || modalDialogOpen()) {
        waitingMessages << message;
        if (!modalWaitTimer) {
            modalWaitTimer = std::make_unique<QTimer>();
            connect(modalWaitTimer.get(), &QTimer::timeout, this, &MainWindow::runWaitingMessages);
        }
        modalWaitTimer->start(modalPollMs);
        return;
    }
    runPlan(message);
}

void MainWindow::runWaitingMessages()
{
    while (!waitingMessages.isEmpty() && !modalDialogOpen())
        runPlan(waitingMessages.takeFirst());
    if (waitingMessages.isEmpty())
        modalWaitTimer->stop();
}

void MainWindow::runPlan(const QString &message)
{
    if (closedDown)
        return;
    using Action = MessageGrammar::Plan::Action;
    const MessageGrammar::Plan plan =
        MessageGrammar::plan(message, [](const QString &directory) { return QDir(directory).exists(); });
    switch (plan.action) {
    case Action::Nothing:
        return;
    case Action::ConvertDirectory:
        if (!convertDirectoryToCsv(plan.directory, plan.outputDirectory, plan.withHeader))
            m_exitStatus = 1;
        close();
        return;
    case Action::OpenFiles:
        break;
    }
    bool allOpened = true;
    for (const QString &path : plan.files)
        allOpened = openFile(true, path) && allOpened;
    if (!plan.exportAndClose)
        return;
    // A conversion whose directory is missing: the files named beside it are exported instead.
    if (!exportAllToCsv(plan.withHeader, plan.outputDirectory) || !allOpened)
        m_exitStatus = 1;
    close();
}

bool MainWindow::convertDirectoryToCsv(const QString &directory, const QString &outputDirectory,
                                       bool withHeader)
{
    const CsvConversion::Result result =
        CsvConversion::convertDirectory(directory, outputDirectory, withHeader, settings);
    CsvConversion::report(result);
    return result.ok();
}

bool MainWindow::exportAllToCsv(bool withHeader, const QString &outputDirectory)
{
    bool ok = true;
    for (ChildWindow *window : traceWindows()) {
        if (!window->isTZKWindow())
            ok = window->exportCsv(withHeader, outputDirectory) && ok;
    }
    return ok;
}
