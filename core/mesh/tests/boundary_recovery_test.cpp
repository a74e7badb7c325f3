// Boundary recovery: missing edges are split until every boundary edge is a triangle side.

#include "core/mesh/boundary_recovery.h"
#include "core/mesh/boundary_evaluation.h"
#include "core/mesh/boundary_recovery_p.h"
#include "core/mesh/delaunay_insertion.h"
#include "core/mesh/tests/mesh_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace Core::Mesh;

constexpr double kTolerance = 1e-12;

TEST(MeshBoundaryRecovery, SplitsACrossedEdge) {
  // The edge (0, 0)-(2, 0) is crossed by the side (1, -1)-(1, 1).
  const DecomposedGeometry geometry = mesh_test::geometry({{0, 0, 2, 0, 1, 0}});
  QVector<double> points{0, 0, 2, 0, 1, -1, 1, 1};
  // Four numbers per triangle, the first three being its corners. Both triangles share side 2-3,
  // and neither has the side 0-1 that the boundary needs.
  QVector<qint32> triangles{0, 2, 3, 0, 2, 1, 3, 0};
  QVector<double> edges{0, 1, 0, 1, 0, 1, 0};
  QVector<qint32> starts;
  QVector<qint32> ends;
  QVector<qint32> numbers;
  findMissingBoundaryEdges(edges, triangles, 4, starts, ends, numbers);
  EXPECT_EQ(numbers, QVector<qint32>({0}));

  // The crossing search alone: the crossing at the middle counts; a side through an end point
  // or parallel to the edge does not.
  EXPECT_EQ(boundaryCrossingParameters(points, edges, 0, triangles, kTolerance, kTolerance),
            QVector<double>({0.5}));
  const QVector<qint32> no_crossing{0, 2, 3, 0};        // sides from (0, 0) and (1, -1)-(1, 1) ...
  QVector<double> far_points{0, 0, 2, 0, 0, -1, 0, 1};  // ... now through the end point
  EXPECT_TRUE(boundaryCrossingParameters(far_points, edges, 0, no_crossing, kTolerance, kTolerance)
                  .isEmpty());
  QVector<double> parallel{0, 0, 2, 0, 0, 1, 2, 1};
  EXPECT_TRUE(boundaryCrossingParameters(parallel, edges, 0, {2, 3, 0, 0}, kTolerance, kTolerance)
                  .isEmpty());

  QVector<double> circles;
  QVector<double> size{1.0};
  recoverBoundaryEdges(geometry, points, edges, triangles, circles, size, kTolerance, kTolerance,
                       1.0, 1.3);
  // The row 0-1 becomes 0-4 over parameters 0 to 0.5 and 4-1 over 0.5 to 1. Both halves keep
  // segment 0 and its regions, and the new point 4 is the crossing at (1, 0).
  EXPECT_EQ(edges, QVector<double>({0, 4, 0, 0.5, 0, 1, 0, 4, 1, 0.5, 1, 0, 1, 0}));
  EXPECT_EQ(points.mid(8), QVector<double>({1, 0}));
}

TEST(MeshBoundaryRecovery, CompleteTriangulationIsLeftAlone) {
  QVector<double> points;
  QVector<qint32> triangles;
  mesh_test::boxTriangulation(0, 0, 1, 1, points, triangles);
  // The bottom side 0-1 and the diagonal 2-0, both already sides of the box's two triangles.
  QVector<double> edges{0, 1, 0, 1, 0, 1, 0, 2, 0, 0, 1, 1, 1, 0};
  const QVector<double> before_points = points;
  const QVector<qint32> before_triangles = triangles;
  QVector<double> circles;
  QVector<double> size{1.0};
  recoverBoundaryEdges(mesh_test::geometry({{0, 0, 1, 0, 1, 0}, {1, 1, 0, 0, 1, 0}}), points, edges,
                       triangles, circles, size, kTolerance, kTolerance, 1.0, 1.3);
  // Exact equality shows that nothing was moved or reordered; circles staying empty shows that
  // none were filled in either.
  EXPECT_EQ(points, before_points);
  EXPECT_EQ(triangles, before_triangles);
  EXPECT_EQ(edges.size(), 14);
  EXPECT_TRUE(circles.isEmpty());
}

// Random star-shaped polygons, discretised and inserted into the box as the mesher does, end
// with every boundary edge a triangle side.
TEST(MeshBoundaryRecovery, RandomClosedBoundariesAreRecovered) {
  // A fixed seed lets a failing round be run again with the same polygons.
  std::mt19937 random(17);
  std::uniform_real_distribution<double> radius(0.3, 1.0);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const int corners = 5 + round * 3;
    QVector<double> cx;
    QVector<double> cy;
    for (int k = 0; k < corners; ++k) {
      // The angle grows steadily while the radius varies, so the outline cannot cross itself and
      // runs counter-clockwise with region 1 on its left.
      const double angle = 2.0 * M_PI * k / corners;
      const double r = radius(random);
      cx << r * std::cos(angle);
      cy << r * std::sin(angle);
    }
    DecomposedGeometry geometry;
    for (int k = 0; k < corners; ++k) {
      // Wraps the last corner to the first, closing the polygon.
      const int n = (k + 1) % corners;
      // The flat row of a straight segment: type 2, both x values, both y values, then the left
      // and right regions.
      geometry << 2.0 << cx[k] << cx[n] << cy[k] << cy[n] << 1.0 << 0.0;
    }
    QVector<double> boundary;
    QVector<double> edges;
    double shortest = 0.0;
    QVector<double> speed;
    discretizeBoundary(geometry, boundary, edges, shortest, speed);
    QVector<double> x;
    QVector<double> y;
    // The points come interleaved, while the insertion takes separate x and y lists.
    for (int p = 0; p < pointCount(boundary); ++p) {
      x << boundary[2 * p];
      y << boundary[2 * p + 1];
    }
    for (int e = 0; e < edgeCount(edges); ++e) {
      // The box's corners take points 0 to 3, so boundary point p becomes p + 4. The edges must be
      // renumbered before recovery looks their points up among the triangles.
      edges[7 * e] += 4;
      edges[7 * e + 1] += 4;
    }
    QVector<double> points;
    QVector<qint32> triangles;
    // The radii stay below 1, so the box encloses the polygon with room to spare.
    mesh_test::boxTriangulation(-3, -3, 3, 3, points, triangles);
    QVector<double> circles;
    QVector<double> size{0.1};
    insertDelaunayPoints(x, y, 1e-13, 0.1, 1.3, points, triangles, circles, size);
    recoverBoundaryEdges(geometry, points, edges, triangles, circles, size, 1e-13, 1e-12, 0.1, 1.3);
    QVector<qint32> starts;
    QVector<qint32> ends;
    QVector<qint32> missing;
    // Searched afresh with the final point count, since recovery may have split edges and added
    // points.
    findMissingBoundaryEdges(edges, triangles, pointCount(points), starts, ends, missing);
    EXPECT_TRUE(missing.isEmpty());
  }
}

}  // namespace
