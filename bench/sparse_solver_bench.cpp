// The sparse direct solver of the field solvers on the pass matrices of a stripline (strip
// w = 3(b − t), t = 0.065 b, between planes b = 20 mil apart, 6 b of dielectric beside it) at
// about 5 000, 20 000 and 80 000 nodes: the capacitance pass (complex permittivity, conductor and
// planes pinned by 1e20) and the resistance-inductance pass (reluctivity stiffness with the
// complex eddy-current term jωμ0σ on the meshed strip, planes pinned). Each run times the
// analysis, the factorisation and solves of 1, 2 and 4 right-hand sides on 1 or 8 threads and
// reports the factor memory and the worst residual on the rows without a penalty. UMFPACK is the
// layer the program uses; MUMPS is timed beside it where libmumps-seq-dev is installed.
//   build/bench/orim_bench --benchmark_filter=SparseSolver
// The adaptive capacitance loop of the same stripline as a material run sets it (0.1 %, 20
// passes), which lands within 0.5 % of the closed form, and the same loop on one thread beside
// the machine's count for it and for a two-trace pair:
//   build/bench/orim_bench --benchmark_filter='GcStriplineLoop|GcSolveThreadRatio'

#include "core/mesh/gc_solver.h"
#include "core/mesh/lext_solver.h"
#include "core/mesh/stripline.h"
#include "core/mesh/symmetric_system.h"
#include "libraries/math/sparse_symmetric_solver.h"
#include "testing/cross_sections.h"

#ifdef ORIM_BENCH_MUMPS
#include "bench/mumps_candidate.h"
#endif

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

using Complex = std::complex<double>;
using Core::Mesh::SymmetricRows;

constexpr double kB = 20.0;
constexpr double kT = 0.065 * kB;
constexpr double kW = 3 * (kB - kT);
constexpr double kPenalty = 1e20;

struct PassMatrix {
  SymmetricRows<Complex> matrix;
  QVector<Complex> rhs;  // four right-hand sides
  QVector<char> penalised;
  int nodes = 0;
};

double maxEdgeFor(int size) {
  return size == 5000 ? 1.3 : size == 20000 ? 0.62 : 0.3;
}

// kind 0: capacitance pass; kind 1: resistance-inductance pass.
const PassMatrix& passMatrix(int kind, int size) {
  static std::map<std::pair<int, int>, PassMatrix> cache;
  auto found = cache.find({kind, size});
  if (found != cache.end())
    return found->second;
  cross_section_test::CrossSection cs =
      cross_section_test::stripline(kW, kT, kB, kW + 6 * kB, {3.5, 0.01}, maxEdgeFor(size));
  if (kind == 1) {
    // Mesh the strip as conductor 200 for the eddy-current term.
    for (Core::Mesh::MeshSegment& s : cs.segments)
      if (s.kind == 3)
        s.leftRegion = 200;
    Core::Mesh::meshSegments(cs.segments, maxEdgeFor(size), cs.points, cs.edges, cs.triangles);
  }
  QVector<double> points, edges;
  QVector<qint32> triangles;
  cs.meshArrays(points, edges, triangles);
  PassMatrix& m = cache[{kind, size}];
  const int n = Core::Mesh::pointCount(points);
  m.nodes = n;
  const double omega = 2 * M_PI * 1e9;
  const double mu0 = 1.2566370614359173e-6;
  for (int t = 0; t < Core::Mesh::triangleCount(triangles); ++t) {
    Core::Mesh::GcTriangle tri;
    for (int k = 0; k < 3; ++k) {
      const qint32 p = triangles[4 * t + k];
      tri.vertices[k].number = p + 1;
      tri.vertices[k].x = points[2 * p] * cs.lengthFactor;
      tri.vertices[k].y = points[2 * p + 1] * cs.lengthFactor;
    }
    const bool conductor = triangles[4 * t + 3] == 200;
    tri.permittivity[0] = kind == 0 ? 3.5 : 1.0;
    tri.permittivity[1] = kind == 0 ? -3.5 * 0.01 : 0.0;
    tri.gcElementMatrix();
    const double area = tri.signedArea();
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) {
        Complex v = tri.elementMatrix[3 * i + j];
        if (kind == 1 && conductor)
          v += Complex(0.0, omega * mu0 * 5.8e7 * area / 12.0 * (i == j ? 2.0 : 1.0));
        m.matrix.add(tri.vertices[i].number - 1, tri.vertices[j].number - 1, v);
      }
  }
  m.matrix.finish(n);
  m.rhs.fill(Complex(), 4 * n);
  m.penalised.fill(0, n);
  for (int e = 0; e < Core::Mesh::edgeCount(edges); ++e) {
    const int kind_of_edge = cs.segments[int(edges[7 * e + 4])].kind;
    for (int end = 0; end < 2; ++end) {
      const int p = int(edges[7 * e + end]);
      const bool pinned = kind_of_edge == 2 || (kind == 0 && kind_of_edge == 3);
      if (!pinned)
        continue;
      *m.matrix.find(p, p) = kPenalty;
      m.penalised[p] = 1;
      for (int k = 0; k < 4; ++k) m.rhs[k * n + p] = kind_of_edge == 3 ? kPenalty * (k + 1) : 0.0;
    }
  }
  if (kind == 1)  // a source density on the strip
    for (int t = 0; t < Core::Mesh::triangleCount(triangles); ++t)
      if (triangles[4 * t + 3] == 200)
        for (int k = 0; k < 3; ++k)
          for (int r = 0; r < 4; ++r) m.rhs[r * n + triangles[4 * t + k]] += 1.0 + r;
  return m;
}

