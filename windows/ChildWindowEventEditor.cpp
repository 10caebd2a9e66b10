// The event editor of a trace window: adding an event at a cursor, editing and deleting events
// from the table's context menu, deleting the events between the cursors, and closing the editor
// with OK (the edit stays) or Cancel (the events from before it come back). An open editor holds
// the window in the five-point mode, whose markers stand on the edited event.

#include "windows/ChildWindow.h"

#include "document/Autoanalysis.h"
#include "document/Sorfile.h"
#include "document/TraceUnits.h"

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
    editMode = true;
    editedTrace = activeTrace;
    int insertAt = 0;
    proposeEventMarkers(insertAt);
    activeTrace->addEvent(insertAt, marker0, marker3, marker4, marker5, marker6);
    openEventEditor();
}

void ChildWindow::refreshCandidateEvents()
{
    // The events that the search finds serve as defaults for the new event's sections.
    KeyEventList candidates;
    Autoanalysis analysis(activeTrace);
    const int count = analysis.findEvents(candidates);
    if (count < 0) {
        DocumentMessages::reportAnalysisError(analysis, this);
        return; // the trace keeps the candidates it had
    }
    if (candidates.size() > 1)
        candidates[0].markers[3] = candidates[0].markers[1];
    activeTrace->setCandidateEvents(candidates);
}

void ChildWindow::proposeEventMarkers(int &insertAt)
{
    const double p = TraceUnits::roundHalfAway(calcMode == CalcFivePoint ? marker0 : pointForNewEvent());
    marker0 = marker4 = marker5 = p;
    insertAt = activeTrace->eventMarkerDefaults(p, p, p, marker3, marker6);
    marker3 = std::max(marker3, 0.0);
    marker4 = std::max(marker4, 0.0);
    // The defaults may end the right section before the event near the end of the trace.
    setFivePointMarkers(fivePointMarkers());
}

void ChildWindow::openEventEditor()
{
    setEventEditMode(true, activeTrace->selectedEventIsLast(),
                     activeTrace->selectedEventIsReflective() ? 1 : 0);
    fillEventTable();
    setCalcMode(CalcFivePoint, true, true);
    redrawPlot(false);
}

// --- context menu --------------------------------------------------------------------------------

void ChildWindow::ShowEventTableMenu(QPoint pos)
{
    if (editMode)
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
    if (!activeTrace || editMode || eventsLocked())
        return;
    const int row = firstSelectedRow(ui->eventTable);
    if (row < 0 || row >= activeTrace->eventCount())
        return;
    savedCalcMode = calcMode;
    editMode = true;
    editingExisting = true;
    editedTrace = activeTrace;
    activeTrace->editEvent(row, marker0, marker3, marker4, marker5, marker6);
    setFivePointMarkers(fivePointMarkers());
    openEventEditor();
}

void ChildWindow::deleteSelectedEvent()
{
    if (!activeTrace || editMode || eventsLocked())
        return;
    const int row = firstSelectedRow(ui->eventTable);
    if (row < 0 || row >= activeTrace->eventCount())
        return;
    activeTrace->deleteEvent(row);
    redrawPlot(false);
    fillEventTable();
}

// --- while editing ---------------------------------------------------------------------------------

void ChildWindow::on_cbEventType_activated(int index)
{
    if (!editMode || !activeTrace)
        return;
    activeTrace->setEventReflective(index == 1);
    fillEventTable();
}

void ChildWindow::on_chbEndOfFiber_clicked()
{
    if (!editMode || !activeTrace)
        return;
    activeTrace->setEventEndOfFiber();
    fillEventTable();
    redrawPlot(false);
    ui->chbEndOfFiber->setEnabled(false);
}

// --- closing the editor ------------------------------------------------------------------------------

void ChildWindow::leaveEventEditMode()
{
    editMode = false;
    editingExisting = false;
    editedTrace = nullptr;
    setEventEditMode(false, false, 0);
    setCalcMode(savedCalcMode, true, true);
}

void ChildWindow::on_bOkEvent_clicked()
{
    if (!editMode)
        return;
    Sorfile *trace = editedTrace;
    leaveEventEditMode();
    if (trace && holdsTrace(trace))
        trace->confirmEventEdit();
    updateEventSummary();
}

void ChildWindow::on_bCancelEvent_clicked()
{
    cancelEventEdit();
}

void ChildWindow::cancelEventEdit()
{
    if (!editMode)
        return;
    // Only the trace whose events were backed up gets them back.
    Sorfile *trace = editedTrace;
    if (trace && holdsTrace(trace))
        trace->restoreEvents(editingExisting);
    leaveEventEditMode();
    fillEventTable();
    redrawPlot(false);
}

// --- deleting between the cursors ----------------------------------------------------------------------

void ChildWindow::on_bDeleteEvent_clicked()
{
    if (!activeTrace || activeTrace->eventCount() <= 0 || calcMode == CalcFivePoint || editMode ||
        eventsLocked())
        return;
    const double cursorA = plot->cursorAPosition();
    const double cursorB = plot->cursorBPosition();
    activeTrace->deleteEventsInRange(TraceUnits::roundHalfAway(std::min(cursorA, cursorB)),
                                     TraceUnits::roundHalfAway(std::max(cursorA, cursorB)));
    redrawPlot(false);
    fillEventTable();
}
