// The PCR check of a 16-port with 10 000 points (10 MHz .. 100 GHz): the
// frequency-domain metrics on 8 threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

#include "core/pcr/pcr_algo_p.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kPorts = 16;
constexpr int kPoints = 10000;
constexpr double kDf = 10e6;

std::complex<double> element(int r, int c, double f) {
  const double delay = (r == c ? 0.2e-9 : 1e-9) * (1 + 0.05 * ((r + c) % 5));
  const double amplitude = r == c ? 0.1 : (std::abs(r - c) == kPorts / 2 ? 0.9 : 0.02);
  const std::complex<double> lowpass = 1.0 / std::pow(std::complex<double>(1.0, f / 30e9), 3);
  return amplitude * lowpass * std::polar(1.0, -2 * kPi * f * delay);
}

const PelzoParameterMatrix& benchMatrix() {
  static const PelzoParameterMatrix matrix =
      orim_test::makeMatrix(kPorts, orim_test::linearFreqs(kDf, kDf, kPoints), element);
  return matrix;
}

void BM_PcrFrequencyDomainMetrics(benchmark::State& state) {
  const PelzoParameterMatrix& matrix = benchMatrix();
  const orim_test::ThreadCountScope scope(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double causality = 0, reciprocity = 0, passivity = 0;
    std::vector<double> elements, norms;
    Core::PcrImpl::pcrCalculateFrequencyDomainMetrics(matrix, kPoints, kPorts, causality, elements,
                                                      reciprocity, passivity, norms);
    benchmark::DoNotOptimize(norms.data());
  }
}
BENCHMARK(BM_PcrFrequencyDomainMetrics)
    ->Arg(8)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
