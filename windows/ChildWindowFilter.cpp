// How the traces are shown: the window-wide filter switch and the buttons of the traces'
// information boxes (colour, visibility, reference, close).

#include "windows/ChildWindow.h"
#include "windows/SorTraceItem.h"

#include "document/Sorfile.h"
#include "platform/UserDialogs.h"
#include "windows/InfoBox.h"

#include <QPointer>
#include <QSettings>

namespace
{

// The platform settings store that the constructor reads the switch from.
const char *const filterKey = "ChildWindow/isFiltered";

} // namespace

bool ChildWindow::toggleFilter()
{
    filterOn = !filterOn;
    for (Sorfile *trace : traceList())
        trace->setFiltered(filterOn);
    redrawPlot(false);
    updateCursorReadouts();
    QSettings store(QStringLiteral("Marvex"), QStringLiteral("Marvex"));
    store.setValue(filterKey, filterOn);
    return filterOn;
}

Sorfile *ChildWindow::senderTrace() const
{
    const QObject *box = sender();
    if (!box)
        return nullptr;
    for (Sorfile *trace : traceList()) {
        if (infoBox(trace) == box)
            return trace;
    }
    return nullptr;
}

void ChildWindow::InfoBoxColorButtonClicked()
{
    const QPointer<Sorfile> trace = senderTrace();
    if (!trace)
        return;
    const QColor chosen = UserDialogs::instance().color(this, item(trace)->colour(), QString());
    // The dialog waits for the user: the trace may have left meanwhile.
    TraceItem *shown = item(trace);
    if (!chosen.isValid() || !shown || chosen == shown->colour())
        return;
    shown->setColour(chosen);
    if (shown->infoBox())
        shown->infoBox()->setColor(chosen);
    redrawPlot(false);
}

void ChildWindow::InfoBoxCheckBoxClicked()
{
    Sorfile *trace = senderTrace();
    if (!trace)
        return;
    TraceItem *shown = item(trace);
    shown->setVisible(!shown->isVisible());
    shown->infoBox()->setVisibleChecked(shown->isVisible());
    redrawPlot(false);
}

void ChildWindow::InfoBoxRadioButtonClicked()
{
    if (Sorfile *trace = senderTrace())
        setActiveTrace(trace, true);
}

void ChildWindow::InfoBoxCloseButtonClicked()
{
    if (Sorfile *trace = senderTrace())
        closeTrace(trace, false);
}
