// A material run's field-solver sweep of a 5 mil stripline in εr = 3.5 between copper planes,
// through the sweep driver: per frequency (log spaced, 10 MHz to 50 GHz, about `frequencies`
// points) the adaptive GC loop at 0.1 % and the adaptive RL loop at 1 % with the meshed copper
// trace, each from the first mesh (meshes not kept), no field outputs, on `threads` threads. The
// frequencies are independent, so the cost should grow linearly with their number and fall with
// the threads.
//   build/bench/orim_bench --benchmark_filter=RlStriplineSweep

#include "core/mesh/solver_input.h"
#include "core/mesh/stripline.h"
#include "testing/cross_sections.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_RlStriplineSweep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  orim_test::ThreadCountScope threads(static_cast<int>(state.range(1)));
  int largest_mesh = 0;
  int frequencies = 0;
  for (auto _ : state) {
    Core::Mesh::SolverInput input;
    input.gc_geometry_ = cross_section_test::copperStripline(0).clone();
    input.rl_geometry_ = cross_section_test::copperStripline(2).clone();
    input.gc_enabled_ = input.rl_enabled_ = true;
    input.custom_mesh_settings_ = input.adaptive_refinement_ = true;
    input.gc_iteration_limit_ = input.rl_iteration_limit_ = 20;
    input.gc_tolerance_ = 0.1;
    input.rl_tolerance_ = 1.0;
    input.gc_keep_mesh_ = input.rl_keep_mesh_ = false;
    input.field_output_disabled_ = true;
    input.freq_sweep_type_ = 1;
    input.freq_start_ = 1e7;
    input.freq_stop_ = 5e10;
    input.freq_points_per_decade_ = int(std::lround((count - 1) / std::log10(5000.0)));
    input.freq_unit_ = FrequencyHz;
    input.solveFreqInit(true);
    QVector<Core::Mesh::SolverOutputFrequency> records;
    input.solveSweep(records);
    frequencies = records.size();
    benchmark::DoNotOptimize(records.last().rl.packedFirst.constData());
    largest_mesh = input.rl_geometry_->triangles.size();
  }
  state.counters["rl_mesh"] = largest_mesh;
  state.counters["frequencies"] = frequencies;
}
BENCHMARK(BM_RlStriplineSweep)
    ->ArgNames({"", "threads"})
    ->Args({25, 1})
    ->Args({25, 8})
    ->Args({50, 1})
    ->Args({50, 8})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
