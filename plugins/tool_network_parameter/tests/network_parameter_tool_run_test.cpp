// The Network Parameters tool's runs against the built orim as solver: the
// page is driven offscreen, the job runs in the real solver process, and the
// result rows are checked against closed forms.
#include "plugins/tool_network_parameter/network_parameter_tool.h"

#include "libraries/support/app_settings.h"
#include "plugins/tool_network_parameter/network_parameter_jobs.h"
#include "plugins/tool_network_parameter/network_parameter_operations.h"
#include "plugins/tool_network_parameter/network_parameters_port_order_combo_box_delegate.h"
#include "plugins/tool_network_parameter/tests/network_parameter_test_page.h"
#include "ui_network_parameter_tool.h"

#include <QComboBox>
#include <QStyleOptionViewItem>

#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace {

using cd = std::complex<double>;
using Core::PortNetwork;
using Input = NetworkParameterInputPnModel;
using Result = NetworkParameterResultPnModel;

// Runs whole conversions from the page to the solver and back. A test adds networks to the input
// list, picks an operation, sets its fields and calls convert, which clicks the button, waits for
// the job and lets the result rows fill. Results are then compared element by element with values
// computed here, with the largest deviation over all points held under a tolerance, or with exact
// values where data is merely moved. Refused runs are checked through the failed row and the
// solver's messages in outputs_.
PortNetworkPtr network(const PelzoParameterMatrix& matrix, const QString& name) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setName(name);
  return pn;
}

// Inputs and expected values use this same grid, so point k means the same frequency in both.
std::vector<double> grid() {
  return orim_test::linearFreqs(1e7, 1e7, 500);
}

// Two uncoupled matched lines of delay tau with odd/even numbering: through
// paths 1-2 and 3-4.
PortNetworkPtr oddEvenLines(double tau, const QString& name) {
  return network(orim_test::makeMatrix(4, grid(),
                                       [tau](int r, int c, double f) {
                                         // Indexes count from 0, so r / 2 pairs 0 with 1 and 2
                                         // with 3. Reflections and the other couplings are zero.
                                         return r != c && r / 2 == c / 2
                                                    ? std::polar(1.0, -2 * M_PI * f * tau)
                                                    : cd(0.0);
                                       }),
                 name);
}

cd element(const PortNetworkPtr& pn, int row, int col, size_t point) {
  return pn->getMatrix().getComplex(row, col, point);
}

class NetworkParameterToolRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    // The application must exist before the base class sets up its session and before the page's
    // widgets are made.
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    AppSettings::remove("network_parameter");
    network_parameter_test::openPage(tool_, page_);
    // An assertion that fails inside openPage returns from openPage alone; this check keeps SetUp
    // from going on without a page.
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(startSolver());
  }
  void TearDown() override {
    // The tool goes before its settings are removed and before the solver session it used is taken
    // down.
    tool_.reset();
    AppSettings::remove("network_parameter");
    SolverSessionTest::TearDown();
  }

  Ui::NetworkParameterWidget* ui() const { return tool_->ui(); }
  Input* inputs() const { return tool_->inputModel(); }
  Result* results() const { return tool_->resultModel(); }
  // The operation's value doubles as its index in the combo box. Choosing the current index again
  // emits no change signal, so nothing that reacts to a change runs.
  void choose(int operation) { ui()->param_conversion_mode_combo->setCurrentIndex(operation); }
  void add(const PortNetworkPtr& pn) { ASSERT_EQ(tool_->addToInputPnList(pn, true), ""); }

  // Clicks Convert and waits for the result rows.
  void convert() {
    ASSERT_TRUE(ui()->convert_all_button->isEnabled());
    ui()->convert_all_button->click();
    // The click creates the job, which must exist before the waiter below can attach to it.
    ASSERT_TRUE(tool_->job());
    orim_test::JobResult finished(*tool_->job());
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    // The job's end and the filling of the list are separate steps; spinning the event loop lets
    // the rows arrive before they are read.
    spinFor(10);
  }
  QString resultName(int row) const { return results()->index(row, 1).data().toString(); }

  QSharedPointer<NetworkParameterTool> tool_;
  QPointer<QWidget> page_;
};

