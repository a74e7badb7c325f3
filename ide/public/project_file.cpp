// The project file of Project: its writer and reader, the backup copy made
// before a save and the lock on "project.lock".
#include "ide/public/project.h"

#include "ide/public/project_property_base.h"
#include "ide/public/project_xml_file_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "platform/qt_locked_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using ProjectXmlFile::isVersion1;
using ProjectXmlFile::processPendingEvents;
using ProjectXmlFile::readerPosition;

namespace {

// The error text in loadFromFile gives the limit as its own literal 100, so both have to change
// together.
constexpr qint64 kMaxProjectFileSize = 100LL * 1024 * 1024;

}  // namespace

QString Project::save(bool take_lock, bool lock_required) {
  if (project_file_.isEmpty())
    return tr("Cannot save project file: ") + tr("No project file set.");
  return saveToFile(project_file_, take_lock, lock_required);
}

// The order matters: refuse, lock, back up, drop marked tasks, write, and clear the modified flags
// only after the commit has succeeded, so that a failed write does not make the project look
// saved.
QString Project::saveToFile(const QString& path, bool take_lock, bool lock_required) {
  const bool same_file =
      QFileInfo(project_file_).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
  // A project becomes read-only when some of its tasks did not load; saving over the same file
  // would replace it with one that lacks them.
  if (read_only_ && same_file)
    return tr("Cannot save project file: ") +
           tr("The project was opened in read-only mode. You may save it to another "
              "destination.");
  // A refused lock stops the save only with lock_required; otherwise the save goes on and
  // lock_failed_ stays set.
  if (take_lock && !lock(path) && lock_required)
    return tr("Cannot save project file: ") + tr("Cannot obtain file lock.");

  // The previous non-empty content; an empty file leaves an older backup alone.
  const QFileInfo target(path);
  if (target.exists() && target.size() != 0) {
    const QString backup = path + QStringLiteral(".backup");
    // QFile::copy does not overwrite, so the older backup has to go first.
    QFile::remove(backup);
    QFile::copy(path, backup);
  }

  // Walks a copy, because removeTask takes entries out of tasks_. Marked tasks must be gone before
  // saveToUtf8, which writes everything left in the list, and prepareRemoval runs while the task
  // still has its project.
  const QList<TaskBasePtr> tasks = tasks_;
  for (const TaskBasePtr& task : tasks) {
    if (task->isMarkedRemoved()) {
      task->prepareRemoval();
      removeTask(task);
    }
  }

  // Written beside the target and renamed over it, so that a failed save
  // leaves the previous file whole.
  QSaveFile file(path);
  // Where the folder refuses a new file beside the target, QSaveFile then writes straight into the
  // target instead of failing to open.
  file.setDirectWriteFallback(true);
  // Unbuffered: a short write (file size limit, full disk) shows at once,
  // before anything is renamed over the target.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return tr("Cannot save project file: ") + file.errorString();
  const QString previous_file = project_file_;
  // Set before the content is built, so that getProjectFile already gives the destination while
  // the tasks write themselves; a failed write puts the old path back.
  project_file_ = path;
  const QString error = ProjectXmlFile::writeAndCommit(file, saveToUtf8());
  if (!error.isEmpty()) {
    project_file_ = previous_file;
    return tr("Cannot save project file: ") + error;
  }

  // Saving a project from /a to /b without taking a lock leaves lock_ on /a/project.lock, which is
  // released here; when lock() succeeded, it has already moved lock_ to /b and nothing is dropped.
  if (!same_file) {
    // A lock still held on the folder left behind is not this file's lock.
    if (lock_ && QFileInfo(QFileInfo(lock_->fileName()).absolutePath()).canonicalFilePath() !=
                     QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath())
      lock_.reset();
    emit projectFileLocationChanged(project_file_);
  }
  if (non_revertably_modified_) {
    non_revertably_modified_ = false;
    // May still send true, as the tasks are cleared only below: with an unsaved undo step in one
    // task, listeners get true here and the closing false after the loop.
    emit modifiedChanged(isModified());
  }
  for (const TaskBasePtr& task : tasks_) {
    task->setNonRevertablyModified(false);
    if (task->hasUndoStack())
      task->getUndoStack()->setClean();
  }
  emit modifiedChanged(false);
  if (active_task_)
    active_task_->onProjectSaved();
  // A read-only project gets this far only with another path, and that new file holds just the
  // tasks in memory, so later saves over it lose nothing more.
  read_only_ = false;
  return QString();
}

