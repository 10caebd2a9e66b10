// The older-format window's frame and document: construction, the information box, the
// segment table, the shortening dialog, saving, closing and the action states.

#include "windows/TZKWindow.h"

#include "document/ProgramSettings.h"
#include "document/Tzkfile.h"
#include "document/myutils.h"
#include "platform/UserDialogs.h"
#include "windows/DocumentSaves.h"
#include "windows/InfoBox.h"
#include "windows/ShorteningDialog.h"
#include "windows/TzkTraceItem.h"

#include "ui_ChildWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace
{

// The numbers double as table column indexes and as the cases of onUkorTableCellChanged; the
// labels in setTableHeaders must stay in this order.
enum UkorColumn { CoefficientColumn = 0, StartColumn = 1, EndColumn = 2, NameColumn = 3 };

const QString tzkFilter = QStringLiteral("*.tzk");
const QString tzkExtension = QStringLiteral(".tzk");

// Six significant digits without trailing zeros: 1234.5678 gives "1234.57" and 1.4660 gives
// "1.466".
QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// A cell that cannot be edited can still be selected, so a click on it chooses its row's segment.
// The table takes ownership of the item in setItem.
QTableWidgetItem *cell(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

TZKWindow::TZKWindow(ProgramSettings *settings, QWidget *parent) : ChildWindow(settings, parent)
{

    // One trace without calculation modes: the mode box would only change the frame's state.
    useFixedCursorNames();

    QTableWidget *table = form()->ukorTable;
    table->show();
    // Both slots are meant for the user's edits and choices: fillUkorTable blocks the table's
    // signals while it rebuilds the rows.
    connect(table, &QTableWidget::cellChanged, this, &TZKWindow::onUkorTableCellChanged);
    connect(table, &QTableWidget::currentCellChanged, this, &TZKWindow::onUkorTableCurrentRowChanged);
    form()->eventTableArea->hide();
    setTableHeaders();
    selectedSegmentRow = -1;
}

TZKWindow::~TZKWindow()
{
    // The dialog has no parent: it must not report to a window that is gone.
    if (m_shorteningDialog) {
        QObject::disconnect(m_shorteningDialog, nullptr, this, nullptr);
        // The dialog has WA_DeleteOnClose, so closing it also frees it; without a parent nothing
        // else would.
        m_shorteningDialog->close();
    }
}

void TZKWindow::setTableHeaders()
{
    form()->ukorTable->setHorizontalHeaderLabels({myutils::shorteningColumnTitle(),
                                                  myutils::startColumnTitle(), myutils::endColumnTitle(),
                                                  myutils::commentColumnTitle()});
}

void TZKWindow::changeEvent(QEvent *event)
{
    ChildWindow::changeEvent(event);
    // The frame has already handled the event above; the rest here concerns a change of language.
    if (event->type() != QEvent::LanguageChange)
        return;
    setTableHeaders();
    if (!tzkFile)
        return;
    fillInfoBox();
    // The read-outs are finished texts, so they are composed again for the cursors' present
    // pixels; the cursors themselves do not move.
    showReadouts(plot->markerPixel(MarkerCursorA), plot->markerPixel(MarkerCursorB));
}

// --- the document ------------------------------------------------------------------------------

void TZKWindow::setFile(Tzkfile *document)
{
    // A window shows one document for its whole life: null or a second document is refused before
    // anything changes, and the window does not take that one over.
    if (!document || tzkFile)
        return;
    tzkFile = document;
    tzkFile->setParent(this);
    auto item = std::make_unique<TzkTraceItem>(*tzkFile);
    // The plain pointer has to be taken before the move, which leaves item empty; from then on the
    // frame owns the object.
    tzkItem = item.get();
    showPlotItem(std::move(item));

    infoBox = new InfoBox(tzkFile, nullptr);
    addToSidePanel(infoBox);
    fillInfoBox();
    tzkItem->setColour(paletteColor(0));
    infoBox->setColor(tzkItem->colour());
    tzkItem->setInfoBox(infoBox);
    infoBox->show();
    connect(infoBox, &InfoBox::ColorButtonClikced, this, &TZKWindow::InfoBoxColorButtonClicked);
    connect(infoBox, &InfoBox::CloseButtonClicked, this, &TZKWindow::InfoBoxCloseButtonClicked);

    fillUkorTable();
    setWindowTitle(tzkFile->fileName());
    redrawPlot(true);
    // Pixel 0 lies left of the plot, and moveCursor raises it to the left margin, so cursor A
    // starts at the plot's left edge. The move also fills the read-outs through cursorMoved, which
    // needs the document and its item in place.
    plot->moveCursor(true, 0);
    setTraceShown();
    resetSplitter();
}

void TZKWindow::fillInfoBox()
{
    if (!infoBox || !tzkFile)
        return;
    infoBox->setTzkInfo(tzkFile->infoBoxRows());
}

QList<TraceDocument *> TZKWindow::printedDocuments() const
{
    return tzkFile ? QList<TraceDocument *>{tzkFile} : QList<TraceDocument *>{};
}

QString TZKWindow::activeFileName() const
{
    return tzkFile ? tzkFile->fileName() : QString();
}

QString TZKWindow::activeFilePath() const
{
    return tzkFile ? tzkFile->filePath() : QString();
}

// --- segment table -------------------------------------------------------------------------------

void TZKWindow::fillUkorTable()
{
    QTableWidget *table = form()->ukorTable;
    // Holds until the function returns. Without it each setItem would emit cellChanged, and
    // onUkorTableCellChanged would take the fill for an edit, mark the document modified and queue
    // another fill.
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    const int count = tzkFile ? tzkFile->segmentCount() : 0;
    // A single segment is the file's own coefficient: the table lists only a division.
    if (count >= 2) {
        table->setRowCount(count);
        for (int row = 0; row < count; ++row) {
            // Distances are rounded to whole units and shown in thousands: 12345.6 becomes 12346
            // and then 12.346. An edited end goes back through a factor of 1000.
            const double start = std::round(tzkFile->sampleToDistance(tzkFile->segmentStart(row))) / 1000.0;
            const double end = std::round(tzkFile->sampleToDistance(tzkFile->segmentEnd(row))) / 1000.0;
            table->setItem(row, CoefficientColumn,
                           cell(shortNumber(double(tzkFile->segmentCoefficient(row))), true));
            table->setItem(row, StartColumn, cell(shortNumber(start), false));
            // The last segment has no follower to give way to, so its end is fixed: of three rows,
            // 0 and 1 can be edited and 2 cannot. onUkorTableCellChanged tests the same condition.
            table->setItem(row, EndColumn, cell(shortNumber(end), row + 1 < count));
            table->setItem(row, NameColumn, cell(tzkFile->segmentName(row), true));
        }
    }
    // The selection survives a rebuild as long as its row exists. With signals blocked,
    // setCurrentCell does not reach the row slot, which is fine as selectedSegmentRow already
    // holds the row.
    if (selectedSegmentRow >= 0 && selectedSegmentRow < table->rowCount())
        table->setCurrentCell(selectedSegmentRow, 0);
    else
        selectSegment(-1);
}

// Keeps the row for the table and passes it to the item for the shading. It asks for no repaint;
// that is left to the caller.
void TZKWindow::selectSegment(int row)
{
    selectedSegmentRow = row;
    if (tzkItem)
        tzkItem->setSelectedSegment(row >= 0 ? std::optional<int>(row) : std::nullopt);
}

// Takes one edited cell into the document. Coefficient and end edits finish with a queued rebuild
// of the table, whether accepted or refused; a name edit returns early, since it alters neither
// the curve nor another cell.
void TZKWindow::onUkorTableCellChanged(int row, int column)
{
    if (!tzkFile || row < 0 || row >= tzkFile->segmentCount())
        return;
    const QTableWidgetItem *item = form()->ukorTable->item(row, column);
    const QString text = item ? item->text() : QString();
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    bool changed = false;
    switch (column) {
    case CoefficientColumn:
        // Both limits are allowed values. A text such as "nan" can parse as a number, but it fails
        // both comparisons and is refused.
        if (isNumber && value >= ShorteningDialog::lowest && value <= ShorteningDialog::highest) {
            tzkFile->setSegmentCoefficient(float(value), row);
            changed = true;
        }
        break;
    case EndColumn:
        // The tests run from left to right, so the document is asked to move an end only for a
        // valid number and a row with a follower. A typed 12.5 is passed on as 12500.
        changed =
            isNumber && row + 1 < tzkFile->segmentCount() && tzkFile->setSegmentEnd(value * 1000.0, row);
        break;
    case NameColumn:
        // Committing a cell without changing its text must not mark the document as modified.
        if (text != tzkFile->segmentName(row)) {
            tzkFile->setSegmentName(text, row);
            tzkFile->setModified();
        }
        return;
    default:
        return;
    }
    if (changed) {
        tzkFile->setModified();
        redrawPlot(false);
        fillInfoBox(); // a single segment's coefficient is the file's
    }
    // The edit's own cell is being committed now: the rows are rebuilt once it is done. A
    // refused value is shown as stored again.
    QMetaObject::invokeMethod(
        this, [this] { fillUkorTable(); }, Qt::QueuedConnection);
}

void TZKWindow::onUkorTableCurrentRowChanged(int row, int, int, int)
{
    // Qt reports row -1 when the table has no current cell left, which clears the shading.
    selectSegment(row);
    redrawPlot(false);
}

// --- shortening dialog ------------------------------------------------------------------------------

void TZKWindow::showShorteningDialog()
{
    if (m_shorteningDialog)
        return; // it is application-modal: the one that is open already asks
    auto *dialog = new ShorteningDialog(nullptr);
    // Closing deletes the dialog, and m_shorteningDialog, a QPointer, then becomes null by itself,
    // so the next call can open a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ShorteningDialog::CloseSignal, this, &TZKWindow::onShorteningDialogClose);
    m_shorteningDialog = dialog;
    // show() returns at once; the answer arrives later in onShorteningDialogClose.
    dialog->show();
}

void TZKWindow::onShorteningDialogClose(ShorteningDialog *dialog)
{
    // A cancelled dialog changes nothing. Without samples the last index below would be -1.
    if (!dialog || !dialog->isAccepted() || !tzkFile || tzkFile->sampleCount() <= 0)
        return;
    const int last = tzkFile->sampleCount() - 1;
    const TracePlotView &view = *plot;
    const int xA = view.markerPixel(MarkerCursorA);
    const int xB = view.markerPixel(MarkerCursorB);
    // A cursor may stand beyond the end of the curve; it then counts as the last sample, index 999
    // of 1000.
    const int sA =
        std::min(tzkFile->screenToSample(xA, view.plotWidthPx(), view.zoomFactorX(), view.scrollX()), last);
    const int sB =
        std::min(tzkFile->screenToSample(xB, view.plotWidthPx(), view.zoomFactorX(), view.scrollX()), last);
    // Cursor A may be to the right of B, so the span is put in order first: samples 700 and 200
    // are passed as 200 and 700.
    tzkFile->applyShortening(std::min(sA, sB), std::max(sA, sB), dialog->coefficient());
    tzkFile->setModified();
    redrawPlot(false);
    fillInfoBox();
    // The cursors stay on their samples; their distances follow the new segments.
    showReadouts(plot->markerPixel(MarkerCursorA), plot->markerPixel(MarkerCursorB));
    fillUkorTable();
}

// --- saving and closing ------------------------------------------------------------------------------

bool TZKWindow::writeDocument(const QString &path, ByteFiles::Identity &identity)
{
    emit SaveStartedSignal();
    DocumentSaves::Ending ending;
    // The write may still be under way after this function returns, and the window may be gone
    // when a failure is reported, so the callback holds it weakly.
    const QPointer<TZKWindow> window(this);
    ending.failed = [window] {
        if (window)
            window->showDocumentName();
    };
    // The document is turned into bytes at this point; edits made afterwards are not part of this
    // save.
    return DocumentSaves::begin(this, tzkFile, path, tzkFile->toByteArray(), identity, ending);
}

void TZKWindow::showDocumentName()
{
    if (!tzkFile)
        return;
    setWindowTitle(tzkFile->fileName());
    if (infoBox)
        infoBox->setFileName(tzkFile->fileName());
}

bool TZKWindow::saveActiveTrace()
{
    if (!tzkFile)
        return false;
    const QString path = tzkFile->filePath();
    // A document without a path, or whose file has since disappeared, is saved under a name the
    // user chooses.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return saveActiveTraceAs();
    if (!writeDocument(path, tzkFile->fileIdentity()))
        return false;
    tzkFile->clearModified();
    return true;
}

bool TZKWindow::saveActiveTraceAs()
{
    if (!tzkFile)
        return false;
    const QString answer = UserDialogs::instance().saveFileName(
        this, tr("Save file as"), programSettings() ? programSettings()->lastDirectory() : QString(),
        tzkFilter);
    if (answer.isEmpty())
        return false;
    // "trace" becomes "trace.tzk", "TRACE.TZK" stays as it is, and "a.sor" becomes "a.sor.tzk".
    const QString path = answer.endsWith(tzkExtension, Qt::CaseInsensitive) ? answer : answer + tzkExtension;
    // A file that was not written keeps the document's name: its own file is still the one.
    ByteFiles::Identity written; // the user chose it: whatever it is now
    if (!writeDocument(path, written))
        return false;
    tzkFile->setFilePath(path);
    // The next saveActiveTrace hands this identity to writeDocument as the file it expects at the
    // path.
    tzkFile->setFileIdentity(written);
    showDocumentName();
    if (programSettings())
        programSettings()->setLastDirectory(myutils::dirName(path));
    emit AddRecentFileSignal(path);
    return true;
}

bool TZKWindow::settleDocumentChanges()
{
    // A save still on its way ends first: one that fails leaves changes to save.
    if (tzkFile)
        DocumentSaves::await(tzkFile);
    if (!tzkFile || !tzkFile->isModified())
        return true;
    const QMessageBox::StandardButton answer = UserDialogs::instance().question(
        this, QMessageBox::Question, ChildWindow::tr("Confirm"),
        ChildWindow::tr("Save changes made to file?") + QLatin1Char('\n') + tzkFile->fileName(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    switch (answer) {
    case QMessageBox::Yes:
        // A cancelled file dialog or a failed write keeps the window, as Cancel does; the
        // window goes only when its file is on disk.
        return saveActiveTrace() && DocumentSaves::await(tzkFile);
    case QMessageBox::No:
        return true;
    // Any other answer, Cancel included, keeps the window and its changes.
    default:
        return false;
    }
}

void TZKWindow::closeEvent(QCloseEvent *event)
{
    if (!settleDocumentChanges()) {
        event->ignore();
        return;
    }
    event->accept();
    // Emitted for an accepted close only, so a listener does not drop a window that stays open.
    emit CloseSignal(this);
}

void TZKWindow::InfoBoxCloseButtonClicked()
{
    // Goes through closeEvent, so the question about unsaved changes is asked here too.
    close();
}

void TZKWindow::InfoBoxColorButtonClicked()
{
    if (!tzkItem)
        return;
    const QColor chosen = UserDialogs::instance().color(this, tzkItem->colour(), QString());
    // An invalid colour or the present one leaves everything as it is and saves a repaint.
    if (!chosen.isValid() || chosen == tzkItem->colour())
        return;
    tzkItem->setColour(chosen);
    if (infoBox)
        infoBox->setColor(chosen);
    redrawPlot(false);
}

// --- action states -----------------------------------------------------------------------------------

TraceWindowFlags TZKWindow::actionStates() const
{
    TraceWindowFlags flags;
    flags.fileTraceCount = tzkFile ? 1 : 0;
    flags.zoom = ZoomActionStates::from(plot->zoomStates());
    flags.areaZoomArmed = plot->isAreaZoomArmed();
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // window around it is not shown.
    flags.sidePanelVisible = !form()->scrollArea->isHidden();
    flags.gridShown = false;
    flags.calcMode = 0;
    flags.eventPanelVisible = !form()->evWidget->isHidden();
    flags.filterOn = isLogScale(); // the menu's filter state shows the logarithmic view
    return flags;
}
