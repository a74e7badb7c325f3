/*
 * Exercises the plot widget against a live Qwt plot: the look given to new curves, the axes and
 * grid a render turns on, the exchange of values between curve pens and curve settings, the
 * exported data, and legend and visibility handling. Cases on the fixture add items through plot_,
 * call render() where the result depends on it, and then read the state back from the Qwt objects.
 * The lifetime case builds its own widget because it deletes the parent under it, and the
 * log-scale case needs no widget at all.
 */
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/field_plot_item.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include "libraries/support_widgets/display_metrics.h"

#include "libraries/support_widgets/gui_scaling.h"

#include <qwt_legend.h>

#include <qwt_plot_grid.h>
#include <qwt_symbol.h>

#include "testing/log_capture.h"

#include <cmath>

namespace {

// Returns the first attached grid, or null when there is none; the loop body leaves on its first
// pass. The downcast holds because itemList() has already filtered by the grid's type id.
QwtPlotGrid* attachedGrid(QwtPlot* plot) {
  for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotGrid))
    return static_cast<QwtPlotGrid*>(item);
  return nullptr;
}

using PlotWidgetTest = PlotTest;

TEST_F(PlotWidgetTest, AutomaticColoursCycleAndRestartAfterClear) {
  // Fourteen different colours, then red again: the fifteenth curve shows that the cycle wraps.
  const Qt::GlobalColor expected[] = {Qt::red,        Qt::blue,      Qt::green,    Qt::darkRed,
                                      Qt::darkBlue,   Qt::darkGreen, Qt::gray,     Qt::cyan,
                                      Qt::magenta,    Qt::yellow,    Qt::darkCyan, Qt::darkMagenta,
                                      Qt::darkYellow, Qt::darkGray,  Qt::red};
  for (Qt::GlobalColor colour : expected) {
    QwtPlotCurve* curve = plot_->addCurve("c", QwtPlot::yLeft, nullptr);
    EXPECT_EQ(curve->pen().color(), QColor(colour));
    EXPECT_EQ(curve->symbol(), nullptr) << "left-axis curves are plain lines";
  }
  plot_->clear();
  EXPECT_FALSE(plot_->hasPlotItems());
  EXPECT_TRUE(qwt()->itemList().isEmpty());
  // Fifteen curves were added before, so without a restart this one would be the second of the
  // next round and come out blue.
  EXPECT_EQ(plot_->addCurve("c", QwtPlot::yLeft, nullptr)->pen().color(), QColor(Qt::red));
}

// A plain TEST without the fixture, so the application and the test settings have to be set up by
// hand before a widget is created.
TEST(PlotWidgetLifetimeTest, OutlivesTheWidgetItWasPutIn) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  // The first pass has an empty plot; only the second leaves a curve and a grid inside the widget
  // when the parent deletes it.
  for (bool with_curve : {false, true}) {
    SCOPED_TRACE(with_curve);
    auto plot = QSharedPointer<PlotWidget>::create(QStringLiteral("plot_test/lifetime"));
    auto* parent = new QWidget();
    // Once reparented, the frame is owned by the Qt parent, while the shared pointer still holds
    // the PlotWidget around it.
    plot->getWidget()->setParent(parent);
    if (with_curve)
      setCurveSamples(plot->addCurve("c", QwtPlot::yLeft, nullptr), std::vector<double>{1, 2},
                      std::vector<double>{3, 4});
    plot->render(false);  // attaches the grid when there is a curve
    delete parent;        // takes the frame, the plot and the items it holds
    EXPECT_TRUE(plot->getWidget().isNull());
    // The PlotWidget goes last here, after its frame and items are gone. Its destructor must not
    // delete or touch them a second time.
    plot.reset();
  }
  AppSettings::remove("plot_test");
}

