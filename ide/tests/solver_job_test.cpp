// Jobs against the real solver: the self-test, the job base's failure paths
// and the serializer.

#include "ide/public/solver_job.h"
#include "common/comm/data_chunk_core.h"
#include "ide/public/solver_job_serializer.h"
#include "ide/solver_test_job.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <new>

#include <gtest/gtest.h>

namespace {

using orim_test::JobResult;

// A job that runs one script, reads the end marker's status and collects the
// int32 results; or reads chunk 1 as a port network, which an int32 chunk
// cannot be.
class ScriptJob : public SolverJob {
 public:
  explicit ScriptJob(QString script, bool read_network = false)
      : script_(std::move(script)), read_network_(read_network) {}

  bool start() {
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    if (!comm)
      return false;
    return comm->sendScript(script_);
  }

  bool status_ = false;
  bool marker_ = false;
  QList<qint32> values_;
  PortNetworkPtr network_;

 protected:
  void onMessageReceived(LocalMessagePtr msg) override {
    if (msg->getType() != LocalMessage::DataChunk)
      return;
    const auto m = msg.staticCast<DataChunkMessage>();
    if (m->getDataId() == -1) {
      DataChunkMessage::getData(*m, status_);
      marker_ = true;
      stopListening();
    } else if (read_network_) {
      DataChunkMessage::getData(*m, network_);
    } else {
      qint32 value = 0;
      DataChunkMessage::getData(*m, value);
      values_ << value;
    }
  }

