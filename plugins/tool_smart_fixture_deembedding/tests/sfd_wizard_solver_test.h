#pragma once
// The wizard on a plain host offscreen with the built orim as its solver: the fixture that the
// job-run tests share, with the steps that bring the wizard to a page the way a user does
// (files written to a temporary folder and loaded through the page's own dialogs). Include the
// generated form of the wizard before it.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"

#include "core/sfd/sfd_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_jobs.h"
#include "testing/event_loop.h"
#include "testing/fixture_example_networks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orim_test {

inline PortNetworkPtr sfdNetwork(const PelzoParameterMatrix& matrix) {
  auto pn = PortNetworkPtr::create();
  pn->setMatrix(matrix, true);
  return pn;
}

// A 2x-thru of two matched 50 ohm lines of `delay` each.
inline PelzoParameterMatrix matchedTwoXThru(double delay) {
  LineSpec half;
  half.delay_s = delay;
  return makeTwoXThru(makeLine(half, linearFreqs(5e7, 5e7, 400)));
}

// The largest element difference of two matrices of equal shape.
inline double largestDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  EXPECT_EQ(a.getNumPorts(), b.getNumPorts());
  EXPECT_EQ(a.getNumFreqs(), b.getNumFreqs());
  double largest = 0.0;
  const int n = static_cast<int>(a.getNumPorts());
  for (pelzo_uint64 p = 0; p < a.getNumFreqs() && p < b.getNumFreqs(); ++p)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        largest = std::max(largest, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return largest;
}

class SfdWizardSolverTest : public SolverSessionTest {
 protected:
  using Tool = SmartFixtureDeembeddingTool;

  void SetUp() override {
    widgetTestApp();
    SolverSessionTest::SetUp();
    registerCoreMetaTypes();
    registerSfdMetaTypes();
    static PluginToolSmartFixtureDeembedding plugin;
    static const bool ready = plugin.init();
    ASSERT_TRUE(ready);
    AppSettings::remove(Tool::kId);
    ASSERT_TRUE(files_.isValid());
    tool_ = ToolBase::create(Tool::kId).dynamicCast<Tool>();
    top_ = tool_->run();
  }
  void TearDown() override {
    delete top_.data();
    tool_.reset();
    AppSettings::remove(Tool::kId);
    SolverSessionTest::TearDown();
  }
  Ui_SmartFixtureDeembeddingWidget* ui() const { return tool_->ui(); }

  QString write(const QString& name, const PelzoParameterMatrix& matrix) {
    const QString path = files_.filePath(name);
    EXPECT_EQ(sfdNetwork(matrix)->saveMatrixToTouchstone(path, false, 0), "");
    return path;
  }
  // Start (2-port DUT, 2-port fixtures) -> the total, written as `total_name` and loaded
  // through the page -> Load Thru with the thrus written and loaded, then named as given.
  void loadThrus(const PelzoParameterMatrix& total,
                 const QList<QPair<QString, PelzoParameterMatrix>>& thrus,
                 const QString& total_name = QStringLiteral("total.s2p")) {
    ui()->dut_2_fixture_2_radiobutton->click();
    ui()->next_page_button->click();
    {
      AnsweredQuestions questions;
      questions.answer(Answer::openFile(write(total_name, total)));
      ui()->total_block_browse_button->click();
    }
    ASSERT_TRUE(tool_->totalBlockInfo().hasBlock());
    ui()->next_page_button->click();
    ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->load_thru_page);
    QStringList paths;
    for (const auto& thru : thrus) paths << write(thru.first + ".s2p", thru.second);
    AnsweredQuestions questions;
    questions.answer(Answer::openFiles(paths));
    ui()->fixture_2x_add_button->click();
    ASSERT_EQ(tool_->fixtures2x().size(), thrus.size());
    for (int i = 0; i < thrus.size(); ++i) tool_->fixtures2x()[i].name_ = thrus[i].first;
  }
  // Next to Fixture Verification and the end of the extraction it starts.
  bool extract(int expected_fixtures) {
    ui()->next_page_button->click();
    EXPECT_EQ(ui()->tabWidget->currentWidget(), ui()->define_1x_fixture_page);
    return waitUntil([&] { return tool_->fixtures1x().size() >= expected_fixtures; }, 120000);
  }

  // The extraction (of two fixture halves) and on to the Define De-embedding page.
  void extractToDefineDeembedding() {
    ASSERT_TRUE(extract(2)) << solverFiles().toStdString();
    ui()->next_page_button->click();
    ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->create_structure_page);
  }
  // From Define De-embedding on to Results, until the de-embedded result has arrived.
  void onToResults() {
    ui()->next_page_button->click();
    ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->results_page);
    ASSERT_TRUE(waitUntil([&] { return tool_->resultPnInfo().hasBlock(); }, 120000))
        << outputs_.join("\n").toStdString();
  }

  // The device between the fixture halves: a 40 ohm line of 150 ps and a 0.1 pF shunt after
  // it, so that a reversed or misplaced fixture shows.
  static PelzoParameterMatrix device() {
    LineSpec line;
    line.impedance = 40.0;
    line.delay_s = 150e-12;
    const std::vector<double> freqs = linearFreqs(5e7, 5e7, 400);
    return cascade(makeLine(line, freqs), makeShuntCapacitor(0.1e-12, 50.0, freqs));
  }
  static PelzoParameterMatrix half() {
    LineSpec line;
    line.delay_s = 100e-12;
    return makeLine(line, linearFreqs(5e7, 5e7, 400));
  }
  // meas.s2p = half, device, half reversed, with the 2x-thru A of the two halves: through
  // the extraction to the Define De-embedding page.
  void toDefineDeembedding() {
    const PelzoParameterMatrix total = cascade(cascade(half(), device()), reversed(half()));
    loadThrus(total, {{"A", matchedTwoXThru(100e-12)}}, "meas.s2p");
    ASSERT_NO_FATAL_FAILURE(extractToDefineDeembedding());
    // The extracted halves are exact here; a correction against this reflective device's
    // total would only move them away from the closed form.
    ui()->deembedding_fixture_autocorrection->setChecked(false);
  }
  // The lossy 55 ohm halves of the shared example, which the auto-correction can estimate
  // (matched lines give it nothing to estimate), through the extraction to the Define
  // De-embedding page.
  void toDefineDeembeddingWithCorrectableFixtures() {
    const FixtureExample example =
        makeFixtureExample(linearFreqs(2e7, 2e7, 1000), 1e-6, 0.0, false);
    loadThrus(example.total, {{"A", example.thru}});
    ASSERT_NO_FATAL_FAILURE(extractToDefineDeembedding());
  }
  // Waits for the end of the current de-embedding job.
  bool sfdJobEnded() {
    return waitUntil([&] { return tool_->sfdJob() && !tool_->sfdJob()->result_pns.isEmpty(); },
                     120000);
  }

  // The user message of a script error in the solver.
  bool solverErrorShown() {
    return waitUntil([&] { return outputs_.join("\n").contains("Solver error: "); }, 120000);
  }
  // Lets the end of the failed session reach the job and the tool.
  static void settle() {
    waitUntil([] { return false; }, 500);
  }

  QTemporaryDir files_;
  QSharedPointer<Tool> tool_;
  QPointer<QWidget> top_;
};

}  // namespace orim_test
