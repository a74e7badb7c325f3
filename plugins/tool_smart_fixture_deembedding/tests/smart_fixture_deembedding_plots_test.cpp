// The wizard's plots offscreen with networks loaded from Touchstone files: the fixture tables'
// refill, the S-parameter and time-domain plots of the four plot pages (titles, entries, the
// closed form of a matched line), the fixture-quality plot with its index arithmetic and the
// de-embedding sensitivity plot with its sweeps.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/sfd/sfd_sensitivity.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_quality_components.h"
#include "plugins/tool_smart_fixture_deembedding/tests/sfd_page_test.h"
#include "testing/event_loop.h"
#include "testing/fixture_example_networks.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Tool = SmartFixtureDeembeddingTool;
using orim_test::Answer;

// The first frequency equals the step, so there is no DC point. The defaults run from 50 MHz to
// 400 * 50 MHz = 20 GHz, and freqs(3) gives 0.05, 0.10 and 0.15 GHz.
std::vector<double> freqs(int count = 400, double step_hz = 50e6) {
  return orim_test::linearFreqs(step_hz, step_hz, count);
}

PortNetworkPtr network(PelzoParameterMatrix matrix) {
  auto pn = PortNetworkPtr::create();
  pn->setMatrix(std::move(matrix), true);
  return pn;
}

// The time-domain parameters the solver's "Common.calculateTimeParameters" computes.
PortNetworkPtr timeParameters(const PortNetworkPtr& pn) {
  // The conversion result goes into a clone, which keeps the name and leaves the frequency-domain
  // block untouched. Tests need both side by side, one as the block and one as its T-parameters.
  PortNetworkPtr copy = pn->clone();
  PelzoParameterMatrix time;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(
      pn->getMatrix(), time, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS},
      TimeValue{0.0, TimeS});
  copy->setMatrix(std::move(time), true);
  return copy;
}

// The n-port whose element (i, i) is (i + 1) / 10 and whose pairs (1, 2) and (3, 4) couple
// by 0.05 and 0.02: every diagonal element, single-ended or mixed mode, differs.
PortNetworkPtr numberedDiagonal(int ports) {
  return network(orim_test::makeMatrix(ports, freqs(3), [](int row, int col, double) {
    if (row == col)
      return std::complex<double>(0.1 * (row + 1));
    // Integer division puts ports 0 and 1 in one pair and 2 and 3 in the next: (2, 3) gives 1 == 1
    // and reads 0.02, while (1, 2) gives 0 and 1 and reads 0. The limit of 4 leaves the upper
    // ports of an 8-port uncoupled.
    if (row / 2 == col / 2 && row < 4 && col < 4)
      return std::complex<double>(row < 2 ? 0.05 : 0.02);
    return std::complex<double>(0.0);
  }));
}

// A value copy of one drawn curve. Tests can compare it with a later drawing, because it does not
// depend on the plot keeping its Qwt curve objects through a redraw.
struct Curve {
  QString title;
  int axis;
  bool symbol;
  std::vector<double> x, y;
};

// The curves come in the order getCurves() lists them, with one x and one y per sample, so tests
// can check the drawing order as well as the content.
std::vector<Curve> curves(const PlotWidget& plot) {
  std::vector<Curve> out;
  for (const PlotCurveEntry& entry : plot.getCurves()) {
    Curve c{entry.first->title().text(),
            entry.first->yAxis(),
            entry.first->symbol() != nullptr,
            {},
            {}};
    for (size_t i = 0; i < entry.first->dataSize(); ++i) {
      c.x.push_back(entry.first->sample(i).x());
      c.y.push_back(entry.first->sample(i).y());
    }
    out.push_back(c);
  }
  return out;
}

// The axis title in force; an empty plot shows no axes, so the titles are applied first.
QString axisTitle(PlotWidget& plot, int axis) {
  plot.getSettings()->applyGridAndAxes();
  return plot.getSettings()->getAxisTitleText(axis);
}

QStringList titles(const PlotWidget& plot) {
  QStringList out;
  for (const Curve& c : curves(plot)) out << c.title;
  return out;
}

// Base of the plot tests. The helpers go through the wizard's own widgets: a structure type is
// chosen and a total loaded, fixtures are added, and then box or radio changes trigger the redraw
// whose curves are read back. A test therefore sets up its data before it toggles the last
// control.
class SfdPlotsTest : public sfd_test::PageTest {
 protected:
  // The indices used here are 0 total structure, 1 thru, 2 1x fixture, 3 result, 4 sensitivity and
  // 5 fixture quality.
  PlotWidget& plot(int index) const { return *tool_->plot(index); }

