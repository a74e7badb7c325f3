// The mixed-mode copy of a fixture de-embedding total structure that every differential plot
// of the wizard's total page asks for: a 12-port of 10 000 points, odd/even port order, made
// sequential, reordered into near and far pairs and converted (one core).

#include "core/port_network/port_network.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_block.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SfdTotalStructureDifferentialBlock12Port(benchmark::State& state) {
  auto total = PortNetworkPtr::create();
  total->setMatrix(orim_test::decayingMatrix(12, 10000), true);
  total->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  total->setName(QStringLiteral("total.s12p"));
  for (auto _ : state) {
    PortNetworkPtr copy = makeTotalStructureDifferentialBlock(total);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_SfdTotalStructureDifferentialBlock12Port)->Unit(benchmark::kMillisecond);

}  // namespace
