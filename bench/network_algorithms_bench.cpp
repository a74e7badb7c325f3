// Passivity check and cascade of 16-port networks with 10k frequency points
// (the size of the largest files users load). Wall-clock time: the loops run
// on all OpenMP threads.

#include "core/matrix_operations/parameter_matrix_ext.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <vector>

namespace {

// Random S-matrices scaled to a Frobenius norm of `scale` at every point, 10 MHz apart.
PelzoParameterMatrix makeNetwork(int ports, int points, unsigned seed, double scale) {
  return orim_test::randomNetwork(ports, points, seed, scale, 0.01);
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
BENCHMARK(passivityCheck16Port)->Unit(benchmark::kMillisecond)->UseRealTime();

void cascade16Port(benchmark::State& state) {
  const PelzoParameterMatrix a = makeNetwork(16, 10000, 2, 0.9);
  const PelzoParameterMatrix b = makeNetwork(16, 10000, 3, 0.9);
  for (auto _ : state) {
    PelzoParameterMatrixPtr c(pelzoCascadeTwoParameterMatrices(&a, &b));
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(cascade16Port)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cascade of three 16-port blocks as the script and the Network Parameters tool run it:
// stored as S (argument 0) the blocks are joined as they are; stored as Z (argument 1) each
// is joined through its S form and the result is given back as Z.
void cascadeChain16Port(benchmark::State& state) {
  std::vector<PelzoParameterMatrix> blocks;
  for (unsigned seed = 4; seed < 7; ++seed) {
    blocks.push_back(makeNetwork(16, 10000, seed, 0.9));
    if (state.range(0) == 1)
      blocks.back().convertParameterType(ParameterZ);
  }
  const std::vector<const PelzoParameterMatrix*> chain{&blocks[0], &blocks[1], &blocks[2]};
  for (auto _ : state) {
    PelzoParameterMatrix c = cascadePortNetworks(chain);
    benchmark::DoNotOptimize(c.getFirstValues().data());
  }
}
BENCHMARK(cascadeChain16Port)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void rightDeembedding16Port(benchmark::State& state) {
  const PelzoParameterMatrix f = makeNetwork(16, 10000, 2, 0.9);
  const PelzoParameterMatrix d = makeNetwork(16, 10000, 3, 0.9);
  PelzoParameterMatrixPtr t(pelzoCascadeTwoParameterMatrices(&f, &d));
  for (auto _ : state) {
    PelzoParameterMatrixPtr r(pelzoRightDeembedding(t.get(), &f));
    benchmark::DoNotOptimize(r.get());
  }
}
BENCHMARK(rightDeembedding16Port)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times resampling a copy of m onto its own number of points, shifted by half a 10 MHz step.
void interpolateOntoShiftedGrid(benchmark::State& state, const PelzoParameterMatrix& m) {
  std::vector<double> grid(m.getNumFreqs());
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = 0.005e9 + 0.01e9 * double(i);
  for (auto _ : state) {
    PelzoParameterMatrix copy = m;
    copy.interpolate(grid);
    benchmark::DoNotOptimize(copy.getFirstValues().data());
  }
}

// Delay-removed resampling of a 16-port from 10k points onto a shifted 10k grid.
void interpolate16Port(benchmark::State& state) {
  interpolateOntoShiftedGrid(state, makeNetwork(16, 10000, 4, 0.9));
}
BENCHMARK(interpolate16Port)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same for a 6-port of 1001 points: small enough that starting threads
// (or waiting for one that shares a busy core) can cost more than the work.
// Argument: OpenMP threads (0: the default of the machine).
void interpolate6Port1001(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const orim_test::ThreadCountScope scope(threads > 0 ? threads : omp_get_max_threads());
  interpolateOntoShiftedGrid(state, makeNetwork(6, 1001, 4, 0.9));
}
BENCHMARK(interpolate6Port1001)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
