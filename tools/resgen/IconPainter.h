#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// Our own drawings of every picture of the resource bundle. Each picture is drawn with
// QPainter on a transparent image of its final size.
namespace IconPainter
{

struct Picture {
    QString path;                         ///< path below resources/, e.g. "icons/menu_open16.png"
    QSize size;                           ///< pixels
    std::function<void(QPainter &)> draw; ///< paints onto a transparent image of that size
};

/// The 38 small icons (16 x 16) and the 15 images, in the order of the bundle.
QList<Picture> pictures();

/// The program icon at one of its sizes (48, 32, 24, 16), drawn for that size.
QImage appIcon(int size);

/// Draws one picture.
QImage render(const Picture &picture);

} // namespace IconPainter
