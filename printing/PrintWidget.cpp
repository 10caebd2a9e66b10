/*
 * Runs the print window: its controls choose traces, options and sections, and the page images
 * built from them are previewed and sent to a printer or a PDF file. The queue is filled through
 * AddPrintItem first; BuildWindowList then makes a check box for each trace and builds the first
 * pages. Later changes to the form go through refreshReport, which builds the pages again and
 * keeps the current page in range. Printing sends the pages already built. m_printing and
 * m_printStopped let closeEvent tell a print that is waiting in a dialog to give up.
 */
#include "printing/PrintWidget.h"

#include "platform/ComboWidth.h"
#include "platform/TopLevelWindow.h"
#include "platform/UserDialogs.h"
#include "printing/PdfReportFile.h"
#include "printing/PreviewView.h"
#include "printing/ReportSheets.h"

#include "ui_PrintWidget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{

constexpr int IndentSize = 16;         ///< px: the step before the second and later traces of a window
constexpr double QuickPrintMargin = 1; ///< mm on every side

// Preview scales of the scale box after "Fit width".
const double PreviewScales[] = {5, 2, 1.5, 1, 0.75, 0.5, 0.25, 0.1};

} // namespace

// The order of the steps matters. setupUi connects the named slots at once, so signals can arrive
// while the form is being filled; refreshReport ignores them as long as m_preview is null, which
// is why the preview is created after the settings are in place.
PrintWidget::PrintWidget(QWidget *parent, bool batchMode)
    : QWidget(parent), ui(std::make_unique<Ui::PrintWidget>()), m_batchMode(batchMode)
{
    ui->setupUi(this); // also connects the on_<object>_<signal> slots by name
    ui->bPageSetup->hide();
    fillPrinterList();
    ComboWidth::fitLongestEntry(ui->cbScale);

    // False means that there is no settings file yet, so the defaults are written at once. A file
    // that exists but cannot be read counts as loaded and is not written here.
    if (!LoadSettings()) {
        SetDefaultSettings();
        SaveSettings();
    }
    // Kept as the reference for a batch window: ReadSettingsFromForm takes the normal report's
    // marker and scale choices back from it.
    m_opened = m_saved;
    ui->chbHeader->setChecked(m_saved.option(PrintSettings::Header));
    ui->chbFooter->setChecked(m_saved.option(PrintSettings::Footer));
    ui->chbScale->setChecked(m_saved.option(PrintSettings::UserScale));
    ui->chbMarkers->setChecked(m_saved.option(PrintSettings::Markers));
    ui->chbEvents->setChecked(m_saved.option(PrintSettings::Events));
    ui->chbGrid->setChecked(m_saved.option(PrintSettings::Grid));
    // The report uses these working copies. m_saved takes them over in ReadSettingsFromForm, so an
    // edited header is not stored before that.
    m_workingHeader = m_saved.header;
    m_workingFooter = m_saved.footer;
    ui->tbHeader->setText(m_workingHeader);
    ui->tbFooter->setText(m_workingFooter);

    InitReportSections(batchMode);
    // Section names are long in some languages: the list is as wide as its longest one.
    ui->lwPrint->setMinimumWidth(ui->lwPrint->sizeHintForColumn(0) + 2 * ui->lwPrint->frameWidth() +
                                 ui->lwPrint->verticalScrollBar()->sizeHint().width());

    // Must exist before applyMargins, which writes to it. This printer supplies the sheet geometry
    // of the pages and is the target of PrintAllPages; on_bPrint_clicked prints to one of its own.
    m_printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    // The margins go in as left, top, right, bottom, unlike the left, right, top, bottom order of
    // the settings file.
    applyMargins(m_saved.leftMargin, m_saved.topMargin, m_saved.rightMargin, m_saved.bottomMargin);
    ui->tbLeftMargin->setText(QString::number(m_saved.leftMargin));
    ui->tbRightMargin->setText(QString::number(m_saved.rightMargin));
    ui->tbTopMargin->setText(QString::number(m_saved.topMargin));
    ui->tbBottomMargin->setText(QString::number(m_saved.bottomMargin));

    m_preview = new PreviewView(this);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *previewLayout = new QVBoxLayout(ui->container);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_preview);
    resize(800, 600);
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setSizes({480, 320});

    // clicked comes from the user and not from setChecked, so ticking these boxes in code builds
    // no report.
    for (QCheckBox *box :
         {ui->chbFooter, ui->chbHeader, ui->chbEvents, ui->chbMarkers, ui->chbScale, ui->chbGrid})
        connect(box, &QCheckBox::clicked, this, &PrintWidget::UpdateDocument);
    connect(ui->bFooter, &QToolButton::clicked, this, &PrintWidget::on_bHeader_clicked);
    for (QLineEdit *edit : {ui->tbLeftMargin, ui->tbRightMargin, ui->tbTopMargin, ui->tbBottomMargin})
        connect(edit, &QLineEdit::editingFinished, this, &PrintWidget::MarginEditingFinished);

    // Comes after the boxes were filled from the settings, which would otherwise tick them again.
    if (batchMode) {
        // The files of a batch have no cursors or view of their own.
        for (QCheckBox *box : {ui->chbMarkers, ui->chbScale}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
    }
    m_quickPrint = false;
    TopLevelWindow::closeOnEscape(this);
}

