#pragma once

#include "printing/BatchAnalysis.h"

#include <QDir>
#include <QFileInfoList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CLineEdit;
class ProgramSettings;
class PrintWidget;
class QDoubleValidator;
class QListWidgetItem;

namespace Ui
{
class BatchPrint;
}

// The batch window: the user walks drives and directories in an explorer list (or types a
// folder and presses Enter), collects .sor files in a list of chosen files and presses Next. Batch print then
// opens a print window with one entry per readable file; batch autoanalysis re-analyses every file with the
// thresholds shown and writes it back whole (BatchAnalysis). Both show their progress and can be cancelled
// between files; batch autoanalysis asks once before it overwrites anything. Top-level, not modal; GUI thread
// only.
class BatchPrint : public QWidget
{
    Q_OBJECT

public:
    /// Called with the print window of a batch print before it is filled (tests direct its printer).
    using PrintWindowHook = std::function<void(PrintWidget &)>;

    /// settings: the program's, not owned; they must outlive the window.
    BatchPrint(ProgramSettings *settings, QWidget *parent);
    ~BatchPrint() override;

    /// Switches to batch autoanalysis and fills the threshold edits from the settings.
    void SetAutoanalysisMode();
    void RefreshExplorer();
    void RefreshFileList();
    /// Goes up (the ".." row), enters a directory or chooses a file.
    void ActivateExplorerRow(int row);

    void setPrintWindowHook(PrintWindowHook hook) { m_printWindowHook = std::move(hook); }
    bool isAutoanalysisMode() const { return m_autoanalysis; }
    /// True while a batch runs: from Next (once the rewrite is agreed) until its files are done
    /// and reported, its progress and messages included. Closing the window stops it before the
    /// next file, and nothing follows then (no report, no print window).
    bool isBusy() const { return m_running && !m_closed; }
    const QDir &currentDirectory() const { return m_directory; }
    const QFileInfoList &chosenFiles() const { return m_chosen; }
    /// The thresholds Next uses: the last accepted texts, as the settings keep them.
    BatchAnalysis::Thresholds chosenThresholds() const;

public slots:
    void on_lwExplorer_itemDoubleClicked(QListWidgetItem *item);
    void on_cbDrives_activated(int index);
    /// Opens the folder typed into the path field (relative to the folder shown, "~" the home).
    void on_tbDirectory_returnPressed();
    void on_bNext_clicked();
    void on_bAddFile_clicked();
    void on_bAddAll_clicked();
    void on_bDeleteAll_clicked();
    void on_bDeleteFile_clicked();
    void on_tbLT_editingFinished();
    void on_tbRT_editingFinished();
    void on_tbET_editingFinished();
    void on_tbBC_editingFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fillDrives();
    void startDirectory();
    /// Shows folder (an absolute path) and selects its drive.
    void goTo(const QString &folder);
    /// True when the user agreed to have the chosen files overwritten.
    bool confirmRewrite();
    /// Appends a file unless it is chosen already; true when it was appended.
    bool choose(const QFileInfo &file);
    /// The listing entry of an explorer row; null for the ".." row and rows outside it.
    const QFileInfo *entryAt(int row) const;
    void checkThreshold(CLineEdit *edit, QString &accepted, double bottom, double top);
    QStringList chosenPaths() const;
    /// True when the batch is done and the window may close.
    bool runAutoanalysis();
    bool runBatchPrint();
    void reportAutoanalysis(const BatchAnalysis::RunResult &run, int total);

    std::unique_ptr<Ui::BatchPrint> m_form;
    ProgramSettings *m_settings = nullptr; ///< not owned
    QDir m_directory;                      ///< shown in the explorer
    QFileInfoList m_listing;               ///< entries of m_directory shown, without the ".." row
    QFileInfoList m_chosen;                ///< the .sor files to process, in the order chosen, each once
    QFileInfoList m_drives;
    bool m_autoanalysis = false;
    bool m_running = false; ///< a batch is under way (its progress box lets events through)
    bool m_closed = false;  ///< closed since last shown: a batch under way stops, nothing follows it
    QString m_lossText;     ///< last accepted texts of the threshold edits
    QString m_reflectanceText;
    QString m_endOfFiberText;
    QString m_backscatterText;
    QDoubleValidator *m_lossValidator = nullptr; ///< shared by the loss and fibre-end edits; owned by this
    QDoubleValidator *m_reflectanceValidator = nullptr;
    QDoubleValidator *m_backscatterValidator = nullptr;
    PrintWindowHook m_printWindowHook;
};