TEST_F(PlotWidgetTest, RightAxisSymbolsCountEveryCurve) {
  // This curve has no symbol but still takes a place in the sequence, so the first right-axis
  // curve below starts at Rect, the style at index 1.
  plot_->addCurve("left", QwtPlot::yLeft, nullptr);
  const QwtSymbol::Style expected[] = {QwtSymbol::Rect, QwtSymbol::Diamond, QwtSymbol::DTriangle};
  for (QwtSymbol::Style style : expected) {
    QwtPlotCurve* curve = plot_->addCurve("right", QwtPlot::yRight, nullptr);
    ASSERT_NE(curve->symbol(), nullptr);
    EXPECT_EQ(curve->symbol()->style(), style);
    EXPECT_EQ(curve->symbol()->brush().style(), Qt::NoBrush) << "hollow";
    EXPECT_EQ(curve->symbol()->pen().color(), curve->pen().color());
    EXPECT_EQ(curve->symbol()->size(), QSize(dpiScaled(6), dpiScaled(6)));
  }
  plot_->clear();
  QwtPlotCurve* curve = nullptr;
  // After the clear the count starts at zero again, so the eleventh curve has index 10. Ellipse
  // there means the styles repeat after ten.
  for (int i = 0; i < 11; ++i) curve = plot_->addCurve("right", QwtPlot::yRight, nullptr);
  EXPECT_EQ(curve->symbol()->style(), QwtSymbol::Ellipse);
}

TEST_F(PlotWidgetTest, OwnColourWithoutSettingsFallsBackToAutomatic) {
  orim_test::LogCapture log;
  // The curve is asked to use its own colour, but the null settings cannot supply one. The widget
  // logs a soft assertion and carries on with the first automatic colour instead of failing.
  QwtPlotCurve* curve = plot_->addCurve("c", QwtPlot::yLeft, nullptr, true, false);
  EXPECT_EQ(curve->pen().color(), QColor(Qt::red));
  EXPECT_TRUE(log.contains("ASSERTION FAILED: curve_settings")) << log.text();
  auto settings = QSharedPointer<PlotCurveSettings>::create(0, plot_->getSettings());
  settings->setCurveColor("#123456");
  EXPECT_EQ(plot_->addCurve("own", QwtPlot::yLeft, settings, true, false)->pen().color(),
            QColor("#123456"));
}

TEST_F(PlotWidgetTest, RenderShowsExactlyTheAxesInUse) {
  // Reads the four axis flags afresh at each call, in the order left, right, bottom, top that the
  // expected lists use.
  const auto shown = [this] {
    std::vector<bool> axes;
    for (int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop})
      axes.push_back(qwt()->axisEnabled(axis));
    return axes;
  };
  using Axes = std::vector<bool>;  // left, right, bottom, top
  EXPECT_TRUE(plot_->render());
  EXPECT_EQ(shown(), (Axes{false, false, false, false}));
  EXPECT_EQ(attachedGrid(qwt()), nullptr);

  plot_->addCurve("right", QwtPlot::yRight, nullptr);
  plot_->render();
  EXPECT_EQ(shown(), (Axes{false, true, true, false}));
  EXPECT_NE(attachedGrid(qwt()), nullptr);

  plot_->addCurve("left", QwtPlot::yLeft, nullptr);
  plot_->render();
  EXPECT_EQ(shown(), (Axes{true, true, true, false}));

  // Both curves are still attached, so with automatic axes on this render would show left, right
  // and bottom as before.
  plot_->setAutoAxes(false);
  plot_->render();
  EXPECT_EQ(shown(), (Axes{false, false, false, false}));
}

// The direction of copying changes after the first render. The first one reads the curve's pen
// into settings that have not been read yet; later ones write the settings to the pen, so the
// user's choice wins over the tool's look.
TEST_F(PlotWidgetTest, FirstRenderCapturesLaterRendersApply) {
  auto settings = QSharedPointer<PlotCurveSettings>::create(0, plot_->getSettings());
  QwtPlotCurve* curve = plot_->addCurve("S21", QwtPlot::yLeft, settings);
  QPen tool_pen = curve->pen();
  tool_pen.setColor(Qt::darkGreen);
  tool_pen.setWidth(2);
  curve->setPen(tool_pen);  // the tool's own look after adding
  plot_->render();
  EXPECT_EQ(curve->pen().color(), QColor(Qt::darkGreen));
  EXPECT_EQ(curve->pen().width(), 2);
  EXPECT_TRUE(settings->settingsRead());
  EXPECT_EQ(settings->curveColor(), QColor(Qt::darkGreen).name());
  // A left-axis curve has no symbol, which is stored as -1, the value of QwtSymbol::NoSymbol.
  // Symbol colour and size are filled in all the same.
  EXPECT_EQ(settings->symbolStyle(), -1);
  EXPECT_EQ(settings->symbolColor(), settings->curveColor());
  EXPECT_EQ(settings->symbolSize(), 6);

  // The user's choice in the curve dialog.
  settings->setThickness(3);
  settings->setCurveColor("#00aaff");
  settings->setColorsSet(true);
  // Runs once with false and once with true, since the settings must reach the pen whichever
  // argument render() gets.
  for (int i = 0; i < 2; ++i) {
    plot_->render(i == 1);
    EXPECT_EQ(curve->pen().width(), 3);
    EXPECT_EQ(curve->pen().color(), QColor("#00aaff"));
  }
}

