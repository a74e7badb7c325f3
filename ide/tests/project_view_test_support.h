#pragma once
// What the tests of the project views share: the test window with its list and tree, a
// settings store of their own, and three task types of the tests: "Test task" and "Plain
// task" (without undo history) of the "si" type, and "Field task" of the "fdtd" type.

#include "ide/project_list.h"
#include "ide/public/project.h"
#include "ide/public/project_type.h"
#include "ide/public/tests/project_test_support.h"
#include "ide/public/tests/test_task.h"
#include "ide/tests/test_window.h"
#include "libraries/support/app_settings.h"
#include "testing/widgets/widget_test_env.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ide_test {

class PlainTask : public TestTask {
 public:
  QString getTaskType() const override { return QStringLiteral("plain_task"); }
  QString getTypeDisplayName(bool, bool) const override { return QStringLiteral("Plain task"); }
  bool hasUndoStack() const override { return false; }
};

class FieldTask : public TestTask {
 public:
  QString getTaskType() const override { return QStringLiteral("field_task"); }
  QString getTypeDisplayName(bool plural, bool capitalised) const override {
    return QString(capitalised ? "Field task" : "field task") + (plural ? "s" : "");
  }
  QString getProjectTypeId() const override { return QStringLiteral("fdtd"); }
};

inline void registerViewTaskTypes() {
  static const bool registered = [] {
    TestTask::registerType();
    registerTaskType(QStringLiteral("plain_task"), [] { return TaskBasePtr(new PlainTask()); });
    registerTaskType(QStringLiteral("field_task"), [] { return TaskBasePtr(new FieldTask()); });
    return true;
  }();
  (void)registered;
}

const QStringList kViewSettingsKeys = {
    QStringLiteral("common/interface_show_ids"),
    QStringLiteral("ide/ide_window/project_open_save_path"),
    QStringLiteral("ide/new_project_dialog/default_project_type_index"),
    QStringLiteral("ide/new_project_dialog/default_task_type_index"),
};

class ProjectViewTest : public orim_test::WidgetTest {
 protected:
  ProjectViewTest() {
    project_test::ensureApplication();
    orim_test::initTestSettings();
    for (const QString& key : kViewSettingsKeys) AppSettings::remove(key);
    registerViewTaskTypes();
  }
  ~ProjectViewTest() override {
    for (const QString& key : kViewSettingsKeys) AppSettings::remove(key);
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // A saved, clean project of the type, open in the window's list (not active).
  ProjectPtr openProject(const QString& name, const QString& type = QStringLiteral("si")) {
    ProjectPtr project = Project::createEmpty(ProjectType::get(type));
    project->setName(name);
    const QString file = path(name + QStringLiteral(".") + ProjectType::get(type).file_extension_);
    EXPECT_EQ(project->saveToFile(file, false, false), QString());
    EXPECT_GE(window_.list().add(project), 0);
    return project;
  }
  TaskBasePtr addTask(const ProjectPtr& project, const QString& name,
                      const QString& type = QString::fromLatin1(TestTask::kType)) {
    TaskBasePtr task = TaskBase::create(type, project.data());
    task->setName(name);
    project->addTask(task);
    return task;
  }

  QTemporaryDir dir_;
  TestWindow window_;
};

}  // namespace ide_test
