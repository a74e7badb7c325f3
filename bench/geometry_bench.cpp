// Remeshing the RL solver's stripline: two copper traces between copper planes with skin-depth
// layers at 10 GHz, as the sweep driver meshes it once per sweep combination (and, for the
// external-inductance geometry, once per frequency). One thread.
//   build/bench/orim_bench --benchmark_filter=GeometryRemesh

#include "core/mesh/stripline.h"

#include <benchmark/benchmark.h>

#include <omp.h>

namespace {

Core::Mesh::Stripline rlStripline() {
  Core::Mesh::Stripline s;
  const auto mil = [](double v) { return LengthValue{v, LengthMil}; };
  s.n = 2;
  s.w = mil(5);
  s.t = mil(1.4);
  s.h1 = mil(10);
  s.h2 = mil(10);
  s.d = mil(20);
  s.dl = mil(15);
  s.PW = mil(55);
  s.planeThickness = mil(1);
  s.teta = 90;
  s.solverKind = 2;
  s.enhancedMesh = true;
  s.referenceLength = s.t;
  for (PelzoMaterial* m : {&s.conductorMaterial, &s.planeMaterial}) {
    m->type = PelzoMaterial::Metal;
    m->sigma = 5.8e7;
  }
  return s;
}

void BM_GeometryRemeshStripline(benchmark::State& state) {
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  Core::Mesh::Stripline s = rlStripline();
  for (auto _ : state) {
    s.remesh();
    benchmark::DoNotOptimize(s.triangles.data());
  }
  state.counters["triangles"] = s.triangles.size();
  omp_set_num_threads(threads);
}
BENCHMARK(BM_GeometryRemeshStripline)->Unit(benchmark::kMillisecond);

}  // namespace
