/*
 * Draws small icons, larger images and the program icon with plain QPainter calls, from one
 * palette. pictures() pairs a path and a pixel size with a draw function, and render() makes a
 * transparent image of that size and hands its painter to the function. Since render() sets no
 * scale, coordinates in the draw functions are pixels, counted from the upper left with y growing
 * downwards. Pen and brush stay on the painter from one shape to the next, and later shapes cover
 * earlier ones, so the order of calls matters. appIcon() stands apart: it scales a 48-unit design
 * to the requested size.
 */
#include "IconPainter.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace IconPainter
{
namespace
{

// One small palette for every icon, so that the set looks of a piece. The tool-bar icons are
// mostly in full colour: the grey that Qt paints a disabled button's icon in then stands out.
const QColor Ink(0x26, 0x32, 0x40);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Blue(0x2f, 0x6f, 0xbd);
const QColor LightBlue(0xa8, 0xcb, 0xf0);
const QColor Green(0x2e, 0x9e, 0x3e);
const QColor LightGreen(0x9a, 0xdc, 0x8e);
const QColor Red(0xd0, 0x30, 0x30);
const QColor Yellow(0xf2, 0xc1, 0x4e);
const QColor DarkYellow(0xb0, 0x80, 0x18);
const QColor Orange(0xe6, 0x7e, 0x22);
const QColor Brown(0x8a, 0x55, 0x22);
const QColor GlassBlue(0x3f, 0x8a, 0xe0);
const QColor Grey(0x80, 0x86, 0x8c);
const QColor LightGrey(0xd8, 0xdc, 0xe0);

// A pen of width 1 centred on a half coordinate fills whole pixels: a line at x = 1.5 covers 1 to
// 2. That is why most outlines here lie on .5; on whole coordinates they would blur over two
// pixels. Round caps reach half the width beyond the end points.
QPen pen(const QColor &color, qreal width = 1.0)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Lets callers write the corners as nested braces; the detour through QVector gives QPolygonF a
// container it can be built from.
QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// --- shared elements of the 16 x 16 icons --------------------------------------------------

void page(QPainter &p, const QRectF &r)
{
    // Both outline and flap use this length. For a page from 1.5 to 11.5 wide the top edge stops
    // at 7.5 and the slanted cut ends 4 below the corner.
    const qreal fold = 4;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(Ink));
    p.setBrush(Paper);
    p.drawPath(path);
    // The flap keeps the ink pen of the page, so only the brush changes.
    p.setBrush(LightGrey);
    p.drawPolygon(polygon(
        {{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}}));
}

// A small OTDR trace: falling slope, a reflective spike, a step, the end of the fibre.
void miniTrace(QPainter &p, const QRectF &r, const QPen &line)
{
    // Maps fractions of r to points, so one shape fits any rectangle. With r = (4, 6, 5, 3) the
    // spike at (0.42, 0.05) lands on (6.1, 6.15); a small fy is high up.
    auto at = [&r](qreal fx, qreal fy) {
        return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height());
    };
    // The given pen and an empty brush remain set afterwards, so a caller that goes on drawing
    // must choose its own again.
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(polygon({at(0, 0.1), at(0.38, 0.4), at(0.42, 0.05), at(0.48, 0.45), at(0.68, 0.6),
                            at(0.72, 0.75), at(0.84, 0.82), at(0.88, 0.55), at(0.92, 1.0), at(1.0, 1.0)}));
}

// A blue lens in a dark rim on a brown handle.
void magnifier(QPainter &p, const QPointF &centre, qreal radius)
{
    // On the diagonal 0.72 of the radius in x and y is about 1.02 radii from the centre, so the
    // handle begins just at the rim. It is drawn before the lens, whose rim then covers the round
    // cap.
    const QPointF handleStart = centre + QPointF(radius * 0.72, radius * 0.72);
    p.setPen(pen(Brown, 2.4));
    p.drawLine(handleStart, handleStart + QPointF(3.2, 3.2));
    // The light spot sits up and left of the centre. The far rim is about 1.5 radii away from it,
    // past the gradient's 1.4, and so gets the plain end colour.
    QRadialGradient lens(centre - QPointF(radius, radius) * 0.35, radius * 1.4);
    lens.setColorAt(0, GlassBlue.lighter(135));
    lens.setColorAt(1, GlassBlue);
    p.setPen(pen(Ink, 1.2));
    p.setBrush(lens);
    p.drawEllipse(centre, radius, radius);
}

