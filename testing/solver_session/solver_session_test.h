#pragma once
// Job tests against the real solver: the test plays the workbench. It is the
// process's IdeApplicationInterface (one LocalMessageComm), listens on a
// LocalServerController named "orim-<16 hex>" and starts the built orim with
// a SolverRunner, as the workbench does:
//
//   class MyJobTest : public orim_test::SolverSessionTest {};
//   TEST_F(MyJobTest, Runs) {
//     ASSERT_TRUE(startSolver());
//     MyJob job;
//     orim_test::JobResult result(job);
//     ASSERT_TRUE(job.start());
//     ASSERT_TRUE(result.wait());
//     EXPECT_TRUE(result.all_ok());
//   }
//
// A target that uses it links orim_solver_session_test_support and is set up
// with orim_test_runs_orim(<target>). The solver program and everything it
// writes stay in temporary folders; the settings store lives in one too.

#include "common/comm/local_endpoints.h"
#include "common/comm/local_message.h"
#include "common/comm/local_message_comm.h"
#include "ide/public/ide_application_interface.h"
#include "ide/public/solver_job.h"
#include "ide/solver_runner.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orim_test {

// The application side a job needs: the message channel.
class TestIdeApplication : public IdeApplicationInterface {
 public:
  TestIdeApplication();
  ~TestIdeApplication() override;

  QString getInstanceId() const override { return instance_id_; }
  QSharedPointer<LocalMessageComm> getLocalMessageComm() const override { return comm_; }
  void restartSolverSystem() override {}
  ProcessJobHandle getProcessJobObject() const override { return nullptr; }
  QByteArray getDebugLog() const override { return QByteArray(); }

  QString instance_id_;
  QSharedPointer<LocalMessageComm> comm_;
};

// Counts a job's jobFinished signals and keeps the last value.
class JobResult {
 public:
  explicit JobResult(SolverJob& job);
  // Waits for the first (or next) jobFinished; false on time-out.
  bool wait(int timeout_ms = 60000);
  int count() const { return *count_; }
  bool all_ok() const { return *all_ok_; }

 private:
  std::shared_ptr<int> count_ = std::make_shared<int>(0);
  std::shared_ptr<bool> all_ok_ = std::make_shared<bool>(false);
  int waited_ = 0;
};

class SolverSessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Listens on the server, starts the solver and waits until it connected.
  bool startSolver(int timeout_ms = 60000);
  // Makes the server and the runner and asks the server to listen; the runner starts the
  // solver once it listens, without waiting for it here.
  void startSolverSystem();
  // Waits until the solver (a new one after a kill) is connected again.
  bool waitConnected(int timeout_ms = 60000);
  // Kills the solver process; the runner starts a new one.
  void killSolver();
  qint64 solverPid() const;

  QSharedPointer<LocalMessageComm> comm() const { return application_->comm_; }
  // Texts of the Output messages of the solver and the user messages shown
  // in the workbench ("<level> <text>", level as MessageLevel's number),
  // and the progress messages ("<state> <value> '<text>'"), since SetUp.
  QStringList outputs_;
  QStringList user_messages_;
  QStringList progress_;
  // The workbench's own log file (every level), read back.
  QString logText() const;
  // What the solver process wrote to its stdout/stderr/log files.
  QString solverFiles() const;

  QTemporaryDir folder_;  // working folder of the test and the solver
  std::unique_ptr<TestIdeApplication> application_;
  std::unique_ptr<LocalServerController> server_;
  std::unique_ptr<SolverRunner> runner_;
  QString server_name_;

 private:
  QString saved_cwd_;
  QByteArray saved_tmpdir_;
  QMetaObject::Connection message_connection_;
};

}  // namespace orim_test
