// COM building blocks on one core: the impulse response of a 5 000-point channel at the
// default 12.890625 GBd and 32 samples per UI (N = 41 250), and the interference
// distribution of 300 samples on 1e-5 V bins.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "core/cat/cat_com_algo.h"
#include "testing/thread_count.h"

namespace {

using namespace Core;

constexpr double kPi = 3.141592653589793;

void BM_CatComImpulseResponse(benchmark::State& state) {
  const orim_test::ThreadCountScope scope(1);
  const size_t points = 5000;
  std::vector<double> f(points);
  std::vector<std::complex<double>> h(points);
  for (size_t i = 0; i < points; ++i) {
    f[i] = 10e6 * double(i + 1);
    const double x = f[i] / 1e9;
    h[i] = std::exp(-0.1 * std::sqrt(x) - 0.02 * x) * std::polar(1.0, -2 * kPi * f[i] * 2e-9);
  }
  const double ts = 1.0 / 12.890625e9 / 32;
  for (auto _ : state) {
    CatComChannel c = CatComAlgo::impulseResponse(h, f, ts, CatComAlgoOptions(), CatComChannel());
    benchmark::DoNotOptimize(c.impulse_response.data());
  }
}
BENCHMARK(BM_CatComImpulseResponse)->Unit(benchmark::kMillisecond);

void BM_CatComSamplesDistribution(benchmark::State& state) {
  const orim_test::ThreadCountScope scope(1);
  std::vector<double> samples(300);
  double sum = 0.0;
  for (size_t k = 0; k < samples.size(); ++k) {
    samples[k] = std::exp(-double(k) / 60.0) * (k % 2 == 0 ? 1.0 : -1.0);
    sum += std::abs(samples[k]);
  }
  for (double& s : samples) s *= 20e-3 / sum;
  for (auto _ : state) {
    CatComAmplitudeDistribution d = CatComAlgo::samplesDistribution(samples, 2, 1e-5);
    benchmark::DoNotOptimize(d.probabilities.data());
  }
}
BENCHMARK(BM_CatComSamplesDistribution)->Unit(benchmark::kMillisecond);

}  // namespace
