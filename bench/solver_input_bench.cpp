// The sweep driver of the field solvers on the material characterisation's stripline (w = 10 mil,
// t = 0.1 mil, centred between copper planes 20 mil apart in εr = 4, planes 100 mil wide).
//
// The driver's own work per index, without the solvers: the 299-row region table of a standard
// geometry, an index that only sets the sweep values and publishes progress, and the copy of a
// cached Lext result with its field output into an index's record (target: under 1 ms each):
//   build/bench/orim_bench --benchmark_filter=SolverInputOverhead
// The whole drive of the material characterisation (GC 20 passes at 0.1 %, RL 10 passes at 1 %,
// no field output, log sweep from 10 MHz to 20 GHz): 67 points, each a GC and an RL run on a mesh
// that keeps its refinement, on 8 threads (target: under 60 s) and, for the pair, on 1. The cost
// should grow with points × combinations × passes: 10 and 20 points per decade of the single trace,
// one and two pitches of a pair (20 and 25 mil).
//   build/bench/orim_bench --benchmark_filter=SolverInputStriplineDrive

#include "core/mesh/solver_input.h"
#include "core/mesh/stripline.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Core::Mesh;

LengthValue mil(double value) {
  return {value, LengthMil};
}

QSharedPointer<Stripline> stripline(int traces) {
  QSharedPointer<Stripline> s(new Stripline);
  s->n = traces;
  s->w = mil(10);
  s->t = mil(0.1);
  s->h1 = mil(10.05);
  s->h2 = mil(9.95);
  s->d = mil(traces == 1 ? 50 : 30);
  s->dl = mil(20);
  s->PW = mil(100);
  s->planeThickness = mil(1);
  s->teta = 90;
  s->conductorMaterial.type = PelzoMaterial::Metal;
  s->conductorMaterial.sigma = 5.8e7;
  s->planeMaterial = s->conductorMaterial;
  s->dielectricMaterial.epsilon.value = 4.0;
  s->coreMaterial.epsilon.value = 4.0;
  return s;
}

void BM_SolverInputOverheadRegionTable(benchmark::State& state) {
  const QSharedPointer<Stripline> s = stripline(1);
  s->remesh();
  QVector<double> table;
  QVector<qint32> kinds;
  for (auto _ : state) {
    SolverInput::buildRegionTable(*s, s.data(), nullptr, table, kinds,
                                  FrequencyValue{1, FrequencyGHz});
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_SolverInputOverheadRegionTable)->Unit(benchmark::kMicrosecond);

// Geometries present, no solver on: each index sets the three sweep values and reports progress.
void BM_SolverInputOverheadStep(benchmark::State& state) {
  SolverInput input;
  input.gc_geometry_ = stripline(1);
  input.rl_geometry_ = stripline(1);
  input.gc_geometry_->triangles.append(MeshTriangle{0, 1, 2, 100});
  input.rl_geometry_->triangles.append(MeshTriangle{0, 1, 2, 100});
  input.freq_start_ = 1;
  input.freq_stop_ = 10000;
  input.freq_step_ = 1;
  input.solveFreqInit(true);
  int index = 0;
  for (auto _ : state) {
    SolverOutputFrequency record;
    input.solveSweepStep(index, record);
    index = (index + 1) % 10000;
  }
}
BENCHMARK(BM_SolverInputOverheadStep)->Unit(benchmark::kMicrosecond);

// Lext on with field output: the first index solves, every later one copies the cached result.
void BM_SolverInputOverheadCachedLext(benchmark::State& state) {
  SolverInput input;
  input.lext_geometry_ = stripline(2);
  input.lext_enabled_ = true;
  input.freq_start_ = 1;
  input.freq_stop_ = 10;
  input.freq_step_ = 1;
  input.freq_unit_ = FrequencyGHz;
  input.solveFreqInit(true);
  SolverOutputFrequency first;
  input.solveSweepStep(0, first);
  for (auto _ : state) {
    SolverOutputData record;
    input.solveLext(record, FrequencyValue{2, FrequencyGHz});
    benchmark::DoNotOptimize(record.matrix.data());
  }
  state.counters["triangles"] = first.lext.geometry.triangles.size();
}
BENCHMARK(BM_SolverInputOverheadCachedLext)->Unit(benchmark::kMicrosecond);

void BM_SolverInputStriplineDrive(benchmark::State& state) {
  const int per_decade = int(state.range(0));
  const int pitches = int(state.range(1));
  const int traces = int(state.range(2));
  orim_test::ThreadCountScope threads(int(state.range(3)));
  int points = 0;
  int largest_rl_mesh = 0;
  for (auto _ : state) {
    SolverInput input;
    const QSharedPointer<Stripline> s = stripline(traces);
    s->sweepTraceSpace = {pitches > 1, mil(5), mil(20 + 5 * (pitches - 1))};
    input.gc_geometry_ = s->clone();
    input.rl_geometry_ = s->clone();
    input.custom_mesh_settings_ = input.adaptive_refinement_ = true;
    input.gc_iteration_limit_ = 20;
    input.gc_tolerance_ = 0.1;
    input.rl_iteration_limit_ = 10;
    input.rl_tolerance_ = 1.0;
    input.gc_enabled_ = input.rl_enabled_ = true;
    input.field_output_disabled_ = true;
    input.freq_sweep_type_ = 1;
    input.freq_start_ = 1e7;
    input.freq_stop_ = 2e10;
    input.freq_points_per_decade_ = per_decade;
    input.freq_unit_ = FrequencyHz;
    input.solveFreqInit(true);
    points = input.frequencyCount() * input.sweep_combinations_.size();
    QVector<SolverOutputFrequency> records;
    input.solveSweep(records);
    benchmark::DoNotOptimize(records.last().rl.matrix.data());
    largest_rl_mesh = input.rl_geometry_->triangles.size();
    input.reportCompletion();
  }
  state.counters["indices"] = points;
  state.counters["final_rl_triangles"] = largest_rl_mesh;
}
BENCHMARK(BM_SolverInputStriplineDrive)
    ->ArgNames({"per_decade", "pitches", "traces", "threads"})
    ->Args({20, 1, 1, 8})
    ->Args({10, 1, 1, 8})
    ->Args({20, 1, 2, 8})
    ->Args({20, 2, 2, 8})
    ->Args({20, 2, 2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
