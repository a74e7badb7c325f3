// The result side of the PCR check tool on stored results: labels, the coloured element picker,
// the result choices and the four plots. The check runs themselves are tested against the
// solver in pcr_check_tool_run_test.cpp.
#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"
#include "plugins/tool_pcr_check/tests/pcr_check_test_page.h"
#include "ui_pcr_check_tool.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItem>
#include <QStandardItemModel>

#include <qwt_plot.h>

#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace {

using Core::PortNetwork;
using M = PcrCheckMatrixModel;

// A 4-port on 0.1 .. 10 GHz (100 points): two matched lines, port 1 to 3 and 2 to 4.
PortNetworkPtr lines(const QString& name, int points = 100) {
  PortNetworkPtr pn(new PortNetwork());
  // Spreads the points so that the last one falls on 10 GHz whatever their number: 100 points give
  // 9.9e9 / 99 = 100 MHz. At least 2 points are needed, as 1 would divide by zero.
  const double step = 9.9e9 / (points - 1);
  pn->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(1e8, step, points),
                                      [](int r, int c, double f) {
                                        // The through elements S31, S13, S42 and S24 have
                                        // magnitude 0.8 and a delay of 0.1 ns. The others are real
                                        // constants that depend on the row, so S21 is 0.02 but S12
                                        // is 0.01, and a swap of row and column would show in the
                                        // magnitude plot.
                                        return std::abs(r - c) == 2
                                                   ? std::polar(0.8, -2 * M_PI * f * 0.1e-9)
                                                   : std::complex<double>(0.01 * (r + 1));
                                      }),
                true);
  pn->setName(name);
  return pn;
}

// Times are in seconds and responses in volts. Original and model differ in the middle sample, 4
// mV against 3 mV, which is how the pulse plot test tells the two curves apart. The estimate {mv,
// 1} is shown in millivolts: 2.345 reads "2.345 mV".
Core::PcrComponentInfo element(double mv, double percentage = 0.0) {
  Core::PcrComponentInfo info;
  info.time_ = {0.0, 1e-10, 2e-10};
  info.setOriginalResponse({0.001, 0.004, 0.002});
  info.setModelResponse({0.001, 0.003, 0.002});
  info.quality_estimation_ = {mv, 1};
  info.percentage_ = percentage;
  return info;
}

// A result of an n-port whose models are copies of the input; every element has a response,
// the passivity and reciprocity estimates are the given millivolts, causality has none.
Core::PcrCheckInfoPtr result(const PortNetworkPtr& pn, double passivity_mv) {
  auto info = Core::PcrCheckInfoPtr::create();
  const int n = pn->getNumPorts();
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      // Only element (0, 0) carries the given value and the others have 1 mV. The matrix label
      // therefore shows the given value if it is at least 1, while a picked S21 reads 1.000 mV.
      info->passivity_info_.setComponentInfo(r, c, element(r == 0 && c == 0 ? passivity_mv : 1.0));
      info->reciprocity_info_.setComponentInfo(r, c, element(0.5));
      Core::PcrComponentInfo no_estimate;
      // The percentage encodes the position: row 2, column 1 gives 21 and row 1, column 0 gives
      // 10, so a label shows which element it was read from. This is unambiguous up to 10 ports;
      // the 16-port test does not read it.
      no_estimate.percentage_ = 10.0 * r + c;
      info->causality_info_.setComponentInfo(r, c, no_estimate);
    }
  // Fractions on purpose: the labels show whole percents, so 97.6 must appear as 98% and 80.2 as
  // 80%.
  info->passivity_info_.percentage_ = 97.6;
  info->causality_info_.percentage_ = 80.2;
  // The casts give the list one common pointer type. Each check gets a clone of its own, so
  // renaming the passivity model later leaves the causality and reciprocity models as they were.
  for (Core::PcrCommonInfo* check : {static_cast<Core::PcrCommonInfo*>(&info->passivity_info_),
                                     static_cast<Core::PcrCommonInfo*>(&info->causality_info_),
                                     static_cast<Core::PcrCommonInfo*>(&info->reciprocity_info_)})
    check->model_pn_ = pn->clone();
  // One norm per frequency point, below the limit of 1 that the passivity report draws.
  info->passivity_info_.norms_ = QVector<double>(pn->getMatrix().getNumFreqs(), 0.95);
  return info;
}

