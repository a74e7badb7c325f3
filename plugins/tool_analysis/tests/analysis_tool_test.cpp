// The Analysis tool offscreen: its registration, the shared dock, drops, and the frequency,
// time and eye plots built from inputs and results set by the test.
#include "plugins/tool_analysis/analysis_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_analysis/tests/analysis_tool_test_page.h"
#include "testing/page_only_tool.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_analysis_dock_widget.h"
#include "ui_analysis_tool.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using analysis_test::openTool;
using analysis_test::window;

// A tool of another type, to switch to.
using OtherTool = orim_test::PageOnlyTool;

// Builds a network of 50 points, 10 MHz apart, starting at first_hz. With first_hz at 0 the first
// point is DC, which the logarithmic axis test needs.
PortNetworkPtr line(const QString& name, double first_hz = 1e7, int ports = 2) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(first_hz, 1e7, 50),
                                      [](int r, int c, double f) {
                                        // Transmission has magnitude 0.9 and the phase of a 100 ps
                                        // delay, for example -36 degrees at 1 GHz. Reflection is a
                                        // constant 0.05, which makes the expected decibel value
                                        // easy to work out.
                                        return r != c ? std::polar(0.9, -2 * M_PI * f * 1e-10)
                                                      : std::complex<double>(0.05);
                                      }),
                true);
  pn->setName(name);
  pn->setMatrixFile("/data/" + name);
  return pn;
}

QStringList titles(const QVector<QSharedPointer<PlotWidget>>& plots) {
  QStringList out;
  for (const auto& plot : plots) out << plot->getSettings()->plot_title_text_;
  return out;
}

// Cell (row, column) of the plot in the tool's grid.
QPair<int, int> cellOf(AnalysisTool& tool, const QSharedPointer<PlotWidget>& plot) {
  QGridLayout* grid = tool.ui()->plots_container_layout;
  // indexOf() gives -1 for a widget that is not in the grid. The lookup is then skipped and the
  // answer stays (-1, -1), which matches no real cell.
  const int index = grid->indexOf(plot->getWidget());
  int row = -1, column = -1, rows = 0, columns = 0;
  if (index >= 0)
    grid->getItemPosition(index, &row, &column, &rows, &columns);
  return {row, column};
}

int curveCount(const QSharedPointer<PlotWidget>& plot) {
  return static_cast<int>(plot->getCurves().size());
}

// Renders the widget and samples each third pixel in both directions. A flat background with a
// plain border yields a handful of colours, so more than five distinct ones are taken as a sign of
// drawn content.
bool notBlank(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  return colours.size() > 5;
}

// Opens one tool per test in the window from analysis_test. The "analysis" settings are removed
// before the tool opens, so that stored state cannot change what a test sees, and again at the
// end.
class AnalysisToolTest : public orim_test::WidgetTest {
 protected:
  AnalysisToolTest() {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("analysis");
    window();
    tool_ = openTool();
  }
  // Goes through the window's list rather than tool_ alone, because a test may open further
  // instances. The settings are removed after the tools are closed, so that anything stored up to
  // then goes too.
  ~AnalysisToolTest() override {
    for (const ToolBasePtr& t : window().list()->getRunningTools("analysis"))
      window().list()->closeTool(t);
    AppSettings::remove("analysis");
  }

  // This is the tool's own page of controls. The QDockWidget around it is shared by the instances
  // and comes from AnalysisTool::sharedDock().
  AnalysisDockWidget* dock() const { return tool_->dockWidget(); }
  Ui::AnalysisDockWidget* controls() const { return dock()->ui(); }
  // Tab 0 holds magnitudes and tab 1 phases. Row and column count from zero, so pick(1, 1, 0) asks
  // for the phase of S21.
  void pick(int tab, int row, int column) {
    dock()->matrixWidget()->setButtonChecked(tab, row, column, true);
  }

  QSharedPointer<AnalysisTool> tool_;
};

