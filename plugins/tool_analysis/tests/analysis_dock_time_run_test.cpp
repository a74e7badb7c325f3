// The time page's settings run as they are by the TDR/TDT job in the built orim as solver.
#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/common_tdr_tdt/tdr_tdt_job.h"
#include "plugins/tool_analysis/analysis_dock_widget.h"
#include "testing/network_stored_forms.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_analysis_dock_widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

class AnalysisDockTimeRunTest : public orim_test::SolverSessionTest {
 protected:
  // The application object has to exist before any widget is made, so it comes ahead of the base
  // set-up.
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    initCommonTdrTdtResources();
  }
};

TEST_F(AnalysisDockTimeRunTest, AutoAssignedTwoPortGivesTheTransmissionAtChannelTwo) {
  PortNetworkPtr line(new Core::PortNetwork());
  // A matched line: no reflection, and a transmission of magnitude 1 whose phase falls linearly
  // with frequency, which is a pure delay of 0.2 ns.
  line->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(2e7, 2e7, 1000),
                                        [](int r, int c, double f) {
                                          return r != c ? std::polar(1.0, -2 * M_PI * f * 2e-10)
                                                        : std::complex<double>(0.0);
                                        }),
                  true);
  line->setName("line");
  AnalysisDockWidget dock("analysis_dock_run_test");
  // Puts the page's default period and step in place, on which the sample count checked below
  // rests.
  dock.restoreUiState(QString());
  dock.ui()->mode_time_domain->setChecked(true);
  dock.addPortNetworks({line});
  dock.ui()->time_auto_assign_channels_button->click();
  ASSERT_TRUE(dock.ui()->time_calculate_button->isEnabled());

  ASSERT_TRUE(startSolver());
  TdrTdtJob job;
  // Attached to the job before createScript, so that the end of the run cannot be missed.
  orim_test::JobResult finished(job);
  const QList<PortNetworkPtr> inputs = dock.getInputPortNetworks();
  ASSERT_TRUE(job.createScript(inputs.toVector(), dock.getTdrTdtSettings()));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  ASSERT_TRUE(job.script_status_) << outputs_.join('\n').toStdString();
  ASSERT_EQ(job.results_.size(), 1);
  const Core::TdrTdtResult& r = *job.results_[0];
  EXPECT_EQ(r.time_.size(), 5000);  // 10 ns in steps of 2 ps
  ASSERT_TRUE(r.hasTdtData(2));
  EXPECT_EQ(r.getTdtData(2).size(), 5000);
  // Auto-assign makes channel 1 the source, so its response counts as reflection and not as
  // transmission.
  EXPECT_FALSE(r.hasTdtData(1));
}

TEST_F(AnalysisDockTimeRunTest, ALineReadsItsImpedanceAtItsFilesReferenceAndShortEdgesAreWarnedOf) {
  // A lossless 50 ohm line of 200 ps to 40 GHz (band rise time 21.4 ps) referred to 75 ohm.
  orim_test::LineSpec spec;
  spec.reference = 75.0;
  spec.delay_s = 200e-12;
  PelzoParameterMatrix matrix = orim_test::makeLine(spec, orim_test::linearFreqs(2e7, 2e7, 2000));
  // A 50 ohm line seen from 75 ohm reflects (50 - 75) / (50 + 75) = -0.2. Turned back with 75 ohm
  // this gives 75 * 0.8 / 1.2 = 50; a calculation that assumed 50 ohm would read 33.3, so the
  // check below shows that the network's own reference is used.
  matrix.setRefImpedance(ImpedanceValue(75.0, Ohm));
  PortNetworkPtr line(new Core::PortNetwork());
  line->setMatrix(matrix, true);
  line->setName("line_75");
  AnalysisDockWidget dock("analysis_dock_run_test");
  dock.restoreUiState(QString());
  dock.ui()->mode_time_domain->setChecked(true);
  dock.addPortNetworks({line});
  dock.ui()->time_auto_assign_channels_button->click();
  ASSERT_TRUE(startSolver());
  // The two rise times lie on either side of the 21.4 ps limit: 35 ps must run without a warning
  // and 10 ps must cause one, while the impedance has to come out right in both runs.
  for (const char* rise_ps : {"35", "10"}) {
    dock.ui()->time_rise_time_lineedit->setText(rise_ps);
    ASSERT_TRUE(dock.ui()->time_calculate_button->isEnabled());
    // The solver keeps running between the two passes, so the output of the first has to go before
    // the second is searched for the warning.
    outputs_.clear();
    TdrTdtJob job;
    orim_test::JobResult finished(job);
    ASSERT_TRUE(job.createScript(dock.getInputPortNetworks().toVector(), dock.getTdrTdtSettings()));
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    ASSERT_TRUE(job.script_status_) << outputs_.join('\n').toStdString();
    ASSERT_EQ(job.results_.size(), 1);
    const Core::TdrTdtResult& r = *job.results_[0];
    EXPECT_EQ(r.reference_impedance_, 75.0);
    const QVector<double> z = r.getTdrSeImpedance(1, true);
    // Guards the fixed index below. The far end's reflection returns only after the 400 ps round
    // trip, so a sample at 0.2 ns still sees the line itself.
    ASSERT_GT(z.size(), 150);
    EXPECT_NEAR(z[100], 50.0, 0.5) << rise_ps;  // 0.2 ns, on the line
    const bool warned = outputs_.join('\n').contains(
        "The rise time of 10 ps is shorter than the 21.4 ps that the data's band up to 40 GHz "
        "holds");
    EXPECT_EQ(warned, QString(rise_ps) == "10") << outputs_.join('\n').toStdString();
  }
}

