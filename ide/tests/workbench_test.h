#pragma once
// The fixture of the tests that run the workbench in the test process: a temporary folder is
// the working folder and holds the configuration, runtime and temporary folders of the
// process, so a test neither reads the user's settings nor meets a running workbench's socket;
// offscreen, with the built orim as solver. The test binary defines ORIM_BINARY.

#include "ide/ide_application.h"
#include "ide/ide_window.h"
#include "libraries/support/app_settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ide_test {

class WorkbenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    saved_cwd_ = QDir::currentPath();
    QDir root(folder_.path());
    ASSERT_TRUE(root.mkpath("config") && root.mkpath("runtime") && root.mkpath("tmp"));
    QFile::setPermissions(root.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toLocal8Bit());
    qputenv("TMPDIR", root.filePath("tmp").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
  }
  void TearDown() override {
    application_.reset();
    QDir::setCurrent(saved_cwd_);
  }

  // Starts the workbench as the command line `arguments` (the program name first). The solver
  // program is set, and then `before_loop` runs, before the event loop does: so before the
  // solver and the start-up timers read their settings.
  void startWorkbench(const QStringList& arguments = {QStringLiteral("orim")},
                      const std::function<void()>& before_loop = {}) {
    for (const QString& argument : arguments) argv_storage_.push_back(argument.toLocal8Bit());
    for (QByteArray& argument : argv_storage_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(arguments.size());
    application_ = std::make_unique<IdeApplication>(argc_, argv_.data());
    application_->start();
    AppSettings::setValue("ide/solver_runner/solver_program", QStringLiteral(ORIM_BINARY));
    if (before_loop)
      before_loop();
    window_ = application_->window();
    ASSERT_NE(window_, nullptr);
  }

  // The log file the workbench writes into its working folder.
  QString log() const {
    QFile file(QDir(folder_.path()).filePath("log_ide.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  QTemporaryDir folder_;
  QString saved_cwd_;
  // The application keeps a reference to the argument count and the arguments.
  std::vector<QByteArray> argv_storage_;
  std::vector<char*> argv_;
  int argc_ = 0;
  std::unique_ptr<IdeApplication> application_;
  IdeWindow* window_ = nullptr;
};

}  // namespace ide_test
