#include "ide/waiting_state.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <algorithm>

bool WaitingState::enter() {
  return ++depth_ == 1;
}

bool WaitingState::leave() {
  if (depth_ == 0)
    return false;
  return --depth_ == 0;
}

void WaitingState::disable(const QList<QAction*>& actions,
                           const QList<QPointer<QWidget>>& widgets) {
  for (QAction* action : actions) {
    if (action == nullptr)
      continue;
    bool found = false;
    for (auto& entry : saved_actions_) {
      if (entry.first == action) {
        entry.second = action->isEnabled();
        found = true;
        break;
      }
    }
    if (!found)
      saved_actions_.append(qMakePair(QPointer<QAction>(action), action->isEnabled()));
  }
  for (const QPointer<QWidget>& widget : widgets)
    if (widget)
      saved_widgets_.append(qMakePair(widget, widget->isEnabled()));
  const QList<QAction*>& affected_actions = actions;
  for (int i = 0; i < affected_actions.size(); ++i)
    if (PELZO_SOFT_ASSERT(affected_actions.at(i)))
      affected_actions.at(i)->setEnabled(false);
  const QList<QPointer<QWidget>>& affected_widgets = widgets;
  for (int i = 0; i < affected_widgets.size(); ++i)
    if (PELZO_SOFT_ASSERT(affected_widgets.at(i)))
      affected_widgets.at(i)->setEnabled(false);
}

void WaitingState::restore() {
  for (const auto& entry : saved_actions_)
    if (entry.first)
      entry.first->setEnabled(entry.second);
  saved_actions_.clear();
  for (const auto& entry : saved_widgets_)
    if (entry.first)
      entry.first->setEnabled(entry.second);
  saved_widgets_.clear();
}

bool WaitingState::setSavedEnabled(const QAction* action, bool enabled) {
  bool remembered = false;
  for (auto& entry : saved_actions_) {
    if (entry.first == action) {
      entry.second = enabled;
      remembered = true;
    }
  }
  return remembered;
}

QWidgetList WaitingState::ownedFirst(QWidgetList windows) {
  // The list of top-level widgets comes in no fixed order, so exchanging neighbours is not
  // enough: deeper in the chain of owning windows goes first.
  const auto depth = [](const QWidget* widget) {
    int levels = 0;
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr;
         parent = parent->window()->parentWidget())
      ++levels;
    return levels;
  };
  std::stable_sort(windows.begin(), windows.end(),
                   [&depth](const QWidget* a, const QWidget* b) { return depth(a) > depth(b); });
  return windows;
}

void WaitingState::hideModalWindows() {
  // A message box hides before its dialog and comes back after it.
  const QWidgetList windows = ownedFirst(QApplication::topLevelWidgets());
  for (QWidget* widget : windows) {
    if (widget->isWindow() && !widget->isHidden() && widget->windowModality() != Qt::NonModal) {
      hidden_windows_.append(qMakePair(QPointer<QWidget>(widget), widget->pos()));
      widget->hide();
    }
  }
}

void WaitingState::showHiddenWindows() {
  for (int i = hidden_windows_.size() - 1; i >= 0; --i) {
    const QPointer<QWidget>& window = hidden_windows_[i].first;
    if (!window)
      continue;
    window->move(hidden_windows_[i].second);
    window->show();
    logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Showing window ") +
            window->windowTitle());
  }
  hidden_windows_.clear();
}

void WaitingState::setOtherWindowsEnabled(const QList<QPointer<QMainWindow>>& windows,
                                          const QMainWindow* self, bool enabled) {
  for (const QPointer<QMainWindow>& window : windows)
    if (window && window != self)
      window->setEnabled(enabled);
}
