// The SNP Comparison tool: the PDF report of a 16-port pair with 1 000 points (its peak
// resident memory is the figure that matters, so run it alone:
// --benchmark_filter=ParameterComparisonReport) and a page rebuild with 16 error plots of a
// 16-port pair with 10 000 points, on the GUI thread.

#include "core/startup/core_meta_types.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_dock_widget.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_report.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_tool.h"
#include "plugins/tool_parameter_comparison/plugin_tool_parameter_comparison.h"

#include <QTemporaryDir>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

PortNetworkPtr pairNetwork(int points, double scale, const QString& name) {
  PelzoParameterMatrix matrix = orim_test::decayingMatrix(16, points);
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(matrix, true);
  if (scale != 1.0) {
    // B differs from A by a fixed factor, so every error is finite and not zero.
    PelzoParameterMatrix scaled = orim_test::makeMatrix(
        16, matrix.getFreqValues(0),
        [&matrix, scale](int r, int c, double) { return matrix.getComplex(r, c, 0) * scale; });
    pn->setMatrix(scaled, true);
  }
  pn->setName(name);
  return pn;
}

void BM_ParameterComparisonReport16Port(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  const PortNetworkPtr a = pairNetwork(1000, 1.0, QStringLiteral("a.s16p"));
  const PortNetworkPtr b = pairNetwork(1000, 1.01, QStringLiteral("b.s16p"));
  QTemporaryDir dir;
  for (auto _ : state) {
    const QString error =
        saveComparisonReport(QStringLiteral("comparison_bench"),
                             dir.filePath(QStringLiteral("report.pdf")), a, b->clone());
    benchmark::DoNotOptimize(error.size());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_ParameterComparisonReport16Port)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_ParameterComparisonShowPlots16(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  static PluginToolParameterComparison plugin;
  static const bool initialised = plugin.init();
  benchmark::DoNotOptimize(initialised);
  QSharedPointer<ParameterComparisonTool> tool =
      ToolBase::create(QStringLiteral("parameter_comparison"))
          .dynamicCast<ParameterComparisonTool>();
  tool->setKey(QStringLiteral("comparison_bench"));
  tool->run();
  ParameterComparisonDockWidget* panel = tool->dockWidget();
  panel->setInputPn(1, pairNetwork(10000, 1.0, QStringLiteral("a.s16p")));
  panel->setInputPn(2, pairNetwork(10000, 1.01, QStringLiteral("b.s16p")));
  panel->matrixWidget()->onClearAllComponentsClicked();
  for (int k = 0; k < 16; ++k) panel->matrixWidget()->setButtonChecked(0, k, (k * 5) % 16, true);
  for (auto _ : state) tool->showPlots();
  state.counters["plots"] = tool->plots().size();
}
BENCHMARK(BM_ParameterComparisonShowPlots16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
