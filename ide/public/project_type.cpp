/*
 * Keeps the process-wide list of project types behind one mutex and hands out copies, so callers
 * never hold references into the list. Built-in types enter through the same registration as
 * others, which refuses a repeated id. Questions about task types go to the task registry, whose
 * prototypes name their project type by id.
 */
#include "ide/public/project_type.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

// Restricts the registered types shown; empty in this system.
const char kBuiltinTypeList[] = "";

QMutex& projectTypeMutex() {
  static QMutex mutex;
  return mutex;
}

// Callers hold projectTypeMutex for as long as they use the returned reference.
QList<ProjectType>& registry() {
  static QList<ProjectType> types;
  return types;
}

// Names are translated once, at this call, so a translator installed later does not change a
// registered record.
ProjectType builtinType(const char* id, const char* short_name, const char* long_name,
                        const char* extension) {
  ProjectType type;
  type.id_ = QString::fromLatin1(id);
  type.short_name_ = QCoreApplication::translate("ProjectType", short_name);
  type.long_name_ = QCoreApplication::translate("ProjectType", long_name);
  type.file_extension_ = QString::fromLatin1(extension);
  type.enabled_ = true;
  return type;
}

}  // namespace

void ProjectType::registerProjectType(const ProjectType& type) {
  QMutexLocker locker(&projectTypeMutex());
  for (const ProjectType& known : registry()) {
    if (known.id_ == type.id_) {
      logError(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + "Project type \"" + type.id_ +
               "\" registered already.");
      return;
    }
  }
  registry().append(type);
  logDump("Registered project type \"" + type.id_ + "\".");
}

// Holds the project type mutex while createAllTasks takes the task type mutex. Code that takes
// both must keep this order, and a task factory or getProjectTypeId must not call back into this
// registry.
QList<ProjectType> ProjectType::getAll(bool only_with_task_types, bool apply_filter) {
  QMutexLocker locker(&projectTypeMutex());
  QList<ProjectType> result;
  for (const ProjectType& type : registry()) {
    if (only_with_task_types) {
      bool used = false;
      for (const TaskBasePtr& prototype : TaskBase::createAllTasks())
        used = used || prototype->getProjectTypeId() == type.id_;
      if (!used)
        continue;
    }
    result.append(type);
  }
  if (apply_filter) {
    const QString list = QString::fromLatin1(kBuiltinTypeList).trimmed();
    // An empty list means no restriction. Ids are compared without trimming around the commas:
    // "si, rack" would keep "si" but not "rack", because the second entry is " rack".
    if (!list.isEmpty()) {
      const QStringList ids = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
      QList<ProjectType> kept;
      for (const ProjectType& type : result)
        if (ids.contains(type.id_))
          kept.append(type);
      result = kept;
    }
  }
  return result;
}

ProjectType ProjectType::get(const QString& id) {
  QMutexLocker locker(&projectTypeMutex());
  for (const ProjectType& type : registry())
    if (type.id_ == id)
      return type;
  return ProjectType();
}

QList<TaskBasePtr> ProjectType::getTaskTypes() const {
  QList<TaskBasePtr> result;
  for (const TaskBasePtr& prototype : TaskBase::createAllTasks())
    if (prototype->getProjectTypeId() == id_)
      result.append(prototype);
  return result;
}

// The flag makes a second call do nothing; without it each built-in id would be logged as a
// duplicate error.
void registerBuiltinProjectTypes() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  ProjectType::registerProjectType(builtinType("si", "SI", "Signal Integrity", "siproj"));
  ProjectType::registerProjectType(builtinType("fdtd", "FDTD", "FDTD", "fdtdproj"));
  ProjectType::registerProjectType(builtinType("rack", "Rack", "Rack", "rackproj"));
}
