/*
 * Parks the shortcuts of shared actions in a property on each action and later puts them back, so
 * the state travels with the action and no separate table is needed. Actions deleted in the
 * meantime read as null through their QPointer and are skipped.
 */
#include "libraries/support_widgets/shared_actions.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QVariant>

#include <algorithm>

namespace {
const char kStoredShortcutProperty[] = "stored_shortcut";
}  // namespace

void storeAndClearActionShortcuts(const QList<QPointer<QAction>>& actions) {
  for (const QPointer<QAction>& action : actions) {
    // Skipping empty shortcuts also makes a second call harmless: it does not overwrite the stored
    // shortcut with an empty one.
    if (!action || action->shortcut().isEmpty())
      continue;
    action->setProperty(kStoredShortcutProperty, QVariant::fromValue(action->shortcut()));
    action->setShortcut(QKeySequence());
  }
}

void disconnectActions(const QList<QPointer<QAction>>& actions) {
  for (const QPointer<QAction>& action : actions)
    if (action)
      action->disconnect();
}

void restoreActionShortcuts(const QList<QPointer<QAction>>& actions) {
  for (const QPointer<QAction>& action : actions) {
    if (!action)
      continue;
    const QVariant stored = action->property(kStoredShortcutProperty);
    // An action with nothing stored keeps the shortcut it has now.
    if (!stored.isValid())
      continue;
    action->setShortcut(stored.canConvert<QKeySequence>() ? stored.value<QKeySequence>()
                                                          : QKeySequence());
    // An invalid variant removes the dynamic property, so a repeated restore does nothing.
    action->setProperty(kStoredShortcutProperty, QVariant());
  }
}

void appendShortcutToToolTip(QAbstractButton* button) {
  if (button == nullptr || button->shortcut().isEmpty())
    return;
  const QString shortcut = button->shortcut().toString(QKeySequence::NativeText);
  const QString tip = button->toolTip();
  // "Save" with Ctrl+S becomes "Save (Ctrl+S)"; each further call would append the shortcut again.
  button->setToolTip(tip.isEmpty() ? shortcut : QStringLiteral("%1 (%2)").arg(tip, shortcut));
}

void ensureMinimumButtonIconSize(QAbstractButton* button) {
  if (button == nullptr || button->iconSize().width() >= 24)
    return;
  // A size of 16 x 32 becomes 24 x 32, and 16 x 16 becomes 24 x 24.
  button->setIconSize(QSize(24, std::max(24, button->iconSize().height())));
}
