/*
 * Checks how stored plot settings resolve and how they reach the drawn plot. Tests write values
 * through the settings object or under raw keys, and where the widget itself is examined they call
 * render() before reading it, because the expectations concern the state after rendering. Getters
 * are also checked directly, without a render. What recurs is a fallback order: a key for one
 * axis, then the key for all axes, then a built-in default. The plot, its settings and the Qwt
 * widget come from the fixture the tests derive from.
 */
#include "plugin_tools/plot/curve_qwt_scale_draw.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QFrame>

#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_widget.h>
#include <qwt_text_label.h>

#include "testing/log_capture.h"

#include <functional>

namespace {

using PlotSettingsTest = PlotTest;

// Takes the font by value, so the caller's font stays as it was. The factor applies to the point
// size: 10 points at 0.9 gives 9. A font sized in pixels reports -1 here and could not be scaled
// this way.
QFont scaled(QFont font, double factor) {
  font.setPointSizeF(font.pointSizeF() * factor);
  return font;
}

// Pins the defaults with nothing stored, so a changed default fails here first. Most fonts are
// expected relative to the widget's own font, which keeps the test independent of the desktop's
// font.
TEST_F(PlotSettingsTest, EmptyStoreLook) {
  plot_->addCurve("c", QwtPlot::yLeft, nullptr);
  plot_->render();
  const QFont font = qwt()->font();
  QFont title_font = font;
  title_font.setBold(false);
  title_font.setPointSize(16);
  EXPECT_EQ(qwt()->title().color(), QColor("#000000"));
  EXPECT_EQ(qwt()->titleLabel()->font(), title_font);
  EXPECT_EQ(qwt()->palette().color(QPalette::Window), QColor("#ffffff"));
  EXPECT_EQ(qwt()->canvasBackground().color(), QColor("#ffffff"));
  EXPECT_TRUE(plot_->hasLegend());
  const QList<QwtPlotItem*> grids = qwt()->itemList(QwtPlotItem::Rtti_PlotGrid);
  // Must stop the test on failure, since the next lines index grids[0].
  ASSERT_EQ(grids.size(), 1);
  EXPECT_EQ(static_cast<QwtPlotGrid*>(grids[0])->majorPen().color(), QColor("#c0c0c0"));
  EXPECT_EQ(static_cast<QwtPlotGrid*>(grids[0])->minorPen().color(), QColor("#c0c0c0"));
  EXPECT_EQ(settings().getCurveAntialiasing(), 1);
  EXPECT_EQ(settings().getCurveDefaultThickness(), 1);
  EXPECT_EQ(settings().getCurveDefaultSymbolSize(), 6);
  // The id for all axes is included because it has to resolve colours and fonts too, not just the
  // four real axes.
  for (int axis : {0, 1, 2, 3, PLOT_DEFAULT_AXIS}) {
    SCOPED_TRACE(axis);
    EXPECT_EQ(settings().getAxisTitleColor(axis), QColor("#000000"));
    EXPECT_EQ(settings().getAxisTitleFont(axis), font);
    EXPECT_EQ(settings().getAxisTickLabelColor(axis), QColor("#000000"));
    EXPECT_EQ(settings().getAxisTickLabelFont(axis), scaled(font, 0.9));
  }
  // Precision is read for the four real axes only; it has no value shared by all axes, as a case
  // in the next test shows.
  for (int axis : {0, 1, 2, 3}) EXPECT_EQ(settings().getAxisTickLabelPrecision(axis), 6);
  EXPECT_EQ(settings().getLegendFont(), scaled(font, 0.9));
  EXPECT_EQ(settings().getMeshIdFont(), scaled(font, 0.8));
  EXPECT_EQ(settings().getMeshSelectedFillColor(), QColor(255, 128, 0, 100));
}

TEST_F(PlotSettingsTest, StoredOverridesResolve) {
  const QString left_font = "Serif,13,-1,5,50,0,0,0,0,0";
  // One row: the label for failure output, the raw keys to store, and the check to run against the
  // settings afterwards.
  const struct Case {
    const char* name;
    std::vector<std::pair<const char*, QVariant>> stored;
    std::function<void(PlotSettings&)> check;
  } cases[] = {
      {"a text as symbol size reads 0",
       {{"curve_default_symbol_size", "abc"}},
       [](PlotSettings& s) { EXPECT_EQ(s.getCurveDefaultSymbolSize(), 0); }},
      {"a stored symbol size",
       {{"curve_default_symbol_size", 9}},
       [](PlotSettings& s) { EXPECT_EQ(s.getCurveDefaultSymbolSize(), 9); }},
      {"nine characters carry the alpha last",
       {{"legend_text_color", "#aabbcc80"}},
       [](PlotSettings& s) { EXPECT_EQ(s.getLegendTextColor(), QColor(0xaa, 0xbb, 0xcc, 0x80)); }},
      {"an axis's own colour wins over all axes",
       {{"left_axis_title_color", "#ff0000"}, {"axis_title_color", "#00ff00"}},
       [](PlotSettings& s) {
         // Axis 0 is the left one and has its own key, so red wins. Axis 2 has none and takes the
         // shared green.
         EXPECT_EQ(s.getAxisTitleColor(0), QColor("#ff0000"));
         EXPECT_EQ(s.getAxisTitleColor(2), QColor("#00ff00"));
         EXPECT_EQ(s.getAxisTitleColor(PLOT_DEFAULT_AXIS), QColor("#00ff00"));
       }},
      {"the all-axes colour without it",
       {{"left_axis_title_color", "#ff0000"}},
       [](PlotSettings& s) {
         // The fallback runs one way: a colour stored for the left axis does not leak into the
         // shared value, which stays black.
         EXPECT_EQ(s.getAxisTitleColor(PLOT_DEFAULT_AXIS), QColor("#000000"));
       }},
      {"a precision without axis prefix changes no axis",
       {{"axis_tick_label_precision", 2}, {"bottom_axis_tick_label_precision", 3}},
       [](PlotSettings& s) {
         EXPECT_EQ(s.getAxisTickLabelPrecision(2), 3);
         EXPECT_EQ(s.getAxisTickLabelPrecision(0), 6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row needs an empty store. Without this, the shared green from the fourth row would
    // still be there in the fifth, which expects black.
    AppSettings::remove("plot_test");
    for (const auto& value : c.stored) settings().setValue(value.first, value.second);
    c.check(settings());
  }
  // The font chain: own key, all-axes key, the plot font.
  AppSettings::remove("plot_test");
  // The two commas matter: Qt rejects a description of three fields, while a plain text without
  // commas would be accepted as a family name. An unreadable font falls through to the next key in
  // the chain.
  settings().setValue("left_axis_title_font", "not a font,,");
  settings().setValue("axis_title_font", left_font);
  QFont expected;
  ASSERT_TRUE(expected.fromString(left_font));
  EXPECT_EQ(settings().getAxisTitleFont(0), expected);
  // With both keys unreadable the last link is left, the font of the plot widget.
  settings().setValue("axis_title_font", "also not a font,,");
  EXPECT_EQ(settings().getAxisTitleFont(0), qwt()->font());
}

TEST_F(PlotSettingsTest, ColourTextsReadByTheirRule) {
  settings().setValue("grid_color", "#aabbcc80");
  settings().setValue("plot_title_color", "#aabbcc80");
  plot_->addCurve("c", QwtPlot::yLeft, nullptr);
  plot_->render();
  // These two keys follow Qt's reading of nine characters, alpha first: #aabbcc80 is alpha aa, red
  // bb, green cc, blue 80. The legend text colour above reads the same text with alpha last, so
  // the two rules must not be merged.
  const QColor qt_rule(0xbb, 0xcc, 0x80, 0xaa);
  const QList<QwtPlotItem*> grids = qwt()->itemList(QwtPlotItem::Rtti_PlotGrid);
  ASSERT_EQ(grids.size(), 1);
  EXPECT_EQ(static_cast<QwtPlotGrid*>(grids[0])->majorPen().color(), qt_rule);
  EXPECT_EQ(qwt()->title().color(), qt_rule);
}

TEST_F(PlotSettingsTest, AntialiasingModes) {
  const struct {
    QVariant stored;
    int curves;
    // With 0 stored the number of curves decides: 4 are smoothed, 5 are not. With nothing stored,
    // 5 curves are still smoothed. The values 2 and 7 both turn smoothing off, even for a single
    // curve.
    bool antialiased;
  } cases[] = {{QVariant(), 5, true}, {0, 4, true}, {0, 5, false}, {2, 1, false}, {7, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.toString().toStdString() + " with " + std::to_string(c.curves));
    // Returns to the unset state first, so an invalid QVariant in a row really means nothing
    // stored.
    settings().unsetCurveAntialiasing();
    if (c.stored.isValid())
      settings().setCurveAntialiasing(c.stored.toInt());
    // Drops the previous row's curves; otherwise the second row would render 9 curves instead of 4
    // and land on the other side of the limit.
    plot_->clear();
    for (int i = 0; i < c.curves; ++i) plot_->addCurve("c", QwtPlot::yLeft, nullptr);
    plot_->render();
    for (const auto& entry : plot_->getCurves())
      EXPECT_EQ(entry.first->testRenderHint(QwtPlotItem::RenderAntialiased), c.antialiased);
  }
}

TEST_F(PlotSettingsTest, TickLabelPrecisionReachesTheScaleDraw) {
  settings().setAxisTickLabelPrecision(QwtPlot::xBottom, 3);
  plot_->addCurve("c", QwtPlot::yLeft, nullptr);
  plot_->render();
  auto* bottom = dynamic_cast<CurveQwtScaleDraw*>(qwt()->axisScaleDraw(QwtPlot::xBottom));
  auto* left = dynamic_cast<CurveQwtScaleDraw*>(qwt()->axisScaleDraw(QwtPlot::yLeft));
  // dynamic_cast yields null if an axis has another kind of scale draw, so this must hold before
  // either pointer is used.
  ASSERT_TRUE(bottom && left);
  EXPECT_EQ(bottom->precision(), 3);
  EXPECT_EQ(left->precision(), 6);
  // Labels follow the system locale, so the expected text is built with it too. The C locale lines
  // below show what the precisions mean: 3 significant digits turn 1234.5 into 1.23e+03, while 6
  // keep it whole.
  EXPECT_EQ(bottom->label(1234.5).text(), QLocale::system().toString(1234.5, 'g', 3));
  EXPECT_EQ(left->label(1234.5).text(), QLocale::system().toString(1234.5, 'g', 6));
  QLocale c_locale = QLocale::c();
  EXPECT_EQ(c_locale.toString(1234.5, 'g', 3), "1.23e+03");
  EXPECT_EQ(c_locale.toString(1234.5, 'g', 6), "1234.5");
}

// Fixed dimensions pin minimum and maximum to the same size. The frame's earlier at-least size is
// parked in a property of the plot and its own is zeroed, so that it can be put back later.
TEST_F(PlotSettingsTest, FixedDimensionsKeepTheAtLeastSizeOnce) {
  SizedFrame* frame = plot_->getWidget();
  frame->setSizeAtLeast(QSize(250, 250));
  settings().setPlotDimensions(QSize(400, 300));
  plot_->render();
  // By now the frame reports 0 by 0; saving that again would overwrite the parked 250 by 250.
  plot_->render();  // a second application keeps the first kept size
  EXPECT_EQ(frame->minimumSize(), QSize(400, 300));
  EXPECT_EQ(frame->maximumSize(), QSize(400, 300));
  EXPECT_EQ(frame->size(), QSize(400, 300));
  EXPECT_EQ(frame->sizeAtLeast(), QSize(0, 0));
  EXPECT_EQ(plot_->property("sizeAtLeast").toSize(), QSize(250, 250));

  settings().unsetPlotDimensions();
  plot_->render();
  // Unsetting lifts both limits: 16777215 is Qt's largest widget size, meaning no maximum.
  EXPECT_EQ(frame->minimumSize(), QSize(0, 0));
  EXPECT_EQ(frame->maximumSize(), QSize(16777215, 16777215));
  EXPECT_EQ(frame->sizeAtLeast(), QSize(250, 250));
}

TEST_F(PlotSettingsTest, CurvesOnTheDefaultThicknessFollowIt) {
  auto follows = QSharedPointer<PlotCurveSettings>::create(0, plot_->getSettings());
  auto own = QSharedPointer<PlotCurveSettings>::create(1, plot_->getSettings());
  plot_->addCurve("a", QwtPlot::yLeft, follows);
  plot_->addCurve("b", QwtPlot::yLeft, own);
  plot_->render();
  // One curve sits at 1, the default thickness in an empty store, and the other at 2. Only the
  // first moves when the default changes.
  follows->setThickness(1);
  own->setThickness(2);
  settings().setCurveDefaultThickness(3);
  settings().applyToPlotItems();
  EXPECT_EQ(follows->thickness(), 3);
  EXPECT_EQ(own->thickness(), 2);
  // A second change shows that the curve keeps following after it has moved from 1 to 3.
  settings().setCurveDefaultThickness(4);
  settings().applyToPlotItems();
  EXPECT_EQ(follows->thickness(), 4);
  EXPECT_EQ(own->thickness(), 2);
}

TEST_F(PlotSettingsTest, AxisTitleOverrideShowsAndUnsets) {
  settings().setDefaultAxisTitleText(QwtPlot::xBottom, "Frequency (GHz)");
  plot_->addCurve("c", QwtPlot::yLeft, nullptr);
  settings().setAxisTitleText(QwtPlot::xBottom, "Mine");
  plot_->render();
  EXPECT_TRUE(settings().axisTitleOverridden(QwtPlot::xBottom));
  EXPECT_EQ(qwt()->axisTitle(QwtPlot::xBottom).text(), "Mine");
  EXPECT_EQ(settings().getAxisTitleText(QwtPlot::xBottom), "Mine");
  // Removing the override must bring back the default text set at the start, so setting an
  // override may not replace that default.
  settings().unsetAxisTitleText(QwtPlot::xBottom);
  plot_->render();
  EXPECT_FALSE(settings().axisTitleOverridden(QwtPlot::xBottom));
  EXPECT_EQ(qwt()->axisTitle(QwtPlot::xBottom).text(), "Frequency (GHz)");
}

TEST_F(PlotSettingsTest, UnknownAxisIdLogsAndUsesTheAllAxesKeys) {
  orim_test::LogCapture log;
  // An unknown id logs a failed assertion and carries on with an empty prefix, which leaves the
  // bare key shared by all axes.
  EXPECT_EQ(settings().getAxisPrefix(5), "");
  EXPECT_TRUE(log.contains("ASSERTION FAILED: 0 at (function: PlotSettings::getAxisPrefix()"))
      << log.text();
  // Clearing between steps ensures each contains() check matches a message from its own call.
  log.clear();
  settings().setValue("axis_title_color", "#123456");
  EXPECT_EQ(settings().getAxisTitleColor(5), QColor("#123456"));
  EXPECT_TRUE(log.contains("ASSERTION FAILED: default_axis_settings_.contains(axis)"));
  log.clear();
  // Title texts belong to single axes, so even the id for all axes is refused here, although
  // colours and fonts accept it.
  settings().setAxisTitleText(PLOT_DEFAULT_AXIS, "all");
  EXPECT_TRUE(log.contains(
      "ASSERTION FAILED: default_axis_settings_.contains(axis) && axis != PLOT_DEFAULT_AXIS"));
}

TEST_F(PlotSettingsTest, EmptyPlotLosesItsFrames) {
  // Fetches the canvas anew on each call, so it reflects the latest render. The cast is unchecked
  // and relies on the canvas being a QFrame.
  const auto frameStyle = [this] { return static_cast<QFrame*>(qwt()->canvas())->frameStyle(); };
  plot_->render();
  EXPECT_EQ(frameStyle(), static_cast<int>(QFrame::NoFrame));
  ASSERT_TRUE(plot_->hasLegend());
  EXPECT_EQ(qwt()->findChild<QwtLegend*>()->frameStyle(), static_cast<int>(QFrame::NoFrame));
  // A curve without settings of its own is enough to make the plot count as filled and bring both
  // frames back.
  plot_->addCurve("c", QwtPlot::yLeft, nullptr);
  plot_->render();
  EXPECT_EQ(frameStyle(), QFrame::Box | QFrame::Plain);
  EXPECT_EQ(qwt()->findChild<QwtLegend*>()->frameStyle(), QFrame::Box | QFrame::Plain);
}

}  // namespace
