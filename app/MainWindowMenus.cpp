// The main window's menus, tool bar and texts.
#include "app/MainWindow.h"

#include "document/ProgramSettings.h"

#include "ui_MainWindow.h"
#include "windows/WidgetFillers.h"

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSignalMapper>
#include <QToolBar>

namespace
{
// Builds a Qt resource path by putting the prefix before the name: "menu_open16" becomes
// ":/icons/menu_open16". Nothing is appended, so the name must match the resource entry exactly.
QString icon(const char *name)
{
    return QStringLiteral(":/icons/") + QLatin1String(name);
}
} // namespace

// With a null parent the menu goes on the menu bar, otherwise it becomes a submenu at the parent's
// current end, so the place of the call decides the position. The title stays empty here; the
// untranslated source text is recorded beside the menu so that retranslate can look it up again
// for any language.
QMenu *MainWindow::addMenu(QMenu *parent, const char *sourceTitle)
{
    QMenu *menu = parent ? parent->addMenu(QString()) : ui->menuBar->addMenu(QString());
    m_menus.append({menu, sourceTitle});
    return menu;
}

// Prepares a command without placing it anywhere; the returned reference lets the caller chain
// addTo for a menu or the tool bar. Call it once per command, because each call appends another
// entry to the list that retranslate walks.
CommandAction &MainWindow::define(CommandAction &command, const char *sourceText, const QString &iconPath,
                                  CommandAction::Handler handler, CreatedAs created)
{
    command.define(sourceText, iconPath, std::move(handler), created & Checkable);
    // Disabled and Hidden are negative flags, hence the negation: Checkable | Disabled gives a
    // checkable command that is visible but greyed out.
    command.setEnabled(!(created & Disabled));
    command.setVisible(!(created & Hidden));
    // The address is stored, so the command must stay in place for as long as retranslate can run.
    m_commands.append(&command);
    return command;
}

// Shortcut for the common case of a slot without arguments that also gets a menu entry. Handlers
// that need an argument, such as a calculation mode number, go through define with their own
// lambda.
void MainWindow::add(QMenu *menu, CommandAction &command, const char *sourceText, const QString &iconPath,
                     void (MainWindow::*slot)(), CreatedAs created)
{
    define(
        command, sourceText, iconPath, [this, slot] { (this->*slot)(); }, created)
        .addTo(menu);
}

// Texts are set by retranslate; no action has a shortcut: the window handles its keys itself.
void MainWindow::createMenus(bool russian)
{
    // Each of these appends its menu to the menu bar, so the call order is the order on screen.
    createFileMenu();
    createControlMenu();
    createViewMenu();
    createAnalysisMenu();
    createWindowsMenu();
    createHelpMenu(russian);
}

void MainWindow::createFileMenu()
{
    QMenu *file = addMenu(nullptr, QT_TR_NOOP("File"));
    add(file, m_open, QT_TR_NOOP("Open"), icon("menu_open16"), &MainWindow::onMenuOpen);
    add(file, m_addTrace, QT_TR_NOOP("Add trace"), icon("menu_addtrace16"), &MainWindow::onMenuAdd);
    add(file, m_closeTrace, QT_TR_NOOP("Close trace"), {}, &MainWindow::onMenuCloseTrace);
    add(file, m_closeWindow, QT_TR_NOOP("Close window"), {}, &MainWindow::onMenuCloseChildWindow);
    file->addSeparator();
    add(file, m_save, QT_TR_NOOP("Save"), icon("menu_save16"), &MainWindow::onMenuSave);
    add(file, m_saveAs, QT_TR_NOOP("Save as..."), {}, &MainWindow::onMenuSaveAs);
    file->addSeparator();
    add(file, m_print, QT_TR_NOOP("Print"), icon("menu_print16"), &MainWindow::onMenuPrint);
    add(file, m_batchPrint, QT_TR_NOOP("Batch print"), icon("menu_print16"), &MainWindow::onMenuBatchPrint);
    add(file, m_batchAutoanalysis, QT_TR_NOOP("Batch autoanalysis"), {},
        &MainWindow::onMenuBatchAutoAnalysis);
    file->addSeparator();
    // Kept in a member because addRecentFile later passes this same menu and its mapper to refill
    // the list.
    m_recentFilesMenu = addMenu(file, QT_TR_NOOP("Recent files"));
    // The mapper must exist before the list is filled, since the filler receives it. The settings
    // are dereferenced there too, so they have to be set before the menus are created.
    recentMapper = new QSignalMapper(this);
    connect(recentMapper, &QSignalMapper::mappedInt, this, &MainWindow::onMenuRecentFiles);
    WidgetFillers::fillRecentFilesMenu(*settings, m_recentFilesMenu, recentMapper);
    add(file, m_exit, QT_TR_NOOP("Exit"), {}, &MainWindow::onMenuExit);
}