  // Chooses the structure type and loads the total structure through Browse.
  void loadTotal(QRadioButton* type, const QString& file, const PortNetworkPtr& pn) {
    type->click();
    show(ui()->load_total_matrix_page);
    orim_test::AnsweredQuestions questions;
    // The answer has to be queued before the click, since the click opens the file dialog and
    // waits for it.
    questions.answer(Answer::openFile(write(file, pn)));
    ui()->total_block_browse_button->click();
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, so a failed
    // load shows up here first and in later expectations afterwards.
    ASSERT_TRUE(tool_->totalBlockInfo().hasBlock());
  }
  void addFixtures(QPushButton* add, const QStringList& files,
                   const QVector<PortNetworkPtr>& networks) {
    QStringList paths;
    // Files and networks are paired by position, so networks needs at least as many entries as
    // files. The order also sets the fixture indices that defineStructure() refers to.
    for (int i = 0; i < files.size(); ++i) paths << write(files[i], networks[i]);
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles(paths));
    add->click();
  }
  // Makes the page current and usable without the page moves' arrival work, which sets the
  // representation the tests set themselves.
  void show(QWidget* page) {
    QTabWidget* tabs = ui()->tabWidget;
    // The tab is enabled before it is made current, because the wizard may still hold the page
    // locked at this stage of the test.
    tabs->setTabEnabled(tabs->indexOf(page), true);
    tabs->setCurrentWidget(page);
  }
  // A mouse click on a box or radio button of the shown wizard, as the user gives it.
  void click(QAbstractButton* button) {
    // The window is shown on the first click only; tests that never call click() run without it.
    // Exposure is awaited because a mouse event needs a laid-out, visible widget.
    if (!top_->isVisible()) {
      top_->resize(1500, 950);
      top_->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(top_));
    }
    ASSERT_TRUE(button->isVisible());
    // The point lies 4 pixels from the left edge at half height, on the box itself. A check box
    // reacts only within its indicator and label, so the centre of a widget stretched wide by its
    // layout could miss it.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
  }
  static void uncheckAll(const Tool::CheckBoxGrid& grid) {
    // setChecked() signals only for boxes that really change, so clearing a grid that is already
    // clear triggers no redraw.
    for (const auto& column : grid)
      for (QCheckBox* box : column) box->setChecked(false);
  }
  QString legendKey(int index) const {
    return plot(index).getSettingsPrefix() + QStringLiteral("/plot/settings/legend_enabled");
  }
  // The Define De-Embedding page with its structure rows, each combo set to the fixture
  // given (left 0, right 0, left 1, ...).
  void defineStructure(const QVector<int>& fixtures) {
    show(ui()->create_structure_page);
    // The rows are prepared before the combos are set, as the fixture choices must be there for
    // findData() to find. Fixtures therefore have to be loaded or appended before this helper is
    // called.
    tool_->prepareStructureTab();
    for (int i = 0; i < fixtures.size(); ++i) {
      // Two consecutive values form one row: i = 3 gives row 1 and, being odd, the right combo.
      // The values are fixture indices, not combo positions, and -1 stands for a port without a
      // fixture.
      const Tool::StructurePortRow& row = tool_->structurePortRows()[i / 2];
      QComboBox* combo = i % 2 == 0 ? row.left_combo : row.right_combo;
      combo->setCurrentIndex(combo->findData(fixtures[i]));
    }
  }
};

// ---- Fixture tables ------------------------------------------------------------------------

TEST_F(SfdPlotsTest, ARefillChecksEveryRowAndTheTableTakesEditsAgain) {
  const PortNetworkPtr four = network(orim_test::uncoupledPair(
      orim_test::makeLine({}, freqs(3)), orim_test::makeLine({}, freqs(3)), true));
  loadTotal(ui()->dut_4_fixture_4_radiobutton, "total.s4p", four);
  show(ui()->load_thru_page);
  addFixtures(ui()->fixture_2x_add_button, {"a.s4p", "b.s4p"}, {four, four});
  ASSERT_EQ(tool_->fixtures2x().size(), 2);
  // Row 1 is made to differ from row 0 in type and in being extracted, so the loop below can tell
  // whether each row is filled from its own fixture.
  tool_->fixtures2x()[1].fixture_type_ = Core::SmartFixturePaired1xOpen;
  tool_->fixtures2x()[1].extracted_ = true;
  QStandardItemModel* model = static_cast<QStandardItemModel*>(ui()->thru_table->model());
  // An unchecked row gives the refill something to reset; without it the check state expected
  // below would hold even if the refill left it alone.
  model->item(0, 0)->setCheckState(Qt::Unchecked);

  EXPECT_TRUE(tool_->fillFixtureTable(model, tool_->fixtures2x(), true));
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(model->item(row, 0)->checkState(), Qt::Checked);
    // The type is kept twice in the cell, as readable text and as a number under Qt::UserRole, and
    // both have to agree with the fixture.
    const qint32 type = tool_->fixtures2x()[row].fixture_type_;
    EXPECT_EQ(model->item(row, 1)->text(), Core::getSmartFixtureTypeName(type));
    EXPECT_EQ(model->item(row, 1)->data(Qt::UserRole).toInt(), type);
    // A loaded 4-port may change its port definition, an extracted one may not.
    EXPECT_EQ(bool(model->item(row, 2)->flags() & Qt::ItemIsEditable), row == 0);
  }
  // The table is ready again: a name edit reaches the fixture.
  model->item(1, 0)->setText(QStringLiteral("renamed"));
  // The edit travels from the item model to the fixture list, so this fails if the refill leaves
  // the model's change handling switched off.
  EXPECT_EQ(tool_->fixtures2x()[1].name_, "renamed");
}

// ---- S-parameter and time-domain plots -----------------------------------------------------

