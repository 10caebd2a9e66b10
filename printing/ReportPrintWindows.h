#pragma once

#include "printing/PrintWindows.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class PrintWidget;
class ProgramSettings;

// The print windows of the program: the print window for Print and quick print, and the batch
// window for batch print and batch autoanalysis (once the settings are known). It keeps track
// of every window it opened, and of the print windows that its batch windows open, so that
// they close with the main window. GUI thread only.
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
    bool isBusy() const override;
    void closeAll() override;

    /// The settings the batch window reads and updates (not owned; they outlive the windows).
    void setSettings(ProgramSettings *settings) { m_settings = settings; }
    /// The window the print and batch windows open over (the main window); none: the screen.
    void setAnchor(QWidget *anchor) { m_anchor = anchor; }

private:
    /// The windows opened so far; a window that has gone reads as null. Shared with the batch
    /// windows, which may outlive this object.
    using OpenWindows = QList<QPointer<QWidget>>;
    static void keep(OpenWindows &windows, QWidget *window);

    WindowHook m_hook;
    ProgramSettings *m_settings = nullptr;
    QPointer<QWidget> m_anchor;
    std::shared_ptr<OpenWindows> m_open;
};