PrintWidget::~PrintWidget() = default;

// --- settings ------------------------------------------------------------------------------------

bool PrintWidget::LoadSettings()
{
    return m_saved.load();
}

bool PrintWidget::SaveSettings()
{
    QString reason;
    if (m_saved.save(PrintSettings::filePath(), &reason))
        return true;
    UserDialogs::instance().message(dialogParent(), QMessageBox::Warning, tr("Error"),
                                    tr("The print settings could not be saved: %1").arg(reason));
    return false;
}

void PrintWidget::SetDefaultSettings()
{
    m_saved = PrintSettings::defaults();
}

void PrintWidget::ReadSettingsFromForm()
{
    m_saved.header = m_workingHeader;
    m_saved.footer = m_workingFooter;
    m_saved.setOption(PrintSettings::Header, ui->chbHeader->isChecked());
    m_saved.setOption(PrintSettings::Footer, ui->chbFooter->isChecked());
    m_saved.setOption(PrintSettings::UserScale, ui->chbScale->isChecked());
    m_saved.setOption(PrintSettings::Markers, ui->chbMarkers->isChecked());
    m_saved.setOption(PrintSettings::Events, ui->chbEvents->isChecked());
    m_saved.setOption(PrintSettings::Grid, ui->chbGrid->isChecked());
    m_saved.sections.clear();
    // Rows are stored in the order shown, with hidden rows and page breaks included, so a section
    // that this mode hides is not lost from the file.
    for (int row = 0; row < ui->lwPrint->count(); ++row)
        m_saved.sections.append({quint8(rowId(row)), ui->lwPrint->item(row)->checkState() == Qt::Checked});
    m_saved.leftMargin = PrintSettings::marginFromText(ui->tbLeftMargin->text());
    m_saved.rightMargin = PrintSettings::marginFromText(ui->tbRightMargin->text());
    m_saved.topMargin = PrintSettings::marginFromText(ui->tbTopMargin->text());
    m_saved.bottomMargin = PrintSettings::marginFromText(ui->tbBottomMargin->text());
    // Must come last: it replaces the marker and scale choices just read from boxes that a batch
    // window forces off.
    if (m_batchMode)
        m_saved.keepNormalReportOptions(m_opened);
}

void PrintWidget::InitReportSections(bool batchMode)
{
    m_catalogue = std::make_unique<ReportSections>(batchMode);
    {
        // Holds back the list's signals so that no slot works on a half-filled list; the calls
        // after this block do that work once.
        const QSignalBlocker blocker(ui->lwPrint);
        ui->lwPrint->clear();
        for (const ReportSections::Row &row : m_catalogue->rows(m_saved.sections)) {
            auto *item = new QListWidgetItem(row.caption);
            // The section id travels with its row as text under the tool tip role, and rowId reads
            // it back. A row can thus be moved or its caption translated without losing its
            // meaning.
            item->setData(Qt::ToolTipRole, QString::number(row.id));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
            ui->lwPrint->addItem(item);
            // An item can be hidden only once it belongs to a list, so this follows addItem.
            item->setHidden(row.hidden);
        }
    }
    ui->lwPrint->setCurrentRow(0);
    // Called directly too, because setCurrentRow emits nothing when the current row does not
    // change, as in an empty list, and the delete button still needs its state.
    on_lwPrint_currentRowChanged(ui->lwPrint->currentRow());
    UpdateSelectedSections();
}

