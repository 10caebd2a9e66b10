// The main window's file commands: Open, Add trace, recent files, previous and next file, and
// drag and drop.
#include "app/MainWindow.h"

#include "app/NeighbourFile.h"
#include "document/ProgramSettings.h"
#include "document/Sorfile.h"
#include "document/Tzkfile.h"
#include "document/myutils.h"
#include "platform/AppPaths.h"
#include "platform/ByteFiles.h"
#include "platform/UserDialogs.h"
#include "windows/ChildWindow.h"
#include "windows/DocumentMessages.h"
#include "windows/TZKWindow.h"

#include "ui_MainWindow.h"

#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace
{
enum FileType { OtherFile = 0, SorFile = 1, TzkFile = 2 };
} // namespace

bool MainWindow::openFile(bool newWindow, const QString &path)
{
    ChildWindow *target = nullptr;
    if (!newWindow) {
        target = activeChildWindow();
        if (!target)
            return false;
    }
    if (!QFileInfo::exists(path)) {
        UserDialogs::instance().message(this, QMessageBox::Critical, tr("Error"), path);
        return false;
    }
    // The conversion's own reading: a pipe, a device or a folder is refused at once, without
    // blocking in open(), and so is a file too large to be a trace.
    QByteArray bytes;
    QString reason;
    ByteFiles::Identity identity; // a save over the file must find this file there still
    if (!ByteFiles::readWhole(QFile::encodeName(path), bytes, reason, identity)) {
        UserDialogs::instance().message(this, QMessageBox::Critical, tr("Error"),
                                        tr("%1: %2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }

    switch (myutils::fileType(path)) {
    case SorFile: {
        auto trace = std::make_unique<Sorfile>(settings, false);
        const TraceLoadResult loaded = trace->loadSor(bytes, path);
        if (!loaded) {
            DocumentMessages::reportBrokenFile(loaded.failure);
            return false;
        }
        trace->setFileIdentity(identity);
        if (newWindow || !target->capabilities().addsTraces) {
            createChildWindow(trace.release());
        } else {
            if (!target->canAddTrace())
                return false;
            target->addTrace(trace.release(), false, TraceFromFile);
            target->redrawPlot(false);
        }
        break;
    }
    case TzkFile: {
        auto trace = std::make_unique<Tzkfile>(settings);
        const TraceLoadResult loaded = trace->read(bytes, path);
        if (!loaded) {
            DocumentMessages::reportBrokenFile(loaded.failure);
            return false;
        }
        trace->setFileIdentity(identity);
        // An older-format trace always gets a window of its own, from Add trace too.
        createTZKWindow(trace.release());
        break;
    }
    default:
        return false;
    }
    addRecentFile(path);
    SetActionsEnabled();
    return true;
}

void MainWindow::openFileDialog(bool newWindow)
{
    const QString name = UserDialogs::instance().openFileName(
        this, tr("Open file"), AppPaths::startFolder(settings->lastDirectory()),
        QStringLiteral("*.sor *.tzk;;*.sor;;*.tzk"));
    if (name.isEmpty())
        return;
    if (openFile(newWindow, name))
        settings->setLastDirectory(myutils::dirName(name));
}

void MainWindow::onMenuOpen()
{
    openFileDialog(true);
}

void MainWindow::onMenuAdd()
{
    // Nothing to add to: no question for a file either.
    if (!activeChildWindow())
        return;
    openFileDialog(false);
}

void MainWindow::onMenuRecentFiles(int idx)
{
    const QString path = settings->recentFile(idx);
    if (!path.isEmpty())
        openFile(true, path);
}

void MainWindow::onMenuNextFile(int direction)
{
    const ChildWindow *window = activeChildWindow();
    if (!window)
        return;
    const QString target = NeighbourFile::of(window->activeFilePath(), window->activeFileName(), direction);
    if (target.isEmpty())
        return;
    qDebug().noquote() << target;
    openFile(true, target);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

namespace
{

/// The local file a URL names, every byte of its name kept (toLocalFile reads the name as
/// UTF-8 and loses the bytes that are not); empty for a URL of no local file.
QString localPath(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    return QFile::decodeName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

void MainWindow::dropEvent(QDropEvent *event)
{
    // The drop's data belong to the drag: take the paths before a dialog of openFile runs.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths << localPath(url);
    event->acceptProposedAction();
    for (const QString &path : qAsConst(paths))
        openFile(true, path);
}
