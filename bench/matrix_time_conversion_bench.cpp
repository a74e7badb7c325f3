// Conversion of a 16-port matrix of 10k frequency points to time parameters.

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

namespace {

// Every element a damped delay of its own, 10 MHz .. 100 GHz in 10 MHz steps.
PelzoParameterMatrix sixteenPort(int points) {
  return orim_test::makeMatrix(
      16, orim_test::linearFreqs(10e6, 10e6, points), [](int r, int c, double f) {
        const double tau = 1e-10 * (1 + (r + c) % 7);
        return std::polar(r == c ? 0.1 : 0.8 / (1 + std::abs(r - c)), -2 * M_PI * f * tau);
      });
}

void BM_FreqToTime16Port10k(benchmark::State& state) {
  const PelzoParameterMatrix matrix = sixteenPort(10000);
  const TimeValue rise{std::nan(""), TimeS};
  for (auto _ : state) {
    PelzoParameterMatrix result;
    Core::ParameterMatrixOperations::convertFreqParametersToTime(matrix, result, rise, {0, TimeNs});
    benchmark::DoNotOptimize(result.getFirstValues().data());
  }
}
BENCHMARK(BM_FreqToTime16Port10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
