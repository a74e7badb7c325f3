// The SNP Comparison tool offscreen: the error series against closed forms, the plots, the
// input panel and its checks, the shared dock, and the PDF report.
#include "plugins/tool_parameter_comparison/parameter_comparison_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/sparameters/renormalized_scattering_form.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/shared_tool_dock.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_dock_widget.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_report.h"
#include "plugins/tool_parameter_comparison/plugin_tool_parameter_comparison.h"
#include "testing/dock_test_window.h"
#include "testing/log_capture.h"
#include "testing/page_only_tool.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_parameter_comparison_dock_widget.h"
#include "ui_parameter_comparison_tool.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QMimeData>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_textlabel.h>
#include <qwt_symbol.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>

namespace {

using orim_test::Answer;

// The tests rely on repeated calls giving the same window: the fixture runs the tool from its list
// and later closes it through that list.
orim_test::DockTestWindow& window() {
  return orim_test::pluginDockWindow<PluginToolParameterComparison>();
}

using OtherTool = orim_test::PageOnlyTool;

// An n-port whose element (r, c) is value(r, c, f), on `points` points from 1 GHz (or
// `start_hz`) in steps.
PortNetworkPtr network(int ports, const QString& name,
                       const std::function<std::complex<double>(int, int, double)>& value,
                       int points = 40, double step_hz = 1e8, double start_hz = 1e9) {
  // With the defaults the points run from 1 GHz to 1 + 39 x 0.1 = 4.9 GHz, the range that many
  // expected counts and messages below are built on.
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(
      orim_test::makeMatrix(ports, orim_test::linearFreqs(start_hz, step_hz, points), value), true);
  pn->setName(name);
  pn->setMatrixFile("/data/" + name);
  return pn;
}

// A matched line of 100 ps.
std::complex<double> matchedLine(int r, int c, double f) {
  // The magnitude is 0.8 at all frequencies and the phase at 1 GHz is -0.2 pi, or -36 degrees. The
  // diagonal is exactly 0, so S11 of two such lines is the 0 / 0 case of the relative error.
  return r != c ? std::polar(0.8, -2 * M_PI * f * 1e-10) : std::complex<double>(0.0);
}

PortNetworkPtr line(int ports, const QString& name) {
  return network(ports, name, matchedLine);
}

// Tests the series alone, without panel or plots. Rows and columns count from 0, so (1, 0) is S21.
TEST(ComparisonErrors, ClosedForms) {
  // Identical inputs.
  const ComparisonErrors same = computeComparisonErrorSeries(line(2, "a"), line(2, "b"), 1, 0);
  ASSERT_EQ(same.x_ghz.size(), 40);
  // The networks are given in Hz and the series in GHz: 1e9 becomes 1.0.
  EXPECT_DOUBLE_EQ(same.x_ghz[0], 1.0);
  for (int i = 0; i < 40; ++i) {
    // Exact comparison is right here: equal values subtract to exactly 0, and the divisor |a + b|
    // / 2 is 0.8, not 0.
    EXPECT_EQ(same.absolute[i], 0.0);
    EXPECT_EQ(same.relative[i], 0.0);
  }
  // S21 0.5 against -0.5, and S11 0 against 0.
  const auto plus = network(2, "p", [](int r, int c, double) { return r != c ? 0.5 : 0.0; });
  const auto minus = network(2, "m", [](int r, int c, double) { return r != c ? -0.5 : 0.0; });
  const ComparisonErrors opposite = computeComparisonErrorSeries(plus, minus, 1, 0);
  // 0.5 against -0.5 gives |a - b| = 1 over |a + b| = 0, a positive infinity rather than NaN,
  // while the absolute error stays an ordinary 1.
  EXPECT_TRUE(std::isinf(opposite.relative[0]) && opposite.relative[0] > 0);
  EXPECT_DOUBLE_EQ(opposite.absolute[0], 1.0);
  const ComparisonErrors zeros = computeComparisonErrorSeries(plus, minus, 0, 0);
  // Here both the difference and the sum are 0, and 0 / 0 is NaN. Infinity and NaN are kept apart
  // because the plot words only the latter.
  EXPECT_TRUE(std::isnan(zeros.relative[0]));
  EXPECT_EQ(zeros.absolute[0], 0.0);

  // The same line on a finer grid spanning A's is resampled onto A's points.
  const PortNetworkPtr fine = network(2, "fine", matchedLine, 391, 1e7);
  // 391 points in steps of 10 MHz end at 1 + 3.9 = 4.9 GHz, so A's range is covered to its last
  // point. B is changed in place: after this call `fine` itself lies on A's 40 points, which the
  // next check reads. Tests that need a network again in its own form therefore pass a clone.
  const ComparisonErrors resampled = computeComparisonErrorSeries(line(2, "a"), fine, 1, 0);
  EXPECT_EQ(fine->getMatrix().getFreqValues(0), line(2, "x")->getMatrix().getFreqValues(0));
  // Resampling is not exact, hence a bound instead of the equality used for identical inputs.
  for (int i = 0; i < 40; ++i) EXPECT_LT(resampled.absolute[i], 1e-4) << i;

  // Row 2 lies outside a 2-port, whose rows are 0 and 1.
  EXPECT_THROW(computeComparisonErrorSeries(line(2, "a"), line(2, "b"), 2, 0), std::exception);

  // An input of one point, which the panel never takes, is refused in words by the series too.
  const PortNetworkPtr one = network(2, "one", matchedLine, 1, 1e8, 2e9);
  // Both orders are tried, as the message has to name the input that holds the single point. That
  // point, 2 GHz, lies inside the line's range, so it is the count that is refused and not a
  // missing overlap.
  for (const auto& [a, b] : {std::pair{line(2, "a"), one}, std::pair{one, line(2, "a")}}) {
    const QString input = a == one ? "Input 1" : "Input 2";
    try {
      computeComparisonErrorSeries(a, b, 1, 0);
      // Reached only when nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << "compared";
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromStdString(getExceptionMessages(e)),
                input +
                    " \"one\" has a single frequency point, at 2 GHz: a comparison needs at "
                    "least two.");
    }
  }
}