// Works without a solver: openPage makes a fresh tool for each test, store() puts a finished
// result into a row, and the select and pick helpers then drive the page as a user would. Tests
// read back labels, buttons and curves.
class PcrCheckResultsTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("pcr_check");
    AppSettings::remove("solver/pcr");
    // Comes after the settings are removed, so that the page does not open with values left by an
    // earlier test. If the page does not open, the fatal failure keeps the test body from running.
    pcr_check_test::openPage(tool_, page_);
  }
  void TearDown() override { AppSettings::remove("pcr_check"); }

  Ui::PcrCheckWidget* ui() const { return tool_->ui(); }
  M* model() const { return tool_->model(); }

  // Stores the result in the row as a finished check does and makes the row current.
  void store(int row, const Core::PcrCheckInfoPtr& info, bool mixed_mode = false) {
    // The three roles sit on the item in column 0, whichever column shows the verdict. The
    // mixed-mode flag records how the result was checked, and the element names follow it.
    QStandardItem* item = model()->item(row, 0);
    auto ms = PcrMatrixSettingsPtr::create();
    ms->mixed_mode = mixed_mode;
    item->setData(QVariant::fromValue(ms), M::kMatrixSettingsRole);
    item->setData(QVariant::fromValue(info), M::kCheckInfoRole);
    auto enforced = PcrInterpolatedEnforcedPnInfoPtr::create();
    // The row shares the result's models instead of copying them, as a real check does when the
    // models come back on the input's frequency points.
    enforced->passive = info->passivity_info_.model_pn_;
    enforced->causal = info->causality_info_.model_pn_;
    enforced->reciprocal = info->reciprocity_info_.model_pn_;
    item->setData(QVariant::fromValue(enforced), M::kEnforcedInfoRole);
    tool_->selectInputRow(row);
    // Called by hand because selecting a row that is already current brings no change signal, and
    // the page would go on showing the state from before the result was stored.
    tool_->onPnListSelectionChanged();
  }

  // Row and column count from 0, so (1, 0) is S21. The result is null when the picker does not
  // hold that element; callers that use it directly need a stored result first.
  QPushButton* pickerButton(int row, int column) const {
    return tool_->matrixWidget()->tabWidget()->findChild<QPushButton*>(
        QString("matrix_button_0_%1_%2").arg(row).arg(column));
  }
  int pickerButtons() const {
    return tool_->matrixWidget()
        ->tabWidget()
        ->findChildren<QPushButton*>(QRegularExpression("^matrix_button_"))
        .size();
  }
  void pick(int row, int column) { tool_->matrixWidget()->setButtonChecked(0, row, column, true); }
  // Looks the entry up by its data, so the order in the combo box does not matter. An unknown type
  // gives index -1, which leaves the combo without a selection.
  void selectCheckType(int type) {
    ui()->result_check_type_combo->setCurrentIndex(ui()->result_check_type_combo->findData(type));
  }
  // This also reaches a disabled entry, since disabling an item stops the user but not
  // setCurrentIndex. The passivity report test relies on it.
  void selectResultType(int type) {
    ui()->result_result_type_combo->setCurrentIndex(ui()->result_result_type_combo->findData(type));
  }

  // Titles are in the plot's curve order, so a position in this list is also the index into
  // getCurves() for reading the curve's samples.
  static QStringList curveTitles(PlotWidget* plot) {
    QStringList titles;
    for (const PlotCurveEntry& entry : plot->getCurves()) titles << entry.first->title().text();
    return titles;
  }
  static std::string title(PlotWidget* plot) {
    return plot->getSettings()->plot_title_text_.toStdString();
  }

  QSharedPointer<PcrCheckTool> tool_;
  // Becomes null by itself if the page widget is destroyed.
  QPointer<QWidget> page_;
};

