// The Cat namespace inside the real solver: the test plays the workbench on a local server,
// starts orim with "--from-ide=<name>" and runs a COM job the way the COM tool sends it, the
// NEXT/FEXT and IL/RL checks, and the script errors of the namespace and its types.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "core/cat/cat_com_calculation.h"
#include "core/cat/cat_ilrl.h"
#include "core/cat/cat_meta_types.h"
#include "core/cat/cat_next_fext.h"
#include "core/cat/tests/cat_test_networks.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/solver_client_test.h"
#include "testing/stored_forms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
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

class CatSolverRun : public orim_test::SolverClientTest {
 protected:
  void SetUp() override {
    Core::catRegisterMetaTypes();
    SolverClientTest::SetUp();
  }

  // One session: `send` sends the data, then the script goes; the messages of the session.
  QList<LocalMessagePtr> runSession(const std::function<void()>& send, const QString& script) {
    received_.clear();
    EXPECT_NE(comm_.sendBeginSession(), 0u);
    send();
    EXPECT_TRUE(comm_.sendScript(script));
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

  // Runs a job script of the tools' layout on one system: the settings under 1, the count
  // under 2, the system under 3.
  template <class Settings>
  QList<LocalMessagePtr> runSystem(const Settings& settings,
                                   const Core::CatPortNetworkSystem& system, const char* script) {
    return runSession(
        [&] {
          EXPECT_TRUE(comm_.sendDataAuto(settings, 1));
          EXPECT_TRUE(comm_.sendDataAuto(qint32(1), 2));
          EXPECT_TRUE(comm_.sendDataAuto(system, 3));
        },
        script);
  }

  // Runs the COM job on one system.
  QList<LocalMessagePtr> runJob(const Core::CatPortNetworkSystem& system) {
    return runSystem(Core::CatComSettings(), system, kComScript);
  }

  // The text of every output line of a session.
  static QString outputText(const QList<LocalMessagePtr>& messages) {
    QString text;
    for (const LocalMessagePtr& m : messages)
      if (m->getType() == LocalMessage::Output)
        text += m.staticCast<OutputMessage>()->getText() + "\n";
    return text;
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
  // The grids COM is read on are said where the job's output shows.
  EXPECT_TRUE(outputText(messages).contains(
      "The pulse responses are read at 32 samples per UI (2.42424 ps apart)"))
      << outputText(messages).toStdString();

  // A 2-port THRU: the script reports the error and sends no result.
  Core::CatPortNetworkSystem two;
  two.thru_pn.reset(new Core::PortNetwork());
  two.thru_pn->setMatrix(orim_test::makeMatrix(2, f, [](int, int, double) { return 0.5; }), true);
  two.thru_pn->setName("two.s2p");
  const QList<LocalMessagePtr> failed = runJob(two);
  EXPECT_TRUE(chunks(failed, 0).isEmpty());
  const QString errors = outputText(failed);
  EXPECT_TRUE(errors.contains("Error performing channel analysis for \"two.s2p\"."))
      << errors.toStdString();
  EXPECT_TRUE(errors.contains("The S-parameter matrix must have 4 ports.")) << errors.toStdString();
}

// The shipped coupled pair with its far end's P/N pair swapped: the job says that the THRU's
// through path is inverted and sends no result.
TEST_F(CatSolverRun, ComJobOfAnInvertedThruSaysSo) {
  Core::CatPortNetworkSystem system;
  system.thru_pn.reset(new Core::PortNetwork());
  ASSERT_EQ(system.thru_pn->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"),
            "");
  system.thru_pn->setName("coupled_pair.s4p");
  PelzoParameterMatrix swapped = system.thru_pn->getMatrix();
  swapped.reorderPorts({1, 2, 4, 3});
  system.thru_pn->setMatrix(std::move(swapped), true);
  Core::CatComSettings settings;
  settings.setParameterValueString("Port Order", "[1 2 3 4]");
  const QList<LocalMessagePtr> messages = runSystem(settings, system, kComScript);
  EXPECT_TRUE(chunks(messages, 0).isEmpty());
  const QString output = outputText(messages);
  EXPECT_TRUE(output.contains("Error performing channel analysis for \"coupled_pair.s4p\"."))
      << output.toStdString();
  EXPECT_TRUE(output.contains(
      "The pulse response of the THRU \"coupled_pair.s4p\" peaks at -279.7 mV, below 0 V, where a "
      "channel's main lobe is above it: its through path is inverted. Check the polarity of the "
      "THRU (a P/N pair swapped at one end) and its port order (\"Port Order\")."))
      << output.toStdString();
}

// The NEXT/FEXT job's script: settings under 1, the number of systems under 2, the systems from
// 3 on, a result per system under its index.
const char kNextFextScript[] =
    "var settings = getDataCatNextFextCriterionSettings(1);\n"
    "var count = getDataInt32(2);\n"
    "for (var i = 0; i < count; ++i) {\n"
    "  try {\n"
    "    var result = Cat.checkNextFext(getDataCatPortNetworkSystem(3 + i), settings);\n"
    "    sendDataCatNextFextResult(result, i);\n"
    "  } catch (e) {\n"
    "    Out.error(e.message);\n"
    "  }\n"
    "}\n"
    "status = true;\n";

void expectSameResult(const Core::CatNextFextResult& remote, const Core::CatNextFextResult& local,
                      const char* label) {
  EXPECT_EQ(remote.modes.keys(), local.modes.keys()) << label;
  for (auto mode = local.modes.cbegin(); mode != local.modes.cend(); ++mode) {
    const Core::CatNextFextSingleModeResult got = remote.modes.value(mode.key());
    EXPECT_EQ(got.passed, mode->passed) << label;
    EXPECT_EQ(got.criteria.size(), mode->criteria.size()) << label;
    for (auto c = mode->criteria.cbegin(); c != mode->criteria.cend(); ++c) {
      EXPECT_EQ(got.criteria.value(c.key()).passed, c->passed) << label << " " << c.key();
      EXPECT_EQ(got.criteria.value(c.key()).fail_ranges, c->fail_ranges) << label << " " << c.key();
    }
  }
}

// A THRU whose SDD22 is -5 dB and everything but SDD21 far below every limit, two NEXT
// aggressors of -20 and -30 dB and one FEXT of -30 dB, 10 MHz - 10 GHz; stored single-ended with
// sequential port order.
Core::CatPortNetworkSystem envelopeSystem() {
  const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 1000);
  auto network = [&f](double sdd21_db, double sdd22_db, const QString& name) {
    return cat_test::singleEnded(cat_test::mixedNetwork(
        f,
        [=](int r, int c, double x) -> std::complex<double> {
          if (r == 1 && c == 0)
            return cat_test::fromDb(sdd21_db) * std::polar(1.0, -2 * M_PI * x * 1e-9);
          if (r == 1 && c == 1)
            return cat_test::fromDb(sdd22_db);
          return 1e-4;
        },
        name));
  };
  Core::CatPortNetworkSystem system;
  system.thru_pn = network(-1.0, -5.0, "thru.s4p");
  system.next_pns = {network(-20.0, -80.0, "next1.s4p"), network(-30.0, -80.0, "next2.s4p")};
  system.fext_pns = {network(-30.0, -80.0, "fext.s4p")};
  return system;
}

// Cat.checkNextFext in the solver gives the in-process check, in both modes and port orders. In
// sequential order the components are the generated ones, and the closed forms hold: SDD22 at
// -5 dB is above its line -7.9 + 13.3 log10(f / 3 GHz) (at least -10 dB) from 100 MHz until
// that line reaches -5 dB at 4.957 GHz (the next point, 4.96 GHz, passes), by at most 5 dB; the
// worst NEXT, -20 dB, is above -26 dB over the whole range up to 6 GHz by 6 dB.
TEST_F(CatSolverRun, NextFextChecksEqualTheInProcessChecks) {
  const Core::CatPortNetworkSystem system = envelopeSystem();
  struct Case {
    const char* label;
    qint32 mode;
    int port_order;
  };
  const Case cases[] = {
      {"passive, sequential", Core::CatNextFextPassiveTxRxConnection,
       Core::PortNetwork::PortOrderSequential},
      {"active, sequential", Core::CatNextFextActiveCableAssembly,
       Core::PortNetwork::PortOrderSequential},
      {"passive, odd/even", Core::CatNextFextPassiveTxRxConnection,
       Core::PortNetwork::PortOrderOddEven},
  };
  for (const Case& c : cases) {
    const Core::CatNextFextModeAlgorithmPtr algorithm =
        Core::catCreateNextFextModeAlgorithm(c.mode);
    Core::CatNextFextModeSettings settings = algorithm->getDefaultSettings();
    settings.port_order = c.port_order;
    const QList<LocalMessagePtr> messages = runSystem(settings, system, kNextFextScript);
    const auto results = chunks(messages, 0);
    ASSERT_EQ(results.size(), 1) << c.label << ": " << outputText(messages).toStdString();
    Core::CatNextFextResult remote;
    DataChunkMessage::getData(*results[0], remote);
    expectSameResult(remote, algorithm->check(system, settings), c.label);
    EXPECT_EQ(remote.modes.value(c.mode).passed, std::optional<bool>(false)) << c.label;
    if (c.port_order != Core::PortNetwork::PortOrderSequential)
      continue;
    const Core::CatNextFextSingleCriterionResult sdd22 =
        remote.getCriterionResult(c.mode, Core::CatNextFextSdd22);
    ASSERT_EQ(sdd22.fail_ranges.size(), 1) << c.label;
    EXPECT_EQ(sdd22.fail_ranges[0].start_freq_, 100e6) << c.label;
    EXPECT_NEAR(sdd22.fail_ranges[0].stop_freq_, 4.96e9, 1.0) << c.label;
    EXPECT_NEAR(sdd22.fail_ranges[0].margin_db_, 5.0, 1e-9) << c.label;
    if (c.mode != Core::CatNextFextPassiveTxRxConnection)
      continue;
    const Core::CatNextFextSingleCriterionResult next =
        remote.getCriterionResult(c.mode, Core::CatNextFextMaxNext);
    ASSERT_EQ(next.fail_ranges.size(), 1) << c.label;
    EXPECT_EQ(next.fail_ranges[0].start_freq_, 100e6);
    EXPECT_EQ(next.fail_ranges[0].stop_freq_, 6e9);
    EXPECT_NEAR(next.fail_ranges[0].margin_db_, 6.0, 1e-9);
    EXPECT_EQ(remote.getCriterionResult(c.mode, Core::CatNextFextMaxFext).passed,
              std::optional<bool>(true));
  }
}

// Cat.checkILRL in the solver gives the in-process check: a zero-length test load at -0.1 dB
// from 50 MHz to 6 GHz fails IL at every point (one range over all of them) and passes RL.
TEST_F(CatSolverRun, ILRLCheckEqualsTheInProcessCheck) {
  const std::vector<double> f = orim_test::linearFreqs(50e6, 50e6, 120);
  const PortNetworkPtr load = cat_test::mixedNetwork(
      f,
      [](int r, int c, double) {
        return r == 1 && c == 0 ? std::complex<double>(cat_test::fromDb(-0.1), 0) : 1e-4;
      },
      "load.s4p");
  const Core::CatILRLCriterionAlgorithmPtr zero = Core::catCreateILRLCriterionAlgorithm(0);
  const Core::CatILRLCriterionSettings settings = zero->getDefaultSettings();
  const QList<LocalMessagePtr> messages = runSession(
      [&] {
        EXPECT_TRUE(comm_.sendDataAuto(settings, 1));
        EXPECT_TRUE(comm_.sendDataAuto(load, 2));
      },
      "sendDataCatILRLResult(Cat.checkILRL(getDataPortNetwork(2), "
      "getDataCatILRLCriterionSettings(1)), 0);\nstatus = true;\n");
  const auto results = chunks(messages, 0);
  ASSERT_EQ(results.size(), 1) << outputText(messages).toStdString();
  Core::CatILRLResult remote;
  DataChunkMessage::getData(*results[0], remote);
  const Core::CatILRLResult local = zero->check(load, settings);
  EXPECT_EQ(remote.il_passed, local.il_passed);
  EXPECT_EQ(remote.rl_passed, local.rl_passed);
  EXPECT_EQ(remote.il_fail_ranges, local.il_fail_ranges);
  EXPECT_EQ(remote.rl_fail_ranges, local.rl_fail_ranges);
  EXPECT_EQ(remote.il_passed, std::optional<bool>(false));
  ASSERT_EQ(remote.il_fail_ranges.size(), 1);
  EXPECT_EQ(remote.il_fail_ranges[0].start_freq_, 50e6);
  EXPECT_EQ(remote.il_fail_ranges[0].stop_freq_, 6e9);
  EXPECT_EQ(remote.rl_passed, std::optional<bool>(true));
}

PortNetworkPtr exampleLane(const QString& file) {
  const PortNetworkPtr pn = PortNetworkPtr::create();
  EXPECT_EQ(pn->loadMatrixFromTouchstone(file), "");
  pn->setName(QFileInfo(file).fileName());
  return pn;
}

// The network on its points up to `top_hz`, or with every value times `scale`, or `value` in
// element (row, col) at point `point`.
PortNetworkPtr edited(const PortNetworkPtr& pn, double top_hz, double scale = 1.0, int point = -1,
                      int row = 0, int col = 0, double value = 0.0) {
  PelzoParameterMatrix m = pn->getMatrix();
  const std::vector<double> f = m.getFreqValues(0);
  const size_t n = size_t(m.getNumPorts());
  size_t keep = 0;
  while (keep < f.size() && f[keep] <= top_hz) ++keep;
  std::vector<double> re(m.getFirstValues().begin(), m.getFirstValues().begin() + n * n * keep);
  std::vector<double> im(m.getSecondValues().begin(), m.getSecondValues().begin() + n * n * keep);
  for (double& v : re) v *= scale;
  for (double& v : im) v *= scale;
  if (point >= 0)
    re[size_t(col) + n * (size_t(row) + n * size_t(point))] = value;
  m.setFreq(std::vector<double>(f.begin(), f.begin() + long(keep)), 0);
  m.setDataVectors(std::move(re), std::move(im));
  PortNetworkPtr copy = pn->clone();
  copy->setMatrix(std::move(m), true);
  return copy;
}

// What the checks cannot read is named through the real solver: the example lane (THRU
// IL_TX0.s4p, its NEXT ten times at ten times its level, FEXT_TX0_RX1.s4p, port order
// "1->N+1") fails Max NEXT in three ranges; with the NEXT files' "# GHz" slipped to "# HZ" it
// has no Max NEXT entry and the mode is not given as passed; a THRU measured to 3 GHz is
// judged on 100 MHz to 3 GHz with a word; a NaN in the THRU or a dropout under COM is refused
// naming the file and the point, and a NaN at a point no envelope reads (20 GHz) is named and
// left out. The IL/RL zero-length load says the same of its range.
TEST_F(CatSolverRun, WhatTheChecksCannotReadIsNamed) {
  const QString lanes = QStringLiteral(ORIM_SOURCE_DIR "/examples/snp_to_smp/");
  const PortNetworkPtr thru = exampleLane(lanes + "IL_TX0.s4p");
  const PortNetworkPtr next = exampleLane(lanes + "NEXT_TX0_RX0.s4p");
  QTemporaryDir dir;
  const PortNetworkPtr slipped =
      exampleLane(cat_test::unitSlipCopy(lanes + "NEXT_TX0_RX0.s4p", dir.path()));
  QList<PortNetworkPtr> strong;
  QList<PortNetworkPtr> strong_slipped;
  for (int i = 0; i < 10; ++i) {
    strong << edited(next, 1e12, 10.0);
    strong_slipped << edited(slipped, 1e12, 10.0);
  }
  const QString max_next_unchecked =
      "Max NEXT is not checked: no frequency point of the 10 NEXT networks (\"NEXT_TX0_RX0.s4p\" "
      "and 9 more) lies in its range 100 MHz to 6 GHz (the points run from 0.1 Hz to 20 Hz).";
  const QString to_3ghz =
      "SCD21-SDD21, SDD22, SCD22 and SCD21 are checked from 100 MHz to 3 GHz only, not over their "
      "whole range 100 MHz to 6 GHz: the points of \"IL_TX0.s4p\" run from 100 MHz to 3 GHz.";
  const QString nan_s22 =
      "The THRU network \"IL_TX0.s4p\" holds a value that is not a number in S22 at 2.1 GHz (point "
      "21 of 200), which no check can judge. Repair the file or leave the point out.";
  const struct {
    const char* name;
    PortNetworkPtr thru;
    QList<PortNetworkPtr> next;
    const char* passed;   // empty: refused
    int max_next_ranges;  // -1: no entry
    QString words;
  } cases[] = {
      {"NEXT x10", thru, strong, "No", 3, ""},
      {"NEXT x10 in Hz", thru, strong_slipped, "-", -1, max_next_unchecked},
      {"THRU to 3 GHz", edited(thru, 3e9), {next}, "Yes", 0, to_3ghz},
      {"NaN in S22", edited(thru, 1e12, 1.0, 20, 1, 1, NAN), {next}, "", -1, nan_s22},
      {"NaN in S22 at 20 GHz",
       edited(thru, 1e12, 1.0, 199, 1, 1, NAN),
       {next},
       "Yes",
       0,
       "The THRU network \"IL_TX0.s4p\" holds a value that is not a number in S22 at 20 GHz "
       "(point 200 of 200), outside the range 100 MHz to 6 GHz that the check reads: that point "
       "is left out, and the rest is checked."},
  };
  const Core::CatNextFextModeAlgorithmPtr passive = Core::catCreateNextFextModeAlgorithm(0);
  Core::CatNextFextModeSettings settings = passive->getDefaultSettings();
  settings.port_order = Core::PortNetwork::PortOrderSequential;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core::CatPortNetworkSystem system;
    system.thru_pn = c.thru;
    system.next_pns = c.next;
    system.fext_pns = {exampleLane(lanes + "FEXT_TX0_RX1.s4p")};
    const QList<LocalMessagePtr> messages = runSystem(settings, system, kNextFextScript);
    const QString output = outputText(messages);
    if (c.words.isEmpty())
      EXPECT_FALSE(output.contains(" checked")) << output.toStdString();
    else
      EXPECT_TRUE(output.contains(c.words)) << output.toStdString();
    const auto results = chunks(messages, 0);
    if (QString(c.passed).isEmpty()) {
      EXPECT_TRUE(results.isEmpty());
      continue;
    }
    ASSERT_EQ(results.size(), 1) << output.toStdString();
    Core::CatNextFextResult remote;
    DataChunkMessage::getData(*results[0], remote);
    EXPECT_EQ(Core::catOptionalBoolToString(remote.modes.value(0).passed), c.passed);
    const auto max_next = remote.modes.value(0).criteria.constFind(Core::CatNextFextMaxNext);
    if (c.max_next_ranges < 0)
      EXPECT_EQ(max_next, remote.modes.value(0).criteria.constEnd());
    else if (max_next != remote.modes.value(0).criteria.constEnd())
      EXPECT_EQ(max_next->fail_ranges.size(), c.max_next_ranges);
    else
      ADD_FAILURE() << "no Max NEXT";
  }

