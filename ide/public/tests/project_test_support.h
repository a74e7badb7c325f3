#pragma once
// What the project tests share: the application object with the product
// name, the registered project types, and a main window that records the
// tree-node expansion the session file carries.

#include "ide/public/ide_window_interface.h"
#include "ide/public/project.h"
#include "ide/public/project_type.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace project_test {

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "project_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr)
    new QCoreApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Calvorin"));
  registerBuiltinProjectTypes();
}

class FakeWindow : public IdeWindowInterface {
 public:
  QPointer<QMainWindow> getWindowPointer() override { return nullptr; }
  void addPluginMenu(QMenu*, QString) override {}
  void insertPluginMenu(QMenu*, QString) override {}
  void addPluginMenuAction(QAction*, QString) override {}
  void insertPluginMenuAction(QAction*, QString) override {}
  void addPluginDockWidget(Qt::DockWidgetArea, QDockWidget*, Qt::Orientation) override {}
  void resizePluginDockWidget(QDockWidget*, int) override {}
  void addPluginToolBar(Qt::ToolBarArea, QToolBar*) override {}
  void addPluginCentralWidget(QWidget*) override {}
  void setCurrentCentralWidget(QWidget*) override {}
  void addPreferencesTab(QWeakPointer<PreferencesTab>) override {}
  void setWindowCallback(std::function<void(QVBoxLayout*)>) override {}
  ToolListInterface* getToolList() override { return nullptr; }
  void setProjectNodeExpanded(QString file, bool expanded) override { expanded_[file] = expanded; }
  bool getProjectNodeExpanded(QString file) override { return expanded_.value(file, false); }
  void beginWaitingState(QObject*, const char*) override {}
  void endWaitingState() override {}

  QHash<QString, bool> expanded_;
};

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureApplication(); }

  QString path(const QString& name) const { return dir_.filePath(name); }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir_;
};

}  // namespace project_test
