#pragma once
// The window's side of projects: opening project files into the project list (with the
// backup of an emptied file and the lock of another instance), saving one, all or under a new
// name and place, closing with the prompt for unsaved changes, the project and task commands,
// the projects of the start-up and of forwarded messages, auto-save and the quit prompt.
// Boxes go through modalQuestions(); messages to the output pane through emitMessageOutput.
// GUI thread only.
//
//   ProjectController projects(host);
//   ProjectPtr project = projects.loadProject(file, true);  // null when not opened
//   projects.saveProjectIfModified(project, false);

#include "ide/project_list.h"
#include "ide/public/project.h"
#include "ide/public/task_base.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class ProjectControllerHost;
class QDialog;

class ProjectController : public QObject {
  Q_OBJECT
 public:
  // Works on the window's list of open projects; a new one without it.
  explicit ProjectController(ProjectControllerHost* host,
                             QSharedPointer<ProjectList> project_list = {},
                             QObject* parent = nullptr);
  ~ProjectController() override;

  ProjectList* projectList() const { return project_list_.data(); }
  const QSharedPointer<ProjectList>& sharedProjectList() const { return project_list_; }

  // Opens the file into the project list: null when it is open already, was not restored,
  // is locked and not opened anyway, failed to load or was cancelled. Interactive calls ask
  // in boxes and make the project active; the others print to the output pane.
  ProjectPtr loadProject(const QString& file, bool interactive);
  // True when nothing needed saving or the save succeeded. An auto-save failure is printed,
  // a manual one shown in a box.
  bool saveProjectIfModified(const ProjectPtr& project, bool auto_save);
  // The save's error text, empty on success; an empty new_file saves over the own file.
  QString saveProjectFile(const ProjectPtr& project, const QString& new_file, bool lock,
                          bool fail_without_lock, bool save_session);
  // False when the user cancelled or the save failed. Without no_prompt the project is the
  // active one and a modified project asks to save, discard or cancel.
  bool closeProject(const ProjectPtr& project, bool no_prompt);

  // Asks for a new name and place and saves there; true when saved.
  bool saveProjectAs(const ProjectPtr& project);

  // The commands of the File menu and of the project tree's context menus.
  // A project of the chosen type (with its first task) is written and then opened.
  void newProject();
  void openProject();
  // Opens a file chosen in the Open Recent menu and moves it to the top of the list.
  void openRecentProject(const QString& file);
  void saveActiveProject();
  void saveActiveProjectAs();
  // Every open project, whatever the earlier saves gave.
  void saveAllProjects();
  void renameActiveProject();
  void showActiveProjectProperties();
  void openActiveProjectDirectory();
  void calculateAllActiveProjectTasks();
  void newTask(const QString& task_type);
  void renameActiveTask();
  void deleteActiveTask();
  void openActiveTaskDirectory();
  // Closes the active project with the prompt; nothing without one.
  void closeActiveProject();

  // Start-up: the projects open at the last quit (first instance only, not interactive,
  // "ide/open_projects"), the project files among the arguments (interactive), and last the
  // project active at the last quit.
  void loadStartupProjects(const QStringList& arguments, bool first_instance);
  // A message of a second instance: "ping", or its arguments, whose project files open.
  void onApplicationMessage(const QString& message);
  // The arguments of a forwarded message, read left to right: "\ " is a blank inside an
  // argument, two blanks end one.
  static QStringList splitForwardedArguments(const QString& message);

  // Applies "ide/interface_autosave_projects_periodically" and
  // "ide/interface_autosave_period_min"; an unchanged setting keeps the countdown.
  void applyAutoSaveSettings();
  // The minutes clamped to the preferences' 1 to 360, in milliseconds.
  static int autoSavePeriodMs(int minutes);
  QTimer* autoSaveTimer() { return &auto_save_timer_; }
  // A tick: every modified project is auto-saved, nothing while a job runs.
  void autoSaveModifiedProjects();

  // The quit prompt: true when the quit may go on (nothing unsaved, Discard, or Save All
  // succeeded for every modified project).
  bool confirmQuit();
  // The quit's part of projects: stores the active project and every open project's file
  // and closes them all without asking.
  void closeAllProjectsForQuit();

  // Builds the properties dialog of the project on the parent (for a run with exec()).
  static void setupPropertiesDialog(QDialog* dialog, const ProjectPtr& project);

 signals:
  // A second instance forwarded its arguments; the window raises itself.
  void windowActivationRequested();

 private:
  QWidget* parentWidget() const;
  ProjectPtr activeProject(bool assert_present) const;
  static void openDirectory(const QString& directory);

  ProjectControllerHost* host_;
  QSharedPointer<ProjectList> project_list_;
  QTimer auto_save_timer_;
};
