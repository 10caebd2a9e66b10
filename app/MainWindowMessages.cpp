// The command line of the program's own start and of every later start: the start-up delay,
// waiting for modal dialogs, opening files and the CSV conversion.
#include "app/MainWindow.h"

#include "app/CsvConversion.h"
#include "app/MessageGrammar.h"
#include "document/ProgramSettings.h"
#include "windows/ChildWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

namespace
{
constexpr int startupTickMs = 200;
constexpr int modalPollMs = 100;
} // namespace

void MainWindow::HandleMessage(QString str)
{
    processMessage(str);
}

void MainWindow::HandleArguments(const QStringList &arguments)
{
    processArguments(arguments);
}

void MainWindow::processMessage(const QString &message)
{
    processArguments(MessageGrammar::pieces(message));
}

void MainWindow::processArguments(const QStringList &arguments)
{
    if (startingUp) {
        // Every start command line waits for the second tick, in the order it came.
        pendingMessages << arguments;
        startupTicks = 0;
        startupTimer->start(startupTickMs);
        return;
    }
    handleWhenFree(arguments);
}

void MainWindow::TimerTicks()
{
    ++startupTicks;
    if (startupTicks == 1) {
        startingUp = false;
        return;
    }
    startupTimer->stop();
    const QList<QStringList> commandLines = pendingMessages;
    pendingMessages.clear();
    for (const QStringList &arguments : commandLines)
        handleWhenFree(arguments);
}

// A modal dialog runs its own event loop: a message run inside it would open or close windows
// under a question the user has not answered yet.
bool MainWindow::modalDialogOpen() const
{
    return QApplication::activeModalWidget() != nullptr || QThread::currentThread()->loopLevel() > 1;
}

void MainWindow::handleWhenFree(const QStringList &arguments)
{
    if (!waitingMessages.isEmpty() || modalDialogOpen()) {
        waitingMessages << arguments;
        if (!modalWaitTimer) {
            modalWaitTimer = std::make_unique<QTimer>();
            connect(modalWaitTimer.get(), &QTimer::timeout, this, &MainWindow::runWaitingMessages);
        }
        modalWaitTimer->start(modalPollMs);
        return;
    }
    runPlan(arguments);
}

void MainWindow::runWaitingMessages()
{
    while (!waitingMessages.isEmpty() && !modalDialogOpen())
        runPlan(waitingMessages.takeFirst());
    if (waitingMessages.isEmpty())
        modalWaitTimer->stop();
}

void MainWindow::runPlan(const QStringList &arguments)
{
    if (closedDown)
        return;
    using Action = MessageGrammar::Plan::Action;
    const MessageGrammar::Plan plan =
        MessageGrammar::plan(arguments, [](const QString &directory) { return QDir(directory).exists(); });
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
    CsvConversion::Options options;
    options.outputDirectory = QFile::encodeName(outputDirectory);
    options.withHeader = withHeader;
    if (settings)
        options.groupIndex = settings->groupIndex();
    options.onProblem = &CsvConversion::report;
    return CsvConversion::convertDirectory(QFile::encodeName(QDir(directory).absolutePath()), options).ok();
}

bool MainWindow::exportAllToCsv(bool withHeader, const QString &outputDirectory)
{
    bool ok = true;
    // A window without .sor traces (the older-format window) exports nothing.
    for (ChildWindow *window : traceWindows())
        ok = window->exportCsv(withHeader, outputDirectory) && ok;
    return ok;
}
