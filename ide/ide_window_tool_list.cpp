// The main window's tool list and sidebar: the tool pages and their buttons,
// the sidebar tabs, the active tool or task, and the Tool and Run menus.

#include "ide/ide_window.h"

#include "ide/project_controller.h"
#include "ide/project_list.h"
#include "ide/public/task_base.h"
#include "ide/tool_list.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/extended_tab_bar.h"
#include "libraries/support_widgets/extended_tab_widget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

enum class AreaKind { None, Project, Tool, Custom };

// Tab numbers are the values kept as tab data on the sidebar bar, not positions in it. Numbers 2,
// 3 and 5 share the tool area and 4 has the custom one; anything outside 1 to 5 gives None.
AreaKind areaKind(int tab) {
  switch (tab) {
    case 1:
      return AreaKind::Project;
    case 2:
    case 3:
    case 5:
      return AreaKind::Tool;
    case 4:
      return AreaKind::Custom;
    default:
      return AreaKind::None;
  }
}

// What was active when its area was left; a deleted one counts as absent.
ToolBaseWeakPtr& lastActiveTool() {
  // Function-local, so one value serves the whole program. The weak pointer doesn't keep a closed
  // tool alive, so callers must take a strong reference and test it before use.
  static ToolBaseWeakPtr tool;
  return tool;
}
QPointer<Project>& lastActiveProject() {
  static QPointer<Project> project;
  return project;
}

}  // namespace

ToolListInterface* IdeWindow::getToolList() {
  return tool_list_.data();
}

QTabBar* IdeWindow::sidebarTabBar() const {
  return sidebar_tab_bar_.data();
}

void IdeWindow::setupToolList() {
  tool_list_.reset(new ToolList(this));
  // The keys are tool group numbers and must agree with the counts and section titles in
  // reloadToolList(): 0 analysis, 1 applications, 2 VNA control, 3 de-embedding.
  tool_list_->setGroupScrollAreas({{0, ui_.analysis_scroll_area},
                                   {1, ui_.applications_scroll_area},
                                   {2, ui_.vna_control_scroll_area},
                                   {3, ui_.deembedding_scroll_area}});
  ui_.tools_tab_widget->setTabRenameEnabled(true);
  connect(ui_.tools_tab_widget, &QTabWidget::currentChanged, tool_list_.data(),
          &ToolList::onCurrentTabChanged);
  connect(ui_.tools_tab_widget, &QTabWidget::tabCloseRequested, tool_list_.data(),
          &ToolList::onTabCloseRequested);
  connect(tool_list_.data(), &ToolList::activeToolChanged, this,
          &IdeWindow::onActiveToolOrTaskChanged);

  sidebar_tab_bar_ = new ExtendedTabBar(ui_.pt_dock_tabbar_container);
  sidebar_tab_bar_->setAutoHide(true);
  sidebar_tab_bar_->setShape(QTabBar::RoundedWest);
  sidebar_tab_bar_->setDrawBase(true);
  sidebar_tab_bar_->setDocumentMode(true);
  sidebar_tab_bar_->setExpanding(false);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  policy.setHorizontalStretch(0);
  policy.setVerticalStretch(1);
  policy.setHeightForWidth(sidebar_tab_bar_->sizePolicy().hasHeightForWidth());
  sidebar_tab_bar_->setSizePolicy(policy);
  ui_.pt_dock_tabbar_container_layout->addWidget(sidebar_tab_bar_);
  connect(sidebar_tab_bar_, &QTabBar::currentChanged, this, &IdeWindow::onProjectsDockTabSwitch);

  // A setting that was never stored counts as on, so both actions start out checked; only a stored
  // false value switches one off.
  const auto flag = [](const char* key) {
    const QString name = QString::fromLatin1(key);
    return !AppSettings::valueExists(name) || AppSettings::getValue(name).toBool();
  };
  ui_.action_show_output_dock_window->setChecked(flag("ide/show_output_dock_window"));
  ui_.action_show_projects_tools_dock_window->setChecked(
      flag("ide/show_projects_tools_dock_window"));
  onUpdateGuiItemsVisibility();
}

