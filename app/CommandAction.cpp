#include "app/CommandAction.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

void CommandAction::define(const char *sourceText, const QString &iconPath, Handler handler, bool checkable)
{
    m_sourceText = sourceText;
    m_iconPath = iconPath;
    m_icon = iconPath.isEmpty() ? QIcon() : QIcon(iconPath);
    m_handler = std::move(handler);
    m_checkable = checkable;
}

QAction *CommandAction::makeAction(QObject *owner)
{
    auto *action = new QAction(m_icon, QString(), owner);
    action->setCheckable(m_checkable);
    action->setText(m_text);
    action->setChecked(primary() ? primary()->isChecked() : m_checked);
    // Enabled before visible: a hidden action reads as disabled, and copying that reading would
    // keep the twin disabled once the command is shown again.
    action->setEnabled(m_enabled);
    action->setVisible(m_visible);
    // The handler is copied into the connection, so it runs as long as the action exists.
    if (m_handler)
        QObject::connect(action, &QAction::triggered, action, [handler = m_handler] { handler(); });
    return action;
}

QAction *CommandAction::addTo(QMenu *menu)
{
    Q_ASSERT(!m_menu);
    m_menu = makeAction(menu);
    menu->addAction(m_menu);
    return m_menu;
}

QAction *CommandAction::addTo(QToolBar *bar)
{
    Q_ASSERT(!m_tool);
    m_tool = makeAction(bar);
    bar->addAction(m_tool);
    // A click toggles only the action clicked; the twin follows at once.
    if (m_menu) {
        QObject::connect(m_tool, &QAction::toggled, m_menu, &QAction::setChecked);
        QObject::connect(m_menu, &QAction::toggled, m_tool, &QAction::setChecked);
    }
    return m_tool;
}

QAction *CommandAction::primary() const
{
    return m_menu ? m_menu : m_tool;
}

QList<QAction *> CommandAction::actions() const
{
    QList<QAction *> all;
    if (m_menu)
        all.append(m_menu);
    if (m_tool)
        all.append(m_tool);
    return all;
}

void CommandAction::setText(const QString &text)
{
    m_text = text;
    for (QAction *a : actions())
        a->setText(text);
}

void CommandAction::setEnabled(bool enabled)
{
    m_enabled = enabled;
    for (QAction *a : actions())
        a->setEnabled(enabled);
}

void CommandAction::setChecked(bool checked)
{
    m_checked = checked;
    for (QAction *a : actions())
        a->setChecked(checked);
}

void CommandAction::setVisible(bool visible)
{
    m_visible = visible;
    for (QAction *a : actions())
        a->setVisible(visible);
}

void CommandAction::setIcon(const QString &iconPath)
{
    // The action states are applied after every change of a window: the icon they name is
    // mostly the one shown, and loading it again costs more than all the rest of them.
    if (iconPath == m_iconPath)
        return;
    m_iconPath = iconPath;
    m_icon = QIcon(iconPath);
    for (QAction *a : actions())
        a->setIcon(m_icon);
}

bool CommandAction::isEnabled() const
{
    return primary() && primary()->isEnabled();
}

bool CommandAction::isChecked() const
{
    return primary() && primary()->isChecked();
}

bool CommandAction::isVisible() const
{
    return primary() && primary()->isVisible();
}