TEST_F(SfdPlotsTest, TitlesFollowThePageAndTheDomain) {
  const PortNetworkPtr line = network(orim_test::makeLine({50, 50, 0.2e-9}, freqs()));
  loadTotal(ui()->dut_2_fixture_2_radiobutton, "line.s2p", line);
  struct Case {
    QWidget* page;
    QRadioButton* time_domain;
    QRadioButton* s_parameters;
    int plot;
    const char* tdr;
    const char* s;
  };
  // Each case pairs a page with its two domain radio buttons, its plot index and both titles. The
  // radio buttons are switched with the page current, because the redraw works on the current
  // page.
  const Case cases[] = {
      {ui()->load_total_matrix_page, ui()->tparameters_total_radiobutton,
       ui()->sparameters_total_radiobutton, 0, "TDR for total structure",
       "S-Parameters for total structure"},
      {ui()->load_thru_page, ui()->tparameters_2x_radiobutton, ui()->sparameters_2x_radiobutton, 1,
       "TDR for Thru", "S-Parameters for Thru"},
      {ui()->define_1x_fixture_page, ui()->tparameters_1x_radiobutton,
       ui()->sparameters_1x_radiobutton, 2, "TDR for 1x fixture", "S-Parameters for 1x fixture"},
      {ui()->results_page, ui()->tparameters_result_radiobutton,
       ui()->sparameters_result_radiobutton, 3, "TDR for extracted DUT",
       "S-Parameters for extracted DUT"}};
  show(ui()->load_thru_page);
  addFixtures(ui()->fixture_2x_add_button, {"thru.s2p"}, {line});
  show(ui()->define_1x_fixture_page);
  addFixtures(ui()->fixture_add_button, {"half.s2p"}, {line});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    show(c.page);
    c.time_domain->setChecked(true);  // before any T-parameters: the title over nothing
    EXPECT_EQ(plot(c.plot).getSettings()->plot_title_text_, QString(c.tdr));
    EXPECT_TRUE(plot(c.plot).getCurves().empty());
    c.s_parameters->setChecked(true);
    EXPECT_EQ(plot(c.plot).getSettings()->plot_title_text_, QString(c.s));
  }

  // Load Thru with no checked row: no title; the axis titles and legend stay.
  show(ui()->load_thru_page);
  uncheckAll(tool_->fixture2xComponentCheckboxes());
  // In the grids of the four plot pages the first index is the column and the second the row, so
  // [0][1] is S21. The sensitivity grids further down are indexed the other way round.
  tool_->fixture2xComponentCheckboxes()[0][1]->setChecked(true);
  PlotSettings& thru = *plot(1).getSettings();
  // Comparing the whole list also shows that no other box was left checked, so the empty plot
  // below is due to the unchecked row alone.
  ASSERT_EQ(titles(plot(1)), QStringList{"fixture 1_S21"});
  EXPECT_EQ(axisTitle(plot(1), QwtPlot::yLeft), "Magnitude (dB)");
  EXPECT_TRUE(AppSettings::getValue(legendKey(1)).toBool());
  static_cast<QStandardItemModel*>(ui()->thru_table->model())
      ->item(0, 0)
      ->setCheckState(Qt::Unchecked);
  tool_->plotSTParameters();
  EXPECT_EQ(thru.plot_title_text_, "");
  EXPECT_TRUE(plot(1).getCurves().empty());
  EXPECT_EQ(axisTitle(plot(1), QwtPlot::yLeft), "Magnitude (dB)");
  EXPECT_EQ(axisTitle(plot(1), QwtPlot::xBottom), "Frequency (GHz)");
  EXPECT_TRUE(AppSettings::getValue(legendKey(1)).toBool());

  // Differential on a 2-port: no mixed-mode copy, nothing to draw.
  show(ui()->load_total_matrix_page);
  // One curve is drawn first, so that the empty plot after the switch to differential shows a real
  // clearing and not a plot that never had content.
  tool_->totalComponentCheckboxes()[0][0]->setChecked(true);
  ASSERT_FALSE(plot(0).getCurves().empty());
  ui()->differential_total_radiobutton->setChecked(true);
  EXPECT_TRUE(plot(0).getCurves().empty());
  EXPECT_EQ(plot(0).getSettings()->plot_title_text_, "S-Parameters for total structure");

  // The slot does nothing off the plot pages.
  show(ui()->create_structure_page);
  EXPECT_FALSE(tool_->plotSTParameters());
}

TEST_F(SfdPlotsTest, MatchedLineReadsFiftyOhmsAndItsTransmissionIsAVoltage) {
  const double delay = 0.5e-9;
  // Twice the default count at half the step still ends at 800 * 25 MHz = 20 GHz, so the rise time
  // stays the same while the frequency grid is finer.
  const PortNetworkPtr line = network(orim_test::makeLine({50, 50, delay}, freqs(800, 25e6)));
  loadTotal(ui()->dut_2_fixture_2_radiobutton, "matched.s2p", line);
  SfdPlotBlock& total = tool_->totalBlockInfo();
  // The T-parameters are placed in the block by hand instead of being requested from the solver.
  // They must be there before the time domain is chosen, since the plot draws only what the block
  // already holds.
  total.t_parameters_block = timeParameters(total.block);
  show(ui()->load_total_matrix_page);
  ui()->ideal_line_time_length_total_spinbox->setValue(0.0);
  uncheckAll(tool_->totalComponentCheckboxes());
  click(tool_->totalComponentCheckboxes()[0][0]);
  click(ui()->tparameters_total_radiobutton);
  ASSERT_TRUE(ui()->tparameters_total_radiobutton->isChecked());

  std::vector<Curve> drawn = curves(plot(0));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].title, total.block->getName() + "_S11");
  // In the time domain a reflection is drawn as impedance on the right axis, while a transmission
  // is drawn as voltage on the left one, as the S21 part below shows.
  EXPECT_EQ(drawn[0].axis, QwtPlot::yRight);
  EXPECT_FALSE(drawn[0].symbol);
  EXPECT_EQ(axisTitle(plot(0), QwtPlot::yRight), "Impedance (Ω)");
  EXPECT_EQ(axisTitle(plot(0), QwtPlot::xBottom), "Time (ns)");
  // From the moment the incident step has risen (the record's rise time, about 0.1 ns at
  // 20 GHz) to the line's end the profile reads the line's 50 ohms.
  ASSERT_EQ(drawn[0].y.size(), drawn[0].x.size());
  int inside = 0;
  // The delay is in seconds and x in nanoseconds, and the reflection from the far end needs the
  // way there and back: 2e9 * 0.5e-9 gives 1.0 ns as the end of the checked range.
  for (size_t k = 0; k < drawn[0].y.size() && drawn[0].x[k] <= 2e9 * delay; ++k) {
    if (drawn[0].x[k] < 0.15)
      continue;
    ASSERT_NEAR(drawn[0].y[k], 50.0, 0.5) << drawn[0].x[k] << " ns";
    ++inside;
  }
  // Counting the checked samples keeps the loop from passing empty, for instance if the time axis
  // came out in another unit and no sample fell between 0.15 and 1.0 ns.
  EXPECT_GT(inside, 30);

  // A time-domain block that holds no time-domain parameters is left out, not asserted on.
  total.t_parameters_block = total.block->clone();
  tool_->plotSTParameters();
  EXPECT_TRUE(plot(0).getCurves().empty());
  // The proper T-parameters are put back, because the S21 check that follows reads the same block.
  total.t_parameters_block = timeParameters(total.block);

  // S21 of the line: the step arrives after the delay at half the source voltage.
  click(tool_->totalComponentCheckboxes()[0][0]);
  click(tool_->totalComponentCheckboxes()[0][1]);
  drawn = curves(plot(0));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].title, total.block->getName() + "_S21");
  EXPECT_EQ(drawn[0].axis, QwtPlot::yLeft);
  EXPECT_EQ(axisTitle(plot(0), QwtPlot::yLeft), "Voltage (V)");
  for (size_t k = 0; k < drawn[0].y.size(); ++k) {
    const double t_ns = drawn[0].x[k];
    // With a delay of 0.5 ns the curve must be near 0 V before 0.35 ns and near 0.5 V between 0.65
    // and 2.0 ns. The gap around 0.5 ns is left unchecked, since the edge rises there over a
    // finite time.
    if (t_ns < 0.7e9 * delay) {
      EXPECT_NEAR(drawn[0].y[k], 0.0, 0.02) << t_ns << " ns";
    } else if (t_ns > 1.3e9 * delay && t_ns < 4e9 * delay) {
      EXPECT_NEAR(drawn[0].y[k], 0.5, 0.02) << t_ns << " ns";
    }
  }
}