void MainWindow::createControlMenu()
{
    QMenu *control = addMenu(nullptr, QT_TR_NOOP("Control"));
    add(control, m_connect, QT_TR_NOOP("Connect"), icon("menu_deviceconnectedblack16"),
        &MainWindow::onMenuConnect, Disabled);
    add(control, m_connectEthernet, QT_TR_NOOP("Connect ethernet"), {}, &MainWindow::onMenuConnectEthernet);
    control->addSeparator();
    // Combining two flags needs the cast back to CreatedAs for the parameter.
    add(control, m_startMeasurement, QT_TR_NOOP("Start measurement"), icon("menu_startmeasurement16"),
        &MainWindow::onMenuMeasurement, CreatedAs(Checkable | Disabled));
    add(control, m_startAutomeasurement, QT_TR_NOOP("Start automeasurement"),
        icon("menu_startautomeasurement16"), &MainWindow::onMenuAutomeasurement,
        CreatedAs(Checkable | Disabled));
    control->addSeparator();
    add(control, m_checkActiveFiber, QT_TR_NOOP("Check active fiber"), icon("menu_checkactivefiber16"),
        &MainWindow::onMenuCheckActiveFiber, CreatedAs(Checkable | Disabled));
    add(control, m_deviceCalibration, QT_TR_NOOP("Device Calibration"), {},
        &MainWindow::onMenuDeviceCalibration, Hidden);
    add(control, m_checkConnectionQuality, QT_TR_NOOP("Check connection quality"), {},
        &MainWindow::onMenuCheckConnectionQuality, CreatedAs(Checkable | Disabled));
    control->addSeparator();
    add(control, m_parameters, QT_TR_NOOP("Parameters"), icon("menu_showparameters16"),
        &MainWindow::onMenuShowParameters);
}

void MainWindow::createViewMenu()
{
    QMenu *view = addMenu(nullptr, QT_TR_NOOP("View"));
    add(view, m_zoomInX, QT_TR_NOOP("Zoom in X"), icon("menu_zoominx16"), &MainWindow::onMenuZoomInX);
    add(view, m_zoomOutX, QT_TR_NOOP("Zoom out X"), icon("menu_zoomoutx16"), &MainWindow::onMenuZoomOutX);
    add(view, m_zoomInY, QT_TR_NOOP("Zoom in Y"), icon("menu_zoominy16"), &MainWindow::onMenuZoomInY);
    add(view, m_zoomOutY, QT_TR_NOOP("Zoom out Y"), icon("menu_zoomouty16"), &MainWindow::onMenuZoomOutY);
    view->addSeparator();
    // The tick follows the window, not the click: the handler sets it from what toggleAreaZoom
    // returns. The side panel and grid entries below work the same way.
    add(view, m_areaZoom, QT_TR_NOOP("Area zoom"), icon("menu_areazoom16"), &MainWindow::onMenuAreaZoom,
        Checkable);
    add(view, m_cancelZoom, QT_TR_NOOP("Cancel zoom"), icon("menu_cancelzoom16"),
        &MainWindow::onMenuCancelZoom);
    view->addSeparator();
    add(view, m_sidePanel, QT_TR_NOOP("Show side panel"), {}, &MainWindow::onMenuShowSidePanel, Checkable);
    add(view, m_grid, QT_TR_NOOP("Show grid"), {}, &MainWindow::onMenuShowGrid, Checkable);
}