void PrintWidget::UpdateSelectedSections()
{
    // The result is cached in m_selected, which BuildPages reads. Whatever changes the order or
    // the check marks of the rows must therefore call this before refreshReport, or the report
    // keeps the old sections.
    QList<PrintSection> rows;
    for (int row = 0; row < ui->lwPrint->count(); ++row)
        rows.append({quint8(rowId(row)), ui->lwPrint->item(row)->checkState() == Qt::Checked});
    m_selected = m_catalogue->selected(rows);
}

void PrintWidget::AddPrintItem(const QList<TraceDocument *> &traces, const PrintItem &view)
{
    m_queue.add(traces, view);
}

QString PrintWidget::ExpandControlCodes(const QString &text, int pageNumber) const
{
    return ControlCodes(m_clock).expand(text, pageNumber);
}

void PrintWidget::ClampMargin(double &value, QLineEdit *edit)
{
    // The value is limited even when edit is null. The edit is rewritten just for a changed value:
    // 80 becomes 50, while a typed "12.50" stays as it is.
    if (PrintSettings::clampMargin(value) && edit)
        edit->setText(QString::number(value, 'g', 6));
}

void PrintWidget::on_bHeader_clicked()
{
    const QPoint below(ui->tbHeader->width() / 2, ui->tbHeader->height());
    QToolTip::showText(ui->tbHeader->mapToGlobal(below), ControlCodes::helpText(), ui->tbHeader);
}

// --- layout --------------------------------------------------------------------------------------

void PrintWidget::UpdatePageGeometry()
{
    // Margins and page setup live in the printer, and m_geometry is a copy that does not follow
    // them. Call this after changing either and before BuildPages.
    m_geometry = PageGeometry::fromPrinter(*m_printer, logicalDpiX(), logicalDpiY());
}

void PrintWidget::BuildWindowList(bool checkAll)
{
    UpdatePageGeometry();
    QVBoxLayout *list = ui->traceBoxLayout;
    for (int w = 0; w < m_queue.count(); ++w) {
        const QList<TraceDocument *> traces = m_queue.traces(w);
        // Maps a window to the index of its first check box in m_traceBoxes, which holds the boxes
        // of all windows in a row. Windows with 2, 0 and 3 traces give 0, -1 and 2.
        m_firstBox << (traces.isEmpty() ? -1 : m_traceBoxes.size());
        for (int j = 0; j < traces.size(); ++j) {
            TraceDocument *trace = traces.at(j);
            // A trace that was deleted while it waited still gets a box, without a caption, so
            // that box indexes stay in step with the traces of the queue.
            auto *box = new QCheckBox(trace ? trace->fileName() : QString(), ui->traceBoxContents);
            // The first window of the queue starts ticked, the others only when checkAll is set.
            box->setChecked(w == 0 || checkAll);
            // Read before the box is appended, so it is this box's own index. The lambda keeps a
            // copy of it.
            const int boxIndex = m_traceBoxes.size();
            connect(box, &QCheckBox::clicked, this, [this, boxIndex] { onCheckBoxVisibleClicked(boxIndex); });
            if (j == 0) {
                list->addWidget(box);
            } else {
                auto *row = new QHBoxLayout;
                auto *indent = new QFrame(ui->traceBoxContents);
                indent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                indent->setFixedSize(IndentSize, IndentSize);
                row->addWidget(indent);
                row->addWidget(box);
                list->addLayout(row);
            }
            m_traceBoxes << box;
        }
    }
    list->addStretch();

    BuildPages();
    SetCurrentPage(0);
    m_preview->setScale(PreviewView::FitWidth);
    m_preview->refresh();
}