TEST_F(AnalysisDockTimeRunTest, ALineStoredAsZOrYGivesTheProfilesOfItsSForm) {
  // A lossy 50 ohm line of 200 ps, whose Z and Y have poles at its half-wave resonances,
  // through the time page as S, Z and Y networks: one set of responses.
  orim_test::LineSpec spec;
  spec.delay_s = 200e-12;
  // The half-wave resonances of a 200 ps line are multiples of 2.5 GHz, which is exactly point 125
  // of the 20 MHz grid. Without loss Z and Y would be infinite there; the loss keeps them finite
  // but large.
  spec.loss_sqrt = 1e-6;
  spec.loss_linear = 2e-12;
  const PelzoParameterMatrix s = orim_test::makeLine(spec, orim_test::linearFreqs(2e7, 2e7, 2000));
  QList<PortNetworkPtr> lines;
  using orim_test::StoredForm;
  // S comes first because results_[0] serves as the reference for the other two.
  for (const StoredForm form : {StoredForm::S, StoredForm::Z, StoredForm::Y}) {
    PortNetworkPtr line(new Core::PortNetwork());
    line->setMatrix(orim_test::storedAs(s, form), true);
    line->setName(QString("line_%1").arg(orim_test::storedFormName(form)));
    lines << line;
  }
  AnalysisDockWidget dock("analysis_dock_run_test");
  dock.restoreUiState(QString());
  dock.ui()->mode_time_domain->setChecked(true);
  dock.addPortNetworks(lines);
  dock.ui()->time_auto_assign_channels_button->click();
  ASSERT_TRUE(dock.ui()->time_calculate_button->isEnabled());
  ASSERT_TRUE(startSolver());
  TdrTdtJob job;
  orim_test::JobResult finished(job);
  ASSERT_TRUE(job.createScript(dock.getInputPortNetworks().toVector(), dock.getTdrTdtSettings()));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  ASSERT_TRUE(job.script_status_) << outputs_.join('\n').toStdString();
  ASSERT_EQ(job.results_.size(), 3);
  const QVector<double> expected = job.results_[0]->getTdrSeImpedance(1, false);
  ASSERT_GT(expected.size(), 150);
  EXPECT_NEAR(expected[100], 50.0, 0.5);  // 0.2 ns, on the line
  for (int i = 1; i < 3; ++i) {
    const QVector<double> z = job.results_[i]->getTdrSeImpedance(1, false);
    // Equal lengths are required before the loop below indexes both series together.
    ASSERT_EQ(z.size(), expected.size()) << i;
    // The largest deviation over the whole response is compared, so a single bad sample near a
    // resonance would fail the test.
    double worst = 0.0;
    for (int k = 0; k < z.size(); ++k) worst = std::max(worst, std::fabs(z[k] - expected[k]));
    EXPECT_LT(worst, 1e-6) << lines[i]->getName().toStdString();
  }
}

}  // namespace