TEST_F(SfdPlotsTest, ResultsPageDrawsDutTotalAndTheBoundsInThisOrder) {
  const PelzoParameterMatrix half = orim_test::makeLine({55, 50, 0.1e-9}, freqs(3));
  const PortNetworkPtr total =
      network(orim_test::uncoupledPair(half, orim_test::reversed(half), true));
  loadTotal(ui()->dut_4_fixture_2_radiobutton, "total.s4p", total);
  show(ui()->load_thru_page);  // a 2x thru: the error bound may be plotted
  addFixtures(ui()->fixture_2x_add_button, {"thru.s2p"}, {network(orim_test::makeTwoXThru(half))});
  // DUT and total get equal data, so the curves can be told apart by their titles only. That is
  // enough here, as the test is about which curves appear and in what order.
  tool_->resultPnInfo().setBlock(total->clone());
  tool_->setErrorBoundBlocks(total->clone(), total->clone());
  show(ui()->results_page);
  // isEnabledTo() looks at the box and its parents below the page, so the answer does not depend
  // on whether the tab widget or window above the page is enabled.
  ASSERT_TRUE(ui()->plot_error_bound_checkbox->isEnabledTo(ui()->results_page));
  ui()->plot_error_bound_checkbox->setChecked(true);
  ui()->result_plot_total_checkbox->setChecked(true);
  ui()->differential_result_radiobutton->setChecked(true);
  uncheckAll(tool_->resultComponentCheckboxes());
  tool_->resultComponentCheckboxes()[0][1]->setChecked(true);
  // The list comparison fixes the order too. The bounds keep the plain S prefix although the page
  // is in differential mode, where DUT and total read SDD.
  EXPECT_EQ(titles(plot(3)),
            (QStringList{"DUT_SDD21", "Total_SDD21", "Upper Bound_S21", "Lower Bound_S21"}));

  // In the time domain the bounds, which have no time-domain form, are left out.
  tool_->resultPnInfo().t_parameters_block = timeParameters(total);
  tool_->totalBlockInfo().t_parameters_block = timeParameters(total);
  ui()->tparameters_result_radiobutton->setChecked(true);
  EXPECT_EQ(titles(plot(3)), (QStringList{"DUT_SDD21", "Total_SDD21"}));

  // Neither the DUT nor the total: the title alone.
  ui()->result_plot_dut_checkbox->setChecked(false);
  ui()->result_plot_total_checkbox->setChecked(false);
  EXPECT_TRUE(plot(3).getCurves().empty());
  EXPECT_EQ(plot(3).getSettings()->plot_title_text_, "TDR for extracted DUT");
}

TEST_F(SfdPlotsTest, ABlockLargerThanTheGridDrawsOnlyTheGridsElements) {
  const PortNetworkPtr four = numberedDiagonal(4);
  loadTotal(ui()->dut_4_fixture_4_radiobutton, "total.s4p", four);
  show(ui()->load_thru_page);
  addFixtures(ui()->fixture_2x_add_button, {"thru.s4p"}, {four});
  // The block is exchanged behind the page's back: the grid was laid out for the 4-port file and
  // stays 4 by 4 while the fixture now has 8 ports.
  tool_->fixtures2x()[0].setBlock(numberedDiagonal(8));
  for (const auto& column : tool_->fixture2xComponentCheckboxes())
    for (QCheckBox* box : column) box->setChecked(true);
  ui()->single_ended_2x_radiobutton->setChecked(true);
  const QStringList drawn = titles(plot(1));
  // All 4 * 4 boxes are checked, so 16 curves are the full grid. S44 is its last diagonal element,
  // and S55 exists in the block but has no box.
  EXPECT_EQ(drawn.size(), 16);
  EXPECT_TRUE(drawn.contains("fixture 1_S44"));
  EXPECT_FALSE(drawn.contains("fixture 1_S55"));
}