TEST_F(NetworkParameterToolRunTest, HybridModeOfTwoPairs) {
  const PortNetworkPtr line = network(orim_test::randomPassive(4, 40, 3), "line.s4p");
  add(line);
  // A detour through another mode, so that the choice of the hybrid mode is a real change and
  // builds the pair table.
  choose(NetworkParameterToSingleEnded);
  choose(NetworkParameterToHybrid);
  ui()->portdef_output_numports_spinbox->setValue(2);
  convert();
  ASSERT_EQ(results()->rowCount(), 1);
  EXPECT_EQ(resultName(0), "line_hybrid.s4p");
  ASSERT_TRUE(results()->isValidAt(0)) << outputs_.join('|').toStdString();
  const PortNetworkPtr hybrid = results()->networkAt(0);
  // M S M^T with M's rows D1, D2, C1, C2 over the pairs (1, 2) and (3, 4).
  const double h = 1.0 / std::sqrt(2.0);
  // For example, the first element comes out as (S11 - S12 - S21 + S22) / 2, since h * h is one
  // half.
  const double m[4][4] = {{h, -h, 0, 0}, {0, 0, h, -h}, {h, h, 0, 0}, {0, 0, h, h}};
  double worst = 0.0;
  for (size_t k = 0; k < 40; ++k)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        cd expected = 0.0;
        for (int a = 0; a < 4; ++a)
          for (int b = 0; b < 4; ++b) expected += m[i][a] * element(line, a, b, k) * m[j][b];
        worst = std::max(worst, std::abs(element(hybrid, i, j, k) - expected));
      }
  // The transform is a few sums and products, so the tolerance leaves room for rounding and little
  // else.
  EXPECT_LT(worst, 1e-12);
}

