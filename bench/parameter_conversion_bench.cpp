// S to Z conversion of a 16-port with 10k frequency points (the size of the
// largest files users load), all cores and one core.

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

}  // namespace

// Argument: OpenMP threads (0: the default of the machine).
BENCHMARK(convertSToZ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
