#pragma once
// Helpers for the window actions that all instances of one tool plugin share, and for the
// look of tool buttons. A tool gives the shared actions up when it is deactivated
// (storeAndClearActionShortcuts, then disconnectActions) and takes them back when it is
// activated (restoreActionShortcuts, then its own connects), so that only the active
// instance reacts to them and to their shortcuts.

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>

class QAbstractButton;

// Moves each live action's non-empty shortcut into its "stored_shortcut" property.
void storeAndClearActionShortcuts(const QList<QPointer<QAction>>& actions);
// Drops every connection of every signal of each live action.
void disconnectActions(const QList<QPointer<QAction>>& actions);
// Gives each live action back the shortcut stored in its "stored_shortcut" property and
// clears the property; a value that is no key sequence gives an empty shortcut.
void restoreActionShortcuts(const QList<QPointer<QAction>>& actions);
// The button's tool tip followed by " (shortcut)", or the shortcut alone; nothing without
// a shortcut.
void appendShortcutToToolTip(QAbstractButton* button);
// Icons narrower than 24 pixels grow to 24 wide and at least 24 high.
void ensureMinimumButtonIconSize(QAbstractButton* button);
