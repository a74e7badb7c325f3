/*
 * Lets a script load a project file and look up the tasks in it through a wrapper object.
 * registerLoadProjectFromFile has to run on an engine first: it sets up the pointer conversion
 * that loadProjectFromFile needs to return the wrapper, and the global function itself. The
 * wrapper keeps the project in project_ until clear() drops it; from then on the lookups end in a
 * script error raised by checkProject.
 */
#include "solver/script_base/script_project.h"

#include "solver/public/script_call_guard.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_functions.h"
#include "solver/script_base/script_task_factory.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QMetaType>
#include <QScriptContext>
#include <QScriptEngine>
#include <QStringList>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptProject", text);
}

QScriptValue loadProjectFromFile(QScriptContext* context, QScriptEngine* engine) {
  // A valid value stands for a wrong argument count, and the function ends here.
  if (checkScriptArgumentCount(context, 1).isValid())
    return engine->nullValue();
  const QString file = context->argument(0).toString();
  try {
    QString error;
    QStringList task_errors;  // a script sees the tasks that did load
    ProjectPtr project = Project::createFromFile(file, false, false, error, task_errors);
    // Only error decides on failure; task_errors may hold entries while the project is still
    // returned. The session is loaded after this test, on a project that did load.
    if (!error.isEmpty()) {
      project.reset();
      throwScriptError(context, tr("Error loading project from file \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(file), error));
      return engine->nullValue();
    }
    project->loadSessionNoGui();
    return engine->toScriptValue(new ScriptProject(project));
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context);
  }
  return engine->nullValue();
}

}  // namespace

ScriptProject::~ScriptProject() = default;

// Has to come before each use of project_, which is null after clear(). On false the script error
// is already raised and the caller only returns.
bool ScriptProject::checkProject() {
  if (project_)
    return true;
  throwScriptError(context(), tr("Condition failed."));
  return false;
}

QString ScriptProject::getName() {
  if (!checkProject())
    return QString();
  return project_->getName();
}

QScriptValue ScriptProject::getTaskByName(QString task_name) {
  if (!checkProject())
    return QScriptValue();
  const TaskBasePtr task = project_->getTaskByName(task_name);
  // An unknown name is an error, whereas getAllTasksByType answers an unknown type with an empty
  // array.
  if (!task) {
    throwScriptError(context(), tr("No such task \"%1\".").arg(task_name));
    return engine()->nullValue();
  }
  return createScriptTask(task, engine());
}

QScriptValue ScriptProject::getAllTasksByType(QString task_type) {
  if (!checkProject())
    return QScriptValue();
  // Collected first so that the script array can be created with its final length.
  QList<QScriptValue> values;
  for (const TaskBasePtr& task : project_->getTasks())
    if (task->getTaskType() == task_type)
      values.append(createScriptTask(task, engine()));
  QScriptValue array = engine()->newArray(static_cast<uint>(values.size()));
  for (int i = 0; i < values.size(); ++i) array.setProperty(static_cast<quint32>(i), values.at(i));
  return array;
}

void ScriptProject::clear() {
  // Calling this again does no harm, as resetting an empty pointer changes nothing.
  project_.reset();
}

void registerLoadProjectFromFile(QScriptEngine* engine) {
  // Has to be done before a script calls the function, since toScriptValue looks the conversion up
  // by the pointer's meta type.
  ScriptConversion::registerPointerType<ScriptProject>(engine, "ScriptProject*");
  qRegisterMetaType<QList<ScriptProject*>>("QList<ScriptProject*>");
  ScriptConversion::registerListType<QList<ScriptProject*>>(engine);
  engine->globalObject().setProperty(
      QStringLiteral("loadProjectFromFile"),
      newScriptFunction(engine, QStringLiteral("loadProjectFromFile"), &loadProjectFromFile, 0));
}