TEST_F(PlotWidgetTest, ThicknessIsScaledToTheScreen) {
  // 144 dpi against the usual 96 gives a factor of 1.5.
  ScopedDisplayMetrics display(144.0, 1.0);
  auto settings = QSharedPointer<PlotCurveSettings>::create(0, plot_->getSettings());
  QwtPlotCurve* curve = plot_->addCurve("c", QwtPlot::yLeft, settings);
  plot_->render();
  EXPECT_EQ(settings->thickness(), 1) << "captured unscaled: 2 px at 1.5 is 1";
  // Pairs of stored thickness and drawn pen width: 2 * 1.5 = 3 and 4 * 1.5 = 6, while 0 still
  // draws a pen of width 1.
  for (const auto& c : {std::pair<int, int>{2, 3}, {0, 1}, {4, 6}}) {
    settings->setThickness(c.first);
    plot_->render(true);
    EXPECT_EQ(curve->pen().width(), c.second) << c.first;
  }
}

TEST_F(PlotWidgetTest, ExportColumnsOfACurve) {
  settings().setDefaultAxisTitleText(QwtPlot::xBottom, "Frequency (GHz)");
  QwtPlotCurve* curve = plot_->addCurve("S11", QwtPlot::yLeft, nullptr);
  // Three x values but only two y values: the curve keeps the two complete pairs, and the export
  // below has two rows under each header.
  setCurveSamples(curve, std::vector<double>{1, 2, 3}, std::vector<double>{-1, -2});
  plot_->render();
  QVector<QVector<QVariant>> columns = getPlotDataColumns(plot_);
  ASSERT_EQ(columns.size(), 2);
  EXPECT_EQ(columns[0], (QVector<QVariant>{"Frequency (GHz)", 1.0, 2.0}));
  EXPECT_EQ(columns[1], (QVector<QVariant>{"S11", -1.0, -2.0}));

  // The table export joins a title of two lines with a space so that it fits one header cell; the
  // per-item export keeps the line break.
  curve->setTitle("S11\nmagnitude");
  columns = getPlotDataColumns(plot_);
  EXPECT_EQ(columns[1][0].toString(), "S11 magnitude");
  EXPECT_EQ(plot_->getMarkerExportData(curve).headers[1], "S11\nmagnitude");
}

