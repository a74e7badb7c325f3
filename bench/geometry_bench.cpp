// Remeshing the RL solver's stripline: two copper traces between copper planes with skin-depth
// layers at 10 GHz, as the sweep driver meshes it once per sweep combination (and, for the
// external-inductance geometry, once per frequency). One thread.
//   build/bench/orim_bench --benchmark_filter=GeometryRemesh

#include "core/mesh/stripline.h"
#include "testing/cross_sections.h"

#include <benchmark/benchmark.h>

#include <omp.h>

namespace {

Core::Mesh::Stripline rlStripline() {
  Core::Mesh::Stripline s = cross_section_test::striplinePair();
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
