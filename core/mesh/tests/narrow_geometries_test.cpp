// Target sizes near narrow parts of the geometry, and the boundary angles of the refinement.

#include "core/mesh/narrow_geometries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::Mesh;

// Box corners 0-3 far away (they keep their size), then the points of the case.
QVector<double> withBox(std::initializer_list<double> points) {
  QVector<double> out{-100, -100, 100, -100, 100, 100, -100, 100};
  for (const double v : points) out << v;
  return out;
}

QVector<double> edge(int a, int b) {
  return {double(a), double(b), 0, 1, 0, 1, 0};
}

QVector<double> sizes(const QVector<double>& points, const QVector<double>& edges,
                      const QVector<qint32>& triangles, double max_edge, double shortest) {
  QVector<double> out{123.0};
  const double growth = 1.3;
  checkNarrowGeometries(points, edges, triangles, out, &max_edge, &shortest, &growth);
  return out;
}

TEST(MeshNarrowGeometries, ApexOverItsSideGetsTheSpan) {
  // Boundary side 4-5 from (0, 0) to (1, 0), apex 6 at height w; where the foot of the
  // perpendicular falls decides whether the span counts.
  const double w = 0.1;
  const double max_edge = 0.2;
  const struct {
    double apex_x;
    bool lowered;
  } cases[] = {{0.5, true}, {1.0, true} /* right angle at the side's end */, {1.5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apex_x);
    const QVector<double> points = withBox({0, 0, 1, 0, c.apex_x, w});
    const QVector<double> h = sizes(points, edge(4, 5), {4, 5, 6, 0}, max_edge, 1.0);
    ASSERT_EQ(h.size(), 7);
    if (c.lowered) {
      EXPECT_NEAR(h[6], w, 1e-15);
    } else {
      // Segments longer than the maximum and no span below it: every point keeps the maximum.
      EXPECT_EQ(h, QVector<double>(7, max_edge));
    }
  }
}

TEST(MeshNarrowGeometries, SizesGradeAwayFromANarrowSpan) {
  // A strip of height w between the boundary sides 4-5 (bottom) and 6-7 (top), continued by a
  // wide region to the right whose far corner 8 lies 3 away.
  const double w = 0.05;
  const QVector<double> points = withBox({0, 0, 1, 0, 1, w, 0, w, 4, w});
  const QVector<double> edges = edge(4, 5) + edge(7, 6);
  const QVector<qint32> triangles{4, 5, 7, 0, 5, 6, 7, 0, 5, 8, 6, 0};
  const double max_edge = 1.0;
  const QVector<double> h = sizes(points, edges, triangles, max_edge, 0.5);
  ASSERT_EQ(h.size(), 9);
  EXPECT_LE(h[7], w + 1e-15);
  // Point 8 is 3 from point 6 and sqrt(9 + w^2) from point 5.
  EXPECT_LE(h[8], h[6] + (1.3 - 1.0) * 3.0);
  EXPECT_LT(h[8], max_edge);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(h[p], max_edge);

  // The grading has reached its fixed point: no neighbour bound is left to apply.
  const int pairs[][2] = {{4, 5}, {5, 7}, {7, 4}, {5, 6}, {6, 7}, {5, 8}, {8, 6}};
  for (const auto& pair : pairs) {
    const double length = std::hypot(points[2 * pair[0]] - points[2 * pair[1]],
                                     points[2 * pair[0] + 1] - points[2 * pair[1] + 1]);
    EXPECT_LE(h[pair[1]], h[pair[0]] + (1.3 - 1.0) * length);
    EXPECT_LE(h[pair[0]], h[pair[1]] + (1.3 - 1.0) * length);
  }
}

TEST(MeshNarrowGeometries, ShortInteriorSideOfACornerTriangleCarriesNoGrading) {
  // Corner triangle 4-5-6 with boundary sides 4-5 and 6-4 meeting at 4; its interior side 5-6
  // (shorter than the maximum) is shared with triangle 5-7-6, whose boundary side 7-6 passes
  // close to point 5 and gives it a small size.
  const QVector<double> points = withBox({0, 0, 3, 0, 0, 3, 6, -2.9});
  const QVector<double> edges = edge(4, 5) + edge(6, 4) + edge(7, 6);
  const QVector<qint32> triangles{4, 5, 6, 0, 5, 7, 6, 0};
  const QVector<double> h = sizes(points, edges, triangles, 10.0, 1.0);
  ASSERT_EQ(h.size(), 8);
  EXPECT_LT(h[5], 0.05);
  // Point 6 is graded through corner 4 only, not straight from 5 across the short side.
  EXPECT_DOUBLE_EQ(h[6], h[4] + (1.3 - 1.0) * 3.0);
  EXPECT_GT(h[6], h[5] + (1.3 - 1.0) * std::sqrt(18.0) + 0.1);
}

TEST(MeshNarrowGeometries, AngleModeMeasuresHowTrianglesMeetTheBoundary) {
  const struct {
    const char* name;
    QVector<double> points;
    QVector<double> edges;
    double first;
    double second;
  } cases[] = {
      // One boundary side 4-5, right angle at the apex.
      {"right apex", withBox({-1, 0, 1, 0, 0, 1}), edge(4, 5), M_PI / 2.0, 0.0},
      {"no boundary side", withBox({-1, 0, 1, 0, 0, 1}), {}, 0.0, 0.0},
      {"three boundary sides", withBox({-1, 0, 1, 0, 0, 1}), edge(4, 5) + edge(5, 6) + edge(6, 4),
       0.0, 0.0},
      // Corner at 4 between the boundary sides 4-5 and 6-4 of a right isosceles triangle: both
      // other corners have 45 degrees.
      {"corner triangle", withBox({0, 0, 1, 0, 0, 1}), edge(4, 5) + edge(6, 4), 0.75 * M_PI,
       0.75 * M_PI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QVector<double> angles{1, 2, 3};
    checkNarrowGeometries(c.points, c.edges, {4, 5, 6, 0}, angles, nullptr, nullptr, nullptr);
    ASSERT_EQ(angles.size(), 2);
    EXPECT_NEAR(angles[0], c.first, 1e-15);
    EXPECT_NEAR(angles[1], c.second, 1e-15);
  }
  // A nearly flat triangle: rounding pushes the cosines past 1, the angles stay finite.
  QVector<double> angles;
  checkNarrowGeometries(withBox({0, 0, 1e-8, 1e-24, 1, 2e-24}), edge(4, 5) + edge(5, 6),
                        {4, 5, 6, 0, 6, 5, 4, 0}, angles, nullptr, nullptr, nullptr);
  ASSERT_EQ(angles.size(), 4);
  for (const double a : angles) EXPECT_TRUE(std::isfinite(a)) << a;
}

}  // namespace
