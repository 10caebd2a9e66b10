// The event panel of a trace window: the event table and the controls of the event editor.
//
// Still to come with the event table and editor: the table's rows, the buttons' enabling and
// the editor's slots. What is here is what the frame needs: the summary line and the controls'
// visibility.

#include "windows/ChildWindow.h"

#include "document/Sorfile.h"
#include "windows/InfoBox.h"

#include "ui_ChildWindow.h"

void ChildWindow::fillEventTable()
{
    ui->eventTable->setRowCount(0);
    updateEventSummary();
}

void ChildWindow::updateEventButtons() {}

void ChildWindow::setEventEditMode(bool editing, bool lastEvent, int typeIndex)
{
    ui->bAddEvent->setVisible(!editing);
    ui->bDeleteEvent->setVisible(!editing);
    ui->bOkEvent->setVisible(editing);
    ui->bCancelEvent->setVisible(editing);
    ui->cbEventType->setVisible(editing);
    ui->cbEventType->setCurrentIndex(typeIndex);
    ui->chbEndOfFiber->setVisible(editing && !lastEvent);
    // The active trace cannot change while one of its events is edited.
    for (Sorfile *trace : qAsConst(m_traces)) {
        if (trace->infoBox())
            trace->infoBox()->setReferenceEnabled(!editing && trace != activeTrace);
    }
    emit AddModeSignal();
}
