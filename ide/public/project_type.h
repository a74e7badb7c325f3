#pragma once
// Project types: the record that fixes a project's file extension and the
// task types it may hold, and the process-wide registry with the built-in
// types "si", "fdtd" and "rack".

#include "ide/public/task_base.h"

#include <QIcon>
#include <QList>
#include <QString>

class ProjectType {
 public:
  // Adds the record unless one with the same id is registered (then logged).
  static void registerProjectType(const ProjectType& type);
  // In registration order; only_with_task_types keeps the types that some
  // registered task type belongs to, apply_filter those of the built-in type
  // list (empty: every type).
  static QList<ProjectType> getAll(bool only_with_task_types, bool apply_filter);
  // A copy of the type with exactly this id, or the empty record (enabled false).
  static ProjectType get(const QString& id);

  // Prototypes of the task types of this project type.
  QList<TaskBasePtr> getTaskTypes() const;

  QString id_;
  QString short_name_;
  QString long_name_;
  QString file_extension_;  // without the point
  QIcon icon_;
  bool enabled_ = false;
};

// The built-in types, once per process, before the plugins load.
void registerBuiltinProjectTypes();