TEST_F(PcrCheckResultsTest, LabelsAndPickerFollowTheCurrentRow) {
  ASSERT_EQ(tool_->addToInputPnList(lines("a"), false), "");
  ASSERT_EQ(tool_->addToInputPnList(lines("b"), false), "");
  tool_->selectInputRow(0);
  // Before a check the picker is empty and the labels are hidden.
  EXPECT_EQ(pickerButtons(), 0);
  EXPECT_TRUE(ui()->result_matrix_quality_estimation_label->isHidden());
  // An export needs a model from a check, while a plot can do with the row's own network. Hence
  // one button is off and the other on before a check.
  EXPECT_FALSE(ui()->export_entry_button->isEnabled());
  EXPECT_TRUE(ui()->plot_entry_button->isEnabled());

  store(0, result(model()->networkAt(0), 2.345));
  EXPECT_EQ(pickerButtons(), 16);
  EXPECT_EQ(pickerButton(1, 0)->text(), "S21");
  // The matrix line shows the worst element, here (0, 0) with 2.345 mV against 1 mV elsewhere.
  EXPECT_EQ(ui()->result_matrix_quality_estimation_label->text(),
            "Matrix passivity: Good (2.345 mV)");
  EXPECT_EQ(ui()->result_freq_matrix_compliance_label->text(), "Matrix frequency passivity: 98%");
  EXPECT_FALSE(ui()->result_matrix_quality_estimation_label->isHidden());
  EXPECT_TRUE(ui()->result_freq_component_compliance_label->isHidden());
  EXPECT_TRUE(ui()->export_entry_button->isEnabled());
  EXPECT_TRUE(tool_->exportPassiveAction()->isEnabled());
  // The property holds the level as a lower-case word, while the tool tip has the display name and
  // the voltage.
  EXPECT_EQ(pickerButton(0, 0)->property("quality_estimation").toString(), "good");
  EXPECT_EQ(pickerButton(0, 0)->toolTip(), "Quality estimation: Good (2.345 mV)");

  // Causality has no estimate: undetermined, saying why, and the element line names the picked
  // element.
  selectCheckType(Core::PcrCheckCausality);
  EXPECT_EQ(ui()->result_matrix_quality_estimation_label->text(),
            "Matrix causality: Undetermined: not rated: no pulse responses");
  EXPECT_EQ(ui()->result_freq_matrix_compliance_label->text(), "Matrix frequency causality: 80%");
  EXPECT_TRUE(ui()->result_freq_component_compliance_label->isHidden()) << "nothing picked";
  pick(2, 1);
  // Row 2, column 1 was stored as 10 * 2 + 1 = 21 percent.
  EXPECT_EQ(ui()->result_freq_component_compliance_label->text(), "S32 frequency causality: 21%");
  EXPECT_FALSE(ui()->result_freq_component_compliance_label->isHidden());
  EXPECT_EQ(pickerButton(2, 1)->property("quality_estimation").toString(), "undetermined");
  EXPECT_EQ(pickerButton(2, 1)->toolTip(),
            "Quality estimation: Undetermined\nFrequency causality: 21%");

  // Row 1 has no result: labels hidden, picker empty, exports off.
  tool_->selectInputRow(1);
  EXPECT_TRUE(ui()->result_matrix_quality_estimation_label->isHidden());
  EXPECT_EQ(pickerButtons(), 0);
  EXPECT_FALSE(tool_->exportPassiveAction()->isEnabled());
  EXPECT_FALSE(ui()->export_entry_button->isEnabled());

  // A current cell in a quality column selects its check type.
  ui()->pn_tableview->setCurrentIndex(model()->index(0, M::kReciprocityColumn));
  EXPECT_EQ(ui()->result_check_type_combo->currentData().toInt(), Core::PcrCheckReciprocity);
  ui()->pn_tableview->setCurrentIndex(model()->index(0, M::kCausalityColumn));
  EXPECT_EQ(ui()->result_check_type_combo->currentData().toInt(), Core::PcrCheckCausality);
  // Row 1 had emptied the picker; moving to a cell of row 0 makes that row current again and
  // brings its 4 x 4 buttons back.
  EXPECT_EQ(pickerButtons(), 16);

  // Without a current row the results box is off.
  ui()->pn_tableview->setCurrentIndex(QModelIndex());
  tool_->updateWidgetStates();
  EXPECT_FALSE(ui()->results_groupbox->isEnabled());
  EXPECT_FALSE(ui()->remove_entry_button->isEnabled());
  EXPECT_FALSE(ui()->check_selected_button->isEnabled());
  // Checking all rows needs rows in the list but no current one, unlike the buttons tested above.
  EXPECT_TRUE(ui()->check_all_button->isEnabled());
}

