/*
 * Builds the main window around a device link, the settings, the print windows and the language
 * switch, and keeps its commands in step with them. The constructor chooses the language, makes
 * the menus and tool bar, sets the first command states and only then connects the device, which
 * starts its polling. SetActionsEnabled derives the trace commands' states from the active window,
 * while the device methods set the connect, start and check commands, which that path leaves
 * alone. Destroying the window saves the settings.
 */
#include "app/MainWindow.h"

#include "document/DeviceCapabilities.h"
#include "document/ProgramSettings.h"
#include "instrument/OvixDevice.h"
#include "platform/UserDialogs.h"
#include "printing/ReportPrintWindows.h"

#include "ui_MainWindow.h"
#include "windows/DocumentMessages.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QTimer>

namespace
{

// The tests ask whether a value is present, not whether it is true: an enabled that holds false
// disables the command, while an empty one leaves it as it was. A state can thus change one
// property without knowing the others.
void apply(CommandAction &command, const ActionState &state)
{
    if (state.enabled)
        command.setEnabled(*state.enabled);
    if (state.checked)
        command.setChecked(*state.checked);
    if (state.visible)
        command.setVisible(*state.visible);
}

const QString startMeasurementIcon = QStringLiteral(":/icons/menu_startmeasurement16");
const QString startAutomeasurementIcon = QStringLiteral(":/icons/menu_startautomeasurement16");
const QString stopMeasurementIcon = QStringLiteral(":/icons/menu_stopmeasurement16");

} // namespace

MainWindow::MainWindow(QWidget *parent, SettingsAccess settingsAccess, std::unique_ptr<DeviceLink> deviceLink)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), device(std::move(deviceLink)),
      m_printWindows(std::make_unique<ReportPrintWindows>())
{
    // A link passed in by the caller is kept; the real device is made only without one. The member
    // must be set before its first use further down.
    if (!device)
        device = std::make_unique<OvixDevice>();
    const bool russian = LanguageSwitch::prefersRussian(QLocale::system().name());
    // The translators go in before the first texts are made. English needs no call, being the
    // switch's initial language.
    if (russian)
        m_language.choose(LanguageSwitch::Russian);

    ui->setupUi(this); // also connects on_mdiArea_subWindowActivated by name

    // Windows that other parts of the program open keep using the settings until the end.
    settings = new ProgramSettings(settingsAccess);
    settings->setParent(qApp);
    // Made above as a ReportPrintWindows; its batch window needs the settings, and its windows
    // open over this one.
    auto &printWindows = static_cast<ReportPrintWindows &>(*m_printWindows);
    printWindows.setSettings(settings);
    printWindows.setAnchor(this);
    // A zero timer fires from the event loop, so no dialog blocks the constructor, and with this
    // as its context it is dropped if the window dies first.
    if (!settings->startupProblems().isEmpty())
        QTimer::singleShot(0, this, &MainWindow::showSettingsProblems);

    createMenus(russian);
    createToolBar();
    retranslate();
    SetActionsEnabled();

    // Commands with nothing behind them yet stay disabled.
    m_connectEthernet.setEnabled(device->isAvailable());
    // applyActionStates touches neither this command nor its two neighbours, so a later change of
    // the active window does not undo what is set here.
    m_batchPrint.setEnabled(m_printWindows->hasBatchWindow());
    m_batchAutoanalysis.setEnabled(m_printWindows->hasBatchWindow());

    connectDevice();
    createDeviceList();
    showSavedPath(QString(), nullptr); // the status bar, empty until an autosave

    startupTimer = std::make_unique<QTimer>();
    connect(startupTimer.get(), &QTimer::timeout, this, &MainWindow::TimerTicks);
}

MainWindow::~MainWindow()
{
    // The settings belong to the application object, not to this window, so they still exist here
    // as long as the window is destroyed before the application.
    DocumentMessages::reportWriteFailure(settings->save());
}

// What went wrong reading (or first writing) the settings files, once the window is up.
void MainWindow::showSettingsProblems()
{
    if (settings->isReadOnly()) {
        settings->printStartupProblems(); // a conversion from a script waits on no dialog
        return;
    }
    UserDialogs::instance().message(this, QMessageBox::Warning, tr("Warning!"),
                                    settings->startupProblems().join(QStringLiteral("\n\n")));
}

