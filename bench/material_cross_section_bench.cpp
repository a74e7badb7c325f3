// The built-in cross-section model of the material characterization line: the smooth model of
// the default pair (10 mil traces 10 mil apart, 2 mil thick, 6 and 4 mil to the planes,
// Dk 3.9, Df 0.01) to 20 GHz on 8 threads (and on 1), about 67 sweep points of a GC and an RL solve
// each on a mesh that keeps its refinement, then the 6401-point grid by interpolation (target:
// under 60 s). The top frequency changes the sweep points (20 per decade), not the grid: the cost
// should follow the sweep points, 10 GHz giving about 61 and 40 GHz about 73.
//   build/bench/orim_bench --benchmark_filter=MaterialCrossSection

#include "core/material_characterization/material_characterization_cross_section.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_MaterialCrossSectionSmoothPair(benchmark::State& state) {
  orim_test::ThreadCountScope threads(int(state.range(1)));
  Core::MaterialCharacterizationSettings settings;
  settings.truncationFreq_ = FrequencyValue{double(state.range(0)), FrequencyGHz};
  int sweep_points = 0;
  for (auto _ : state) {
    Core::MaterialCharacterizationResult result;
    result.dk_ = 3.9;
    result.df_ = 0.01;
    const PortNetworkPtr smooth =
        Core::calculateMaterialCharacterizationCrossSection(settings, result, true);
    benchmark::DoNotOptimize(smooth->getMatrix().getNumFreqs());
    sweep_points =
        Core::materialCharacterizationCrossSectionInput(settings, result, true).frequencyCount();
  }
  state.counters["sweep_points"] = sweep_points;
}
BENCHMARK(BM_MaterialCrossSectionSmoothPair)
    ->ArgNames({"top_ghz", "threads"})
    ->Args({20, 8})
    ->Args({20, 1})
    ->Args({10, 8})
    ->Args({40, 8})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The resampling alone: the 67 solved points of a pair onto the 6401-point grid.
void BM_MaterialCrossSectionResample(benchmark::State& state) {
  Core::Mesh::RlgcData data;
  data.portCount = 4;
  for (int k = 0; k < 67; ++k) {
    const double f = 1e7 * std::pow(2000.0, k / 66.0);
    data.freq.append(f);
    data.rl.append(Core::Mesh::RlgcData::Matrix{{{3e-7, f * 1e-9}, {1e-7, f * 1e-10}},
                                                {{1e-7, f * 1e-10}, {3e-7, f * 1e-9}}});
    data.gc.append(Core::Mesh::RlgcData::Matrix{{{1e-10, f * 1e-13}, {-2e-11, 0}},
                                                {{-2e-11, 0}, {1e-10, f * 1e-13}}});
  }
  for (auto _ : state) {
    const Core::Mesh::RlgcData grid = Core::resampleMaterialCharacterizationRlgc(data, 2e10);
    benchmark::DoNotOptimize(grid.rl.constData());
  }
}
BENCHMARK(BM_MaterialCrossSectionResample)->Unit(benchmark::kMillisecond);

}  // namespace
