// An eye of 16 bits (3.3 M samples, 1.6 M bins) through a 16-port of 10 000
// points. Run on one core: OMP_NUM_THREADS=1.

#include "core/eye_analysis/eye_analysis.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

namespace {

void BM_Eye16Bits16Port10k(benchmark::State& state) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(16, orim_test::linearFreqs(5e6, 5e6, 10000),
                                      [](int r, int c, double f) {
                                        // The delay depends only on r + c, so elements (r,c) and
                                        // (c,r) are equal: r = 2, c = 6 gives 8 % 7 = 1, hence 0.2
                                        // ns.
                                        const double tau = 1e-10 * (1 + (r + c) % 7);
                                        const double loss = std::exp(-f / 40e9);
                                        // Only off-diagonal terms fall with frequency, to about
                                        // 0.29 at 40 GHz; the diagonal stays at magnitude 0.1.
                                        return std::polar(r == c ? 0.1 : 0.8 * loss,
                                                          -2 * M_PI * f * tau);
                                      }),
                true);
  Core::EyeAnalysisSettings settings;
  settings.bits_ = 16;
  for (auto _ : state) {
    // Built anew in each pass, so no pass starts from the previous eye's data.
    Core::EyeAnalysisResult result;
    Core::eyeAnalysisCalculate(pn, settings, result);
    benchmark::DoNotOptimize(result.plot_data_.data());
  }
}
// The fixed count of three replaces the library's own search for an iteration count.
BENCHMARK(BM_Eye16Bits16Port10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
