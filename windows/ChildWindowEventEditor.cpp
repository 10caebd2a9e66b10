// The event editor of a trace window: adding an event at a cursor, editing and deleting events
// from the table's context menu, deleting the events between the cursors, and closing the editor
// with OK (the edit stays) or Cancel (the events from before it come back). An open editor holds
// the window in the five-point mode, whose markers stand on the edited event.

#include "windows/ChildWindow.h"

#include "document/Autoanalysis.h"
#include "document/EventEdit.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"

#include "platform/UserDialogs.h"
#include "ui_ChildWindow.h"
#include "windows/DocumentMessages.h"

#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

// --- adding --------------------------------------------------------------------------------------

void ChildWindow::on_bAddEvent_clicked()
{
    if (!canAddEvent())
        return;
    refreshCandidateEvents();
    savedCalcMode = calcMode;
    int insertAt = 0;
    const FivePointMarkers::Markers markers = proposeEventMarkers(insertAt);
    m_edit = EventEdit::add(*activeTrace(), insertAt, markers);
    openEventEditor();
}

void ChildWindow::refreshCandidateEvents()
{
    // The events that the search finds serve as defaults for the new event's sections.
    KeyEventList candidates;
    Autoanalysis analysis(activeTrace());
    const int count = analysis.findEvents(candidates);
    if (count < 0) {
        DocumentMessages::reportAnalysisError(analysis, this);
        return; // the trace keeps the candidates it had
    }
    if (candidates.size() > 1)
        candidates[0].markers[3] = candidates[0].markers[1];
    activeTrace()->setCandidateEvents(candidates);
}

FivePointMarkers::Markers ChildWindow::proposeEventMarkers(int &insertAt) const
{
    const double p =
        TraceUnits::roundHalfAway(calcMode == CalcFivePoint ? m_markers.centre : pointForNewEvent());
    FivePointMarkers::Markers m{p, 0.0, p, p, 0.0};
    const Sorfile *trace = activeTrace();
    insertAt = trace->eventMarkerDefaults(p, p, p, m.leftStart, m.rightEnd);
    m.leftStart = std::max(m.leftStart, 0.0);
    m.leftEnd = std::max(m.leftEnd, 0.0);
    // The defaults may end the right section before the event near the end of the trace.
    FivePointMarkers::keepInside(m, trace->pointCount() - 1);
    return m;
}

void ChildWindow::openEventEditor()
{
    selectedEventRow = m_edit->index();
    setEventEditMode(true, m_edit->isLastEvent(), m_edit->isReflective() ? 1 : 0);
    fillEventTable();
    setCalcMode(CalcFivePoint, true, true);
    redrawPlot(false);
}

// --- context menu --------------------------------------------------------------------------------

void ChildWindow::ShowEventTableMenu(QPoint pos)
{
    if (m_edit)
        return;
    // No parent: the window may go while the menu is open, and the menu must not go with it.
    QMenu menu;
    QAction *edit = menu.addAction(tr("Edit event"));
    QAction *remove = menu.addAction(tr("Delete event"));
    edit->setEnabled(!eventsLocked());
    remove->setEnabled(!eventsLocked());
    const QPointer<ChildWindow> self(this);
    QAction *chosen = menu.exec(ui->eventTable->viewport()->mapToGlobal(pos));
    if (!self)
        return;
    if (chosen == edit)
        editSelectedEvent();
    else if (chosen == remove)
        deleteSelectedEvent();
}

/// Row of the first selected cell of the event table, or -1.
static int firstSelectedRow(const QTableWidget *table)
{
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ChildWindow::editSelectedEvent()
{
    Sorfile *const trace = activeTrace();
    if (!trace || m_edit || eventsLocked())
        return;
    const int row = firstSelectedRow(ui->eventTable);
    if (row < 0 || row >= trace->eventCount())
        return;
    m_edit = EventEdit::open(*trace, row);
    if (!m_edit)
        return;
    savedCalcMode = calcMode;
    openEventEditor();
}

void ChildWindow::deleteSelectedEvent()
{
    Sorfile *const trace = activeTrace();
    if (!trace || m_edit || eventsLocked())
        return;
    const int row = firstSelectedRow(ui->eventTable);
    if (row < 0 || row >= trace->eventCount())
        return;
    trace->deleteEvent(row);
    selectedEventRow = -1;
    redrawPlot(false);
    fillEventTable();
}

// --- while editing ---------------------------------------------------------------------------------

void ChildWindow::on_cbEventType_activated(int index)
{
    if (!m_edit)
        return;
    m_edit->setReflective(index == 1);
    fillEventTable();
}

void ChildWindow::on_chbEndOfFiber_clicked()
{
    if (!m_edit)
        return;
    m_edit->setEndOfFiber();
    fillEventTable();
    redrawPlot(false);
    ui->chbEndOfFiber->setEnabled(false);
}

// --- closing the editor ------------------------------------------------------------------------------

void ChildWindow::leaveEventEditMode()
{
    m_edit.reset();
    setEventEditMode(false, false, 0);
    setCalcMode(savedCalcMode, true, true);
}

void ChildWindow::on_bOkEvent_clicked()
{
    if (!m_edit)
        return;
    // Only the trace whose events the edit began from takes its result.
    if (holdsTrace(m_edit->trace()))
        m_edit->confirm();
    leaveEventEditMode();
    fillEventTable();
    redrawPlot(false);
}

void ChildWindow::on_bCancelEvent_clicked()
{
    cancelEventEdit();
}

void ChildWindow::cancelEventEdit()
{
    if (!m_edit)
        return;
    if (holdsTrace(m_edit->trace()))
        m_edit->cancel();
    leaveEventEditMode();
    fillEventTable();
    redrawPlot(false);
}

// --- deleting between the cursors ----------------------------------------------------------------------

void ChildWindow::on_bDeleteEvent_clicked()
{
    const Sorfile *trace = activeTrace();
    if (!trace || trace->eventCount() <= 0 || calcMode == CalcFivePoint || m_edit || eventsLocked())
        return;
    const double from = TraceUnits::roundHalfAway(std::min(plot->cursorAPosition(), plot->cursorBPosition()));
    const double to = TraceUnits::roundHalfAway(std::max(plot->cursorAPosition(), plot->cursorBPosition()));
    const int count = trace->countEventsInRange(from, to);
    if (count == 0) {
        UserDialogs::instance().message(this, QMessageBox::Information, tr("Delete events"),
                                        tr("No event lies between the cursors."));
        return;
    }
    const QPointer<ChildWindow> self(this);
    const QMessageBox::StandardButton answer =
        UserDialogs::instance().question(this, QMessageBox::Question, tr("Delete events"),
                                         tr("Delete %n event(s) between the cursors?", nullptr, count),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (!self || answer != QMessageBox::Yes || !activeTrace())
        return;
    activeTrace()->deleteEventsInRange(from, to);
    selectedEventRow = -1;
    redrawPlot(false);
    fillEventTable();
}
