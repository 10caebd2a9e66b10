#include "platform/TopLevelWindow.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace TopLevelWindow
{

namespace
{

/// start moved so that [start, start + length) lies inside [low, high), the low edge winning.
int inside(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

QScreen *screenOf(const QWidget *anchor)
{
    if (anchor && anchor->screen())
        return anchor->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

QRect centredRect(const QSize &size, const QRect &anchor, const QRect &available)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(anchor.center());
    if (available.isValid())
        r.moveTopLeft(QPoint(inside(r.left(), r.width(), available.left(), available.right() + 1),
                             inside(r.top(), r.height(), available.top(), available.bottom() + 1)));
    return r;
}

void centreOn(QWidget *window, const QWidget *anchor)
{
    if (!window)
        return;
    const bool overAnchor = anchor && anchor->isVisible();
    const QScreen *screen = screenOf(overAnchor ? anchor : nullptr);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect over = overAnchor ? anchor->frameGeometry() : available;
    // Never smaller than its contents need (the texts of some languages are longer). Until a
    // window is first shown its layouts keep the sizes they first found: minimum widths set
    // since then count only once the layouts measure again.
    for (QWidget *child : window->findChildren<QWidget *>())
        child->updateGeometry();
    for (QLayout *layout : window->findChildren<QLayout *>())
        layout->invalidate();
    const QSize size = window->size().expandedTo(window->minimumSizeHint());
    window->resize(size);
    // The window has no frame before it is shown; the anchor's frame tells how large it will be.
    const QSize frame = overAnchor ? anchor->frameGeometry().size() - anchor->size() : QSize(0, 0);
    window->move(centredRect(size + frame, over, available).topLeft());
}

void closeOnEscape(QWidget *window)
{
    if (!window)
        return;
    auto *shortcut = new QShortcut(QKeySequence::Cancel, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
}

} // namespace TopLevelWindow