void PrintWidget::onCheckBoxVisibleClicked(int boxIndex)
{
    // Finds a window only for the first box of one; other boxes give -1 and affect just
    // themselves. Unticking a first box clears its whole window, while ticking it leaves the rest
    // alone. With first boxes 0 and 2 and three traces in the second window, unticking box 2
    // clears boxes 2 to 4.
    const int window = m_firstBox.indexOf(boxIndex);
    if (window >= 0 && boxIndex < m_traceBoxes.size() && !m_traceBoxes.at(boxIndex)->isChecked()) {
        const int end = qMin(int(m_traceBoxes.size()), boxIndex + int(m_queue.traces(window).size()));
        for (int i = boxIndex; i < end; ++i)
            m_traceBoxes.at(i)->setChecked(false);
    }
    refreshReport();
}

ReportOptions PrintWidget::reportOptions() const
{
    ReportOptions options;
    options.header = ui->chbHeader->isChecked();
    options.footer = ui->chbFooter->isChecked();
    options.userScale = ui->chbScale->isChecked();
    options.markers = ui->chbMarkers->isChecked();
    options.events = ui->chbEvents->isChecked();
    options.grid = ui->chbGrid->isChecked();
    options.compact = ui->chbCompactReport->isChecked();
    options.quickPrint = m_quickPrint;
    // These copies change when an edit is finished, so a half-typed text does not reach the report
    // when another control triggers a build.
    options.headerText = m_workingHeader;
    options.footerText = m_workingFooter;
    return options;
}

QList<ReportWindow> PrintWidget::reportWindows() const
{
    QList<ReportWindow> windows;
    for (int w = 0; w < m_queue.count(); ++w) {
        ReportWindow window{m_queue.traces(w), {}, m_queue.view(w)};
        // Stays -1 for a window without traces and before BuildWindowList has made the boxes; the
        // traces of such a window count as unticked.
        const int first = w < m_firstBox.size() ? m_firstBox.at(w) : -1;
        for (int j = 0; j < window.traces.size(); ++j) {
            const int box = first + j;
            window.checked << (first >= 0 && box < m_traceBoxes.size() && m_traceBoxes.at(box)->isChecked());
        }
        windows << window;
    }
    return windows;
}

void PrintWidget::BuildPages()
{
    // A new layout is set up for each build from the current geometry, options, sections and
    // clock, so nothing carries over from the previous report.
    ReportLayout layout(m_catalogue->compactColumns(), m_catalogue->quickColumns());
    layout.setPage(m_geometry.imageSize(), m_geometry.usableWidth(), m_geometry.usableHeight());
    layout.setOptions(reportOptions());
    layout.setSections(m_selected);
    layout.setClock(m_clock);
    // The preview has its own list and would go on painting the old pages if it were not given the
    // new ones. QImage shares its pixels, so handing them over copies no image data.
    m_pages = layout.buildPages(reportWindows());
    if (m_preview)
        m_preview->setPages(m_pages);
}

void PrintWidget::SetQuickPrintMode()
{
    // The printer gets the margins here, but neither the geometry nor the pages are renewed.
    // BuildWindowList does both, so this call belongs before it.
    applyMargins(QuickPrintMargin, QuickPrintMargin, QuickPrintMargin, QuickPrintMargin);
    ui->chbCompactReport->setChecked(true);
    m_quickPrint = true;
}

void PrintWidget::setClock(ControlCodes::Clock clock)
{
    m_clock = std::move(clock);
}

void PrintWidget::refreshReport()
{
    if (!m_preview)
        return; // still being built
    BuildPages();
    // The report may have become shorter: from page 5 of 5, with 3 pages left, page 3 becomes
    // current. After an empty report the index is -1 and the first page is shown.
    SetCurrentPage(m_currentPage);
    m_preview->refresh();
}

void PrintWidget::applyMargins(double left, double top, double right, double bottom)
{
    m_printer->setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Millimeter);
}

// --- pages and printing ----------------------------------------------------------------------------

void PrintWidget::SetCurrentPage(int index)
{
    // The index -1 stands for no page; the preview's range check then paints no sheet at all.
    if (m_pages.isEmpty()) {
        m_currentPage = -1;
        ui->tbPage->setText(tr("0/0"));
        return;
    }
    // Limiting here lets the Previous and Next buttons pass the index minus or plus one without a
    // check at either end.
    m_currentPage = qBound(0, index, int(m_pages.size()) - 1);
    ui->tbPage->setText(tr("%1/%2").arg(m_currentPage + 1).arg(m_pages.size()));
}

