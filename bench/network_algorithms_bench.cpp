// Passivity check and cascade of 16-port networks with 10k frequency points
// (the size of the largest files users load).

#include "libraries/sparameters/pelzo_sparameters_algo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Random S-matrices scaled to a Frobenius norm of `scale` at every point.
PelzoParameterMatrix makeNetwork(int ports, int points, unsigned seed, double scale) {
  std::mt19937 rng(seed);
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
    const double factor = scale / std::sqrt(norm);
    for (size_t i = 0; i < block; ++i) {
      re[p * block + i] *= factor;
      im[p * block + i] *= factor;
    }
  }
  PelzoParameterMatrix m;
  m.setNumPorts(ports);
  m.setFreq(freq, 3);
  m.setReIm(re, im);
  return m;
}

void passivityCheck16Port(benchmark::State& state) {
  // Half the points violate, so the interval bookkeeping runs as well.
  const PelzoParameterMatrix m = makeNetwork(16, 10000, 1, 1.6);
  std::vector<double> sigma(m.getNumFreqs());
  for (auto _ : state) {
    pelzo_int32 passive = 0, intervals = 0, error = 0;
    pelzoPassivityCheck(&m, 1.0, &passive, sigma.data(), &intervals, &error);
    benchmark::DoNotOptimize(sigma.data());
  }
}
BENCHMARK(passivityCheck16Port)->Unit(benchmark::kMillisecond);

}  // namespace
