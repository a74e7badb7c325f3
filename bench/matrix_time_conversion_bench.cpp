// Conversion of a 16-port matrix of 10k frequency points to time parameters.

#include "core/matrix_operations/parameter_matrix_operations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

namespace {

// Every element a damped delay of its own, 10 MHz .. 100 GHz in 10 MHz steps.
PelzoParameterMatrix sixteenPort(int points) {
  const int n = 16;
  PelzoParameterMatrix m;
  m.setNumPorts(n);
  std::vector<double> freqs(points), re, im;
  re.reserve(static_cast<size_t>(points) * n * n);
  im.reserve(re.capacity());
  for (int p = 0; p < points; ++p) {
    freqs[p] = 10e6 * (p + 1);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const double tau = 1e-10 * (1 + (r + c) % 7);
        const std::complex<double> v =
            std::polar(r == c ? 0.1 : 0.8 / (1 + std::abs(r - c)), -2 * M_PI * freqs[p] * tau);
        re.push_back(v.real());
        im.push_back(v.imag());
      }
  }
  m.setFreq(freqs, 0);
  m.setReIm(re, im);
  return m;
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
