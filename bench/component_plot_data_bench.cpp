// One plotted curve of a 16-port network with 10 000 points, as a plot tool asks for it on every
// re-plot: one element in dB and in phase, and the PDN impedance curve. Each reads only its own
// element, so the figures must not grow with the port count.

#include "core/port_network/port_network.h"
#include "plugins/common_plot/public/component_plot_data.h"

#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

namespace {

ComponentPlotData largeData(int ports) {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(orim_test::decayingMatrix(ports, 10000), true);
  ComponentPlotData data;
  data.setSourcePortNetwork(network);
  return data;
}

// Component 2 * 17 + parity of the magnitude/phase type is element (1, 1) of a 16-port.
void BM_ComponentPlotDataElement(benchmark::State& state) {
  const ComponentPlotData data = largeData(int(state.range(1)));
  const int value_type = int(state.range(0));
  const int index = 2 * (data.getSourcePortNetwork()->getNumPorts() + 1) + (value_type == 2);
  for (auto _ : state) {
    const QVector<QPointF> points =
        data.getComponentPoints(3, index, PlotComponentMagnPhase, value_type, 0, 0);
    benchmark::DoNotOptimize(points.constData());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ComponentPlotDataElement)
    ->ArgNames({"value_type", "ports"})
    ->Args({1, 16})
    ->Args({2, 16})
    ->Args({1, 4})
    ->Unit(benchmark::kMicrosecond);

void BM_ComponentPlotDataPdn(benchmark::State& state) {
  const ComponentPlotData data = largeData(int(state.range(0)));
  for (auto _ : state) {
    const QVector<QPointF> points = data.getComponentPoints(3, 0, PlotComponentPdn, 1, 0, 1);
    benchmark::DoNotOptimize(points.constData());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ComponentPlotDataPdn)
    ->ArgName("ports")
    ->Arg(16)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
