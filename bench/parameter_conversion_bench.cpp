// S to Z conversion of a 16-port with 10k frequency points (the size of the
// largest files users load), all cores and one core.

#include "libraries/sparameters/pelzo_parameter_conversions.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <complex>
#include <random>
#include <vector>

namespace {

PelzoParameterMatrix makePassive(int ports, int points) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const size_t block = static_cast<size_t>(ports) * ports;
  std::vector<double> re(block * points), im(block * points), freq(points);
  for (int p = 0; p < points; ++p) {
    freq[p] = 0.01 * (p + 1);
    double norm = 0.0;
    for (size_t i = 0; i < block; ++i) {
      re[p * block + i] = u(rng);
      im[p * block + i] = u(rng);
      norm += re[p * block + i] * re[p * block + i] + im[p * block + i] * im[p * block + i];
    }
    const double scale = 0.9 / std::sqrt(norm);
    for (size_t i = 0; i < block; ++i) {
      re[p * block + i] *= scale;
      im[p * block + i] *= scale;
    }
  }
  PelzoParameterMatrix m;
  m.setNumPorts(ports);
  m.setFreq(freq, 3);
  m.setReIm(re, im);
  return m;
}

void convertSToZ(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const int saved = omp_get_max_threads();
  if (threads > 0)
    omp_set_num_threads(threads);
  const PelzoParameterMatrix s = makePassive(16, 10000);
  for (auto _ : state) {
    PelzoParameterMatrixPtr z(pelzoSParameterMatrixToZ(&s));
    benchmark::DoNotOptimize(z.get());
  }
  omp_set_num_threads(saved);
  state.SetItemsProcessed(state.iterations() * 10000);  // frequency points
}

}  // namespace

// Argument: OpenMP threads (0: the default of the machine).
BENCHMARK(convertSToZ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
