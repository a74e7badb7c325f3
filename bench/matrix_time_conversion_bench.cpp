// Conversion to time parameters: a 16-port matrix of 10k frequency points,
// and a 2-port of 1001 points on all cores and on one core; the way back of
// the 16-port, and the passivity judgement of its result alone.

#include "core/matrix_operations/gated_passivity_p.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>
#include <omp.h>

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

// A 2-port line of 1001 points, 10 MHz to 10 GHz. Argument: OpenMP threads
// (0: the default of the machine).
void BM_FreqToTime2Port1001(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const orim_test::ThreadCountScope scope(threads > 0 ? threads : omp_get_max_threads());
  const PelzoParameterMatrix matrix = orim_test::makeMatrix(
      2, orim_test::linearFreqs(10e6, 10e6, 1001), [](int r, int c, double f) {
        return std::polar(r == c ? 0.1 : 0.9, -2 * M_PI * f * (r == c ? 0.2e-9 : 0.8e-9));
      });
  const TimeValue rise{std::nan(""), TimeS};
  for (auto _ : state) {
    PelzoParameterMatrix result;
    Core::ParameterMatrixOperations::convertFreqParametersToTime(matrix, result, rise, {0, TimeNs});
    benchmark::DoNotOptimize(result.getFirstValues().data());
  }
}
BENCHMARK(BM_FreqToTime2Port1001)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 16-port back from its time parameters onto its 10k points, the gated result's passivity
// judged against the source's at every point (two singular value decompositions per point).
void BM_TimeToFreq16Port10k(benchmark::State& state) {
  const PelzoParameterMatrix matrix = sixteenPort(10000);
  const TimeValue rise{std::nan(""), TimeS}, delay{0, TimeNs};
  PelzoParameterMatrix time;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(matrix, time, rise, delay);
  for (auto _ : state) {
    PelzoParameterMatrix result;
    Core::ParameterMatrixOperations::convertTimeParametersToFreq(matrix, time, result, rise, delay);
    benchmark::DoNotOptimize(result.getFirstValues().data());
  }
}
BENCHMARK(BM_TimeToFreq16Port10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The judgement's share of the way back above.
void BM_GatedPassivity16Port10k(benchmark::State& state) {
  const PelzoParameterMatrix matrix = sixteenPort(10000);
  for (auto _ : state) {
    const auto excess = Core::MatrixOperationsDetail::gatedPassivityExcess(matrix, matrix);
    benchmark::DoNotOptimize(excess.bands.data());
  }
}
BENCHMARK(BM_GatedPassivity16Port10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
