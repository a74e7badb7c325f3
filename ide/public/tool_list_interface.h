#pragma once
// What plugins and tools may ask of the tool list: open, show, activate and
// close tool instances and follow its signals (activeToolChanged(
// ToolBaseWeakPtr, ToolBaseWeakPtr), toolListChanged()).

#include "ide/public/tool_base.h"

#include <QList>
#include <QMenu>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QObject;

class ToolListInterface {
 public:
  virtual ~ToolListInterface() = default;

  virtual bool connectSignal(const char* signal, const QObject* receiver, const char* method,
                             Qt::ConnectionType type) = 0;
  virtual bool disconnectSignal(const char* signal, const QObject* receiver,
                                const char* method) = 0;
  // A new instance of the type in a new tab; null when refused.
  virtual ToolBaseWeakPtr run(const QString& type) = 0;
  virtual void closeTool(ToolBaseWeakPtr tool) = 0;
  virtual void setActiveTool(ToolBaseWeakPtr tool) = 0;
  // Selects the tool's sidebar group and its tab.
  virtual void showTool(ToolBaseWeakPtr tool) = 0;
  virtual ToolBaseWeakPtr getActiveTool() const = 0;
  // Open instances of the type (all for an empty type), in opening order.
  virtual QList<ToolBasePtr> getRunningTools(const QString& type) const = 0;
  virtual bool toolIsRunning(ToolBaseWeakPtr tool) const = 0;
  virtual int getRunningToolCount() const = 0;
  // The menu through which a tool hands data to a new or an open instance
  // of the type; null when the type offers no public actions.
  virtual QSharedPointer<QMenu> getPublicActionsMenu(
      const QString& type, std::function<void(ToolBaseWeakPtr, int)> handler) = 0;
};