  // IL/RL of the lane's modes to 3 GHz, and of its NaN.
  const Core::CatILRLCriterionAlgorithmPtr zero = Core::catCreateILRLCriterionAlgorithm(0);
  for (const auto& [lane, words] :
       {std::pair{edited(thru, 3e9),
                  QString("IL (SDD21) and RL (SDD11) are checked from 100 MHz to 3 GHz only, not "
                          "over their whole range 50 MHz to 6 GHz: the points of \"IL_TX0.s4p\" "
                          "run from 100 MHz to 3 GHz.")},
        std::pair{edited(thru, 1e12, 1.0, 20, 1, 1, NAN),
                  QString("The IL/RL network \"IL_TX0.s4p\" holds a value that is not a number "
                          "in SDD11 at 2.1 GHz (point 21 of 200)")},
        std::pair{edited(thru, 1e12, 1.0, 199, 1, 1, NAN),
                  QString("The IL/RL network \"IL_TX0.s4p\" holds a value that is not a number "
                          "in SDD11 at 20 GHz (point 200 of 200), outside the range 50 MHz to "
                          "6 GHz that the check reads: that point is left out, and the rest is "
                          "checked.")}}) {
    const PortNetworkPtr modes = lane->clone();
    modes->setPortOrder(Core::PortNetwork::PortOrderSequential);
    modes->convertMatrixToDifferentialWithDefaultMapping(true);
    const QList<LocalMessagePtr> messages = runSession(
        [&] {
          EXPECT_TRUE(comm_.sendDataAuto(zero->getDefaultSettings(), 1));
          EXPECT_TRUE(comm_.sendDataAuto(modes, 2));
        },
        "try { sendDataCatILRLResult(Cat.checkILRL(getDataPortNetwork(2), "
        "getDataCatILRLCriterionSettings(1)), 0); } catch (e) { Out.error(e.message); }\n"
        "status = true;\n");
    EXPECT_TRUE(outputText(messages).contains(words)) << outputText(messages).toStdString();
  }