TEST_F(PlotWidgetTest, ExportOfMarkersAndFieldItems) {
  settings().setDefaultAxisTitleText(QwtPlot::xBottom, "x");
  settings().setDefaultAxisTitleText(QwtPlot::yLeft, "y");
  MarkerPlotItem* marker = plot_->addMarker(QwtPlot::yLeft);
  marker->setLabel(QwtText("A"));
  marker->setValue(2, 3);
  auto* field = new FieldPlotItem("E");
  // Only the second and third lines give a row. The all-zero line and the one with a NaN are left
  // out, while the zero-length line at (1, 1) stays, with vector (0, 0) and length 0. The line
  // from (0, 0) to (1, 1) has the length sqrt(2).
  field->lines_ = {QLineF(0, 0, 0, 0), QLineF(0, 0, 1, 1), QLineF(1, 1, 1, 1),
                   QLineF(0, 0, NAN, 1)};
  // Added after the marker but expected before it, so the sorted list does not simply follow the
  // order of adding.
  plot_->addFieldItem(field);
  plot_->addLegendText("only a legend entry");
  plot_->render();

  const std::vector<QwtPlotItem*> sorted = plot_->getSortedMarkers();
  ASSERT_EQ(sorted.size(), 2u) << "field items before markers, legend entries never";
  EXPECT_EQ(sorted[0], field);
  EXPECT_EQ(sorted[1], marker);

  const ItemExportData mark = plot_->getMarkerExportData(marker);
  EXPECT_EQ(mark.title, "Marker \"A\"");
  EXPECT_EQ(mark.headers, (QVector<QString>{"A - x", "A - y"}));
  EXPECT_EQ(mark.columns, (QVector<QVector<double>>{{2}, {3}}));

  const ItemExportData vectors = plot_->getMarkerExportData(field);
  EXPECT_EQ(vectors.headers, (QVector<QString>{"E - x Point", "E - y Point", "E - x Value",
                                               "E - y Value", "E - Vector Length"}));
  EXPECT_EQ(vectors.columns,
            (QVector<QVector<double>>{{0, 1}, {0, 1}, {1, 0}, {1, 0}, {1.4142135623730951, 0}}));
}

TEST(PlotLogScale, AdjustFrequenciesAndValues) {
  using V = QVector<double>;
  // A leading zero has no logarithm and becomes half the next frequency, 1e6 / 2 = 5e5. With no
  // next one it becomes the smallest normal double.
  const struct {
    V in, out;
  } frequencies[] = {
      {{0, 1e6, 2e6}, {5e5, 1e6, 2e6}},
      {{0}, {2.2250738585072014e-308}},
      {{1, 2}, {1, 2}},
      {{}, {}},
  };
  for (const auto& c : frequencies) EXPECT_EQ(adjustFrequenciesForLogScale(c.in), c.out);
  // The whole list is shifted until its smallest value is 0.01: for -3 the shift is 3.01, so 0
  // becomes 3.01 and 5 becomes 8.01. A list that already starts above 0.01 is left alone.
  const struct {
    V in, out;
  } values[] = {
      {{-3, 0, 5}, {0.01, 3.01, 8.01}},
      {{0.005, 1}, {0.01, 1.005}},
      {{0.02, 1}, {0.02, 1}},
      {{}, {}},
  };
  for (const auto& c : values) {
    const V out = adjustValuesForLogScale(c.in);
    ASSERT_EQ(out.size(), c.out.size());
    // The shift is a floating-point sum, so an exact comparison could fail on the last bit.
    for (int i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-15);
  }
}

TEST_F(PlotWidgetTest, LegendAndCurveVisibility) {
  plot_->showLegend(true);
  QwtLegend* first = qwt()->findChild<QwtLegend*>();
  // A second request must keep the existing legend, not replace it or add another.
  plot_->showLegend(true);
  EXPECT_EQ(qwt()->findChildren<QwtLegend*>().size(), 1);
  EXPECT_EQ(qwt()->findChild<QwtLegend*>(), first);
  plot_->showLegend(false);
  // Runs pending deleteLater() calls now. No event loop does so inside the test, and a legend
  // waiting for deletion would still be found as a child.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(plot_->hasLegend());
  EXPECT_TRUE(qwt()->findChildren<QwtLegend*>().isEmpty());

  std::vector<QwtPlotCurve*> changed;
  QObject::connect(plot_.data(), &PlotWidget::curveVisibilityChanged,
                   [&changed](QwtPlotCurve* curve) { changed.push_back(curve); });
  orim_test::LogCapture log;
  // A null curve is refused with a soft assertion, counts as not visible and emits no signal.
  plot_->setCurveVisible(nullptr, false);
  EXPECT_FALSE(plot_->getCurveVisible(nullptr));
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(log.contains("ASSERTION FAILED: curve")) << log.text();

  QwtPlotCurve* curve = plot_->addCurve("c", QwtPlot::yLeft, nullptr);
  plot_->setCurveVisible(curve, false);
  EXPECT_FALSE(plot_->getCurveVisible(curve));
  // The list holds exactly one entry, so neither adding the curve nor the null call before it
  // emitted the signal.
  EXPECT_EQ(changed, std::vector<QwtPlotCurve*>{curve});
}

}  // namespace