void IdeWindow::reloadToolList() {
  // After the quit sequence released the tools there is nothing to list.
  if (!tool_list_)
    return;
  tool_list_->rebuildToolButtons();
  projects_enabled_ = !TaskBase::createAllTasks().isEmpty();
  int counts[4];
  bool any_tool = false;
  for (int group = 0; group < 4; ++group) {
    counts[group] = tool_list_->getToolCount(group);
    any_tool = any_tool || counts[group] > 0;
  }
  QStringList title;
  if (projects_enabled_)
    title << tr("Projects");
  if (any_tool)
    title << tr("Tools");
  ui_.pt_dock->setWindowTitle(title.join(QStringLiteral(", ")));
  ui_.action_show_projects_tools_dock_window->setText(
      tr("Show %1").arg(ui_.pt_dock->windowTitle()));

  // Rebuilding the tabs is not a switch by the user.
  const QSignalBlocker blocker(sidebar_tab_bar_);
  while (sidebar_tab_bar_->count() > 0) sidebar_tab_bar_->removeTab(0);
  // The row order is the order on screen, while the number is the tab's fixed identity. It isn't
  // the tool group: groups 0, 1, 2 and 3 belong to tabs 2, 3, 4 and 5.
  const struct {
    QString text;
    int tab;
    bool shown;
  } tabs[] = {
      {tr("Pro&jects"), 1, projects_enabled_}, {tr("&VNA Control"), 4, counts[2] > 0},
      {tr("A&nalysis"), 2, counts[0] > 0},     {tr("&De-Embedding"), 5, counts[3] > 0},
      {tr("A&pplications"), 3, counts[1] > 0},
  };
  for (const auto& tab : tabs) {
    if (!tab.shown)
      continue;
    // Tabs that are left out shift the positions, so the fixed number travels as tab data. With
    // only Analysis and Applications present, positions 0 and 1 carry 2 and 3.
    const int index = sidebar_tab_bar_->addTab(tab.text);
    sidebar_tab_bar_->setTabData(index, tab.tab);
  }
  const QString stored_key = QStringLiteral("ide/ide_window/pt_active_tab");
  const int stored =
      AppSettings::valueExists(stored_key) ? AppSettings::getValue(stored_key).toInt() : 0;
  if (stored >= 1 && stored <= 5)
    setCurrentProjectToolTab(stored);
  else if (sidebar_tab_bar_->count() > 0)
    sidebar_tab_bar_->setCurrentIndex(0);

  for (QAction* action :
       {ui_.action_new_project, ui_.action_open_project, ui_.action_open_recent,
        ui_.action_save_project, ui_.action_save_all_projects, ui_.action_save_project_as}) {
    action->setEnabled(projects_enabled_);
    action->setVisible(projects_enabled_);
  }
  ui_.project_tool_bar->setEnabled(projects_enabled_);
  ui_.project_tool_bar->setVisible(projects_enabled_);

  ui_.menu_run->clear();
  // The nested maps sort the Run menu by group number and then by title. The title is the inner
  // key, so of two tools in a group with the same title the later one is listed.
  QMap<int, QMap<QString, ToolBasePtr>> by_group;
  for (const ToolBasePtr& tool : ToolBase::createAllTools())
    by_group[tool->getToolGroup()].insert(tool->getTitle(true, true), tool);
  const QStringList sections = {tr("Analysis"), tr("Applications"), tr("VNA Control"),
                                tr("De-embedding")};
  for (auto group = by_group.constBegin(); group != by_group.constEnd(); ++group) {
    ui_.menu_run->addSection(sections.value(group.key()));
    for (const ToolBasePtr& tool : group.value()) {
      QAction* action = ui_.menu_run->addAction(tool->getIcon(), tool->getTitle(true, true));
      // Only the id goes into the menu; onRunMenuActionTriggered() reads it back and has the tool
      // list start the tool.
      action->setData(tool->getId());
      connect(action, &QAction::triggered, this, &IdeWindow::onRunMenuActionTriggered);
    }
  }
  ui_.menu_run->menuAction()->setVisible(any_tool);
  ui_.menu_tool->menuAction()->setVisible(any_tool);

  // The blocker still holds, so the bar's currentChanged signal wasn't delivered during the
  // rebuild. This direct call brings the page and the main area in line with the selected tab.
  onProjectsDockTabSwitch();
}

