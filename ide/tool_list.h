#pragma once
// The controller between the main window and the open tools: one button per
// registered tool type on the sidebar page of its group, one tab per open
// instance in the window's tool tab widget, the active tool, which follows
// the current tab, and the public-action menus through which one tool hands
// data to a new or an open instance of another.

#include "ide/public/tool_list_interface.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <functional>

class QScrollArea;
class QTabWidget;
class ToolListHost;

class ToolList : public QObject, public ToolListInterface {
  Q_OBJECT
 public:
  // What an entry of a public-actions menu carries: the open instance (null
  // for "New Instance"), the type to open otherwise, the action id and the
  // handler that receives the tool and the id.
  struct PublicActionHandlerData {
    ToolBaseWeakPtr tool;
    QString tool_type;
    int action_id = 0;
    std::function<void(ToolBaseWeakPtr, int)> user_handler_func;
  };

  explicit ToolList(ToolListHost* window);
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

  // The sidebar page of each group (0 to 3); each page's widget has a
  // vertical box layout.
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
  void onToolPublicActionActivated();

 private:
  ToolListHost* host() const;
  QTabWidget* tabWidget() const;
  int tabIndexOf(const ToolBase* tool) const;
  ToolBaseWeakPtr toolOfTab(int index) const;
  void selectGroupTab(const ToolBasePtr& tool);

  QList<ToolBasePtr> running_tools_;
  ToolBaseWeakPtr active_tool_;
  ToolListHost* host_ = nullptr;
  QPointer<QMainWindow> window_;
  QHash<int, QPointer<QScrollArea>> group_areas_;
  QHash<int, int> group_tool_counts_;
  bool destroying_ = false;
};

Q_DECLARE_METATYPE(ToolList::PublicActionHandlerData)