// Starts the tool through the window's tool list, as the application would, with no saved settings
// of the tool. Most tests then act on the panel and read the outcome from tool_->plots(), because
// a change of input or pick redraws the grid before the call returns.
class ParameterComparisonTest : public orim_test::WidgetTest {
 protected:
  ParameterComparisonTest() {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    // Has to come before the tool is run: settings left by an earlier test could preset the check
    // boxes and the input type that the tests take as defaults.
    AppSettings::remove("parameter_comparison");
    window();
    // The list hands out a weak pointer to the base type. A failed run or cast leaves tool_ null,
    // which several tests assert against first.
    tool_ = window()
                .list()
                ->run("parameter_comparison")
                .toStrongRef()
                .dynamicCast<ParameterComparisonTool>();
  }
  ~ParameterComparisonTest() override {
    // Closes all running instances and not just tool_, since a test may have started a second one.
    // The settings are removed afterwards, so that anything written while closing goes too.
    for (const ToolBasePtr& t : window().list()->getRunningTools("parameter_comparison"))
      window().list()->closeTool(t);
    AppSettings::remove("parameter_comparison");
  }

  ParameterComparisonDockWidget* panel() const { return tool_->dockWidget(); }
  Ui::ParameterComparisonDockWidget* controls() const { return panel()->ui(); }
  // Asks with the same argument as showPlots(), so it returns the elements the tool would draw.
  QList<PortNetworkMatrixWidget::Component> picked() const {
    return panel()->matrixWidget()->getCheckedComponents(-1);
  }
  // Sends the two events straight to the page, where the tool's event filter sees them, and
  // returns whether the enter and the drop were accepted. The drop is sent even after a refused
  // enter, so the pair shows that both stages decide alike. The data stays with the caller.
  std::pair<bool, bool> dragAndDrop(QMimeData* data) {
    QWidget* page = tool_->getToolWidget();
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }

  QSharedPointer<ParameterComparisonTool> tool_;
  QTemporaryDir dir_;
};

TEST_F(ParameterComparisonTest, PlotsShowThePickedErrors) {
  ASSERT_TRUE(tool_);
  panel()->setInputPn(1, line(4, "a"));
  // Input 2 is Input 1 times 1.01, which makes the relative error the same at each frequency and
  // easy to state in closed form.
  panel()->setInputPn(
      2, network(4, "b", [](int r, int c, double f) { return matchedLine(r, c, f) * 1.01; }));
  ASSERT_EQ(picked().size(), 1) << "S21 is preselected";
  ASSERT_EQ(tool_->plots().size(), 1);
  QSharedPointer<PlotWidget> plot = tool_->plots()[0];
  EXPECT_EQ(plot->getSettings()->plot_title_text_, "S21");
  EXPECT_EQ(plot->getSettings()->getAxisTitleText(QwtPlot::xBottom), "Frequency (GHz)");
  // Only the relative error is on by default, so there is one curve, and it belongs to the left
  // axis.
  ASSERT_EQ(plot->getCurves().size(), 1u);
  EXPECT_EQ(plot->getCurves()[0].first->yAxis(), QwtPlot::yLeft);
  // |a - b| / (0.5 |a + b|) = 0.01 |a| / (0.5 x 2.01 |a|) = 0.01 / 1.005, about 0.00995, whatever
  // a is.
  EXPECT_NEAR(plot->getCurves()[0].first->sample(0).y(), 0.01 / 1.005, 1e-9);

  // Absolute error alone: one right-axis curve without symbols.
  controls()->show_relative_error_checkbox->setChecked(false);
  // With the relative error just switched off neither kind is wanted and the grid is empty; this
  // brings the plot back.
  controls()->show_absolute_error_checkbox->setChecked(true);
  ASSERT_EQ(tool_->plots().size(), 1);
  // Fetched again because each toggle rebuilds the grid; the old pointer would keep a plot alive
  // that is no longer shown.
  plot = tool_->plots()[0];
  // Held in a variable because the structured binding below refers into it.
  const std::vector<PlotCurveEntry> curves = plot->getCurves();
  ASSERT_EQ(curves.size(), 1u);
  const auto& [curve, settings] = curves[0];
  EXPECT_EQ(curve->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(settings->symbolStyle(), -1);
  // A curve without symbols may hold a null symbol or one of style NoSymbol; both draw nothing.
  EXPECT_TRUE(!curve->symbol() || curve->symbol()->style() == QwtSymbol::NoSymbol);

  // Five elements fill the grid two by two.
  for (auto [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {2, 2}, {3, 3}})
    panel()->matrixWidget()->setButtonChecked(0, r, c, true);
  // The four elements checked above join the preselected S21.
  ASSERT_EQ(tool_->plots().size(), 5);
  QGridLayout* grid = tool_->ui()->plots_container_layout;
  // Plot k sits at row k / 2 and column k % 2, so the fifth, k = 4, opens a third row at (2, 0).
  const QVector<QPair<int, int>> cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
  for (int k = 0; k < 5; ++k) {
    // The -1 start values match no expected cell.
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(tool_->plots()[k]->getWidget()), &row, &column, &rows,
                          &columns);
    EXPECT_EQ(qMakePair(row, column), cells[k]) << k;
  }
}