// Where a plus, minus or cross sign goes.
struct Sign {
    QPointF centre;
    // Measured along x and y without the pen's round caps. For the diagonal cross it is the reach
    // in each direction, so a value of 3 gives strokes that extend about 4.2 from the centre.
    qreal half; ///< half the length of an arm
};

void plusSign(QPainter &p, const Sign &sign, const QPen &line)
{
    const QPointF c = sign.centre;
    const qreal half = sign.half;
    p.setPen(line);
    p.drawLine(c + QPointF(-half, 0), c + QPointF(half, 0));
    p.drawLine(c + QPointF(0, -half), c + QPointF(0, half));
}

void minusSign(QPainter &p, const Sign &sign, const QPen &line)
{
    const QPointF c = sign.centre;
    const qreal half = sign.half;
    p.setPen(line);
    p.drawLine(c + QPointF(-half, 0), c + QPointF(half, 0));
}

void crossSign(QPainter &p, const Sign &sign, const QPen &line)
{
    const QPointF c = sign.centre;
    const qreal half = sign.half;
    p.setPen(line);
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
}

// A line with an arrow head at each end.
void doubleArrow(QPainter &p, const QLineF &line, const QColor &color)
{
    const QPointF a = line.p1();
    const QPointF b = line.p2();
    p.setPen(pen(color, 1.2));
    p.drawLine(a, b);
    // Unit vector from a to b; the lower bound of 1 keeps a line of no length from dividing by
    // zero. n is d turned by a right angle and gives the heads their width.
    const QPointF d = (b - a) / std::max(1.0, std::hypot(b.x() - a.x(), b.y() - a.y()));
    const QPointF n(-d.y(), d.x());
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    // Each tip lies 0.5 beyond its end point and each base 3 inside it. For the line from x = 1 to
    // 10.5 the tips are at 0.5 and 11 and the bases at 4 and 7.5, so the shaft needs some 6 units
    // or the heads meet.
    p.drawPolygon(polygon({a - d * 0.5, a + d * 3 + n * 2.2, a + d * 3 - n * 2.2}));
    p.drawPolygon(polygon({b + d * 0.5, b - d * 3 + n * 2.2, b - d * 3 - n * 2.2}));
}

// The two flags are independent: zoomIn chooses the sign on the lens, horizontal puts the arrow
// along the bottom or the right edge. The sign must follow the magnifier, whose filled lens would
// hide it.
void zoomIcon(QPainter &p, bool zoomIn, bool horizontal)
{
    magnifier(p, {6.5, 6.5}, 4.8);
    if (zoomIn)
        plusSign(p, {{6.5, 6.5}, 2.6}, pen(Paper, 1.6));
    else
        minusSign(p, {{6.5, 6.5}, 2.6}, pen(Paper, 1.6));
    if (horizontal)
        doubleArrow(p, {{1, 14.5}, {10.5, 14.5}}, Orange);
    else
        doubleArrow(p, {{14.5, 1}, {14.5, 10.5}}, Orange);
}

void areaZoomIcon(QPainter &p, bool armed)
{
    if (armed) {
        p.setPen(Qt::NoPen);
        // The palette colour is opaque, so it is rebuilt with an alpha of 90 out of 255 to give a
        // pale tile behind the drawing.
        p.setBrush(QColor(Blue.red(), Blue.green(), Blue.blue(), 90));
        p.drawRoundedRect(QRectF(0, 0, 16, 16), 2, 2);
    }
    // A factor of 100 leaves the colour as it is; 130 darkens it so that the frame still shows
    // against the blue tile.
    QPen dashed(Orange.darker(armed ? 130 : 100), 1.3, Qt::DashLine);
    // Dash lengths count in pen widths: at 1.3 wide, 2 and 1.5 give dashes of 2.6 and gaps of 1.95
    // pixels. Setting a pattern also turns the pen into a custom dash style.
    dashed.setDashPattern({2, 1.5});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 10, 8));
    // Drawn last, so that the lens covers the lower right corner of the frame at (11.5, 9.5).
    magnifier(p, {9.5, 9.5}, 3.6);
}

