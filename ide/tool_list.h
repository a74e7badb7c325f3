#pragma once
// The controller between the main window and the open tools: one button per
// registered tool type on the sidebar page of its group, one tab per open
// instance in the window's tool tab widget, and the active tool, which
// follows the current tab.
//
// This is the window's first tool list: instances, tabs, activation and
// buttons. Public-action menus and drops on the buttons are not offered yet.

#include "ide/public/tool_list_interface.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class IdeWindow;
class QScrollArea;

class ToolList : public QObject, public ToolListInterface {
  Q_OBJECT
 public:
  explicit ToolList(IdeWindow* window);
  ~ToolList() override;

  bool connectSignal(const char* signal, const QObject* receiver, const char* method,
                     Qt::ConnectionType type) override;
  bool disconnectSignal(const char* signal, const QObject* receiver, const char* method) override;
  ToolBaseWeakPtr run(const QString& type) override;
  void closeTool(ToolBaseWeakPtr tool) override;
  void setActiveTool(ToolBaseWeakPtr tool) override;
  void showTool(ToolBaseWeakPtr tool) override;
  ToolBaseWeakPtr getActiveTool() const override { return active_tool_; }
  QList<ToolBasePtr> getRunningTools(const QString& type) const override;
  bool toolIsRunning(ToolBaseWeakPtr tool) const override;
  int getRunningToolCount() const override { return running_tools_.size(); }
  QSharedPointer<QMenu> getPublicActionsMenu(
      const QString& type, std::function<void(ToolBaseWeakPtr, int)> handler) override;

  // The sidebar page of each group (0 to 3).
  void setGroupScrollAreas(const QHash<int, QPointer<QScrollArea>>& areas);
  void rebuildToolButtons();
  // Buttons placed in the group by the last rebuild.
  int getToolCount(int group) const { return group_tool_counts_.value(group, 0); }

 signals:
  void activeToolChanged(ToolBaseWeakPtr old_tool, ToolBaseWeakPtr new_tool);
  void toolListChanged();

 public slots:
  void onRunToolButtonClicked();
  void onCurrentTabChanged();
  void onTabCloseRequested(int tab_index);
  void onToolToolTipTextChanged(QString text);
  void onToolTitleChanged(QString title);

 private:
  int tabIndexOf(const ToolBase* tool) const;
  ToolBaseWeakPtr toolOfTab(int index) const;
  void selectGroupTab(const ToolBasePtr& tool);

  QList<ToolBasePtr> running_tools_;
  ToolBaseWeakPtr active_tool_;
  QPointer<IdeWindow> window_;
  QHash<int, QPointer<QScrollArea>> group_areas_;
  QHash<int, int> group_tool_counts_;
  bool destroying_ = false;
};
