// The Delta-L loss fit: the window search of the fitted curve over the loss
// per inch of a closed-form trace from 10 MHz to 40 GHz, each pass a bounded
// fit and an uncertainty at every point. With a resonance at 34 GHz the
// search moves the window several times. Single-threaded code.

#include "core/delta_l/delta_l_fit.h"
#include "testing/delta_l_traces.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void lossSeries(int points, bool resonance, QVector<double>& ghz, QVector<double>& loss) {
  const orim_test::DeltaLLineModel model;
  for (double hz : orim_test::evenlySpacedHz(1e7, 40e9, points)) {
    const double f = hz * 1e-9;
    ghz.append(f);
    loss.append(model.lossDbPerInch(hz) +
                (resonance ? 3.0 * std::exp(-std::pow((f - 34.0) / 0.5, 2)) : 0.0));
  }
}

void BM_DeltaLFittedCurve(benchmark::State& state) {
  QVector<double> ghz, loss, fitted;
  lossSeries(static_cast<int>(state.range(0)), state.range(1) != 0, ghz, loss);
  for (auto _ : state) {
    Core::DeltaLGetFittedCurve(ghz, loss, fitted);
    benchmark::DoNotOptimize(fitted.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeltaLFittedCurve)
    ->ArgsProduct({{2500, 5000, 10000}, {0, 1}})
    ->ArgNames({"points", "resonance"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
