// Delaunay insertion of 50 000 points on one thread: 200 boundary points of a stripline-like
// cross-section (two planes and a trace, evenly spaced) and a uniform cloud between the planes.
// Long runs of closely spaced collinear boundary points make large cavities whatever the search;
// the real mesher inserts the boundary's corners first and distributes edge points later.
// The plain scan of every circle per point would cost P * T, about 5e9 circle tests here.
//   build/bench/orim_bench --benchmark_filter=MeshDelaunay

#include "core/mesh/delaunay_insertion.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <random>

namespace {

void stripline(int total, QVector<double>& x, QVector<double>& y) {
  const double width = 40.0;
  const double height = 10.0;
  // The boundary points of a stripline as the first mesher stage gives them: its corners and a
  // few points along the planes and the trace.
  const int boundary = 200;
  // Upper and lower plane along the width, the trace as a small rectangle in the middle.
  for (int i = 0; i < boundary / 3; ++i) {
    const double s = width * i / (boundary / 3);
    x << s << s;
    y << 0.0 << height;
  }
  const int trace = boundary - 2 * (boundary / 3);
  for (int i = 0; i < trace; ++i) {
    const double s = double(i) / trace;
    const double perimeter = 4.0 * s;
    double px = 18.0;
    double py = 4.5;
    if (perimeter < 1.0) {
      px += 4.0 * perimeter;
    } else if (perimeter < 2.0) {
      px += 4.0;
      py += perimeter - 1.0;
    } else if (perimeter < 3.0) {
      px += 4.0 * (3.0 - perimeter);
      py += 1.0;
    } else {
      py += 4.0 - perimeter;
    }
    x << px;
    y << py;
  }
  std::mt19937 random(9);
  std::uniform_real_distribution<double> along(0.0, width);
  std::uniform_real_distribution<double> across(0.0, height);
  while (x.size() < total) {
    x << along(random);
    y << across(random);
  }
}

void BM_MeshDelaunayInsertion(benchmark::State& state) {
  QVector<double> x;
  QVector<double> y;
  stripline(int(state.range(0)), x, y);
  for (auto _ : state) {
    QVector<double> points{-40.0, -10.0, 80.0, -10.0, 80.0, 20.0, -40.0, 20.0};
    QVector<qint32> triangles{0, 1, 2, 0, 0, 2, 3, 0};
    QVector<double> circles;
    QVector<double> size(4, 1.0);
    Core::Mesh::insertDelaunayPoints(x, y, 1e-11, 1.0, 1.3, points, triangles, circles, size);
    benchmark::DoNotOptimize(triangles.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MeshDelaunayInsertion)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