TEST_F(AnalysisToolTest, RegistersFirstWithItsIdAndOrder) {
  EXPECT_EQ(analysis_test::plugin().getName(), "Analysis Tool");
  EXPECT_EQ(analysis_test::plugin().getOrder(), 250);
  // The added id sorts before "analysis" alphabetically, so the first place checked below cannot
  // come from sorting the ids.
  ToolBase::registerTool("aaa_other", [] { return ToolBasePtr(new OtherTool()); });
  const QList<ToolBasePtr> tools = ToolBase::createAllTools();
  ASSERT_FALSE(tools.isEmpty());
  EXPECT_EQ(tools.first()->getId(), "analysis");
  EXPECT_EQ(tool_->getTitle(true, false), "Analysis Tool");
  EXPECT_EQ(tool_->getTitle(false, false), "Analysis");
}

TEST_F(AnalysisToolTest, InstancesShareOneDockAndSwapTheirPages) {
  ToolBase::registerTool("other", [] { return ToolBasePtr(new OtherTool()); });
  QDockWidget* dock_window = AnalysisTool::sharedDock();
  ASSERT_NE(dock_window, nullptr);
  EXPECT_EQ(dock_window->objectName(), "analysis_tool_dock");
  EXPECT_EQ(window().findChildren<QDockWidget*>().size(), 1);
  EXPECT_TRUE(tool_->ownsWidget(dock_window));
  // isVisible() is true only when the window above is shown too, so the window must be shown
  // before the dock is checked. isVisibleTo() looks no higher than the given ancestor.
  window().show();
  EXPECT_TRUE(dock_window->isVisible());
  EXPECT_TRUE(dock()->isVisibleTo(dock_window));
  // On the small offscreen screen the dock goes to the right.
  EXPECT_EQ(window().dock_area_, Qt::RightDockWidgetArea);

  const QSharedPointer<AnalysisTool> second = openTool();
  ASSERT_TRUE(second);
  EXPECT_TRUE(dock_window->isVisible());
  EXPECT_TRUE(second->dockWidget()->isVisibleTo(dock_window));
  EXPECT_FALSE(dock()->isVisibleTo(dock_window));
  // The page of the first tool must leave the shared layout, not just be hidden in it, so one item
  // remains.
  EXPECT_EQ(dock_window->widget()->layout()->count(), 1);

  window().list()->setActiveTool(tool_);
  EXPECT_TRUE(dock()->isVisibleTo(dock_window));
  EXPECT_FALSE(second->dockWidget()->isVisibleTo(dock_window));

  // A tool of another type has no use for the dock, so it hides; activating either analysis
  // instance brings it back.
  window().list()->run("other");
  EXPECT_FALSE(dock_window->isVisible());
  window().list()->setActiveTool(second);
  EXPECT_TRUE(dock_window->isVisible());

  // By now the dock has been shown and its pages swapped several times, yet a single height
  // request may be recorded. A request on each switch would undo a height set by the user.
  ASSERT_EQ(window().resizes_.size(), 1) << "the dock asks for its height once";
  EXPECT_EQ(window().resizes_[0].first, dock_window);
  EXPECT_EQ(window().resizes_[0].second, static_cast<int>(700 * getDpiFactor()));
}