void deviceIcon(QPainter &p, const QColor &body)
{
    // The instrument: a box with a screen showing a trace, and its (orange) fibre plug.
    p.setPen(pen(Ink));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 3.5, 10, 9), 1.5, 1.5);
    p.setBrush(LightGreen);
    p.drawRect(QRectF(3.5, 5.5, 6, 4));
    // The thin pen keeps the trace legible on a screen of only 6 by 4 pixels, within a margin of
    // half a pixel.
    miniTrace(p, QRectF(4, 6, 5, 3), pen(Ink, 0.8));
    p.setPen(pen(Orange, 1.6));
    // Bridges the gap between the right side of the box at 11.5 and the plug at 13.5; the plug is
    // painted afterwards and covers the end.
    p.drawLine(QPointF(11.5, 8), QPointF(13.5, 8));
    p.setBrush(Orange);
    p.setPen(pen(Orange.darker(150)));
    p.drawRect(QRectF(13.5, 6, 2, 4));
}

void playTriangle(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(pen(color.darker(140)));
    p.setBrush(color);
    // Two corners on the left side and the tip halfway down the right side, so the shape fills r
    // whatever its proportions.
    p.drawPolygon(polygon({r.topLeft(), {r.right(), r.center().y()}, r.bottomLeft()}));
}

void fileArrow(QPainter &p, bool next)
{
    page(p, QRectF(1.5, 0.5, 10, 14));
    p.setPen(pen(Grey, 0.8));
    // Gives text lines at 4.5, 7, 9.5 and 12; the arrow painted afterwards hides parts of the
    // lower ones.
    for (qreal y = 4.5; y < 13; y += 2.5)
        p.drawLine(QPointF(3.5, y), QPointF(8.5, y));
    p.setPen(pen(Green.darker(140)));
    p.setBrush(Green);
    // Centre line of the arrow. The shaft reaches 2.5 to either side and the head 5; both
    // directions span x = 5 to 15.5, so the two icons match as a pair.
    const qreal y = 10.5;
    if (next)
        p.drawPolygon(polygon(
            {{5, y - 2.5}, {10, y - 2.5}, {10, y - 5}, {15.5, y}, {10, y + 5}, {10, y + 2.5}, {5, y + 2.5}}));
    else
        p.drawPolygon(polygon({{15.5, y - 2.5},
                               {10.5, y - 2.5},
                               {10.5, y - 5},
                               {5, y},
                               {10.5, y + 5},
                               {10.5, y + 2.5},
                               {15.5, y + 2.5}}));
}

void pageNavigation(QPainter &p, bool forward, bool toEnd)
{
    p.setPen(pen(Blue.darker(140)));
    p.setBrush(Blue);
    // x is the left edge of the triangle in both directions, not its tip; the width is 6.
    auto triangle = [&p, forward](qreal x) {
        if (forward)
            p.drawPolygon(polygon({{x, 3}, {x + 6, 8}, {x, 13}}));
        else
            p.drawPolygon(polygon({{x + 6, 3}, {x, 8}, {x + 6, 13}}));
    };
    if (toEnd) {
        // The two cases mirror each other about x = 8: forward has the triangle at 4 to 10 and the
        // bar at 11.5 to 13.5, backward the triangle at 6 to 12 and the bar at 2.5 to 4.5.
        triangle(forward ? 4 : 6);
        p.drawRect(forward ? QRectF(11.5, 3, 2, 10) : QRectF(2.5, 3, 2, 10));
    } else {
        // Without a bar the triangle covers 5 to 11, which centres it.
        triangle(5);
    }
}

void roundBadge(QPainter &p, const QColor &color)
{
    // The light centre lies up and left of the disc's own centre (8, 8), which makes the badge
    // look domed.
    QRadialGradient g(QPointF(6, 5), 9);
    g.setColorAt(0, color.lighter(150));
    g.setColorAt(1, color);
    p.setPen(pen(color.darker(150)));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 14, 14));
}

void badgeText(QPainter &p, const QString &text)
{
    // If this family is not installed, Qt substitutes another and the letter's shape changes with
    // the machine.
    QFont font(QStringLiteral("Liberation Serif"));
    // A size in pixels does not depend on the resolution stored in the image, as a size in points
    // would.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Paper);
    // The box begins half a pixel lower than the disc does, which moves its centre to y = 8.5 and
    // sets the letter slightly down.
    p.drawText(QRectF(1, 1.5, 14, 14), Qt::AlignCenter, text);
}