// The example pair in the default operation, the hybrid mode, with its two pairs: the near
// lines (1, 2) and the far ones (3, 4) give SDD21 = the odd mode's closed form, a 44 ohm line of
// 208 ps with the loss factor 3e-6, and SCC21 the even mode's (56 ohm, 210 ps, 2.5e-6).
TEST_F(NetworkParameterToolRunTest, HybridModeOfTheExamplePair) {
  PortNetworkPtr pair(new PortNetwork());
  ASSERT_EQ(pair->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"), "");
  pair->setName("coupled_pair.s4p");
  add(pair);
  // Proves the hybrid mode is the default, which is also why choosing it directly would change
  // nothing.
  ASSERT_EQ(ui()->param_conversion_mode_combo->currentIndex(), int(NetworkParameterToHybrid));
  // Choosing the mode builds its pair table, as a user who picks it does.
  choose(NetworkParameterToSingleEnded);
  choose(NetworkParameterToHybrid);
  ui()->portdef_output_numports_spinbox->setValue(2);
  convert();
  ASSERT_EQ(results()->rowCount(), 1);
  ASSERT_TRUE(results()->isValidAt(0)) << outputs_.join('|').toStdString();
  const PortNetworkPtr hybrid = results()->networkAt(0);
  const std::vector<double> hz = hybrid->getMatrix().getFreqValues(FrequencyHz);
  ASSERT_EQ(hz.size(), 800u);
  // Transmission of a line of impedance z between 50 ohm ports: p is one pass through the line, g
  // the reflection at its ends, and the denominator sums the repeated echoes. For 44 ohm, g = -6 /
  // 94, about -0.064; for 56 ohm, 6 / 106, about 0.057. The square root of s adds loss and delay
  // that both grow with the root of frequency.
  auto through = [](double f, double z, double tau, double k) {
    const cd s(0.0, 2 * M_PI * f);
    const cd p = std::exp(-s * tau - k * std::sqrt(s));
    const double g = (z - 50.0) / (z + 50.0);
    return p * (1.0 - g * g) / (1.0 - g * g * p * p);
  };
  double worst = 0.0;
  for (size_t k = 0; k < hz.size(); ++k) {
    // With the ports ordered D1, D2, C1, C2, element (1, 0) is D2 driven from D1.
    worst =
        std::max(worst, std::abs(element(hybrid, 1, 0, k) - through(hz[k], 44.0, 208e-12, 3e-6)));
    // Element (3, 2) is C2 driven from C1, the common-mode counterpart.
    worst =
        std::max(worst, std::abs(element(hybrid, 3, 2, k) - through(hz[k], 56.0, 210e-12, 2.5e-6)));
  }
  EXPECT_LT(worst, 1e-8);
}

TEST_F(NetworkParameterToolRunTest, ReorderingByTheGrid) {
  const PortNetworkPtr three = network(orim_test::numberedMatrix(3, 4), "three");
  add(three);
  choose(NetworkParameterReorderPorts);
  ASSERT_EQ(tool_->reorderPortCombos().size(), 3);
  QComboBox* first = tool_->reorderPortCombos()[0];
  // Giving port 3 to the first place moves port 1 to the third, so one choice swaps two combos and
  // the grid remains a permutation.
  first->setCurrentIndex(first->findData(3));
  convert();
  ASSERT_EQ(results()->rowCount(), 1);
  EXPECT_EQ(resultName(0), "three_reordered.s3p");
  const PortNetworkPtr result = results()->networkAt(0);
  // Result port i comes from input port p[i]: element (0, 1) of the result is element (2, 1) of
  // the input. Values are moved, not computed, so they must match exactly.
  const int p[] = {2, 1, 0};
  for (size_t k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(element(result, i, j, k), element(three, p[i], p[j], k));
}

TEST_F(NetworkParameterToolRunTest, CascadeUsesThePortOrderOfTheCells) {
  const double tau1 = 110e-12, tau2 = 190e-12;
  // Chosen before the networks are added, so the port-order column is in use when the rows arrive.
  choose(NetworkParameterCascade);
  add(oddEvenLines(tau1, "first"));
  add(oddEvenLines(tau2, "second"));
  EXPECT_FALSE(ui()->input_pns_tableview->isColumnHidden(Input::kPortOrderColumn));
  // The networks arrive in sequential order; the user sets odd/even in each cell.
  auto* delegate = qobject_cast<NetworkParametersPortOrderComboBoxDelegate*>(
      ui()->input_pns_tableview->itemDelegateForColumn(Input::kPortOrderColumn));
  ASSERT_TRUE(delegate);
  for (int row = 0; row < 2; ++row) {
    const QModelIndex index = inputs()->index(row, Input::kPortOrderColumn);
    std::unique_ptr<QWidget> editor(delegate->createEditor(ui()->input_pns_tableview->viewport(),
                                                           QStyleOptionViewItem(), index));
    delegate->setEditorData(editor.get(), index);
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(combo->findText("1->2, 3->4, ... , 2N-1->2N"));
    delegate->setModelData(editor.get(), inputs(), index);
    // Read in sequential order, paths 1-2 and 3-4 would join ports on the same side and the chain
    // would pass nothing, so the cells' setting decides the outcome.
    EXPECT_EQ(inputs()->networkAt(row)->getPortOrder(), PortNetwork::PortOrderOddEven);
  }
  convert();
  ASSERT_EQ(results()->rowCount(), 1);
  EXPECT_EQ(resultName(0), "cascaded");
  const PortNetworkPtr cascaded = results()->networkAt(0);
  ASSERT_TRUE(results()->isValidAt(0)) << outputs_.join('|').toStdString();
  ASSERT_EQ(cascaded->getNumPorts(), 4);
  // In sequential order the through paths are 1-3 and 2-4.
  double worst = 0.0;
  for (size_t k = 0; k < grid().size(); ++k) {
    // Matched lines add their delays: 110 ps and 190 ps give 300 ps.
    const cd through = std::polar(1.0, -2 * M_PI * grid()[k] * (tau1 + tau2));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        // The result is numbered sequentially although the inputs were odd/even, so through
        // elements lie two apart: (0, 2), (1, 3) and their mirrors.
        const cd expected = std::abs(r - c) == 2 ? through : cd(0.0);
        worst = std::max(worst, std::abs(element(cascaded, r, c, k) - expected));
      }
  }
  EXPECT_LT(worst, 1e-9);
}

// A chain of lines of different references is refused in the solver, naming each with its
// reference; a chain at one other reference cascades and keeps it.
TEST_F(NetworkParameterToolRunTest, CascadeRefusesLinesOfDifferentReferences) {
  const auto line = [](const QString& name, double ohms, double tau) {
    PelzoParameterMatrix m = orim_test::makeLine({ohms, ohms, tau}, grid());
    // The reference equals the line's own impedance, so the line is matched and its transmission
    // is a pure delay.
    m.setRefImpedance(ImpedanceValue(ohms, Ohm));
    return network(m, name);
  };
  choose(NetworkParameterCascade);
  add(line("a75.s2p", 75.0, 1e-10));
  add(line("x50.s2p", 50.0, 2e-10));
  add(line("b50.s2p", 50.0, 3e-10));
  convert();
  // A refused chain may leave no row or a failed one; the test accepts both.
  EXPECT_FALSE(results()->rowCount() > 0 && results()->isValidAt(0));
  // Names are grouped by reference in the order of the input list: x50 stands before b50 as it was
  // added, not sorted.
  EXPECT_TRUE(outputs_.join('|').contains(
      "Converting reference impedance is not implemented: the networks do not share one "
      "reference impedance (75 ohm: \"a75.s2p\"; 50 ohm: \"x50.s2p\", \"b50.s2p\")."))
      << outputs_.join('|').toStdString();

  // The refused lines have to leave the input list, or the next cascade would include them.
  tool_->onClearInputPnListClicked();
  add(line("a75.s2p", 75.0, 1e-10));
  add(line("b75.s2p", 75.0, 3e-10));
  convert();
  ASSERT_EQ(results()->rowCount(), 1);
  ASSERT_TRUE(results()->isValidAt(0)) << outputs_.join('|').toStdString();
  const PortNetworkPtr cascaded = results()->networkAt(0);
  // The result keeps 75 ohm instead of being converted to 50.
  EXPECT_EQ(cascaded->getMatrix().getRefImpedanceOhms(), 75.0);
  double worst = 0.0;
  for (size_t k = 0; k < grid().size(); ++k)
    worst = std::max(worst, std::abs(element(cascaded, 1, 0, k) -
                                     std::polar(1.0, -2 * M_PI * grid()[k] * 4e-10)));
  EXPECT_LT(worst, 1e-9);
}

TEST_F(NetworkParameterToolRunTest, NamesOfRealRuns) {
  const auto line = [](const QString& name) {
    return network(orim_test::makeMatrix(2, grid(),
                                         [](int r, int c, double f) {
                                           return r != c ? std::polar(1.0, -2 * M_PI * f * 1e-10)
                                                         : cd(0.0);
                                         }),
                   name);
  };
  choose(NetworkParameterToZ);
  // The suffix goes between stem and extension: the stem keeps its capitals, while the extension
  // is written anew in lower case from the port count.
  add(line("Line.S2P"));
  // A name without an extension gains one, and an input called like a cascade's result gets no
  // special treatment.
  add(line("cascaded"));
  convert();
  ASSERT_EQ(results()->rowCount(), 2);
  EXPECT_EQ(resultName(0), "Line_Z.s2p");
  EXPECT_EQ(resultName(1), "cascaded_Z.s2p");
  EXPECT_EQ(results()->networkAt(0)->getMatrix().getParameterType(), ParameterZ);

  // A count of points the solver refuses: a failed row under the input's name.
  tool_->onClearInputPnListClicked();
  add(line("a.s2p"));
  choose(NetworkParameterInterpolate);
  ui()->interpolate_freq_unit_combo->setCurrentIndex(3);
  ui()->interpolate_start_freq_lineedit->setText("1");
  ui()->interpolate_stop_freq_lineedit->setText("2");
  // This is the spin box's maximum, so the form lets it through and the refusal has to come from
  // the solver.
  ui()->interpolate_num_points_spinbox->setValue(1000000000);
  convert();
  ASSERT_EQ(results()->rowCount(), 1);
  EXPECT_FALSE(results()->isValidAt(0));
  // No operation suffix is added, since there is no converted network to name.
  EXPECT_EQ(resultName(0), "a.s2p");
  EXPECT_EQ(results()->index(0, 0).data(Qt::ToolTipRole).toString(), "Conversion failed");
  EXPECT_TRUE(outputs_.join('|').contains("Too many frequency points given: 1000000000."))
      << outputs_.join('|').toStdString();
}

}  // namespace
