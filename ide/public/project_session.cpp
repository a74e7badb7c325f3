// The session file of Project: the active task, the project's tree node and
// each task's view state, in "session.orim" beside the project file.
#include "ide/public/ide_window_interface.h"
#include "ide/public/project.h"
#include "ide/public/project_property_base.h"
#include "ide/public/project_xml_file_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/unique_names.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using ProjectXmlFile::isVersion1;
using ProjectXmlFile::processPendingEvents;
using ProjectXmlFile::readerPosition;

namespace {

// 100 * 1024 * 1024 = 104857600 bytes. loadSession hands this bound to readBounded, so a larger
// file is refused before it is parsed.
constexpr qint64 kMaxSessionFileSize = 100LL * 1024 * 1024;

// Ids are read in base 16, so "1f" gives 31. Empty or malformed text and values beyond 64 bits
// give 0, which newTaskId never hands out.
quint64 parseHexId(const QStringRef& text) {
  bool ok = false;
  const quint64 id = text.toULongLong(&ok, 16);
  return ok ? id : 0;
}

}  // namespace

// For "/work/a/board.siproj" this is "/work/a/session.orim". Projects in one directory share that
// path, and the name check in loadSession refuses a session written under another project name.
QString Project::getSessionFile() const {
  return QFileInfo(project_file_).absolutePath() + QStringLiteral("/session.orim");
}

