/*
 * Keeps a process-wide map from task type name to creator function and answers requests for script
 * objects from it, with registrations and lookups serialised by one mutex.
 */
#include "solver/script_base/script_task_factory.h"

#include "libraries/support/errors.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QScriptEngine>

namespace {

QMutex& creatorMutex() {
  static QMutex mutex;
  return mutex;
}

QHash<QString, ScriptTaskCreator>& creators() {
  static QHash<QString, ScriptTaskCreator> map;
  return map;
}

}  // namespace

void registerScriptTaskCreator(const QString& task_type, ScriptTaskCreator creator) {
  QMutexLocker locker(&creatorMutex());
  creators().insert(task_type, std::move(creator));
}

QScriptValue createScriptTask(TaskBasePtr task, QScriptEngine* engine) {
  if (!PELZO_SOFT_ASSERT(task))
    return engine->nullValue();
  QMutexLocker locker(&creatorMutex());
  const auto entry = creators().constFind(task->getTaskType());
  // An empty std::function registered for a type counts as no creator; calling it would throw
  // std::bad_function_call.
  if (entry == creators().constEnd() || !entry.value()) {
    locker.unlock();
    return engine->nullValue();
  }
  return entry.value()(task, engine);
}
