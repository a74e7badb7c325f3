// What plugins add to the main window: menus and menu entries, docks, tool bars,
// central widgets, preferences tabs and the custom sidebar area; and the
// preferences dialog that shows their tabs.

#include "ide/ide_window.h"

#include "ide/preferences_dialog.h"
#include "ide/project_controller.h"
#include "libraries/support/errors.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// An object of the menu bar found by its name, with the menu bar or menu that shows it.
struct MenuBarEntry {
  QObject* object = nullptr;
  // The widget whose action list contains the object, which is where an insertion has to take
  // place. It stays null when the fallback search finds an object whose parent is not a widget.
  QWidget* holder = nullptr;
};

// Walks the menus depth first and reports through found, whose object stays null when nothing
// matches. The list seen is shared by the whole recursion, so a menu reachable by two ways is
// searched once and a cycle of menus still ends.
void searchShownEntries(QWidget* holder, const QString& name, MenuBarEntry& found,
                        QList<QWidget*>& seen) {
  if (seen.contains(holder))
    return;
  seen << holder;
  for (QAction* action : holder->actions()) {
    // An action's own name is tested before the name of its submenu. The result may therefore be a
    // QAction or a QMenu, and callers cast it to the kind they need.
    if (!action->objectName().isEmpty() && action->objectName() == name) {
      found = {action, holder};
      return;
    }
    if (QMenu* menu = action->menu()) {
      if (menu->objectName() == name) {
        found = {menu, holder};
        return;
      }
      // A submenu is searched completely before the next action of this holder, which makes the
      // first match the first one in reading order.
      searchShownEntries(menu, name, found, seen);
      if (found.object != nullptr)
        return;
    }
  }
}

// The first entry of that name: what the menu bar shows, in menu order and into submenus
// (the form's actions belong to the window, a plugin's menus to their plugin), else any
// other descendant of the menu bar.
MenuBarEntry findMenuBarEntry(QMenuBar* bar, const QString& name) {
  MenuBarEntry found;
  // Without this check an empty name would match the first menu that has no object name.
  if (name.isEmpty())
    return found;
  QList<QWidget*> seen;
  searchShownEntries(bar, name, found, seen);
  if (found.object == nullptr) {
    found.object = bar->findChild<QObject*>(name);
    if (found.object != nullptr)
      found.holder = qobject_cast<QWidget*>(found.object->parent());
  }
  return found;
}

}  // namespace

// With no target name the menu goes just before Help, otherwise to the end of the named menu.
// Either way it starts disabled.
void IdeWindow::addPluginMenu(QMenu* menu, QString append_to) {
  if (!PELZO_SOFT_ASSERT(menu))
    return;
  if (append_to.isEmpty()) {
    menu->menuAction()->setEnabled(false);
    ui_.menu_bar->insertMenu(ui_.menu_help->menuAction(), menu);
    return;
  }
  // The cast gives null both for a missing object and for one that is no menu, such as a plain
  // action of that name, so one branch handles both.
  auto* target = qobject_cast<QMenu*>(findMenuBarEntry(ui_.menu_bar, append_to).object);
  if (target == nullptr) {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Menu append to \"%1\" requested, no such object.").arg(append_to));
    return;
  }
  menu->menuAction()->setEnabled(false);
  target->addMenu(menu);
}

// The place must be named by a QAction. The object name of a QMenu finds the menu itself, fails
// the cast and is logged, leaving the plugin's menu untouched.
void IdeWindow::insertPluginMenu(QMenu* menu, QString before) {
  if (!PELZO_SOFT_ASSERT(menu && menu->menuAction() && !before.isEmpty()))
    return;
  const MenuBarEntry place = findMenuBarEntry(ui_.menu_bar, before);
  auto* action = qobject_cast<QAction*>(place.object);
  if (action == nullptr) {
    logWarning(
        QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
        QStringLiteral("Menu insertion before \"%1\" requested, no such object.").arg(before));
    return;
  }
  // Qt inserts before an action only within the widget that lists it, so the holder found with the
  // action decides where insertMenu is called.
  if (place.holder == ui_.menu_bar) {
    ui_.menu_bar->insertMenu(action, menu);
  } else if (auto* holder_menu = qobject_cast<QMenu*>(place.holder)) {
    holder_menu->insertMenu(action, menu);
  } else {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Menu insertion before \"%1\" requested, object exists but it's not "
                              "QAction or QMenuBar.")
                   .arg(before));
    return;
  }
  menu->menuAction()->setEnabled(false);
}