// Builds the whole document in memory before the target is opened, so tasks and properties never
// write to the disk file directly. Returns an empty string on success, otherwise the translated
// reason.
QString Project::saveSession() {
  PELZO_SOFT_ASSERT(getGuiMode());
  logInfo("Saving session for project \"" + name_ + "\".");
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  ProjectXmlFile::writeStart(xml, QStringLiteral("PelzoProjectSession"),
                             QStringLiteral("PELZO project session file"));
  xml.writeStartElement(QStringLiteral("projectSession"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("name"), name_);
  // loadSession finds the active task by id, and 0 is also what parseHexId returns for an empty
  // attribute. The task therefore needs a nonzero id before it is written.
  if (active_task_ && active_task_->getId() == 0)
    active_task_->setId(TaskBase::newTaskId());
  xml.writeAttribute(QStringLiteral("activeTask"),
                     active_task_ ? formatInstanceId(active_task_->getId()) : QString());
  // Without a window there is no tree node to ask about.
  const bool expanded = window_ != nullptr && window_->getProjectNodeExpanded(project_file_);
  xml.writeAttribute(QStringLiteral("treeNodeExpanded"),
                     expanded ? QStringLiteral("true") : QStringLiteral("false"));
  // Timers and queued slots can run between two tasks, so they must not change tasks_ during this
  // loop. User input stays queued until later.
  for (const TaskBasePtr& task : tasks_) {
    processPendingEvents();
    task->saveSession(xml);
  }
  for (auto it = properties_.cbegin(); it != properties_.cend(); ++it) {
    processPendingEvents();
    it.value()->saveSession(xml);
  }
  // This closes projectSession only if each saveSession call above has closed the elements it
  // opened.
  xml.writeEndElement();
  xml.writeEndDocument();

  QSaveFile file(getSessionFile());
  // Where no temporary file can be created beside the target, QSaveFile then writes into the
  // target itself instead of failing to open.
  file.setDirectWriteFallback(true);
  // Unbuffered: a short write (file size limit, full disk) shows at once,
  // before anything is renamed over the target.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return tr("Cannot save project session file: ") + file.errorString();
  const QString error = ProjectXmlFile::writeAndCommit(file, bytes);
  if (!error.isEmpty())
    return tr("Cannot save project session file: ") + error;
  return QString();
}

// The tasks get their GUI before the first check, so they are set up even when an error text comes
// back. The active task is set only on full success.
QString Project::loadSession() {
  PELZO_SOFT_ASSERT(getGuiMode());
  for (const TaskBasePtr& task : tasks_) task->setupGui(window_);
  if (project_file_.isEmpty())
    return tr("Cannot load project session file: ") + tr("No project loaded.");
  logInfo("Loading session for project \"" + name_ + "\".");
  const QString path = getSessionFile();
  // A missing file gets its own message here, since readBounded expects the file to exist.
  const QFileInfo info(path);
  if (!info.exists())
    return tr("The specified file doesn't exist.");
  QByteArray bytes;
  const QString read_error = ProjectXmlFile::readBounded(
      path, kMaxSessionFileSize,
      {tr("The specified file exceeds the maximum allowed size."),
       tr("Cannot open project session file: "), tr("Cannot read project session file: ")},
      bytes);
  if (!read_error.isEmpty())
    return read_error;

  QXmlStreamReader xml(bytes);
  const QString dtd = ProjectXmlFile::readDtdName(xml);
  if (dtd != QLatin1String("PelzoProjectSession")) {
    logWarning(
        "While loading project session file: DTD mismatch, expecting \"PelzoProjectSession\", "
        "found \"" +
        dtd + "\".");
    // Raising the error in the reader skips the parsing below and leads to the common error exit
    // near the end.
    xml.raiseError(tr("The specified file is not a project session file."));
  }
  // Kept aside until the whole file has been read. Tree state and task sessions applied before a
  // later error are not rolled back.
  TaskBasePtr active;
  const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
  if (!xml.hasError() && xml.readNextStartElement()) {
    processPendingEvents();
    if (xml.name() != QLatin1String("projectSession") ||
        !isVersion1(xml.attributes().value(QStringLiteral("version")))) {
      xml.raiseError(tr("The file is not a %1 project session version 1.0 file.")
                         .arg(QCoreApplication::applicationName()));
    } else {
      const QString name = xml.attributes().value(QStringLiteral("name")).toString();
      // Leaves before the tree node, any task session or the active task is touched. The text goes
      // back to the caller without the usual "Cannot load" prefix.
      if (name != name_) {
        const QString text =
            tr("Project name in session file (%1) differs from actual project name (%2).")
                .arg(name, name_);
        logDump(prefix + text);
        return text;
      }
      // With an empty or unknown id no task matches, active stays null, and setActiveTask receives
      // null at the end.
      const quint64 active_id = parseHexId(xml.attributes().value(QStringLiteral("activeTask")));
      for (const TaskBasePtr& task : tasks_) {
        if (task->getId() == active_id) {
          active = task;
          break;
        }
      }
      // Only the exact text "false" collapses the node. A missing attribute counts as expanded.
      if (window_ != nullptr)
        window_->setProjectNodeExpanded(
            project_file_,
            xml.attributes().value(QStringLiteral("treeNodeExpanded")) != QLatin1String("false"));
      // Each pass must consume its element completely, by skipCurrentElement or by the task's
      // loadSession. Children left unread would be taken for siblings, and the next closing tag
      // would end the loop early.
      while (xml.readNextStartElement()) {
        processPendingEvents();
        if (xml.name() == QLatin1String("taskSession")) {
          const quint64 id = parseHexId(xml.attributes().value(QStringLiteral("taskId")));
          logDump(prefix + "taskSession element encountered, id: " + formatInstanceId(id) + ".");
          TaskBasePtr task;
          for (const TaskBasePtr& candidate : tasks_) {
            if (candidate->getId() == id) {
              task = candidate;
              break;
            }
          }
          // A session entry without a matching task costs only a warning. The entries after it
          // still load.
          if (!task) {
            logWarning("While loading project session file: taskSession with unknown id \"" +
                       formatInstanceId(id) + "\" encountered" + readerPosition(xml));
            xml.skipCurrentElement();
          } else if (task->loadSession(xml)) {
            logDump(prefix + "Loaded taskSession session for task \"" + task->getName() + "\".");
          }
        } else {
          logWarning("While loading project session file: Unknown element \"" +
                     xml.name().toString() + "\" encountered" + readerPosition(xml));
          xml.skipCurrentElement();
        }
      }
    }
  }
  // The loop above ends both at the closing tag and on a reader error, and this check tells the
  // two apart. It also catches errors raised on the reader by a task's loadSession.
  if (xml.hasError()) {
    logWarning("Cannot load project session file: " + xml.errorString() + readerPosition(xml));
    return tr("Cannot load project session file: ") + xml.errorString();
  }
  setActiveTask(active);
  return QString();
}

// Reads no session file: tasks get only their setup without a window, and the result is always
// empty.
QString Project::loadSessionNoGui() {
  PELZO_SOFT_ASSERT(!getGuiMode());
  for (const TaskBasePtr& task : tasks_) task->setupNoGui();
  return QString();
}
