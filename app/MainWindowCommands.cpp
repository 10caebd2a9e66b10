// The main window's keyboard commands, printing and batch commands and the close-down.
#include "app/MainWindow.h"

#include "app/KeyCommands.h"
#include "document/MeasurementParameters.h"
#include "document/PrintItem.h"
#include "platform/UserDialogs.h"
#include "printing/PrintQueue.h"
#include "printing/PrintWindows.h"
#include "windows/ChildWindow.h"

#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

// --- keys ------------------------------------------------------------------------------------------

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    onKeyPressed(event, false);
}

void MainWindow::onKeyPressed(QKeyEvent *event, bool fromchw)
{
    if (!event)
        return;
    qDebug() << "keyPressEvent" << event->key();
    keyRepeatCount = event->isAutoRepeat() ? keyRepeatCount + 1 : 0;

    using Command = KeyCommands::Command;
    const KeyCommands::Decision decision = KeyCommands::decide(event->key(), event->modifiers());
    switch (decision.command) {
    case Command::None:
        break;
    case Command::ServiceCommand:
        device->SendServiceCommand();
        break;
    case Command::Open:
        openFileDialog(true);
        break;
    // The Save keys obey the Save actions: no saving while a measurement runs or events are edited.
    case Command::Save:
        if (m_save.isEnabled())
            onMenuSave();
        break;
    case Command::SaveAs:
        if (m_saveAs.isEnabled())
            onMenuSaveAs();
        break;
    case Command::StartMeasurement:
        if (m_startMeasurement.isEnabled())
            onMenuMeasurement();
        break;
    case Command::QuickPrint:
        quickSaveOrPrint(true);
        break;
    case Command::QuickSave:
        quickSaveOrPrint(false);
        break;
    // The zoom keys work whatever their actions' states; without a trace window they do nothing.
    case Command::ZoomInY:
        onMenuZoomInY();
        break;
    case Command::ZoomOutY:
        onMenuZoomOutY();
        break;
    case Command::ZoomOutX:
        onMenuZoomOutX();
        break;
    case Command::ZoomInX:
        onMenuZoomInX();
        break;
    case Command::CancelZoom:
        onMenuCancelZoom();
        break;
    }
    if (!decision.passToWindow || fromchw)
        return;
    if (ChildWindow *window = activeChildWindow())
        window->handleKey(event->key(), keyRepeatCount);
}

// --- printing and batch ------------------------------------------------------------------------------

void MainWindow::onMenuPrint()
{
    ChildWindow *active = activeChildWindow();
    if (!active || !m_printWindows->isAvailable())
        return;
    // The active window first, then the others in the order they were made.
    PrintQueue windows;
    const auto add = [&windows](const ChildWindow *window) {
        PrintItem view;
        window->fillPrintView(view);
        windows.add(window->printedDocuments(), view);
    };
    add(active);
    for (const ChildWindow *window : traceWindows()) {
        if (window != active)
            add(window);
    }
    m_printWindows->showPrintWindow(windows);
}

void MainWindow::setPrintWindows(std::unique_ptr<PrintWindows> windows)
{
    m_printWindows = std::move(windows);
    m_batchPrint.setEnabled(m_printWindows->hasBatchWindow());
    m_batchAutoanalysis.setEnabled(m_printWindows->hasBatchWindow());
    SetActionsEnabled();
}

void MainWindow::quickSaveOrPrint(bool print)
{
    ChildWindow *window = activeChildWindow();
    if (measuring || !window || !window->capabilities().measures)
        return;
    if (window == measurementWindow)
        window->autosave(true);
    if (!print || !m_printWindows->isAvailable())
        return;
    PrintItem view;
    window->fillPrintView(view);
    m_printWindows->quickPrint(window->printedDocuments(), view);
}

void MainWindow::onMenuBatchPrint()
{
    if (m_printWindows->hasBatchWindow())
        m_printWindows->showBatchWindow(false);
}

void MainWindow::onMenuBatchAutoAnalysis()
{
    if (m_printWindows->hasBatchWindow())
        m_printWindows->showBatchWindow(true);
}

// --- close-down ----------------------------------------------------------------------------------------

void MainWindow::onMenuExit()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A print going out or a batch under way stops only when the user agrees; No keeps every
    // window open.
    if (m_printWindows->isBusy()) {
        const QString text = tr("A print or a batch run is still under way.") + QStringLiteral("\n\n") +
                             tr("Stop it and close the program?");
        if (UserDialogs::instance().question(this, QMessageBox::Question, tr("Exit"), text,
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Oldest window first; a window's own close questions may end the close-down.
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow *sub : ui->mdiArea->subWindowList(QMdiArea::CreationOrder))
        subs << sub;
    for (const QPointer<QMdiSubWindow> &sub : qAsConst(subs)) {
        if (!sub || sub->isHidden())
            continue;
        auto *window = qobject_cast<ChildWindow *>(sub->widget());
        const bool closed = window && window->capabilities().exitQuestions
                                ? window->closeForExit(yesToAll, noToAll)
                                : sub->close();
        if (!closed) {
            event->ignore();
            yesToAll = false;
            noToAll = false;
            return;
        }
        // A window without traces closes without asking its sub-window to go.
        if (sub && !sub->isHidden())
            sub->close();
    }
    // The print and batch windows go with this one (a busy one stops); then the measurement
    // and the links end before the window does.
    m_printWindows->closeAll();
    device->Shutdown();
    closedDown = true;
    event->accept();
    emit windowClosedDown();
}
