// A differential TDR/TDT run (eight responses) on a 16-port of 10 000 points,
// 5 MHz steps to 50 GHz. Run on one core: OMP_NUM_THREADS=1.

#include "core/tdr_tdt/tdr_tdt.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

namespace {

void BM_TdrTdtDifferential16Port10k(benchmark::State& state) {
  const PelzoParameterMatrix matrix = orim_test::makeMatrix(
      16, orim_test::linearFreqs(5e6, 5e6, 10000), [](int r, int c, double f) {
        const double tau = 1e-10 * (1 + (r + c) % 7);
        return std::polar(r == c ? 0.1 : 0.8 / (1 + std::abs(r - c)), -2 * M_PI * f * tau);
      });
  Core::TdrTdtSettings settings;
  settings.setChannelPorts({{1, 1}, {2, 2}, {3, 9}, {4, 10}});
  settings.simulation_type_ = Core::TdrTdtSettings::Differential;
  for (auto _ : state) {
    Core::TdrTdtResult result;
    Core::calculateTdrTdt(matrix, settings, result);
    benchmark::DoNotOptimize(result.tdr11_.data());
  }
}
BENCHMARK(BM_TdrTdtDifferential16Port10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
