// S to Z conversion of a 16-port with 10k frequency points (the size of the
// largest files users load), and the 2-port S to ABCD and S to T conversions
// of 10k points, each on all cores and on one core.

#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <vector>

namespace {

// A passive network (largest singular value below 0.9), 10 MHz apart.
PelzoParameterMatrix makePassive(int ports, int points) {
  return orim_test::randomNetwork(ports, points, 1, 0.9, 0.01);
}

void convertSToZ(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  // 0 keeps the count the pool has.
  const orim_test::ThreadCountScope scope(threads > 0 ? threads : omp_get_max_threads());
  const PelzoParameterMatrix s = makePassive(16, 10000);
  for (auto _ : state) {
    PelzoParameterMatrixPtr z(pelzoSParameterMatrixToZ(&s));
    benchmark::DoNotOptimize(z.get());
  }
  state.SetItemsProcessed(state.iterations() * 10000);  // frequency points
}

// A 2-port conversion of 10k points: small work per point, where starting
// threads must not cost more than the conversion.
template <PelzoParameterMatrix* (*Convert)(const PelzoParameterMatrix*)>
void convertTwoPort(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const orim_test::ThreadCountScope scope(threads > 0 ? threads : omp_get_max_threads());
  const PelzoParameterMatrix s = makePassive(2, 10000);
  for (auto _ : state) {
    PelzoParameterMatrixPtr converted(Convert(&s));
    benchmark::DoNotOptimize(converted.get());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

PelzoParameterMatrix* sToAbcd50(const PelzoParameterMatrix* s) {
  return pelzoSParameterMatrixToABCD(s, 50.0);
}

}  // namespace

// Argument: OpenMP threads (0: the default of the machine).
BENCHMARK(convertSToZ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(convertTwoPort, sToAbcd50)
    ->Name("convertSToAbcd2Port")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(convertTwoPort, pelzoSParameterMatrixToT)
    ->Name("convertSToT2Port")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
