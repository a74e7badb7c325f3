// The Cat namespace inside the real solver: the test plays the workbench on a local server,
// starts orim with "--from-ide=<name>" and runs a COM job the way the COM tool sends it.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "core/cat/cat_com_calculation.h"
#include "core/cat/cat_meta_types.h"
#include "core/cat/tests/cat_test_networks.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/event_loop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kComScript[] =
    "var settings = getDataCatComSettings(1);\n"
    "var count = getDataInt32(2);\n"
    "for (var i = 0; i < count; ++i) {\n"
    "  try {\n"
    "    var result = Cat.calculateComResult(getDataCatPortNetworkSystem(3 + i), settings);\n"
    "    sendDataCatComResult(result, i);\n"
    "  } catch (e) {\n"
    "    Out.error(e.message);\n"
    "  }\n"
    "}\n"
    "status = true;\n";

class CatSolverRun : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    registerCoreMetaTypes();
    Core::catRegisterMetaTypes();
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
    solver_.setProcessEnvironment(environment);
    solver_.setWorkingDirectory(folder_.path());
    solver_.start(ORIM_BINARY, {"--solver", "-g", "--from-ide=" + name_});
    ASSERT_TRUE(waitUntil([&] { return server_->isConnected(); }, 30000));
  }
  void TearDown() override {
    server_.reset();
    if (solver_.state() != QProcess::NotRunning && !solver_.waitForFinished(10000))
      solver_.kill();
    solver_.waitForFinished(5000);
  }

  // Runs the COM job on one system; the messages of its session.
  QList<LocalMessagePtr> runJob(const Core::CatPortNetworkSystem& system) {
    received_.clear();
    EXPECT_NE(comm_.sendBeginSession(), 0u);
    EXPECT_TRUE(comm_.sendDataAuto(Core::CatComSettings(), 1));
    EXPECT_TRUE(comm_.sendDataAuto(qint32(1), 2));
    EXPECT_TRUE(comm_.sendDataAuto(system, 3));
    EXPECT_TRUE(comm_.sendScript(kComScript));
    EXPECT_TRUE(waitUntil(
        [&] {
          for (const LocalMessagePtr& m : received_)
            if (m->getType() == LocalMessage::EndSession)
              return true;
          return false;
        },
        60000));
    return received_;
  }

  static QList<QSharedPointer<DataChunkMessage>> chunks(const QList<LocalMessagePtr>& messages,
                                                        int id) {
    QList<QSharedPointer<DataChunkMessage>> found;
    for (const LocalMessagePtr& m : messages)
      if (m->getType() == LocalMessage::DataChunk &&
          m.staticCast<DataChunkMessage>()->getDataId() == id)
        found << m.staticCast<DataChunkMessage>();
    return found;
  }

  QTemporaryDir folder_;
  QString name_;
  std::unique_ptr<LocalServerController> server_;
  LocalMessageComm comm_;
  QList<LocalMessagePtr> received_;
  QProcess solver_;
};

QByteArray encoded(const Core::CatComResult& result) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  result.encode(stream);
  return bytes;
}

TEST_F(CatSolverRun, ComJobSendsTheInProcessResult) {
  const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 3000);
  Core::CatPortNetworkSystem system;
  system.thru_pn = cat_test::comFileNetwork(f, cat_test::lossyLine(0.05), "thru");
  system.fext_pns = {cat_test::comFileNetwork(f, cat_test::crosstalk(-35, 1.1e-9), "fext")};
  const QList<LocalMessagePtr> messages = runJob(system);
  const auto results = chunks(messages, 0);
  ASSERT_EQ(results.size(), 1);
  Core::CatComResult remote;
  DataChunkMessage::getData(*results[0], remote);
  Core::CatComResult local;
  Core::catComCalculateResult(system, Core::CatComSettings(), local);
  EXPECT_EQ(encoded(remote), encoded(local));
  const auto end = chunks(messages, -1);
  ASSERT_EQ(end.size(), 1);
  bool status = false;
  DataChunkMessage::getData(*end[0], status);
  EXPECT_TRUE(status);

  // A 2-port THRU: the script reports the error and sends no result.
  Core::CatPortNetworkSystem two;
  two.thru_pn.reset(new Core::PortNetwork());
  two.thru_pn->setMatrix(orim_test::makeMatrix(2, f, [](int, int, double) { return 0.5; }), true);
  two.thru_pn->setName("two.s2p");
  const QList<LocalMessagePtr> failed = runJob(two);
  EXPECT_TRUE(chunks(failed, 0).isEmpty());
  QString errors;
  for (const LocalMessagePtr& m : failed)
    if (m->getType() == LocalMessage::Output)
      errors += m.staticCast<OutputMessage>()->getText() + "\n";
  EXPECT_TRUE(errors.contains("Error performing channel analysis for \"two.s2p\"."))
      << errors.toStdString();
  EXPECT_TRUE(errors.contains("The S-parameter matrix must have 4 ports.")) << errors.toStdString();
}

}  // namespace