bool PrintWidget::printPages(QPrinter &target)
{
    // The target's printable area can start elsewhere than the one the pages were laid out for.
    // Subtracting its corner puts the images at their laid-out place on the sheet.
    const QRectF pageRect = target.pageRect(QPrinter::DevicePixel);
    return ReportSheets::paint(target, m_pages, m_geometry.offset() - pageRect.topLeft());
}

void PrintWidget::reportPrintFailure()
{
    UserDialogs::instance().message(dialogParent(), QMessageBox::Warning, tr("Error"),
                                    tr("The report could not be printed."));
}

QWidget *PrintWidget::dialogParent()
{
    // While this window is not visible, dialogs belong to the anchor widget instead, provided that
    // it was set and still exists.
    return !isVisible() && m_dialogAnchor ? m_dialogAnchor.data() : this;
}

bool PrintWidget::hasDestination(const QPrinter &printer)
{
    // Without any printer Qt falls back to PDF output, which needs a file to go to.
    return printer.outputFormat() == QPrinter::NativeFormat || !printer.outputFileName().isEmpty();
}

QString PrintWidget::suggestedPdfPath() const
{
    // The first ticked trace names the file; with none ticked, the first trace there is.
    const QList<ReportWindow> windows = reportWindows();
    for (const bool tickedOnly : {true, false}) {
        for (const ReportWindow &window : windows) {
            for (int j = 0; j < window.traces.size(); ++j) {
                const TraceDocument *trace = window.traces.at(j);
                if (!trace || trace->filePath().isEmpty() || (tickedOnly && !window.checked.value(j)))
                    continue;
                const QFileInfo file(trace->filePath());
                // completeBaseName drops just the last suffix: "line.01.sor" suggests
                // "line.01.pdf" in the folder of the trace.
                return file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"));
            }
        }
    }
    return QDir::home().filePath(tr("report") + QStringLiteral(".pdf"));
}

bool PrintWidget::printToPdfFile()
{
    QString path = UserDialogs::instance().saveFileName(dialogParent(), tr("Print to PDF file"),
                                                        suggestedPdfPath(), tr("PDF files (*.pdf)"));
    if (path.isEmpty() || m_printStopped)
        return false; // cancelled, or the window has closed meanwhile
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString reason;
    // The pages were laid out at this window's logical resolution; passing the same value makes
    // one image pixel one dot of the PDF.
    if (PdfReportFile::write(path, m_pages, m_printer->pageLayout(), logicalDpiX(), m_geometry.offset(),
                             &reason))
        return true;
    UserDialogs::instance().message(
        dialogParent(), QMessageBox::Warning, tr("Error"),
        tr("The report could not be written to %1:\n%2").arg(QDir::toNativeSeparators(path), reason));
    return false;
}

// Prints to m_printer without a printer dialog and without reading or saving the settings. True
// also covers a report with no pages; false covers a cancelled file dialog as well as a failure.
bool PrintWidget::PrintAllPages()
{
    if (m_pages.isEmpty())
        return true; // no blank sheet for an empty report
    // Puts m_printing back on every way out of the function, so closeEvent sees it set just while
    // a print is under way.
    const QScopedValueRollback<bool> printing(m_printing, true);
    // A close during an earlier print must not stop this one.
    m_printStopped = false;
    if (!hasDestination(*m_printer))
        return printToPdfFile(); // no printer installed: the report goes to a PDF file
    if (printPages(*m_printer))
        return true;
    reportPrintFailure();
    return false;
}

bool PrintWidget::pdfFileChosen() const
{
    // The PDF entry is recognised by its item data, because its caption is translated.
    return ui->cbPrinter->currentData().toString().isEmpty();
}

