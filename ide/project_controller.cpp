/*
 * Carries out the main window's project and task commands on a shared project list, from opening,
 * saving, renaming and closing to auto-save and the return of the last session's projects. Project
 * files are read through loadProject and written through saveProjectFile; the commands around them
 * ask the questions, report errors and keep the host's recent projects up to date.
 * loadStartupProjects fills the list at start, and applyAutoSaveSettings starts, stops or retimes
 * the auto-save timer. At quit, confirmQuit has to run before closeAllProjectsForQuit, which
 * closes without asking. The host may be null; its part of a command is then skipped.
 */
#include "ide/project_controller.h"

#include "ide/new_project_dialog.h"
#include "ide/project_controller_host.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/project_type.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/regular_file.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/rename_dialog.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/unique_names.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "ui_project_properties_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>

namespace {

// The texts are the main window's.
QString windowTr(const char* text) {
  // Qt finds a translation by context and source text together, so a text reworded here alone
  // would appear untranslated.
  return QCoreApplication::translate("IdeWindow", text);
}

// closeAllProjectsForQuit writes this key and the next one; loadStartupProjects reads them at the
// next start.
const char kOpenProjectsKey[] = "ide/open_projects";
const char kActiveProjectKey[] = "ide/active_project_path";
// PreferencesDialog writes this key and the next one under the same names; applyAutoSaveSettings
// reads them.
const char kAutoSaveKey[] = "ide/interface_autosave_projects_periodically";
const char kAutoSavePeriodKey[] = "ide/interface_autosave_period_min";
const char kOpenSavePathKey[] = "ide/ide_window/project_open_save_path";

// Keeps the progress bar busy while a project is read or written; the user's input waits.
void publishBusy(bool busy) {
  setGlobalProgress(busy ? ProgressState::Unknown : ProgressState::Stopped, 0, true,
                    QStringLiteral("%p%"), true);
}

// Lets messages and the progress bar be painted in the middle of a command. Clicks and keys stay
// queued until later, so they cannot start a second command while the first one is still running.
void processPendingEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString backupFile(const QString& file) {
  return file + QStringLiteral(".backup");
}

// True when both names reach one file on disk: a rename that changes only letter case on a
// case-insensitive disk, or a symbolic link between the two names.
bool sameFile(const QString& a, const QString& b) {
  // stat follows symbolic links, so a link and its target give the same numbers. An inode number
  // is unique within one device only, hence the comparison of both. If either file cannot be
  // examined, for example because it does not exist, the answer is false.
  struct stat sa {};
  struct stat sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
      ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// True when the name ends in the extension of a registered project type, in any letter case.
bool isProjectFileName(const QString& file) {
  // The dot belongs to the comparison: with an extension "abc", "x.ABC" matches and "xabc" does
  // not.
  for (const ProjectType& type : ProjectType::getAll(false, false))
    if (file.endsWith(QLatin1Char('.') + type.file_extension_, Qt::CaseInsensitive))
      return true;
  return false;
}

}  // namespace

ProjectController::ProjectController(ProjectControllerHost* host,
                                     QSharedPointer<ProjectList> project_list, QObject* parent)
    : QObject(parent), host_(host), project_list_(std::move(project_list)) {
  // A controller made without a list gets an empty one of its own, so the other methods use the
  // list without testing it.
  if (!project_list_)
    project_list_.reset(new ProjectList());
  // The timer repeats, but it does not run yet; applyAutoSaveSettings connects and starts it.
  auto_save_timer_.setSingleShot(false);
}

ProjectController::~ProjectController() = default;

QWidget* ProjectController::parentWidget() const {
  return host_ != nullptr ? host_->projectDialogParent() : nullptr;
}

ProjectPtr ProjectController::activeProject(bool assert_present) const {
  // With assert_present a missing project is reported, but the null pointer is still returned, so
  // callers have to test the result either way.
  const ProjectPtr project = project_list_->activeProject();
  if (assert_present)
    PELZO_SOFT_ASSERT(project);
  return project;
}

// --- Open, save, close -----------------------------------------------------------------

ProjectPtr ProjectController::loadProject(const QString& file, bool interactive) {
  QWidget* parent = parentWidget();
  // Also under another spelling (relative, through a link): a second copy of one project
  // would write over the other's changes.
  bool open_already = bool(project_list_->getProjectByFile(file));
  // sameFile is false as soon as one of the files is missing, so this loop adds to the lookup by
  // name and does not replace it.
  for (const ProjectPtr& open : project_list_->projects())
    open_already = open_already || sameFile(open->getProjectFile(), file);
  if (open_already) {
    if (interactive)
      modalQuestions().warning(parent, windowTr("Cannot Open Project"),
                               windowTr("This project is already open"), QMessageBox::Ok);
    return ProjectPtr();
  }

  // A FIFO, device or folder in the file's place has size 0 too, but it is no project file
  // that a crash emptied: say what it is instead of looking for a backup.
  const QString kind = nonRegularFileKind(file);
  // Without interaction these checks ask and report nothing, and the file goes straight on to
  // createFromFile.
  if (interactive && !kind.isEmpty()) {
    modalQuestions().critical(
        parent, windowTr("Cannot Open Project"),
        windowTr("The specified file is %1, not a project file, cannot open the project.")
            .arg(kind),
        QMessageBox::Ok);
    return ProjectPtr();
  }

  // An empty file is what a crash in the middle of a save leaves behind.
  const QFileInfo info(file);
  // A file that does not exist also reports size 0; the test for existence keeps it out of the
  // backup question and leaves it to createFromFile.
  if (interactive && info.exists() && info.size() == 0) {
    const QFileInfo backup(backupFile(file));
    if (!backup.exists() || backup.size() == 0) {
      modalQuestions().critical(
          parent, windowTr("Cannot Open Project"),
          windowTr("The project file is empty and no backup is present, cannot open the project."),
          QMessageBox::Ok);
      return ProjectPtr();
    }
    if (modalQuestions().warning(
            parent, windowTr("Restore Project From Backup"),
            windowTr(
                "The project file is empty (possibly due to a previous crash).\nDo you want to "
                "restore it from a backup file?\nIt may be missing some recent changes."),
            QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Open)
      return ProjectPtr();
    // QFile::copy does not overwrite an existing file, so the empty one has to go first. The
    // backup is copied, not moved, and stays available.
    QFile::remove(file);
    QFile::copy(backupFile(file), file);
  }

  emitMessageOutput(MessageLevel::Info,
                    windowTr("Loading project \"%1\"...").arg(QDir::toNativeSeparators(file)));
  // The pending events are handled before the read blocks the event loop, so that the message and
  // the busy bar appear first.
  publishBusy(true);
  processPendingEvents();

  QString error;
  QStringList task_errors;
  ProjectPtr project;
  {
    OverrideCursorGuard wait;
    project = Project::createFromFile(file, true, true, error, task_errors);
  }
  if (project && project->isLockFailed()) {
    // Without interaction the answer is no: a project locked elsewhere is not opened during the
    // start.
    const bool open_anyway =
        interactive &&
        modalQuestions().warning(
            parent, windowTr("Project Already Open"),
            windowTr("This project seems to be already open by another program "
                     "instance.\nDo you want to open it anyway (not recommended)?"),
            QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Open;
    // The first object is dropped whatever the answer is. If the user agrees, the file is read
    // afresh with the first flag, the one for the lock, turned off.
    project.reset();
    if (open_anyway) {
      OverrideCursorGuard wait;
      // Both may still hold texts of the first attempt, which the checks below would take for
      // errors of the second.
      error.clear();
      task_errors.clear();
      project = Project::createFromFile(file, false, true, error, task_errors);
    }
  }
  // Stands ahead of the returns below, so that a failed load does not leave the progress bar busy.
  publishBusy(false);
  if (!project)
    return ProjectPtr();

  if (!error.isEmpty()) {
    if (interactive) {
      modalQuestions().critical(parent, windowTr("Cannot Open Project"), error, QMessageBox::Ok);
    } else {
      emitMessageOutput(MessageLevel::Warning, error);
      processPendingEvents();
    }
    return ProjectPtr();
  }

  if (!task_errors.isEmpty()) {
    const QString errors = task_errors.join(QStringLiteral("\n\n"));
    // At start-up nobody is asked to accept a project without its faulty tasks, so it is not
    // opened at all and the errors go to the output.
    if (!interactive) {
      emitMessageOutput(
          MessageLevel::Warning,
          windowTr("Cannot load project \"%1\": The project's tasks contain errors:\n\n%2")
              .arg(project->getName(), errors));
      processPendingEvents();
      return ProjectPtr();
    }
    if (modalQuestions().warning(
            parent, windowTr("Incomplete Project Loaded"),
            windowTr(
                "The tasks of the project \"%1\" contain errors:\n\n%2\n\nIf you continue, these "
                "tasks are skipped and the project is opened read-only, so that you may save it "
                "to another destination.")
                .arg(project->getName(), errors),
            QMessageBox::Ignore | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ignore)
      return ProjectPtr();
  }

  emitMessageOutput(MessageLevel::Info, windowTr("Project \"%1\" loaded.").arg(project->getName()));
  processPendingEvents();
  // The project enters the list before its session is loaded and before it may become active. A
  // load without interaction leaves the active project alone; loadStartupProjects chooses it after
  // all files are read.
  project_list_->add(project);
  project->setWindowInterface(host_ != nullptr ? host_->projectWindowInterface() : nullptr);
  project->loadSession();
  if (interactive)
    project_list_->setActiveProject(project);
  return project;
}

// Returns an empty text on success, otherwise the error to show. An empty new_file saves to the
// project's own file. The session is written after a successful save only, and the progress bar is
// stopped on success and failure alike.
QString ProjectController::saveProjectFile(const ProjectPtr& project, const QString& new_file,
                                           bool lock, bool fail_without_lock, bool save_session) {
  if (!PELZO_SOFT_ASSERT(project))
    return windowTr("Internal error: No project given.");
  OverrideCursorGuard wait;
  publishBusy(true);
  processPendingEvents();
  const QString error = new_file.isEmpty() ? project->save(lock, fail_without_lock)
                                           : project->saveToFile(new_file, lock, fail_without_lock);
  if (error.isEmpty() && save_session)
    project->saveSession();
  publishBusy(false);
  processPendingEvents();
  return error;
}

// The result tells whether the caller may go on: true also for a null or unmodified project, where
// nothing had to be written, and false when a needed save failed.
bool ProjectController::saveProjectIfModified(const ProjectPtr& project, bool auto_save) {
  if (!project || !project->isModified())
    return true;
  if (!PELZO_SOFT_ASSERT(!project->getProjectFile().isEmpty()))
    return false;
  // The own file is written even when another instance holds the lock.
  const QString error = saveProjectFile(project, QString(), true, false, true);
  if (error.isEmpty()) {
    emitMessageOutput(MessageLevel::Info, (auto_save ? windowTr("Project \"%1\" auto-saved.")
                                                     : windowTr("Project \"%1\" saved."))
                                              .arg(project->getName()));
    return true;
  }
  // An auto-save reports its failure in the output, since a message box would interrupt the user
  // and could return at every tick of the timer.
  if (auto_save)
    emitMessageOutput(MessageLevel::Info,
                      windowTr("Cannot save project \"%1\": %2").arg(project->getName(), error));
  else
    modalQuestions().critical(parentWidget(), windowTr("Cannot Save Project"), error,
                              QMessageBox::Ok);
  return false;
}

// Returns false when the user cancels or the save fails, and the project then stays open. The quit
// passes no_prompt, because confirmQuit has asked about unsaved changes by then.
bool ProjectController::closeProject(const ProjectPtr& project, bool no_prompt) {
  if (!PELZO_SOFT_ASSERT(project))
    return false;
  bool save_session = true;
  if (no_prompt) {
    // A modified project keeps the session of its last save.
    save_session = !project->isModified();
  } else {
    const ProjectPtr active = project_list_->activeProject();
    if (active && active->isModified()) {
      const QMessageBox::StandardButton answer = modalQuestions().warning(
          parentWidget(), windowTr("Unsaved Data"),
          windowTr("This project was modified since last save.\nWhat do you want to do?"),
          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
      if (answer == QMessageBox::Save) {
        if (!saveProjectIfModified(active, false))
          return false;
        save_session = false;  // written with the project
      } else if (answer == QMessageBox::Discard) {
        save_session = false;
      } else {
        return false;
      }
    }
  }
  // The active project is cleared before the removal, so that the list does not name a project as
  // active that it no longer holds.
  if (project_list_->activeProject() == project)
    project_list_->setActiveProject(ProjectPtr());
  if (save_session)
    project->saveSession();
  // The tasks are told while their project is still in the list and alive.
  for (const TaskBasePtr& task : project->getTasks()) task->aboutToClose();
  project_list_->remove(project);
  return true;
}

void ProjectController::closeActiveProject() {
  const ProjectPtr project = activeProject(false);
  if (project)
    closeProject(project, false);
}

bool ProjectController::saveProjectAs(const ProjectPtr& project) {
  if (!project)
    return false;
  // Projects live in a folder of their own: the proposal is the folder that holds it.
  const QString folder =
      QFileInfo(QFileInfo(project->getProjectFile()).absolutePath()).absolutePath();
  // For the file /work/demo/demo.abc the inner absolutePath gives /work/demo and the outer one
  // /work. The dialog starts there, so a copy with its own directory lands beside the old one and
  // not inside it.
  NewProjectDialog dialog(NewProjectDialog::SaveProjectAs, project, project->getName(), folder,
                          parentWidget());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // mkpath creates missing parents too and also succeeds when the directory already exists, so an
  // existing folder is no error here.
  if (dialog.getCreateDirectory() && !QDir().mkpath(dialog.getProjectDir())) {
    modalQuestions().critical(parentWidget(), windowTr("Cannot Save Project"),
                              QCoreApplication::translate("", "Cannot create project directory."),
                              QMessageBox::Ok);
    return false;
  }
  if (dialog.getProjectName() != project->getName())
    project->setName(dialog.getProjectName());
  const QString file = dialog.getProjectDir() + QLatin1Char('/') + project->getName() +
                       QLatin1Char('.') + project->getProjectType().file_extension_;
  // The first attempt asks for the lock and fails without it. If the user insists, the second one
  // turns both lock flags off and does not write the session either.
  QString error = saveProjectFile(project, file, true, true, true);
  if (!error.isEmpty() && project->isLockFailed()) {
    if (modalQuestions().warning(parentWidget(), windowTr("Project Already Open"),
                                 windowTr("This project seems to be already open by another "
                                          "program instance.\nDo you want to save it anyway (not "
                                          "recommended)?"),
                                 QMessageBox::Save | QMessageBox::Cancel,
                                 QMessageBox::Cancel) != QMessageBox::Save)
      return false;
    error = saveProjectFile(project, file, false, false, false);
  }
  if (!error.isEmpty()) {
    modalQuestions().critical(parentWidget(), windowTr("Cannot Save Project"), error,
                              QMessageBox::Ok);
    return false;
  }
  emitMessageOutput(MessageLevel::Info, windowTr("Project \"%1\" saved.").arg(project->getName()));
  if (host_ != nullptr)
    host_->addRecentProject(project->getName(), project->getProjectFile());
  return true;
}

// --- Project commands ------------------------------------------------------------------

void ProjectController::newProject() {
  if (host_ != nullptr)
    host_->setCurrentProjectToolTab(1);
  QSet<QString> names;
  for (const ProjectPtr& open : project_list_->projects()) names.insert(open->getName());
  QString name;
  // The first pass runs because name is still empty. With "Untitled 1" and "Untitled 3" open, n =
  // 1 gives a taken name and n = 2 a free one, so "Untitled 2" is proposed. Only the names of open
  // projects count, not files on disk.
  for (int n = 1; name.isEmpty() || names.contains(name); ++n)
    name = windowTr("Untitled") + QStringLiteral(" %1").arg(n);

  NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), name, QString(),
                          parentWidget());
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString directory = dialog.getProjectDir();
  if (dialog.getCreateDirectory() && !QDir().mkpath(directory)) {
    modalQuestions().critical(parentWidget(), windowTr("Cannot Create Project"),
                              windowTr("Cannot create project directory."), QMessageBox::Ok);
    return;
  }
  ProjectPtr project = Project::createEmpty(ProjectType::get(dialog.getProjectTypeId()));
  project->setName(dialog.getProjectName());
  if (!dialog.getTaskTypeId().isEmpty()) {
    // This pointer ends with its block, so it does not keep the task alive when the project is
    // released below.
    const TaskBasePtr task = TaskBase::create(dialog.getTaskTypeId(), project.data());
    if (PELZO_SOFT_ASSERT(task)) {
      task->setName(dialog.getTaskName());
      project->addTask(task);
    }
  }
  const QString file = directory + QLatin1Char('/') + project->getName() + QLatin1Char('.') +
                       project->getProjectType().file_extension_;
  // No session is written, as this object is about to be replaced by the one read from the file.
  // On an error the function returns before the project list has been touched.
  const QString error = saveProjectFile(project, file, true, true, false);
  if (!error.isEmpty()) {
    modalQuestions().critical(parentWidget(), windowTr("Cannot Create Project"), error,
                              QMessageBox::Ok);
    return;
  }
  // What the user works on is the project read back from its file; this one goes, and its
  // lock with it.
  project.reset();
  // The interactive load also makes the project active, so its first task can be selected right
  // after.
  const ProjectPtr opened = loadProject(file, true);
  if (!PELZO_SOFT_ASSERT(opened))
    return;
  const QList<TaskBasePtr> tasks = opened->getTasks();
  if (!tasks.isEmpty())
    project_list_->setActiveTask(tasks.first());
  if (host_ != nullptr)
    host_->addRecentProject(opened->getName(), opened->getProjectFile());
}

void ProjectController::openProject() {
  if (host_ != nullptr)
    host_->setCurrentProjectToolTab(1);
  // Starts in the folder of the last chosen file, or in the user's documents when none has been
  // stored yet.
  const QString start =
      AppSettings::valueExists(QString::fromLatin1(kOpenSavePathKey))
          ? AppSettings::getValue(QString::fromLatin1(kOpenSavePathKey)).toString()
          : QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  QStringList patterns;
  for (const ProjectType& type : ProjectType::getAll(true, false))
    patterns << QStringLiteral("*.") + type.file_extension_;
  // With the extensions "abc" and "xyz" the result reads "<application> Projects (*.abc
  // *.xyz);;All Files (*)". The two semicolons separate the entries of the file dialog.
  const QString filter = QStringLiteral("%1 (%2)").arg(
                             windowTr("%1 Projects").arg(QCoreApplication::applicationName()),
                             patterns.join(QLatin1Char(' '))) +
                         QStringLiteral(";;") + QStringLiteral("%1 (*)").arg(windowTr("All Files"));
  // The part before the first separator, here the entry for projects, is the one preselected.
  QString selected = filter.section(QStringLiteral(";;"), 0, 0);
  const QString file = modalQuestions().getOpenFileName(
      parentWidget(), windowTr("Open Project"), start, filter, &selected, QFileDialog::Options());
  if (file.isEmpty())
    return;
  // Remembered before the load, so the folder is kept even if the chosen file turns out not to
  // open.
  AppSettings::setValue(QString::fromLatin1(kOpenSavePathKey), QFileInfo(file).absolutePath());
  const ProjectPtr project = loadProject(file, true);
  if (project && host_ != nullptr)
    host_->addRecentProject(project->getName(), project->getProjectFile());
}

void ProjectController::openRecentProject(const QString& file) {
  // Adding the project again after each successful load lets the host update its entry; a failed
  // load leaves the recent projects as they are.
  const ProjectPtr project = loadProject(file, true);
  if (project && host_ != nullptr)
    host_->addRecentProject(project->getName(), project->getProjectFile());
}

void ProjectController::saveActiveProject() {
  const ProjectPtr project = activeProject(false);
  if (project)
    saveProjectIfModified(project, false);
}

void ProjectController::saveActiveProjectAs() {
  const ProjectPtr project = activeProject(false);
  if (project)
    saveProjectAs(project);
}

void ProjectController::saveAllProjects() {
  const QList<ProjectPtr> projects = project_list_->projects();
  // The result is not looked at: a project that cannot be saved gets its own message and the
  // remaining ones are still tried.
  for (const ProjectPtr& project : projects) saveProjectIfModified(project, false);
}

void ProjectController::renameActiveProject() {
  const ProjectPtr project = activeProject(true);
  if (!project)
    return;
  const QString old_name = project->getName();
  const QString name = RenameDialog::askForName(parentWidget(), windowTr("Rename Project"),
                                                old_name, NewProjectDialog::projectNamePattern());
  // An empty result stands for a cancelled dialog, which cannot be mistaken for a name since the
  // pattern asks for at least one character.
  if (name.isEmpty() || name == old_name)
    return;
  // Kept from before the save, because the clean-up at the end needs the old path to remove the
  // file, its backup and the recent entry.
  const QString old_file = project->getProjectFile();
  logInfo(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Old project file: ") +
          old_file);
  project->setName(name);
  const QString new_file = QFileInfo(old_file).absolutePath() + QLatin1Char('/') + name +
                           QLatin1Char('.') + project->getProjectType().file_extension_;
  if (new_file == old_file)
    return;
  // A file of another project under the new name is never written over (and then removed
  // with the old name's backup); where both names reach one file the rename goes on.
  // A read-only project lacks the tasks that did not load; its own file, which the rename
  // removes, is their only copy.
  if (project->isReadOnly()) {
    modalQuestions().critical(parentWidget(), windowTr("Cannot Rename Project"),
                              windowTr("The project was opened in read-only mode. You may save "
                                       "it to another destination."),
                              QMessageBox::Ok);
    return;
  }
  if (QFileInfo::exists(new_file) && !sameFile(old_file, new_file)) {
    modalQuestions().critical(parentWidget(), windowTr("Cannot Rename Project"),
                              windowTr("A file with the new name already exists in the project "
                                       "directory."),
                              QMessageBox::Ok);
    return;
  }

  // The new file is written before the old one is removed. Where the names belong to different
  // files, a failed or cancelled save therefore returns with the old file still in place.
  QString error = saveProjectFile(project, new_file, true, true, true);
  if (!error.isEmpty() && project->isLockFailed()) {
    if (modalQuestions().warning(
            parentWidget(), windowTr("Project Already Open"),
            windowTr("This project seems to be already open by another program "
                     "instance.\nDo you want to save it anyway (not recommended)?"),
            QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Save)
      return;
    error = saveProjectFile(project, new_file, false, false, false);
  }
  if (!error.isEmpty()) {
    modalQuestions().critical(parentWidget(), windowTr("Cannot Rename Project"), error,
                              QMessageBox::Ok);
    return;
  }

  // Where both names reach one file the old one is the file just written.
  if (!sameFile(old_file, new_file) && !QFile::remove(old_file))
    modalQuestions().critical(
        parentWidget(), windowTr("Cannot Remove Some Files"),
        windowTr("Cannot remove the old project file, remove it manually from "
                 "the project directory."),
        QMessageBox::Ok);
  // The backups are compared separately, since they are files of their own. Without a backup
  // sameFile gives false and the removal simply fails, which is why its result is not checked.
  if (!sameFile(backupFile(old_file), backupFile(new_file)))
    QFile::remove(backupFile(old_file));
  if (host_ != nullptr) {
    host_->removeRecentProject(old_file);
    host_->addRecentProject(name, project->getProjectFile());
  }
}

void ProjectController::setupPropertiesDialog(QDialog* dialog, const ProjectPtr& project) {
  // The form holds pointers to the dialog's widgets and is no child of it, so it is deleted when
  // the dialog is destroyed.
  auto* form = new Ui::ProjectPropertiesDialog();
  form->setupUi(dialog);
  QObject::connect(dialog, &QObject::destroyed, [form] { delete form; });
  // The factor is relative to 96 dpi and does not fall below 1: 144 dpi gives 1.5, while 72 dpi is
  // raised to 96 and gives 1.0.
  scaleWidgetSizes(dialog, std::max(dialog->logicalDpiX(), 96) / 96.0);
  form->project_name_lineedit->setText(project->getName());
  form->project_location_lineedit->setText(QDir::toNativeSeparators(project->getProjectFile()));
  // A label without a buddy shows an ampersand as it is; doubled it would show twice.
  form->project_type_label->setText(project->getProjectType().long_name_);
  setButtonIcon(form->open_project_location_button, QStringLiteral("view-list-details"));
  const QString directory = QFileInfo(project->getProjectFile()).absolutePath();
  // The lambda holds a copy of the path, because it runs after this function has returned. The
  // dialog as context ends the connection with it.
  QObject::connect(form->open_project_location_button, &QPushButton::clicked, dialog,
                   [directory] { openDirectory(directory); });
  // Asks for less than the dialog can take, so that it ends up at its minimum size.
  dialog->resize(1, 1);
}

void ProjectController::showActiveProjectProperties() {
  const ProjectPtr project = activeProject(true);
  if (!project)
    return;
  QDialog dialog(parentWidget());
  setupPropertiesDialog(&dialog, project);
  dialog.exec();
}

void ProjectController::openDirectory(const QString& directory) {
  // Tested first, so that a missing directory gets a message of its own and is not reported as a
  // failure of the file manager.
  if (!QDir(directory).exists()) {
    emitMessageOutput(MessageLevel::Warning,
                      windowTr("Directory \"%1\" doesn't exist.").arg(directory));
    return;
  }
  if (!modalQuestions().openUrl(QUrl::fromLocalFile(directory)))
    emitMessageOutput(MessageLevel::Warning, windowTr("Cannot open file manager."));
}

void ProjectController::openActiveProjectDirectory() {
  const ProjectPtr project = activeProject(true);
  if (project)
    openDirectory(QFileInfo(project->getProjectFile()).absolutePath());
}

void ProjectController::calculateAllActiveProjectTasks() {
  const ProjectPtr project = activeProject(true);
  if (!project || project->getTasks().isEmpty())
    return;
  // Set to -1, one before the first index, so that the run does not go on from where an earlier
  // one left the index.
  project->setCurrentTaskIndex(-1);
  project->executeNextTask(true);
}

// --- Task commands ---------------------------------------------------------------------

void ProjectController::newTask(const QString& task_type) {
  const ProjectPtr project = activeProject(true);
  if (!project)
    return;
  logDump(QStringLiteral("Creating new task of type ") + task_type + QLatin1Char('.'));
  const TaskBasePtr task = TaskBase::create(task_type, project.data());
  if (!PELZO_SOFT_ASSERT(task))
    return;
  QSet<QString> taken;
  // The names are collected before the new task is added, so its own name does not count as taken.
  for (const TaskBasePtr& other : project->getTasks()) taken.insert(other->getName());
  const QString proposed =
      task->getName().isEmpty() ? task->getTypeDisplayName(false, false) : task->getName();
  // A task without a name of its own is named after its type; makeUniqueName then settles a clash
  // with the names already in the project.
  task->setName(makeUniqueName(proposed, taken));
  project->addTask(task);
  // Marks the project modified, so that closing, quitting and auto-save see the new task as an
  // unsaved change.
  project->setNonRevertablyModified(true);
  // Comes last, when the task already belongs to the project.
  project_list_->setActiveTask(task);
}

void ProjectController::renameActiveTask() {
  const ProjectPtr project = activeProject(true);
  // The new name is not asked for here: the host starts the renaming of the active task in its own
  // view.
  if (project && host_ != nullptr)
    host_->startRenamingTask(project->getActiveTask());
}

void ProjectController::deleteActiveTask() {
  const ProjectPtr project = activeProject(false);
  // Without a project or an active task the command does nothing, and no assertion is raised.
  const TaskBasePtr task = project ? project->getActiveTask() : TaskBasePtr();
  if (!task)
    return;
  if (modalQuestions().question(parentWidget(), windowTr("Delete Task"),
                                windowTr("Do you really want to delete this task?"),
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::NoButton) != QMessageBox::Yes)
    return;
  // The selection is cleared first, so that the task is no longer the active one when it is marked
  // as removed. The local pointer keeps it alive until the end of the function.
  project_list_->setActiveTask(TaskBasePtr());
  project->markTaskRemoved(task);
  project->setNonRevertablyModified(true);
}

void ProjectController::openActiveTaskDirectory() {
  const ProjectPtr project = activeProject(true);
  if (!project)
    return;
  const TaskBasePtr task = project->getActiveTask();
  if (PELZO_SOFT_ASSERT(task))
    openDirectory(task->getTaskDir());
}

// --- Start-up, forwarded files, auto-save, quit ----------------------------------------

void ProjectController::loadStartupProjects(const QStringList& arguments, bool first_instance) {
  ProjectPtr last_active;
  if (first_instance) {
    const QStringList stored =
        AppSettings::valueExists(QString::fromLatin1(kOpenProjectsKey))
            ? AppSettings::getValue(QString::fromLatin1(kOpenProjectsKey)).toStringList()
            : QStringList();
    // Loaded without interaction: a file that is locked or has faulty tasks is left out, and no
    // message box holds up the start.
    for (const QString& file : stored) loadProject(file, false);
    const QString active =
        AppSettings::valueExists(QString::fromLatin1(kActiveProjectKey))
            ? AppSettings::getValue(QString::fromLatin1(kActiveProjectKey)).toString()
            : QString();
    // Looked up among the projects that did load, so the pointer is null when the last active
    // project could not be opened.
    last_active = project_list_->getProjectByFile(active);
  }
  // The first argument is the program itself and is skipped; others without a project extension,
  // such as options, are ignored. Each interactive load activates its project, so with no earlier
  // active project the last one loaded stays active.
  for (const QString& argument : arguments.mid(1))
    if (isProjectFileName(argument))
      loadProject(argument, true);
  // The project active at the last quit wins over those of the command line.
  if (last_active)
    project_list_->setActiveProject(last_active);
}

QStringList ProjectController::splitForwardedArguments(const QString& message) {
  QStringList arguments;
  QString current;
  for (int i = 0; i < message.size(); ++i) {
    const QChar c = message.at(i);
    // Tested ahead of the separator: of a backslash and three blanks the first blank belongs to
    // the argument and the other two end it.
    if (c == QLatin1Char('\\') && i + 1 < message.size() && message.at(i + 1) == QLatin1Char(' ')) {
      current += QLatin1Char(' ');
      ++i;
    } else if (c == QLatin1Char(' ') && i + 1 < message.size() &&
               message.at(i + 1) == QLatin1Char(' ')) {
      arguments << current;
      current.clear();
      ++i;
    } else {
      current += c;
    }
  }
  // The last argument has no separator after it. An empty message therefore gives a list with one
  // empty text, not an empty list.
  arguments << current;
  return arguments;
}

void ProjectController::onApplicationMessage(const QString& message) {
  // A ping neither opens files nor brings the window to the front.
  if (message == QLatin1String("ping"))
    return;
  for (const QString& argument : splitForwardedArguments(message))
    if (isProjectFileName(argument))
      loadProject(argument, true);
  // Emitted also when the message named no project file, so that a second start of the program
  // brings up the running window.
  emit windowActivationRequested();
}

// Limits the period to between 1 and 360 minutes: 0, the value of a missing setting, gives 60000
// ms and 500 gives 21600000 ms, which still fits an int.
int ProjectController::autoSavePeriodMs(int minutes) {
  return std::min(std::max(minutes, 1), 360) * 60000;
}

void ProjectController::applyAutoSaveSettings() {
  // The property on the timer records that it is connected. Without it, each change of the
  // settings would add a connection and one tick would save several times.
  if (!auto_save_timer_.property("connected").toBool()) {
    connect(&auto_save_timer_, &QTimer::timeout, this, &ProjectController::autoSaveModifiedProjects,
            Qt::QueuedConnection);
    auto_save_timer_.setProperty("connected", true);
  }
  const QString enabled_key = QString::fromLatin1(kAutoSaveKey);
  const bool enabled =
      AppSettings::valueExists(enabled_key) && AppSettings::getValue(enabled_key).toBool();
  const int period =
      autoSavePeriodMs(AppSettings::getIntValue(QString::fromLatin1(kAutoSavePeriodKey), 0));
  // The timer is touched only when its state or period differs; starting it again at every call
  // would push the next auto-save back each time.
  if (enabled != auto_save_timer_.isActive() ||
      (enabled && auto_save_timer_.interval() != period)) {
    auto_save_timer_.stop();
    if (enabled)
      auto_save_timer_.start(period);
  }
}

void ProjectController::autoSaveModifiedProjects() {
  // While the host is waiting this tick is passed over, and the next one tries again.
  if (host_ != nullptr && host_->isWaiting())
    return;
  // A failed save does not stop the loop, and a project that is still modified comes up again at
  // the next tick.
  for (const ProjectPtr& project : project_list_->getModifiedProjects())
    saveProjectIfModified(project, true);
}

bool ProjectController::confirmQuit() {
  const QList<ProjectPtr> modified = project_list_->getModifiedProjects();
  if (modified.isEmpty())
    return true;
  QString text = windowTr("The following projects are unsaved:");
  for (const ProjectPtr& project : modified) text += QStringLiteral("\n\t") + project->getName();
  const QMessageBox::StandardButton answer = modalQuestions().warning(
      parentWidget(), windowTr("Unsaved Data"), text,
      QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::SaveAll);
  // The first project that cannot be saved ends the loop and stops the quit; those saved before it
  // stay saved, and no project has been closed yet.
  if (answer == QMessageBox::SaveAll) {
    for (const ProjectPtr& project : modified)
      if (!saveProjectIfModified(project, false))
        return false;
    return true;
  }
  // Cancel, or closing the question, stops the quit. Discard lets it go on without writing, and
  // closeProject then leaves the stored sessions of the modified projects alone.
  return answer == QMessageBox::Discard;
}

void ProjectController::closeAllProjectsForQuit() {
  // Read and stored before the loop, because closeProject clears the active project when its turn
  // comes.
  const ProjectPtr active = project_list_->activeProject();
  AppSettings::setValue(QString::fromLatin1(kActiveProjectKey),
                        active ? active->getProjectFile() : QString());
  QStringList files;
  // The loop runs over a list of its own, since closeProject takes projects out of the shared one
  // meanwhile.
  const QList<ProjectPtr> projects = project_list_->projects();
  for (const ProjectPtr& project : projects) {
    files << project->getProjectFile();
    closeProject(project, true);
  }
  // The files are kept in the order of the list, and loadStartupProjects opens them in that order.
  // With no project open an empty list replaces the earlier one.
  AppSettings::setValue(QString::fromLatin1(kOpenProjectsKey), files);
}
