// The trace window's side of the parameters window: opening it for the active trace and
// applying what the user accepted there. GUI thread.

#include "windows/ChildWindow.h"

#include "document/Sorfile.h"
#include "document/TraceUnits.h"
#include "platform/UserDialogs.h"
#include "windows/InfoBox.h"
#include "windows/Parameters.h"
#include "windows/ParametersExchange.h"

#include <QTimer>

namespace
{

/// Byte k of the eight measurement choices (byte 0 lowest).
quint8 choiceByte(quint64 choices, int k)
{
    return static_cast<quint8>((choices >> (8 * k)) & 0xff);
}

MeasurementParameters parametersOf(quint64 choices)
{
    MeasurementParameters mp;
    mp.wavelengthIndex = choiceByte(choices, 0);
    mp.rangeIndex = choiceByte(choices, 1);
    mp.pulseIndex = choiceByte(choices, 2);
    mp.resolutionIndex = choiceByte(choices, 3);
    mp.averagingIndex = choiceByte(choices, 4);
    mp.autoMeasurement = choiceByte(choices, 5);
    mp.checkConnectionQuality = choiceByte(choices, 6);
    mp.checkActiveFiber = choiceByte(choices, 7);
    return mp;
}

/// The other trace of a two-wavelength pair takes the parameters of `from`.
void shareParameters(const Sorfile *from, Sorfile *to, quint8 wavelengthIndex)
{
    const SorGenParams &gen = from->genParams();
    to->applyParameters(parametersOf(from->measurementChoices()), wavelengthIndex, from->lossThreshold(),
                        from->reflectanceThreshold(), from->endOfFiberThreshold(),
                        from->backscatterCoefficient(), gen.cableId, gen.fiberId, gen.fiberType,
                        gen.originatingLocation, gen.terminatingLocation, gen.cableCode, gen.currentDataFlag,
                        gen.operatorName);
}

void showGroupIndex(const Sorfile *trace, InfoBox *box)
{
    if (trace && box)
        box->setGroupIndex(trace->groupIndexText(-1));
}

} // namespace

void ChildWindow::showParameters()
{
    Sorfile *const trace = activeTrace();
    if (!trace || parametersWindow)
        return;
    auto *window = new Parameters(settings);
    parametersWindow = window;
    parametersTrace = trace;
    ParametersExchange::fillWindow(window, *trace, measuring);
    connect(window, &Parameters::Closing, this, &ChildWindow::OnParametersClosed);
    window->show();
}

void ChildWindow::OnParametersClosed(Parameters *window)
{
    // The window deletes itself after this slot; its result is read here or never.
    parametersWindow = nullptr;
    Sorfile *trace = parametersTrace.data();
    parametersTrace = nullptr;
    if (!window || !window->IsAccepted() || !trace)
        return;

    QStringList changedDefaults;
    if (ParametersExchange::readWindow(window, *trace, &changedDefaults)) {
        redrawPlot(false);
        showGroupIndex(trace, infoBox(trace));
    }
    if (trace->isMeasurement())
        applyMeasurementChoices(trace);
    if (!changedDefaults.isEmpty())
        tellChangedDefaults(changedDefaults);
}

/// The window's OK makes the trace's analysis values the program's defaults: the user is told
/// which, since later measurements and batch work take them.
void ChildWindow::tellChangedDefaults(const QStringList &lines)
{
    // After the closing window has gone: the box must not sit on a window being closed.
    QTimer::singleShot(0, this, [this, lines] {
        UserDialogs::instance().message(
            this, QMessageBox::Information, tr("Defaults changed"),
            tr("These values are now the program's defaults for new measurements and analyses:") +
                QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    });
}

/// What accepted parameters change of a measurement: the box's rows before any data, the
/// shared parameters of a two-wavelength pair, and that pair's second trace itself.
void ChildWindow::applyMeasurementChoices(Sorfile *trace)
{
    const quint64 choices = trace->measurementChoices();
    if (infoBox(trace))
        infoBox(trace)->setMeasurementInfo(
            TraceUnits::formatWavelength(trace->measuredWavelength(choiceByte(choices, 0))),
            TraceUnits::formatPulseWidth(TraceUnits::pulseWidthNs(choiceByte(choices, 2))),
            trace->rangeChoiceText(choiceByte(choices, 1), false),
            trace->averagingChoiceText(choiceByte(choices, 4), false));

    Sorfile *const measured = measurementTrace();
    Sorfile *const pairedSecond = secondTrace();
    if (trace == pairedSecond && measured) {
        shareParameters(trace, measured, 0);
        measured->setGroupIndices(pairedSecond->groupIndex1310(), pairedSecond->groupIndex1550());
    } else if (trace == measured && pairedSecond) {
        shareParameters(trace, pairedSecond, 1);
        pairedSecond->setGroupIndices(measured->groupIndex1310(), measured->groupIndex1550());
    }
    showGroupIndex(measured, infoBox(measured));
    showGroupIndex(pairedSecond, infoBox(pairedSecond));

    bool twoWavelengths = false;
    if (!trace->takeParameterChanges(twoWavelengths))
        return;
    if (!twoWavelengths) {
        if (pairedSecond)
            closeTrace(pairedSecond, true);
        if (measured && infoBox(measured))
            infoBox(measured)->setCollapsed(false);
        return;
    }
    if (pairedSecond)
        return;
    auto *second = new Sorfile(settings, true);
    second->initNewMeasurement(1, trace->hasExtendedRange() ? 1 : 0, trace->samplingVariant() ? 1 : 0,
                               trace->highResolutionSupported() ? 1 : 0, 1550, 5, {},
                               trace->mainframeSerial(), trace->mainframeId(), trace->moduleId(), 0,
                               settings);
    shareParameters(trace, second, 1);
    second->setGroupIndices(trace->groupIndex1310(), trace->groupIndex1550());
    // Without data yet, its acquisition values follow the shared choices (1550 nm, not the
    // settings' last wavelength), so that its box names its own wavelength.
    second->recalcAcquisition();
    addTrace(second, false, TraceSecondWavelength);
    if (infoBox(trace))
        infoBox(trace)->setCollapsed(true);
}

Parameters *ChildWindow::openParametersWindow() const
{
    return parametersWindow.data();
}