// Two example files of one closed form: a lane of the S4P to S16P set is the coupled pair on
// every second point of coupled_pair.s4p, so the relative error of the preselected S21 stays
// at the files' rounding.
TEST_F(ParameterComparisonTest, TheExampleLaneAgainstTheExamplePair) {
  ASSERT_TRUE(tool_);
  const struct {
    QPushButton* button;
    const char* file;
  } inputs[] = {{controls()->input1_block_browse_button, "snp_to_smp/IL_TX0.s4p"},
                {controls()->input2_block_browse_button, "coupled_pair.s4p"}};
  for (const auto& input : inputs) {
    // A new set of answers per file. The answer has to be queued before the click, because the
    // file dialog opens and is answered inside it.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(QStringLiteral(ORIM_SOURCE_DIR "/examples/") + input.file));
    input.button->click();
  }
  ASSERT_EQ(tool_->plots().size(), 1);
  const std::vector<PlotCurveEntry> curves = tool_->plots()[0]->getCurves();
  ASSERT_EQ(curves.size(), 1u);
  const QwtPlotCurve* relative = curves[0].first;
  // One sample per point of Input 1. A smaller number would mean that points were left out as not
  // finite or not covered, and the loop below would not notice.
  ASSERT_EQ(relative->dataSize(), 200u);
  for (size_t i = 0; i < relative->dataSize(); ++i)
    EXPECT_LT(relative->sample(i).y(), 1e-5) << relative->sample(i).x();
}

PortNetworkPtr example(const char* file) {
  PortNetworkPtr pn(new Core::PortNetwork());
  // An error text comes back instead of an exception. It is checked with EXPECT because the fatal
  // ASSERT macros cannot be used in a function that returns a value; a failed load is reported and
  // the network is still returned.
  const QString error = pn->loadMatrixFromTouchstone(QStringLiteral(ORIM_SOURCE_DIR "/examples/") +
                                                     QLatin1String(file));
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return pn;
}

// The network of `pn` stored as `type` with the reference `ohms`, under `name`.
PortNetworkPtr storedAs(const PortNetworkPtr& pn, ParameterType type, double ohms,
                        const QString& name) {
  // The order matters: the reference is changed while the matrix is in S form, and only then is
  // the result turned into the type to store.
  PelzoParameterMatrix m = scatteringFormAt(pn->getMatrix(), ohms);
  m.convertParameterType(type);
  PortNetworkPtr copy(new Core::PortNetwork());
  // The matrix is moved in, so m must not be read after this line.
  copy->setMatrix(std::move(m), true);
  copy->setName(name);
  return copy;
}