void MainWindow::createAnalysisMenu()
{
    // The position in this table is the mode number passed to onMenuChangeCalcMode and saved as
    // the default mode, so reordering the texts would attach them to other calculations. A new
    // mode needs both a text here and a larger calcModeCount; a missing text would leave a null
    // pointer.
    static const char *const modeTexts[ActionStates::calcModeCount] = {
        QT_TR_NOOP("Attenuation 2P"),      QT_TR_NOOP("Attenuation 5P"),
        QT_TR_NOOP("Losses 2PA"),          QT_TR_NOOP("Losses LSA"),
        QT_TR_NOOP("Return losses (ORL)"), QT_TR_NOOP("Reflection coefficient (REF)")};

    QMenu *analysis = addMenu(nullptr, QT_TR_NOOP("Analysis"));
    QMenu *mode = addMenu(analysis, QT_TR_NOOP("Mode"));
    for (int i = 0; i < ActionStates::calcModeCount; ++i) {
        // The index is captured by value, so each action keeps its own number after the loop:
        // "Losses 2PA" at index 2 calls onMenuChangeCalcMode(2).
        define(
            m_calcModes[i], modeTexts[i], {}, [this, i] { onMenuChangeCalcMode(i); }, Checkable)
            .addTo(mode);
        // Mode 0 starts ticked. No exclusive group is set up here; after a change of mode the
        // ticks are moved by SetCalcModeActionsChecked.
        m_calcModes[i].setChecked(i == 0);
    }
    analysis->addSeparator();
    add(analysis, m_autoanalysis, QT_TR_NOOP("Autoanalysis"), {}, &MainWindow::onMenuAutoanalysis);
    add(analysis, m_eventTable, QT_TR_NOOP("Show event table"), icon("menu_showtable16"),
        &MainWindow::onMenuShowEventTable, Checkable);
    // The handlers of the cable map, the shortening coefficient and the logarithmic scale act only
    // on an older-format window, and all three entries start hidden.
    add(analysis, m_cableMap, QT_TR_NOOP("Show cable map"), icon("menu_showtable16"),
        &MainWindow::onMenuShowCableMap, CreatedAs(Checkable | Hidden));
    add(analysis, m_shortening, QT_TR_NOOP("Shortening coefficient..."), {},
        &MainWindow::onMenuShorteningCoefficient, Hidden);
    analysis->addSeparator();
    add(analysis, m_filter, QT_TR_NOOP("Filter"), icon("menu_filtr16"), &MainWindow::onMenuFilter, Checkable);
    add(analysis, m_logScale, QT_TR_NOOP("Logarithmical scale"), icon("menu_tzklog16"),
        &MainWindow::onMenuTZKLog, CreatedAs(Checkable | Hidden));
}

void MainWindow::createWindowsMenu()
{
    // Kept in a member because updateWindowsMenu appends one entry per open window below the fixed
    // ones. It removes only the entries it added itself, so the two commands and the separator
    // here survive each rebuild.
    m_windowsMenu = addMenu(nullptr, QT_TR_NOOP("Windows"));
    QMdiArea *area = ui->mdiArea;
    define(m_cascade, QT_TR_NOOP("Cascade windows"), {}, [area] {
        area->cascadeSubWindows();
    }).addTo(m_windowsMenu);
    define(m_tile, QT_TR_NOOP("Tile windows"), {}, [area] { area->tileSubWindows(); }).addTo(m_windowsMenu);
    m_windowsMenu->addSeparator();
    // Must be created before the first trace window, as updateWindowsMenu uses the mapper without
    // a check. The mapped number is an index into the sub-windows in creation order: the entry of
    // the third one sends 2, and onMenuWindows picks index 2 from a freshly fetched list.
    windowMapper = new QSignalMapper(this);
    connect(windowMapper, &QSignalMapper::mappedInt, this, &MainWindow::onMenuWindows);
}

