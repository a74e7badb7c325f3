#pragma once
// The base of every task of a project, the task-type registry and the
// creation of tasks from a type name or a project file's "task" element.
//
// A task type registers a factory under its type name:
//
//   registerTaskType("delta_l", [] { return TaskBasePtr(new DeltaLTask()); });
//
// and implements the type description (TaskTypeInterface) and the task's
// part of the project and session files. Tasks are held by TaskBasePtr, an
// intrusive shared pointer that may travel in queued signals.

#include <QExplicitlySharedDataPointer>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSharedData>
#include <QSharedPointer>
#include <QString>

class IdeWindowInterface;
class Project;
class QUndoStack;
class QXmlStreamReader;
class QXmlStreamWriter;
class TaskBase;

using TaskBasePtr = QExplicitlySharedDataPointer<TaskBase>;

// What describes a task type and prepares a task for its surroundings.
class TaskTypeInterface {
 public:
  virtual ~TaskTypeInterface();

  // The registry key and the "type" attribute in project files.
  virtual QString getTaskType() const = 0;
  // Translated; (true, true) in lists, menus and sorting, (false, true) for
  // the default name of a first task, (false, false) for a new task's name.
  virtual QString getTypeDisplayName(bool plural, bool capitalised) const = 0;
  virtual QString getProjectTypeId() const = 0;
  virtual QIcon getTypeIcon() const = 0;
  virtual void setupNoGui() {}
  virtual void setupGui(IdeWindowInterface* window) { (void)window; }
  virtual void deactivate(TaskBasePtr next) { (void)next; }
  virtual void activate(TaskBasePtr previous) { (void)previous; }

 protected:
  // The owning project; null for prototypes and once the project is gone.
  QPointer<Project> project_;
  QString type_name_;
};

class TaskBase : public QObject, public QSharedData, public TaskTypeInterface {
  Q_OBJECT
 public:
  using Factory = TaskBasePtr (*)();

  TaskBase();
  ~TaskBase() override;

  // Adds a factory; a name registered already keeps its first factory.
  static void registerTaskType(const QString& type_name, Factory factory);
  // A new task with an id, set up (init, postInit) for `project` without
  // being added to it; null for an unknown type.
  static TaskBasePtr create(const QString& type_name, Project* project);
  // The task of the "task" element the reader stands on, read to its end
  // tag; null with `error` set for an unknown type or a failed load.
  static TaskBasePtr createFromXml(QXmlStreamReader& xml, Project* project, QString& error);
  // One prototype per registered type, ordered by display name.
  static QList<TaskBasePtr> createAllTasks();
  // The number of registered task types.
  static int getTaskTypeCount();
  // Forgets every task type: a test program starts each case from none with it.
  static void clearTaskTypes();
  // A new non-zero task id.
  static quint64 newTaskId();

  // The project directory, "/" and the id in 16 hex digits; empty without a
  // project or when a file takes that name. Nothing is created.
  QString getTaskDir() const;

  Project* getProject() const;
  void setProject(Project* project);
  quint64 getId() const { return id_; }
  void setId(quint64 id) { id_ = id; }
  const QString& getName() const { return name_; }
  // A new name marks the task modified.
  void setName(const QString& name);
  const QSharedPointer<QUndoStack>& getUndoStack() const { return undo_stack_; }
  bool isNonRevertablyModified() const { return non_revertably_modified_; }
  bool isMarkedRemoved() const { return marked_removed_; }
  void setMarkedRemoved(bool removed) { marked_removed_ = removed; }

  // True when the task records its changes on its undo stack.
  virtual bool hasUndoStack() const { return false; }
  // Before a save drops the task, which was marked removed.
  virtual void prepareRemoval() {}
  // Its project is being closed.
  virtual void aboutToClose() {}
  // After the factory, with type name and project set, before any load.
  virtual void init() {}
  // After creation or a successful load.
  virtual void postInit() {}
  // Starts the calculation: true when it goes on and reports
  // taskExecutionFinished later, false when it has finished already.
  virtual bool execute() = 0;
  // The whole "task" element: type, id and title attributes and the content.
  virtual void saveToXml(QXmlStreamWriter& xml) const = 0;
  // Reads the "task" element (id and name included) to its end tag; an
  // error text on failure.
  virtual QString loadFromXml(QXmlStreamReader& xml) = 0;
  // One "taskSession" element with taskId and the task's view state.
  virtual void saveSession(QXmlStreamWriter& xml) const = 0;
  // Reads the "taskSession" element to its end tag; true when applied.
  virtual bool loadSession(QXmlStreamReader& xml) = 0;
  // The project of this (active) task was saved.
  virtual void onProjectSaved() {}

 signals:
  void nonRevertablyModifiedChanged(bool modified);
  void taskExecutionFinished(bool all_ok);

 public slots:
  void setNonRevertablyModified(bool modified);
  void setNonRevertablyModified();

 private:
  quint64 id_ = 0;
  QString name_;
  QSharedPointer<QUndoStack> undo_stack_;
  bool non_revertably_modified_ = false;
  bool marked_removed_ = false;
};

Q_DECLARE_METATYPE(TaskBasePtr)

// Same as TaskBase::registerTaskType.
inline void registerTaskType(const QString& type_name, TaskBase::Factory factory) {
  TaskBase::registerTaskType(type_name, factory);
}
