// A material run's field-solver sweep of a 5 mil stripline in εr = 3.5 between copper planes:
// per frequency (log spaced, 10 MHz to 50 GHz) the adaptive GC loop at 0.1 % and the adaptive RL
// loop at 1 % with the meshed copper trace, no field outputs. The cost should grow linearly
// with the number of frequencies.
//   build/bench/orim_bench --benchmark_filter=RlStriplineSweep

#include "core/mesh/gc_solver.h"
#include "core/mesh/rl_solver.h"
#include "testing/cross_sections.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_RlStriplineSweep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const cross_section_test::CrossSection rl =
      cross_section_test::fromGeometry(cross_section_test::copperStripline(2), 1e9);
  const cross_section_test::CrossSection gc =
      cross_section_test::fromGeometry(cross_section_test::copperStripline(0), 1e9);
  int largest_mesh = 0;
  for (auto _ : state) {
    for (int k = 0; k < count; ++k) {
      const double f = 1e7 * std::pow(5000.0, k / (count - 1.0));
      QVector<double> u, ex, ey, points, edges, c, g;
      QVector<qint32> triangles, selected;
      Core::Mesh::GcSolver gc_solver;
      gc_solver.gcSolveAdaptive(gc.lengthFactor, gc.segments, gc.points, gc.edges, gc.triangles,
                                gc.regionTable, gc.segmentKinds(), 1e-3, f, u, ex, ey, triangles,
                                edges, points, c, g, 20, true, selected, true, 0.0);
      QVector<double> bx, by, jz, r, l;
      QVector<qint32> marked;
      Core::Mesh::RlSolver rl_solver;
      rl_solver.rlSolveAdaptive(rl.lengthFactor, rl.segments, rl.points, rl.edges, rl.triangles,
                                rl.regionTable, rl.segmentKinds(), 1e-2, f, points, edges,
                                triangles, marked, r, l, u, bx, by, jz, 20, true, 0.0, true, {});
      largest_mesh = std::max(largest_mesh, Core::Mesh::triangleCount(triangles));
      benchmark::DoNotOptimize(l);
    }
  }
  state.counters["largest_rl_mesh"] = largest_mesh;
  state.counters["frequencies"] = count;
}
BENCHMARK(BM_RlStriplineSweep)
    ->Arg(25)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
