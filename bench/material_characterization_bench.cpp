// The numeric steps of the material characterization: one roughness fit (Df, Dk and the sphere
// count) over a band of points, and the line constants of a 4-port of two test lines with
// their moving averages. Both on the calling thread.

#include "core/material_characterization/material_characterization_numerics.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace Core::MaterialModel;

void BM_MaterialRoughnessFit(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::vector<double> f = orim_test::linearFreqs(1e8, 20e9 / points, points);
  std::vector<double> omega(points), alpha_s(points), y(points);
  const double t = 2.0 * std::atan2(kOmega2, kOmegaRef);
  const double e = std::sqrt(kOmega2) / std::sqrt(kOmegaRef) + 1.0;
  for (int i = 0; i < points; ++i) {
    omega[i] = 2.0 * f[i] * kPi;
    alpha_s[i] = 2.06e-3 * std::sqrt(f[i]) / 100.0;
    const double ell = std::log((std::sqrt(kOmega2) / std::sqrt(omega[i]) + 1.0) / e);
    const double spread = 1.0 + (0.009 / t) * ell;
    y[i] = orim_test::snowballFactor(60.0, f[i]) * alpha_s[i] +
           std::sqrt(3.92 * spread) * (omega[i] * 0.5 / kSpeedOfLight) * (0.009 / spread);
  }
  for (auto _ : state) {
    std::vector<double> x = {0.0095, 3.93, 55.0};
    Core::NonlinearFitting_DkDf_N(omega, y, y, alpha_s, 3, 0.1, 1e-12,
                                  {1e-10, 1e-16, 1e-10, 1e-10, 1e-10, 1e-16}, x,
                                  {0.0099, 3.96, 65.0}, {0.0085, 3.92, 45.0});
    benchmark::DoNotOptimize(x.data());
  }
  state.SetComplexityN(points);
}
BENCHMARK(BM_MaterialRoughnessFit)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond);

void BM_MaterialLineConstantsFourPort(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::vector<double> f = orim_test::linearFreqs(40e9 / points, 40e9 / points, points);
  orim_test::RlgcLineSpec even;
  even.z0 = 60.0;
  const PelzoParameterMatrix pair =
      orim_test::uncoupledPair(orim_test::makeRlgcLine(orim_test::RlgcLineSpec(), f),
                               orim_test::makeRlgcLine(even, f), true);
  std::vector<double> a12(points), b12(points), a34(points), b34(points), ac(points);
  for (auto _ : state) {
    Core::extractLineConstantsFourPort(pair, 0.254, a12, b12, a34, b34, ac);
    benchmark::DoNotOptimize(ac.data());
  }
  state.SetComplexityN(points);
}
BENCHMARK(BM_MaterialLineConstantsFourPort)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond);

}  // namespace