// max |(Ax − b)_i| / (max |A_ij| · max |x|) over the rows without a penalty.
double residual(const PassMatrix& m, const Complex* x, const Complex* b) {
  const int n = m.nodes;
  QVector<Complex> ax(n);
  double a_max = 0.0;
  const QVector<int>& start = m.matrix.rowStart();
  const QVector<int>& columns = m.matrix.columns();
  const QVector<Complex>& values = m.matrix.values();
  for (int r = 0; r < n; ++r)
    for (int e = start[r] - 1; e < start[r + 1] - 1; ++e) {
      const int c = columns[e] - 1;
      ax[r] += values[e] * x[c];
      if (c != r)
        ax[c] += values[e] * x[r];
      if (!m.penalised[r] && !m.penalised[c])
        a_max = std::max(a_max, std::abs(values[e]));
    }
  double r_max = 0.0, x_max = 0.0;
  for (int i = 0; i < n; ++i) {
    x_max = std::max(x_max, std::abs(x[i]));
    if (!m.penalised[i])
      r_max = std::max(r_max, std::abs(ax[i] - b[i]));
  }
  return r_max / (a_max * x_max);
}

double elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

template <typename Solver>
void runPhases(benchmark::State& state, Solver& solver) {
  const PassMatrix& m = passMatrix(int(state.range(0)), int(state.range(1)));
  const int threads = int(state.range(2));
  double analysis = 0, factor = 0, solve1 = 0, solve2 = 0, solve4 = 0, worst = 0;
  std::int64_t bytes = 0;
  QVector<Complex> x(m.rhs.size());
  for (auto _ : state) {
    solver.setThreadCount(threads);
    auto t0 = std::chrono::steady_clock::now();
    if (solver.define(m.nodes, m.matrix.rowStart().constData(), m.matrix.columns().constData()) ||
        solver.analyse(m.matrix.values().constData())) {
      state.SkipWithError("analysis failed");
      return;
    }
    analysis += elapsedMs(t0);
    t0 = std::chrono::steady_clock::now();
    if (solver.factor(m.matrix.values().constData())) {
      state.SkipWithError("factorisation failed");
      return;
    }
    factor += elapsedMs(t0);
    bytes = solver.factorBytes();
    for (int count : {1, 2, 4}) {
      t0 = std::chrono::steady_clock::now();
      if (solver.solve(count, m.rhs.constData(), x.data())) {
        state.SkipWithError("solve failed");
        return;
      }
      (count == 1 ? solve1 : count == 2 ? solve2 : solve4) += elapsedMs(t0);
    }
    for (int k = 0; k < 4; ++k)
      worst = std::max(worst,
                       residual(m, x.constData() + k * m.nodes, m.rhs.constData() + k * m.nodes));
  }
  const double runs = double(state.iterations());
  state.counters["nodes"] = m.nodes;
  state.counters["analysis_ms"] = analysis / runs;
  state.counters["factor_ms"] = factor / runs;
  state.counters["solve1_ms"] = solve1 / runs;
  state.counters["solve2_ms"] = solve2 / runs;
  state.counters["solve4_ms"] = solve4 / runs;
  state.counters["total1_ms"] = (analysis + factor + solve1) / runs;
  state.counters["factor_MB"] = double(bytes) / 1e6;
  state.counters["residual"] = worst;
}

void BM_SparseSolverUmfpack(benchmark::State& state) {
  SparseSolver::SparseSymmetricSolver solver(
      SparseSolver::SparseSymmetricSolver::ValueType::ComplexSymmetric);
  runPhases(state, solver);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rl", "nodes", "threads"});
  for (int kind : {0, 1})
    for (int size : {5000, 20000, 80000})
      for (int threads : {1, 8}) b->Args({kind, size, threads});
  b->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_SparseSolverUmfpack)->Apply(sizes);

#ifdef ORIM_BENCH_MUMPS
void BM_SparseSolverMumps(benchmark::State& state) {
  MumpsCandidate solver(true);
  runPhases(state, solver);
}
BENCHMARK(BM_SparseSolverMumps)->Apply(sizes);
#endif

