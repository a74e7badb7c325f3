#pragma once
// Projects of the workbench in command-line scripts. loadProjectFromFile(file) opens a
// project file without its lock and without a user interface and returns a ScriptProject,
// the only way a script gets one; its tasks come out as the script objects their task types
// offer (script_task_factory.h). Command-line mode only.
//
//   var project = loadProjectFromFile("/data/board/board.siproj");
//   Out.info(project.name);
//   var sweeps = project.getAllTasksByType("sweep");

#include "ide/public/project.h"
#include "solver/public/script_object.h"

#include <QScriptValue>
#include <QString>

class QScriptEngine;

class ScriptProject : public ScriptObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ getName)

 public:
  explicit ScriptProject(ProjectPtr project) : project_(std::move(project)) {}
  ~ScriptProject() override;

  const ProjectPtr& getProject() const { return project_; }

  // The name from the project file.
  QString getName();
  // The script object of the first task (not removed) of exactly that name.
  Q_INVOKABLE QScriptValue getTaskByName(QString task_name);
  // The script objects of the tasks of exactly that type, in task order; null for a task
  // whose type offers none.
  Q_INVOKABLE QScriptValue getAllTasksByType(QString task_type);

  // Lets go of the project; the members refuse to work afterwards.
  void clear() override;

 private:
  // False (with the script error raised) once the project is gone.
  bool checkProject();

  ProjectPtr project_;
};

// The conversions of ScriptProject* and QList<ScriptProject*> and the global
// loadProjectFromFile. setupScriptCliSymbols calls it first.
void registerLoadProjectFromFile(QScriptEngine* engine);
