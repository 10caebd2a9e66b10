#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// Hands the window's own keys (quick print and quick save, Space and S without modifiers) to the
// window wherever its focus is: a table, a button or a box inside it would take them for
// itself otherwise. Fields that take typed text keep them.
class WindowWideKeys : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QKeyEvent *)>;

    /// Watches the key presses of the window's widgets; owned by the window.
    WindowWideKeys(QWidget *window, Handler handler);
    ~WindowWideKeys() override;

    /// Whether the key is one of the window's own, taken from the widget that has the focus.
    static bool isWindowKey(const QKeyEvent *event);
    /// Whether the widget takes typed text (a space or an "s" belongs there).
    static bool takesText(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Handler m_handler;
};