// The capacitance solver's adaptive loop on the stripline with a material run's settings
// (tolerance 0.1 %, 20 passes, no field outputs), from the mesher's first mesh: what a material
// run repeats about 80 times.
void BM_GcStriplineLoop(benchmark::State& state) {
  const cross_section_test::CrossSection cs =
      cross_section_test::stripline(kW, kT, kB, kW + 6 * kB, {3.5}, kB / 4);
  int triangles = 0;
  for (auto _ : state) {
    Core::Mesh::GcSolver solver;
    QVector<double> u, ex, ey, points, edges, c, g;
    QVector<qint32> mesh, selected;
    solver.gcSolveAdaptive(cs.lengthFactor, cs.segments, cs.points, cs.edges, cs.triangles,
                           cs.regionTable, cs.segmentKinds(), 1e-3, 1e9, u, ex, ey, mesh, edges,
                           points, c, g, 20, true, selected, true, 0.0);
    triangles = Core::Mesh::triangleCount(mesh);
    benchmark::DoNotOptimize(c);
  }
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_GcStriplineLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// One adaptive capacitance solve (0.1 %, 20 passes, no field outputs) on one thread and on the
// machine's count, alternated in one process: argument 0 the stripline above (about 5 400
// triangles at the end), 1 the two-trace stripline pair (about 8 400). The counters are the
// minimum and median of each and the ratio of the medians (machine count / one); C and G must
// be the same bytes on both counts.
void BM_GcSolveThreadRatio(benchmark::State& state) {
  cross_section_test::CrossSection cs;
  if (state.range(0) == 0) {
    cs = cross_section_test::stripline(kW, kT, kB, kW + 6 * kB, {3.5}, kB / 4);
  } else {
    Core::Mesh::Stripline pair = cross_section_test::striplinePair();
    pair.remesh();
    cs = cross_section_test::fromGeometry(pair, 1e9);
  }
  const int machine = omp_get_num_procs();
  int triangles = 0;
  const auto solve = [&](int threads, QVector<double>& c, QVector<double>& g) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    const auto start = std::chrono::steady_clock::now();
    Core::Mesh::GcSolver solver;
    QVector<double> u, ex, ey, points, edges;
    QVector<qint32> mesh, selected;
    solver.gcSolveAdaptive(cs.lengthFactor, cs.segments, cs.points, cs.edges, cs.triangles,
                           cs.regionTable, cs.segmentKinds(), 1e-3, 1e9, u, ex, ey, mesh, edges,
                           points, c, g, 20, true, selected, true, 0.0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    omp_set_num_threads(saved);
    triangles = Core::Mesh::triangleCount(mesh);
    return ms;
  };
  std::vector<double> one, many;
  bool one_first = true;
  for (auto _ : state) {
    QVector<double> c1, g1, cn, gn;
    if (one_first) {
      one.push_back(solve(1, c1, g1));
      many.push_back(solve(machine, cn, gn));
    } else {
      many.push_back(solve(machine, cn, gn));
      one.push_back(solve(1, c1, g1));
    }
    one_first = !one_first;
    const auto same = [](const QVector<double>& a, const QVector<double>& b) {
      return a.size() == b.size() &&
             std::memcmp(a.constData(), b.constData(), sizeof(double) * size_t(a.size())) == 0;
    };
    if (!same(c1, cn) || !same(g1, gn))
      state.SkipWithError("C or G differ between one thread and the machine's count");
    state.SetIterationTime(many.back() / 1e3);
  }
  const auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
  };
  const auto least = [](const std::vector<double>& times) {
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
  };
  state.counters["triangles"] = triangles;
  state.counters["threads"] = machine;
  state.counters["one_min_ms"] = least(one);
  state.counters["one_med_ms"] = median(one);
  state.counters["all_min_ms"] = least(many);
  state.counters["all_med_ms"] = median(many);
  state.counters["all_over_one"] = median(many) / std::max(median(one), 1e-9);
}
BENCHMARK(BM_GcSolveThreadRatio)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The external-inductance loop of a coaxial line (0.5 mm inside a 1.75 mm shield, 24 sides)
// refined to about 20 000 triangles in at most ten passes, fields on.
//   build/bench/orim_bench --benchmark_filter=LextCoaxLoop
void BM_LextCoaxLoop(benchmark::State& state) {
  cross_section_test::CrossSection cs = cross_section_test::coaxial(0.5, 1.75, {1.0}, 24, 0.5);
  cs.lengthFactor = 1e-3;
  const double tolerance = double(state.range(0)) * 1e-5;
  int triangles = 0;
  double l = 0.0;
  for (auto _ : state) {
    Core::Mesh::LextSolver solver;
    QVector<double> u, bx, by, currents, points, edges, inductance;
    QVector<qint32> mesh, marked;
    solver.lextSolveAdaptive(cs.lengthFactor, cs.segments, cs.points, cs.edges, cs.triangles,
                             cs.regionTable, cs.segmentKinds(), tolerance, 1e9, u, bx, by, currents,
                             mesh, edges, points, inductance, 10, true, marked, false, 0.0);
    triangles = Core::Mesh::triangleCount(mesh);
    l = inductance[0];
  }
  state.counters["triangles"] = triangles;
  state.counters["error_percent"] =
      100.0 * (l / (1.2566370614359173e-6 / (2 * M_PI) * std::log(3.5)) - 1.0);
}
BENCHMARK(BM_LextCoaxLoop)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
