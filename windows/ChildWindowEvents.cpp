// The event panel of a trace window: the event table with its summary, the buttons' states,
// showing the panel, and the automatic event search on a trace.

#include "windows/ChildWindow.h"

#include "document/Autoanalysis.h"
#include "document/EventValueText.h"
#include "document/Sorfile.h"
#include "document/myutils.h"
#include "windows/DocumentMessages.h"
#include "windows/InfoBox.h"

#include "ui_ChildWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace
{

enum EventColumn {
    ColumnType,
    ColumnDistance,
    ColumnLoss,
    ColumnAttenuation,
    ColumnReflectance,
    ColumnComment
};

constexpr int minimumPlotHeight = 300; ///< px the plot keeps below a long event table

QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

void ChildWindow::connectEventTable()
{
    QTableWidget *table = ui->eventTable;
    connect(table, &QWidget::customContextMenuRequested, this, &ChildWindow::ShowEventTableMenu);
    connect(table, &QTableWidget::cellChanged, this, &ChildWindow::onEventTableTextChanged);
    connect(table, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { onEventTableRowChanged(row); });
}

// --- the table -----------------------------------------------------------------------------------

void ChildWindow::fillEventTable()
{
    QTableWidget *table = ui->eventTable;
    // No edit or selection slot may run while the rows are rebuilt.
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    updateEventSummary();
    const Sorfile *trace = activeTrace();
    const int count = trace ? std::min<int>(trace->eventCount(), trace->keyEvents().size()) : 0;
    if (count <= 0)
        return;
    // Distances count from the first event when it lies beyond the pulse's dead zone.
    const qint32 first = trace->eventTime(0);
    const double start = std::round(trace->pulseWidth() / 10.0) < first ? first : 0.0;
    table->setRowCount(count);
    for (int row = 0; row < count; ++row)
        fillEventRow(row, start);
    if (selectedEventRow >= count)
        selectedEventRow = -1;
    // Set on the selection model itself: while an event is edited the table takes no selection
    // from the user, and selectRow() would select nothing.
    if (selectedEventRow >= 0)
        table->selectionModel()->setCurrentIndex(table->model()->index(selectedEventRow, ColumnDistance),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    fitColumns();
    if (count != m_fittedEventRows)
        fitEventPanel();
}

void ChildWindow::fitColumns()
{
    QTableWidget *table = ui->eventTable;
    const QFontMetrics fm(table->font());
    // The cell's text margins, as the item delegate keeps them.
    const int margins =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 4;
    for (int column = 0; column < table->columnCount(); ++column) {
        int width = table->horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < table->rowCount(); ++row) {
            if (const QTableWidgetItem *item = table->item(row, column))
                width = std::max(width, fm.horizontalAdvance(item->text()) + margins);
        }
        // Never narrower than the user made it.
        if (width > table->columnWidth(column))
            table->setColumnWidth(column, width);
    }
}

void ChildWindow::fitEventPanel()
{
    if (ui->evWidget->isHidden())
        return;
    QTableWidget *table = ui->eventTable;
    m_fittedEventRows = table->rowCount();
    int tableHeight = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        tableHeight += table->rowHeight(row);
    if (table->horizontalHeader()->length() > table->viewport()->width())
        tableHeight += table->horizontalScrollBar()->sizeHint().height();
    // The margins and frames around the table, up to the panel; the buttons beside the table
    // may need more.
    int around = 0;
    for (QWidget *w = table->parentWidget(); w; w = w->parentWidget()) {
        const QMargins frame = w->contentsMargins();
        around += frame.top() + frame.bottom();
        if (const QLayout *layout = w->layout())
            around += layout->contentsMargins().top() + layout->contentsMargins().bottom();
        if (w == ui->evWidget)
            break;
    }
    const int wanted = std::max(tableHeight + around, ui->evWidget->minimumSizeHint().height());

    const int total = ui->vSplitter->height() - ui->vSplitter->handleWidth();
    // Beyond this the table scrolls: the plot keeps its room.
    const int plotRoom = std::min(minimumPlotHeight, total / 2);
    const int panel = std::max(0, std::min(wanted, total - plotRoom));
    ui->vSplitter->setSizes({panel, std::max(0, total - panel)});
}

void ChildWindow::fillEventRow(int row, double start)
{
    QTableWidget *table = ui->eventTable;
    const Sorfile *trace = activeTrace();
    const qint32 time = trace->eventTime(row);

    QTableWidgetItem *type = readOnlyItem(QString());
    type->setIcon(QIcon(myutils::eventIconPath(trace->eventCode(row), trace->eventLoss(row))));
    table->setItem(row, ColumnType, type);

    QString distance = shortNumber(trace->timeToDistance(time - start) / 1000.0);
    if (start != 0.0)
        distance +=
            QStringLiteral(" (") + shortNumber(trace->timeToDistance(time) / 1000.0) + QStringLiteral(")");
    table->setItem(row, ColumnDistance, readOnlyItem(distance));
    table->setItem(row, ColumnLoss, readOnlyItem(EventValueText::loss(trace->eventLoss(row))));
    table->setItem(row, ColumnAttenuation,
                   readOnlyItem(EventValueText::attenuation(trace->eventAttenuation(row))));
    table->setItem(row, ColumnReflectance,
                   readOnlyItem(EventValueText::reflectance(trace->eventReflectance(row))));
    table->setItem(row, ColumnComment, new QTableWidgetItem(trace->eventComment(row)));
}

void ChildWindow::onEventTableTextChanged(int row, int column)
{
    Sorfile *const trace = activeTrace();
    if (column != ColumnComment || !trace || row < 0 || row >= trace->eventCount())
        return;
    if (const QTableWidgetItem *item = ui->eventTable->item(row, column))
        trace->setEventComment(row, item->text());
}

void ChildWindow::onEventTableRowChanged(int row)
{
    if (m_edit)
        return; // the edited event stays the marked one
    selectedEventRow = row;
    // The plot marks the selected event.
    redrawPlot(false);
}

bool ChildWindow::toggleEventTable()
{
    const bool show = ui->evWidget->isHidden();
    ui->evWidget->setVisible(show);
    if (show)
        fitEventPanel();
    return show;
}

// --- buttons -------------------------------------------------------------------------------------

double ChildWindow::pointForNewEvent() const
{
    return plot->lastDraggedMarker() == MarkerCursorA ? plot->cursorAPosition() : plot->cursorBPosition();
}

bool ChildWindow::eventsLocked() const
{
    // Each measured block replaces the measurement trace's events: an edit would be lost.
    return measuring;
}

bool ChildWindow::canAddEvent() const
{
    const Sorfile *trace = activeTrace();
    if (!trace || m_edit || calcMode == CalcFivePoint || eventsLocked())
        return false;
    const double p = pointForNewEvent();
    return trace->pointCount() - p >= 5 && trace->isFreeEventPosition(p);
}

void ChildWindow::updateEventButtons()
{
    const Sorfile *trace = activeTrace();
    if (trace && calcMode != CalcFivePoint && trace->pointCount() - pointForNewEvent() >= 5) {
        ui->bAddEvent->setEnabled(canAddEvent());
        ui->bDeleteEvent->setEnabled(!eventsLocked());
        return;
    }
    // Near the end of the trace, or in the five-point mode, Delete events keeps its state.
    ui->bAddEvent->setEnabled(false);
}

void ChildWindow::setEventEditMode(bool editing, bool lastEvent, int typeIndex)
{
    ui->bAddEvent->setVisible(!editing);
    ui->bDeleteEvent->setVisible(!editing);
    ui->bOkEvent->setVisible(editing);
    ui->bCancelEvent->setVisible(editing);
    ui->cbEventType->setVisible(editing);
    ui->cbEventType->setCurrentIndex(typeIndex);
    ui->chbEndOfFiber->setVisible(editing && !lastEvent);
    // The edited event's row stays the highlighted one: a click elsewhere selects nothing.
    ui->eventTable->setSelectionMode(editing ? QAbstractItemView::NoSelection
                                             : QAbstractItemView::ExtendedSelection);
    if (editing) {
        // Every edit offers the end of fibre afresh.
        ui->chbEndOfFiber->setEnabled(true);
        ui->chbEndOfFiber->setChecked(false);
        showEndOfFiber();
    }
    // The edit recomputes its event in the five-point mode only.
    cbMode->setEnabled(!editing);
    // The active trace cannot change while one of its events is edited.
    for (Sorfile *trace : traceList()) {
        if (infoBox(trace))
            infoBox(trace)->setReferenceEnabled(!editing && trace != activeTrace());
    }
    emit AddModeSignal();
}

void ChildWindow::showEndOfFiber()
{
    if (!m_edit || !m_edit->isEndEvent())
        return;
    // The end stays the end for this edit: shown ticked, whether it is the last event or not.
    ui->chbEndOfFiber->setVisible(true);
    ui->chbEndOfFiber->setChecked(true);
    ui->chbEndOfFiber->setEnabled(false);
}

void ChildWindow::setMeasuring(bool on)
{
    measuring = on;
    showProgressBar(on);
    if (on && m_edit)
        cancelEventEdit();
    updateEventButtons();
}

// --- automatic analysis ----------------------------------------------------------------------------

void ChildWindow::runAutoanalysis()
{
    if (m_edit)
        return; // the edit's backup would no longer match the events
    autoanalyseTrace(activeTrace());
}

void ChildWindow::autoanalyseTrace(Sorfile *trace)
{
    if (!trace)
        return;
    KeyEventList events;
    SorEventsTrailer trailer;
    Autoanalysis analysis(trace);
    const int count = analysis.run(events, trailer);
    if (count < 0) {
        // Without the search library the trace keeps its events.
        DocumentMessages::reportAnalysisError(analysis, this);
        return;
    }
    trace->setKeyEvents(events, trailer);
    fillEventTable();
    redrawPlot(false);
    updateEventButtons();

    const int last = trace->eventCount() - 1;
    if (last < 1 || calcMode == CalcFivePoint || !activeTrace())
        return;
    // The section before the last event; positions are the active trace's.
    plot->setCursorPositions(
        positionOnActiveTrace(trace, trace->eventTimeToPoint(trace->eventMarker(0, last))),
        positionOnActiveTrace(trace, trace->eventTimeToPoint(trace->eventMarker(1, last))));
    updateCursorReadouts();
    plot->updateOverlay();
}

double ChildWindow::positionOnActiveTrace(const Sorfile *trace, double position) const
{
    double onActive = position;
    if (trace != activeTrace()) {
        // The same distance from the fibre's start is another data point on a trace of another
        // spacing, group index or launch cable.
        onActive = activeTrace()->positionFromStart(trace->distanceFromStart(position)).value_or(0.0);
    }
    const double lastPoint = std::max(0, activeTrace()->pointCount() - 1);
    return std::isfinite(onActive) ? std::clamp(onActive, 0.0, lastPoint) : 0.0;
}
