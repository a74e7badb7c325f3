// The Gating tool's calculations against the built orim as solver: the page and its dock
// panel are driven offscreen, both conversions run in the real solver process.
#include "plugins/tool_gating/tests/gating_tool_run_fixture.h"

#include "core/gating/gating.h"
#include "core/gating/gating_window.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

// The largest difference of element (row, col) between the two matrices below max_hz.
double largestDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b, int row,
                         int col, double max_hz) {
  double worst = 0.0;
  const std::vector<double> f = a.getFreqValues(FrequencyHz);
  const std::uint64_t points = std::min(a.getNumFreqs(), b.getNumFreqs());
  for (std::uint64_t p = 0; p < points && f[p] < max_hz; ++p)
    worst = std::max(worst, std::abs(a.getComplex(row, col, p) - b.getComplex(row, col, p)));
  return worst;
}

using gating_test::GatingToolRunTest;
using gating_test::loadExample;

TEST_F(GatingToolRunTest, TimeParametersEnableTheGatesUntilTheDelayChanges) {
  ASSERT_TRUE(startSolver());
  tool_->dockPanel()->setInputPortNetwork(loadExample("coupled_pair.s4p"));
  ASSERT_TRUE(dock()->calculate_tparams_button->isEnabled());
  EXPECT_FALSE(ui()->calculate_smatrix_button->isEnabled());

  ASSERT_TRUE(calculateTime());
  const PortNetworkPtr time = tool_->originalTimePn();
  ASSERT_TRUE(time);
  EXPECT_EQ(time->getMatrix().getParameterType(), ParameterTime);
  EXPECT_EQ(time->getNumPorts(), 4);
  EXPECT_TRUE(ui()->gates_groupbox->isEnabled());
  EXPECT_EQ(ui()->gating_settings_stackedwidget->currentWidget(),
            ui()->gating_settings_settings_page);
  EXPECT_TRUE(ui()->calculate_smatrix_button->isEnabled());
  // T21 is checked in the dock's "Time" tab, so the plotted element is gated.
  EXPECT_TRUE(tool_->gatedTimePn());
  EXPECT_TRUE(errorLines().isEmpty()) << user_messages_.join('|').toStdString();

  // A job that fails leaves the results.
  emit tool_->job()->jobFinished(false);
  EXPECT_EQ(tool_->originalTimePn(), time);

  // A new delay asks for new time parameters.
  dock()->delay_lineedit->setText("0.5");
  emit dock()->delay_lineedit->editingFinished();
  EXPECT_FALSE(tool_->originalTimePn());
  EXPECT_FALSE(tool_->gatedTimePn());
  EXPECT_FALSE(ui()->gates_groupbox->isEnabled());
  EXPECT_FALSE(ui()->calculate_smatrix_button->isEnabled());
  EXPECT_EQ(ui()->gating_settings_stackedwidget->currentWidget(), ui()->gating_settings_empty_page);
  EXPECT_EQ(tool_->settings()->delay_.value, 0.5);
}

TEST_F(GatingToolRunTest, NothingStartsWithoutASolver) {
  tool_->dockPanel()->setInputPortNetwork(loadExample("coupled_pair.s4p"));
  EXPECT_FALSE(tool_->calculateTimeParameters());
  EXPECT_TRUE(user_messages_.contains("3 Not connected to a solver."))
      << user_messages_.join('|').toStdString();
  EXPECT_FALSE(tool_->originalTimePn());
}

TEST_F(GatingToolRunTest, AOnePointInputGivesOneErrorLine) {
  ASSERT_TRUE(startSolver());
  const PortNetworkPtr pn = loadExample("coupled_pair.s4p");
  tool_->dockPanel()->setInputPortNetwork(pn);
  // The panel shares the network; its owner cuts it down to one point.
  pn->setMatrix(orim_test::makeMatrix(4, {orim_test::Block(16, {0.1, 0.0})}), true);
  EXPECT_FALSE(tool_->calculateTimeParameters());
  EXPECT_EQ(errorLines().size(), 1) << user_messages_.join('|').toStdString();
  EXPECT_FALSE(tool_->originalTimePn());
  // The workbench goes on: a full network calculates again.
  tool_->dockPanel()->setInputPortNetwork(loadExample("coupled_pair.s4p"));
  EXPECT_TRUE(calculateTime());
  EXPECT_TRUE(tool_->originalTimePn());
}

