#pragma once

#include <QWidget>

class QPainter;

// A plain surface that turns its paint, resize, mouse, leave and wheel events into signals;
// the trace window draws the plot and the overview map through them. Mouse tracking is on,
// so moves arrive without a pressed button. GUI thread.
class GraphicPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GraphicPanel(QWidget *parent = nullptr);

signals:
    /// A painter open on the panel for the duration of the signal.
    void Paint(QPainter &painter);
    void Resized(int width, int height);
    void MousePress(int x, int y, Qt::MouseButton button);
    void MouseMove(int x, int y);
    void MouseRealease(int x, int y, Qt::MouseButton button);
    void MouseLeave();
    /// True when the wheel turned away from the user.
    void MouseWheel(bool up);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
