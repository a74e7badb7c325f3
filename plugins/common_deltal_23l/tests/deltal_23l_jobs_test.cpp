// The 2L and 3L jobs against the built orim as solver, also on what the
// input dock hands them.
#include "plugins/common_deltal_23l/deltal_23l_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "plugins/common_deltal/delta_l_23l_report_tables.h"
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"
#include "testing/delta_l_traces.h"
#include "testing/event_loop.h"
#include "testing/network_stored_forms.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_deltal_23l_dock_widget.h"

#include <gtest/gtest.h>

namespace {

using orim_test::JobResult;

// `odd_even_lines` false gives a pair on 1→3 and 2→4, as the example lines
// are measured.
PortNetworkPtr trace(int ports, double inches, int points = 200, bool odd_even_lines = true) {
  const orim_test::DeltaLLineModel model;
  // A single point gives a network at 1 GHz alone, which is enough for the loss calculation but
  // not for the conversion to time parameters.
  const std::vector<double> hz =
      points > 1 ? orim_test::evenlySpacedHz(1e7, 2e10, points) : std::vector<double>{1e9};
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(ports == 2 ? orim_test::deltaLTwoPortTrace(model, inches, hz)
                           : orim_test::deltaLFourPortTrace(model, inches, hz, odd_even_lines),
                true);
  // Set to odd-even whatever `odd_even_lines` says, so passing false builds a network whose port
  // order contradicts its through paths.
  pn->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  pn->setName(QStringLiteral("line_%1in").arg(inches));
  return pn;
}

// A port definition type of 0 means single-ended.
bool isMixedMode(const PortNetworkPtr& pn) {
  return pn->getMatrix().getPortDefinitionType() != 0;
}

bool isTime(const PortNetworkPtr& pn) {
  return pn->getMatrix().getParameterType() == ParameterTime;
}

class DeltaL23LJobTest : public orim_test::SolverSessionTest {
 protected:
  // Hands a chunk to the job as if the solver had sent it.
  template <class T>
  static void feed(SolverJob& job, const T& value, int id) {
    // The chunk is serialized and parsed again, so the job sees a message built from bytes.
    // createFromData() gets the parcel without its first 8 bytes.
    const LocalMessagePtr received =
        LocalMessage::createFromData(DataChunkMessage::create(value, id)->toParcel().mid(8));
    ASSERT_TRUE(received);
    // The direct connection handles the chunk before feed() returns, and so before the test waits
    // for the solver's own messages.
    QMetaObject::invokeMethod(&job, "dispatchMessage", Qt::DirectConnection,
                              Q_ARG(LocalMessagePtr, received));
  }
  QString output() const { return outputs_.join('|'); }
};

TEST_F(DeltaL23LJobTest, ScriptsAreTheFixedTexts) {
  // The ids tell the job what a chunk is: 0 is the result, 1 and 2 are the time traces. The loss
  // is calculated first because the loop converts the same trace objects in place, and the
  // calculation needs them single-ended. `status` is set last, so it stays unset when any step
  // throws.
  EXPECT_EQ(DeltaL23LScripts::twoTrace(),
            "\n\tvar trace1 = getDataPortNetwork(1);\n\tvar trace2 = getDataPortNetwork(2);\n\n\t"
            "// Delta-L calculation function expects single-ended matrices\n\tvar result_pn = "
            "DeltaL.calculateDeltaL2L(trace1, trace2);  // This throws on error\n\t"
            "sendDataPortNetwork(result_pn, 0);\n\n\tvar traces = [trace1, trace2];\n\tfor (var "
            "i = 0; i < traces.length; ++i) {\n\t\t// Time parameters should be differential "
            "(?)\n\t\ttraces[i].convertToDifferentialWithDefaultMapping();\n\t\ttraces[i]."
            "convertToTimeParameters();\n\t\tsendDataPortNetwork(traces[i], i+1);\n\t}\n\n\t"
            "status = true;\n");
  // Three results take the ids 0 to 2, which moves the time traces to 3 to 5. The order of the
  // steps is the same as for two traces.
  EXPECT_EQ(DeltaL23LScripts::threeTrace(),
            "\n\tvar trace1 = getDataPortNetwork(1);\n\tvar trace2 = getDataPortNetwork(2);\n\t"
            "var trace3 = getDataPortNetwork(3);\n\n\t// Delta-L calculation function expects "
            "single-ended matrices\n\tvar result_pns = DeltaL.calculateDeltaL3L(trace1, trace2, "
            "trace3);  // This throws on error\n\tfor (var i = 0; i < result_pns.length; ++i) "
            "{\n\t\tsendDataPortNetwork(result_pns[i], i);\n\t}\n\n\tvar traces = [trace1, "
            "trace2, trace3];\n\tfor (var i = 0; i < traces.length; ++i) {\n\t\t// Time "
            "parameters should be differential (?)\n\t\ttraces[i]."
            "convertToDifferentialWithDefaultMapping();\n\t\ttraces[i].convertToTimeParameters();"
            "\n\t\tsendDataPortNetwork(traces[i], i+3);\n\t}\n\n\tstatus = true;\n");
}

TEST_F(DeltaL23LJobTest, TwoPortTracesGiveAResultAndTwoPortTimeTraces) {
  ASSERT_TRUE(startSolver());
  CalculateDeltaL2LJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(trace(2, 10), trace(2, 5)));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.status_) << output().toStdString();
  ASSERT_TRUE(job.result_);
  // A pair of traces reduces to a network with one port, whatever the port count of the inputs;
  // the 4-port test finds the same.
  EXPECT_EQ(job.result_->getNumPorts(), 1);
  ASSERT_EQ(job.time_domain_traces_.size(), 2);
  for (const PortNetworkPtr& pn : job.time_domain_traces_) {
    ASSERT_TRUE(pn);
    EXPECT_EQ(pn->getNumPorts(), 2);
    EXPECT_TRUE(isTime(pn));
    // The script asks for the differential conversion here too, but a 2-port trace comes back
    // single-ended.
    EXPECT_FALSE(isMixedMode(pn));
  }
  // The time traces keep the input order and names: index 1 is the second argument of execute().
  EXPECT_EQ(job.time_domain_traces_[1]->getName(), "line_5in");
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(DeltaL23LJobTest, FourPortTracesGiveThreeResultsAndMixedModeTimeTraces) {
  ASSERT_TRUE(startSolver());
  CalculateDeltaL3LJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(trace(4, 10), trace(4, 5), trace(4, 2)));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.status_) << output().toStdString();
  // One result for each of the three networks that the script's calculation returns, against a
  // single one in the 2L job.
  ASSERT_EQ(job.results_.size(), 3);
  for (const PortNetworkPtr& pn : job.results_) {
    ASSERT_TRUE(pn);
    EXPECT_EQ(pn->getNumPorts(), 1);
  }
  ASSERT_EQ(job.time_domain_traces_.size(), 3);
  const QStringList names{"line_10in", "line_5in", "line_2in"};
  for (int i = 0; i < 3; ++i) {
    const PortNetworkPtr& pn = job.time_domain_traces_[i];
    ASSERT_TRUE(pn);
    // Trace i is sent under id i + 3 and must end up at index i, so "line_10in" with id 3 comes
    // first.
    EXPECT_EQ(pn->getName(), names[i]);
    EXPECT_EQ(pn->getNumPorts(), 4);
    EXPECT_TRUE(isTime(pn));
    EXPECT_TRUE(isMixedMode(pn));
  }
}

