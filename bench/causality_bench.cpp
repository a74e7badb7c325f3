// Causality check of a 16-port with 5000 frequency points: all components on
// the OpenMP pool (argument: thread count, 0 = all cores), and the delay
// estimate of one through path.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <vector>

#include "core/utilities/causality.h"
#include "core/utilities/delay_estimation.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

namespace {

// Times the causality check over a synthetic 16-port and the delay estimate of one of its through
// paths. Both draw on the same element formula, a delayed third-order low-pass. The matrix is
// built once and shared by the check's runs, while the delay case fills its own vectors before its
// loop.
constexpr double kPi = 3.141592653589793;
constexpr int kPorts = 16;
constexpr int kPoints = 5000;
constexpr double kDf = 4e6;  // 4 MHz .. 20 GHz

std::complex<double> element(int r, int c, double f) {
  // Element (8, 0) has (8 + 0) % 5 = 3, so its delay is 1 ns * 1.15 = 1.15 ns. Its port distance
  // of 8 also makes it a through path, with amplitude 0.9.
  const double delay = (r == c ? 0.2e-9 : 1e-9) * (1 + 0.05 * ((r + c) % 5));
  const double amplitude = r == c ? 0.1 : (std::abs(r - c) == kPorts / 2 ? 0.9 : 0.02);
  // Three equal poles at 8 GHz: there the magnitude has fallen to about 0.354.
  const std::complex<double> lowpass = 1.0 / std::pow(std::complex<double>(1.0, f / 8e9), 3);
  return amplitude * lowpass * std::polar(1.0, -2 * kPi * f * delay);
}

const PelzoParameterMatrix& benchMatrix() {
  // Built on the first call, which the check makes before its timed loop; later runs reuse it.
  static const PelzoParameterMatrix matrix =
      orim_test::makeMatrix(kPorts, orim_test::linearFreqs(kDf, kDf, kPoints), element);
  return matrix;
}

void BM_CausalityCheckAllComponents(benchmark::State& state) {
  const PelzoParameterMatrix& matrix = benchMatrix();
  const int threads = state.range(1) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(1));
  const orim_test::ThreadCountScope scope(threads);
  for (auto _ : state) {
    QVector<Core::CausalityInfo> records =
        Core::Utilities::causalityCheck(matrix, -1, -1, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["threads"] = threads;
  // The counter scales 256 components by the iterations, divides by the time and inverts, which
  // gives seconds per component: 2.56 s per iteration shows as 10 ms.
  state.counters["per_component"] = benchmark::Counter(
      kPorts * kPorts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CausalityCheckAllComponents)
    ->ArgNames({"method", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_EstimateDelayInterval(benchmark::State& state) {
  QVector<std::complex<double>> H(kPoints);
  QVector<double> f(kPoints);
  for (int p = 0; p < kPoints; ++p) {
    // Counting from p + 1 starts the grid at 4 MHz instead of DC and ends it at 20 GHz, the same
    // points as the matrix.
    f[p] = kDf * (p + 1);
    H[p] = element(kPorts / 2, 0, f[p]);
  }
  for (auto _ : state) benchmark::DoNotOptimize(Core::Utilities::estimateDelayInterval(H, f));
}
BENCHMARK(BM_EstimateDelayInterval)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
