/*
 * Draws one cursor or marker in two stages: the vertical line first, then an image chosen from a
 * fixed table by marker number. The image's side and row depend on the room to the right and on
 * how close the other cursor is. Loaded images stay in a cache shared by all calls.
 */
#include "plotting/CursorMarker.h"

#include "document/PlotArea.h"
#include "document/TraceWindowTypes.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>

namespace
{

constexpr int imageSize = 16;
constexpr int lowerImageTop = 35; ///< px: second row of images, below cursor A's
constexpr int closeCursors = 20;  ///< px: cursor B steps down when this close to A

struct MarkerLook {
    const char *image;
    bool lower;      ///< image in the second row
    bool alwaysLeft; ///< image left of the line even where it fits right
};

const MarkerLook *lookOf(int marker)
{
    // Entries follow the marker numbering from MarkerCursorA to MarkerRightEnd, since the marker's
    // offset is the index; reordering either one alone would swap pictures.
    static const MarkerLook looks[] = {
        {":/images/cursor_a.png", false, false}, {":/images/cursor_b.png", false, false},
        {":/images/cursor_1.png", false, true},  {":/images/cursor_2.png", true, true},
        {":/images/cursor_3.png", false, false}, {":/images/cursor_4.png", true, false},
    };
    if (marker < MarkerCursorA || marker > MarkerRightEnd)
        return nullptr;
    return &looks[marker - MarkerCursorA];
}

/// The marker images, scaled once; painting runs on every mouse move.
const QPixmap &markerImage(const char *path)
{
    // Keyed by the pointer, not the text, so a path must outlive the cache, as the table's
    // literals do.
    static QHash<const char *, QPixmap> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        const QPixmap image(QString::fromLatin1(path));
        // A failed load is cached too, as a null pixmap, so it is not retried on every paint.
        it = cache.insert(path, image.isNull() ? image
                                               : image.scaled(imageSize, imageSize, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
    }
    return *it;
}

} // namespace

void CursorMarker::draw(QPainter &painter, const Place &place, const QPen &pen)
{
    const int x = place.x;
    const int marker = place.marker;
    const int width = place.area.width();
    if (x < PlotArea::leftMargin || x >= width)
        return;
    if (marker < MarkerCentre || marker > MarkerRightEnd)
        return;
    painter.setPen(pen);
    painter.drawLine(x, PlotArea::topMargin, x, place.area.height() - PlotArea::bottomMargin);

    // Markers below MarkerCursorA have no look and keep just their line.
    const MarkerLook *look = lookOf(marker);
    if (!look)
        return;
    // With width 400, x = 385 still goes right; x = 386 puts the image at 371.
    const bool fitsRight = x + 14 < width;
    const int left = (look->alwaysLeft || !fitsRight) ? x - 15 : x;
    bool lower = look->lower;
    if (marker == MarkerCursorB && std::abs(place.otherX - x) <= closeCursors)
        lower = true;
    const int top = lower ? lowerImageTop : PlotArea::topMargin;
    const QPixmap &image = markerImage(look->image);
    if (!image.isNull())
        painter.drawPixmap(left, top, image);
}