// Ids above and below the range 0 to 2 are logged and dropped. They must neither end the job nor
// add entries to its lists.
TEST_F(DeltaL23LJobTest, ChunksUnderUnknownIdsAreDroppedAndTheJobGoesOn) {
  ASSERT_TRUE(startSolver());
  CalculateDeltaL2LJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(trace(2, 10), trace(2, 5)));
  // Fed right after execute(), before the event loop runs, so the job still has to take the
  // solver's real chunks afterwards.
  feed(job, trace(2, 1), 6);
  feed(job, trace(2, 1), -2);
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.status_);
  EXPECT_EQ(job.time_domain_traces_.size(), 2);
  EXPECT_EQ(logText().count("ASSERTION FAILED: id >= 0 && id <= 2"), 2) << logText().toStdString();
}

TEST_F(DeltaL23LJobTest, AnUndecodableChunkEndsTheJobWithFailure) {
  ASSERT_TRUE(startSolver());
  CalculateDeltaL3LJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(trace(2, 10), trace(2, 5), trace(2, 2)));
  // Id 0 is valid, so the chunk passes the range check, but it holds an integer where a network is
  // expected. The failed decoding ends the job.
  feed(job, qint32(7), 0);
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_FALSE(finished.all_ok());
  EXPECT_TRUE(job.results_.isEmpty());
  // The solver may still be working when the job gives up; the end must be reported a single time
  // all the same.
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(DeltaL23LJobTest, AFailedTimeConversionKeepsTheResultAndReportsStatusFalse) {
  ASSERT_TRUE(startSolver());
  CalculateDeltaL2LJob job;
  JobResult finished(job);
  // One frequency point is enough for the loss, which the script sends before the time conversion
  // throws. That is why result_ is filled while the list of time traces stays empty.
  ASSERT_TRUE(job.execute(trace(2, 10, 1), trace(2, 5, 1)));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  // The two flags differ in meaning: all_ok tells that the session ran to its end, status_ that
  // the script did. A script error leaves the first true and the second false, so a caller has to
  // look at both.
  EXPECT_TRUE(finished.all_ok());
  EXPECT_FALSE(job.status_);
  EXPECT_TRUE(job.result_);
  EXPECT_TRUE(job.time_domain_traces_.isEmpty());
  EXPECT_TRUE(output().contains("Solver error: ")) << output().toStdString();
}

