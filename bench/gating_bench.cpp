// The gates of the Gating tool on a 16-port time-parameter matrix of 20 000
// points: three gates on every element, as the workbench applies them before
// every conversion back and every gated export. Single-threaded code.

#include "core/gating/gating.h"
#include "core/gating/gating_settings.h"
#include "core/port_network/port_network.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

PortNetworkPtr timeNetwork16() {
  const int ports = 16, samples = 20000;
  const double dt = 5e-12;
  std::vector<double> t(samples);
  for (int k = 0; k < samples; ++k) t[k] = k * dt;
  std::vector<double> re(static_cast<size_t>(ports) * ports * samples), im(re.size(), 0.0);
  for (size_t i = 0; i < re.size(); ++i) re[i] = std::sin(1e-3 * static_cast<double>(i));
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(ports);
  matrix.setTimePoints(t);
  matrix.setTimeStep(dt);
  matrix.setDataVectors(std::move(re), std::move(im));
  matrix.setDataFormat(FormatReIm);
  matrix.setParameterType(ParameterTime);
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(matrix), true);
  return network;
}

void BM_GatingApplyToParameterMatrix16Port20k(benchmark::State& state) {
  const PortNetworkPtr source = timeNetwork16();
  Core::GatingSettings settings;
  for (int g = 0; g < 3; ++g) {
    Core::GatingSingleGate gate;
    gate.window_function_ = static_cast<GatingWindowFunction>(g);  // Hanning, Hamming, Blackman
    gate.start_ = 10.0 + 20.0 * g;
    gate.stop_ = 25.0 + 20.0 * g;
    gate.inside_ = g != 1;
    gate.all_affected_ = true;
    settings.gates_.append(gate);
  }
  for (auto _ : state) {
    state.PauseTiming();
    const PortNetworkPtr network = source->clone();
    state.ResumeTiming();
    gatingApplyToParameterMatrix(network, settings, {});
    benchmark::DoNotOptimize(network->getMatrix().getFirstValues().data());
  }
}
BENCHMARK(BM_GatingApplyToParameterMatrix16Port20k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
