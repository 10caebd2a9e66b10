// The main window between the device manager and the trace windows: a found instrument gets a
// measurement trace and a window, Start and Stop go to the instrument, its reports go to the
// measurement window, and the loss of the instrument lets the traces go. GUI thread only; the
// device manager's reports arrive as signals on it.
#include "app/MainWindow.h"

#include "document/Sorfile.h"
#include "platform/UserDialogs.h"
#include "windows/ChildWindow.h"

#include <QTimer>

ChildWindow *MainWindow::measurementTraceWindow() const
{
    return measurementWindow;
}

// --- an instrument is found ----------------------------------------------------------------------

Sorfile *MainWindow::newMeasurementTrace(const UsbProtocol::Identity &identity)
{
    ++measurementCounter;
    auto *trace = new Sorfile(settings, true);
    // The wavelength count is the trace's module kind.
    trace->initNewMeasurement(quint32(identity.deviceType), identity.extendedRange ? 1 : 0,
                              identity.samplingVariant, identity.highResolution ? 1 : 0, identity.wavelength,
                              identity.wavelengthCount, identity.wavelengths, identity.serial, identity.name,
                              identity.model, measurementCounter, settings);
    return trace;
}

void MainWindow::OnDeviceDetected(UsbProtocol::Identity identity)
{
    ++instrumentChanges;
    const int seen = instrumentChanges;
    Sorfile *trace = newMeasurementTrace(identity);

    QPointer<ChildWindow> target;
    ChildWindow *current = activeChildWindow();
    if (current && current->capabilities().measures && current->canAddTrace()) {
        const QPointer<ChildWindow> asked(current);
        const QMessageBox::StandardButton answer = UserDialogs::instance().question(
            this, QMessageBox::Question, tr("Connecting device"), tr("Do you want to create new window?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // The question waits for the user: meanwhile the instrument may have gone (or another
        // taken its place), and the window may have closed.
        if (seen != instrumentChanges || !device->IsConnected()) {
            delete trace;
            return;
        }
        if (answer == QMessageBox::No && asked && asked->canAddTrace())
            target = asked;
    }

    if (target) {
        measurementWindow = target;
        target->addTrace(trace, false, TraceMeasurement);
        target->redrawPlot(false);
    } else {
        measurementWindow = createChildWindow(trace);
    }
    enableDeviceActions(true, true, identity.deviceType);
    if (measuring)
        enableStartActions(false); // an earlier measurement still has to report its end
    SetActionsEnabled();
}

void MainWindow::onMenuConnect()
{
    if (measurementWindow || !device->IsConnected())
        return;
    // The identity without the high-resolution flag: such a trace records it as not supported.
    const UsbProtocol::Identity identity = device->GetDeviceInfo();
    Sorfile *trace = newMeasurementTrace(identity);
    measurementWindow = createChildWindow(trace);
    enableDeviceActions(true, true, identity.deviceType);
    if (measuring)
        enableStartActions(false);
}

// --- start and stop ------------------------------------------------------------------------------------

void MainWindow::onMenuMeasurement()
{
    startMeasurement(false);
}

void MainWindow::onMenuAutomeasurement()
{
    startMeasurement(true);
}

void MainWindow::startMeasurement(bool automatic)
{
    // A second press stops; the start actions wait for the end report.
    if (measuring) {
        device->StopMeasurement();
        enableStartActions(false);
        SetActionsEnabled();
        return;
    }
    if (!measurementWindow)
        onMenuConnect();
    ChildWindow *window = measurementWindow;
    Sorfile *trace = window ? window->measurementTraceDocument() : nullptr;
    if (!trace || !device->IsConnected()) {
        SetActionsEnabled();
        return;
    }
    setMeasureIcons(true, automatic);
    showSavedPath(QString(), nullptr); // the last autosave's place is told until now
    // A trace of an earlier measurement becomes a new document, numbered on as a new
    // measurement trace is.
    const int newNumber = window->holdsEarlierMeasurement() ? ++measurementCounter : 0;
    window->setMeasurementState(automatic, false, newNumber);
    measuring = true;
    device->StartMeasurement(automatic, checkActiveFiber, checkConnectionQuality,
                             trace->measurementParameters(), window->secondTraceDocument() != nullptr,
                             trace->highResolutionChosen());
    SetActionsEnabled();
}

void MainWindow::OnChildWindowStopMeasurement()
{
    if (measuring)
        startMeasurement(false);
}

// --- reports of the instrument ----------------------------------------------------------------------------

void MainWindow::OnDeviceProgressChanged(MeasuredBlock block)
{
    // With the measurement window gone the instrument's last blocks have nowhere to go.
    if (measurementWindow)
        measurementWindow->onProgress(block);
}

void MainWindow::OnDeviceStopMeasure()
{
    measuring = false;
    showMeasurementEnded();
    // Only a window that was measuring finishes: a late second end report must not analyse and
    // autosave the trace again.
    if (measurementWindow && measurementWindow->isMeasuring())
        measurementWindow->setMeasurementState(false, true);
    SetActionsEnabled();
}

void MainWindow::showMeasurementEnded()
{
    setMeasureIcons(false, false);
    enableStartActions(device->IsConnected());
}

void MainWindow::letGoOfTheInstrument()
{
    ++instrumentChanges;
    if (ChildWindow *window = measurementWindow) {
        measurementWindow = nullptr;
        window->onDeviceDisconnected();
    }
    // The measurement ended with the instrument, whether or not its end is still reported.
    measuring = false;
    showMeasurementEnded();
    SetActionsEnabled();
}

void MainWindow::OnDeviceDisconnected()
{
    enableDeviceActions(false, false, 0);
    device->StartPolling();
    letGoOfTheInstrument();
    UserDialogs::instance().message(this, QMessageBox::Warning, tr("Warning!"), tr("Device disconnected"));
}

void MainWindow::OnUsbInstrumentReleased()
{
    // The network instrument just connected takes the USB one's place; its window is told as on
    // a loss, the user why.
    letGoOfTheInstrument();
    // Told after the announcement of the network instrument that follows at once: a box opened
    // here would hold that back until it is closed.
    QTimer::singleShot(0, this, [this] {
        UserDialogs::instance().message(
            this, QMessageBox::Information, tr("Connecting device"),
            tr("The USB instrument was released: the network instrument takes its place."));
    });
}

void MainWindow::OnMeasureTraceClosed()
{
    // A window that measured for an instrument since given up no longer holds the measurement.
    if (sender() && sender() != measurementWindow)
        return;
    measurementWindowGone();
}

void MainWindow::measurementWindowGone()
{
    measurementWindow = nullptr;
    enableDeviceActions(device->IsConnected(), false, 0);
    if (measuring)
        enableStartActions(false); // stopping: the end report brings them back
}

void MainWindow::OnFiberActive()
{
    UserDialogs::instance().message(this, QMessageBox::Warning, tr("Warning!"), tr("Fiber is active!"));
}

void MainWindow::OnFiberQuality(int qual)
{
    if (measurementWindow)
        measurementWindow->setConnectionQuality(qual);
}

void MainWindow::OnDeviceWarning(QString title, QString text)
{
    UserDialogs::instance().message(this, QMessageBox::Warning, title, text);
}

void MainWindow::OnTakeOverQuestion(QString title, QString text, QString ip, ushort port)
{
    // Without an answer (no display) the other computer keeps its instrument.
    const QMessageBox::StandardButton answer = UserDialogs::instance().question(
        this, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    device->AnswerTakeOver(answer == QMessageBox::Yes, ip, port);
}

// --- check switches ------------------------------------------------------------------------------------

void MainWindow::onMenuCheckConnectionQuality()
{
    checkConnectionQuality = !checkConnectionQuality;
    m_checkConnectionQuality.setChecked(checkConnectionQuality);
}

void MainWindow::onMenuCheckActiveFiber()
{
    if (checkActiveFiber) {
        checkActiveFiber = false;
    } else if (device->IsCalibrated()) {
        checkActiveFiber = true;
    } else {
        const QMessageBox::StandardButton answer =
            UserDialogs::instance().question(this, QMessageBox::Warning, tr("Warning!"),
                                             tr("Device is not calibrated. Do you want to calibrate it?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // The instrument may have gone while the question was open.
        checkActiveFiber = answer == QMessageBox::Yes && device->IsConnected();
        if (checkActiveFiber)
            onMenuDeviceCalibration();
    }
    m_checkActiveFiber.setChecked(checkActiveFiber);
}