// The element picker grows with the page: where the page is too small for a 16-port's 256
// buttons beside a plot of its minimum width, the picker takes all the room left to it and
// scrolls; with room enough it shows every button and no scroll bar, and the plot takes the
// rest.
TEST_F(PcrCheckResultsTest, ASixteenPortPickerGrowsWithThePage) {
  PortNetworkPtr big(new PortNetwork());
  big->setMatrix(orim_test::makeMatrix(16, orim_test::linearFreqs(1e8, 1e8, 20),
                                       [](int r, int c, double) {
                                         return std::complex<double>(r == c ? 0.1 : 0.01);
                                       }),
                 true);
  big->setName("sixteen");
  ASSERT_EQ(tool_->addToInputPnList(lines("four"), false), "");
  ASSERT_EQ(tool_->addToInputPnList(big, false), "");
  // The picker is rebuilt on a shown page, as after a check.
  page_->resize(800, 600);
  page_->show();
  store(0, result(model()->networkAt(0), 1.0));
  spinFor(50);
  store(1, result(model()->networkAt(1), 1.0));
  ASSERT_EQ(pickerButtons(), 256);
  auto* area = ui()->result_component_matrix_container->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->widget(), tool_->matrixWidget()->tabWidget());
  // Maps each button into the viewport's coordinates and counts it only if it lies entirely
  // inside, so a button cut off by scrolling does not count.
  auto wholeButtons = [&] {
    int whole = 0;
    const QRect viewport = area->viewport()->rect();
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) {
        QPushButton* button = pickerButton(r, c);
        const QRect rect(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        whole += viewport.contains(rect) ? 1 : 0;
      }
    return whole;
  };
  spinFor(50);
  const int plot_minimum = ui()->widget_3->minimumSizeHint().width();
  // Guards the measurements below: with a minimum width near zero, the comparisons with it would
  // prove little.
  ASSERT_GE(plot_minimum, 250);
  // The size the picker asks for. The two page sizes below are derived from it, so the test does
  // not depend on the font or style in use.
  const QSize picker = tool_->matrixWidget()->tabWidget()->sizeHint();

  // Too small a page (the 1440 x 900 screen's default window has no room for the picker's
  // size beside the plot): the picker fills its column down to the box's bottom.
  page_->resize(picker.width(), picker.height());
  spinFor(50);
  // The page is just as wide as the picker alone, so both cannot have their full size. The plot is
  // pushed down to its minimum and the picker scrolls.
  EXPECT_EQ(ui()->widget_3->width(), plot_minimum);
  const QRect box = ui()->widget_10->contentsRect();
  // Moved into the coordinates of widget_10, so that it can be compared with that box's contents.
  const QRect cell(area->mapTo(ui()->widget_10, QPoint(0, 0)), area->size());
  // Picker, plot and two column gaps together must fill the box's width; one pixel is allowed for
  // rounding.
  EXPECT_GE(cell.width() + plot_minimum + 2 * ui()->gridLayout_2->horizontalSpacing(),
            box.width() - 1);
  EXPECT_GE(cell.bottom(), box.bottom() - 1);
  EXPECT_GT(wholeButtons(), 2 * 16) << "more than a few rows and columns";

  // Room enough: every button whole, no scroll bar, the plot wider than its minimum.
  page_->resize(picker.width() + 3 * plot_minimum, 3 * picker.height());
  spinFor(50);
  EXPECT_EQ(wholeButtons(), 256);
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  // The page has three plot minimums of width beyond the picker. More than two must reach the
  // plot, the remainder being left for margins and gaps.
  EXPECT_GT(ui()->widget_3->width(), 2 * plot_minimum);
}