TEST_F(DeltaL23LJobTest, AKilledSolverFinishesTheJobOnceWithFailure) {
  ASSERT_TRUE(startSolver());
  CalculateDeltaL3LJob job;
  JobResult finished(job);
  // Long traces keep the solver busy long enough to be killed mid-run.
  ASSERT_TRUE(job.execute(trace(4, 10, 4000), trace(4, 5, 4000), trace(4, 2, 4000)));
  killSolver();
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_FALSE(finished.all_ok());
  // Goes on handling events for a while, so that a late second finish signal would be counted.
  spinFor(300);
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(DeltaL23LJobTest, NothingStartsWithoutTracesOrSolver) {
  {
    // The solver is not started yet. execute() returns false and tells the user why, and no finish
    // signal can be expected.
    CalculateDeltaL2LJob job;
    JobResult finished(job);
    EXPECT_FALSE(job.execute(trace(2, 10), trace(2, 5)));
    EXPECT_TRUE(user_messages_.join('|').contains("Not connected to a solver."))
        << user_messages_.join('|').toStdString();
  }
  ASSERT_TRUE(startSolver());
  CalculateDeltaL2LJob two;
  CalculateDeltaL3LJob three;
  JobResult two_finished(two);
  JobResult three_finished(three);
  // The missing trace is the last one in both calls, so execute() has to look at every argument
  // and not just the first.
  EXPECT_FALSE(two.execute(trace(2, 10), PortNetworkPtr()));
  EXPECT_FALSE(three.execute(trace(2, 10), trace(2, 5), PortNetworkPtr()));
  // The refusal leaves no session open that would block a later calculation.
  EXPECT_FALSE(comm()->hasActiveSession());
  spinFor(100);
  // A refused start is reported by the return value alone. Code that waits for the finish signal
  // after a false return would wait forever.
  EXPECT_EQ(two_finished.count() + three_finished.count(), 0);
}

}  // namespace

