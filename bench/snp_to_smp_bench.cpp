// The sixteen-port assembly of sixteen 4-port inputs of 10 000 points (Asymmetric).

#include "core/snp_to_smp/snp_to_smp.h"
#include "core/snp_to_smp/snp_to_smp_algo.h"
#include "testing/snp_to_smp/snp_to_smp_networks.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>

namespace {

// Cuts one known sixteen-port matrix into its 4-port pieces once, outside the timed loop, then
// times their reassembly on a single thread with the same settings in every pass.
void BM_SnpToSmpAssembly(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const PelzoParameterMatrix k = orim_test::knownSixteenPort(SnpToSmp::Asymmetric, 10000);
  Core::SnpToSmpSettings settings;
  settings.setMethod(SnpToSmp::Asymmetric);
  settings.setInput12x4Pns(orim_test::sixteenPortPieces(k, SnpToSmp::Asymmetric));
  for (auto _ : state) {
    // Declared inside the loop, so no pass reuses an earlier result and each pays for building and
    // freeing its own.
    Core::SnpToSmpResult result;
    Core::snpToSmpCalculate(settings, &result);
    benchmark::DoNotOptimize(result.getOutput16().data());
  }
}
BENCHMARK(BM_SnpToSmpAssembly)->Unit(benchmark::kMillisecond);

}  // namespace
