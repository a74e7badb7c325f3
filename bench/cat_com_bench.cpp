// COM building blocks on one core: the impulse response of a 5 000-point channel at the
// default 12.890625 GBd and 32 samples per UI (N = 41 250), and the interference
// distribution of 300 samples on 1e-5 V bins; and the NEXT/FEXT envelope check.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "core/cat/cat_com_algo.h"
#include "core/cat/cat_com_calculation.h"
#include "core/cat/cat_next_fext.h"
#include "testing/synthetic_networks.h"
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

namespace {

// The mode-0 NEXT/FEXT check of a THRU with 6 NEXT and 6 FEXT aggressors at 5 000 points (the
// tool reruns it on every selection), with the values stored as real/imaginary parts (0) and as
// dB and angle (1, as many Touchstone files hold them).
PortNetworkPtr benchNetwork(double level, DataFormat format = FormatReIm) {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(1e6, 2e6, 5000),
                                           [level](int r, int c, double f) {
                                             const double delay = r == c ? 0.1e-9 : 1e-9;
                                             return level * (r == c ? 0.1 : 1.0) /
                                                    (1.0 + f / 20e9) *
                                                    std::polar(1.0, -2 * kPi * f * delay);
                                           }),
                     true);
  PelzoParameterMatrix matrix = network->getMatrix();
  matrix.convertDataFormat(format);
  network->setMatrix(std::move(matrix), true);
  return network;
}

void BM_CatNextFextCheck(benchmark::State& state) {
  const orim_test::ThreadCountScope scope(1);
  Core::CatPortNetworkSystem system;
  const DataFormat format = state.range(0) == 0 ? FormatReIm : FormatDbAngle;
  system.thru_pn = benchNetwork(0.9, format);
  for (int i = 0; i < 6; ++i) {
    system.next_pns.append(benchNetwork(0.01 * (i + 1), format));
    system.fext_pns.append(benchNetwork(0.02 * (i + 1), format));
  }
  const Core::CatNextFextModeAlgorithmPtr algorithm = Core::catCreateNextFextModeAlgorithm(0);
  const Core::CatNextFextModeSettings settings = algorithm->getDefaultSettings();
  for (auto _ : state) {
    Core::CatNextFextResult result = algorithm->check(system, settings);
    benchmark::DoNotOptimize(result.modes.size());
  }
}
BENCHMARK(BM_CatNextFextCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One of the conversions the check makes: an odd/even 4-port of 5 000 points to mixed mode with
// the default mapping, through the step-by-step calls (0) and the one-call conversion (1).
void BM_DefaultDifferentialConversion(benchmark::State& state) {
  const orim_test::ThreadCountScope scope(1);
  const PortNetworkPtr source = benchNetwork(0.9);
  source->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  for (auto _ : state) {
    PortNetworkPtr network = source->clone();
    if (state.range(0) == 0) {
      network->convertMatrixToSingleEnded();
      network->convertPortOrderToSequential();
      PelzoParameterMatrix copy = network->getMatrix();
      copy.convertPortDefinitionType(PortDefinitionHybrid, orim_test::allPairsMixedModeMappings(4));
      network->setMatrix(std::move(copy), true);
    } else {
      network->convertMatrixToDifferentialWithDefaultMapping(true);
    }
    benchmark::DoNotOptimize(network->getMatrix().getFirstValues().data());
  }
}
BENCHMARK(BM_DefaultDifferentialConversion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// COM of a THRU with 4 NEXT and 4 FEXT aggressors at 5 000 points (10 MHz .. 50 GHz), default
// table, on all cores.
PortNetworkPtr comNetwork(double level_db, double delay, bool thru, int points = 5000) {
  PelzoParameterMatrix mixed = orim_test::makeMatrix(
      4, orim_test::linearFreqs(10e6, 10e6, points), [=](int r, int c, double f) {
        const double x = f / 1e9;
        const std::complex<double> h =
            thru
                ? std::exp(-(0.3 * std::sqrt(x) + 0.05 * x)) * std::polar(1.0, -2 * kPi * f * delay)
                : std::pow(10.0, level_db / 20) / std::complex<double>(1.0, f / 20e9) *
                      std::polar(1.0, -2 * kPi * f * delay);
        if ((r == 1 && c == 0) || (r == 0 && c == 1))
          return h;
        return std::complex<double>(r == c ? 0.02 : 0.0, 0.0);
      });
  mixed.setRefImpedance(ImpedanceValue(50.0, Ohm));
  mixed.setPortDefinitionType(PortDefinitionHybrid);
  mixed.setPortDefinitionMappings(orim_test::allPairsMixedModeMappings(4));
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(mixed), true);
  network->setPortOrder(Core::PortNetwork::PortOrderSequential);
  network->convertMatrixToSingleEnded();
  PelzoParameterMatrix file = network->getMatrix();
  file.reorderPorts({1, 3, 2, 4});
  network->setMatrix(std::move(file), true);
  return network;
}

void BM_CatComCalculation(benchmark::State& state) {
  const orim_test::ThreadCountScope scope(int(state.range(0)));
  Core::CatPortNetworkSystem system;
  system.thru_pn = comNetwork(0, 1e-9, true);
  for (int i = 0; i < 4; ++i) {
    system.next_pns.append(comNetwork(-30 - 2 * i, 0.2e-9, false));
    system.fext_pns.append(comNetwork(-35 - 2 * i, 1.1e-9, false));
  }
  const Core::CatComSettings settings;
  for (auto _ : state) {
    Core::CatComResult result;
    Core::catComCalculateResult(system, settings, result);
    benchmark::DoNotOptimize(result.com_db_);
  }
}
BENCHMARK(BM_CatComCalculation)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// Growth of the COM calculation with the aggressor count (0, 2, 8, 16, half NEXT, half FEXT)
// and with the point count (2 500, 5 000, 10 000 at a 10 MHz step), and the largest equaliser
// search (13 g_DC x 10 c(-1) x 20 c(1) pairs), on all cores.
void BM_CatComGrowth(benchmark::State& state) {
  const int aggressors = int(state.range(0));
  const int points = int(state.range(1));
  Core::CatPortNetworkSystem system;
  system.thru_pn = comNetwork(0, 1e-9, true, points);
  for (int i = 0; i < aggressors / 2; ++i) {
    system.next_pns.append(comNetwork(-30 - i, 0.2e-9, false, points));
    system.fext_pns.append(comNetwork(-35 - i, 1.1e-9, false, points));
  }
  Core::CatComSettings settings;
  if (state.range(2) != 0) {
    settings.setParameterValueString("g_DC", "[-12:1:0]");
    settings.setParameterValueString("c(-1)", "[-0.18:0.02:0]");
    settings.setParameterValueString("c(1)", "[-0.38:0.02:0]");
    settings.setParameterValueString("c(0)", "0");
  }
  for (auto _ : state) {
    Core::CatComResult result;
    Core::catComCalculateResult(system, settings, result);
    benchmark::DoNotOptimize(result.com_db_);
  }
}
BENCHMARK(BM_CatComGrowth)
    ->Args({0, 5000, 0})
    ->Args({2, 5000, 0})
    ->Args({8, 5000, 0})
    ->Args({16, 5000, 0})
    ->Args({8, 2500, 0})
    ->Args({8, 10000, 0})
    ->Args({0, 5000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
