// Compaction of unused points, node smoothing and triangle quality.

#include "core/mesh/mesh_smoothing.h"
#include "core/mesh/tests/mesh_invariants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::Mesh;

TEST(MeshSmoothing, CompactionDropsUnusedPointsAndRenumbers) {
  // Box corners 0-3, the unit square 4-7 and its centre 8; point 9 is unused.
  QVector<double> points{-1, -1, 2, -1, 2, 2, -1, 2, 0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5, 7, 7};
  QVector<double> edges{4, 5, 0, 1, 0, 1, 0, 7, 4, 0, 1, 3, 1, 0};
  QVector<qint32> triangles{4, 5, 8, 1, 5, 6, 8, 1, 6, 7, 8, 2, 7, 4, 8, 2};
  compactMeshPoints(points, edges, triangles);
  EXPECT_EQ(points, QVector<double>({0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5}));
  EXPECT_EQ(edges, QVector<double>({0, 1, 0, 1, 0, 1, 0, 3, 0, 0, 1, 3, 1, 0}));
  EXPECT_EQ(triangles, QVector<qint32>({0, 1, 4, 1, 1, 2, 4, 1, 2, 3, 4, 2, 3, 0, 4, 2}));
  // A mesh that uses every point stays as it is.
  const QVector<qint32> before = triangles;
  compactMeshPoints(points, edges, triangles);
  EXPECT_EQ(triangles, before);
  EXPECT_EQ(points.size(), 10);
}

TEST(MeshSmoothing, QualityOfEquilateralAndFlatTriangles) {
  const QVector<double> points{0, 0, 1, 0, 0.5, std::sqrt(3.0) / 2.0, 2, 0};
  QVector<double> quality(4);
  triangleQuality(points, {0, 1, 2, 0, 2, 1, 0, 0, 1, 2, 0, 0, 0, 1, 3, 0}, quality);
  EXPECT_NEAR(quality[0], 1.0, 1e-15);
  EXPECT_NEAR(quality[1], 1.0, 1e-15);
  EXPECT_NEAR(quality[2], 1.0, 1e-15);
  EXPECT_EQ(quality[3], 0.0);
}

// A fan around point 6 inside the polygon 0-5.
struct Fan {
  QVector<double> points;
  QVector<double> edges;
  QVector<qint32> triangles;
};

Fan fan(const std::vector<QPointF>& polygon, QPointF centre) {
  Fan f;
  const int n = int(polygon.size());
  for (const QPointF& p : polygon) f.points << p.x() << p.y();
  f.points << centre.x() << centre.y();
  for (int k = 0; k < n; ++k) {
    f.edges << k << (k + 1) % n << 0 << 1 << k << 1 << 0;
    f.triangles << k << (k + 1) % n << n << 1;
  }
  return f;
}

double meanQuality(const QVector<double>& points, const QVector<qint32>& triangles) {
  QVector<double> q(triangles.size() / 4);
  triangleQuality(points, triangles, q);
  double mean = 0.0;
  for (const double v : q) mean += v / q.size();
  return mean;
}

TEST(MeshSmoothing, AveragingMovesInteriorPointsOnly) {
  // A square with its centre off to one side: one pass brings it to the middle.
  Fan f = fan({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.3, 0.4});
  smoothMeshNodes(f.points, f.edges, f.triangles);
  EXPECT_EQ(f.points.mid(0, 8), QVector<double>({0, 0, 1, 0, 1, 1, 0, 1}));
  EXPECT_DOUBLE_EQ(f.points[8], 0.5);
  EXPECT_DOUBLE_EQ(f.points[9], 0.5);

  // Every point on an edge: nothing moves.
  QVector<double> points{0, 0, 1, 0, 0, 1};
  const QVector<double> before = points;
  smoothMeshNodes(points, {0, 1, 0, 1, 0, 1, 0, 1, 2, 0, 1, 1, 1, 0, 2, 0, 0, 1, 2, 1, 0},
                  {0, 1, 2, 1});
  EXPECT_EQ(points, before);
}

TEST(MeshSmoothing, PassesThatLowerTheQualityOrFoldATriangleAreUndone) {
  // The neighbours' mean of this centre lowers the mean quality.
  const std::vector<QPointF> strip{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}};
  Fan worse = fan(strip, {1.6, 0.4});
  const QVector<double> start = worse.points;
  QVector<double> moved = start;
  moved[12] = 1.5;
  moved[13] = 1.0 / 3.0;
  ASSERT_LT(meanQuality(moved, worse.triangles), meanQuality(start, worse.triangles));
  smoothMeshNodes(worse.points, worse.edges, worse.triangles);
  EXPECT_EQ(worse.points, start);

  // A thin L: the neighbours' mean lies in the notch, which folds triangles although the
  // orientation-blind quality would rise.
  const std::vector<QPointF> l_shape{{0, 0}, {2, 0}, {2, 0.2}, {0.2, 0.2}, {0.2, 2}, {0, 2}};
  Fan folded = fan(l_shape, {0.1, 0.1});
  ASSERT_TRUE(mesh_test::conformingMesh(folded.points, folded.edges, folded.triangles));
  const QVector<double> l_start = folded.points;
  QVector<double> l_moved = l_start;
  l_moved[12] = (0 + 2 + 2 + 0.2 + 0.2 + 0) / 6.0;
  l_moved[13] = (0 + 0 + 0.2 + 0.2 + 2 + 2) / 6.0;
  ASSERT_GT(meanQuality(l_moved, folded.triangles), meanQuality(l_start, folded.triangles));
  smoothMeshNodes(folded.points, folded.edges, folded.triangles);
  EXPECT_EQ(folded.points, l_start);
}

}  // namespace