void IdeWindow::addPluginMenuAction(QAction* action, QString append_to) {
  if (!PELZO_SOFT_ASSERT(action && !append_to.isEmpty()))
    return;
  auto* target = qobject_cast<QMenu*>(findMenuBarEntry(ui_.menu_bar, append_to).object);
  if (target == nullptr) {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Action append to \"%1\" requested, no such object.").arg(append_to));
    return;
  }
  target->addAction(action);
  // Entries start hidden, whereas whole menus added by addPluginMenu start disabled.
  action->setVisible(false);
}

// Here the name gives just the position; the menu that receives the action is the action's parent.
// The place should be an entry of that same menu, since Qt appends at the end when it does not
// know the place.
void IdeWindow::insertPluginMenuAction(QAction* action, QString before) {
  if (!PELZO_SOFT_ASSERT(action && action->parent() && !before.isEmpty()))
    return;
  auto* place = qobject_cast<QAction*>(findMenuBarEntry(ui_.menu_bar, before).object);
  if (place == nullptr) {
    logWarning(
        QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
        QStringLiteral("Action insertion before \"%1\" requested, no such object.").arg(before));
    return;
  }
  // The plugin makes its action with the target menu as parent.
  auto* menu = qobject_cast<QMenu*>(action->parent());
  if (menu == nullptr) {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Action insertion before \"%1\" requested, object exists but it's "
                              "not QAction.")
                   .arg(before));
    return;
  }
  menu->insertAction(place, action);
  action->setVisible(false);
}

void IdeWindow::addPluginDockWidget(Qt::DockWidgetArea area, QDockWidget* dock,
                                    Qt::Orientation orientation) {
  if (!PELZO_SOFT_ASSERT(dock))
    return;
  addDockWidget(area, dock, orientation);
  // setWaitingState adds this list to the widgets it disables, so a dock left out of it would stay
  // usable while a job runs.
  plugin_widgets_ << dock;
}

void IdeWindow::resizePluginDockWidget(QDockWidget* dock, int height) {
  // The height is capped at half of the window: in a window 800 high, a request for 500 gives 400
  // and a request for 300 stays 300.
  resizeDocks({dock}, {std::min(height, this->height() / 2)}, Qt::Vertical);
}

void IdeWindow::addPluginToolBar(Qt::ToolBarArea area, QToolBar* tool_bar) {
  if (!PELZO_SOFT_ASSERT(tool_bar))
    return;
  tool_bar->setEnabled(false);
  addToolBar(area, tool_bar);
  plugin_widgets_ << tool_bar;
}

void IdeWindow::addPluginCentralWidget(QWidget* w) {
  if (!PELZO_SOFT_ASSERT(w))
    return;
  // The stack takes ownership of the page. Adding it does not bring it to the front;
  // setCurrentCentralWidget does that.
  ui_.task_stacked_widget->addWidget(w);
}

void IdeWindow::setCurrentCentralWidget(QWidget* w) {
  // Null goes back to the empty page. Another widget must have been added to the stack before.
  ui_.task_stacked_widget->setCurrentWidget(w != nullptr ? w : ui_.empty_task_page_widget);
}

void IdeWindow::addPreferencesTab(QWeakPointer<PreferencesTab> tab) {
  // The list is handed to the preferences dialog when that is constructed, at the first opening.
  preference_tabs_ << tab;
}

void IdeWindow::onShowPreferencesActionTriggered() {
  // The dialog is built once and reused. Passing its window flags to setParent matters, because
  // the form without flags would turn it into a plain child widget inside the window.
  if (preferences_dialog_.isNull())
    preferences_dialog_ = new PreferencesDialog(preference_tabs_, projects_enabled_, this);
  else
    preferences_dialog_->setParent(this, preferences_dialog_->windowFlags());
  // This runs at each opening; the unique connection keeps the accepted handler from running
  // several times for one confirmation.
  connect(preferences_dialog_, &QDialog::accepted, this, &IdeWindow::onPreferencesDialogAccepted,
          Qt::UniqueConnection);
  // A reused dialog still holds what was last entered, so the values are loaded before it is
  // shown.
  preferences_dialog_->loadValues();
  preferences_dialog_->show();
  preferences_dialog_->raise();
}

void IdeWindow::startAutoSaveTimer() {
  projects_->applyAutoSaveSettings();
}

void IdeWindow::onPreferencesDialogAccepted() {
  projects_->applyAutoSaveSettings();
}

void IdeWindow::onAutoSaveTimerTriggered() {
  projects_->autoSaveModifiedProjects();
}

void IdeWindow::setWindowCallback(std::function<void(QVBoxLayout*)> callback) {
  // Stores the callback without calling it, replacing an earlier one.
  custom_area_callback_ = std::move(callback);
}
