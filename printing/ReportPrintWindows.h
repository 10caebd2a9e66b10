#pragma once

#include "printing/PrintWindows.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class PrintWidget;
class ProgramSettings;

// The print windows of the program: the print window for Print and quick print, and the batch
// window for batch print and batch autoanalysis (once the settings are known). GUI thread only.
class ReportPrintWindows : public PrintWindows
{
public:
    /// Called with every print window made, before it is filled (tests direct its printer).
    using WindowHook = std::function<void(PrintWidget &)>;

    explicit ReportPrintWindows(WindowHook hook = {});

    bool isAvailable() const override { return true; }
    bool hasBatchWindow() const override { return m_settings != nullptr; }
    void showPrintWindow(const PrintQueue &windows) override;
    void quickPrint(const QList<TraceDocument *> &traces, const PrintItem &view) override;
    void showBatchWindow(bool autoanalysis) override;

    /// The settings the batch window reads and updates (not owned; they outlive the windows).
    void setSettings(ProgramSettings *settings) { m_settings = settings; }
    /// The window the print and batch windows open over (the main window); none: the screen.
    void setAnchor(QWidget *anchor) { m_anchor = anchor; }

private:
    WindowHook m_hook;
    ProgramSettings *m_settings = nullptr;
    QPointer<QWidget> m_anchor;
};
