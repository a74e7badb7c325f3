/*
 * Keeps the process-wide registry of task factories and implements the state common to tasks:
 * project, name, id and modified flag. A task comes to life either through create, for a new one,
 * or through createFromXml, for a stored one; both set the project before init and finish with
 * postInit. createAllTasks skips these steps and yields bare prototypes for questions about the
 * types. One mutex guards the registry, and it is not recursive.
 */
#include "ide/public/task_base.h"

#include "ide/public/project.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/unique_names.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QRandomGenerator>
#include <QUndoStack>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

QMutex& taskTypeMutex() {
  static QMutex mutex;
  return mutex;
}

QList<QPair<QString, TaskBase::Factory>>& registry() {
  static QList<QPair<QString, TaskBase::Factory>> factories;
  return factories;
}

// The caller holds taskTypeMutex. An unknown name gives null, which registerTaskType also uses to
// detect duplicates.
TaskBase::Factory findFactory(const QString& type_name) {
  for (const auto& entry : registry())
    if (entry.first == type_name)
      return entry.second;
  return nullptr;
}

QString readerPosition(const QXmlStreamReader& xml) {
  return QStringLiteral(" (line %1, col %2).").arg(xml.lineNumber()).arg(xml.columnNumber());
}

// Registers the pointer type under its name with Qt's meta-object system, which queued signals
// need to carry it.
const int kTaskBasePtrType = qRegisterMetaType<TaskBasePtr>("TaskBasePtr");

}  // namespace

TaskTypeInterface::~TaskTypeInterface() = default;

TaskBase::TaskBase() : undo_stack_(new QUndoStack()) {
  (void)kTaskBasePtrType;
}

TaskBase::~TaskBase() = default;

// The first registration of a name wins. A repeated name or a null factory is ignored without a
// log line.
void TaskBase::registerTaskType(const QString& type_name, Factory factory) {
  QMutexLocker locker(&taskTypeMutex());
  if (findFactory(type_name) != nullptr || factory == nullptr)
    return;
  registry().append(qMakePair(type_name, factory));
}

void TaskBase::clearTaskTypes() {
  QMutexLocker locker(&taskTypeMutex());
  registry().clear();
}

// Draws again on 0, because 0 stands for a task that has no id yet.
quint64 TaskBase::newTaskId() {
  quint64 id = 0;
  while (id == 0) id = QRandomGenerator::system()->generate64();
  return id;
}

// The mutex stays locked until the return, so the factory, init and postInit must not call
// registry functions such as create or createAllTasks: that would deadlock. An unknown type gives
// null.
TaskBasePtr TaskBase::create(const QString& type_name, Project* project) {
  QMutexLocker locker(&taskTypeMutex());
  const Factory factory = findFactory(type_name);
  if (factory == nullptr)
    return TaskBasePtr();
  TaskBasePtr task = factory();
  if (!PELZO_SOFT_ASSERT(task))
    return TaskBasePtr();
  // An id already set during construction is kept.
  if (task->id_ == 0)
    task->id_ = newTaskId();
  task->type_name_ = task->getTaskType();
  task->setProject(project);
  task->init();
  task->postInit();
  return task;
}

// Returns null with error filled when the type is unknown or loading fails. The lock covers only
// the lookup, so the factory, init and loadFromXml may use the registry here.
TaskBasePtr TaskBase::createFromXml(QXmlStreamReader& xml, Project* project, QString& error) {
  const QString type = xml.attributes().value(QStringLiteral("type")).toString();
  const QString title = xml.attributes().value(QStringLiteral("title")).toString();
  Factory factory = nullptr;
  {
    QMutexLocker locker(&taskTypeMutex());
    factory = findFactory(type);
  }
  TaskBasePtr task = factory != nullptr ? factory() : TaskBasePtr();
  if (factory != nullptr)
    PELZO_SOFT_ASSERT(task);
  if (!task) {
    // Moves the reader past the whole task element, so the caller can go on with the next sibling.
    xml.skipCurrentElement();
    logWarning("While loading project file: Task with unknown type \"" + type + "\" encountered" +
               readerPosition(xml));
    error = QCoreApplication::translate("TaskBase",
                                        "Task \"%1\" has the type \"%2\", which does not exist.")
                .arg(title, type);
    return TaskBasePtr();
  }
  // From here the order matters: loadFromXml runs on an initialised task that knows its project,
  // and postInit runs only once the stored data is in place.
  task->type_name_ = task->getTaskType();
  task->setProject(project);
  task->init();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  error = task->loadFromXml(xml);
  const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
  if (!error.isEmpty()) {
    logWarning(prefix + "Loading task \"" + task->getName() + "\" [" +
               formatInstanceId(task->getId()) + "] failed: " + error);
    return TaskBasePtr();
  }
  logInfo(prefix + "Loaded task \"" + task->getName() + "\" [" + formatInstanceId(task->getId()) +
          "]");
  task->postInit();
  return task;
}

int TaskBase::getTaskTypeCount() {
  QMutexLocker locker(&taskTypeMutex());
  return registry().size();
}

// The prototypes have no project and have not been through init, so they suit only questions about
// the type. Each call builds new ones.
QList<TaskBasePtr> TaskBase::createAllTasks() {
  QList<TaskBasePtr> tasks;
  {
    QMutexLocker locker(&taskTypeMutex());
    for (const auto& entry : registry()) {
      TaskBasePtr task = entry.second();
      if (PELZO_SOFT_ASSERT(task))
        tasks.append(task);
    }
  }
  // Sorted by display name under the locale's rules, not in registration order. The lock is
  // already released, so getTypeDisplayName may use the registry.
  QCollator collator;
  std::sort(tasks.begin(), tasks.end(), [&collator](const TaskBasePtr& a, const TaskBasePtr& b) {
    return collator.compare(a->getTypeDisplayName(true, true), b->getTypeDisplayName(true, true)) <
           0;
  });
  return tasks;
}

// Only computes the path beside the project file and creates nothing, so the directory may not
// exist yet. Empty without a project or when a plain file occupies the path.
QString TaskBase::getTaskDir() const {
  if (!PELZO_SOFT_ASSERT(getProject()))
    return QString();
  const QString dir = QFileInfo(getProject()->getProjectFile()).absolutePath() + QLatin1Char('/') +
                      formatInstanceId(id_);
  const QFileInfo info(dir);
  if (info.exists() && !info.isDir()) {
    logWarning("Directory \"" + dir + "\" for task \"" + name_ + "\" is a file.");
    return QString();
  }
  return dir;
}

Project* TaskBase::getProject() const {
  return project_.data();
}

void TaskBase::setProject(Project* project) {
  project_ = project;
}

// A rename does not go through the undo stack here, so it sets the flag that undoing cannot clear.
void TaskBase::setName(const QString& name) {
  if (name == name_)
    return;
  name_ = name;
  setNonRevertablyModified(true);
}

// The early return keeps listeners from hearing a signal when the value stays the same.
void TaskBase::setNonRevertablyModified(bool modified) {
  if (modified == non_revertably_modified_)
    return;
  non_revertably_modified_ = modified;
  emit nonRevertablyModifiedChanged(modified);
}

void TaskBase::setNonRevertablyModified() {
  setNonRevertablyModified(true);
}