TEST_F(PcrCheckResultsTest, ThePassivityReportBelongsToPassivity) {
  ASSERT_EQ(tool_->addToInputPnList(lines("a"), false), "");
  store(0, result(model()->networkAt(0), 2.0));
  selectResultType(PcrResultPassivityReport);
  EXPECT_EQ(ui()->plot_containers_stacked->currentWidget(), ui()->plot_total_passivity_page);
  // The report covers the whole matrix, so there is no element to pick: the container is hidden
  // and the buttons are gone.
  EXPECT_TRUE(ui()->result_component_matrix_container->isHidden());
  EXPECT_EQ(pickerButtons(), 0);

  selectCheckType(Core::PcrCheckCausality);
  // The report does not apply to causality, so the change of check type moves the result choice to
  // the pulse response.
  EXPECT_EQ(ui()->result_result_type_combo->currentData().toInt(), PcrResultPulseResponse);
  const auto* items = qobject_cast<QStandardItemModel*>(ui()->result_result_type_combo->model());
  ASSERT_TRUE(items);
  // The enum value serves as the row number here, so the combo's entries must stay in the order of
  // the enum.
  EXPECT_FALSE(items->item(PcrResultPassivityReport)->isEnabled());
  EXPECT_EQ(ui()->plot_containers_stacked->currentWidget(), ui()->plot_pulse_response_page);
  EXPECT_FALSE(ui()->result_component_matrix_container->isHidden());
  EXPECT_EQ(pickerButtons(), 16) << "leaving the report brings the elements back";

  // Reached anyway (the item is only disabled), the report of another check is the empty page.
  selectResultType(PcrResultPassivityReport);
  EXPECT_EQ(ui()->plot_containers_stacked->currentWidget(), ui()->plot_empty_page);
  selectCheckType(Core::PcrCheckPassivity);
  EXPECT_TRUE(items->item(PcrResultPassivityReport)->isEnabled());
}

