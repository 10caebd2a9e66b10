/*
 * Shows the owner's current page image on a white sheet and turns scroll bar positions and mouse
 * drags into a shift of that sheet. setScale bounds the scale and recomputes the scroll ranges;
 * painting then applies scroll position, margin and scale in that order. The page index and the
 * paper size are asked from the owner at each use, so the owner calls refresh after it changes
 * either.
 */
#include "printing/PreviewView.h"

#include "printing/PrintWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace
{
constexpr double ZoomStep = 0.2;
constexpr double SmallestScale = 0.05; ///< keeps zooming out from turning the sheet inside out
constexpr int ScrollBarAllowance = 15; ///< px kept free for a vertical scroll bar when fitting
} // namespace

PreviewView::PreviewView(PrintWidget *owner) : m_owner(owner)
{
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void PreviewView::setPages(const QList<QImage> &pages)
{
    m_pages = pages;
}

void PreviewView::setScale(double scale)
{
    // Zooming out cannot hit the FitWidth value of -1 by accident: m_scale is at least 0.05, so a
    // step of 0.2 gives -0.15 at the lowest, which the bound below raises to 0.05 again.
    m_fitWidth = scale == FitWidth;
    if (m_fitWidth)
        fitWidth();
    else
        m_scale = scale;
    m_scale = std::isfinite(m_scale) ? qMax(SmallestScale, m_scale) : SmallestScale;
    refresh();
}

void PreviewView::fitWidth()
{
    const double paperWidth = m_owner->PaperSize().width();
    // A view 615 px wide leaves 615 - 20 - 15 = 580 px, so a sheet of 800 pixels gets scale 0.725.
    // Without a positive paper width the scale stays as it was.
    if (paperWidth > 0)
        m_scale = qMax(SmallestScale, (width() - 2 * m_margin - ScrollBarAllowance) / paperWidth);
}

void PreviewView::zoomIn()
{
    // A step also ends the fitting to the width, because setScale clears m_fitWidth for an
    // ordinary value.
    setScale(m_scale + ZoomStep);
}

void PreviewView::zoomOut()
{
    setScale(m_scale - ZoomStep);
}

void PreviewView::refresh()
{
    updateScrollBars();
    viewport()->update();
}

void PreviewView::updateScrollBars()
{
    // A geometry not yet taken from a printer has a negative size; raised to zero, it leaves just
    // the margins as content.
    const QSizeF paper = m_owner->PaperSize().expandedTo(QSizeF(0, 0));
    const int contentWidth = qRound(m_scale * paper.width() + 2 * m_margin);
    const int contentHeight = qRound(m_scale * paper.height() + 2 * m_margin);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, contentHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void PreviewView::resizeEvent(QResizeEvent *)
{
    // The window is laid out after its pages were made: a fitted sheet keeps fitting.
    if (m_fitWidth)
        fitWidth();
    updateScrollBars();
}

void PreviewView::paintEvent(QPaintEvent *)
{
    const int page = m_owner->CurrentPage();
    if (page < 0 || page >= m_pages.size())
        return;
    QPainter painter(viewport());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The margin is applied before the scale, so it stays 10 screen pixels at every zoom, as
    // updateScrollBars counts it.
    painter.translate(m_margin, m_margin);
    painter.scale(m_scale, m_scale);
    paintPage(&painter, page);
}

void PreviewView::paintPage(QPainter *painter, int index) const
{
    if (index < 0 || index >= m_pages.size())
        return;
    const QSizeF paper = m_owner->PaperSize();
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(0, 0, paper.width(), paper.height()));
    painter->setBrush(Qt::NoBrush);
    // A shadow on the right edge of the sheet.
    painter->drawLine(QPointF(paper.width(), 1), QPointF(paper.width(), paper.height() - 1));
    painter->drawLine(QPointF(paper.width(), 2), QPointF(paper.width(), paper.height() - 2));
    // The page image covers the printable area alone, so it starts at that area's offset on the
    // sheet.
    painter->translate(m_owner->PageOffset());
    painter->drawImage(0, 0, m_pages.at(index));
    painter->restore();
}

void PreviewView::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->pos();
    m_scrollAtPress = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    event->accept();
}

void PreviewView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressPoint.isNull()) {
        event->ignore();
        return;
    }
    // The shift is measured from the press point, not from the last move: pressed at x 100 with
    // the bar at 50, a move to x 70 sets the bar to 80. The bar limits the value to its range.
    horizontalScrollBar()->setValue(m_scrollAtPress.x() + m_pressPoint.x() - event->pos().x());
    verticalScrollBar()->setValue(m_scrollAtPress.y() + m_pressPoint.y() - event->pos().y());
    event->accept();
}

void PreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressPoint = QPoint();
    event->accept();
}
