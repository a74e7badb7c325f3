#pragma once
// A registry of tool types: (type id, factory) pairs in registration order
// under one mutex. ToolBase's static registry functions use the one of the
// process (global()); tests make their own.

#include "ide/public/tool_base.h"

#include <QList>
#include <QPair>
#include <QString>

#include <mutex>

class ToolRegistry {
 public:
  static ToolRegistry& global();

  // An id already registered logs an error and keeps the first factory.
  void registerTool(const QString& id, ToolFactory factory);
  // A new tool of the first registration with the id, its self reference
  // set; null when no registration has the id.
  ToolBasePtr create(const QString& id);
  // One tool of every type (the first of equal ids), ordered by
  // compareToolOrder; a factory giving null is reported and left out.
  QList<ToolBasePtr> createAllTools();
  int count();
  // Forgets every registration: a test program starts each case from an empty registry
  // with it, whatever the cases before registered.
  void clear();

  // The tool-list order: the "tool_order" property, the category path and
  // the full, ampersand-escaped title run together, compared locale-aware.
  static bool compareToolOrder(const ToolBasePtr& a, const ToolBasePtr& b);
  static QString toolOrderKey(const ToolBase& tool);

 private:
  std::mutex mutex_;
  QList<QPair<QString, ToolFactory>> factories_;
};