TEST_F(PcrCheckResultsTest, MagnitudePhaseAndPulsePlots) {
  // The name holds a "<" and a space because plot titles are rich text: they must come out as
  // "&lt;" and "&#160;", or the name would be read as markup.
  ASSERT_EQ(tool_->addToInputPnList(lines("a<b c.s4p"), false), "");
  // The row shares this object, so changes made to it further down reach the page without storing
  // the result again.
  Core::PcrCheckInfoPtr info = result(model()->networkAt(0), 2.345);
  store(0, info);
  PlotWidget* magnitude = tool_->magnitudePlot();
  selectResultType(PcrResultMagnitude);
  EXPECT_EQ(title(magnitude), "Magnitude") << "no element picked";
  EXPECT_TRUE(magnitude->getCurves().empty());

  pick(1, 0);
  EXPECT_EQ(title(magnitude),
            "Passivity Report for a&lt;b&#160;c.s4p (S21)<br><small>Quality Estimation: Good "
            "(1.000 mV)</small>");
  ASSERT_EQ(curveTitles(magnitude), QStringList({"S21 Original", "S21 Enforced"}));
  const QwtSeriesData<QPointF>* original = magnitude->getCurves()[0].first->data();
  const QwtSeriesData<QPointF>* enforced = magnitude->getCurves()[1].first->data();
  ASSERT_EQ(original->size(), 100u);
  ASSERT_EQ(enforced->size(), 100u);
  EXPECT_NEAR(original->sample(0).x(), 0.1, 1e-12) << "GHz";
  EXPECT_NEAR(original->sample(99).x(), 10.0, 1e-9);
  EXPECT_DOUBLE_EQ(original->sample(50).x(), enforced->sample(50).x());
  EXPECT_NEAR(original->sample(50).y(), 0.02, 1e-12) << "|S21| of the generated network";
  EXPECT_EQ(magnitude->getSettings()->getAxisTitleText(QwtPlot::xBottom), "Frequency (GHz)");
  EXPECT_EQ(magnitude->getSettings()->getAxisTitleText(QwtPlot::yLeft), "Magnitude");

  // Phase of the line S31 = 0.8 exp(-j 2 pi f 0.1 ns), in degrees.
  selectResultType(PcrResultPhase);
  tool_->matrixWidget()->setButtonChecked(0, 2, 0, true);
  PlotWidget* phase = tool_->phasePlot();
  ASSERT_EQ(curveTitles(phase), QStringList({"S31 Original", "S31 Enforced"}));
  // Sample 10 lies at 0.1 + 10 * 0.1 = 1.1 GHz. A delay of 0.1 ns is 0.11 of a turn there, so the
  // expected phase is -39.6 degrees.
  const QPointF p = phase->getCurves()[0].first->data()->sample(10);
  // The remainder wraps the angle into -180 to 180 degrees, the range in which the plot gives the
  // phase.
  const double expected = std::remainder(-360.0 * p.x() * 0.1, 360.0);
  EXPECT_NEAR(p.y(), expected, 1e-9) << p.x();
  EXPECT_EQ(phase->getSettings()->getAxisTitleText(QwtPlot::yLeft), "Phase (degrees)");

  // Pulse response: nanoseconds and millivolts; the name is the model's.
  info->passivity_info_.model_pn_->setName("model x");
  selectResultType(PcrResultPulseResponse);
  PlotWidget* pulse = tool_->pulseResponsePlot();
  // The picked S31 stays picked when the result type changes, so no new pick is needed.
  ASSERT_EQ(curveTitles(pulse), QStringList({"S31 Original", "S31 Enforced"}));
  const QwtSeriesData<QPointF>* measured = pulse->getCurves()[0].first->data();
  ASSERT_EQ(measured->size(), 3u);
  EXPECT_NEAR(measured->sample(1).x(), 0.1, 1e-12);
  // Stored as 0.004 V at 1e-10 s; the plot scales both axes, to 4 mV at 0.1 ns.
  EXPECT_NEAR(measured->sample(1).y(), 4.0, 1e-6);
  EXPECT_NEAR(pulse->getCurves()[1].first->data()->sample(1).y(), 3.0, 1e-6);
  EXPECT_EQ(title(pulse),
            "Passivity Report for model&#160;x (S31)<br><small>Quality Estimation: Good (1.000 "
            "mV)</small>");
  EXPECT_EQ(pulse->getSettings()->getAxisTitleText(QwtPlot::xBottom), "Time (ns)");
  EXPECT_EQ(pulse->getSettings()->getAxisTitleText(QwtPlot::yLeft), "Pulse Response (mV)");

  // The causality elements have no responses: undetermined, with the stored 0 V.
  selectCheckType(Core::PcrCheckCausality);
  EXPECT_TRUE(pulse->getCurves().empty()) << "no causality responses";
  EXPECT_EQ(title(pulse), "Pulse Response");
  selectResultType(PcrResultMagnitude);
  // Magnitude titles use the input's name, unlike the pulse response title, which took the
  // model's.
  EXPECT_EQ(title(magnitude),
            "Causality Report for a&lt;b&#160;c.s4p (S31)<br><small>Quality Estimation: "
            "Undetermined (0.000 mV)</small>");
  // An element the check has no entry for has no estimate at all.
  info->causality_info_.component_infos_.remove(PortIndexPair(2, 0));
  // Removing the entry from the shared result sends no signal, so the test asks for the redraw
  // itself.
  tool_->renderSelectedPlot();
  EXPECT_EQ(title(magnitude),
            "Causality Report for a&lt;b&#160;c.s4p (S31)<br><small>Quality Estimation: "
            "Undetermined</small>");
}

