// Delaunay insertion: slots, orientation, the cavity test, sizes and a random cloud.

#include "core/mesh/delaunay_insertion_p.h"
#include "core/mesh/tests/mesh_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace Core::Mesh;

constexpr double kTolerance = 1e-12;

TEST(MeshDelaunayInsertion, CircumcentreOfALoneTriangle) {
  QVector<double> points{0, 0, 4, 0, 0, 3};
  QVector<qint32> triangles{0, 1, 2, 7};
  QVector<double> circles;
  QVector<double> size{10.0};
  insertDelaunayPoints({1.0}, {1.0}, kTolerance, 10.0, 1.3, points, triangles, circles, size);
  ASSERT_EQ(triangleCount(triangles), 3);
  // The reused slot keeps its label, the two slots at the end start at 0.
  EXPECT_EQ(triangles, QVector<qint32>({0, 1, 3, 7, 1, 2, 3, 0, 2, 0, 3, 0}));
  for (int t = 0; t < 3; ++t) EXPECT_GT(mesh_test::signedArea2(points, triangles, t), 0.0);
  EXPECT_EQ(size, QVector<double>({10.0}));  // a single size gets no entry per point
}

TEST(MeshDelaunayInsertion, CavityTestAndSizes) {
  // A square of two triangles shares one circumcircle: a point on it joins both cavities.
  QVector<double> points;
  QVector<qint32> triangles;
  mesh_test::boxTriangulation(0, 0, 1, 1, points, triangles);
  QVector<double> circles;
  QVector<double> size{0.1, 0.1, 0.1, 0.1};
  const double on_circle = 0.5 + std::sqrt(0.5);
  insertDelaunayPoints({0.5}, {on_circle}, kTolerance, 0.25, 1.3, points, triangles, circles, size);
  // Both triangles were removed: their four sides joined to the point fill four slots.
  EXPECT_EQ(triangleCount(triangles), 4);
  ASSERT_EQ(size.size(), 5);
  EXPECT_LE(size[4], 0.25);  // never above the largest edge
  EXPECT_NEAR(size[4], std::min(0.25, 0.1 + 0.3 * std::hypot(0.5, on_circle - 1.0)), 1e-12);

  // Far outside every circle there is no cavity.
  try {
    insertDelaunayPoints({50.0}, {50.0}, kTolerance, 0.25, 1.3, points, triangles, circles, size);
    ADD_FAILURE() << "no failure";
  } catch (const ERuntimeError& error) {
    EXPECT_STREQ(error.what(), "Calculation error: The tolerance is probably not small enough.");
  }
}

TEST(MeshDelaunayInsertion, RandomCloudIsDelaunayAndMatchesThePlainScan) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> coordinate(0.0, 1.0);
  QVector<double> x;
  QVector<double> y;
  for (int i = 0; i < 2000; ++i) {
    x << coordinate(random);
    y << coordinate(random);
  }
  QVector<double> grid_points;
  QVector<qint32> grid_triangles;
  mesh_test::boxTriangulation(-1, -1, 2, 2, grid_points, grid_triangles);
  QVector<double> plain_points = grid_points;
  QVector<qint32> plain_triangles = grid_triangles;
  QVector<double> grid_circles;
  QVector<double> plain_circles;
  QVector<double> grid_size(4, 0.05);
  QVector<double> plain_size = grid_size;
  insertDelaunayPointsWith(CavitySearch::BucketGrid, x, y, kTolerance, 0.05, 1.3, grid_points,
                           grid_triangles, grid_circles, grid_size);
  insertDelaunayPointsWith(CavitySearch::LinearScan, x, y, kTolerance, 0.05, 1.3, plain_points,
                           plain_triangles, plain_circles, plain_size);
  EXPECT_EQ(grid_triangles, plain_triangles);
  EXPECT_EQ(grid_circles, plain_circles);
  EXPECT_EQ(grid_size, plain_size);

  ASSERT_EQ(triangleCount(grid_triangles), 2 + 2 * 2000);
  int inside = 0;
  for (int t = 0; t < triangleCount(grid_triangles); ++t) {
    EXPECT_GT(mesh_test::signedArea2(grid_points, grid_triangles, t), 0.0);
    const double* c = grid_circles.constData() + 3 * t;
    for (int p = 0; p < pointCount(grid_points); ++p) {
      if (std::hypot(grid_points[2 * p] - c[0], grid_points[2 * p + 1] - c[1]) <
          c[2] - 100 * kTolerance)
        ++inside;
    }
  }
  EXPECT_EQ(inside, 0);
}

}  // namespace