TEST_F(SfdPlotsTest, UpdateComponentsRelabelsTheResultGridsOnly) {
  loadTotal(ui()->dut_4_fixture_4_radiobutton, "total.s4p", numberedDiagonal(4));
  show(ui()->results_page);
  ui()->single_ended_result_radiobutton->setChecked(true);
  ui()->dut_differential_radiobutton->setChecked(true);
  ui()->fixture3_differential_radiobutton->setChecked(true);
  bool arranged = false;
  // The slot is called by name through the meta-object system. Caller and tool share a thread, so
  // the call is direct and the return value is in place when invokeMethod() comes back.
  QMetaObject::invokeMethod(tool_.data(), "updateComponents", Q_RETURN_ARG(bool, arranged));
  EXPECT_TRUE(arranged);
  // Column index 3 is port 4 in single-ended mode and C2 in mixed mode, where the four columns run
  // D1, D2, C1, C2. The result grid and the DUT grid thus follow separate switches.
  EXPECT_EQ(tool_->resultComponentColumnLabels()[3]->text(), "4");
  EXPECT_EQ(tool_->dutSensitivityComponentColumnLabels()[3]->text(), "C2");
  // Each fixture grid follows its own switch.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(tool_->fixtureSensitivityComponentColumnLabels(k)[2]->text(), k == 2 ? "C1" : "3")
        << k;

  show(ui()->create_structure_page);
  ui()->single_ended_result_radiobutton->setChecked(false);
  ui()->differential_result_radiobutton->setChecked(true);
  QMetaObject::invokeMethod(tool_.data(), "updateComponents", Q_RETURN_ARG(bool, arranged));
  // The variable still holds true from the first call, so a false here was written by the slot
  // itself. Off the results page it rearranges nothing, and the label stays 4 although
  // differential is now chosen.
  EXPECT_FALSE(arranged);
  EXPECT_EQ(tool_->resultComponentColumnLabels()[3]->text(), "4");
}

// ---- Fixture quality -----------------------------------------------------------------------

