// Traces leaving a trace window, and the cursors a trace takes along when it is written.
//
// Still to come with saving: the stop-measurement and save-changes questions of closeTrace,
// save, save as, autosave, CSV export, the filter switch and the information-box slots.

#include "windows/ChildWindow.h"

#include "document/Sorfile.h"
#include "windows/InfoBox.h"

void ChildWindow::storeCursorsInTrace(Sorfile *trace) const
{
    if (trace)
        trace->setCursorTimes(trace->pointToTime(cursorA), trace->pointToTime(cursorB));
}

bool ChildWindow::closeTrace(Sorfile *trace, bool)
{
    if (!trace || !m_traces.contains(trace))
        return true;
    const bool measurementRole = trace == measurementTrace || trace == secondTrace;
    const bool twoWavelengthPair = m_traces.size() == 2 && secondTrace && m_traces.contains(secondTrace);
    if (m_traces.size() == 1 || twoWavelengthPair) {
        // The traces end with the window (they are its children).
        m_traces.clear();
        emit CloseSignal(this);
    } else {
        if (trace == activeTrace) {
            for (Sorfile *other : qAsConst(m_traces)) {
                if (other != trace) {
                    setActiveTrace(other, true);
                    break;
                }
            }
        }
        QList<Sorfile *> leaving{trace};
        if (measurementRole && secondTrace)
            leaving = {measurementTrace, secondTrace};
        else if (!measurementRole)
            --fileTraceCount;
        for (Sorfile *gone : leaving) {
            if (gone && gone->infoBox())
                gone->infoBox()->close();
            m_traces.removeAll(gone);
        }
        redrawIfSor(false);
        emit AddModeSignal();
    }
    if (measurementRole)
        emit MeasureTraceClosed();
    return true;
}

void ChildWindow::autosave(bool)
{
    // Built with saving.
}

bool ChildWindow::exportCsv(bool, const QString &)
{
    // Built with saving.
    return false;
}
