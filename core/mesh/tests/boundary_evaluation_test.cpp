// Points, descriptions and the first discretisation of the boundary segments.

#include "core/mesh/boundary_evaluation.h"
#include "core/mesh/tests/mesh_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::Mesh;

TEST(MeshBoundaryEvaluation, QueriesAndRefusals) {
  // A rectangle 2 wide and 1 high, walked counter-clockwise with region 1 on the left and 0
  // outside. Four segments of seven numbers make 28.
  DecomposedGeometry four = mesh_test::geometry(
      {{0, 0, 2, 0, 1, 0}, {2, 0, 2, 1, 1, 0}, {2, 1, 0, 1, 1, 0}, {0, 1, 0, 0, 1, 0}});
  ASSERT_EQ(four.size(), 28);
  int count = 0;
  int rows = 0;
  QVector<qint32> segments{0};
  QVector<double> description;
  QVector<double> x;
  QVector<double> y;
  evaluateBoundarySegments(four, segments, {}, count, description, rows, x, y,
                           BoundarySegmentCount);
  EXPECT_EQ(count, 4);
  // One segment number serves all three parameters; 0.25 along the side from x = 0 to x = 2 gives
  // 0.5.
  evaluateBoundarySegments(four, segments, {0.0, 0.25, 1.0}, count, description, rows, x, y,
                           BoundaryPoints);
  EXPECT_EQ(x, QVector<double>({0.0, 0.5, 2.0}));
  EXPECT_EQ(y, QVector<double>({0.0, 0.0, 0.0}));
  segments = {3};
  evaluateBoundarySegments(four, segments, {}, count, description, rows, x, y,
                           BoundaryDescriptions);
  // Segment 3 gives four rows, the last two being the regions 1 and 0 it was built with.
  EXPECT_EQ(description, QVector<double>({0.0, 1.0, 1.0, 0.0}));
  EXPECT_EQ(rows, 4);

  DecomposedGeometry odd = four;
  // A segment's type is the first of its seven numbers, so index 7 belongs to segment 1 and index
  // 14 to segment 2.
  odd[7] = 3.0;   // segment 1 of an unknown type
  odd[14] = 1.0;  // segment 2 an arc, which the layout cannot describe
  struct Case {
    const char* name;
    const DecomposedGeometry* geometry;
    QVector<qint32> segments;
    QVector<double> parameters;
    const char* error;  // empty: no failure
  };
  const Case cases[] = {
      {"segment number = count",
       &four,
       {4},
       {0.5},
       "Boundary evaluation: Non-existent boundary segment number."},
      {"negative segment number",
       &four,
       {-1},
       {0.5},
       "Boundary evaluation: Non-existent boundary segment number."},
      {"two numbers for three parameters",
       &four,
       {0, 1},
       {0, 0.5, 1},
       "Boundary evaluation: The segment numbers must be one or as many as the parameters."},
      {"one number for three parameters", &four, {1}, {0, 0.5, 1}, ""},
      {"unknown type asked for", &odd, {1}, {0.5}, "Boundary evaluation: Unknown segment type."},
      {"arc asked for", &odd, {2}, {0.5}, "Boundary evaluation: Unknown segment type."},
      {"unknown type not asked for", &odd, {0, 3}, {0.5, 0.5}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVector<qint32> s = c.segments;
    try {
      evaluateBoundarySegments(*c.geometry, s, c.parameters, count, description, rows, x, y,
                               BoundaryPoints);
      // Reached only when nothing was thrown, so a case that expects an error fails here.
      EXPECT_STREQ(c.error, "");
    } catch (const ERuntimeError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST(MeshBoundaryEvaluation, DiscretizesTheBoundary) {
  QVector<double> points;
  QVector<double> edges;
  double shortest = 0.0;
  QVector<double> speed;
  discretizeBoundary(
      mesh_test::geometry(
          {{0, 0, 2, 0, 1, 0}, {2, 0, 2, 1, 1, 0}, {2, 1, 0, 1, 1, 0}, {0, 1, 0, 0, 1, 0}}),
      points, edges, shortest, speed);
  EXPECT_EQ(points, QVector<double>({0, 0, 2, 0, 2, 1, 0, 1}));
  ASSERT_EQ(edges.size(), 28);
  // An edge holds its start and end points, its parameter range, its segment and the two regions.
  // The last edge runs from point 3 back to point 0, closing the loop.
  EXPECT_EQ(edges.mid(0, 7), QVector<double>({0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(edges.mid(21, 7), QVector<double>({3, 0, 0, 1, 3, 1, 0}));
  // The shortest edge is a side of height 1. The speed of segment 0 is its length 2 over a
  // parameter range of 1.
  EXPECT_NEAR(shortest, 1.0, 1e-12);
  EXPECT_NEAR(speed[0], 2.0, 1e-12);

  // A segment along -x whose end merged with a corner a hair below: its chord's angle comes out
  // as -pi, its tangent's as +pi, and the unwrapped difference gives it a midpoint.
  discretizeBoundary(mesh_test::geometry({{0, -1e-20, 1, 0, 1, 0}, {1, 0, 0, 0, 1, 0}}), points,
                     edges, shortest, speed);
  // Two segments give three edges, because the second is split at its middle; the extra point 2
  // lies at x = 0.5, and the edge leading to it covers parameters 0 to 0.5.
  EXPECT_EQ(edges.size(), 21);
  ASSERT_EQ(points.size(), 6);
  EXPECT_EQ(points[4], 0.5);
  EXPECT_EQ(edges.mid(7, 7), QVector<double>({1, 2, 0, 0.5, 1, 1, 0}));

  // An empty geometry must be refused by an exception, so returning normally is recorded as a
  // failure.
  try {
    discretizeBoundary({}, points, edges, shortest, speed);
    ADD_FAILURE() << "no refusal";
  } catch (const ERuntimeError& error) {
    EXPECT_STREQ(error.what(), "The cross-section has no boundary segments.");
  }
}

}  // namespace