void MainWindow::createHelpMenu(bool russian)
{
    QMenu *help = addMenu(nullptr, QT_TR_NOOP("Help"));
    add(help, m_showHelp, QT_TR_NOOP("Show help"), {}, &MainWindow::onMenuShowHelp);
    // The language items keep their own names in every language.
    QMenu *language = addMenu(help, QT_TR_NOOP("Language"));
    // Added as plain actions rather than through define, which keeps them out of the list that
    // retranslate translates.
    m_englishAction = language->addAction(QStringLiteral("English"));
    m_russianAction = language->addAction(QStringLiteral("Русский"));
    for (QAction *item : {m_englishAction, m_russianAction})
        item->setCheckable(true);
    // The triggered signal comes from the user's choice and not from setChecked, so ticking an
    // item in code does not start a language switch.
    connect(m_englishAction, &QAction::triggered, this,
            [this] { onMenuChooseLanguage(LanguageSwitch::English); });
    connect(m_russianAction, &QAction::triggered, this,
            [this] { onMenuChooseLanguage(LanguageSwitch::Russian); });
    // Done after both items exist and are checkable. The tick is more than display: onMenuShowHelp
    // reads the Russian item to choose between the "ru" and "en" help folders.
    setLanguageChecks(russian ? LanguageSwitch::Russian : LanguageSwitch::English);
    add(help, m_about, QT_TR_NOOP("About"), {}, &MainWindow::onMenuAbout);
}

// The tool bar shows each command's icon with its text as tool tip.
void MainWindow::createToolBar()
{
    QToolBar *bar = ui->mainToolBar;
    // These are the same command objects the menus use, so createMenus has to run first to define
    // them. Enabling, hiding or ticking a command there applies to its button here as well.
    for (CommandAction *c :
         {&m_connect, &m_parameters, &m_startMeasurement, &m_startAutomeasurement, &m_checkActiveFiber})
        c->addTo(bar);
    bar->addSeparator();
    for (CommandAction *c : {&m_open, &m_addTrace, &m_save})
        c->addTo(bar);
    // The previous and next file commands have no menu entry, so they are defined here. Both share
    // one handler, told apart by its argument: 0 for previous, 1 for next.
    define(m_previousFile, QT_TR_NOOP("Previous file"), icon("menu_previousfile16"), [this] {
        onMenuNextFile(0);
    }).addTo(bar);
    define(m_nextFile, QT_TR_NOOP("Next file"), icon("menu_nextflie16"), [this] {
        onMenuNextFile(1);
    }).addTo(bar);
    bar->addSeparator();
    for (CommandAction *c : {&m_eventTable, &m_cableMap, &m_filter, &m_logScale})
        c->addTo(bar);
    bar->addSeparator();
    for (CommandAction *c : {&m_zoomInX, &m_zoomOutX, &m_zoomInY, &m_zoomOutY})
        c->addTo(bar);
    bar->addSeparator();
    for (CommandAction *c : {&m_areaZoom, &m_cancelZoom})
        c->addTo(bar);
}

// Run this after the menus and the tool bar are built, and again after a change of language;
// commands or menus added later stay without text until the next call.
void MainWindow::retranslate()
{
    ui->retranslateUi(this);
    // The lookup starts from the stored source text, not from the text on display, so switching
    // languages repeatedly works. Without a translation, tr returns the source text itself.
    for (CommandAction *c : qAsConst(m_commands))
        c->setText(tr(c->sourceText()));
    for (const auto &menu : qAsConst(m_menus))
        menu.first->setTitle(tr(menu.second));
    // The status bar message contains a translated word, so it is rebuilt from the remembered
    // path; with no saved path it stays empty.
    showSavedLabel();
}
