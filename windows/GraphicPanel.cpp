/*
 * Hands the raw events of a widget to whoever is connected, and keeps no picture or mouse state of
 * its own. Painting works by lending out a painter while the paint event runs, so the receiver
 * must draw before its slot returns.
 */
#include "windows/GraphicPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <cmath>

GraphicPanel::GraphicPanel(QWidget *parent) : QWidget(parent)
{
    QPalette palette = this->palette();
    const QBrush white(Qt::white, Qt::SolidPattern);
    // All three groups are set, so the base stays white when the window loses focus or is
    // disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, white);
    setPalette(palette);
    setMinimumSize(150, 100);
    setMouseTracking(true);
    // The window paints every pixel from its cached image: no background fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphicPanel::mousePressEvent(QMouseEvent *event)
{
    emit MousePress(event->x(), event->y(), event->button());
}

void GraphicPanel::mouseReleaseEvent(QMouseEvent *event)
{
    emit MouseRealease(event->x(), event->y(), event->button());
}

void GraphicPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Halves away from zero, as everywhere in the plot.
    const QPointF p = event->localPos();
    // 2.5 gives 3 and -2.5 gives -3; negative positions occur when a drag leaves the panel.
    emit MouseMove(int(std::round(p.x())), int(std::round(p.y())));
}

void GraphicPanel::wheelEvent(QWheelEvent *event)
{
    // A purely sideways turn counts as well, by its sign: x = -120 with y = 0 emits false.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta != 0)
        emit MouseWheel(delta > 0);
    // Accepted even when nothing was emitted, so the turn doesn't also scroll a parent.
    event->accept();
}

void GraphicPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit MouseLeave();
}

void GraphicPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    emit Paint(painter);
}

void GraphicPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Resized(width(), height());
}
