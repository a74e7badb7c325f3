// The 2L/3L input dock's prepared trace: the copy, the port order and the
// mixed-mode conversion of a 4-port trace, which the input plot repeats for
// every trace on each redraw, radio toggle and picker change. Single-threaded
// code; the cost should grow linearly with the points.

#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"
#include "testing/delta_l_traces.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DeltaL23LPreparedFourPortTrace(benchmark::State& state) {
  DeltaL23LTraceInput input;
  input.network.reset(new Core::PortNetwork());
  input.network->setMatrix(
      orim_test::deltaLFourPortTrace(
          orim_test::DeltaLLineModel(), 10.0,
          orim_test::evenlySpacedHz(1e7, 40e9, static_cast<int>(state.range(0))), false),
      true);
  input.port_order = Core::PortNetwork::PortOrderSequential;
  for (auto _ : state) {
    const PortNetworkPtr prepared = input.getPreparedNetwork(true);
    benchmark::DoNotOptimize(prepared.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeltaL23LPreparedFourPortTrace)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
