// The results side of the EUL FEXT page offscreen: the comparison plot of three checked
// elements (six curves, one pair on the phase tab) from a measured single-ended 4-port THRU
// DUT and a mixed-mode rough 4-port of IMLCRun's 6 401 points, rendered and painted into a
// 1200 x 800 image; and the rebuild of the eight plot-button menus with two Component Plot
// tools open.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"
#include "plugins/tool_eul_fext/plugin_tool_eul_fext.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_results.h"

#include <QImage>
#include <QPainter>

#include <qwt_plot_renderer.h>

#include "testing/thread_count.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void initPlugins() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  static PluginToolEulFext eul_fext;
  static PluginToolComponentPlot component_plot;
  static const bool ready = eul_fext.init() && component_plot.init();
  (void)ready;
}

// IMLCRun's sweep: 6 401 points up to 20 GHz.
std::vector<double> imlcSweep() {
  return orim_test::linearFreqs(3.125e6, 3.125e6, 6401);
}

void BM_EulFextComparisonPlotSixCurves(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  initPlugins();
  auto tool = ToolBase::create("eul_fext").dynamicCast<EulFextTool>();
  tool->run();
  EulFextWidget* page = tool->widget();
  const std::vector<double> freqs = imlcSweep();
  eul_fext_test::Results r = eul_fext_test::closedFormResults();
  r.thru_dut = eul_fext_test::linePair(eul_fext_test::kThruLine, freqs, "thru_dut", false);
  r.rough = eul_fext_test::linePair(eul_fext_test::kRoughLine, freqs, "rough_imlc", true);
  page->takeResults(r.result, r.thru_dut, r.eul_dut, r.smooth, r.rough);
  page->plotButtonMatrix()->setButtonChecked(0, 0, 0, true);
  page->plotButtonMatrix()->setButtonChecked(1, 1, 0, true);
  const PlotWidget& plot = *page->comparisonPlot();
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  QwtPlotRenderer renderer;
  for (auto _ : state) {
    page->renderComparisonPlot();
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(plot.getQwtPlot(), &painter, QRectF(0, 0, 1200, 800));
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["curves"] = double(plot.getCurves().size());
}
BENCHMARK(BM_EulFextComparisonPlotSixCurves)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EulFextPlotMenusTwoPlotTools(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  initPlugins();
  AppSettings::remove("eul_fext");
  auto window = std::make_unique<orim_test::ToolListTestWindow>();
  ToolList* list = window->list();
  auto tool = list->run("eul_fext").toStrongRef().dynamicCast<EulFextTool>();
  list->run("component_plot");
  list->run("component_plot");
  EulFextWidget* page = tool->widget();
  for (auto _ : state) {
    page->reloadToolMenus();
    benchmark::DoNotOptimize(page->plotButtonMenus().constFirst());
  }
  state.counters["entries"] = double(page->plotButtonMenus().constFirst()->actions().size());
  tool.reset();
  window.reset();
}
BENCHMARK(BM_EulFextPlotMenusTwoPlotTools)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
