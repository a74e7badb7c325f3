#pragma once
// The script objects of project tasks. A task type that offers one registers its creator under
// its type name when its plugin is initialised:
//
//   registerScriptTaskCreator("delta_l", [](TaskBasePtr task, QScriptEngine* engine) {
//     return engine->newQObject(new ScriptDeltaLTask(task), QScriptEngine::AutoOwnership);
//   });
//
// The registry is process-wide and guarded by one mutex, which is held while a creator runs:
// a creator must not use the registry itself.

#include "ide/public/task_base.h"

#include <QScriptValue>
#include <QString>

#include <functional>

class QScriptEngine;

using ScriptTaskCreator = std::function<QScriptValue(TaskBasePtr task, QScriptEngine* engine)>;

// Adds or replaces the creator of a task type.
void registerScriptTaskCreator(const QString& task_type, ScriptTaskCreator creator);

// The script object of the task from the creator of its type; null for a type without one.
// An empty task is a soft assertion and gives null too.
QScriptValue createScriptTask(TaskBasePtr task, QScriptEngine* engine);