// Both states share frame and trace, so they read as one toggle: shown adds a red viewing frame,
// hidden turns the map grey and adds a red minus.
void mapIcon(QPainter &p, bool shown)
{
    p.setPen(pen(Ink));
    p.setBrush(shown ? Paper : LightGrey);
    p.drawRect(QRectF(0.5, 2.5, 15, 11));
    miniTrace(p, QRectF(2, 4, 12, 8), pen(shown ? Blue : Grey));
    if (shown) {
        p.setPen(pen(Red, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(5.5, 4.5, 4, 8));
    } else {
        minusSign(p, {{11.5, 11.5}, 3}, pen(Red, 2.0));
    }
}

void rj45(QPainter &p, const QColor &body)
{
    p.setPen(pen(Ink));
    p.setBrush(body);
    p.drawPolygon(polygon({{2.5, 2.5},
                           {13.5, 2.5},
                           {13.5, 10.5},
                           {10.5, 10.5},
                           {10.5, 13.5},
                           {5.5, 13.5},
                           {5.5, 10.5},
                           {2.5, 10.5}}));
    p.setPen(pen(Ink, 0.8));
    // Contacts at 4.5, 6.25, 8, 9.75 and 11.5. The step is exact in binary, so the comparison with
    // <= reliably includes the last one.
    for (qreal x = 4.5; x <= 11.5; x += 1.75)
        p.drawLine(QPointF(x, 3.5), QPointF(x, 6));
}

// --- the icons ---------------------------------------------------------------------------

void drawOpen(QPainter &p)
{
    p.setPen(pen(DarkYellow));
    // The rear of the folder is a shade darker than the front, which is laid over it with the same
    // outline pen and shares its bottom edge.
    p.setBrush(Yellow.darker(115));
    p.drawPolygon(polygon({{0.5, 2.5}, {5.5, 2.5}, {7, 4.5}, {13.5, 4.5}, {13.5, 13.5}, {0.5, 13.5}}));
    p.setBrush(Yellow);
    p.drawPolygon(polygon({{3, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {0.5, 13.5}}));
}

void drawAddTrace(QPainter &p)
{
    p.setPen(pen(Blue.darker(150)));
    p.setBrush(Blue);
    p.drawRect(QRectF(0.5, 0.5, 12, 10));
    miniTrace(p, QRectF(1.5, 2, 10, 7), pen(Paper, 1.2));
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    // The white disc wipes out the tile's lower right corner; without it the green plus would lie
    // on blue.
    p.drawEllipse(QPointF(11.5, 11.5), 4.5, 4.5);
    plusSign(p, {{11.5, 11.5}, 3.3}, pen(Green, 2.2));
}

void drawSave(QPainter &p)
{
    p.setPen(pen(Blue.darker(150)));
    p.setBrush(Blue);
    p.drawPolygon(polygon({{1.5, 1.5}, {13, 1.5}, {14.5, 3}, {14.5, 14.5}, {1.5, 14.5}}));
    // The upper panel, the lower panel and then the dark slot go on top of the body; the slot lies
    // inside the upper panel and must come after it.
    p.setBrush(Paper);
    p.drawRect(QRectF(3.5, 1.5, 9, 5));
    p.setBrush(LightGrey);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(Blue.darker(150));
    p.drawRect(QRectF(9.5, 2.5, 2, 3));
}

void drawPrint(QPainter &p)
{
    p.setPen(pen(Ink));
    p.setBrush(Paper);
    // The upper sheet ends at 6.5, one pixel below the top of the housing, which is drawn next and
    // makes the sheet seem to go into it. The lower sheet follows the housing and so seems to come
    // out.
    p.drawRect(QRectF(4.5, 0.5, 7, 6));
    p.setBrush(Grey.lighter(130));
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(3.5, 10.5, 9, 5));
    p.setPen(pen(Grey, 0.8));
    p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
    p.drawLine(QPointF(5, 14), QPointF(9, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    p.drawEllipse(QPointF(13, 8), 0.9, 0.9);
}

void drawPrintPreview(QPainter &p)
{
    page(p, QRectF(1.5, 0.5, 10, 14));
    p.setPen(pen(Grey, 0.8));
    // Lines at 3.5, 5.5 and 7.5; the lens takes up the space below.
    for (qreal y = 3.5; y < 9; y += 2)
        p.drawLine(QPointF(3.5, y), QPointF(8, y));
    magnifier(p, {9, 9}, 3.6);
}

void drawStartAuto(QPainter &p)
{
    playTriangle(p, QRectF(1.5, 1.5, 10, 13), Green);
    p.setPen(pen(Blue.darker(120), 1.4));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 30
    // degrees through 270 the arc ends at 300 and leaves a quarter open on the right.
    p.drawArc(QRectF(8.5, 7.5, 7, 7), 30 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue.darker(120));
    // The head sits on the arc's start: 30 degrees on a circle of radius 3.5 about (12, 11) is
    // roughly (15, 9.3). A change of the start angle or the circle means moving these points by
    // hand.
    p.drawPolygon(polygon({{15.8, 8.2}, {15.6, 11.6}, {12.6, 9.8}}));
}

void drawStop(QPainter &p)
{
    p.setPen(pen(Red.darker(140)));
    p.setBrush(Red);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
}

void drawCheckActiveFiber(QPainter &p)
{
    // A fibre end with light coming out of it: is there live traffic on the line?
    p.setPen(pen(Ink, 2.0));
    p.drawLine(QPointF(0.5, 11), QPointF(6.5, 11));
    p.setPen(pen(Ink));
    p.setBrush(Grey.lighter(140));
    p.drawRect(QRectF(5.5, 9, 3, 4));
    p.setPen(pen(Red, 1.3));
    p.drawLine(QPointF(10, 11), QPointF(15, 11));
    p.drawLine(QPointF(10, 9), QPointF(14, 5.5));
    p.drawLine(QPointF(10, 13), QPointF(14, 15.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Yellow);
    p.drawEllipse(QPointF(4, 4), 3.2, 3.2);
    p.setPen(pen(Ink, 1.2));
    p.drawLine(QPointF(4, 2.2), QPointF(4, 4.5));
    // A point drawn with a round cap is a dot as wide as the pen, here 1.2; with the line above it
    // forms an exclamation mark.
    p.drawPoint(QPointF(4, 6));
}

void drawShowParameters(QPainter &p)
{
    p.setPen(pen(Ink, 1.2));
    // The three arrays run in parallel, one entry for each slider: height of the rail, position of
    // the knob, colour of the knob. The loop's limit of 3 must follow their length.
    const qreal ys[] = {3.5, 8, 12.5};
    const qreal knobs[] = {10, 5, 8.5};
    const QColor colours[] = {Orange, Green, GlassBlue};
    for (int i = 0; i < 3; ++i) {
        // Set anew in each turn, because the knob of the turn before left its own pen on the
        // painter.
        p.setPen(pen(Ink, 1.2));
        p.drawLine(QPointF(1.5, ys[i]), QPointF(14.5, ys[i]));
        p.setPen(pen(colours[i].darker(150)));
        p.setBrush(colours[i]);
        p.drawRect(QRectF(knobs[i] - 1.5, ys[i] - 2.5, 3, 5));
    }
}

void drawCancelZoom(QPainter &p)
{
    magnifier(p, {6.5, 6.5}, 4.6);
    // Centred on the lower right, over the handle, so that the lens stays recognisable.
    crossSign(p, {{11.5, 11.5}, 2.8}, pen(Red, 2.0));
}

void drawShowTable(QPainter &p)
{
    p.setPen(pen(Ink));
    p.setBrush(Paper);
    p.drawRect(QRectF(0.5, 1.5, 15, 13));
    // A blue head row and a first column of event icons.
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    // The fills start at (1, 2), the inner edge of the one-pixel frame, so they do not paint over
    // it.
    p.drawRect(QRectF(1, 2, 14, 3.5));
    p.setBrush(GlassBlue.lighter(125));
    p.drawRect(QRectF(1, 5.5, 4.5, 8.5));
    p.setPen(pen(Grey, 1.0));
    // Row lines at 5.5, 8.5 and 11.5; the next would be 14.5, where the frame already runs. They
    // follow the fills, which would otherwise cover them.
    for (qreal y = 5.5; y < 14; y += 3)
        p.drawLine(QPointF(1, y), QPointF(15, y));
    p.drawLine(QPointF(5.5, 2), QPointF(5.5, 14));
    p.drawLine(QPointF(10.5, 2), QPointF(10.5, 14));
}

void drawFilter(QPainter &p)
{
    // Both points have the same x, so the colour changes only downwards, over exactly the height
    // of the funnel.
    QLinearGradient funnel(0, 1.5, 0, 14.5);
    funnel.setColorAt(0, GlassBlue.lighter(130));
    funnel.setColorAt(1, Blue);
    p.setPen(pen(Blue.darker(160)));
    p.setBrush(funnel);
    p.drawPolygon(polygon({{0.5, 1.5}, {15.5, 1.5}, {9.5, 8.5}, {9.5, 14.5}, {6.5, 12.5}, {6.5, 8.5}}));
}

void drawLogScale(QPainter &p)
{
    p.setPen(pen(Ink));
    p.drawLine(QPointF(1.5, 0.5), QPointF(1.5, 14.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(15.5, 14.5));
    QPainterPath curve;
    // This is the curve's value at i = 0, where the logarithm is 0. At i = 1 it has risen about
    // 3.2 to y = 10.3 and at i = 12 about 11.8 to y = 1.7, so the factor 4.6 just fills the height
    // above the axis.
    curve.moveTo(2.5, 13.5);
    for (int i = 1; i <= 12; ++i)
        curve.lineTo(2.5 + i, 13.5 - 4.6 * std::log(1.0 + i));
    p.setPen(pen(Blue, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
}

void drawGoodQuality(QPainter &p)
{
    roundBadge(p, Green);
    p.setPen(pen(Paper, 2.0));
    p.drawPolyline(polygon({{4.5, 8}, {7, 10.8}, {11.5, 5}}));
}

void drawBadQuality(QPainter &p)
{
    roundBadge(p, Red);
    crossSign(p, {{8, 8}, 3}, pen(Paper, 2.0));
}

void drawClose(QPainter &p)
{
    crossSign(p, {{8, 8}, 4.5}, pen(Grey.darker(130), 2.2));
}

void drawEthernetDetected(QPainter &p)
{
    rj45(p, Yellow);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawEllipse(QPointF(13, 13), 2.6, 2.6);
}

void drawRefresh(QPainter &p)
{
    p.setPen(pen(Green.darker(110), 2.0));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 70 degrees and runs 290 anticlockwise to three o'clock, leaving the gap at
    // the upper right.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 70 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Green.darker(110));
    // The head belongs to the arc's start, near (9.9, 2.8), and points right into the gap.
    p.drawPolygon(polygon({{9.3, 0.0}, {13.5, 2.8}, {9.0, 5.6}}));
}

void drawLetterBadge(QPainter &p, const QColor &color, const QString &letter)
{
    roundBadge(p, color);
    badgeText(p, letter);
}

// --- the images ----------------------------------------------------------------------------

void drawAddOperator(QPainter &p)
{
    // 16 x 12: a person with a plus.
    p.setPen(pen(Blue.darker(140)));
    p.setBrush(LightBlue);
    p.drawEllipse(QPointF(5.5, 3.2), 2.4, 2.4);
    QPainterPath body;
    body.moveTo(0.8, 11.5);
    // The control points at y = 6.5 pull the curve up without being reached: its top is at 7.75,
    // clear of the head, which ends at 5.6.
    body.cubicTo(1, 6.5, 10, 6.5, 10.2, 11.5);
    body.closeSubpath();
    p.drawPath(body);
    plusSign(p, {{13, 4.5}, 2.5}, pen(Green, 2.0));
}

void drawEdit(QPainter &p)
{
    // A pencil across the square, tip at the lower left.
    p.save();
    // Moves the origin to the middle of the icon before turning, so the pencil can be drawn lying
    // flat about (0, 0). The negative angle turns anticlockwise, which takes the tip from (-8.5,
    // 0) to about (2, 14).
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(pen(Ink));
    p.setBrush(Yellow);
    p.drawRect(QRectF(-4.5, -2, 9, 4));
    p.setBrush(QColor(0xe8, 0x9a, 0xa0));
    p.drawRect(QRectF(4.5, -2, 2.5, 4));
    p.setBrush(QColor(0xf3, 0xdc, 0xb0));
    p.drawPolygon(polygon({{-4.5, -2}, {-4.5, 2}, {-8.5, 0}}));
    p.setBrush(Ink);
    // The dark point repeats the tip of the wooden cone and has to be painted after it.
    p.drawPolygon(polygon({{-7.3, -0.6}, {-7.3, 0.6}, {-8.5, 0}}));
    // Takes back the shift and the turn, so later drawing with this painter is in plain pixels
    // again.
    p.restore();
}

void drawDelete(QPainter &p)
{
    crossSign(p, {{8, 8}, 5}, pen(Red, 3.0));
}

// Joins the points in the given order without closing or filling the shape; a larger y is a lower
// level.
void eventPictogram(QPainter &p, std::initializer_list<QPointF> points)
{
    p.setPen(pen(Qt::black, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(polygon(points));
}

void drawCursorLabel(QPainter &p, const QString &text)
{
    p.setPen(Qt::NoPen);
    // Half transparent, so whatever the label is laid over shows through the green.
    p.setBrush(QColor(0, 255, 0, 128));
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(200);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    // The text box is the full image and the tile is inset by 8 on each side, so both share the
    // centre (128, 128).
    p.drawText(QRectF(0, 0, 256, 256), Qt::AlignCenter, text);
}

// size must equal the size of the picture, as the text is centred in it; the entries in pictures()
// state it twice for this reason.
void drawNameInPlainType(QPainter &p, const QSize &size, int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(Ink);
    p.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, QStringLiteral("Ovix Viewer"));
}

// Adds folder, extension and the fixed size of 16 x 16, so name is the bare file name; image() in
// contrast expects the extension in the name.
Picture icon(const QString &name, std::function<void(QPainter &)> draw)
{
    return {QStringLiteral("icons/%1.png").arg(name), QSize(16, 16), std::move(draw)};
}

Picture image(const QString &name, QSize size, std::function<void(QPainter &)> draw)
{
    return {QStringLiteral("images/%1").arg(name), size, std::move(draw)};
}

} // namespace

// The order here carries through to the resource list and the contact sheet. Drawings that need
// only the painter are passed as they are, those with further arguments through a lambda; nothing
// is painted until render() calls them.
QList<Picture> pictures()
{
    const QSize event(24, 24);
    const QSize cursor(256, 256);
    return {
        icon("menu_open16", drawOpen),
        icon("menu_addtrace16", drawAddTrace),
        icon("menu_save16", drawSave),
        icon("menu_print16", drawPrint),
        icon("menu_printpreview16", drawPrintPreview),
        icon("menu_previousfile16", [](QPainter &p) { fileArrow(p, false); }),
        icon("menu_nextflie16", [](QPainter &p) { fileArrow(p, true); }),
        icon("menu_deviceconnectedblack16", [](QPainter &p) { deviceIcon(p, Blue); }),
        icon("menu_deviceconnectedgreen16", [](QPainter &p) { deviceIcon(p, Green); }),
        icon("menu_startmeasurement16",
             [](QPainter &p) { playTriangle(p, QRectF(3.5, 1.5, 10, 13), Green); }),
        icon("menu_startautomeasurement16", drawStartAuto),
        icon("menu_stopmeasurement16", drawStop),
        icon("menu_checkactivefiber16", drawCheckActiveFiber),
        icon("menu_showparameters16", drawShowParameters),
        icon("menu_zoominx16", [](QPainter &p) { zoomIcon(p, true, true); }),
        icon("menu_zoomoutx16", [](QPainter &p) { zoomIcon(p, false, true); }),
        icon("menu_zoominy16", [](QPainter &p) { zoomIcon(p, true, false); }),
        icon("menu_zoomouty16", [](QPainter &p) { zoomIcon(p, false, false); }),
        icon("menu_areazoom16", [](QPainter &p) { areaZoomIcon(p, false); }),
        icon("menu_areazoomchecked16", [](QPainter &p) { areaZoomIcon(p, true); }),
        icon("menu_cancelzoom16", drawCancelZoom),
        icon("menu_showtable16", drawShowTable),
        icon("menu_filtr16", drawFilter),
        icon("menu_tzklog16", drawLogScale),
        icon("good_quality", drawGoodQuality),
        icon("bad_quality", drawBadQuality),
        icon("show_map", [](QPainter &p) { mapIcon(p, true); }),
        icon("hide_map", [](QPainter &p) { mapIcon(p, false); }),
        icon("close_trace", drawClose),
        icon("ethernet", [](QPainter &p) { rj45(p, Green); }),
        icon("ethernet_detected", drawEthernetDetected),
        icon("refresh", drawRefresh),
        icon("info", [](QPainter &p) { drawLetterBadge(p, Blue, QStringLiteral("i")); }),
        icon("first_page", [](QPainter &p) { pageNavigation(p, false, true); }),
        icon("previous_page", [](QPainter &p) { pageNavigation(p, false, false); }),
        icon("next_page", [](QPainter &p) { pageNavigation(p, true, false); }),
        icon("last_page", [](QPainter &p) { pageNavigation(p, true, true); }),
        icon("question", [](QPainter &p) { drawLetterBadge(p, Blue, QStringLiteral("?")); }),

        image("logo.png", QSize(800, 136), [](QPainter &p) { drawNameInPlainType(p, QSize(800, 136), 96); }),
        image("mxlogo.png", QSize(117, 20), [](QPainter &p) { drawNameInPlainType(p, QSize(117, 20), 16); }),
        image("add_operator.png", QSize(16, 12), drawAddOperator),
        image("edit.png", QSize(16, 16), drawEdit),
        image("delete.png", QSize(16, 16), drawDelete),
        image("ev01.png", event,
              [](QPainter &p) {
                  // Falls gently, drops from 8.5 to 15 and falls on at the same slope: a step
                  // down.
                  eventPictogram(p, {{2, 6}, {11, 8.5}, {13, 15}, {22, 17.5}});
              }),
        image("ev02.png", event,
              [](QPainter &p) {
                  // The same course with the step upwards, from 15.5 to 7.
                  eventPictogram(p, {{2, 13}, {11, 15.5}, {13, 7}, {22, 9.5}});
              }),
        image("ev03.png", event,
              [](QPainter &p) {
                  // A narrow peak up to y = 3, after which the line goes on only a little lower
                  // than before, at 16 instead of 15.
                  eventPictogram(p, {{2, 13}, {9.5, 15}, {11, 3}, {12.5, 16}, {22, 18.5}});
              }),
        image("ev04.png", event,
              [](QPainter &p) {
                  // The peak is followed by a fall to 21 and a level line: nothing of the earlier
                  // slope remains.
                  eventPictogram(p, {{2, 9}, {9.5, 11}, {11, 3}, {13, 21}, {22, 21}});
              }),
        image("cursor_a.png", cursor, [](QPainter &p) { drawCursorLabel(p, QStringLiteral("A")); }),
        image("cursor_b.png", cursor, [](QPainter &p) { drawCursorLabel(p, QStringLiteral("B")); }),
        image("cursor_1.png", cursor, [](QPainter &p) { drawCursorLabel(p, QStringLiteral("1")); }),
        image("cursor_2.png", cursor, [](QPainter &p) { drawCursorLabel(p, QStringLiteral("2")); }),
        image("cursor_3.png", cursor, [](QPainter &p) { drawCursorLabel(p, QStringLiteral("3")); }),
        image("cursor_4.png", cursor, [](QPainter &p) { drawCursorLabel(p, QStringLiteral("4")); }),
    };
}

QImage appIcon(int size)
{
    // Designed on a 48 x 48 grid: a blue tile with a white trace across it.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting; the rounded
    // corners of the tile stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in the 48-unit design; at size 24 one unit is half a pixel.
    p.scale(size / 48.0, size / 48.0);
    QLinearGradient tile(0, 0, 0, 48);
    tile.setColorAt(0, Blue.lighter(115));
    tile.setColorAt(1, Blue.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
    // The width is in design units and shrinks with the scale, so small sizes get a minimum of 1.3
    // real pixels. At 48 the result is 3 units or 3 pixels, at 24 it is 3 units or 1.5 pixels, at
    // 16 it is 3.9 units or 1.3 pixels.
    const qreal traceWidth = std::max(3.0, 1.3 * 48.0 / size);
    miniTrace(p, QRectF(7, 9, 35, 29), pen(Paper, traceWidth));
    return image;
}

QImage render(const Picture &picture)
{
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    // Needed because the pixels of a new QImage are undefined and the draw functions leave parts
    // of the background untouched.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The function must be set, since calling an empty std::function throws. The hints above hold
    // throughout the drawing.
    picture.draw(p);
    return image;
}

} // namespace IconPainter
