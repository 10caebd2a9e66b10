// The main window's trace windows: creating and wiring them, the window list, a window's own
// request to close, and the commands that act on the active trace window.
#include "app/About.h"
#include "app/MainWindow.h"

#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "platform/TopLevelWindow.h"
#include "platform/UserDialogs.h"
#include "windows/ChildWindow.h"
#include "windows/TZKWindow.h"

#include "ui_MainWindow.h"
#include "windows/WidgetFillers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalMapper>
#include <QStatusBar>
#include <QUrl>

namespace
{

// A trace window may become smaller than its status bar wants (the bar is then cut at the
// right), so that Tile fits every window into the work area of a small screen.
constexpr QSize smallestTraceWindow(160, 120);

} // namespace

ChildWindow *MainWindow::createChildWindow(Sorfile *trace)
{
    auto *window = new ChildWindow(settings, this);
    window->setMinimumSize(smallestTraceWindow);
    ui->mdiArea->addSubWindow(window);
    connect(window, &ChildWindow::SetMenuCalcMode, this, &MainWindow::SetCalcModeActionsChecked);
    connect(window, &ChildWindow::SetAreaScaleIconsSignal, this, &MainWindow::onAreaScale);
    connect(window, &ChildWindow::AddRecentFileSignal, this, &MainWindow::onAddRecentFile);
    connect(window, &ChildWindow::CloseSignal, this, &MainWindow::OnChildWindowClose);
    connect(window, &ChildWindow::StopMeasurementSignal, this, &MainWindow::OnChildWindowStopMeasurement);
    connect(window, &ChildWindow::AddModeSignal, this, &MainWindow::SetActionsEnabled);
    connect(window, &ChildWindow::KeyPressedSignal, this, &MainWindow::onKeyPressed);
    connect(window, &ChildWindow::MeasureTraceClosed, this, &MainWindow::OnMeasureTraceClosed);
    connectSavedPath(window);
    // A window renamed (saved, autosaved, another language) is listed by its new name.
    connect(window, &QWidget::windowTitleChanged, this, &MainWindow::updateWindowsMenu);
    window->showMaximized();
    if (trace)
        window->setFirstTrace(trace); // the window takes the trace (owner, read-outs)
    SetActionsEnabled();
    updateWindowsMenu();
    return window;
}

TZKWindow *MainWindow::createTZKWindow(Tzkfile *trace)
{
    auto *window = new TZKWindow(settings, this);
    window->setMinimumSize(smallestTraceWindow);
    ui->mdiArea->addSubWindow(window);
    connect(window, &ChildWindow::SetAreaScaleIconsSignal, this, &MainWindow::onAreaScale);
    connect(window, &ChildWindow::AddRecentFileSignal, this, &MainWindow::onAddRecentFile);
    connect(window, &ChildWindow::CloseSignal, this, &MainWindow::OnChildWindowClose);
    connectSavedPath(window);
    connect(window, &QWidget::windowTitleChanged, this, &MainWindow::updateWindowsMenu);
    window->showMaximized();
    window->setFile(trace);
    SetActionsEnabled();
    updateWindowsMenu();
    return window;
}

namespace
{

/// The window as an older-format window, or null: the one place that asks a window's kind, for
/// the commands only that window has. Every other command asks the window's capabilities.
TZKWindow *olderFormat(ChildWindow *window)
{
    return qobject_cast<TZKWindow *>(window);
}

} // namespace

ChildWindow *MainWindow::activeChildWindow() const
{
    QMdiSubWindow *current = ui->mdiArea->currentSubWindow();
    return current ? qobject_cast<ChildWindow *>(current->widget()) : nullptr;
}

QList<ChildWindow *> MainWindow::traceWindows() const
{
    QList<ChildWindow *> windows;
    for (QMdiSubWindow *sub : ui->mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *window = qobject_cast<ChildWindow *>(sub->widget()))
            windows << window;
    }
    return windows;
}

QMdiSubWindow *MainWindow::subWindowOf(const ChildWindow *window) const
{
    for (QMdiSubWindow *sub : ui->mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (window && sub->widget() == window)
            return sub;
    }
    return nullptr;
}

ActiveWindowState MainWindow::activeWindowState() const
{
    ActiveWindowState state;
    ChildWindow *window = activeChildWindow();
    if (!window || !window->hasTrace())
        return state;
    state.kind = olderFormat(window) ? ActiveWindowKind::Older : ActiveWindowKind::Sor;
    state.window = window->actionStates();
    return state;
}

