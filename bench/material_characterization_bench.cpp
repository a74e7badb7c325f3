// The material characterization: one roughness fit (Df, Dk and the sphere count) over a band of
// points and the line constants of a 4-port of two test lines (both on the calling thread),
// the dual-mode search with its parallel fixed-ratio scan, and the Dk/Df entry in both modes.

#include "core/material_characterization/material_characterization_algo.h"
#include "core/material_characterization/material_characterization_numerics.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace Core::MaterialModel;

// Fits a curve made from known values: Df 0.009, Dk 3.92 and 60 for the third parameter. The start
// of 0.0095, 3.93 and 55 is off in all three, so the solver has to move each of them.
void BM_MaterialRoughnessFit(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  // The step shrinks as the points grow, which keeps the band nearly the same: 1000 points give 20
  // MHz steps up to 20.08 GHz, 4000 points 5 MHz steps up to 20.095 GHz.
  const std::vector<double> f = orim_test::linearFreqs(1e8, 20e9 / points, points);
  std::vector<double> omega(points), alpha_s(points), y(points);
  const double t = 2.0 * std::atan2(kOmega2, kOmegaRef);
  // e normalises the logarithm below: at omega equal to kOmegaRef the quotient is 1, ell is 0 and
  // spread is 1, so Dk and Df take exactly their nominal 3.92 and 0.009 there.
  const double e = std::sqrt(kOmega2) / std::sqrt(kOmegaRef) + 1.0;
  for (int i = 0; i < points; ++i) {
    omega[i] = 2.0 * f[i] * kPi;
    alpha_s[i] = 2.06e-3 * std::sqrt(f[i]) / 100.0;
    const double ell = std::log((std::sqrt(kOmega2) / std::sqrt(omega[i]) + 1.0) / e);
    const double spread = 1.0 + (0.009 / t) * ell;
    // Conductor loss scaled by the roughness factor, plus dielectric loss. Dk is multiplied by
    // spread and Df divided by it, so their product stays at 3.92 * 0.009 = 0.03528 over the whole
    // band.
    y[i] = orim_test::snowballFactor(60.0, f[i]) * alpha_s[i] +
           std::sqrt(3.92 * spread) * (omega[i] * 0.5 / kSpeedOfLight) * (0.009 / spread);
  }
  for (auto _ : state) {
    // Set inside the loop so that each iteration starts from the same guess and not from the last
    // fit.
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

// The pair is built before the loop, so the timing covers the extraction and not the synthesis of
// the lines. The two lines differ in z0 alone.
void BM_MaterialLineConstantsFourPort(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  // Start and step are equal, so the band ends at 40 GHz for each size: 2500 points are 16 MHz
  // apart, 10000 points 4 MHz.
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

namespace {

// The dual-mode search with its fixed-ratio scan (Df below 0.007 and a ratio trend rising
// faster than f): 223 bounded two-parameter fits over the band, in parallel.
void BM_MaterialPhaseRatioScan(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::vector<double> f = orim_test::linearFreqs(1e8, 2e10 / points, points);
  std::vector<double> alpha(points), alpha_c(points), beta1(points), beta2(points);
  for (int i = 0; i < points; ++i) {
    const double w = 2.0 * f[i] * kPi;
    const Core::DjordjevicSarkarPoint p = Core::djordjevicSarkarAt(3.9, 0.005, w);
    const double beta_d = std::sqrt(p.dk) * w / kSpeedOfLight;
    alpha_c[i] = 2e-5 * std::sqrt(f[i]);
    alpha[i] = alpha_c[i] + std::sqrt(p.dk) * (w * 0.5 / kSpeedOfLight) * p.df + 0.31;
    // The phase constants exceed the dielectric one by amounts whose ratio, beta1 to beta2, is 0.6
    // + 1e-13 * f^1.2. It climbs from about 0.60 at 100 MHz to about 0.83 at 20 GHz, and the
    // exponent above 1 gives the trend that calls for the scan.
    const double excess = 1e-5 * std::sqrt(f[i]);
    beta2[i] = beta_d + excess;
    beta1[i] = beta_d + (0.6 + 1e-13 * std::pow(f[i], 1.2)) * excess;
  }
  std::vector<double> dk_curve(points), df_curve(points);
  for (auto _ : state) {
    // Reset for each iteration, so no search begins with the values another one left.
    double dk = 3.9, df = 0.0;
    Core::searchDkDfByPhaseRatio(alpha, alpha_c, beta1, beta2, f, dk, df, dk_curve, df_curve, f);
    benchmark::DoNotOptimize(df);
  }
  state.SetComplexityN(points);
}
// Wall time is reported because the scan runs in parallel: the CPU time of the calling thread
// would leave out the work of the others.
BENCHMARK(BM_MaterialPhaseRatioScan)
    ->Arg(1000)
    ->Arg(2000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Shared by the single and dual runs, so that they differ in mode but not in the 20 GHz truncation
// frequency, about half the top of their 40 GHz bands.
Core::MaterialCharacterizationSettings benchSettings(Core::MaterialCharacterizationMode mode) {
  Core::MaterialCharacterizationSettings settings;
  settings.mode_ = mode;
  settings.truncationFreq_ = {20.0, FrequencyGHz};
  return settings;
}

// Single mode on the 10-inch test line, 10 MHz steps from 10 MHz.
void BM_MaterialDkDfSingleMode(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const std::vector<double> f = orim_test::linearFreqs(40e9 / points, 40e9 / points, points);
  const PelzoParameterMatrix line = orim_test::makeRlgcLine(orim_test::RlgcLineSpec(), f);
  for (auto _ : state) {
    // Settings and result are new in each iteration, so nothing written to them carries over;
    // building them is part of the measured time.
    Core::MaterialCharacterizationSettings settings =
        benchSettings(Core::MaterialCharacterizationMode::Single);
    Core::MaterialCharacterizationResult result;
    Core::materialCharacterizationCalculateDkDf(line, settings, result);
    benchmark::DoNotOptimize(result.df_);
  }
  state.SetComplexityN(points);
}
BENCHMARK(BM_MaterialDkDfSingleMode)
    ->Arg(4001)
    ->Arg(10000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Dual mode on a coupled pair of test lines (mixed mode, 4 001 points; no scan: Df 0.01).
void BM_MaterialDkDfDualMode(benchmark::State& state) {
  const std::vector<double> f = orim_test::linearFreqs(1e7, 1e7, 4001);
  orim_test::RlgcLineSpec odd;
  odd.z0 = 45.0;
  orim_test::RlgcLineSpec even;
  even.z0 = 58.0;
  even.skin_k = 1.6e-3;
  Core::PortNetwork network;
  // The network is assembled and converted to mixed mode once, ahead of the loop, which keeps that
  // cost out of the timing.
  network.setMatrix(
      orim_test::modalPair(orim_test::makeRlgcLine(odd, f), orim_test::makeRlgcLine(even, f), true),
      true);
  network.setPortOrder(Core::PortNetwork::PortOrderOddEven);
  network.convertMatrixToDifferentialWithDefaultMapping(false);
  for (auto _ : state) {
    Core::MaterialCharacterizationSettings settings =
        benchSettings(Core::MaterialCharacterizationMode::Dual);
    Core::MaterialCharacterizationResult result;
    Core::materialCharacterizationCalculateDkDf(network.getMatrix(), settings, result);
    benchmark::DoNotOptimize(result.df_);
  }
}
BENCHMARK(BM_MaterialDkDfDualMode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