  // COM of the example pair with one point lost.
  const PortNetworkPtr pair = exampleLane(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p");
  Core::CatPortNetworkSystem dropout;
  dropout.thru_pn = edited(pair, 1e12);
  {
    PelzoParameterMatrix m = dropout.thru_pn->getMatrix();
    std::vector<double> re = m.getFirstValues();
    std::vector<double> im = m.getSecondValues();
    std::fill(re.begin() + 16 * 200, re.begin() + 16 * 201, 0.0);
    std::fill(im.begin() + 16 * 200, im.begin() + 16 * 201, 0.0);
    m.setDataVectors(std::move(re), std::move(im));
    dropout.thru_pn->setMatrix(std::move(m), true);
  }
  Core::CatComSettings com_settings;
  com_settings.setParameterValueString("Port Order", "[1 2 3 4]");
  const QList<LocalMessagePtr> com = runSystem(com_settings, dropout, kComScript);
  EXPECT_TRUE(chunks(com, 0).isEmpty());
  EXPECT_TRUE(outputText(com).contains(
      "The THRU \"coupled_pair.s4p\" transmits nothing at 10.05 GHz (point 201 of 800)"))
      << outputText(com).toStdString();
}

// Script errors raised in the solver reach the job's output and send nothing: an empty CSV
// file name (the settings stay the defaults), a constructor called without new, an unknown
// NEXT/FEXT mode and an unknown IL/RL type (possible only from a stream).
TEST_F(CatSolverRun, ScriptErrorsReachTheOutput) {
  Core::CatNextFextModeSettings mode7 =
      Core::catCreateNextFextModeAlgorithm(0)->getDefaultSettings();
  mode7.mode = 7;
  Core::CatILRLCriterionSettings type9;
  type9.type = 9;
  const Core::CatPortNetworkSystem system = envelopeSystem();
  struct Case {
    const char* statement;
    const char* parts[2];
  };
  const Case cases[] = {
      {"var s = new CatComSettings(); try { s.loadParametersFromCsvFile(''); } "
       "finally { sendDataCatComSettings(s, 5); }",
       {"loadParametersFromCsvFile: ",
        "loadParametersFromCsvFile expects a file name as its first argument."}},
      {"CatComSettings()", {"The specified object can be called with \"new\" only.", ""}},
      {"CatNextFextResult()", {"The specified object can be called with \"new\" only.", ""}},
      {"sendDataCatNextFextResult(Cat.checkNextFext(getDataCatPortNetworkSystem(3), "
       "getDataCatNextFextCriterionSettings(1)), 0)",
       {"checkNextFext: Error checking NEXT / FEXT criteria for \"thru.s4p\".",
        "Unknown NEXT / FEXT mode 7."}},
      {"sendDataCatILRLResult(Cat.checkILRL(getDataPortNetwork(2), "
       "getDataCatILRLCriterionSettings(4)), 0)",
       {"checkILRL: Error checking IL/IR criteria for \"thru.s4p\".",
        "Unknown IL/RL criterion type 9."}},
  };
  for (const Case& c : cases) {
    const QList<LocalMessagePtr> messages = runSession(
        [&] {
          EXPECT_TRUE(comm_.sendDataAuto(mode7, 1));
          EXPECT_TRUE(comm_.sendDataAuto(system.thru_pn, 2));
          EXPECT_TRUE(comm_.sendDataAuto(system, 3));
          EXPECT_TRUE(comm_.sendDataAuto(type9, 4));
        },
        QString("try {\n  %1;\n  Out.info('no error');\n} catch (e) {\n  Out.error(e.message);\n}"
                "\nstatus = true;\n")
            .arg(c.statement));
    const QString output = outputText(messages);
    EXPECT_FALSE(output.contains("no error")) << c.statement;
    for (const char* part : c.parts)
      EXPECT_TRUE(output.contains(part)) << c.statement << ": " << output.toStdString();
    EXPECT_TRUE(chunks(messages, 0).isEmpty()) << c.statement;
    // The script itself ends well: its error was caught.
    const auto end = chunks(messages, -1);
    ASSERT_EQ(end.size(), 1) << c.statement;
    bool status = false;
    DataChunkMessage::getData(*end[0], status);
    EXPECT_TRUE(status) << c.statement;
    const auto settings = chunks(messages, 5);
    if (QString(c.statement).contains("loadParametersFromCsvFile")) {
      ASSERT_EQ(settings.size(), 1);
      Core::CatComSettings unchanged;
      DataChunkMessage::getData(*settings[0], unchanged);
      QByteArray got, defaults;
      SafeDataStream got_stream(&got), defaults_stream(&defaults);
      unchanged.encode(got_stream);
      Core::CatComSettings().encode(defaults_stream);
      EXPECT_EQ(got, defaults);
    }
  }
}

}  // namespace