QByteArray Project::saveToUtf8() {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  // loadProjectFromUtf8 tests this document name, the project element and its version, so writer
  // and reader have to change together.
  ProjectXmlFile::writeStart(xml, QStringLiteral("PelzoProject"),
                             QStringLiteral("PELZO project file"));
  xml.writeStartElement(QStringLiteral("project"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("name"), name_);
  xml.writeAttribute(QStringLiteral("type"), project_type_.id_);
  for (const TaskBasePtr& task : tasks_) {
    if (gui_mode_)
      processPendingEvents();
    task->saveToXml(xml);
  }
  // A QHash has no fixed order, so the property elements may change places between saves.
  for (auto it = properties_.cbegin(); it != properties_.cend(); ++it) {
    if (gui_mode_)
      processPendingEvents();
    it.value()->saveToXml(xml);
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

QString Project::loadFromFile(const QString& path, bool take_lock, QStringList& failed_tasks) {
  logInfo("Loading project: \"" + path + "\".");
  const QFileInfo info(path);
  if (!info.exists())
    return tr("The specified file doesn't exist.");
  bool known_extension = false;
  // The dot is part of the match and case is ignored: for an extension "abc", "x.ABC" passes and
  // "xabc" does not.
  for (const ProjectType& type : ProjectType::getAll(false, true))
    known_extension = known_extension ||
                      path.endsWith(QLatin1Char('.') + type.file_extension_, Qt::CaseInsensitive);
  if (!known_extension)
    return tr("The specified file is not a %1 project file.")
        .arg(QCoreApplication::applicationName());
  QByteArray bytes;
  const QString read_error = ProjectXmlFile::readBounded(
      path, kMaxProjectFileSize,
      {tr("The specified file exceeds the maximum allowed size of %1 MiB.").arg(100),
       tr("Cannot open project file: "), tr("Cannot read project file: ")},
      bytes);
  if (!read_error.isEmpty())
    return read_error;
  if (take_lock && !lock(path))
    return tr("Cannot load project file: ") + tr("Cannot obtain file lock.");
  // Set only after the read and the lock succeeded, yet before parsing, so that it is in place
  // when createFromXml gets this project.
  project_file_ = path;
  return loadProjectFromUtf8(bytes, failed_tasks);
}

// Document errors are put into the reader with raiseError, which keeps the later steps from
// running, and the block near the end turns them into one failed load. A task that does not load
// is no such error: its text goes to failed_tasks and reading goes on.
QString Project::loadProjectFromUtf8(const QByteArray& bytes, QStringList& failed_tasks) {
  QXmlStreamReader xml(bytes);
  const QString dtd = ProjectXmlFile::readDtdName(xml);
  if (dtd != QLatin1String("PelzoProject")) {
    logWarning("While loading project file: DTD mismatch, expecting \"PelzoProject\", found \"" +
               dtd + "\".");
    xml.raiseError(tr("The specified file is not a project file."));
  }
  if (!xml.hasError() && xml.readNextStartElement()) {
    processPendingEvents();
    if (xml.name() != QLatin1String("project") ||
        !isVersion1(xml.attributes().value(QStringLiteral("version")))) {
      xml.raiseError(tr("The file is not a %1 project version 1.0 file.")
                         .arg(QCoreApplication::applicationName()));
    } else {
      setName(xml.attributes().value(QStringLiteral("name")).toString());
      const QString type = xml.attributes().value(QStringLiteral("type")).toString();
      project_type_ = ProjectType::get(type);
      // A false enabled_ ends the load before any task is created.
      if (!project_type_.enabled_) {
        logWarning("While loading project file: Project with unknown type \"" + type +
                   "\" encountered" + readerPosition(xml));
        xml.raiseError(tr("Project has unknown type."));
      }
    }
    const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
    while (!xml.hasError() && xml.readNextStartElement()) {
      processPendingEvents();
      if (xml.name() == QLatin1String("task")) {
        const QXmlStreamAttributes attributes = xml.attributes();
        logDump(prefix +
                "Task element encountered, type: " + attributes.value(QStringLiteral("type")) +
                ", id: " + attributes.value(QStringLiteral("id")) + ", title: \"" +
                attributes.value(QStringLiteral("title")) + "\".");
        QString error;
        // The loop relies on the reader standing at the end of the task element afterwards, even
        // on failure; otherwise the task's inner elements would be read as children of the
        // project.
        const TaskBasePtr task = TaskBase::createFromXml(xml, this, error);
        if (task)
          addTask(task);
        else
          failed_tasks.append(error);
      } else {
        logWarning("While loading project file: Unknown element \"" + xml.name().toString() +
                   "\" encountered" + readerPosition(xml));
        // Skips the whole subtree, so that nested elements are not taken for the project's own and
        // a file with extra elements still loads.
        xml.skipCurrentElement();
      }
    }
  }
  if (xml.hasError()) {
    logWarning("Cannot load project file: " + xml.errorString() + readerPosition(xml));
    // Tasks read before the error are dropped again. Their stacks are detached first, since a task
    // held elsewhere outlives the list. The name and type read so far stay.
    for (const TaskBasePtr& task : tasks_) detachUndoStack(task);
    tasks_.clear();
    active_task_.reset();
    return tr("Cannot load project: ") + xml.errorString();
  }
  // One failed task out of five is enough: four are loaded and the project is read-only. The whole
  // list is tested, so the caller must pass it in empty.
  if (!failed_tasks.isEmpty())
    read_only_ = true;
  return QString();
}

// The lock covers the folder, not one file: /a/one and /a/two both use /a/project.lock.
bool Project::lock(const QString& path) {
  const QString project_dir = QFileInfo(path).absolutePath();
  if (!PELZO_SOFT_ASSERT(!project_dir.isEmpty())) {
    lock_failed_ = true;
    return false;
  }
  const QString lock_file = project_dir + QStringLiteral("/project.lock");
  // Canonical paths resolve symbolic links, so a folder reached by another name counts as the one
  // already held and is not locked a second time.
  if (lock_) {
    if (QFileInfo(QFileInfo(lock_file).absolutePath()).canonicalFilePath() ==
        QFileInfo(QFileInfo(lock_->fileName()).absolutePath()).canonicalFilePath())
      return true;
  }
  // The previous lock goes only once the new one is held: a refused lock leaves the project
  // where it was, and it must stay locked there.
  auto next = std::make_unique<QtLockedFile>(lock_file);
  // A lock file that cannot be written (a read-only folder) is still locked
  // for reading: the lock needs no write access.
  if (!next->open(QIODevice::WriteOnly) && !next->open(QIODevice::ReadOnly)) {
    // If the lock file opens neither way, the project goes on without a lock; the object is kept,
    // so a later call for the same folder returns early.
    lock_ = std::move(next);
    return true;
  }
  // The false argument means do not wait: a lock held by another process is refused at once.
  if (!next->lock(QtLockedFile::WriteLock, false)) {
    lock_failed_ = true;
    return false;
  }
  lock_ = std::move(next);
  return true;
}