 private:
  QString script_;
  bool read_network_;
};

const char kLongScript[] = "System.msleep(30000);\nstatus = true;\n";

class SolverJobTest : public orim_test::SolverSessionTest {
 protected:
  // The progress after the solver's reset: consecutive repeats folded.
  QStringList progressSteps() const {
    QStringList steps;
    for (const QString& line : progress_)
      if (steps.isEmpty() || steps.last() != line)
        steps << line;
    return steps;
  }
};

TEST_F(SolverJobTest, SelfTestWithoutTheNetworkFile) {
  ASSERT_TRUE(startSolver());
  ASSERT_FALSE(QFile::exists(SolverTestJob::networkFilePath()));
  SolverTestJob job;
  JobResult result(job);
  ASSERT_TRUE(job.start());

  // One session at a time: a second job is refused without a word.
  SolverTestJob other;
  JobResult other_result(other);
  const int messages = user_messages_.size();
  EXPECT_FALSE(other.start());
  EXPECT_EQ(user_messages_.size(), messages);

  ASSERT_TRUE(result.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(result.all_ok());
  EXPECT_EQ(user_messages_,
            QStringList({"2 Received data: 0 (Data ID: 1)", "0 Data test succeeded."}));
  // The boxed 64-bit value, the port count and the sum, each as its number.
  EXPECT_TRUE(outputs_.contains("5000111000")) << outputs_.join('|').toStdString();
  EXPECT_TRUE(outputs_.contains("0")) << outputs_.join('|').toStdString();
  EXPECT_TRUE(outputs_.contains("5")) << outputs_.join('|').toStdString();

  // Busy first, then five steps of a fifth with their texts.
  QStringList steps = progressSteps();
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_TRUE(steps.first().startsWith("0 ")) << steps.join('|').toStdString();
  while (!steps.isEmpty() && steps.first().startsWith("0 ")) steps.removeFirst();
  EXPECT_EQ(steps.mid(0, 5), QStringList({"1 0.2 '1 of 5'", "1 0.4 '2 of 5'", "1 0.6 '3 of 5'",
                                          "1 0.8 '4 of 5'", "1 1 '5 of 5'"}))
      << progress_.join('|').toStdString();

  spinFor(200);
  EXPECT_EQ(result.count(), 1);
  EXPECT_EQ(other_result.count(), 0);
}

TEST_F(SolverJobTest, SelfTestSendsTheNetworkFileWhenItLoads) {
  const PelzoParameterMatrix matrix = orim_test::randomPassive(4, 3, 7);
  QFile file(SolverTestJob::networkFilePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(writeTouchstone(matrix));
  file.close();

  ASSERT_TRUE(startSolver());
  SolverTestJob job;
  JobResult result(job);
  ASSERT_TRUE(job.start());
  ASSERT_TRUE(result.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(result.all_ok());
  EXPECT_EQ(user_messages_,
            QStringList({"2 Received data: 4 (Data ID: 1)", "0 Data test succeeded."}));
}

TEST_F(SolverJobTest, WithoutASolverNothingStarts) {
  SolverTestJob job;
  JobResult result(job);
  EXPECT_FALSE(job.start());
  EXPECT_EQ(user_messages_, QStringList({"3 Not connected to a solver."}));
  EXPECT_FALSE(comm()->hasActiveSession());
  spinFor(50);
  EXPECT_EQ(result.count(), 0);
}

TEST_F(SolverJobTest, ScriptErrorsAndUnreadableResultsEndTheirJobs) {
  ASSERT_TRUE(startSolver());

  // A script error: the job ran to its end marker, whose status is false.
  ScriptJob throwing("sendDataInt32(1, 1);\nthrow new Error('broken');\nstatus = true;\n");
  JobResult thrown(throwing);
  ASSERT_TRUE(throwing.start());
  ASSERT_TRUE(thrown.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(thrown.all_ok());
  EXPECT_TRUE(throwing.marker_);
  EXPECT_FALSE(throwing.status_);
  EXPECT_EQ(throwing.values_, QList<qint32>({1}));
  EXPECT_TRUE(outputs_.contains("Solver error: broken")) << outputs_.join('|').toStdString();

  // An int32 where a port network was expected: failure, not a crash.
  ScriptJob unreadable("sendDataInt32(7, 1);\nstatus = true;\n", true);
  JobResult unread(unreadable);
  ASSERT_TRUE(unreadable.start());
  ASSERT_TRUE(unread.wait());
  EXPECT_FALSE(unread.all_ok());
  EXPECT_FALSE(unreadable.marker_);
  EXPECT_TRUE(logText().contains("Local message deserialization error")) << logText().toStdString();

  // The workbench and the solver go on.
  ScriptJob next("sendDataInt32(8, 1);\nstatus = true;\n");
  JobResult next_result(next);
  ASSERT_TRUE(next.start());
  ASSERT_TRUE(next_result.wait());
  EXPECT_TRUE(next_result.all_ok());
  EXPECT_TRUE(next.status_);
  EXPECT_EQ(next.values_, QList<qint32>({8}));
  EXPECT_EQ(thrown.count(), 1);
  EXPECT_EQ(unread.count(), 1);
}

// A job that cannot hold what arrives (its handler runs out of memory): the
// results are dropped with a log line and the job fails, and the workbench,
// the connection and the next job go on.
TEST_F(SolverJobTest, AJobOutOfMemoryDropsItsResultsAndTheNextJobRuns) {
  ASSERT_TRUE(startSolver());
  struct Starved : ScriptJob {
    using ScriptJob::ScriptJob;
    void onMessageReceived(LocalMessagePtr msg) override {
      if (msg->getType() == LocalMessage::DataChunk)
        throw std::bad_alloc();
    }
  } starved("sendDataInt32(1, 1);\nstatus = true;\n");
  JobResult starved_result(starved);
  ASSERT_TRUE(starved.start());
  ASSERT_TRUE(starved_result.wait());
  EXPECT_FALSE(starved_result.all_ok());
  EXPECT_TRUE(
      logText().contains("Out of memory while handling a received message, the job's "
                         "results are dropped."))
      << logText().toStdString();

  ScriptJob next("sendDataInt32(8, 1);\nstatus = true;\n");
  JobResult next_result(next);
  ASSERT_TRUE(next.start());
  ASSERT_TRUE(next_result.wait());
  EXPECT_TRUE(next_result.all_ok());
  EXPECT_EQ(next.values_, QList<qint32>({8}));
}

// The resident memory of a process in bytes, 0 when it cannot be read.
qint64 residentBytes(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/status").arg(pid));
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// A script prints far more than either side holds while the workbench's
// thread is busy: the workbench stops reading at its bound, the solver's
// script waits at its own, and once the workbench goes on every line
// arrives, in order, and the job ends well.
TEST_F(SolverJobTest, AnOutputFloodWaitsForABusyWorkbenchAndLosesNothing) {
  ASSERT_TRUE(startSolver());
  constexpr qint64 kReceiveLimit = 1 << 20;
  server_->setReceiveQueueLimit(kReceiveLimit);
  // About 320 MB of output, five times the solver's 64 MiB. The long line is one
  // string printed again and again, so the script's own garbage stays small.
  constexpr int kLines = 16000;
  const QString script = QStringLiteral(
                             "var pad = new Array(20001).join('x');\n"
                             "for (var i = 0; i < %1; ++i) {\n"
                             "  Out.info(pad);\n"
                             "  Out.info('line ' + i);\n"
                             "}\n"
                             "status = true;\n")
                             .arg(kLines);
  const qint64 solver_before = residentBytes(solverPid());
  qint64 most_pending = 0;
  qint64 solver_most = 0;
  bool stalled = false;
  QObject::connect(comm().data(), &LocalMessageComm::messageReceived, [&](LocalMessagePtr m) {
    if (stalled || m->getType() != LocalMessage::Output)
      return;
    stalled = true;
    // Busy after the first line, as a window can be: until the workbench's
    // worker has reached its bound (however long a loaded machine takes to
    // get there), and three seconds more, in which both sides must hold.
    const auto look = [&] {
      QThread::msleep(100);
      most_pending = std::max(most_pending, server_->pendingReceivedBytes());
      solver_most = std::max(solver_most, residentBytes(solverPid()));
    };
    for (int i = 0; i < 600 && most_pending < kReceiveLimit; ++i) look();
    for (int i = 0; i < 30; ++i) look();
  });
  ScriptJob job(script);
  JobResult result(job);
  ASSERT_TRUE(job.start());
  ASSERT_TRUE(result.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(result.all_ok());
  EXPECT_TRUE(job.status_);

  // The workbench held its bound, a socket buffer and a line more at most.
  // The solver held its send bound: with the allocator's share (the bytes
  // pass from the script's thread to the socket's) well under the flood,
  // which it would hold whole without a bound.
  EXPECT_GE(most_pending, kReceiveLimit);
  EXPECT_LE(most_pending, kReceiveLimit + LocalSocketWorker::kSocketReadBufferSize + 32768);
  ASSERT_GT(solver_before, 0);
  EXPECT_LT(solver_most - solver_before, qint64(200) << 20)
      << "before " << solver_before << ", most " << solver_most;

  const QString pad(20000, QLatin1Char('x'));
  QStringList lines;
  int pads = 0;
  for (const QString& text : outputs_) {
    if (text == pad)
      ++pads;
    else if (text.startsWith(QLatin1String("line ")))
      lines << text;
  }
  EXPECT_EQ(pads, kLines);
  ASSERT_EQ(lines.size(), kLines);
  for (int i = 0; i < kLines; ++i)
    if (lines[i] != QStringLiteral("line %1").arg(i))
      FAIL() << "line " << i << " is " << lines[i].toStdString();
}

TEST_F(SolverJobTest, KillingTheSolverEndsTheJobOnceAndTheNextSolverServes) {
  ASSERT_TRUE(startSolver());
  const qint64 first_pid = solverPid();
  ScriptJob job(kLongScript);
  JobResult result(job);
  ASSERT_TRUE(job.start());
  spinFor(300);
  killSolver();
  ASSERT_TRUE(result.wait());
  EXPECT_FALSE(result.all_ok());
  EXPECT_FALSE(comm()->hasActiveSession());
  // Disconnected from the channel: nothing was left to disconnect.
  EXPECT_FALSE(QObject::disconnect(comm().data(), nullptr, &job, nullptr));

  ASSERT_TRUE(waitUntil([&] { return solverPid() != 0 && solverPid() != first_pid; }));
  ASSERT_TRUE(waitConnected());
  ScriptJob next("sendDataInt32(3, 1);\nstatus = true;\n");
  JobResult next_result(next);
  ASSERT_TRUE(next.start());
  ASSERT_TRUE(next_result.wait());
  EXPECT_TRUE(next_result.all_ok());
  EXPECT_EQ(next.values_, QList<qint32>({3}));
  EXPECT_EQ(result.count(), 1);
}

TEST_F(SolverJobTest, SerializerRunsFunctionsThatStartNothingAtOnce) {
  const struct {
    const char* name;
    bool first_all_ok;
    QList<bool> started;  // what each function answers
    QStringList expected;
  } cases[] = {
      {"all start nothing", true, {false, false, false}, {"f0", "f1", "f2", "finished 1"}},
      {"the first call runs whatever its flag", false, {false}, {"f0", "finished 0"}},
      {"nothing to run", true, {}, {"finished 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList calls;
    SolverJobSerializer serializer;
    for (int i = 0; i < c.started.size(); ++i) {
      const bool started = c.started[i];
      serializer.funcs << [&calls, i, started] {
        calls << QStringLiteral("f%1").arg(i);
        return started;
      };
    }
    serializer.finished = [&calls](bool ok) { calls << QStringLiteral("finished %1").arg(ok); };
    serializer.index = -1;
    EXPECT_FALSE(serializer.executeNextFunc(0, c.first_all_ok));
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(serializer.index, -1);
    spinFor(20);
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(SolverJobTest, SerializerGoesOnAfterScriptErrorsAndStopsAtALostSession) {
  ASSERT_TRUE(startSolver());
  QStringList calls;
  ScriptJob failing("throw new Error('broken');\n");
  ScriptJob second("sendDataInt32(2, 1);\nstatus = true;\n");
  ScriptJob from_handler("status = true;\n");
  // A job started from another's jobFinished is refused: the ended session
  // is cleared only after its handlers ran.
  QObject::connect(&failing, &SolverJob::jobFinished, [&](bool ok) {
    calls << QStringLiteral("failing finished %1").arg(ok);
    calls << QStringLiteral("direct start %1").arg(from_handler.start());
  });
  QObject::connect(&second, &SolverJob::jobFinished,
                   [&](bool ok) { calls << QStringLiteral("second finished %1").arg(ok); });
  bool done = false;
  {
    SolverJobSerializer serializer;
    serializer.funcs << [&] {
      calls << "start failing";
      return failing.start();
    } << [&] {
      calls << "start nothing";
      return false;
    } << [&] {
      calls << "start second";
      return second.start();
    };
    serializer.finished = [&](bool ok) {
      calls << QStringLiteral("finished %1").arg(ok);
      done = true;
    };
    serializer.index = -1;
    EXPECT_TRUE(serializer.executeNextFunc(0, true));
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000)) << calls.join('|').toStdString();
  }
  EXPECT_EQ(calls,
            QStringList({"start failing", "failing finished 1", "direct start 0", "start nothing",
                         "start second", "second finished 1", "finished 1"}));
  EXPECT_EQ(second.values_, QList<qint32>({2}));

  // A lost session ends the chain.
  calls.clear();
  done = false;
  ScriptJob waiting(kLongScript);
  SolverJobSerializer serializer;
  serializer.funcs << [&] {
    calls << "start waiting";
    return waiting.start();
  } << [&] {
    calls << "start second";
    return second.start();
  };
  serializer.finished = [&](bool ok) {
    calls << QStringLiteral("finished %1").arg(ok);
    done = true;
  };
  serializer.index = -1;
  EXPECT_TRUE(serializer.executeNextFunc(0, true));
  spinFor(300);
  killSolver();
  ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
  EXPECT_EQ(calls, QStringList({"start waiting", "finished 0"}));
  EXPECT_EQ(serializer.index, -1);
}

}  // namespace