// The same network stored in another type or at another reference is the same network: B is
// compared in A's type at A's reference, and the output pane says so once.
TEST_F(ParameterComparisonTest, AnotherTypeOrReferenceOfOneNetworkComparesAsTheSame) {
  ASSERT_TRUE(tool_);
  // `form` is the wording the output pane uses for the stored type and reference; it is inserted
  // into the expected message below.
  const struct {
    const char* file;
    ParameterType type;
    double ohms;
    const char* form;
  } cases[] = {
      {"coupled_pair.s4p", ParameterZ, 50.0, "Z at 50 ohm"},
      {"coupled_pair.s4p", ParameterY, 50.0, "Y at 50 ohm"},
      {"coupled_pair.s4p", ParameterS, 75.0, "S at 75 ohm"},
      {"mc_line.s2p", ParameterABCD, 50.0, "ABCD at 50 ohm"},
      {"mc_line.s2p", ParameterT, 50.0, "T at 50 ohm"},
      {"mc_line.s2p", ParameterS, 100.0, "S at 100 ohm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const PortNetworkPtr a = example(c.file);
    const PortNetworkPtr b = storedAs(a, c.type, c.ohms, "copy");
    for (int row = 0; row < a->getNumPorts(); ++row) {
      for (int column = 0; column < a->getNumPorts(); ++column) {
        // A clone per element, since the comparison converts its second network in place. Without
        // it only the first element would test the conversion, and b would no longer be in its own
        // type for the reverse comparison.
        const ComparisonErrors errors = computeComparisonErrorSeries(a, b->clone(), row, column);
        double worst = 0;
        for (const double e : errors.absolute) worst = std::max(worst, e);
        // The round trip through another type or reference costs some rounding, so the errors are
        // bounded and not expected to be 0.
        EXPECT_LT(worst, 1e-6) << row << column;
      }
    }
    // And the other way round, in B's type: Z21 against Z21.
    const ComparisonErrors reverse = computeComparisonErrorSeries(b, a->clone(), 1, 0);
    // The first argument sets the form: here a's clone is converted to b's type and reference. NaN
    // would fail this check too, since no comparison with NaN holds.
    for (int i = 0; i < reverse.relative.size(); ++i) ASSERT_LT(reverse.relative[i], 1e-6) << i;

    // The panel takes inputs of one port count: the tool's part on the 4-ports.
    if (a->getNumPorts() != 4)
      continue;
    // Both calls are collected, and setting Input 1 pairs it for a moment with the previous case's
    // copy. The check below therefore looks for its message among the others instead of expecting
    // it alone.
    const QStringList messages = orim_test::collectMessages([&] {
      panel()->setInputPn(1, a);
      panel()->setInputPn(2, b);
    });
    // B is named first with its stored form, then A by its file name, then the form both are
    // compared in, which is A's. The first case reads: "copy" (Z at 50 ohm) is compared with
    // "coupled_pair.s4p" as S at 50 ohm.
    EXPECT_TRUE(messages.contains(QStringLiteral("\"copy\" (%1) is compared with \"%2\" as S at 50 "
                                                 "ohm: its S form, referred exactly to 50 ohm.")
                                      .arg(c.form, c.file)))
        << messages.join('|').toStdString();
    ASSERT_EQ(tool_->plots().size(), 1);
    EXPECT_EQ(tool_->plots()[0]->getSettings()->plot_title_text_, "S21");
    const QwtPlotCurve* relative = tool_->plots()[0]->getCurves()[0].first;
    for (size_t i = 0; i < relative->dataSize(); ++i) ASSERT_LT(relative->sample(i).y(), 1e-6);
    // Redrawing the same pair says nothing more.
    EXPECT_TRUE(orim_test::collectMessages([&] { tool_->showPlots(); }).isEmpty());
    // In modes too: SDD21 of the copy is SDD21 of the file.
    controls()->input_type_diff_radio->click();
    // Changing the input type rebuilds the picker with one element preselected, the modal
    // counterpart of S21.
    ASSERT_EQ(tool_->plots().size(), 1);
    EXPECT_EQ(tool_->plots()[0]->getSettings()->plot_title_text_, "SDD21");
    const QwtPlotCurve* modal = tool_->plots()[0]->getCurves()[0].first;
    // Keeps the loop from passing on an empty curve.
    ASSERT_GT(modal->dataSize(), 0u);
    for (size_t i = 0; i < modal->dataSize(); ++i) ASSERT_LT(modal->sample(i).y(), 1e-6);
    // Back to single-ended ports, because the next case again expects S21 to be the preselected
    // element.
    controls()->input_type_se_radio->click();
  }
}

TEST_F(ParameterComparisonTest, InfiniteErrorsStayOutOfThePlot) {
  // One pair covers both special cases: S21 is 0.5 against -0.5, with an infinite relative error,
  // and S11 is 0 against 0, with an undefined one.
  panel()->setInputPn(1, network(2, "p", [](int r, int c, double) { return r != c ? 0.5 : 0.0; }));
  panel()->setInputPn(2, network(2, "m", [](int r, int c, double) { return r != c ? -0.5 : 0.0; }));
  // With both errors shown, curve 0 of a plot is the relative and curve 1 the absolute error.
  controls()->show_absolute_error_checkbox->setChecked(true);
  panel()->matrixWidget()->setButtonChecked(0, 0, 0, true);
  // S11 comes first although it was checked last: the plots follow the elements' order in the
  // matrix, so index 0 is S11 and index 1 is S21.
  ASSERT_EQ(tool_->plots().size(), 2);
  for (const auto& plot : tool_->plots())
    for (const auto& curve : plot->getCurves())
      for (size_t i = 0; i < curve.first->dataSize(); ++i)
        EXPECT_TRUE(std::isfinite(curve.first->sample(i).y()));
  // S11: the absolute error (0) is drawn, the relative error (NaN) is not.
  EXPECT_EQ(tool_->plots()[0]->getCurves()[0].first->dataSize(), 0u);
  // |0 - 0| = 0 is a finite error at all 40 points, so the absolute curve keeps them.
  EXPECT_EQ(tool_->plots()[0]->getCurves()[1].first->dataSize(), 40u);

  // The plot says why, and shows no left axis of no data (its default 0 to 1000 read as a
  // relative error of 500 beside the absolute error's line); an infinite relative error (S21,
  // opposite values) is no 0 / 0.
  auto notes = [](const QSharedPointer<PlotWidget>& plot) {
    // Collects the texts written onto the plot canvas. The cast holds because itemList() is
    // limited to items of the text label type.
    QStringList texts;
    for (const QwtPlotItem* item : plot->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotTextLabel))
      texts << static_cast<const QwtPlotTextLabel*>(item)->text().text();
    return texts;
  };
  const QwtPlot* s11 = tool_->plots()[0]->getQwtPlot();
  EXPECT_EQ(notes(tool_->plots()[0]),
            QStringList{"S11 is 0 in both networks:\nthe relative error is not defined."});
  // Only the axis without data goes; the right one still carries the absolute error.
  EXPECT_FALSE(s11->axisEnabled(QwtPlot::yLeft));
  EXPECT_TRUE(s11->axisEnabled(QwtPlot::yRight));
  // The relative curve of S21 has no finite sample either, yet it gets no note and keeps its axis:
  // both measures are for 0 / 0, not for infinite errors.
  EXPECT_TRUE(notes(tool_->plots()[1]).isEmpty());
  EXPECT_TRUE(tool_->plots()[1]->getQwtPlot()->axisEnabled(QwtPlot::yLeft));

  // 0 in both at some points only: the curve has gaps there, and the plot says how many.
  panel()->setInputPn(2, network(2, "gaps", [](int r, int c, double f) {
                        return r != c ? std::complex<double>(-0.5) : (f < 1.95e9 ? 0.0 : 0.1);
                      }));
  ASSERT_EQ(tool_->plots().size(), 2);
  // The limit of 1.95 GHz falls between two points: the ten from 1.0 to 1.9 GHz are 0 in both
  // networks. The other 30 compare 0 with 0.1, a relative error of 0.1 / 0.05 = 2, and are drawn.
  EXPECT_EQ(tool_->plots()[0]->getCurves()[0].first->dataSize(), 30u);
  EXPECT_EQ(notes(tool_->plots()[0]),
            QStringList{"S11 is 0 in both networks at 10 of 40 points:\nthe relative error is "
                        "not defined there."});
  // A relative error defined at some points is enough to keep the left axis.
  EXPECT_TRUE(tool_->plots()[0]->getQwtPlot()->axisEnabled(QwtPlot::yLeft));

  // The report's plot of such an element says the same.
  QSharedPointer<PlotWidget> report_plot(new PlotWidget("parameter_comparison/probe"));
  // Called without the tool, on a plot of the test's own, to show that the note comes from the
  // drawing function and not from showPlots().
  computeComparisonErrors(report_plot, panel()->getInputPn1(), panel()->getInputPn2(), 0, 0, true,
                          true);
  EXPECT_EQ(notes(report_plot).size(), 1);
  // The same widget is filled again, now with S21 of Input 1 against itself. Its relative error is
  // 0 / 0.5 = 0, which is defined, so no note is due.
  computeComparisonErrors(report_plot, panel()->getInputPn1(), panel()->getInputPn1(), 1, 0, true,
                          true);
  EXPECT_TRUE(notes(report_plot).isEmpty()) << "a new comparison drops the old note";
}

