#pragma once
// A test that plays the workbench for one real solver in IDE-client mode: it listens on a local
// server with a unique name and starts the built orim with "--from-ide=<name>" in a temporary
// folder, which also holds the solver's settings store and its stdout/stderr files. The target
// defines ORIM_BINARY as the path of the built orim and depends on it.

#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "core/startup/core_meta_types.h"
#include "testing/event_loop.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orim_test {

class SolverClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    registerCoreMetaTypes();
    ASSERT_TRUE(folder_.isValid());
    name_ = uniqueServerName();
    server_ = std::make_unique<LocalServerController>();
    bool listening = false;
    QObject::connect(server_.get(), &LocalServerController::startedListening,
                     [&] { listening = true; });
    emit server_->workerStartListening(name_);
    ASSERT_TRUE(waitUntil([&] { return listening; }));
    comm_.setSocketController(server_.get());
    QObject::connect(&comm_, &LocalMessageComm::messageReceived,
                     [this](LocalMessagePtr m) { received_ << m; });

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PELZO_FIRST_INSTANCE");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", folder_.path());
    environment.insert(solver_environment_);
    solver_.setProcessEnvironment(environment);
    solver_.setWorkingDirectory(folder_.path());
    solver_.start(ORIM_BINARY, {"--solver", "-g", "--from-ide=" + name_});
    ASSERT_TRUE(waitUntil([&] { return server_->isConnected(); }, 30000))
        << solverStreams().toStdString();
  }

  void TearDown() override {
    server_.reset();
    if (solver_.state() != QProcess::NotRunning && !solver_.waitForFinished(10000))
      solver_.kill();
    solver_.waitForFinished(5000);
  }

  // What the solver wrote to its stdout and stderr files.
  QString solverStreams() {
    QString text;
    for (const char* file : {"stdout_solver.txt", "stderr_solver.txt"}) {
      QFile f(QDir(folder_.path()).filePath(file));
      if (f.open(QIODevice::ReadOnly))
        text += QString::fromUtf8(f.readAll());
    }
    return text;
  }

  QTemporaryDir folder_;
  // Added to the solver's environment; a fixture fills it before SetUp starts the solver.
  QProcessEnvironment solver_environment_;
  QString name_;
  std::unique_ptr<LocalServerController> server_;
  LocalMessageComm comm_;
  // Every message that reached the workbench, in order.
  QList<LocalMessagePtr> received_;
  QProcess solver_;
};

}  // namespace orim_test
