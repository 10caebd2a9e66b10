/*
 * Filters the key presses of the whole application and passes a few plain keys to a handler before
 * the focused widget sees them. A press is taken only if it is a window key, goes to a widget
 * inside the window and that widget takes no typed text; everything else travels on unchanged.
 */
#include "windows/WindowWideKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

WindowWideKeys::WindowWideKeys(QWidget *window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // Key events reach the focused widget first; only the application sees them all.
    qApp->installEventFilter(this);
}

WindowWideKeys::~WindowWideKeys()
{
    qApp->removeEventFilter(this);
}

bool WindowWideKeys::isWindowKey(const QKeyEvent *event)
{
    // The keypad flag says only where a key sits, so it is ignored; Shift+S still fails the test.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier && (event->key() == Qt::Key_Space || event->key() == Qt::Key_S);
}

bool WindowWideKeys::takesText(const QWidget *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

bool WindowWideKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || watched == m_window)
        return false; // the window's own key handler has them
    auto *widget = static_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    // isAncestorOf is false across window borders, so a dialog opened from this window keeps its
    // keys.
    if (!isWindowKey(key) || !m_window->isAncestorOf(widget) || takesText(widget))
        return false;
    m_handler(key);
    return true;
}