void MainWindow::connectDevice()
{
    connect(device.get(), &DeviceLink::DeviceDetected, this, &MainWindow::OnDeviceDetected);
    connect(device.get(), &DeviceLink::DeviceDisconnected, this, &MainWindow::OnDeviceDisconnected);
    connect(device.get(), &DeviceLink::UsbInstrumentReleased, this, &MainWindow::OnUsbInstrumentReleased);
    connect(device.get(), &DeviceLink::ChangeProgress, this, &MainWindow::OnDeviceProgressChanged);
    connect(device.get(), &DeviceLink::MeasurementStopped, this, &MainWindow::OnDeviceStopMeasure);
    connect(device.get(), &DeviceLink::FiberIsActive, this, &MainWindow::OnFiberActive);
    connect(device.get(), &DeviceLink::FiberQualitySignal, this, &MainWindow::OnFiberQuality);
    connect(device.get(), &DeviceLink::WarningMessage, this, &MainWindow::OnDeviceWarning);
    connect(device.get(), &DeviceLink::TakeOverQuestion, this, &MainWindow::OnTakeOverQuestion);
    // Polling starts after the last connection, so that a device found at once is not announced to
    // nobody.
    device->StartPolling();
}

// Finds a command by its untranslated text, so the same key works in both languages. The first
// match wins, and a text that no command has gives null, which the caller must expect.
CommandAction *MainWindow::command(const QString &sourceText) const
{
    for (CommandAction *c : m_commands)
        if (sourceText == QLatin1String(c->sourceText()))
            return c;
    return nullptr;
}

QAction *MainWindow::languageAction(LanguageSwitch::Language language) const
{
    return language == LanguageSwitch::Russian ? m_russianAction : m_englishAction;
}

void MainWindow::onMenuChooseLanguage(int langcode)
{
    // The number is checked before the cast: anything but 0 or 1 leaves the language, the texts
    // and the check marks unchanged.
    if (langcode != LanguageSwitch::English && langcode != LanguageSwitch::Russian)
        return;
    const auto language = static_cast<LanguageSwitch::Language>(langcode);
    m_language.choose(language);
    // Comes after the switch because translated texts are looked up in the translators installed
    // at that moment.
    retranslate();
    setLanguageChecks(language);
}

void MainWindow::setLanguageChecks(LanguageSwitch::Language language)
{
    m_englishAction->setChecked(language == LanguageSwitch::English);
    m_russianAction->setChecked(language == LanguageSwitch::Russian);
}

void MainWindow::SetActionsEnabled()
{
    applyActionStates(ActionStates::forWindow(activeWindowState()));
}

void MainWindow::applyActionStates(const ActionStates &s)
{
    apply(m_addTrace, s.addTrace);
    apply(m_closeTrace, s.closeTrace);
    apply(m_closeWindow, s.closeWindow);
    apply(m_save, s.save);
    apply(m_saveAs, s.saveAs);
    apply(m_print, s.print);
    // Has to follow the state just applied, which may have enabled printing; this can only take it
    // away.
    if (!m_printWindows->isAvailable())
        m_print.setEnabled(false);
    apply(m_previousFile, s.previousFile);
    apply(m_nextFile, s.nextFile);
    apply(m_parameters, s.parameters);
    apply(m_zoomInX, s.zoomInX);
    apply(m_zoomOutX, s.zoomOutX);
    apply(m_zoomInY, s.zoomInY);
    apply(m_zoomOutY, s.zoomOutY);
    // The check mark is left empty here and set through setAreaZoomChecked instead, which changes
    // the icon with it; applied directly, the two could disagree.
    apply(m_areaZoom, {s.areaZoom.enabled, {}, s.areaZoom.visible});
    if (s.areaZoom.checked)
        setAreaZoomChecked(*s.areaZoom.checked);
    apply(m_cancelZoom, s.cancelZoom);
    apply(m_sidePanel, s.sidePanel);
    apply(m_grid, s.grid);
    for (int i = 0; i < ActionStates::calcModeCount; ++i)
        apply(m_calcModes[i], s.calcModes[i]);
    apply(m_autoanalysis, s.autoanalysis);
    apply(m_eventTable, s.eventTable);
    apply(m_filter, s.filter);
    apply(m_cableMap, s.cableMap);
    apply(m_logScale, s.logScale);
    apply(m_shortening, s.shortening);
}