TEST(SfdQualityComponents, PortEntryAndElementOfEachRow) {
  using Infos = QVector<Core::SmartTotalStructurePortInfo>;
  // One 4-port fixture serves for both list entries. The cases check indices only, and the
  // fixture's own sequential port order is one of the inputs that decide them.
  Core::SmartFixture fixture;
  fixture.setBlock(numberedDiagonal(4));
  fixture.block_->setPortOrder(Core::PortNetwork::PortOrderSequential);
  const QVector<Core::SmartFixture> fixtures{fixture, fixture};
  struct Case {
    const char* what;
    bool mixed;
    int dut, fixture_ports, row;
    Infos infos;
    int total_order;
    int fixture_index, element;
  };
  const int odd_even = Core::PortNetwork::PortOrderOddEven;
  const int sequential = Core::PortNetwork::PortOrderSequential;
  // In each port entry the second number is the fixture index, -1 for none, and the flag says
  // whether the fixture is flipped. For a 2-port fixture in row 0 the unflipped element is 0 and
  // the flipped one 1; in row 1, on the other side, it is 1 unflipped and 0 flipped. The last two
  // numbers of a case are the expected fixture and element, with -1 where the lookup must fail.
  const Case cases[] = {
      {"F2 row 0", false, 2, 2, 0, {{0, 0, false}, {1, 1, true}}, sequential, 0, 0},
      {"F2 row 0 flipped", false, 2, 2, 0, {{0, 0, true}, {1, 1, true}}, sequential, 0, 1},
      {"F2 row 1", false, 2, 2, 1, {{0, 0, false}, {1, 1, false}}, sequential, 1, 1},
      {"F2 row 1 flipped", false, 2, 2, 1, {{0, 0, false}, {1, 1, true}}, sequential, 1, 0},
      {"F4 se row 1 seq", false, 4, 4, 1, {{0, 0, false}, {1, 1, true}}, sequential, 0, 1},
      {"F4 se row 2 seq", false, 4, 4, 2, {{0, 0, false}, {1, 1, false}}, sequential, 1, 1},
      {"F4 se row 2 seq flipped", false, 4, 4, 2, {{0, 0, false}, {1, 1, true}}, sequential, 1, 3},
      {"F4 se row 3 seq", false, 4, 4, 3, {{0, 0, false}, {1, 1, false}}, sequential, 1, 3},
      {"F4 se row 3 flipped", false, 4, 4, 3, {{0, 0, false}, {1, 1, true}}, sequential, 1, 1},
      // Odd/even total: the orientation of row 2 comes from entry 2 * (2 / 4) + 0 = 0.
      {"F4 se row 2 odd/even", false, 4, 4, 2, {{0, 0, true}, {1, 1, false}}, odd_even, 1, 3},
      {"F4 mixed row 0", true, 4, 4, 0, {{0, 0, false}, {1, 1, true}}, odd_even, 0, 0},
      {"F4 mixed row 1", true, 4, 4, 1, {{0, 0, false}, {1, 1, true}}, odd_even, 0, 2},
      {"F4 mixed row 2", true, 4, 4, 2, {{0, 0, false}, {1, 1, true}}, odd_even, 1, 0},
      {"F4 mixed row 3", true, 4, 4, 3, {{0, 0, false}, {1, 1, false}}, odd_even, 1, 3},
      {"F4 mixed row 0 flipped", true, 4, 4, 0, {{0, 0, true}, {1, 1, true}}, odd_even, 0, 1},
      {"no fixture", false, 2, 2, 1, {{0, 0, false}, {1, -1, true}}, sequential, -1, -1},
      {"entry missing", false, 2, 2, 1, {{0, 0, false}}, sequential, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both outputs start at 7, a value no case expects, so a lookup that leaves them unwritten is
    // noticed. On failure the fixture index must be set to -1, whereas the element is not looked
    // at.
    int fixture_index = 7;
    int element = 7;
    const bool found = sfdQualityFixtureElement(c.mixed, c.dut, c.fixture_ports, c.row, c.infos,
                                                c.total_order, fixtures, fixture_index, element);
    EXPECT_EQ(found, c.element >= 0);
    EXPECT_EQ(fixture_index, c.fixture_index);
    if (found) {
      EXPECT_EQ(element, c.element);
    }
  }
  // The total side: the row single-ended, D or C of the row's pair in mixed mode.
  EXPECT_EQ(sfdQualityTotalElement(false, 4, 3), 3);
  // In mixed mode row / 2 is the pair, and odd rows add half the port count to reach the
  // common-mode block. With 4 ports row 1 gives 0 + 2 = 2; with 8 ports row 5 gives 2 + 4 = 6,
  // while the even row 4 stays at 2.
  EXPECT_EQ(sfdQualityTotalElement(true, 4, 1), 2);
  EXPECT_EQ(sfdQualityTotalElement(true, 8, 4), 2);
  EXPECT_EQ(sfdQualityTotalElement(true, 8, 5), 6);

  // The values are the dB of that diagonal element.
  SfdQualityTotalBlocks total;
  total.s_parameters = numberedDiagonal(4);
  std::vector<double> x, y;
  // Row 3 of the single-ended total is element (3, 3), which is 0.4 and so about -7.96 dB. The
  // frequencies come back in GHz, hence 0.05 for the first point at 50 MHz.
  sfdQualityComponents(true, false, 4, 4, fixtures, {{0, 0, false}, {1, 1, false}}, total, 3, 0, x,
                       y);
  ASSERT_EQ(y.size(), 3u);
  EXPECT_NEAR(y[0], 20 * std::log10(0.4), 1e-9);
  EXPECT_NEAR(x[0], 0.05, 1e-12);
}

TEST_F(SfdPlotsTest, QualityPlotDrawsTheTotalAndFixturePorts) {
  const PortNetworkPtr total = numberedDiagonal(4);
  loadTotal(ui()->dut_4_fixture_2_radiobutton, "total.s4p", total);
  show(ui()->define_1x_fixture_page);
  const PortNetworkPtr half = network(orim_test::makeLine({55, 50, 0.1e-9}, freqs(3)));
  addFixtures(ui()->fixture_add_button, {"left.s2p", "right.s2p"}, {half, half});
  // The four values become port entries 0 to 3 in this order, so entry 1 is the right fixture of
  // the first row and entry 2 is the one without a fixture.
  defineStructure({0, 1, -1, 1});  // the second left port has no fixture
  // These boxes are grouped by row: index 0 of a row is its fixture side and index 1 its
  // total-structure side.
  const auto& boxes = tool_->fixtureQualityComponentCheckboxes();
  for (const auto& row : boxes)
    for (QCheckBox* box : row) box->setChecked(false);

  // Mixed mode: the rows name the modes of the pairs; box 2 of row 2 is C1 of the total.
  ui()->differential_fixture_quality_radiobutton->setChecked(true);
  EXPECT_EQ(boxes[0][0]->text(), "Diff_P1");
  EXPECT_EQ(boxes[1][1]->text(), "Comm_P1");
  EXPECT_EQ(boxes[2][0]->text(), "Diff_P2");
  EXPECT_EQ(boxes[3][0]->text(), "Comm_P2");
  // The sensitivity area and its first tab must be showing before the click, because click()
  // asserts that the box is visible.
  ui()->show_sensitivity_checkbox->setChecked(true);
  ui()->sensitivity_tabwidget->setCurrentIndex(0);
  click(boxes[1][1]);
  std::vector<Curve> drawn = curves(plot(5));
  ASSERT_EQ(drawn.size(), 1u);
  // The title counts the row, not the matrix element: row index 1 gives port_2, although in mixed
  // mode its values come from element (2, 2).
  EXPECT_EQ(drawn[0].title, "Total_Structure_port_2");
  const PortNetworkPtr mixed = makeTotalStructureDifferentialBlock(tool_->totalBlockInfo().block);
  // The values are compared exactly, which works because the expected block is built from the same
  // total by the same conversion.
  EXPECT_EQ(drawn[0].y, mixed->getMatrix().getDb(2, 2));
  EXPECT_EQ(plot(5).getSettings()->plot_title_text_, "");

  // The corrected curve of a total-side box repeats the total's values.
  Core::SmartFixtureDeembeddingSettings corrected;
  QSet<int> used;
  // The current settings serve as the corrected ones, so the corrected curve has something to draw
  // without an actual correction being run.
  tool_->getSettings(corrected, used);
  tool_->setCorrectedSettings(corrected);
  // Clearing the box first makes the next line a real change whatever its earlier state, and only
  // a change sends the signal that redraws.
  ui()->fixture_quality_plot_corrected_fixture_checkbox->setChecked(false);
  ui()->fixture_quality_plot_corrected_fixture_checkbox->setChecked(true);
  drawn = curves(plot(5));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].title, "Auto-corrected Fixture_port_2");
  EXPECT_EQ(drawn[1].y, drawn[0].y);

  // Single-ended: the fixture at the row's port entry; an entry without fixture gives no
  // curve and says nothing.
  ui()->fixture_quality_plot_corrected_fixture_checkbox->setChecked(false);
  ui()->single_ended_fixture_quality_radiobutton->setChecked(true);
  EXPECT_EQ(boxes[3][0]->text(), "P4");
  boxes[1][1]->setChecked(false);
  orim_test::MessageLog messages;
  boxes[1][0]->setChecked(true);  // entry 1: the right fixture
  boxes[2][0]->setChecked(true);  // entry 2: none
  // Two fixture boxes are checked but only one curve may appear. The row without a fixture is
  // skipped, and the log, opened before the boxes are set, confirms that it is skipped silently.
  EXPECT_EQ(titles(plot(5)), QStringList{"Fixture_port_2"});
  EXPECT_TRUE(messages.lines.isEmpty());

  // In the time domain without T-parameters: nothing, with the time-domain axes.
  ui()->tparameters_fixture_quality_radiobutton->setChecked(true);
  // Row 1 is still checked, so the empty plot is due to its fixture having no time block yet. The
  // axes nevertheless switch to time and impedance.
  EXPECT_TRUE(plot(5).getCurves().empty());
  EXPECT_EQ(axisTitle(plot(5), QwtPlot::xBottom), "Time (ns)");
  EXPECT_EQ(axisTitle(plot(5), QwtPlot::yLeft), "Impedance (Ω)");
  EXPECT_FALSE(AppSettings::getValue(legendKey(5)).toBool());

  // With T-parameters the matched 50 ohm reference reads 50 ohm.
  const PortNetworkPtr matched = network(orim_test::makeLine({50, 50, 0.2e-9}, freqs()));
  // Fixture 1 is the one named by entry 1, whose box is still checked. Block and time block are
  // replaced together so that both domains describe the same line.
  tool_->fixtures1x()[1].setBlock(matched);
  tool_->fixtures1x()[1].time_block_ = timeParameters(matched);
  // Assigning the blocks redraws nothing by itself. Toggling an unrelated box twice forces redraws
  // and leaves the selection as it was.
  boxes[0][0]->toggle();
  boxes[0][0]->toggle();
  drawn = curves(plot(5));
  ASSERT_EQ(drawn.size(), 1u);
  // The line's delay is 0.2 ns, so its reflection profile ends at 2 * 0.2 = 0.4 ns; later samples
  // no longer belong to the line and are not checked.
  for (size_t k = 0; k < drawn[0].y.size() && drawn[0].x[k] < 0.4; ++k)
    if (drawn[0].x[k] > 0.15) {  // once the incident step has risen
      ASSERT_NEAR(drawn[0].y[k], 50.0, 0.5) << drawn[0].x[k] << " ns";
    }
}

