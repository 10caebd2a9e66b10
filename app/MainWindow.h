#pragma once

#include "app/ActionStates.h"
#include "app/CommandAction.h"
#include "app/LanguageSwitch.h"
#include "instrument/MeasurementParameters.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>
#include <QVector>

#include <array>
#include <memory>

class DeviceLink;
class PrintWindows;
class ProgramSettings;
class QAction;
class QKeyEvent;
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
    explicit MainWindow(QWidget *parent = nullptr);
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

public slots:
    void onMenuChooseLanguage(int langcode);
    void SetActionsEnabled();
    void SetCalcModeActionsChecked(int calcmode);
    void onAreaScale(bool ezoominx, bool ezoomoutx, bool ezoominy, bool ezoomouty, bool eareazoom,
                     bool ecancelzoom, bool careazoom);
    void on_mdiArea_subWindowActivated(QMdiSubWindow *subwindow);

    // Commands; their work comes with the trace windows, files, printing and instruments.
    void HandleMessage(QString str);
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
    void OnDeviceDetected(int deviceid, bool hasmoreranges, uchar hasmoreresolutions, bool hashighres,
                          uchar dwm, short nw, ushort nwl, QList<short> waves, QString otdr, QString mfid,
                          QString omid);
    void OnDeviceDisconnected();
    void OnMeasureTraceClosed();
    void OnDeviceProgressChanged(QVector<quint16> dbdata, int tndp, ushort mindb, ushort maxdb,
                                 MeasurementParameters mp, int time, int perc, short wave);
    void OnDeviceStopMeasure();
    void OnFiberActive();
    void OnFiberQuality(char qual);
    void OnChildWindowStopMeasurement();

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

    std::unique_ptr<Ui::MainWindow> ui;
    ProgramSettings *settings =
        nullptr; ///< the one settings object of the run; lives until the application ends
    LanguageSwitch m_language;
    std::unique_ptr<DeviceLink> device; ///< the device manager
    std::unique_ptr<PrintWindows> m_printWindows;
    std::unique_ptr<QTimer> startupTimer; ///< start-up delay of the command line; not started here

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