TEST_F(ParameterComparisonTest, PanelChecksAndOrdersItsInputs) {
  // Input 2 first: it limits Input 1 and leaves the picker empty.
  panel()->setInputPn(2, line(4, "b"));
  // The elements to pick come from Input 1, so Input 2 alone offers none and nothing is drawn.
  EXPECT_TRUE(picked().isEmpty());
  EXPECT_TRUE(tool_->plots().isEmpty());
  {
    orim_test::AnsweredQuestions questions;
    // Queued beforehand, because the message box opens and is answered inside setInputPn().
    questions.answer(Answer::press(QMessageBox::Close));
    panel()->setInputPn(1, line(2, "two"));
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, "Could not Load Matrix");
    EXPECT_EQ(
        questions.asked()[0].text,
        "The following matrix could not be loaded:\ntwo: Invalid number of ports. A network of "
        "4 ports is needed; this one has 2.");
  }
  // The refused network is not kept: the field of Input 1 stays empty.
  EXPECT_TRUE(controls()->input1_block_lineedit->text().isEmpty());
  // The four ports of Input 2 are enough to offer the choice of input type; a 2-port greys it out,
  // as the next test shows.
  EXPECT_TRUE(controls()->input_type_container->isEnabled());
  // A report needs both inputs.
  EXPECT_FALSE(controls()->save_report_button->isEnabled());
}

TEST_F(ParameterComparisonTest, ANewInputOneOfAnotherSizeRebuildsThePicker) {
  panel()->setInputPn(1, line(4, "four"));
  controls()->input_type_diff_radio->click();
  // (3, 3) exists only in a 4-port, so this pick cannot survive the change to two ports.
  panel()->matrixWidget()->setButtonChecked(0, 3, 3, true);
  // Input 2 is still empty and sets no port count, which is why Input 1 may change its size here.
  panel()->setInputPn(1, line(2, "two"));
  // Two ports offer no choice of type: the control is disabled and falls back from differential to
  // single-ended.
  EXPECT_FALSE(controls()->input_type_container->isEnabled());
  EXPECT_TRUE(controls()->input_type_se_radio->isChecked());
  panel()->setInputPn(2, line(2, "other"));
  // Only the preselected S21 remains; nothing of the old 4-port selection is carried over.
  ASSERT_EQ(picked().size(), 1);
  EXPECT_EQ(picked()[0].row, 1);
  EXPECT_EQ(picked()[0].column, 0);
  ASSERT_EQ(tool_->plots().size(), 1);
  EXPECT_EQ(tool_->plots()[0]->getSettings()->plot_title_text_, "S21");
  EXPECT_TRUE(controls()->save_report_button->isEnabled());
}

TEST_F(ParameterComparisonTest, DropsTakeOneTouchstoneFileIntoInputOne) {
  const QString a = dir_.filePath("a.s2p");
  const QString b = dir_.filePath("b.s2p");
  const QString text = dir_.filePath("notes.txt");
  for (const QString& path : {a, b})
    ASSERT_EQ(line(2, "x")->saveMatrixToTouchstone(path, false, 0), "");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("notes\n");
  // Closed before the drop, so that the content is on disk when the file is looked at.
  file.close();

  QMimeData two;
  two.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
  // Two Touchstone files leave it open which one is meant, so the drag is refused on entering and
  // again on dropping.
  EXPECT_EQ(dragAndDrop(&two), std::make_pair(false, false));
  QMimeData one;
  one.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(b)});
  // Files of another kind do not count: with one Touchstone file among them the drop is taken, and
  // that file is loaded although it is second in the list.
  EXPECT_EQ(dragAndDrop(&one), std::make_pair(true, true));
  EXPECT_EQ(controls()->input1_block_lineedit->text(), "b.s2p");
  // Input 1 alone fills the picker, so S21 is preselected with Input 2 still empty.
  EXPECT_EQ(picked().size(), 1);

  // The encoder returns a raw pointer the caller has to delete. The objects above live on the
  // stack instead, as a drop event does not take over its data.
  std::unique_ptr<QMimeData> blocks(encodePortNetworkBlocksMimeData({line(2, "block")}));
  EXPECT_EQ(dragAndDrop(blocks.get()), std::make_pair(true, true));
  // A drop goes to Input 1 even when that is filled, replacing the network there.
  EXPECT_EQ(controls()->input1_block_lineedit->text(), "block");
}

