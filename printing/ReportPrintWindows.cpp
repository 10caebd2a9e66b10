#include "printing/ReportPrintWindows.h"

#include "platform/TopLevelWindow.h"
#include "printing/BatchPrint.h"
#include "printing/PrintQueue.h"
#include "printing/PrintWidget.h"

#include <memory>

ReportPrintWindows::ReportPrintWindows(WindowHook hook) : m_hook(std::move(hook)) {}

void ReportPrintWindows::showPrintWindow(const PrintQueue &windows)
{
    // Top-level without parent; it deletes itself when closed.
    auto *window = new PrintWidget(nullptr, false);
    window->setAttribute(Qt::WA_DeleteOnClose);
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
    // Never shown: made, printed and gone.
    const auto window = std::make_unique<PrintWidget>(nullptr, false);
    if (m_hook)
        m_hook(*window);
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
    window->setPrintWindowHook(m_hook);
    if (autoanalysis)
        window->SetAutoanalysisMode();
    TopLevelWindow::centreOn(window, m_anchor);
    window->show();
}
