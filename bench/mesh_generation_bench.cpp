// The mesher on a cross-section the RL solve remeshes at every frequency: two dielectric layers
// with two thin traces on their interface, meshed to about 50 000 triangles on one thread, and
// the refinement of a tenth of that mesh as the adaptive solvers ask for it between passes.
//   build/bench/orim_bench --benchmark_filter=MeshGenerat|MeshRefine

#include "core/mesh/mesh_generation.h"
#include "core/mesh/mesh_refinement.h"

#include <benchmark/benchmark.h>

#include <QVector>

namespace {

using Core::Mesh::DecomposedGeometry;

// Layers [0, 20] x [0, 1] (region 1) and [0, 20] x [1, 2] (region 2), traces [8, 9] and [11, 12]
// by 0.02 on the interface (regions 3 and 4).
DecomposedGeometry twoTraces() {
  DecomposedGeometry g;
  auto segment = [&](double x1, double y1, double x2, double y2, int left, int right) {
    g << 2.0 << x1 << x2 << y1 << y2 << left << right;
  };
  segment(0, 0, 20, 0, 1, 0);
  segment(20, 0, 20, 1, 1, 0);
  segment(20, 1, 20, 2, 2, 0);
  segment(20, 2, 0, 2, 2, 0);
  segment(0, 2, 0, 1, 2, 0);
  segment(0, 1, 0, 0, 1, 0);
  segment(0, 1, 8, 1, 2, 1);
  segment(8, 1, 9, 1, 3, 1);
  segment(9, 1, 11, 1, 2, 1);
  segment(11, 1, 12, 1, 4, 1);
  segment(12, 1, 20, 1, 2, 1);
  for (const double x : {8.0, 11.0}) {
    segment(x, 1.02, x, 1, 2, x < 10 ? 3 : 4);
    segment(x + 1, 1, x + 1, 1.02, 2, x < 10 ? 3 : 4);
    segment(x + 1, 1.02, x, 1.02, 2, x < 10 ? 3 : 4);
  }
  return g;
}

void BM_MeshGenerateTwoTraces(benchmark::State& state) {
  const DecomposedGeometry geometry = twoTraces();
  const double max_edge = 1.0 / double(state.range(0));
  int triangles = 0;
  for (auto _ : state) {
    QVector<double> p;
    QVector<double> e;
    QVector<qint32> t;
    Core::Mesh::generateMesh(geometry, p, e, t, max_edge);
    triangles = t.size() / 4;
    benchmark::DoNotOptimize(t.data());
  }
  state.counters["triangles"] = triangles;
  state.SetComplexityN(triangles);
}
BENCHMARK(BM_MeshGenerateTwoTraces)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_MeshRefineTenth(benchmark::State& state) {
  const DecomposedGeometry geometry = twoTraces();
  QVector<double> p;
  QVector<double> e;
  QVector<qint32> t;
  Core::Mesh::generateMesh(geometry, p, e, t, 0.05);
  QVector<qint32> list;
  for (int k = 0; k < t.size() / 4; k += 10) list << k;
  for (auto _ : state) {
    QVector<double> np;
    QVector<double> ne;
    QVector<qint32> nt;
    Core::Mesh::refineMesh(geometry, p, e, t, list, 't', 'l', np, ne, nt);
    benchmark::DoNotOptimize(nt.data());
  }
  state.counters["triangles"] = t.size() / 4;
}
BENCHMARK(BM_MeshRefineTenth)->Unit(benchmark::kMillisecond);

}  // namespace