// Adds drag and drop to the fixture, with a temporary directory for files that must exist on disk;
// it is deleted along with the test object.
class AnalysisToolDropTest : public AnalysisToolTest {
 protected:
  // Sends a drag-enter and a drop of the data to the page; the answers of both.
  std::pair<bool, bool> dragAndDrop(QMimeData* data) {
    QWidget* page = tool_->getToolWidget();
    // Qt builds both events as not accepted, so a true in the answer means that a handler accepted
    // that event. The enter goes before the drop, as in a real drag.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }
  int listed() const { return dock()->inputModel()->rowCount(); }
  QTemporaryDir dir_;
};

TEST_F(AnalysisToolDropTest, TouchstoneFilesAreTakenAndOtherDataRefused) {
  // The file really exists, so its refusal cannot be put down to a missing path.
  const QString text_file = dir_.filePath("notes.txt");
  QFile file(text_file);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a network\n");
  file.close();

  QMimeData text_only;
  text_only.setUrls({QUrl::fromLocalFile(text_file)});
  EXPECT_EQ(dragAndDrop(&text_only), std::make_pair(false, false));

  QMimeData empty_blocks;
  // The right MIME type with no data in it must be refused as well; the presence of the format is
  // not enough.
  empty_blocks.setData(kPortNetworkBlocksMimeType, QByteArray());
  EXPECT_EQ(dragAndDrop(&empty_blocks), std::make_pair(false, false));
  EXPECT_EQ(listed(), 0);

  QMimeData mixed;
  // One usable file is enough for the drop to be accepted. The text file beside it is passed over,
  // so the list grows by one and not by two.
  mixed.setUrls({QUrl::fromLocalFile(ORIM_SOURCE_DIR "/examples/matched_line.s2p"),
                 QUrl::fromLocalFile(text_file)});
  EXPECT_EQ(dragAndDrop(&mixed), std::make_pair(true, true));
  ASSERT_EQ(listed(), 1);
  EXPECT_EQ(dock()->inputModel()->item(0)->text(), "matched_line");

  // The encoder returns a raw pointer, which the unique_ptr deletes at the end of the test. These
  // networks join the one already listed, which gives two rows.
  std::unique_ptr<QMimeData> blocks(encodePortNetworkBlocksMimeData({line("dragged")}));
  EXPECT_EQ(dragAndDrop(blocks.get()), std::make_pair(true, true));
  EXPECT_EQ(listed(), 2);
}

TEST_F(AnalysisToolTest, FrequencyPlotsShowEachPickForEveryInput) {
  // Each pick makes one plot and each input one curve in it, so two picks over three inputs give
  // two plots of three curves. The first name carries an extension to show that the curve title
  // drops it.
  dock()->addPortNetworks({line("a.s2p"), line("b"), line("c")});
  pick(0, 0, 0);  // S11 magnitude
  pick(1, 1, 0);  // S21 phase
  const auto& plots = tool_->plots();
  ASSERT_EQ(plots.size(), 2);
  EXPECT_EQ(titles(plots), (QStringList{"S11 (Magnitude)", "S21 (Phase)"}));
  EXPECT_EQ(cellOf(*tool_, plots[0]), qMakePair(0, 0));
  EXPECT_EQ(cellOf(*tool_, plots[1]), qMakePair(0, 1));
  for (const auto& plot : plots) ASSERT_EQ(curveCount(plot), 3);
  EXPECT_EQ(plots[0]->getCurves()[0].first->title().text(), "a");
  EXPECT_EQ(plots[0]->getCurves()[0].first->yAxis(), QwtPlot::yLeft);
  // Phase curves belong to the right axis and magnitude curves to the left, so their different
  // units do not share a scale.
  for (const auto& curve : plots[1]->getCurves()) EXPECT_EQ(curve.first->yAxis(), QwtPlot::yRight);
  const QSharedPointer<PlotSettings> settings = plots[1]->getSettings();
  EXPECT_EQ(settings->getAxisTitleText(QwtPlot::xBottom), "Frequency (GHz)");
  EXPECT_EQ(settings->getAxisTitleText(QwtPlot::yLeft), "Magnitude (dB)");
  EXPECT_EQ(settings->getAxisTitleText(QwtPlot::yRight), "Phase (degrees)");
  // 10 MHz is 0.01 GHz; the dB magnitude of 0.05 is about -26 dB.
  EXPECT_DOUBLE_EQ(plots[0]->getCurves()[0].first->sample(0).x(), 0.01);
  EXPECT_NEAR(plots[0]->getCurves()[0].first->sample(0).y(), 20 * std::log10(0.05), 1e-9);

  dock()->matrixWidget()->onClearAllComponentsClicked();
  EXPECT_TRUE(tool_->plots().isEmpty());
  // The widgets must leave the layout too; clearing the list of plots alone would leave their
  // cells occupied.
  EXPECT_EQ(tool_->ui()->plots_container_layout->count(), 0);
}

TEST_F(AnalysisToolTest, ALogarithmicFrequencyAxisMovesAPointAtZero) {
  // The points lie at 0 and 0.01 GHz. Zero has no logarithm, so the first point is drawn at 0.005
  // GHz instead of being lost.
  dock()->addPortNetworks({line("dc", 0.0)});
  pick(0, 1, 0);
  controls()->x_axis_scale_log_radio->click();
  ASSERT_EQ(tool_->plots().size(), 1);
  const QwtPlotCurve* curve = tool_->plots()[0]->getCurves()[0].first;
  EXPECT_GT(curve->sample(0).x(), 0.0);
  EXPECT_DOUBLE_EQ(curve->sample(0).x(), 0.005);  // halfway to the second point
}

TEST_F(AnalysisToolTest, AnAxisChangeDropsBothResults) {
  dock()->addPortNetworks({line("a")});
  // Results built with no data are enough, because the test looks only at whether the two lists
  // are emptied.
  tool_->tdrTdtResults().append(QSharedPointer<Core::TdrTdtResult>::create());
  tool_->eyeResults().append(QSharedPointer<Core::EyeAnalysisResult>::create());
  controls()->y_axis_scale_log_radio->click();
  EXPECT_TRUE(tool_->tdrTdtResults().isEmpty());
  EXPECT_TRUE(tool_->eyeResults().isEmpty());
}

// A single-ended result on 1 ns of 1 ps steps whose transmission reaches the given channels.
QSharedPointer<Core::TdrTdtResult> singleEndedResult(const QList<int>& channels) {
  // The samples run from 0 to 999 ps. Each transmission vector has the same 1000 entries as the
  // time axis, so that the samples pair up by index.
  auto r = QSharedPointer<Core::TdrTdtResult>::create();
  for (int i = 0; i < 1000; ++i) {
    r->time_.append(i * 1e-12);
    r->tdr11_.append(0.5);
    r->source1_waveform_.append(1.0);
  }
  for (int channel : channels) r->setTdtData(channel, QVector<double>(1000, 0.5));
  r->amplitudes_ = {1.0, -1.0};
  return r;
}

TEST_F(AnalysisToolTest, TimePlotsFollowTheResultsAndTheTypeSetNow) {
  dock()->addPortNetworks({line("first"), line("second")});
  controls()->mode_time_domain->setChecked(true);
  controls()->time_auto_assign_channels_button->click();
  EXPECT_TRUE(tool_->plots().isEmpty()) << "no results yet";

  // Setting the results does not redraw the page, so showPlots() follows. Results belong to inputs
  // by position: the single one here goes with "first", and "second" gets no curve.
  tool_->tdrTdtResults() = {singleEndedResult({2, 4})};
  tool_->showPlots();
  const auto& plots = tool_->plots();
  ASSERT_EQ(titles(plots),
            (QStringList{"TDR", "TDR Characteristic Impedance", "TDR Reflection Coefficient",
                         "TDT (Channel 2)", "TDT (Channel 4)"}));
  // The transmission plots follow the three reflection plots in the two-column grid: index 3 is in
  // cell (1, 1) and index 4 starts the next row at (2, 0).
  EXPECT_EQ(cellOf(*tool_, plots[3]), qMakePair(1, 1));
  EXPECT_EQ(cellOf(*tool_, plots[4]), qMakePair(2, 0));
  for (const auto& plot : plots) {
    ASSERT_EQ(curveCount(plot), 1) << "only the first input has a result";
    EXPECT_EQ(plot->getCurves()[0].first->title().text(), "first");
    EXPECT_EQ(plot->getSettings()->getAxisTitleText(QwtPlot::xBottom), "Time (ns)");
  }
  EXPECT_EQ(plots[1]->getSettings()->getAxisTitleText(QwtPlot::yLeft), "Impedance (Ω)");
  EXPECT_EQ(plots[2]->getSettings()->getAxisTitleText(QwtPlot::yLeft), "Reflection");
  // Matched: half the step comes back, so 50 ohms and no reflection.
  EXPECT_NEAR(plots[1]->getCurves()[0].first->sample(500).y(), 50.0, 1e-9);
  EXPECT_NEAR(plots[0]->getCurves()[0].first->sample(999).x(), 0.999, 1e-12);

  // Differential plots over a single-ended run: four plots, nothing to draw, no fault.
  controls()->time_simulation_type_combo->setCurrentIndex(1);
  // Leaving the time mode and coming back rebuilds the plots from the stored results with the type
  // now selected, without a new run.
  controls()->mode_freq_domain->setChecked(true);
  controls()->mode_time_domain->setChecked(true);
  ASSERT_EQ(titles(tool_->plots()),
            (QStringList{"TDR Impedance (Common Mode)", "TDR Impedance (Differential Mode)",
                         "TDT (Common Mode)", "TDT (Differential Mode)"}));
  // The stored result has no differential or common mode data, so the plots appear with their
  // titles but hold no curves.
  for (const auto& plot : tool_->plots()) EXPECT_EQ(curveCount(plot), 0);
}

Core::EyeAnalysisPlotData eyeRecord(const QString& title, int traces) {
  Core::EyeAnalysisPlotData eye;
  eye.title_ = title;
  // Each trace has three points over 100 ps, and its start rises by 0.1 V per trace: trace 0
  // begins at -0.4 V, trace 3 at -0.1 V. With zero traces the record still has a title and
  // measures.
  for (int t = 0; t < traces; ++t)
    eye.traces_.append({QPointF(0, -0.4 + 0.1 * t), QPointF(5e-11, 0.4), QPointF(1e-10, 0.4)});
  // The legend's sizes come from the lengths of these lines: 80 - 20 = 60 ps for the width and 0.3
  // - (-0.3) = 0.6 V, shown as 600.0 mV, for the height.
  eye.eye_lines_ = {QLineF(2e-11, 0, 8e-11, 0), QLineF(5e-11, -0.3, 5e-11, 0.3)};
  // The units differ on purpose, since the legend shows times in picoseconds with one decimal:
  // 0.035 ns reads 35.0 ps and 36.26 ps reads 36.3 ps.
  eye.rise_time_ = {0.035, TimeNs};
  eye.fall_time_ = {36.26, TimePs};
  eye.p2p_jitter_ = {1.0, static_cast<TimeUnit>(9)};  // an unknown unit reads as 0
  eye.snr_ = 12.345;
  return eye;
}

TEST_F(AnalysisToolTest, EyePlotsShowTheMeasuresInAReadOnlyLegend) {
  dock()->addPortNetworks({line("a"), line("b")});
  controls()->mode_eye_diagram->setChecked(true);
  auto first = QSharedPointer<Core::EyeAnalysisResult>::create();
  // The first record has measures but no traces, so it must be left out without leaving a gap in
  // the grid before the second.
  first->plot_data_ = {eyeRecord("Eye Diagram: empty", 0)};
  auto second = QSharedPointer<Core::EyeAnalysisResult>::create();
  second->plot_data_ = {eyeRecord("Eye Diagram: b", 3)};
  tool_->eyeResults() = {first, second};
  tool_->showPlots();
  ASSERT_EQ(titles(tool_->plots()), QStringList{"Eye Diagram: b"});
  const QSharedPointer<PlotWidget> plot = tool_->plots()[0];
  EXPECT_EQ(cellOf(*tool_, plot), qMakePair(0, 0)) << "the record without traces takes no cell";
  EXPECT_EQ(curveCount(plot), 5);  // three traces, two eye lines
  EXPECT_EQ(plot->getSettings()->getAxisTitleText(QwtPlot::xBottom), "Time (s)");
  EXPECT_EQ(plot->getSettings()->getAxisTitleText(QwtPlot::yLeft), "Voltage (V)");

  // QwtPlot returns its legend as the abstract base type, and the labels can be reached only
  // through the concrete QwtLegend.
  auto* legend = qobject_cast<QwtLegend*>(plot->getQwtPlot()->legend());
  ASSERT_NE(legend, nullptr);
  QStringList texts;
  QList<QwtLegendLabel*> labels = legend->contentsWidget()->findChildren<QwtLegendLabel*>();
  for (QwtLegendLabel* label : labels) {
    texts << label->data().title().text();
    EXPECT_EQ(label->itemMode(), QwtLegendData::ReadOnly);
  }
  // The order in which the labels are found is not part of the check, so both lists are sorted
  // before they are compared.
  texts.sort();
  QStringList expected{"Eye width: 60.0 ps", "Eye height: 600.0 mV", "Rise time: 35.0 ps",
                       "Fall time: 36.3 ps", "P2P jitter: 0.0 ps",   "SNR: 12.3"};
  expected.sort();
  EXPECT_EQ(texts, expected);
  ASSERT_FALSE(labels.isEmpty());
  // Visibility is noted before the click, because a clickable legend could toggle its curve. A
  // read-only label must leave each curve as it was.
  std::vector<bool> visible;
  for (const auto& curve : plot->getCurves()) visible.push_back(curve.first->isVisible());
  QTest::mouseClick(labels[0], Qt::LeftButton);
  for (size_t i = 0; i < visible.size(); ++i)
    EXPECT_EQ(plot->getCurves()[i].first->isVisible(), visible[i]);
}

TEST_F(AnalysisToolTest, MaximisingOnePlotHidesTheOthersUntilRestored) {
  window().show();
  dock()->addPortNetworks({line("a")});
  // For k from 0 to 3 this picks S11 magnitude, S12 phase, S21 magnitude and S22 phase, which fill
  // a grid of two rows and two columns.
  for (int k = 0; k < 4; ++k) pick(k % 2, k / 2, k % 2);
  // This is a copy of the list, so its shared pointers keep the four plots alive through the
  // clicks below.
  const auto plots = tool_->plots();
  ASSERT_EQ(plots.size(), 4);
  QCoreApplication::processEvents();  // the new frames show on the next turn
  QPushButton* maximise = plots[3]->getMaximizeButton();
  ASSERT_NE(maximise, nullptr);
  maximise->click();
  for (int k = 0; k < 3; ++k)
    EXPECT_FALSE(plots[k]->getWidget()->isVisibleTo(tool_->ui()->plots_container));
  EXPECT_TRUE(plots[3]->getWidget()->isVisibleTo(tool_->ui()->plots_container));

  // The page sits in the tool list's scroll area; a short one must scroll to the plot.
  auto* area = qobject_cast<QScrollArea*>(
      tool_->getToolWidget()->parentWidget()->parentWidget()->parentWidget());
  ASSERT_NE(area, nullptr);
  // At this height the two rows of plots do not fit, which gives the scroll bar a range to move
  // in.
  window().resize(1000, 420);
  QCoreApplication::processEvents();
  // The bar is put at the top while the plot is still maximised, so a value above zero later on
  // must come from the restore.
  area->verticalScrollBar()->setValue(0);
  // The same button restores the layout on its second click.
  maximise->click();
  for (const auto& plot : plots)
    EXPECT_TRUE(plot->getWidget()->isVisibleTo(tool_->ui()->plots_container));
  // Showing the frames again queues layout work, and handling it can queue more, so events run
  // twice before positions are read.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // The rectangle is in the coordinates of the scrolled content. Subtracting the bar's value gives
  // the position in the viewport: a top at 600 with the bar at 550 is 50 pixels below the upper
  // edge, and a negative result would be cut off.
  const QRect frame(plots[3]->getWidget()->mapTo(area->widget(), QPoint(0, 0)),
                    plots[3]->getWidget()->size());
  EXPECT_GT(area->verticalScrollBar()->value(), 0);
  EXPECT_GE(frame.top() - area->verticalScrollBar()->value(), 0)
      << "the top of the restored plot is in view";
}

TEST_F(AnalysisToolTest, TimeAndEyePlotsAreNotBlank) {
  window().show();
  dock()->addPortNetworks({line("a")});
  controls()->mode_time_domain->setChecked(true);
  controls()->time_auto_assign_channels_button->click();
  tool_->tdrTdtResults() = {singleEndedResult({2})};
  tool_->showPlots();
  ASSERT_EQ(tool_->plots().size(), 4);
  // The plots were just created, so their show and layout events must run before the frames have
  // the size in which they are grabbed.
  QCoreApplication::processEvents();
  for (const auto& plot : tool_->plots()) EXPECT_TRUE(notBlank(plot->getWidget()));

  controls()->mode_eye_diagram->setChecked(true);
  auto eyes = QSharedPointer<Core::EyeAnalysisResult>::create();
  eyes->plot_data_ = {eyeRecord("Eye Diagram: a", 4)};
  tool_->eyeResults() = {eyes};
  // The time results are still stored at this point, but the mode decides what is drawn, so the
  // page holds the single eye plot.
  tool_->showPlots();
  ASSERT_EQ(tool_->plots().size(), 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(notBlank(tool_->plots()[0]->getWidget()));
}

}  // namespace
