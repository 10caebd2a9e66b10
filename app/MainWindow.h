#pragma once

#include "app/ActionStates.h"
#include "app/CommandAction.h"
#include "app/LanguageSwitch.h"
#include "document/MeasurementParameters.h"
#include "document/SettingsAccess.h"
#include "instrument/DeviceLink.h"

#include <QKeyEvent>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>

class ChildWindow;
class DeviceLink;
class DeviceList;
class PrintWindows;
class Sorfile;
class ProgramSettings;
class TZKWindow;
class Tzkfile;
class QAction;
class QKeyEvent;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QSignalMapper;
class QTimer;

namespace Ui
{
class MainWindow;
}

// The application window: an MDI area for the trace windows, the menu bar and one tool bar.
// It builds every command's menu action and tool-bar twin, sets their texts in the current
// language, switches the language, and keeps the action states in step with the active trace
// window and the instrument link. GUI thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// settingsAccess ReadOnly: a run for a command-line conversion, which leaves the settings
    /// files as they are and tells of their problems on standard error. deviceLink: the device
    /// manager to use (taken over); none: the machine's own (OvixDevice).
    explicit MainWindow(QWidget *parent = nullptr, SettingsAccess settingsAccess = SettingsAccess::ReadWrite,
                        std::unique_ptr<DeviceLink> deviceLink = nullptr);
    ~MainWindow() override;

    /// Sets every action's text and every menu title in the current language.
    void retranslate();

    /// The states that follow the active trace window; tool-bar twins alike.
    void applyActionStates(const ActionStates &states);
    /// Connect and the start actions with enabled; the check actions only with withChecks for
    /// instrument types 1 and 2, Device Calibration visible only for type 1.
    void enableDeviceActions(bool enabled, bool withChecks, int deviceType);
    void enableStartActions(bool enabled);
    /// Checks the running kind's start actions and gives them the stop icon; the other kind is disabled.
    void setMeasureIcons(bool measuring, bool automatic);
    /// Both Area zoom actions: check mark and icon.
    void setAreaZoomChecked(bool checked);
    void enableZoomActions(bool zoomInX, bool zoomOutX, bool zoomInY, bool zoomOutY, bool areaZoom,
                           bool cancelZoom);

    /// The language in use (English or Russian).
    LanguageSwitch::Language language() const { return m_language.current(); }
    /// Every command of the window (menu actions with their tool-bar twins), in menu order;
    /// the tool-bar-only commands come last. The two language items are not among them.
    const QList<CommandAction *> &commands() const { return m_commands; }
    /// The command whose source (English) text is sourceText; null when there is none.
    CommandAction *command(const QString &sourceText) const;
    QAction *languageAction(LanguageSwitch::Language language) const;

    // --- trace windows (MainWindowView.cpp) ------------------------------------------------------
    /// A new .sor window in the MDI area showing trace (taken over), wired to this window.
    ChildWindow *createChildWindow(Sorfile *trace);
    /// A new older-format window in the MDI area showing trace (taken over), wired to this window.
    TZKWindow *createTZKWindow(Tzkfile *trace);
    /// The trace window of the MDI area's current sub-window (the last active one while this
    /// window is inactive); null when there is none.
    ChildWindow *activeChildWindow() const;
    /// The open trace windows in creation order.
    QList<ChildWindow *> traceWindows() const;
    /// Rebuilds the window list of the Windows menu.
    void updateWindowsMenu();
    /// "Saved: <path>" in the status bar for the save of window; empty clears it. It goes when
    /// that window closes, another save begins or a measurement starts.
    void showSavedPath(const QString &path, ChildWindow *window);
    QString statusText() const;
    /// The window list of the Windows menu, in creation order.
    const QList<QAction *> &windowListActions() const { return windowActions; }
    /// The zoom actions from the window's present zoom.
    void updateZoomActions(ChildWindow *window);

    // --- files (MainWindowFiles.cpp) -------------------------------------------------------------
    /// Opens a trace file in a new window, or with newWindow false into the current one.
    /// True when a window shows the file; the recent files and action states then follow.
    bool openFile(bool newWindow, const QString &path);
    /// Asks for a file and opens it (Open with true, Add trace with false).
    void openFileDialog(bool newWindow);

    // --- command line and messages (MainWindowMessages.cpp) -----------------------------------------
    /// Carries out a command line: files to open, or a directory to convert to CSV.
    void processArguments(const QStringList &arguments);
    /// The same with a message of an older start (every argument followed by a double quote).
    void processMessage(const QString &message);
    /// Converts the .sor files of directory to CSV; false when any could not be converted.
    bool convertDirectoryToCsv(const QString &directory, const QString &outputDirectory, bool withHeader);
    /// Exports every .sor window's traces to CSV; false when any export failed.
    bool exportAllToCsv(bool withHeader, const QString &outputDirectory);
    /// 1 once a command-line conversion or export failed in part, else 0: the program's exit status.
    int exitStatus() const { return m_exitStatus; }

    // --- instrument and measurements (MainWindowInstrument.cpp) -----------------------------------
    /// Starts a measurement (automatic: the instrument chooses pulse width and range), or stops
    /// the running one. Without a measurement window one is prepared first.
    void startMeasurement(bool automatic);
    DeviceLink *deviceLink() const { return device.get(); }
    /// The window the measurement writes into; null when there is none.
    ChildWindow *measurementTraceWindow() const;
    /// A measurement was started and its end has not been reported.
    bool isMeasuring() const { return measuring; }
    bool checksActiveFiber() const { return checkActiveFiber; }
    bool checksConnectionQuality() const { return checkConnectionQuality; }

    // --- keys, printing, close-down (MainWindowCommands.cpp) -------------------------------------
    /// Quick print (print true) or quick save of the active .sor window; not while measuring.
    void quickSaveOrPrint(bool print);
    /// Replaces the print and batch windows (tests); the action states follow.
    void setPrintWindows(std::unique_ptr<PrintWindows> windows);