namespace {

const char* const kStoredForms[] = {"Z", "Y", "S at 75 ohm", "S at 25 ohm"};

}  // namespace

// The same networks stored as Z, as Y and as S at 75 and 25 ohm give in the solver what the S
// files at 50 ohm give: COM of examples/coupled_pair.s4p (12.977 dB; read as S it was 11.768
// and 12.715 dB at 25 and 75 ohm), its IL/RL test-load check (RL failed in three ranges at 25
// and 75 ohm), and the NEXT/FEXT envelopes. The output names every network read so.
TEST_F(CatSolverRun, StoredTypesAndReferencesReadAsSAt50Ohm) {
  const PortNetworkPtr pair = PortNetworkPtr::create();
  ASSERT_EQ(pair->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"), "");
  Core::CatPortNetworkSystem com_system;
  com_system.thru_pn = pair;
  // The pair's lines run 1 -> 3 and 2 -> 4.
  Core::CatComSettings com_settings;
  com_settings.setParameterValueString("Port Order", "[1 2 3 4]");
  Core::CatComResult com;
  Core::catComCalculateResult(com_system, com_settings, com);
  EXPECT_NEAR(com.com_db_, 12.977, 5e-4);

  const PortNetworkPtr mixed = pair->clone();
  mixed->setPortOrder(Core::PortNetwork::PortOrderSequential);
  mixed->convertMatrixToDifferentialWithDefaultMapping(false);
  const Core::CatILRLCriterionAlgorithmPtr zero = Core::catCreateILRLCriterionAlgorithm(0);
  const Core::CatILRLCriterionSettings il_settings = zero->getDefaultSettings();
  const Core::CatILRLResult ilrl = zero->check(mixed, il_settings);
  EXPECT_EQ(ilrl.rl_passed, std::optional<bool>(true));

  const Core::CatPortNetworkSystem envelope = envelopeSystem();
  const Core::CatNextFextModeAlgorithmPtr passive =
      Core::catCreateNextFextModeAlgorithm(Core::CatNextFextPassiveTxRxConnection);
  Core::CatNextFextModeSettings envelope_settings = passive->getDefaultSettings();
  envelope_settings.port_order = Core::PortNetwork::PortOrderSequential;
  const Core::CatNextFextResult next_fext = passive->check(envelope, envelope_settings);

  for (const char* form : kStoredForms) {
    SCOPED_TRACE(form);
    Core::CatPortNetworkSystem stored_com;
    stored_com.thru_pn = orim_test::storedAs(pair, form);
    const QList<LocalMessagePtr> com_messages = runSystem(com_settings, stored_com, kComScript);
    const auto com_results = chunks(com_messages, 0);
    ASSERT_EQ(com_results.size(), 1) << outputText(com_messages).toStdString();
    Core::CatComResult remote_com;
    DataChunkMessage::getData(*com_results[0], remote_com);
    EXPECT_NEAR(remote_com.com_db_, com.com_db_, 1e-6);
    EXPECT_TRUE(outputText(com_messages).contains("it is checked as S-parameters at 50 ohm"))
        << outputText(com_messages).toStdString();

    const PortNetworkPtr stored_mixed = orim_test::storedAs(mixed, form);
    const QList<LocalMessagePtr> il_messages = runSession(
        [&] {
          EXPECT_TRUE(comm_.sendDataAuto(il_settings, 1));
          EXPECT_TRUE(comm_.sendDataAuto(stored_mixed, 2));
        },
        "sendDataCatILRLResult(Cat.checkILRL(getDataPortNetwork(2), "
        "getDataCatILRLCriterionSettings(1)), 0);\nstatus = true;\n");
    const auto il_results = chunks(il_messages, 0);
    ASSERT_EQ(il_results.size(), 1) << outputText(il_messages).toStdString();
    Core::CatILRLResult remote_ilrl;
    DataChunkMessage::getData(*il_results[0], remote_ilrl);
    EXPECT_EQ(remote_ilrl.il_passed, ilrl.il_passed);
    EXPECT_EQ(remote_ilrl.rl_passed, ilrl.rl_passed);
    EXPECT_EQ(remote_ilrl.il_fail_ranges.size(), ilrl.il_fail_ranges.size());
    EXPECT_EQ(remote_ilrl.rl_fail_ranges.size(), ilrl.rl_fail_ranges.size());

    Core::CatPortNetworkSystem stored_envelope;
    stored_envelope.thru_pn = orim_test::storedAs(envelope.thru_pn, form);
    for (const PortNetworkPtr& pn : envelope.next_pns)
      stored_envelope.next_pns << orim_test::storedAs(pn, form);
    for (const PortNetworkPtr& pn : envelope.fext_pns)
      stored_envelope.fext_pns << orim_test::storedAs(pn, form);
    const QList<LocalMessagePtr> envelope_messages =
        runSystem(envelope_settings, stored_envelope, kNextFextScript);
    const auto envelope_results = chunks(envelope_messages, 0);
    ASSERT_EQ(envelope_results.size(), 1) << outputText(envelope_messages).toStdString();
    Core::CatNextFextResult remote_envelope;
    DataChunkMessage::getData(*envelope_results[0], remote_envelope);
    const Core::CatNextFextSingleModeResult got =
        remote_envelope.modes.value(Core::CatNextFextPassiveTxRxConnection);
    const Core::CatNextFextSingleModeResult want =
        next_fext.modes.value(Core::CatNextFextPassiveTxRxConnection);
    EXPECT_EQ(got.passed, want.passed);
    ASSERT_EQ(got.criteria.keys(), want.criteria.keys());
    for (qint32 c : want.criteria.keys()) {
      const Core::CatFailRanges& a = got.criteria.value(c).fail_ranges;
      const Core::CatFailRanges& b = want.criteria.value(c).fail_ranges;
      ASSERT_EQ(a.size(), b.size()) << c;
      for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start_freq_, b[i].start_freq_) << c;
        EXPECT_EQ(a[i].stop_freq_, b[i].stop_freq_) << c;
        EXPECT_NEAR(a[i].margin_db_, b[i].margin_db_, 1e-6) << c;
      }
    }
    EXPECT_EQ(outputText(envelope_messages).count("it is checked as S-parameters at 50 ohm"), 4);
  }
}