// Moves only the check marks; whether a mode can be chosen stays as the last applied state left
// it.
void MainWindow::SetCalcModeActionsChecked(int calcmode)
{
    const auto checks = ActionStates::calcModeChecks(calcmode);
    for (int i = 0; i < ActionStates::calcModeCount; ++i)
        m_calcModes[i].setChecked(checks[i]);
}

void MainWindow::setAreaZoomChecked(bool checked)
{
    m_areaZoom.setChecked(checked);
    m_areaZoom.setIcon(checked ? QStringLiteral(":/icons/menu_areazoomchecked16")
                               : QStringLiteral(":/icons/menu_areazoom16"));
}

void MainWindow::enableZoomActions(bool zoomInX, bool zoomOutX, bool zoomInY, bool zoomOutY, bool areaZoom,
                                   bool cancelZoom)
{
    m_zoomInX.setEnabled(zoomInX);
    m_zoomOutX.setEnabled(zoomOutX);
    m_zoomInY.setEnabled(zoomInY);
    m_zoomOutY.setEnabled(zoomOutY);
    m_areaZoom.setEnabled(areaZoom);
    m_cancelZoom.setEnabled(cancelZoom);
}

// The first six flags go on in the same order, in before out and X before Y, and the check mark
// comes last. All are plain bools, so a swapped pair would compile unnoticed.
void MainWindow::onAreaScale(bool ezoominx, bool ezoomoutx, bool ezoominy, bool ezoomouty, bool eareazoom,
                             bool ecancelzoom, bool careazoom)
{
    setAreaZoomChecked(careazoom);
    enableZoomActions(ezoominx, ezoomoutx, ezoominy, ezoomouty, eareazoom, ecancelzoom);
}

void MainWindow::enableDeviceActions(bool enabled, bool withChecks, int deviceType)
{
    for (CommandAction *c : {&m_connect, &m_startMeasurement, &m_startAutomeasurement})
        c->setEnabled(enabled);
    // This local hides the device member: below it, device means the capabilities of the type, not
    // the link.
    const DeviceCapabilities &device = DeviceCapabilities::of(deviceType);
    // All three must hold. With enabled and withChecks true but a type without
    // checksBeforeMeasuring, both checks are disabled and calibration is hidden, even if the type
    // has calibration, while connecting and starting stay enabled.
    const bool checks = enabled && withChecks && device.checksBeforeMeasuring;
    m_checkActiveFiber.setEnabled(checks);
    m_checkConnectionQuality.setEnabled(checks);
    m_deviceCalibration.setVisible(checks && device.calibration);
}

void MainWindow::enableStartActions(bool enabled)
{
    m_startMeasurement.setEnabled(enabled);
    m_startAutomeasurement.setEnabled(enabled);
}

void MainWindow::setMeasureIcons(bool measuring, bool automatic)
{
    // At the end of a measurement automatic is ignored and both commands are reset, so the caller
    // need not know which kind ran. Both are also enabled whatever the device's state, so a caller
    // that wants them disabled must do that afterwards.
    if (!measuring) {
        for (CommandAction *c : {&m_startMeasurement, &m_startAutomeasurement}) {
            c->setChecked(false);
            c->setEnabled(true);
        }
        m_startMeasurement.setIcon(startMeasurementIcon);
        m_startAutomeasurement.setIcon(startAutomeasurementIcon);
        return;
    }
    // The running kind becomes its own stop command; the other kind cannot be started meanwhile.
    CommandAction &running = automatic ? m_startAutomeasurement : m_startMeasurement;
    // With automatic true, the automeasurement command gets the check mark and stop icon and the
    // plain start is disabled. The running command's enabled state is not touched, since it is now
    // the way to stop.
    CommandAction &other = automatic ? m_startMeasurement : m_startAutomeasurement;
    running.setChecked(true);
    running.setIcon(stopMeasurementIcon);
    other.setEnabled(false);
}
