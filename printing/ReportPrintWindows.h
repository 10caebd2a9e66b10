#pragma once

#include "printing/PrintWindows.h"

#include <functional>

class PrintWidget;

// The print windows of the program: the print window for Print and quick print. The batch
// window is not part of it yet. GUI thread only.
class ReportPrintWindows : public PrintWindows
{
public:
    /// Called with every print window made, before it is filled (tests direct its printer).
    using WindowHook = std::function<void(PrintWidget &)>;

    explicit ReportPrintWindows(WindowHook hook = {});

    bool isAvailable() const override { return true; }
    bool hasBatchWindow() const override { return false; }
    void showPrintWindow(const PrintQueue &windows) override;
    void quickPrint(const QList<Sorfile *> &traces, const PrintItem &view) override;
    void showBatchWindow(bool) override {}

private:
    WindowHook m_hook;
};