void MainWindow::connectSavedPath(ChildWindow *window)
{
    // The status bar tells where the window's autosave went, until any other save begins.
    connect(window, &ChildWindow::SaveStartedSignal, this, [this] { showSavedPath(QString(), nullptr); });
    connect(window, &ChildWindow::AutosavedSignal, this,
            [this, window](const QString &path) { showSavedPath(path, window); });
}

void MainWindow::showSavedPath(const QString &path, ChildWindow *window)
{
    savedPath = path;
    savedWindow = path.isEmpty() ? nullptr : window;
    showSavedLabel();
}

void MainWindow::showSavedLabel()
{
    if (!savedLabel) {
        // A label of its own: the menus' status tips do not wipe it out.
        savedLabel = new QLabel(this);
        savedLabel->setObjectName(QStringLiteral("savedLabel"));
        savedLabel->setTextFormat(Qt::PlainText);
        savedLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar()->addWidget(savedLabel, 1);
    }
    const QString text =
        savedPath.isEmpty() ? QString() : tr("Saved: %1").arg(QDir::toNativeSeparators(savedPath));
    savedLabel->setText(text);
    savedLabel->setToolTip(text);
}

QString MainWindow::statusText() const
{
    return savedLabel ? savedLabel->text() : QString();
}

void MainWindow::updateWindowsMenu()
{
    for (QAction *action : qAsConst(windowActions)) {
        m_windowsMenu->removeAction(action);
        windowMapper->removeMappings(action);
        action->deleteLater();
    }
    windowActions.clear();
    const QList<QMdiSubWindow *> subs = ui->mdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow *current = ui->mdiArea->currentSubWindow();
    for (int i = 0; i < subs.size(); ++i) {
        QWidget *widget = subs.at(i)->widget();
        QAction *action = m_windowsMenu->addAction(widget ? widget->windowTitle() : QString());
        action->setCheckable(true);
        action->setChecked(subs.at(i) == current);
        windowActions.append(action);
        windowMapper->setMapping(action, i);
        connect(action, &QAction::triggered, windowMapper, QOverload<>::of(&QSignalMapper::map));
    }
}

void MainWindow::onMenuWindows(int idx)
{
    const QList<QMdiSubWindow *> subs = ui->mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (idx < 0 || idx >= subs.size())
        return;
    for (int i = 0; i < windowActions.size(); ++i)
        windowActions.at(i)->setChecked(i == idx);
    ui->mdiArea->setActiveSubWindow(subs.at(idx));
}

void MainWindow::on_mdiArea_subWindowActivated(QMdiSubWindow *)
{
    SetActionsEnabled();
    updateWindowsMenu();
}

void MainWindow::OnChildWindowClose(ChildWindow *childwindow)
{
    QMdiSubWindow *sub = subWindowOf(childwindow);
    if (!sub)
        return;
    if (childwindow == measurementWindow)
        measurementWindowGone();
    // What the status bar said of the window's save goes with it.
    if (childwindow == savedWindow)
        showSavedPath(QString(), nullptr);
    sub->close();
    // The area activates another window, or none; the states and the list follow either way.
    SetActionsEnabled();
    updateWindowsMenu();
}

void MainWindow::onAddRecentFile(QString filename)
{
    addRecentFile(filename);
}

void MainWindow::addRecentFile(const QString &path)
{
    WidgetFillers::addRecentFile(*settings, path, m_recentFilesMenu, recentMapper);
}

void MainWindow::updateZoomActions(ChildWindow *window)
{
    if (!window)
        return;
    const ZoomStates s = window->plotView().zoomStates();
    enableZoomActions(s.inX, s.outX, s.inY, s.outY, s.area, s.cancel);
}

// --- commands on the active trace window -------------------------------------------------------
//
// Both kinds of trace window take the view commands, saving and printing alike; the commands
// that only some windows take ask the window's capabilities; those of the older-format window
// alone find it through olderFormat.

void MainWindow::onMenuCloseTrace()
{
    if (ChildWindow *w = activeChildWindow(); w && w->capabilities().addsTraces)
        w->closeTrace(w->activeTraceDocument(), false);
}

void MainWindow::onMenuCloseChildWindow()
{
    if (ChildWindow *w = activeChildWindow())
        w->close();
}

void MainWindow::onMenuSave()
{
    qDebug() << "Save";
    if (ChildWindow *w = activeChildWindow())
        w->saveActiveTrace();
}

