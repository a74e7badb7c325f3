// The 2L/3L result page's refresh after a 3L calculation: three pairs
// measured and fitted once, the uncertainty and insertion-loss plots, and the
// trace, impedance and frequency tables, for traces of 10, 5 and 2 in of the
// closed-form line. Run on one core: OMP_NUM_THREADS=1. The cost should grow
// linearly with the points.

#include "core/delta_l/delta_l_deembedding.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"
#include "plugins/common_deltal_23l/deltal_23l_main_widget.h"
#include "testing/delta_l_traces.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace {

void BM_DeltaL23LShowResult(benchmark::State& state) {
  orim_test::widgetTestApp();
  const std::vector<double> hz =
      orim_test::evenlySpacedHz(1e7, 40e9, static_cast<int>(state.range(0)));
  DeltaL23LDockWidget dock(true, QStringLiteral("bench_deltal_3l"));
  QList<PortNetworkPtr> traces;
  const double inches[] = {10.0, 5.0, 2.0};
  for (int t = 0; t < 3; ++t) {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(orim_test::deltaLFourPortTrace(orim_test::DeltaLLineModel(), inches[t], hz, true),
                  true);
    pn->setName(QStringLiteral("line_%1in").arg(inches[t]));
    pn->setPortOrder(Core::PortNetwork::PortOrderOddEven);
    dock.setTraceNetwork(t + 1, pn);
    traces.append(pn);
  }
  DeltaL23LMainWidget page(&dock, true, QStringLiteral("bench_deltal_3l"));
  const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  for (const auto& pair : pairs) {
    PortNetworkPtr result(new Core::PortNetwork());
    Core::calculateDeltaL2L(traces[pair[0]], traces[pair[1]], result);
    page.result_pns_.append(result);
  }
  for (const PortNetworkPtr& trace : traces) {
    PortNetworkPtr mixed = trace->clone();
    mixed->convertMatrixToDifferentialWithDefaultMapping(true);
    PelzoParameterMatrix time;
    Core::ParameterMatrixOperations::convertFreqParametersToTime(
        mixed->getMatrix(), time, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS},
        TimeValue{0.0, TimeS});
    mixed->setMatrix(std::move(time), true);
    page.time_pns_.append(mixed);
  }
  for (auto _ : state) page.showResult();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeltaL23LShowResult)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
