// Closing a trace of the window: the stop-measurement and save-changes questions, then the
// trace (or the pair of a two-wavelength measurement) leaves the window and is deleted.

#include "windows/ChildWindow.h"
#include "windows/SorTraceItem.h"

#include "document/Sorfile.h"
#include "platform/UserDialogs.h"
#include "windows/InfoBox.h"

#include <QPointer>

bool ChildWindow::askToStopMeasurement()
{
    const QMessageBox::StandardButton answer = UserDialogs::instance().question(
        this, QMessageBox::Question, tr("Measurement is in progress now"),
        tr("Do you want to stop measurement?"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return false;
    emit StopMeasurementSignal();
    return true;
}

bool ChildWindow::saveBeforeClosing(Sorfile *trace)
{
    // The trace leaves only when its file is on disk: a failure later would find no trace to keep.
    return save(trace, false) && DocumentSaves::await(trace);
}

bool ChildWindow::settleChanges(Sorfile *trace)
{
    if (!trace->isModified())
        return true;
    if (yesToAll)
        return saveBeforeClosing(trace);
    if (noToAll)
        return true;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    if (closingWindow)
        buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
    const QPointer<Sorfile> guard(trace);
    const QMessageBox::StandardButton answer = UserDialogs::instance().question(
        this, QMessageBox::Question, tr("Confirm"),
        tr("Save changes made to file?") + QLatin1Char('\n') + trace->fileName(), buttons, QMessageBox::Yes);
    if (!guard || !holdsTrace(trace))
        return true; // it left the window while the question was open
    switch (answer) {
    case QMessageBox::YesToAll:
        yesToAll = true;
        return saveBeforeClosing(trace);
    case QMessageBox::Yes:
        // A cancelled file dialog or a failed write keeps the trace, as Cancel does.
        return saveBeforeClosing(trace);
    case QMessageBox::NoToAll:
        noToAll = true;
        return true;
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

QList<Sorfile *> ChildWindow::tracesLeavingWith(Sorfile *trace, bool silent) const
{
    QList<Sorfile *> leaving{trace};
    Sorfile *const measured = measurementTrace();
    Sorfile *const second = secondTrace();
    const bool measurementRole = trace == measured || trace == second;
    // The second wavelength withdrawn from a running set-up goes alone.
    if (measurementRole && second && !(silent && trace == second)) {
        leaving = {measured, second};
        leaving.removeAll(nullptr);
    }
    for (auto it = leaving.begin(); it != leaving.end();) {
        if (holdsTrace(*it))
            ++it;
        else
            it = leaving.erase(it);
    }
    return leaving;
}

bool ChildWindow::closeTrace(Sorfile *trace, bool silent)
{
    if (!trace || !holdsTrace(trace))
        return true;
    const QPointer<Sorfile> guard(trace);
    // Saves still on their way end first, told while the traces are here: one that fails leaves
    // its trace with changes to save.
    for (Sorfile *leavingTrace : tracesLeavingWith(trace, silent))
        DocumentSaves::await(leavingTrace);
    if (!guard || !holdsTrace(trace))
        return true;
    bool stopRequested = false;
    if (!silent) {
        const bool measurementRole = trace == measurementTrace() || trace == secondTrace();
        if (measurementRole && measuring) {
            if (!askToStopMeasurement())
                return false;
            stopRequested = true;
        }
        // The questions wait for the user: the trace may leave by another road meanwhile.
        if (!guard || !holdsTrace(trace))
            return true;
        if (!settleChanges(trace))
            return false;
        if (!guard || !holdsTrace(trace))
            return true;
    }

    const QList<Sorfile *> leaving = tracesLeavingWith(trace, silent);
    const bool measurementLeaves = leaving.contains(measurementTrace());
    // A measurement cannot go on without the trace it fills.
    if (measurementLeaves && measuring && !stopRequested)
        emit StopMeasurementSignal();

    if (leaving.size() == traceCount()) {
        releaseTraces(leaving);
        if (measurementLeaves)
            emit MeasureTraceClosed();
        emit CloseSignal(this); // the main window closes the window (deferred)
        return true;
    }

    if (leaving.contains(activeTrace())) {
        for (Sorfile *other : traceList()) {
            if (!leaving.contains(other)) {
                setActiveTrace(other, true);
                break;
            }
        }
    }
    releaseTraces(leaving);
    redrawPlot(false);
    emit AddModeSignal();
    if (measurementLeaves)
        emit MeasureTraceClosed();
    return true;
}

bool ChildWindow::closeActiveTrace()
{
    return closeTrace(activeTrace(), false);
}

void ChildWindow::releaseTraces(const QList<Sorfile *> &leaving)
{
    for (Sorfile *trace : leaving) {
        std::unique_ptr<SorTraceItem> item = takeItem(trace);
        if (!item)
            continue;
        if (item->role() == TraceMeasurement) {
            measuring = false;
            showProgressBar(false);
            autoStarted = false;
        }
        if (InfoBox *box = item->infoBox()) {
            // The box may be the sender of the close click that brought us here.
            QObject::disconnect(box, nullptr, this, nullptr);
            box->hide();
            box->deleteLater();
        }
        delete trace;
    }
}