void PrintWidget::fillPrinterList()
{
    const QSignalBlocker blocker(ui->cbPrinter);
    ui->cbPrinter->clear();
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        ui->cbPrinter->addItem(name, name);
    ui->cbPrinter->addItem(tr("PDF file"), QString()); // always there, printers or not
    const QString preferred = QPrinterInfo::defaultPrinterName();
    // Without a default printer, or with one that is not in the list, the last entry is selected,
    // which is the PDF file.
    const int index = preferred.isEmpty() ? -1 : ui->cbPrinter->findData(preferred);
    ui->cbPrinter->setCurrentIndex(index >= 0 ? index : ui->cbPrinter->count() - 1);
}

void PrintWidget::on_bPrint_clicked()
{
    // While one print waits in a dialog, a further click is ignored, so two prints cannot overlap.
    if (m_pages.isEmpty() || m_printing)
        return;
    const QScopedValueRollback<bool> printing(m_printing, true);
    m_printStopped = false;
    // Stored before a dialog opens, so the settings are kept even if the user then cancels the
    // print. A failed save is reported and printing goes on.
    ReadSettingsFromForm();
    SaveSettings();
    if (pdfFileChosen()) {
        printToPdfFile();
        return;
    }
    // The user's choice of printer goes into a separate object, so m_printer keeps the paper and
    // margins that the pages were laid out for.
    QPrinter target(QPrinter::ScreenResolution);
    target.setPrinterName(ui->cbPrinter->currentData().toString());
    // The dialog shows the report's pages; every page is printed, so it offers no range to choose.
    target.setFromTo(1, m_pages.size());
    // A window closed while the dialog was open counts as a cancel, even when the dialog itself
    // was accepted.
    if (!UserDialogs::instance().choosePrinter(this, &target, QAbstractPrintDialog::PrintSelection) ||
        m_printStopped)
        return;
    if (!printPages(target))
        reportPrintFailure();
}

void PrintWidget::closeEvent(QCloseEvent *event)
{
    // The program is closing (the main window closes its print windows): the dialog still
    // open in the print's stack returns into a window that is gone, and nothing goes out.
    if (m_printing)
        m_printStopped = true;
    QWidget::closeEvent(event);
}

void PrintWidget::on_bPageSetup_clicked()
{
    if (UserDialogs::instance().pageSetup(this, m_printer.get()))
        onPageSetupAccepted();
}

void PrintWidget::onPageSetupAccepted()
{
    // The geometry comes first, because BuildPages takes the image size and the usable area from
    // it.
    UpdatePageGeometry();
    BuildPages();
    SetCurrentPage(m_currentPage);
    m_preview->refresh();
}

// --- preview controls -----------------------------------------------------------------------------

void PrintWidget::on_bFirst_clicked()
{
    // Turning pages builds nothing: it moves the index that the preview asks for when it repaints.
    SetCurrentPage(0);
    m_preview->refresh();
}

void PrintWidget::on_bPrevious_clicked()
{
    SetCurrentPage(m_currentPage - 1);
    m_preview->refresh();
}

void PrintWidget::on_bNext_clicked()
{
    SetCurrentPage(m_currentPage + 1);
    m_preview->refresh();
}

void PrintWidget::on_bLast_clicked()
{
    SetCurrentPage(int(m_pages.size()) - 1);
    m_preview->refresh();
}

void PrintWidget::on_cbScale_activated(int index)
{
    // Entry 0 fits the width and entry n takes PreviewScales[n - 1], so entry 4 is scale 1. The
    // entries of the box must keep the order of that array.
    if (index == 0)
        m_preview->setScale(PreviewView::FitWidth);
    else if (index >= 1 && index <= int(std::size(PreviewScales)))
        m_preview->setScale(PreviewScales[index - 1]);
}

// --- report settings --------------------------------------------------------------------------------

void PrintWidget::on_tbHeader_editingFinished()
{
    m_workingHeader = ui->tbHeader->text();
    refreshReport();
}

void PrintWidget::on_tbFooter_editingFinished()
{
    m_workingFooter = ui->tbFooter->text();
    refreshReport();
}

void PrintWidget::UpdateDocument()
{
    refreshReport();
}