TEST_F(GatingToolRunTest, UngatedDifferentialRoundTripKeepsTheNetwork) {
  ASSERT_TRUE(startSolver());
  tool_->dockPanel()->setInputPortNetwork(loadExample("coupled_pair.s4p"));
  dock()->input_diff_mode_checkbox->setChecked(true);
  ASSERT_TRUE(tool_->settings()->diff_mode_);
  ASSERT_TRUE(calculateTime());
  ASSERT_TRUE(tool_->originalTimePn());
  EXPECT_EQ(tool_->originalTimePn()->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  ASSERT_TRUE(calculateS());
  const PortNetworkPtr gated = tool_->gatedFreqPn();
  ASSERT_TRUE(gated);
  const PelzoParameterMatrix& input = tool_->inputPn()->getMatrix();
  const PelzoParameterMatrix& result = gated->getMatrix();
  EXPECT_EQ(result.getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(result.getParameterType(), ParameterS);
  ASSERT_EQ(result.getNumFreqs(), input.getNumFreqs());
  const double below = 0.8 * input.getFreqValues(FrequencyHz).back();
  // Mixed-mode order: DD block first, then CC; SDD21 is (1, 0), SCC11 is (2, 2).
  EXPECT_LT(largestDifference(input, result, 1, 0, below), 0.02);
  EXPECT_LT(largestDifference(input, result, 2, 2, below), 0.02);
  // The example's SDD21 is its odd mode's closed form: a 44 ohm line of 208 ps with the loss
  // factor 3e-6 between 50 ohm ports, -4.66 dB at 10 GHz.
  const std::vector<double> hz = result.getFreqValues(FrequencyHz);
  const size_t at = std::lower_bound(hz.begin(), hz.end(), 10e9 - 1.0) - hz.begin();
  ASSERT_LT(at, hz.size());
  const std::complex<double> s(0.0, 2 * M_PI * hz[at]);
  const std::complex<double> p = std::exp(-s * 208e-12 - 3e-6 * std::sqrt(s));
  const double g = (44.0 - 50.0) / (44.0 + 50.0);
  const double odd_db = 20 * std::log10(std::abs(p * (1.0 - g * g) / (1.0 - g * g * p * p)));
  EXPECT_NEAR(odd_db, -4.66, 0.005);
  EXPECT_NEAR(20 * std::log10(std::abs(result.getComplex(1, 0, at))), odd_db, 0.1);
  EXPECT_TRUE(ui()->export_sparams_button->isEnabled());
  EXPECT_TRUE(errorLines().isEmpty()) << user_messages_.join('|').toStdString();
}

// The tool gates the S form of whatever type its input is stored in, grows that form beyond the
// band, and shows the gated network in the stored type: the example coupled pair as Z or Y gives
// the S file's gated network, single-ended and in differential mode. (Before, the Z values were
// extrapolated and transformed as they were, and came back labelled S.)
TEST_F(GatingToolRunTest, EveryStoredFormGatesLikeTheSFile) {
  ASSERT_TRUE(startSolver());
  Core::GatingSettings settings = *tool_->settings();
  Core::GatingSingleGate gate;
  gate.start_ = 0.0;
  gate.stop_ = 0.5;
  gate.all_affected_ = true;
  settings.gates_ = {gate};
  for (const bool differential : {false, true}) {
    PelzoParameterMatrix s_result;
    for (const ParameterType type : {ParameterS, ParameterZ, ParameterY}) {
      SCOPED_TRACE(testing::Message()
                   << (differential ? "differential" : "single-ended") << ", type " << type);
      const PortNetworkPtr input = loadExample("coupled_pair.s4p");
      PelzoParameterMatrix stored = input->getMatrix();
      stored.convertParameterType(type);
      input->setMatrix(stored, true);
      tool_->setGatingSettings(settings);
      tool_->dockPanel()->setInputPortNetwork(input);
      dock()->input_diff_mode_checkbox->setChecked(differential);
      ASSERT_TRUE(calculateTime());
      ASSERT_TRUE(calculateS());
      ASSERT_TRUE(tool_->gatedFreqPn()) << user_messages_.join('|').toStdString();
      const PelzoParameterMatrix& gated = tool_->gatedFreqPn()->getMatrix();
      EXPECT_EQ(gated.getParameterType(), type);
      EXPECT_EQ(gated.getPortDefinitionType(),
                differential ? PortDefinitionHybrid : PortDefinitionSingleEnded);
      PelzoParameterMatrix s = gated;
      s.convertParameterType(ParameterS);
      if (type == ParameterS) {
        s_result = s;
        continue;
      }
      ASSERT_EQ(s.getNumFreqs(), s_result.getNumFreqs());
      double worst = 0.0;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          worst = std::max(worst, largestDifference(s, s_result, r, c, INFINITY));
      EXPECT_LT(worst, 1e-6);
    }
  }
  EXPECT_TRUE(errorLines().isEmpty()) << user_messages_.join('|').toStdString();
}

TEST_F(GatingToolRunTest, ATwoPortStaysSingleEndedInDifferentialMode) {
  ASSERT_TRUE(startSolver());
  tool_->dockPanel()->setInputPortNetwork(loadExample("matched_line.s2p"));
  dock()->input_diff_mode_checkbox->setChecked(true);
  ASSERT_TRUE(calculateTime());
  ASSERT_TRUE(tool_->originalTimePn());
  EXPECT_EQ(tool_->originalTimePn()->getMatrix().getPortDefinitionType(),
            PortDefinitionSingleEnded);
  ASSERT_TRUE(calculateS());
  ASSERT_TRUE(tool_->gatedFreqPn());
  EXPECT_EQ(tool_->gatedFreqPn()->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_TRUE(errorLines().isEmpty()) << user_messages_.join('|').toStdString();
}

// The page gates a lossy 50 ohm line behind launches of 45 ohm (10 MHz .. 20 GHz) with a
// rectangular bandpass 0.6 .. 1.9 ns on every element, which keeps the first transit. The tool
// converts a copy extended by 25 %, so the gate's residue stays above the band: the gated line
// alone comes back, passive and without a word, at the default rise time and at 10 and 30 ps
// (through the job alone, time parameters of the line itself came back with |S21| up to 80 at
// 20 GHz). A rise time beyond the default is told the band it amplifies at Info level only.
TEST_F(GatingToolRunTest, AGatedLineWithLaunchesComesBackAlone) {
  ASSERT_TRUE(startSolver());
  const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 2000);
  const orim_test::LaunchedLine line = orim_test::launchedLossyLine(f);
  PortNetworkPtr input(new Core::PortNetwork());
  input->setMatrix(line.network, true);
  input->setName("launched.s2p");
  tool_->dockPanel()->setInputPortNetwork(input);
  for (const double rise_ps : {std::nan(""), 10.0, 30.0, 60.0}) {
    SCOPED_TRACE(rise_ps);
    Core::GatingSettings settings = *tool_->settings();
    settings.rise_time_ = {rise_ps, TimePs};
    Core::GatingSingleGate gate;
    gate.start_ = 0.6;
    gate.stop_ = 1.9;
    gate.all_affected_ = true;
    settings.gates_ = {gate};
    tool_->setGatingSettings(settings);
    ASSERT_TRUE(calculateTime());
    outputs_.clear();
    ASSERT_TRUE(calculateS());
    ASSERT_TRUE(tool_->gatedFreqPn());
    const PelzoParameterMatrix& gated = tool_->gatedFreqPn()->getMatrix();
    ASSERT_EQ(gated.getNumFreqs(), f.size());
    double worst = 0.0, largest = 0.0;
    for (size_t p = 0; p < f.size(); ++p) {
      worst = std::max(
          {worst, std::abs(gated.getComplex(1, 0, p) - line.first_transit.getComplex(1, 0, p)),
           std::abs(gated.getComplex(0, 0, p))});
      largest = std::max(largest, std::abs(gated.getComplex(1, 0, p)));
    }
    EXPECT_LT(worst, 0.045);
    EXPECT_LT(largest, 1.0);
    // Only the note of the amplified band, at 60 ps (the default is 42.8 ps here).
    if (rise_ps > 42.8) {
      ASSERT_EQ(outputs_.size(), 1) << outputs_.join('|').toStdString();
      EXPECT_TRUE(
          outputs_[0].startsWith("The rise time 60 ps amplifies what a gate leaves above "
                                 "14.3 GHz"));
      EXPECT_TRUE(outputs_[0].contains("stay as passive as the network"))
          << outputs_[0].toStdString();
    } else {
      EXPECT_TRUE(outputs_.isEmpty()) << outputs_.join('|').toStdString();
    }
  }
}

// Settings as an imported file gives them: a rise time of the user's and one gate on every
// element, on the example matched line. A notch over 5 .. 9 ns, long after the line's pulse,
// gives the line back with every window; a Hanning bandpass over -1 .. 3 ns holds the whole
// response and weights it by the window at the pulse. Before, the way back divided by the
// default pulse (|S21| 3.6 at 10 ps) and the windowed integral jumped after the gate (|S21| in
// the thousands).
TEST_F(GatingToolRunTest, GatesAtAUsersRiseTimeKeepTheLine) {
  ASSERT_TRUE(startSolver());
  tool_->dockPanel()->setInputPortNetwork(loadExample("matched_line.s2p"));
  const PelzoParameterMatrix& line = tool_->inputPn()->getMatrix();
  const double below = 0.8 * line.getFreqValues(FrequencyHz).back();
  for (int window : getGatingWindowFunctions()) {
    for (bool inside : {false, true}) {
      if (inside && window != GatingWindowHanning)
        continue;
      SCOPED_TRACE(window);
      SCOPED_TRACE(inside ? "bandpass" : "notch");
      Core::GatingSettings settings = *tool_->settings();
      settings.rise_time_ = {10.0, TimePs};
      Core::GatingSingleGate gate;
      gate.window_function_ = static_cast<GatingWindowFunction>(window);
      gate.start_ = inside ? -1.0 : 5.0;
      gate.stop_ = inside ? 3.0 : 9.0;
      gate.inside_ = inside;
      gate.all_affected_ = true;
      settings.gates_ = {gate};
      tool_->setGatingSettings(settings);
      ASSERT_TRUE(calculateTime());
      ASSERT_TRUE(calculateS());
      ASSERT_TRUE(tool_->gatedFreqPn());
      double scale = 1.0;
      if (inside) {
        const PelzoParameterMatrix& time = tool_->originalTimePn()->getMatrix();
        const std::vector<double> s21 = time.getTimeData(1, 0);
        const size_t peak = std::max_element(s21.begin(), s21.end()) - s21.begin();
        int s = 0, e = 0;
        Core::gatingGetIntervalIndices(time.getTimePoints(), -1e-9, 3e-9, s, e);
        std::vector<double> w(static_cast<size_t>(e - s + 1));
        gatingGetWindowFunction(window)(w, e - s + 1);
        scale = w[peak - static_cast<size_t>(s)];
      }
      const PelzoParameterMatrix& gated = tool_->gatedFreqPn()->getMatrix();
      ASSERT_EQ(gated.getNumFreqs(), line.getNumFreqs());
      const std::vector<double> f = line.getFreqValues(FrequencyHz);
      double worst = 0.0;
      for (size_t p = 0; f[p] < below; ++p)
        worst =
            std::max(worst, std::abs(gated.getComplex(1, 0, p) - scale * line.getComplex(1, 0, p)));
      EXPECT_LT(worst, 0.02) << "weight " << scale;
      EXPECT_TRUE(errorLines().isEmpty()) << user_messages_.join('|').toStdString();
    }
  }

  // The tool converts a copy extended to 50 GHz: at 40 ps the pulse keeps 1.5e-4 there, too little
  // to divide out. The way back says so, and no network passes for the gated one.
  Core::GatingSettings settings = *tool_->settings();
  settings.rise_time_ = {40.0, TimePs};
  tool_->setGatingSettings(settings);
  ASSERT_TRUE(calculateTime());
  outputs_.clear();
  ASSERT_TRUE(calculateS());
  EXPECT_FALSE(tool_->gatedFreqPn());
  bool said = false;
  for (const QString& line : outputs_)
    said |= line.contains(
                "The rise time 40 ps is too long for the way back to frequency "
                "parameters") &&
            line.contains("at most 35.5 ps");
  EXPECT_TRUE(said) << outputs_.join('|').toStdString();
}
}  // namespace
