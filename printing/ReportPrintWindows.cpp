#include "printing/ReportPrintWindows.h"

#include "platform/TopLevelWindow.h"
#include "printing/BatchPrint.h"
#include "printing/PrintQueue.h"
#include "printing/PrintWidget.h"

#include <algorithm>

ReportPrintWindows::ReportPrintWindows(WindowHook hook)
    : m_hook(std::move(hook)), m_open(std::make_shared<OpenWindows>())
{
}

void ReportPrintWindows::keep(OpenWindows &windows, QWidget *window)
{
    windows.removeAll(QPointer<QWidget>());
    windows.append(window);
}

void ReportPrintWindows::showPrintWindow(const PrintQueue &windows)
{
    // Top-level without parent; it deletes itself when closed.
    auto *window = new PrintWidget(nullptr, false);
    window->setAttribute(Qt::WA_DeleteOnClose);
    keep(*m_open, window);
    if (m_hook)
        m_hook(*window);
    for (int i = 0; i < windows.count(); ++i)
        window->AddPrintItem(windows.traces(i), windows.view(i));
    window->BuildWindowList(false);
    TopLevelWindow::centreOn(window, m_anchor);
    window->show();
}

void ReportPrintWindows::quickPrint(const QList<TraceDocument *> &traces, const PrintItem &view)
{
    // Never shown: made, printed and gone. Kept track of while it prints (it may ask for a file).
    const auto window = std::make_unique<PrintWidget>(nullptr, false);
    keep(*m_open, window.get());
    if (m_hook)
        m_hook(*window);
    // Never shown: the dialogs it may open go over the program's window.
    window->setDialogAnchor(m_anchor);
    window->AddPrintItem(traces, view);
    window->SetQuickPrintMode();
    window->BuildWindowList(false);
    window->PrintAllPages();
}

void ReportPrintWindows::showBatchWindow(bool autoanalysis)
{
    if (!m_settings)
        return;
    // Top-level without parent, not modal; it deletes itself when closed.
    auto *window = new BatchPrint(m_settings, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    keep(*m_open, window);
    // The print window of a batch print outlives its batch window: it is kept track of too.
    window->setPrintWindowHook([open = m_open, hook = m_hook](PrintWidget &print) {
        keep(*open, &print);
        if (hook)
            hook(print);
    });
    if (autoanalysis)
        window->SetAutoanalysisMode();
    TopLevelWindow::centreOn(window, m_anchor);
    window->show();
}

bool ReportPrintWindows::isBusy() const
{
    return std::any_of(m_open->cbegin(), m_open->cend(), [](const QPointer<QWidget> &window) {
        if (const auto *print = qobject_cast<const PrintWidget *>(window.data()))
            return print->isBusy();
        if (const auto *batch = qobject_cast<const BatchPrint *>(window.data()))
            return batch->isBusy();
        return false;
    });
}

void ReportPrintWindows::closeAll()
{
    // Newest first: a batch's print window before the batch window. A window's close may
    // end a batch that opens nothing more, so the list is taken as it is now.
    const OpenWindows windows = *m_open;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (*it)
            (*it)->close();
    }
}