// ---- De-embedding sensitivity --------------------------------------------------------------

class SfdSensitivityTest : public SfdPlotsTest {
 protected:
  // A 2-port structure A D reversed-A with the fixture halves A on both sides.
  void loadExample() {
    const orim_test::FixtureExample example =
        orim_test::makeFixtureExample(freqs(40, 0.5e9), 0.02e-5, 0.0, false);
    loadTotal(ui()->dut_2_fixture_2_radiobutton, "total.s2p", network(example.total));
    show(ui()->define_1x_fixture_page);
    addFixtures(ui()->fixture_add_button, {"left.s2p", "right.s2p"},
                {network(example.half), network(example.half)});
  }
  void uncheckSensitivityBoxes() {
    // The DUT grid and all four fixture grids are cleared, since one box left on would add curves
    // and could start sweeps the test does not expect.
    uncheckAll(tool_->dutSensitivityComponentCheckboxes());
    for (int k = 0; k < 4; ++k) uncheckAll(tool_->fixtureSensitivityComponentCheckboxes(k));
  }
  // Counts sweeps by the timing line each one logs when it finishes. A sweep that throws leaves no
  // such line, so the number covers completed sweeps only.
  int sweepLines(const QStringList& lines) const {
    return lines.filter(QStringLiteral("Derivative sensitivity sweep time")).size();
  }
};

TEST_F(SfdSensitivityTest, OneSweepServesEveryDutElement) {
  loadExample();
  defineStructure({0, 1});
  uncheckSensitivityBoxes();
  tool_->dutSensitivityComponentCheckboxes()[0][0]->setChecked(true);
  {
    // No fixture box yet: no sweep.
    orim_test::MessageLog messages;
    // In the sensitivity grids the first index is the row of the element, so [0][1] is S12, as the
    // curve title DUT_12 shows below.
    tool_->dutSensitivityComponentCheckboxes()[0][1]->setChecked(true);
    EXPECT_EQ(sweepLines(messages.lines), 0);
    EXPECT_TRUE(plot(4).getCurves().empty());
  }
  orim_test::MessageLog messages;
  ui()->show_sensitivity_checkbox->setChecked(true);
  ui()->sensitivity_tabwidget->setCurrentIndex(1);
  click(tool_->fixtureSensitivityComponentCheckboxes(0)[1][0]);
  // Two DUT boxes are on, yet one sweep is enough: it disturbs a single fixture element and yields
  // the effect on every DUT element at once. The number of sweeps thus depends on the fixture
  // boxes.
  EXPECT_EQ(sweepLines(messages.lines), 1);
  EXPECT_EQ(titles(plot(4)), (QStringList{"DUT_11_F1_21", "DUT_12_F1_21"}));
  EXPECT_EQ(axisTitle(plot(4), QwtPlot::yLeft), "Sensitivity");
  EXPECT_EQ(ui()->fixture1_groupbox->title(), "left.s2p");
  EXPECT_EQ(ui()->fixture2_groupbox->title(), "right.s2p");

  // Every redraw sweeps afresh; with no DUT box no sweep runs and the plot is cleared.
  tool_->dutSensitivityComponentCheckboxes()[0][1]->setChecked(false);
  // The log has not been cleared since the first sweep, so 2 means one further sweep for this
  // redraw.
  EXPECT_EQ(sweepLines(messages.lines), 2);
  EXPECT_EQ(titles(plot(4)), QStringList{"DUT_11_F1_21"});
  messages.lines.clear();
  tool_->dutSensitivityComponentCheckboxes()[0][0]->setChecked(false);
  EXPECT_EQ(sweepLines(messages.lines), 0);
  EXPECT_TRUE(plot(4).getCurves().empty());
  EXPECT_EQ(axisTitle(plot(4), QwtPlot::yLeft), "Sensitivity");
}

