// The fixture de-embedding numerics: the branch-following square root over a
// sweep of 10 000 points, as every fixture extraction runs it per point in
// several places, and the characterisation of 2x-thru standards.

#include "core/sfd/fixture_characterization.h"
#include "core/sfd/fixture_matrix_operations.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_error_bounds.h"
#include "testing/fixture_example_networks.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

using Complex = std::complex<double>;

// n x n matrices along a sweep: a delay phase on a coupled block, so the root
// has to follow the branch.
std::vector<Complex> sweepMatrices(int n, int points) {
  std::vector<Complex> a(static_cast<size_t>(n) * n * points);
  for (int p = 0; p < points; ++p) {
    const Complex phase = std::polar(0.9, -2e-3 * p);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        a[(static_cast<size_t>(p) * n + r) * n + c] = r == c ? phase : 0.1 * phase * (1.0 + r);
  }
  return a;
}

void BM_FixtureSquareRootSweep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int points = 10000;
  const std::vector<Complex> a = sweepMatrices(n, points);
  std::vector<Complex> out(a.size());
  const size_t nn = static_cast<size_t>(n) * n;
  for (auto _ : state) {
    for (int p = 0; p < points; ++p) {
      const Complex* reference = p == 0 ? a.data() : out.data() + (p - 1) * nn;
      Core::complexMatrixSquareRoot(n, a.data() + p * nn, reference, out.data() + p * nn, p == 0);
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FixtureSquareRootSweep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A 2x-thru of two lossy mismatched 150 ps halves on `points` points up to `top_hz`.
PelzoParameterMatrix lossyTwoXThru(int points, double top_hz) {
  orim_test::LineSpec line;
  line.impedance = 55.0;
  line.delay_s = 150e-12;
  line.loss_sqrt = 1e-6;
  line.loss_linear = 2e-12;
  const double step = top_hz / points;
  return orim_test::makeTwoXThru(
      orim_test::makeLine(line, orim_test::linearFreqs(step, step, points)));
}

Core::FixtureCharacterizationSettings extractionSettings() {
  Core::FixtureCharacterizationSettings settings;
  settings.ideal_line_ = false;
  settings.reflection_run_ = false;
  settings.estimate_impedance_ = true;
  return settings;
}

// Both modes of a 4-port 2x-thru of 10 000 points up to 40 GHz.
void BM_FixtureCharacterizationFourPort(benchmark::State& state) {
  const PelzoParameterMatrix thru = lossyTwoXThru(10000, 40e9);
  const PelzoParameterMatrix standard = orim_test::uncoupledPair(thru, thru, true);
  for (auto _ : state) {
    Core::FixtureCharacterizationResult result;
    Core::calculateFixtureCharacterization(standard, extractionSettings(), result, 0, true);
    benchmark::DoNotOptimize(result.left_fixture_.getFirstValues().data());
  }
}
BENCHMARK(BM_FixtureCharacterizationFourPort)->Unit(benchmark::kMillisecond);

// 1001 points up to 10 GHz, extended to about 250 GHz.
void BM_FixtureCharacterizationExtended(benchmark::State& state) {
  const PelzoParameterMatrix thru = lossyTwoXThru(1001, 10e9);
  for (auto _ : state) {
    Core::FixtureCharacterizationResult result;
    Core::calculateFixtureCharacterization(thru, extractionSettings(), result, 0, true);
    benchmark::DoNotOptimize(result.left_fixture_.getFirstValues().data());
  }
}
BENCHMARK(BM_FixtureCharacterizationExtended)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// sfdCalculate with a 4-port total and a 4-port 2x-thru at 10 000 points, without and with
// the modal auto-correction.
void BM_SfdCalculateFourPort(benchmark::State& state) {
  orim_test::LineSpec half_line;
  half_line.impedance = 55.0;
  half_line.delay_s = 150e-12;
  half_line.loss_sqrt = 1e-6;
  orim_test::LineSpec device_line = half_line;
  device_line.impedance = 45.0;
  device_line.delay_s = 300e-12;
  const std::vector<double> freqs = orim_test::linearFreqs(4e6, 4e6, 10000);
  const PelzoParameterMatrix half = orim_test::makeLine(half_line, freqs);
  const PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
  const PelzoParameterMatrix total = orim_test::cascade(
      orim_test::cascade(half, orim_test::makeLine(device_line, freqs)), orim_test::reversed(half));
  auto network = [](const PelzoParameterMatrix& m) {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(m, true);
    pn->setPortOrder(1);
    return pn;
  };
  const PortNetworkPtr thru4 = network(orim_test::uncoupledPair(thru, thru, false));
  const PortNetworkPtr total4 = network(orim_test::uncoupledPair(total, total, false));
  for (auto _ : state) {
    PortNetworkPtr result(new Core::PortNetwork());
    Core::sfdCalculate(thru4, total4, result, PortNetworkPtr(new Core::PortNetwork()),
                       PortNetworkPtr(new Core::PortNetwork()), false, state.range(0) != 0, 0);
    benchmark::DoNotOptimize(result->getMatrix().getFirstValues().data());
  }
}
BENCHMARK(BM_SfdCalculateFourPort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

namespace {

// The error bounds of a prepared de-embedding: the halves of a lossy 55 ohm
// 2x-thru around a 45 ohm line, a 1 % reflection error, on `threads` threads.
struct BoundCase {
  PelzoParameterMatrix total;
  Core::SmartFixtureDeembeddingSettings settings;
  PortNetworkPtr result;
};

BoundCase boundCase(int points, bool four_port) {
  const double step = 40e9 / points;
  const orim_test::FixtureExample n =
      orim_test::makeFixtureExample(orim_test::linearFreqs(step, step, points), 1e-6, 0.0, false);
  PelzoParameterMatrix half = n.half;
  PelzoParameterMatrix total = n.total;
  if (four_port) {
    half = orim_test::uncoupledPair(half, half, false);
    total = orim_test::uncoupledPair(total, total, false);
  }
  BoundCase c;
  c.total = total;
  for (int i = 0; i < 2; ++i) {
    Core::SmartFixture fixture;
    PortNetworkPtr block(new Core::PortNetwork());
    block->setMatrix(half, true);
    fixture.setBlock(block);
    c.settings.fixtures_.append(fixture);
  }
  c.settings.port_infos_ = {{0, 0, false}, {1, 1, true}};
  c.settings.sequential_port_order_ = true;
  Core::sfdDeembed(c.total, c.settings, c.result);
  return c;
}

// One source on a 2-port at 10 000 points: 18 de-embeddings.
void BM_SfdErrorBoundsSingleEnded(benchmark::State& state) {
  const BoundCase c = boundCase(10000, false);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<double> upper, lower;
    Core::sfdSingleEndedErrorBounds(c.total, c.settings, c.result, {0}, 0.01, 0.0, 0.0, 0.0, upper,
                                    lower);
    benchmark::DoNotOptimize(upper.data());
  }
  omp_set_num_threads(threads);
}
BENCHMARK(BM_SfdErrorBoundsSingleEnded)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two modal sources on a 4-port at 2 001 points: 900 de-embeddings.
void BM_SfdErrorBoundsModalTwoSources(benchmark::State& state) {
  const BoundCase c = boundCase(2001, true);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<double> upper, lower;
    Core::sfdModalErrorBounds(c.total, c.settings, c.result, {0, 1}, 0.01, 0.0, 0.0, 0.0, upper,
                              lower);
    benchmark::DoNotOptimize(upper.data());
  }
  omp_set_num_threads(threads);
}
BENCHMARK(BM_SfdErrorBoundsModalTwoSources)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