TEST_F(PcrCheckResultsTest, MixedModeRowsShowMixedModeNames) {
  ASSERT_EQ(tool_->addToInputPnList(lines("pair"), false), "");
  model()->item(0, M::kMixedModeColumn)->setCheckState(Qt::Checked);
  PortNetworkPtr mixed = model()->networkAt(0)->clone();
  // Converts a clone, so the network in the row stays single-ended as the user added it and just
  // the result is mixed-mode.
  mixed->convertMatrixToDifferentialWithDefaultMapping(true);
  store(0, result(mixed, 1.0), true);
  EXPECT_FALSE(ui()->export_entry_button->isEnabled()) << "mixed-mode rows are not exported";
  // The 4-port becomes two differential pairs, so row 1, column 0 lies in the differential block
  // and is named SDD21.
  EXPECT_EQ(pickerButton(1, 0)->text(), "SDD21");
  pick(1, 0);
  selectResultType(PcrResultMagnitude);
  EXPECT_EQ(curveTitles(tool_->magnitudePlot()), QStringList({"SDD21 Original", "SDD21 Enforced"}));
  // Finding the text at position 0 means that the title starts with it; the quality line after it
  // is left out of the comparison.
  EXPECT_EQ(title(tool_->magnitudePlot()).rfind("Passivity Report for pair (SDD21)", 0), 0u);
  selectCheckType(Core::PcrCheckCausality);
  EXPECT_EQ(ui()->result_freq_component_compliance_label->text(), "SDD21 frequency causality: 10%");
  selectResultType(PcrResultPulseResponse);
  EXPECT_EQ(curveTitles(tool_->pulseResponsePlot()), QStringList());
  // Going back to passivity brings the curves back for the same picked element, since its elements
  // do have responses.
  selectCheckType(Core::PcrCheckPassivity);
  EXPECT_EQ(curveTitles(tool_->pulseResponsePlot()),
            QStringList({"SDD21 Original", "SDD21 Enforced"}));
}