// Turns the bar position into a tab number through the tab data. Without a bar or a current tab
// the number is 0, which shows the empty page and leaves current_sidebar_tab_ as it was.
void IdeWindow::onProjectsDockTabSwitch() {
  const int index = sidebar_tab_bar_ ? sidebar_tab_bar_->currentIndex() : -1;
  const int tab = index >= 0 ? sidebar_tab_bar_->tabData(index).toInt() : 0;
  if (tab == 0) {
    ui_.pt_dock_stacked_widget->setCurrentWidget(ui_.pt_empty_tab);
    return;
  }
  // The pages of the stacked widget stand at the index of their tab number, so their order in the
  // form must not change: tab 4 shows page 4.
  if (tab >= 1 && tab <= 5)
    ui_.pt_dock_stacked_widget->setCurrentIndex(tab);
  setCurrentProjectToolTab(tab);
}

// Switches the main area to a tab number: puts the active tool or project aside when its area is
// left, then shows the new area and looks for what was put aside there.
void IdeWindow::setCurrentProjectToolTab(int tab) {
  if (tab == current_sidebar_tab_)
    return;
  const AreaKind old_kind = areaKind(current_sidebar_tab_);
  // Must be set before the bar is touched. setCurrentIndex() can emit currentChanged, which leads
  // through onProjectsDockTabSwitch() back into this function, and the comparison at the top then
  // ends that inner call.
  current_sidebar_tab_ = tab;
  const AreaKind new_kind = areaKind(tab);
  ui_.project_tool_bar->setEnabled(new_kind == AreaKind::Project);
  if (sidebar_tab_bar_) {
    for (int i = 0; i < sidebar_tab_bar_->count(); ++i)
      if (sidebar_tab_bar_->tabData(i).toInt() == tab)
        sidebar_tab_bar_->setCurrentIndex(i);
  }
  // Runs only when the kind of area changes: from tab 2 to 4 it does, from 2 to 3 it doesn't. The
  // tool is remembered before it is deactivated, because afterwards getActiveTool() no longer
  // gives it.
  if (old_kind != new_kind && old_kind == AreaKind::Tool && tool_list_) {
    if (const ToolBasePtr active = tool_list_->getActiveTool().toStrongRef()) {
      lastActiveTool() = active;
      tool_list_->setActiveTool(ToolBaseWeakPtr());
    }
  }
  if (old_kind != new_kind && old_kind == AreaKind::Project && project_list_) {
    if (const ProjectPtr active = project_list_->activeProject()) {
      lastActiveProject() = active.data();
      project_list_->setActiveProject(ProjectPtr());
    }
  }
  switch (new_kind) {
    case AreaKind::Project: {
      ui_.plugin_area_stacked->setCurrentWidget(ui_.plugin_area_task);
      ui_.action_close_current_ptw->setVisible(true);
      ui_.action_close_current_ptw->setText(
          QCoreApplication::translate("", "&Close Current Project"));
      // A project made active while another area was shown (opened at start or forwarded by
      // a second instance) stays; otherwise the one put aside comes back, when it is still
      // open: the list never holds a closed one.
      const ProjectPtr last(lastActiveProject().data());
      if (project_list_ && !project_list_->activeProject())
        project_list_->setActiveProject(
            last && project_list_->projects().contains(last) ? last : ProjectPtr());
      break;
    }
    case AreaKind::Tool:
      ui_.plugin_area_stacked->setCurrentWidget(ui_.plugin_area_tools);
      ui_.action_close_current_ptw->setVisible(true);
      ui_.action_close_current_ptw->setText(QCoreApplication::translate("", "&Close Current Tool"));
      if (tool_list_) {
        const ToolBasePtr last = lastActiveTool().toStrongRef();
        // A remembered tool may still exist without running, so both are tested; if either fails,
        // no tool is made active.
        tool_list_->setActiveTool(last && tool_list_->toolIsRunning(last) ? ToolBaseWeakPtr(last)
                                                                          : ToolBaseWeakPtr());
      }
      break;
    case AreaKind::Custom:
      ui_.plugin_area_stacked->setCurrentWidget(ui_.plugin_area_custom);
      ui_.action_close_current_ptw->setVisible(false);
      // The callback is optional and runs on each switch to this area, so it has to cope with a
      // layout it has filled before.
      if (custom_area_callback_)
        custom_area_callback_(ui_.custom_area_frame_layout);
      break;
    case AreaKind::None:
      PELZO_SOFT_ASSERT(0);
      break;
  }
  onActiveToolOrTaskChanged();
}