TEST_F(ParameterComparisonTest, InstancesShareOneDock) {
  // A tool with a page but no panel, needed below to show that the dock hides for tools of another
  // kind.
  ToolBase::registerTool("other", [] { return ToolBasePtr(new OtherTool()); });
  QDockWidget* dock = ParameterComparisonTool::sharedDock();
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->objectName(), "parameter_comparison_tool_dock");
  EXPECT_EQ(window().findChildren<QDockWidget*>().size(), 1);
  // isVisible() is true only when the parents are shown as well, so the checks of the dock need a
  // visible window.
  window().show();
  const auto second = window()
                          .list()
                          ->run("parameter_comparison")
                          .toStrongRef()
                          .dynamicCast<ParameterComparisonTool>();
  ASSERT_TRUE(second);
  EXPECT_TRUE(dock->isVisible());
  // isVisibleTo() asks for the panel's state relative to the dock, which tells whose panel is in
  // front.
  EXPECT_TRUE(second->dockWidget()->isVisibleTo(dock));
  EXPECT_FALSE(panel()->isVisibleTo(dock));
  // Going back to the first instance swaps the panels while the dock stays open.
  window().list()->setActiveTool(tool_);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_TRUE(panel()->isVisibleTo(dock));
  // The next tool is of another kind, so deactivation hides the dock and not just the panel.
  window().list()->run("other");
  EXPECT_FALSE(dock->isVisible());
  // One resize after several activations: the dock is given its size once, and later switches
  // leave it alone.
  ASSERT_EQ(window().resizes_.size(), 1);
  // The size is 700 scaled by the DPI factor and cut to whole pixels.
  EXPECT_EQ(window().resizes_[0].second, static_cast<int>(700 * getDpiFactor()));
  EXPECT_EQ(window().dock_area_, Qt::RightDockWidgetArea);  // the offscreen screen is small
  // 1080 is the lowest of the two heights tried that puts the dock on the left; one pixel less
  // puts it on the right.
  EXPECT_EQ(SharedToolDock::areaForScreenHeight(1079), Qt::RightDockWidgetArea);
  EXPECT_EQ(SharedToolDock::areaForScreenHeight(1080), Qt::LeftDockWidgetArea);
}

// The pages of the PDF as images (pdftoppm at a low resolution).
QList<QImage> pdfPages(const QString& pdf, const QString& folder) {
  // At 20 dots per inch a Letter page becomes about 170 x 220 pixels, enough to tell a printed
  // page from a blank one.
  QList<QImage> pages;
  // A program that is missing or fails also gives a value other than 0. The empty list then fails
  // the caller's check of the page count.
  if (QProcess::execute("pdftoppm", {"-png", "-r", "20", pdf, folder + "/page"}) != 0)
    return pages;
  // pdftoppm pads the page numbers with zeros, so sorting by name gives the order of the pages.
  for (const QString& name : QDir(folder).entryList({"page*.png"}, QDir::Files, QDir::Name))
    pages.append(QImage(folder + "/" + name));
  return pages;
}