TEST_F(SfdSensitivityTest, AThrowingSweepReportsOncePerDutElement) {
  loadExample();
  // A fixture of another port count in the list: the core refuses every de-embedding.
  Core::SmartFixture other;
  other.name_ = QStringLiteral("four");
  other.setBlock(numberedDiagonal(4));
  // The odd fixture is only added to the list and not assigned to any port. That is sufficient,
  // because its mere presence makes the de-embedding refuse.
  tool_->fixtures1x().append(other);
  defineStructure({0, 1});
  uncheckSensitivityBoxes();
  tool_->fixtureSensitivityComponentCheckboxes(0)[0][0]->setChecked(true);
  tool_->dutSensitivityComponentCheckboxes()[0][0]->setChecked(true);
  // Capture starts after the first pair is already checked, so only the messages of the redraw
  // caused by the next line are counted.
  orim_test::MessageLog messages;
  tool_->dutSensitivityComponentCheckboxes()[1][0]->setChecked(true);
  EXPECT_TRUE(plot(4).getCurves().empty());
  // DUT elements 11 and 21 are both checked at this redraw, which gives two messages for one
  // fixture element.
  EXPECT_EQ(messages.lines.filter("different port counts").size(), 2)
      << messages.lines.join("\n").toStdString();
  EXPECT_EQ(sweepLines(messages.lines), 0);
}

TEST_F(SfdSensitivityTest, GroupsFollowTheFixtureIndexAndLeaveTheFixturesAlone) {
  const orim_test::FixtureExample example =
      orim_test::makeFixtureExample(freqs(30, 0.5e9), 0.02e-5, 0.0, false);
  const PelzoParameterMatrix total4 = orim_test::uncoupledPair(example.total, example.total, true);
  loadTotal(ui()->dut_4_fixture_2_radiobutton, "total.s4p", network(total4));
  show(ui()->define_1x_fixture_page);
  addFixtures(ui()->fixture_add_button, {"zero.s2p", "one.s2p", "two.s2p"},
              {network(example.half), network(example.thru), network(example.half)});
  QVector<PelzoParameterMatrix> before;
  QVector<int> orders;
  for (Core::SmartFixture& fixture : tool_->fixtures1x()) {
    fixture.time_block_ = timeParameters(fixture.block_);
    // The matrices are kept by value. The block pointers held below would still compare equal
    // after a change made in place, and these copies are what reveals it.
    before.append(fixture.block_->getMatrix());
    orders.append(fixture.block_->getPortOrder());
  }
  const QVector<Core::SmartFixture> held = tool_->fixtures1x();
  // Entries 0 to 3 name fixtures 2, 0, 2 and 0. Fixture 1 is loaded but unused, and the higher
  // index comes first, so order of appearance and order of index lead to different groups.
  defineStructure({2, 0, 2, 0});
  uncheckSensitivityBoxes();
  tool_->fixtureSensitivityComponentCheckboxes(0)[0][1]->setChecked(true);
  tool_->dutSensitivityComponentCheckboxes()[0][1]->setChecked(true);
  EXPECT_EQ(ui()->fixture1_groupbox->title(), "zero.s2p");
  EXPECT_EQ(ui()->fixture2_groupbox->title(), "two.s2p");
  EXPECT_TRUE(ui()->fixture3_groupbox->isHidden());
  // Each used fixture has one group, sorted by index and without repeats: 2, 0, 2, 0 becomes 0, 2.
  // The third group box therefore stays hidden.
  EXPECT_EQ(tool_->sensitivityGroupFixtures(), (QVector<int>{0, 2}));

  // Box 1 shows fixture 0, shifted at the first port entry naming it (entry 1).
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used;
  tool_->getSettings(settings, used);
  QVector<Core::SmartFixture> copies = settings.fixtures_;
  // Copying the list copies only the pointers to the blocks. Each block is cloned before the sweep
  // so that the comparison run here cannot itself change the wizard's fixtures.
  for (Core::SmartFixture& copy : copies) copy.block_ = copy.block_->clone();
  settings.setFixtures(copies);
  ASSERT_EQ(settings.port_infos_[1].getFixtureIndex(), 0);
  std::vector<double> expected;
  // Repeats the sweep for port entry 1 and fixture element (0, 1), the box checked above, to get
  // the values the plot should have drawn.
  Core::sfdSensitivitySweep(total4, settings, 0.001, 1, 0, 1, expected, true);
  const std::vector<Curve> drawn = curves(plot(4));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].title, "DUT_12_F1_12");
  ASSERT_EQ(drawn[0].y.size(), expected.size() / 16);
  // The result holds 4 * 4 = 16 values per frequency, one DUT matrix after the other. Element 12
  // is at 0 * 4 + 1, so frequency 2 reads index 33. The match is exact, as both sides run the same
  // calculation.
  for (size_t f = 0; f < drawn[0].y.size(); ++f) EXPECT_EQ(drawn[0].y[f], expected[f * 16 + 1]);

  // Redraws of both plots leave the wizard's fixtures as they were.
  for (int i = 0; i < 3; ++i) {
    tool_->updateSensitivityComponents();
    // Each toggle switches an element of the second group, fixture 2, on or off, so the rounds
    // cover redraws with one and with two fixtures swept.
    tool_->fixtureSensitivityComponentCheckboxes(1)[1][1]->toggle();
    tool_->plotFixtureQualityComponents();
  }
  ASSERT_EQ(tool_->fixtures1x().size(), held.size());
  for (int i = 0; i < held.size(); ++i) {
    SCOPED_TRACE(i);
    const Core::SmartFixture& now = tool_->fixtures1x()[i];
    // The pointer shows that the block was not replaced; the matrix and port order below show that
    // its content was not rearranged in place.
    EXPECT_EQ(now.block_, held[i].block_);
    EXPECT_EQ(now.block_->getMatrix(), before[i]);
    EXPECT_EQ(now.block_->getPortOrder(), orders[i]);
    EXPECT_EQ(now.time_block_, held[i].time_block_);
  }
}

}  // namespace