TEST_F(PcrCheckResultsTest, PassivityReportLines) {
  ASSERT_EQ(tool_->addToInputPnList(lines("a b"), false), "");
  Core::PcrCheckInfoPtr info = result(model()->networkAt(0), 2.0);
  // A reference into the stored result, so that writing to norms later changes what the next
  // redraw shows.
  QVector<double>& norms = info->passivity_info_.norms_;
  // Rises evenly from 0.9 at the first point to 1.3 at the last. The product with 0.4 comes first,
  // so the division is not done in integers.
  for (int i = 0; i < norms.size(); ++i) norms[i] = 0.9 + 0.4 * i / (norms.size() - 1);
  info->passivity_info_.non_passive_starts_ = {2e9};
  info->passivity_info_.non_passive_ends_ = {3e9};
  store(0, info);
  selectResultType(PcrResultPassivityReport);
  PlotWidget* plot = tool_->totalPassivityPlot();
  EXPECT_EQ(title(plot),
            "Total Passivity Report for a&#160;b<br><small>Quality Estimation: Good (2.000 "
            "mV)</small><br><small><em>Max(Norm 2) = 1.300</em></small>");
  ASSERT_EQ(curveTitles(plot),
            QStringList({"Norm 2", "Limit", "Passive Area", "Non-Passive Area", "Passive Area"}));
  const std::vector<PlotCurveEntry> curves = plot->getCurves();
  // Asks the plot for its curves at each call, so it still works after a redraw, when the entries
  // copied into curves are out of date. It checks that the line is level and returns its start and
  // end in GHz and its height.
  auto line = [plot](int i) {
    const QwtSeriesData<QPointF>* data = plot->getCurves()[size_t(i)].first->data();
    EXPECT_EQ(data->size(), 2u);
    EXPECT_DOUBLE_EQ(data->sample(0).y(), data->sample(1).y());
    return std::make_tuple(data->sample(0).x(), data->sample(1).x(), data->sample(0).y());
  };
  // The one non-passive range, 2 to 3 GHz, splits the 0.1 to 10 GHz band into three lines that
  // meet without gaps: passive, non-passive, passive.
  auto [a0, a1, ay] = line(2);
  auto [b0, b1, by] = line(3);
  auto [c0, c1, cy] = line(4);
  EXPECT_NEAR(a0, 0.1, 1e-12);
  EXPECT_NEAR(a1, 2.0, 1e-12);
  EXPECT_NEAR(b0, 2.0, 1e-12);
  EXPECT_NEAR(b1, 3.0, 1e-12);
  EXPECT_NEAR(c0, 3.0, 1e-12);
  EXPECT_NEAR(c1, 10.0, 1e-9);
  EXPECT_NEAR(ay, 0.86, 1e-12) << "0.9 - (1.3 - 0.9) / 10";
  EXPECT_DOUBLE_EQ(ay, by);
  EXPECT_DOUBLE_EQ(ay, cy);
  // One legend entry per kind; the fixed looks on every line of a kind.
  EXPECT_TRUE(curves[2].first->testItemAttribute(QwtPlotItem::Legend));
  EXPECT_TRUE(curves[3].first->testItemAttribute(QwtPlotItem::Legend));
  EXPECT_FALSE(curves[4].first->testItemAttribute(QwtPlotItem::Legend));
  EXPECT_EQ(curves[2].first->pen().color(), QColor("#00FF00"));
  EXPECT_EQ(curves[4].first->pen().color(), QColor("#00FF00"));
  EXPECT_EQ(curves[3].first->pen().color(), QColor("#FF00FF"));
  EXPECT_GT(curves[3].first->pen().widthF(), curves[4].first->pen().widthF());
  const QwtSeriesData<QPointF>* limit = curves[1].first->data();
  EXPECT_EQ(limit->size(), 2u);
  EXPECT_DOUBLE_EQ(limit->sample(0).y(), 1.0);
  EXPECT_EQ(curves[0].first->data()->size(), 100u);

  // Norms all 1: no span, the lines go one unit lower, to 0; no range gives one passive line.
  norms.fill(1.0);
  info->passivity_info_.non_passive_starts_.clear();
  info->passivity_info_.non_passive_ends_.clear();
  tool_->renderSelectedPlot();
  ASSERT_EQ(curveTitles(plot), QStringList({"Norm 2", "Limit", "Passive Area"}));
  // With a span of 0, a tenth of it would put the line on the norms themselves; it is drawn at 1 -
  // 1 = 0 instead.
  EXPECT_DOUBLE_EQ(std::get<2>(line(2)), 0.0);
  EXPECT_NEAR(std::get<1>(line(2)), 10.0, 1e-9);

  // Ranges of different lengths draw no areas.
  info->passivity_info_.non_passive_starts_ = {2e9};
  // Starts before the redraw, as the message is logged while drawing. There is now one start and
  // no end, so the areas are skipped but the norm and the limit are still drawn.
  orim_test::LogCapture log;
  tool_->renderSelectedPlot();
  EXPECT_TRUE(log.contains("np_starts.size() == np_stops.size()")) << log.text();
  EXPECT_EQ(curveTitles(plot), QStringList({"Norm 2", "Limit"}));
}

}  // namespace
