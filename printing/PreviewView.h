#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

class PrintWidget;

// The page preview of the print window: the current page on its sheet, scaled, on a dark
// background, panned with the scroll bars or by dragging with the mouse. It shows the pages it
// was given and asks its owner for the current page and the sheet geometry. GUI thread; made
// without parent and put into the print window's layout, which then owns it.
class PreviewView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr double FitWidth = -1;

    explicit PreviewView(PrintWidget *owner);

    void setPages(const QList<QImage> &pages);
    /// Preview pixels per page pixel; FitWidth fits the sheet's width into the view.
    void setScale(double scale);
    double scale() const { return m_scale; }
    /// Recomputes the scroll ranges and repaints.
    void refresh();
    /// Draws the sheet and page index at the painter's origin, at page scale.
    void paintPage(QPainter *painter, int index) const;

public slots:
    void zoomIn();
    void zoomOut();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    void fitWidth();

    double m_scale = 0.5;
    bool m_fitWidth = false; ///< the scale follows the view's width
    int m_margin = 10;       ///< px of background around the sheet
    QPoint m_pressPoint;     ///< where a left drag began; (0, 0) while there is none
    QPoint m_scrollAtPress;
    PrintWidget *m_owner;
    QList<QImage> m_pages;
};