namespace {

// What the dock accepts reaches the core as it is: a 2-port trace 1 beside
// 4-port traces 2 and 3 is refused there, in the solver.
class DeltaL23LDockJobTest : public orim_test::SolverSessionTest {
 protected:
  // Widgets need a QApplication, so it is set up before the base class prepares the solver
  // session.
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
  }
};

TEST_F(DeltaL23LDockJobTest, MixedPortCountsEndInASolverError) {
  ASSERT_TRUE(startSolver());
  DeltaL23LDockWidget dock(true, "deltal_3l");
  // The order matters: with the 2-port trace 1 loaded first, the dock would refuse the 4-port
  // traces 2 and 3 and the mix would never reach the solver.
  dock.setTraceNetwork(2, trace(4, 5));
  dock.setTraceNetwork(3, trace(4, 2));
  dock.setTraceNetwork(1, trace(2, 10));
  ASSERT_TRUE(dock.form()->calculate_button->isEnabled());
  CalculateDeltaL3LJob job;
  JobResult finished(job);
  // Prepared with false, because the script's calculation expects single-ended matrices.
  ASSERT_TRUE(job.execute(dock.getTrace1Input().getPreparedNetwork(false),
                          dock.getTrace2Input().getPreparedNetwork(false),
                          dock.getTrace3Input().getPreparedNetwork(false)));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  // The refusal is a script error, so the session itself still counts as completed.
  EXPECT_TRUE(finished.all_ok());
  EXPECT_FALSE(job.status_);
  EXPECT_TRUE(job.results_.isEmpty());
  const QString output = outputs_.join('|');
  EXPECT_TRUE(output.contains("Solver error: ")) << output.toStdString();
  EXPECT_TRUE(output.contains("Delta-L: Both matrices must have the same number of ports."))
      << output.toStdString();
}

}  // namespace

namespace {

// Pairs on 1→3 and 2→4 in the dock's default order 1→2, 3→4: the solver
// names the port order and never reaches the inverse of a block without
// transmission.
TEST_F(DeltaL23LDockJobTest, AWrongPortOrderIsNamedInTheSolverError) {
  ASSERT_TRUE(startSolver());
  DeltaL23LDockWidget dock(false, "deltal_2l");
  // False puts the through paths on 1→3 and 2→4, against the order that the dock assumes.
  dock.setTraceNetwork(1, trace(4, 5, 200, false));
  dock.setTraceNetwork(2, trace(4, 2, 200, false));
  // Guards the premise of the test: with another default in the dock, the port order might fit the
  // lines and no error would come.
  ASSERT_EQ(dock.form()->trace1_port_order_combo->currentData().toInt(),
            int(Core::PortNetwork::PortOrderOddEven));
  CalculateDeltaL2LJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(dock.getTrace1Input().getPreparedNetwork(false),
                          dock.getTrace2Input().getPreparedNetwork(false)));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_FALSE(job.status_);
  EXPECT_FALSE(job.result_);
  const QString output = outputs_.join('|');
  // The message names the first trace passed to the job, here the 5 inch line.
  EXPECT_TRUE(output.contains("\"line_5in\": The through paths of port order 1→2, 3→4 carry "))
      << output.toStdString();
  EXPECT_TRUE(output.contains("please check the port order.")) << output.toStdString();
  EXPECT_FALSE(output.contains("Cannot calculate inverse complex matrix.")) << output.toStdString();
}

}  // namespace

