// The EUL FEXT method's own work, without the outside solver: the FEXT step response of a model
// 4-port (its cost grows with 250 GHz / df, one transform of twice that many samples), and the
// share of a whole extraction with 58 models: the THRU estimate and roughness fit, one measured
// and 36 model step responses with their peaks, and 22 effective Dk values.

#include "core/material_characterization/material_characterization_algo_common.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

namespace {

// Two lines of 3 in between ports 1–2 and 3–4, from 0 Hz in steps of `step`.
PelzoParameterMatrix modelPair(double step, int points) {
  const std::vector<double> f = orim_test::linearFreqs(step, step, points - 1);
  orim_test::RlgcLineSpec a, b;
  a.length_m = b.length_m = 0.0762;
  a.dk = 3.9;
  b.dk = 3.7;
  return orim_test::uncoupledPair(orim_test::makeRlgcLine(a, f), orim_test::makeRlgcLine(b, f),
                                  true);
}

void BM_EulFextStepResponse(benchmark::State& state) {
  // 20 GHz over 6400 steps is 3.125 MHz; coarser steps scale the extended grid down.
  const double step = 3.125e6 * static_cast<double>(state.range(0));
  const PelzoParameterMatrix model = modelPair(step, static_cast<int>(20e9 / step) + 1);
  std::vector<double> t, v;
  for (auto _ : state) {
    Core::calculateFextStepResponse(model, 35e-12, t, v, true, 0.0);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetComplexityN(static_cast<int64_t>(t.size()));
  state.counters["samples"] = static_cast<double>(t.size());
}
BENCHMARK(BM_EulFextStepResponse)
    ->Arg(4)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_EulFextOwnShareOfAnExtraction(benchmark::State& state) {
  const PelzoParameterMatrix model = modelPair(3.125e6, 6401);
  const std::vector<double> f = orim_test::linearFreqs(3.125e6, 3.125e6, 6400);
  const PelzoParameterMatrix thru = orim_test::makeRlgcLine({}, f);
  orim_test::RlgcLineSpec rough;
  rough.sphere_count = 60.0;
  const PelzoParameterMatrix rough_thru = orim_test::makeRlgcLine(rough, f);
  Core::EulFextSettings settings;
  settings.thruDutLength_ = {10.0, LengthIn};
  for (auto _ : state) {
    Core::EulFextResult result;
    Core::calculateDkDfCommon(rough_thru, settings, result);
    Core::calculateRoughnessLevelCommon(rough_thru, thru, settings, result);
    std::vector<double> t, v;
    double peak = 0.0, time = 0.0, dk = 0.0;
    for (int run = 0; run < 37; ++run) {
      Core::calculateFextStepResponse(model, 35e-12, t, v, run > 0, 0.0);
      Core::findFextPeak(t, v, 2e-9, peak, time);
    }
    for (int run = 0; run < 22; ++run) Core::calculateEffectiveDkAt1GHz(thru, 0.254, dk);
    benchmark::DoNotOptimize(peak);
    benchmark::DoNotOptimize(dk);
  }
}
BENCHMARK(BM_EulFextOwnShareOfAnExtraction)->Unit(benchmark::kMillisecond);

}  // namespace
