#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;

// One command of the main window: its menu action and, when the command also stands on the
// tool bar, the tool-bar twin. Every setter sets both, so the two never disagree; the twin is
// made with the state set so far. The actions belong to their menu and tool bar;
// this object only points at them and must not outlive them. GUI thread only.
class CommandAction
{
public:
    using Handler = std::function<void()>;

    CommandAction() = default;
    CommandAction(const CommandAction &) = delete;
    CommandAction &operator=(const CommandAction &) = delete;

    /// The source text (English, translated by the owner, normally marked with QT_TR_NOOP),
    /// the icon (none when iconPath is empty), what a trigger of either action runs, and
    /// whether the actions are checkable. Called once, before the actions are made.
    void define(const char *sourceText, const QString &iconPath, Handler handler, bool checkable = false);
    const char *sourceText() const { return m_sourceText; }

    /// Makes the menu action at the end of menu.
    QAction *addTo(QMenu *menu);
    /// Makes the tool-bar twin at the end of bar (a tool-bar-only command when there is no menu action).
    QAction *addTo(QToolBar *bar);

    void setText(const QString &text);
    void setEnabled(bool enabled);
    void setChecked(bool checked);
    void setVisible(bool visible);
    void setIcon(const QString &iconPath);

    QAction *menuAction() const { return m_menu; }
    QAction *toolAction() const { return m_tool; }
    /// The menu action, or the tool-bar action of a tool-bar-only command.
    QAction *primary() const;
    /// Every action of the command that exists.
    QList<QAction *> actions() const;

    /// As the actions show it: a hidden command also reads as disabled.
    bool isEnabled() const;
    bool isChecked() const;
    bool isVisible() const;

private:
    QAction *makeAction(QObject *owner);

    const char *m_sourceText = "";
    QString m_iconPath; ///< of m_icon
    QIcon m_icon;
    Handler m_handler;
    bool m_checkable = false;
    // The state as set, given to an action made later (QAction reports a hidden action as disabled).
    QString m_text;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_visible = true;
    QAction *m_menu = nullptr;
    QAction *m_tool = nullptr;
};
