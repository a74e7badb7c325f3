// The SNP Comparison tool: the PDF report of a 16-port pair with 1 000 points (its peak
// resident memory is the figure that matters, so run it alone:
// --benchmark_filter=ParameterComparisonReport16Port), the reports of the example coupled pair
// and of a 16-port made of it (800 points each) against themselves with smooth and with
// noise-like differences, and a page rebuild with 16 error plots of a 16-port pair with 10 000
// points, on the GUI thread.

#include "core/startup/core_meta_types.h"
#include "libraries/support/units.h"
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

#include <algorithm>
#include <cmath>
#include <random>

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

// The example coupled pair (800 points to 40 GHz), or the 16-port of four such pairs whose
// blocks away from the diagonal carry the pair's values scaled down by 10 per block apart:
// every element is a measured-looking curve, none is 0.
PelzoParameterMatrix examplePairMatrix(int ports) {
  Core::PortNetwork pair;
  const QString error =
      pair.loadMatrixFromTouchstone(QStringLiteral(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"));
  if (!error.isEmpty())
    qFatal("%s", qPrintable(error));
  const PelzoParameterMatrix& m = pair.getMatrix();
  if (ports == 4)
    return m;
  const std::vector<double> hz = m.getFreqValues(FrequencyHz);
  return orim_test::makeMatrix(ports, hz, [&m, &hz](int r, int c, double f) {
    const auto at = std::lower_bound(hz.begin(), hz.end(), f);
    const pelzo_uint64 point = pelzo_uint64(at - hz.begin());
    return m.getComplex(r % 4, c % 4, point) * std::pow(0.1, std::abs(r / 4 - c / 4));
  });
}

// The same matrix with every value v made v (1 + d): d = relative (u + j w) with u, w normal
// draws (noise), or else d = relative f / f_max, a smooth drift.
PelzoParameterMatrix disturbed(const PelzoParameterMatrix& m, double relative, bool noise) {
  std::mt19937 random(157);
  std::normal_distribution<double> normal;
  const std::vector<double> hz = m.getFreqValues(FrequencyHz);
  return orim_test::makeMatrix(int(m.getNumPorts()), hz, [&](int r, int c, double f) {
    const auto at = std::lower_bound(hz.begin(), hz.end(), f);
    const std::complex<double> v = m.getComplex(r, c, pelzo_uint64(at - hz.begin()));
    const std::complex<double> d =
        noise ? relative * std::complex<double>(normal(random), normal(random))
              : std::complex<double>(relative * f / hz.back(), 0.0);
    return v * (1.0 + d);
  });
}

// Arguments: ports (4 or 16), then the difference: 0 smooth (a 1e-3 drift), 12 noise of 1e-12,
// 3 noise of 1e-3 relative to each value.
void BM_ParameterComparisonReportNoise(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  const int ports = int(state.range(0));
  const int kind = int(state.range(1));
  const PelzoParameterMatrix base = examplePairMatrix(ports);
  PortNetworkPtr a(new Core::PortNetwork());
  a->setMatrix(base, true);
  a->setName(QStringLiteral("a.s%1p").arg(ports));
  PortNetworkPtr b(new Core::PortNetwork());
  b->setMatrix(
      kind == 0 ? disturbed(base, 1e-3, false) : disturbed(base, std::pow(10.0, -kind), true),
      true);
  b->setName(QStringLiteral("b.s%1p").arg(ports));
  QTemporaryDir dir;
  for (auto _ : state) {
    const QString error =
        saveComparisonReport(QStringLiteral("comparison_bench"),
                             dir.filePath(QStringLiteral("report.pdf")), a, b->clone());
    if (!error.isEmpty())
      state.SkipWithError(qPrintable(error));
  }
  state.counters["pages"] = ports * ports / 4.0;
}
BENCHMARK(BM_ParameterComparisonReportNoise)
    ->ArgNames({"ports", "difference"})
    ->Args({4, 0})
    ->Args({4, 12})
    ->Args({4, 3})
    ->Args({16, 0})
    ->Args({16, 12})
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
