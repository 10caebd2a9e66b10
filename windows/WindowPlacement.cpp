#include "windows/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement
{

namespace
{
/// `start` moved so that `length` from it stays within [low, high) when it fits; else `low`.
int keptWithin(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}
} // namespace

QPoint besideOrCentred(const QSize &size, const QRect &mainFrame, int clientTop, const QRect &screen)
{
    const int w = size.width();
    const int h = size.height();
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    const int besideY = keptWithin(mainFrame.top(), h, screen.top(), screenBottom);
    if (mainFrame.x() + mainFrame.width() + w <= screenRight)
        return {mainFrame.x() + mainFrame.width(), besideY};
    if (mainFrame.x() - w >= screen.x())
        return {mainFrame.x() - w, besideY};
    const QPoint centre = mainFrame.center();
    const int x = keptWithin(centre.x() - w / 2, w, screen.x(), screenRight);
    // Over the work area, not over the menus: when it is too tall for that, it runs off the
    // screen's bottom rather than covering them.
    const int top = std::max(clientTop, screen.top());
    const int y = std::max(top, std::min(centre.y() - h / 2, screenBottom - h));
    return {x, y};
}

void placeBeside(QWidget *window, const QWidget *main, const QWidget *workArea)
{
    if (!window || !main)
        return;
    const QScreen *screen = main->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(main->frameGeometry());
    const int clientTop = workArea ? workArea->mapToGlobal(QPoint(0, 0)).y() : main->geometry().top();
    QSize size = window->frameGeometry().size();
    if (!window->isVisible() || size.isEmpty())
        size = window->size().expandedTo(window->sizeHint());
    window->move(besideOrCentred(size, main->frameGeometry(), clientTop, available));
}

} // namespace WindowPlacement