signals:
    /// The close-down was accepted: the trace windows and the print and batch windows have
    /// closed, the instrument links have ended and the window closes now. The program ends
    /// with it (RunningInstance).
    void windowClosedDown();

public slots:
    void onMenuChooseLanguage(int langcode);
    void SetActionsEnabled();
    void SetCalcModeActionsChecked(int calcmode);
    void onAreaScale(bool ezoominx, bool ezoomoutx, bool ezoominy, bool ezoomouty, bool eareazoom,
                     bool ecancelzoom, bool careazoom);
    void on_mdiArea_subWindowActivated(QMdiSubWindow *subwindow);

    /// The key table; also connected to every .sor window's KeyPressedSignal.
    void onKeyPressed(QKeyEvent *event, bool fromchw);
    /// A trace window asks to be closed (its close was accepted or its last trace left).
    void OnChildWindowClose(ChildWindow *childwindow);

    // Commands of the menus and the tool bar; the instrument ones come with the instrument link.
    void HandleMessage(QString str);
    /// A command line as its arguments: the start's own, or a later start's.
    void HandleArguments(const QStringList &arguments);
    void TimerTicks();
    void onMenuOpen();
    void onMenuAdd();
    void onMenuRecentFiles(int idx);
    void onMenuNextFile(int direction);
    void onMenuPrint();
    void onMenuBatchPrint();
    void onMenuBatchAutoAnalysis();
    void onMenuExit();
    void onMenuCloseTrace();
    void onMenuCloseChildWindow();
    void onMenuSave();
    void onMenuSaveAs();
    void onMenuShowParameters();
    void onMenuShowEventTable();
    void onMenuShowCableMap();
    void onMenuFilter();
    void onMenuTZKLog();
    void onMenuZoomInX();
    void onMenuZoomOutX();
    void onMenuZoomInY();
    void onMenuZoomOutY();
    void onMenuAreaZoom();
    void onMenuCancelZoom();
    void onMenuShowSidePanel();
    void onMenuShowGrid();
    void onMenuChangeCalcMode(int calcmode);
    void onMenuAutoanalysis();
    void onMenuShorteningCoefficient();
    void onMenuShowHelp();
    void onMenuAbout();
    void onAddRecentFile(QString filename);
    void onMenuWindows(int idx);
    void onMenuConnect();
    void onMenuConnectEthernet();
    void onMenuMeasurement();
    void onMenuAutomeasurement();
    void onMenuCheckActiveFiber();
    void onMenuCheckConnectionQuality();
    void onMenuDeviceCalibration();
    void OnDeviceDetected(UsbProtocol::Identity identity);
    void OnDeviceDisconnected();
    void OnUsbInstrumentReleased();
    void OnMeasureTraceClosed();
    void OnDeviceProgressChanged(MeasuredBlock block);
    void OnDeviceStopMeasure();
    void OnFiberActive();
    void OnFiberQuality(int qual);
    void OnChildWindowStopMeasurement();
    /// The device manager's warnings and its take-over question, shown to the user.
    void OnDeviceWarning(QString title, QString text);
    void OnTakeOverQuestion(QString title, QString text, QString ip, ushort port);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createMenus(bool russian);
    void createFileMenu();
    void createControlMenu();
    void createViewMenu();
    void createAnalysisMenu();
    void createWindowsMenu();
    void createHelpMenu(bool russian);
    void createToolBar();
    void connectDevice();
    /// The dock of network instruments, hidden, wired to the device manager (MainWindowDeviceList.cpp).
    void createDeviceList();
    QMenu *addMenu(QMenu *parent, const char *sourceTitle);
    /// How a command's actions are made.
    enum CreatedAs { Plain = 0, Checkable = 1, Disabled = 2, Hidden = 4 };
    CommandAction &define(CommandAction &command, const char *sourceText, const QString &iconPath,
                          CommandAction::Handler handler, CreatedAs created = Plain);
    void add(QMenu *menu, CommandAction &command, const char *sourceText, const QString &iconPath,
             void (MainWindow::*slot)(), CreatedAs created = Plain);
    ActiveWindowState activeWindowState() const;
    void setLanguageChecks(LanguageSwitch::Language language);
    void showSettingsProblems();
    QMdiSubWindow *subWindowOf(const ChildWindow *window) const;
    /// The status bar's "Saved: <path>" follows the window's saves.
    void connectSavedPath(ChildWindow *window);
    /// "Saved: <path>" of savedPath in the current language; nothing when it is empty.
    void showSavedLabel();
    void addRecentFile(const QString &path);
    /// Runs the command line now, or once no modal dialog is open any more.
    void handleWhenFree(const QStringList &arguments);
    void runWaitingMessages();
    bool modalDialogOpen() const;
    void runPlan(const QStringList &arguments);
    // instrument (MainWindowInstrument.cpp)
    /// A new measurement trace for the connected instrument's identity, numbered on.
    Sorfile *newMeasurementTrace(const UsbProtocol::Identity &identity);
    /// The measurement window went away (its trace or the window was closed).
    void measurementWindowGone();
    /// The start actions once no measurement runs: usable while an instrument is connected.
    void showMeasurementEnded();
    /// The instrument is gone or given up: its measurement window is told, the measurement ends.
    void letGoOfTheInstrument();

    std::unique_ptr<Ui::MainWindow> ui;
    ProgramSettings *settings =
        nullptr; ///< the one settings object of the run; lives until the application ends
    LanguageSwitch m_language;
    std::unique_ptr<DeviceLink> device; ///< the device manager
    std::unique_ptr<PrintWindows> m_printWindows;
    std::unique_ptr<QTimer> startupTimer;   ///< 200 ms; runs from the first message to its second tick
    std::unique_ptr<QTimer> modalWaitTimer; ///< polls for the end of a modal dialog while messages wait
    bool startingUp = true;                 ///< until the start-up timer's first tick
    int startupTicks = 0;
    QList<QStringList>
        pendingMessages; ///< command lines of the start, in arrival order, run on the second tick
    QList<QStringList> waitingMessages; ///< command lines that wait for a modal dialog to close
    bool closedDown = false;            ///< the close-down was accepted: no further message runs
    int m_exitStatus = 0;
    int keyRepeatCount = 0; ///< auto-repeats of the key held, 0 for a fresh press
    bool yesToAll = false;  ///< to-all answers of the close-down's save questions
    bool noToAll = false;
    bool measuring = false;                  ///< a measurement runs (set by the instrument commands)
    QPointer<ChildWindow> measurementWindow; ///< the window a measurement writes into, if any
    DeviceList *deviceList = nullptr;    ///< the dock of network instruments; a child, hidden until asked for
    bool deviceListPlaced = false;       ///< the dock was put beside this window once
    QLabel *savedLabel = nullptr;        ///< "Saved: <path>" of the status bar
    QString savedPath;                   ///< of the last autosave, while the status bar tells it
    QPointer<ChildWindow> savedWindow;   ///< the window whose autosave savedPath tells
    int measurementCounter = 0;          ///< measurement documents numbered in this run
    int instrumentChanges = 0;           ///< instruments found or lost: tells a question outlived
    bool checkActiveFiber = false;       ///< every start asks the instrument to test for light first
    bool checkConnectionQuality = false; ///< every start asks for the connection quality first

    QList<CommandAction *> m_commands;
    QList<QPair<QMenu *, const char *>> m_menus; ///< menu and source title

    CommandAction m_open, m_addTrace, m_closeTrace, m_closeWindow, m_save, m_saveAs, m_print, m_batchPrint,
        m_batchAutoanalysis, m_exit;
    CommandAction m_connect, m_connectEthernet, m_startMeasurement, m_startAutomeasurement,
        m_checkActiveFiber, m_deviceCalibration, m_checkConnectionQuality, m_parameters;
    CommandAction m_zoomInX, m_zoomOutX, m_zoomInY, m_zoomOutY, m_areaZoom, m_cancelZoom, m_sidePanel, m_grid;
    std::array<CommandAction, ActionStates::calcModeCount> m_calcModes;
    CommandAction m_autoanalysis, m_eventTable, m_cableMap, m_shortening, m_filter, m_logScale;
    CommandAction m_cascade, m_tile;
    CommandAction m_showHelp, m_about;
    CommandAction m_previousFile, m_nextFile; ///< tool bar only

    QMenu *m_recentFilesMenu = nullptr;
    QMenu *m_windowsMenu = nullptr;
    QAction *m_englishAction = nullptr;
    QAction *m_russianAction = nullptr;
    QList<QAction *> windowActions;        ///< the window list of the Windows menu
    QSignalMapper *recentMapper = nullptr; ///< recent-file actions to their index
    QSignalMapper *windowMapper = nullptr; ///< window-list actions to their index
};