void MainWindow::onMenuSaveAs()
{
    qDebug() << "SaveAs";
    if (ChildWindow *w = activeChildWindow())
        w->saveActiveTraceAs();
}

void MainWindow::onMenuShowParameters()
{
    if (ChildWindow *w = activeChildWindow(); w && w->capabilities().hasParameters)
        w->showParameters();
}

void MainWindow::onMenuShowEventTable()
{
    if (ChildWindow *w = activeChildWindow(); w && w->capabilities().hasEvents)
        m_eventTable.setChecked(w->toggleEventTable());
}

void MainWindow::onMenuShowCableMap()
{
    // In an older-format window the event panel holds the shortening-segment table.
    if (TZKWindow *older = olderFormat(activeChildWindow()))
        m_cableMap.setChecked(older->toggleEventTable());
}

void MainWindow::onMenuFilter()
{
    if (ChildWindow *w = activeChildWindow(); w && w->capabilities().filter)
        m_filter.setChecked(w->toggleFilter());
}

void MainWindow::onMenuTZKLog()
{
    if (TZKWindow *older = olderFormat(activeChildWindow()))
        m_logScale.setChecked(older->toggleLogScale());
}

void MainWindow::onMenuAutoanalysis()
{
    if (ChildWindow *w = activeChildWindow(); w && w->capabilities().hasEvents)
        w->runAutoanalysis();
}

void MainWindow::onMenuShorteningCoefficient()
{
    if (TZKWindow *older = olderFormat(activeChildWindow()))
        older->showShorteningDialog();
}

void MainWindow::onMenuChangeCalcMode(int calcmode)
{
    ChildWindow *w = activeChildWindow();
    if (!w || !w->capabilities().calculationModes || calcmode < 0 || calcmode >= ActionStates::calcModeCount)
        return;
    w->changeCalcMode(calcmode, true);
    settings->setDefaultCalcMode(quint8(calcmode));
    SetCalcModeActionsChecked(calcmode);
}

void MainWindow::onMenuShowSidePanel()
{
    if (ChildWindow *w = activeChildWindow())
        m_sidePanel.setChecked(w->toggleSidePanel());
}

void MainWindow::onMenuShowGrid()
{
    if (ChildWindow *w = activeChildWindow(); w && w->capabilities().switchableGrid)
        m_grid.setChecked(w->plotView().toggleGrid());
}

void MainWindow::onMenuZoomInX()
{
    if (ChildWindow *w = activeChildWindow()) {
        w->plotView().zoomX(true);
        updateZoomActions(w);
    }
}

void MainWindow::onMenuZoomOutX()
{
    if (ChildWindow *w = activeChildWindow()) {
        w->plotView().zoomX(false);
        updateZoomActions(w);
    }
}

void MainWindow::onMenuZoomInY()
{
    if (ChildWindow *w = activeChildWindow()) {
        w->plotView().zoomY(true);
        updateZoomActions(w);
    }
}

void MainWindow::onMenuZoomOutY()
{
    if (ChildWindow *w = activeChildWindow()) {
        w->plotView().zoomY(false);
        updateZoomActions(w);
    }
}

void MainWindow::onMenuAreaZoom()
{
    if (ChildWindow *w = activeChildWindow())
        setAreaZoomChecked(w->plotView().toggleAreaZoom());
}

void MainWindow::onMenuCancelZoom()
{
    ChildWindow *w = activeChildWindow();
    if (!w)
        return;
    w->plotView().cancelZoom(true);
    enableZoomActions(true, false, true, false, true, false);
}

// --- help and About ----------------------------------------------------------------------------------

void MainWindow::onMenuShowHelp()
{
    // The guide is a set of HTML pages beside the program, one folder per language.
    const QString language = m_russianAction->isChecked() ? QStringLiteral("ru") : QStringLiteral("en");
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/help/") + language +
                         QStringLiteral("/index.html");
    if (!QFileInfo::exists(path)) {
        UserDialogs::instance().message(this, QMessageBox::Warning, tr("Error"),
                                        tr("The help file %1 is missing.").arg(path));
        return;
    }
    // The page is there: what can fail is finding a desktop program that shows it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        UserDialogs::instance().message(
            this, QMessageBox::Warning, tr("Help"),
            tr("No web browser was found to show the help. Open this page in a browser by hand:\n%1")
                .arg(QDir::toNativeSeparators(path)));
}

void MainWindow::onMenuAbout()
{
    auto *about = new About;
    TopLevelWindow::centreOn(about, this);
    about->show();
}