void PrintWidget::MarginEditingFinished()
{
    double margins[4];
    // Left, top, right, bottom: the order in which applyMargins takes them below.
    QLineEdit *edits[4] = {ui->tbLeftMargin, ui->tbTopMargin, ui->tbRightMargin, ui->tbBottomMargin};
    for (int i = 0; i < 4; ++i) {
        margins[i] = edits[i]->text().toDouble(); // no number: 0
        ClampMargin(margins[i], edits[i]);
    }
    applyMargins(margins[0], margins[1], margins[2], margins[3]);
    // Margins, geometry, pages: each step reads what the one before it has set, so the order
    // cannot change.
    UpdatePageGeometry();
    refreshReport();
}

void PrintWidget::on_chbCompactReport_clicked()
{
    refreshReport();
    ui->constructorWidget->setVisible(!ui->chbCompactReport->isChecked());
    // The compact report's plots never show events: the option has nothing to say there.
    ui->chbEvents->setEnabled(!ui->chbCompactReport->isChecked());
}

void PrintWidget::on_bSelectAll_clicked()
{
    // setChecked emits no clicked signal, so the loop triggers no build for single boxes and the
    // report is built once afterwards.
    for (QCheckBox *box : qAsConst(m_traceBoxes))
        box->setChecked(true);
    refreshReport();
}

void PrintWidget::on_bDeselectAll_clicked()
{
    for (QCheckBox *box : qAsConst(m_traceBoxes))
        box->setChecked(false);
    refreshReport();
}

// --- section list -------------------------------------------------------------------------------------

int PrintWidget::rowId(int row) const
{
    const QListWidgetItem *item = ui->lwPrint->item(row);
    // A row outside the list has no item and gives -1.
    return item ? item->data(Qt::ToolTipRole).toString().toInt() : -1;
}

void PrintWidget::on_lwPrint_currentRowChanged(int row)
{
    // Only page breaks can be deleted; the other sections can be unticked but stay in the list.
    ui->bDeleteBreak->setEnabled(row >= 0 && rowId(row) == ReportSections::PageBreak);
}

void PrintWidget::moveCurrentRow(int step)
{
    const int row = ui->lwPrint->currentRow();
    const int target = row + step;
    // Without a current row, or at the end the step points to, the list stays as it is.
    if (row < 0 || target < 0 || target >= ui->lwPrint->count())
        return;
    QListWidgetItem *item = ui->lwPrint->takeItem(row);
    // Whether a row is hidden is kept by the list and not by the item, so it is lost when the item
    // is taken out and must be set again after the insertion.
    const bool hidden = item->isHidden();
    ui->lwPrint->insertItem(target, item);
    item->setHidden(hidden);
    // The moved row stays current, so repeated clicks carry the same section further.
    ui->lwPrint->setCurrentRow(target);
}

void PrintWidget::on_bUp_clicked()
{
    moveCurrentRow(-1);
    UpdateSelectedSections();
    refreshReport();
}

void PrintWidget::on_bDown_clicked()
{
    moveCurrentRow(+1);
    UpdateSelectedSections();
    refreshReport();
}

void PrintWidget::on_bBreak_clicked()
{
    auto *item = new QListWidgetItem(tr("Page Break"));
    item->setData(Qt::ToolTipRole, QString::number(ReportSections::PageBreak));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    {
        const QSignalBlocker blocker(ui->lwPrint); // the current row stays where it is
        // The break goes right below the current row; with no current row (-1) it lands at the
        // top.
        ui->lwPrint->insertItem(ui->lwPrint->currentRow() + 1, item);
    }
    UpdateSelectedSections();
    refreshReport();
}

void PrintWidget::on_bDeleteBreak_clicked()
{
    const int row = ui->lwPrint->currentRow();
    // takeItem hands the item over to the caller, which has to delete it. The id is checked again
    // here, so another section is not removed even if the slot is called for one.
    if (row >= 0 && rowId(row) == ReportSections::PageBreak)
        delete ui->lwPrint->takeItem(row);
    // After the removal another row may be current, and the button has to match that one.
    on_lwPrint_currentRowChanged(ui->lwPrint->currentRow());
    UpdateSelectedSections();
    refreshReport();
}

void PrintWidget::on_lwPrint_itemChanged(QListWidgetItem *)
{
    // Reached when an item in the list changes, such as a tick set by the user. InitReportSections
    // and on_bBreak_clicked block the list's signals and renew the selection themselves.
    UpdateSelectedSections();
    refreshReport();
}