// Closing depends on an active project in the project area, but on open tool tabs elsewhere.
// Without an active tool the whole Tool menu is disabled and its single actions keep their last
// state.
void IdeWindow::onActiveToolOrTaskChanged() {
  const bool on_projects = current_sidebar_tab_ == 1;
  ui_.action_close_current_ptw->setEnabled(on_projects ? bool(project_list_->activeProject())
                                                       : ui_.tools_tab_widget->count() > 0);
  const ToolBasePtr tool = tool_list_ ? tool_list_->getActiveTool().toStrongRef() : ToolBasePtr();
  if (on_projects || !tool) {
    ui_.menu_tool->setEnabled(false);
    return;
  }
  // The position in this list is cast to ToolActionType, so the order must match the enum: index 3
  // is the configure action, so Configure must have the value 3.
  const QList<QAction*> tool_actions = {
      ui_.action_tool_import_settings,  ui_.action_tool_export_settings,
      ui_.action_tool_restore_defaults, ui_.action_tool_configure,
      ui_.action_tool_import_results,   ui_.action_tool_export_results};
  for (int i = 0; i < tool_actions.size(); ++i)
    tool_actions[i]->setEnabled(tool->supportsAction(static_cast<ToolBase::ToolActionType>(i)));
  bool any = false;
  for (QAction* action : ui_.menu_tool->actions())
    any = any || (!action->isSeparator() && action->isEnabled());
  ui_.menu_tool->setEnabled(any);
}

void IdeWindow::onRunMenuActionTriggered() {
  auto* action = qobject_cast<QAction*>(sender());
  if (!PELZO_SOFT_ASSERT(action) || !tool_list_)
    return;
  tool_list_->run(action->data().toString());
}

void IdeWindow::onToolActionTriggered(ToolBase::ToolActionType action) {
  // The strong reference keeps the tool alive until its handler returns, even if the handler
  // closes the tool.
  const ToolBasePtr tool = tool_list_ ? tool_list_->getActiveTool().toStrongRef() : ToolBasePtr();
  if (!PELZO_SOFT_ASSERT(tool))
    return;
  switch (action) {
    case ToolBase::ImportSettings:
      tool->handleActionImportSettings();
      break;
    case ToolBase::ExportSettings:
      tool->handleActionExportSettings();
      break;
    case ToolBase::RestoreDefaults:
      tool->handleActionRestoreDefaults();
      break;
    case ToolBase::Configure:
      tool->handleActionConfigure();
      break;
    case ToolBase::ImportResults:
      tool->handleActionImportResults();
      break;
    case ToolBase::ExportResults:
      tool->handleActionExportResults();
      break;
    default:
      break;
  }
}

void IdeWindow::onCloseCurrentPtwActionTriggered() {
  // Tab 1 is the project area. On other tabs the active tool is closed, and the pointer passed is
  // empty when none is active.
  if (current_sidebar_tab_ == 1) {
    projects_->closeActiveProject();
    return;
  }
  if (tool_list_)
    tool_list_->closeTool(tool_list_->getActiveTool());
}

QTabWidget* IdeWindow::toolTabWidget() {
  return ui_.tools_tab_widget;
}