QString run(const QString& program, const QStringList& arguments) {
  // Returns what the program writes to standard output within 30 seconds. One that cannot be
  // started yields an empty text, which fails the caller's search in it.
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(30000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

TEST_F(ParameterComparisonTest, ReportHoldsEveryElementInRowOrder) {
  const PortNetworkPtr a = line(4, "a");
  // The offset of 0.01 gives the diagonal a defined error as well: 0 against 0.01 is 0.01 absolute
  // and 0.01 / 0.005 = 2 relative. None of the 16 plots is empty.
  const PortNetworkPtr b =
      network(4, "b", [](int r, int c, double f) { return matchedLine(r, c, f) * 1.02 + 0.01; });
  QStringList names;
  for (auto [row, column] : comparisonReportElements(a))
    names << QString::fromStdString(PelzoParameterMatrix::getComponentName(
        ParameterS, PortDefinitionSingleEnded, {}, 4, row, column, true));
  EXPECT_EQ(names, (QStringList{"S11", "S12", "S13", "S14", "S21", "S22", "S23", "S24", "S31",
                                "S32", "S33", "S34", "S41", "S42", "S43", "S44"}));
  QPdfWriter writer(dir_.filePath("probe.pdf"));
  // Set before the document is built, because the layout is made for the device; 1200 is also the
  // resolution of the saved report.
  writer.setResolution(1200);
  // Without a first element or count the document holds all elements in one part. B goes in as a
  // clone, since the same network becomes Input 2 below.
  const QSharedPointer<QTextDocument> document =
      buildComparisonReport(&writer, "parameter_comparison", a, b->clone());
  int pictures = 0;
  // An image in a text document is a fragment with an image format, so counting those counts the
  // plots: 4 x 4 = 16.
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      pictures += it.fragment().charFormat().isImageFormat() ? 1 : 0;
  EXPECT_EQ(pictures, 16);
  // The part starts with element 0 and therefore carries the title.
  EXPECT_TRUE(document->toPlainText().startsWith("SNP Comparison Report"));

  panel()->setInputPn(1, a);
  panel()->setInputPn(2, b);
  const QString pdf = dir_.filePath("report.pdf");
  QStringList messages;
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(pdf));
    messages = orim_test::collectMessages([&] { controls()->save_report_button->click(); });
  }
  // The whole list is compared, so a warning or a second message would fail as well.
  EXPECT_EQ(messages, QStringList{"SNP Comparison report saved to \"" + pdf + "\"."});
  ASSERT_TRUE(QFile::exists(pdf));
  // 8.5 x 11 inches at 72 points per inch are 612 x 792 points.
  EXPECT_TRUE(run("pdfinfo", {pdf})
                  .contains(QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")));
  EXPECT_TRUE(run("pdftotext", {pdf, "-"}).contains("SNP Comparison Report"));
  QTemporaryDir pages_dir;
  const QList<QImage> pages = pdfPages(pdf, pages_dir.path());
  ASSERT_GE(pages.size(), 4);
  for (int p = 0; p < pages.size(); ++p) {
    // Converted to one known pixel format, whatever depth the PNG files have.
    const QImage page = pages[p].convertToFormat(QImage::Format_RGB32);
    // Counts pixels with a gray value under 200. A blank white page has none, while text or a plot
    // frame gives well over the 50 asked for below.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
    EXPECT_GT(dark, 50) << "page " << p + 1 << " is blank";
  }
}

TEST_F(ParameterComparisonTest, AnUnwritableReportIsRefusedWithTheReason) {
  panel()->setInputPn(1, line(2, "a"));
  panel()->setInputPn(2, line(2, "b"));
  // Neither folder exists, so the file cannot be created.
  const QString pdf = dir_.filePath("missing/folder/report.pdf");
  orim_test::AnsweredQuestions questions;
  // The answers are used in order: first the file dialog, then the box with the reason.
  questions.answer(Answer::saveFile(pdf)).answer(Answer::press(QMessageBox::Ok));
  const QStringList messages =
      orim_test::collectMessages([&] { controls()->save_report_button->click(); });
  // The failure is told in the box alone, and above all nothing claims that the report was saved.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Cannot Save Report");
  EXPECT_TRUE(questions.asked()[1].text.startsWith("Cannot save to file: " + pdf))
      << questions.asked()[1].text.toStdString();
}

QStringList plotNotes(const QSharedPointer<PlotWidget>& plot) {
  QStringList texts;
  for (const QwtPlotItem* item : plot->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotTextLabel))
    texts << static_cast<const QwtPlotTextLabel*>(item)->text().text();
  return texts;
}

// Input 2 is compared only where it has points: a pair that shares less than two of Input 1's
// points, or that needs resampling onto fewer than three, is refused once in words and gets no
// report (a file already there stays as it was); a pair that overlaps in part is compared there,
// with both ranges named in the pane, the plots and the report. Input 1 is the matched line on
// 1 to 4.9 GHz (40 points).
TEST_F(ParameterComparisonTest, InputsThatDoNotCoverEachOther) {
  const struct {
    const char* name;
    PortNetworkPtr a;
    PortNetworkPtr b;
    QString refusal;  // empty: compared
    size_t compared;  // points of Input 1 with an error
  } cases[] = {
      {"the same points", line(2, "a"), line(2, "b"), "", 40},
      {"140 GHz on", line(2, "a"), network(2, "b", matchedLine, 41, 1e9, 140e9),
       "The inputs share no frequency range: Input 1 \"a\" runs from 1 GHz to 4.9 GHz, Input 2 "
       "\"b\" from 140 GHz to 180 GHz. There is nothing to compare.",
       0},
      {"from the last point on", line(2, "a"), network(2, "b", matchedLine, 20, 1e8, 4.9e9),
       "The inputs overlap at 4.9 GHz only: Input 1 \"a\" runs from 1 GHz to 4.9 GHz, Input 2 "
       "\"b\" from 4.9 GHz to 6.8 GHz. A comparison needs at least two points of Input 1 within "
       "the range of Input 2.",
       0},
      {"upper half", line(2, "a"), network(2, "b", matchedLine, 60, 5e7, 3e9), "", 20},
      {"two points", network(2, "a", matchedLine, 2), line(2, "b"),
       "Input 2 \"b\" is resampled onto the frequency points of Input 1 \"a\", which needs at "
       "least 3 of them; Input 1 \"a\" has 2. Compare networks on the same points, or load an "
       "Input 1 with more points.",
       0},
      {"two points on the same grid", network(2, "a", matchedLine, 2),
       network(2, "b", matchedLine, 2), "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Asked directly before the panel is involved, so that a wrong text is told apart from a wrong
    // display of it.
    EXPECT_EQ(comparisonRefusal(c.a, c.b), c.refusal);
    panel()->setInputPn(1, c.a);
    // Only the change of Input 2 is collected. Setting Input 1 first pairs it with the previous
    // case's Input 2, and what is said about that passing pair does not belong to this case.
    const QStringList messages = orim_test::collectMessages([&] { panel()->setInputPn(2, c.b); });
    const QString pdf = dir_.filePath(QStringLiteral("%1.pdf").arg(c.name));
    {
      // Puts a file in the way. It must keep its content when the pair is refused and be replaced
      // when it is compared; the block closes it before the report is written.
      QFile old(pdf);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    orim_test::AnsweredQuestions questions;
    if (!c.refusal.isEmpty()) {
      // Refused before any file dialog: the button is grey and says why; a call all the same
      // asks for no file.
      EXPECT_FALSE(controls()->save_report_button->isEnabled());
      EXPECT_TRUE(controls()->save_report_button->toolTip().contains(c.refusal))
          << controls()->save_report_button->toolTip().toStdString();
      // Only the box is answered and no file dialog, as the refusal comes first. The slot is
      // called directly because click() does nothing on a disabled button.
      questions.answer(Answer::press(QMessageBox::Ok));
      const QStringList saving =
          orim_test::collectMessages([&] { panel()->onSaveReportButtonClicked(); });
      QFile written(pdf);
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      // Exactly one entry: the pair is refused once for the whole grid, not once per element.
      EXPECT_EQ(messages, QStringList{c.refusal});
      EXPECT_TRUE(tool_->plots().isEmpty());
      EXPECT_TRUE(orim_test::collectMessages([&] { tool_->showPlots(); }).isEmpty()) << "said once";
      ASSERT_EQ(questions.asked().size(), 1u);
      EXPECT_EQ(questions.asked()[0].title, "Cannot Save Report");
      EXPECT_EQ(questions.asked()[0].text, c.refusal);
      EXPECT_EQ(written.readAll(), QByteArray("old"));
      EXPECT_TRUE(saving.isEmpty());
      continue;
    }
    EXPECT_TRUE(controls()->save_report_button->isEnabled());
    questions.answer(Answer::saveFile(pdf));
    const QStringList saving =
        orim_test::collectMessages([&] { controls()->save_report_button->click(); });
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_EQ(tool_->plots().size(), 1);
    const QwtPlotCurve* relative = tool_->plots()[0]->getCurves()[0].first;
    // In the case "upper half" B starts at 3 GHz and ends at 3 + 59 x 0.05 = 5.95 GHz. Of A's 40
    // points the 20 from 3.0 to 4.9 GHz lie inside and are compared; those from 1.0 to 2.9 GHz are
    // left out.
    ASSERT_EQ(relative->dataSize(), size_t(c.compared));
    for (size_t i = 0; i < relative->dataSize(); ++i)
      EXPECT_LT(relative->sample(i).y(), 1e-6) << relative->sample(i).x();
    EXPECT_EQ(saving, QStringList{"SNP Comparison report saved to \"" + pdf + "\"."});
    // The old content is gone and a PDF stands in its place.
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
    // The extracted text breaks lines where the page does. simplified() folds all white space to
    // single blanks, here and in the note it is searched for.
    const QString text = run("pdftotext", {pdf, "-"}).simplified();
    const QString note = comparisonCoverageNote(c.a, c.b);
    // With all of A's points covered there is nothing to mention: not in the pane, nor in the
    // plot.
    if (c.compared == c.a->getMatrix().getNumFreqs()) {
      EXPECT_TRUE(note.isEmpty());
      EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
      EXPECT_TRUE(plotNotes(tool_->plots()[0]).isEmpty());
      continue;
    }
    EXPECT_EQ(note,
              "Input 2 \"b\" runs from 3 GHz to 5.95 GHz and covers only part of Input 1 \"a\" "
              "(1 GHz to 4.9 GHz): the errors are given from 3 GHz to 4.9 GHz; the 20 points of "
              "Input 1 outside it are left out.");
    EXPECT_EQ(messages, QStringList{note});
    EXPECT_TRUE(text.contains(note.simplified())) << text.toStdString();
    EXPECT_EQ(plotNotes(tool_->plots()[0]),
              QStringList{"Compared from 3 to 4.9 GHz only:\nInput 2 has no points beyond."});
    // Every element of one B, which the first comparison resampled, leaves the same points out.
    const PortNetworkPtr b = c.b->clone();
    // Deliberately one b for all three calls, without the clones used elsewhere: the later ones
    // receive a network the first has already changed and still have to find 20 covered points.
    for (const auto& [row, column] : {std::pair{1, 0}, std::pair{0, 0}, std::pair{0, 1}}) {
      const ComparisonErrors errors = computeComparisonErrorSeries(c.a, b, row, column);
      // A point outside B's range has NaN as its absolute error, so the finite count is the number
      // of compared points.
      EXPECT_EQ(std::count_if(errors.absolute.begin(), errors.absolute.end(),
                              [](double v) { return !std::isnan(v); }),
                c.compared)
          << row << column;
    }
  }
}

// The axes of the errors follow the data, as the data export does: S11 of the README's pair
// (the lane against the pair it is made of) differs by the files' rounding, a few 1e-10, and
// draws so, not as a flat 0 on an axis of +-0.5.
TEST_F(ParameterComparisonTest, SmallErrorsAreDrawnAtTheirSize) {
  const PortNetworkPtr a = example("snp_to_smp/IL_TX0.s4p");
  const PortNetworkPtr b = example("coupled_pair.s4p");
  QSharedPointer<PlotWidget> plot(new PlotWidget("parameter_comparison/probe"));
  // Both calls get their own clone of B, so the series measured below starts from the same data as
  // the plot.
  computeComparisonErrors(plot, a, b->clone(), 0, 0, true, true);
  const ComparisonErrors errors = computeComparisonErrorSeries(a, b->clone(), 0, 0);
  const double largest = *std::max_element(errors.absolute.begin(), errors.absolute.end());
  // These two checks guard the test itself: the example files must differ, and only by a tiny
  // amount, for the axis limits below to mean anything.
  ASSERT_GT(largest, 1e-11);
  ASSERT_LT(largest, 1e-8);
  // The absolute error belongs to the right axis.
  const QwtScaleDiv axis = plot->getQwtPlot()->axisScaleDiv(QwtPlot::yRight);
  EXPECT_GE(axis.upperBound(), largest);
  // With a largest error under 1e-8 the axis has to end under 1e-7, so a default range such as
  // +-0.5 fails by far. The lower bound above keeps the curve itself inside the axis.
  EXPECT_LT(axis.upperBound(), 10 * largest);
  EXPECT_GE(axis.lowerBound(), -largest);
}

TEST_F(ParameterComparisonTest, RestoringWithoutKeys) {
  controls()->input_type_diff_radio->setChecked(true);
  controls()->show_relative_error_checkbox->setChecked(false);
  // The fixture removed the settings, so no key is found. The empty prefix stands for the tool's
  // own type id.
  tool_->restoreUiState("");
  EXPECT_TRUE(controls()->input_type_diff_radio->isChecked()) << "a missing type changes nothing";
  // Unlike the input type, a check box without a saved value does not stay as it was: it returns
  // to checked, its default.
  EXPECT_TRUE(controls()->show_relative_error_checkbox->isChecked());
  tool_->saveUiState("");
  // Saving with an empty prefix also writes under the tool's type id; the value read back is the
  // one stored for the differential choice made above.
  EXPECT_EQ(AppSettings::getValue("parameter_comparison/input_type_radiogroup").toInt(), -3);
}

}  // namespace
