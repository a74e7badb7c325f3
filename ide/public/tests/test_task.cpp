/*
 * Gives the project tests a task whose outcome, content and view state a test can set directly.
 * Content edits run as undo commands, while loading writes the fields straight away and bypasses
 * the undo stack. Content is stored in the project's task element and the view in a separate
 * taskSession element. Execution either declines at once or reports its result later through a
 * signal, so a test of the later modes needs a running event loop.
 */
#include "ide/public/tests/test_task.h"

#include "libraries/support_widgets/unique_names.h"

#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

class EditContent : public QUndoCommand {
 public:
  // Captures the old text at construction, so the command must be built right before it is pushed.
  // QUndoStack::push() calls redo(), and that call is what first applies the new text.
  EditContent(TestTask* task, QString content)
      : task_(task), before_(task->content_), after_(std::move(content)) {}
  void redo() override { task_->content_ = after_; }
  void undo() override { task_->content_ = before_; }

 private:
  TestTask* task_;
  QString before_, after_;
};

}  // namespace

void TestTask::registerType() {
  registerTaskType(QString::fromLatin1(kType), [] { return TaskBasePtr(new TestTask()); });
}

bool TestTask::execute() {
  if (mode_ == FinishAtOnce)
    return false;
  const bool ok = mode_ == FinishLater;
  // The zero timer fires once control is back in the event loop, so the signal comes after
  // execute() has returned true. With this as context, destroying the task cancels the call.
  QTimer::singleShot(0, this, [this, ok] { emit taskExecutionFinished(ok); });
  return true;
}

void TestTask::saveToXml(QXmlStreamWriter& xml) const {
  xml.writeStartElement(QStringLiteral("task"));
  xml.writeAttribute(QStringLiteral("type"), getTaskType());
  xml.writeAttribute(QStringLiteral("id"), formatInstanceId(getId()));
  xml.writeAttribute(QStringLiteral("title"), getName());
  xml.writeTextElement(QStringLiteral("content"), content_);
  xml.writeEndElement();
}

QString TestTask::loadFromXml(QXmlStreamReader& xml) {
  // The id is read as hexadecimal: "1f" gives 31, and text that does not parse gives 0.
  setId(xml.attributes().value(QStringLiteral("id")).toULongLong(nullptr, 16));
  const QString title = xml.attributes().value(QStringLiteral("title")).toString();
  if (title == QLatin1String("broken")) {
    // Moves the reader past the whole element so the caller can go on with the next one.
    xml.skipCurrentElement();
    return QStringLiteral("The task is broken.");
  }
  setName(title);
  setNonRevertablyModified(false);
  // Each child must be consumed to its end tag, or the loop would descend into it. Unknown
  // children are skipped.
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("content"))
      content_ = xml.readElementText();
    else
      xml.skipCurrentElement();
  }
  return QString();
}

void TestTask::saveSession(QXmlStreamWriter& xml) const {
  xml.writeStartElement(QStringLiteral("taskSession"));
  xml.writeAttribute(QStringLiteral("taskId"), formatInstanceId(getId()));
  xml.writeAttribute(QStringLiteral("view"), view_);
  xml.writeEndElement();
}

bool TestTask::loadSession(QXmlStreamReader& xml) {
  // Must precede the skip, which moves the reader off the start element that holds the attributes.
  view_ = xml.attributes().value(QStringLiteral("view")).toString();
  xml.skipCurrentElement();
  return true;
}

void TestTask::editContent(const QString& content) {
  getUndoStack()->push(new EditContent(this, content));
}
