#pragma once
// A task of the window tests that holds nothing: a "Test Task" of the "si" project type under
// the type name the test gives, which runs at once and stores nothing.

#include "ide/public/task_base.h"

#include <QIcon>
#include <QString>

#include <utility>

namespace ide_test {

class EmptyTask : public TaskBase {
 public:
  explicit EmptyTask(QString type) : type_(std::move(type)) {}
  QString getTaskType() const override { return type_; }
  QString getTypeDisplayName(bool, bool) const override { return "Test Task"; }
  QString getProjectTypeId() const override { return "si"; }
  QIcon getTypeIcon() const override { return QIcon(); }
  bool execute() override { return true; }
  void saveToXml(QXmlStreamWriter&) const override {}
  QString loadFromXml(QXmlStreamReader&) override { return QString(); }
  void saveSession(QXmlStreamWriter&) const override {}
  bool loadSession(QXmlStreamReader&) override { return true; }

 private:
  QString type_;
};

}  // namespace ide_test