namespace {

// The job as the 2L tool runs it, on traces stored as Z or Y: the loss of the
// S traces, and time traces that give the same impedance table; a trace at
// 75 ohm beside one at 50 is refused in the solver, by name.
TEST_F(DeltaL23LJobTest, TracesStoredAsZOrYGiveTheLossAndImpedancesOfTheSTraces) {
  ASSERT_TRUE(startSolver());
  using orim_test::StoredForm;
  // Replaces the matrix of the network it is given and returns the same object. That is fine here
  // because trace() builds a new network for each call.
  auto stored = [](PortNetworkPtr pn, StoredForm form) {
    pn->setMatrix(orim_test::storedAs(pn->getMatrix(), form), true);
    return pn;
  };
  struct Run {
    PortNetworkPtr result;
    DeltaLReportTable impedances;
  };
  // Runs one 2L job and fills `out`. A failing ASSERT leaves only this lambda, so the callers wrap
  // it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  auto run = [&](StoredForm first, StoredForm second, Run& out) {
    CalculateDeltaL2LJob job;
    JobResult finished(job);
    const PortNetworkPtr a = stored(trace(4, 10, 400), first);
    const PortNetworkPtr b = stored(trace(4, 5, 400), second);
    ASSERT_TRUE(job.execute(a, b));
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    out.result = job.result_;
    // The table needs the time traces, so it stays empty when the script did not reach its end.
    if (job.status_)
      out.impedances = deltaL23LBuildImpedanceReportTable(
          {a, b}, DeltaLResultList(job.time_domain_traces_.begin(), job.time_domain_traces_.end()));
  };
  Run expected;
  // The run with both traces stored as S is the reference for the others.
  ASSERT_NO_FATAL_FAILURE(run(StoredForm::S, StoredForm::S, expected));
  ASSERT_TRUE(expected.result);
  // value() gives an empty row if the table is too short, and the size check then fails instead of
  // an access out of range. Row 1 is used because the loops below also leave out row 0.
  const QVector<QVariant> row = expected.impedances.value(1);
  ASSERT_EQ(row.size(), 2);
  // The time traces are differential, so the impedance is about twice that of a single line: lines
  // of 50 ohm would give 100, with 1 ohm of tolerance.
  EXPECT_NEAR(row[0].toDouble(), 2.0 * orim_test::DeltaLLineModel().lineOhm, 1.0);
  // Covers both traces converted from the same form, and a mix in which only the first needs
  // conversion.
  for (const auto& forms : {std::make_pair(StoredForm::Z, StoredForm::Z),
                            std::make_pair(StoredForm::Y, StoredForm::S)}) {
    SCOPED_TRACE(std::string(orim_test::storedFormName(forms.first)) + "/" +
                 orim_test::storedFormName(forms.second));
    Run got;
    ASSERT_NO_FATAL_FAILURE(run(forms.first, forms.second, got));
    ASSERT_TRUE(got.result) << output().toStdString();
    EXPECT_LT(orim_test::largestSDifference(got.result->getMatrix(), expected.result->getMatrix()),
              1e-6);
    // Fatal, because the loop below uses the row numbers of one table to index the other.
    ASSERT_EQ(got.impedances.size(), expected.impedances.size());
    for (int r = 1; r < got.impedances.size(); ++r)
      for (int c = 0; c < got.impedances[r].size(); ++c)
        if (got.impedances[r][c].type() == QVariant::Double) {
          // Only numeric cells are compared, so texts in the table do not matter.
          EXPECT_NEAR(got.impedances[r][c].toDouble(), expected.impedances[r][c].toDouble(), 1e-6)
              << r << ", " << c;
        }
  }
  Run refused;
  ASSERT_NO_FATAL_FAILURE(run(StoredForm::S, StoredForm::S75, refused));
  // The different reference impedance stops the script before the loss is sent, so there is no
  // result at all, unlike a failure in the time conversion.
  EXPECT_FALSE(refused.result);
  EXPECT_TRUE(
      output().contains("Converting reference impedance is not implemented: the networks "
                        "do not share one reference impedance (50 ohm: \"line_10in\"; "
                        "75 ohm: \"line_5in\")."))
      << output().toStdString();
}

}  // namespace
