#pragma once

#include "document/PrintItem.h"
#include "document/ReportSections.h"
#include "printing/ControlCodes.h"
#include "printing/PageGeometry.h"
#include "printing/PrintQueue.h"
#include "printing/PrintSettings.h"
#include "printing/ReportLayout.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class PreviewView;
class QCheckBox;
class QLineEdit;
class QListWidgetItem;
class QPrinter;
class TraceDocument;

namespace Ui
{
class PrintWidget;
}

// The print window: the report pages in a preview with page navigation and zoom; on the right
// the traces to print (Windows tab) and the report's settings (Report tab: header and footer,
// graphic options, page margins, compact report, section order); Print sends the pages to a
// printer chosen in the print dialog. Never shown, the same window serves quick print.
// Top-level, application-modal while shown; the settings survive in printsettings.cf, written
// when it was missing and at every Print. The traces it prints belong to their trace windows.
// GUI thread only.
class PrintWidget : public QWidget
{
    Q_OBJECT

public:
    PrintWidget(QWidget *parent, bool batchMode);
    ~PrintWidget() override;

    // --- settings --------------------------------------------------------------------------
    /// Reads printsettings.cf into the saved copy; false when the file does not exist.
    bool LoadSettings();
    /// Writes the saved copy to printsettings.cf, whole or not at all; false (and the user told) on failure.
    bool SaveSettings();
    void SetDefaultSettings();
    /// The working texts, the options, the section list and the margin edits into the saved copy.
    void ReadSettingsFromForm();
    void InitReportSections(bool batchMode);
    /// The checked rows of the section list, in row order, become the sections to print.
    void UpdateSelectedSections();
    /// Appends one window to print: its traces (not owned) and its view.
    void AddPrintItem(const QList<TraceDocument *> &traces, const PrintItem &view);
    QString ExpandControlCodes(const QString &text, int pageNumber) const;
    /// Limits one margin to 0..50 mm; the edit shows the value when it had to change.
    static void ClampMargin(double &value, QLineEdit *edit);

    // --- layout ----------------------------------------------------------------------------
    void UpdatePageGeometry();
    /// One check box per trace of every window (checked for the first window, or for all),
    /// then the pages, shown from page 1 at fit width. Called once, after all AddPrintItem.
    void BuildWindowList(bool checkAll);
    void BuildPages();
    void SetQuickPrintMode();
    /// The clock of the date and time control codes (tests fix it).
    void setClock(ControlCodes::Clock clock);

    // --- pages and printing -------------------------------------------------------------------
    void SetCurrentPage(int index);
    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return m_pages.size(); }
    const QList<QImage> &pages() const { return m_pages; }
    QSizeF PaperSize() const { return m_geometry.paperSize; }
    QPointF PageOffset() const { return m_geometry.offset(); }
    /// Prints every page on the window's own printer, without dialog; with no printer installed
    /// it asks for a PDF file instead. False when nothing was printed (the user is told of a
    /// failure; a cancelled file choice is none).
    bool PrintAllPages();
    /// The window's printer: its page margins and paper define the pages.
    QPrinter *printer() const { return m_printer.get(); }
    PreviewView *preview() const { return m_preview; }
    /// True while a print goes out: from Print (or PrintAllPages) until the pages have gone or
    /// the print was given up, its printer and file dialogs included.
    bool isBusy() const { return m_printing && !m_printStopped; }
    const QList<QCheckBox *> &traceBoxes() const { return m_traceBoxes; }

public slots:
    void on_bFirst_clicked();
    void on_bPrevious_clicked();
    void on_bNext_clicked();
    void on_bLast_clicked();
    void on_cbScale_activated(int index);
    void onCheckBoxVisibleClicked(int boxIndex);
    void on_bPageSetup_clicked();
    void on_bPrint_clicked();
    void onPageSetupAccepted();
    void on_bHeader_clicked();
    void on_tbHeader_editingFinished();
    void on_bUp_clicked();
    void on_bDown_clicked();
    void on_bBreak_clicked();
    void on_bDeleteBreak_clicked();
    void on_lwPrint_currentRowChanged(int row);
    void on_lwPrint_itemChanged(QListWidgetItem *item);
    void on_tbFooter_editingFinished();
    void UpdateDocument();
    void MarginEditingFinished();
    void on_chbCompactReport_clicked();
    void on_bSelectAll_clicked();
    void on_bDeselectAll_clicked();

protected:
    /// A print still waiting on its dialog does not go out once the window has closed.
    void closeEvent(QCloseEvent *event) override;

public:
    /// The window that the dialogs of a hidden print window (quick print) open over.
    void setDialogAnchor(QWidget *anchor) { m_dialogAnchor = anchor; }

private:
    /// Where a dialog of this window opens over: the window itself, or its anchor while hidden.
    QWidget *dialogParent();
    /// Pages again, the current page clamped to them, the preview repainted.
    void refreshReport();
    ReportOptions reportOptions() const;
    QList<ReportWindow> reportWindows() const;
    /// Paints every page on target, each at the printable-area offset of the window's printer.
    bool printPages(QPrinter &target);
    void reportPrintFailure();
    /// The printer list: the installed printers and "PDF file", the default printer chosen, else
    /// "PDF file".
    void fillPrinterList();
    bool pdfFileChosen() const;
    /// True unless the printer is Qt's stand-in for a missing printer (PDF output without a file).
    static bool hasDestination(const QPrinter &printer);
    /// Beside the first ticked trace's file (else the first trace's), with its name; else in the
    /// home folder.
    QString suggestedPdfPath() const;
    /// Asks for a file name and writes the pages there as PDF, with the window's paper and
    /// margins; false when cancelled or failed (the user told).
    bool printToPdfFile();
    void applyMargins(double left, double top, double right, double bottom);
    int rowId(int row) const;
    void moveCurrentRow(int step);

    std::unique_ptr<Ui::PrintWidget> ui;
    PreviewView *m_preview = nullptr; ///< owned by the widget tree
    std::unique_ptr<QPrinter> m_printer;
    bool m_batchMode = false;
    bool m_quickPrint = false;
    bool m_printing = false;     ///< a print goes out (isBusy)
    bool m_printStopped = false; ///< the window closed while its print waited on a dialog

    PrintSettings m_saved;   ///< as read from and written to printsettings.cf
    PrintSettings m_opened;  ///< as the window opened: a batch report keeps the normal report's options
    QString m_workingHeader; ///< last confirmed in the header edit
    QString m_workingFooter;
    std::unique_ptr<ReportSections> m_catalogue;
    QList<ReportSection> m_selected;
    ControlCodes::Clock m_clock = &QDateTime::currentDateTime;

    PrintQueue m_queue;
    QList<QCheckBox *> m_traceBoxes;
    QList<int> m_firstBox; ///< per window the index of its first box, -1 for a window without traces
    PageGeometry m_geometry;
    QList<QImage> m_pages;
    int m_currentPage = -1;
    QPointer<QWidget> m_dialogAnchor;
};
