// The session file of Project: the active task, the project's tree node and
// each task's view state, in "session.orim" beside the project file.
#include "ide/public/ide_window_interface.h"
#include "ide/public/project.h"
#include "ide/public/project_property_base.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/regular_file.h"
#include "libraries/support_widgets/unique_names.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

namespace {

constexpr qint64 kMaxSessionFileSize = 100LL * 1024 * 1024;

QString readerPosition(const QXmlStreamReader& xml) {
  return QStringLiteral(" (line %1, col %2).").arg(xml.lineNumber()).arg(xml.columnNumber());
}

void processPendingEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

quint64 parseHexId(const QStringRef& text) {
  bool ok = false;
  const quint64 id = text.toULongLong(&ok, 16);
  return ok ? id : 0;
}

}  // namespace

QString Project::getSessionFile() const {
  return QFileInfo(project_file_).absolutePath() + QStringLiteral("/session.orim");
}

QString Project::saveSession() {
  PELZO_SOFT_ASSERT(getGuiMode());
  logInfo("Saving session for project \"" + name_ + "\".");
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(-1);
  xml.writeStartDocument();
  xml.writeDTD(QStringLiteral("<!DOCTYPE PelzoProjectSession>"));
  xml.writeComment(QStringLiteral("PELZO project session file"));
  xml.writeStartElement(QStringLiteral("projectSession"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("name"), name_);
  if (active_task_ && active_task_->getId() == 0)
    active_task_->setId(TaskBase::newTaskId());
  xml.writeAttribute(QStringLiteral("activeTask"),
                     active_task_ ? formatInstanceId(active_task_->getId()) : QString());
  // Without a window there is no tree node to ask about.
  const bool expanded = window_ != nullptr && window_->getProjectNodeExpanded(project_file_);
  xml.writeAttribute(QStringLiteral("treeNodeExpanded"),
                     expanded ? QStringLiteral("true") : QStringLiteral("false"));
  for (const TaskBasePtr& task : tasks_) {
    processPendingEvents();
    task->saveSession(xml);
  }
  for (auto it = properties_.cbegin(); it != properties_.cend(); ++it) {
    processPendingEvents();
    it.value()->saveSession(xml);
  }
  xml.writeEndElement();
  xml.writeEndDocument();

  QSaveFile file(getSessionFile());
  file.setDirectWriteFallback(true);
  // Unbuffered: a short write (file size limit, full disk) shows at once,
  // before anything is renamed over the target.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return tr("Cannot save project session file: ") + file.errorString();
  const qint64 written = file.write(bytes);
  const int write_errno = errno;
  if (written != bytes.size() || !file.commit()) {
    const QString error = file.error() == QFileDevice::NoError || written != bytes.size()
                              ? QString::fromLocal8Bit(std::strerror(write_errno))
                              : file.errorString();
    file.cancelWriting();
    return tr("Cannot save project session file: ") + error;
  }
  return QString();
}

QString Project::loadSession() {
  PELZO_SOFT_ASSERT(getGuiMode());
  for (const TaskBasePtr& task : tasks_) task->setupGui(window_);
  if (project_file_.isEmpty())
    return tr("Cannot load project session file: ") + tr("No project loaded.");
  logInfo("Loading session for project \"" + name_ + "\".");
  const QString path = getSessionFile();
  const QFileInfo info(path);
  if (!info.exists())
    return tr("The specified file doesn't exist.");
  const QString too_large = tr("The specified file exceeds the maximum allowed size.");
  if (info.size() > kMaxSessionFileSize)
    return too_large;
  QByteArray bytes;
  bool open_failed = false;
  const QString read_error = readRegularFile(path, bytes, kMaxSessionFileSize, &open_failed);
  if (open_failed)
    return tr("Cannot open project session file: ") + read_error;
  if (!read_error.isEmpty())
    return QFileInfo(path).size() > kMaxSessionFileSize
               ? too_large
               : tr("Cannot read project session file: ") + read_error;

  QXmlStreamReader xml(bytes);
  QString dtd;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::DTD) {
      dtd = xml.dtdName().toString();
      break;
    }
  }
  if (dtd != QLatin1String("PelzoProjectSession")) {
    logWarning(
        "While loading project session file: DTD mismatch, expecting \"PelzoProjectSession\", "
        "found \"" +
        dtd + "\".");
    xml.raiseError(tr("The specified file is not a project session file."));
  }
  TaskBasePtr active;
  const QString prefix = QString::fromUtf8(PELZO_FUNCTION_PREFIX);
  if (!xml.hasError() && xml.readNextStartElement()) {
    processPendingEvents();
    bool version_ok = false;
    const int major = xml.attributes()
                          .value(QStringLiteral("version"))
                          .toString()
                          .split(QLatin1Char('.'))
                          .value(0)
                          .toInt(&version_ok);
    if (xml.name() != QLatin1String("projectSession") || !version_ok || major != 1) {
      xml.raiseError(tr("The file is not a %1 project session version 1.0 file.")
                         .arg(QCoreApplication::applicationName()));
    } else {
      const QString name = xml.attributes().value(QStringLiteral("name")).toString();
      if (name != name_) {
        const QString text =
            tr("Project name in session file (%1) differs from actual project name (%2).")
                .arg(name, name_);
        logDump(prefix + text);
        return text;
      }
      const quint64 active_id = parseHexId(xml.attributes().value(QStringLiteral("activeTask")));
      for (const TaskBasePtr& task : tasks_) {
        if (task->getId() == active_id) {
          active = task;
          break;
        }
      }
      if (window_ != nullptr)
        window_->setProjectNodeExpanded(
            project_file_,
            xml.attributes().value(QStringLiteral("treeNodeExpanded")) != QLatin1String("false"));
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
  if (xml.hasError()) {
    logWarning("Cannot load project session file: " + xml.errorString() + readerPosition(xml));
    return tr("Cannot load project session file: ") + xml.errorString();
  }
  setActiveTask(active);
  return QString();
}

QString Project::loadSessionNoGui() {
  PELZO_SOFT_ASSERT(!getGuiMode());
  for (const TaskBasePtr& task : tasks_) task->setupNoGui();
  return QString();
}
