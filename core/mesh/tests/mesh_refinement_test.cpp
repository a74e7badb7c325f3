// Longest-edge bisection of listed triangles with conforming closure.

#include "core/mesh/mesh_refinement.h"
#include "core/mesh/mesh_generation.h"
#include "core/mesh/tests/mesh_invariants.h"
#include "core/mesh/tests/mesh_test_support.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

namespace {

using namespace Core::Mesh;

struct Mesh {
  DecomposedGeometry geometry;
  QVector<double> points;
  QVector<double> edges;
  QVector<qint32> triangles;
};

Mesh refined(const Mesh& in, const QVector<qint32>& list) {
  Mesh out;
  out.geometry = in.geometry;
  refineMesh(in.geometry, in.points, in.edges, in.triangles, list, 't', 'l', out.points, out.edges,
             out.triangles);
  return out;
}

Mesh unitSquare() {
  Mesh m;
  m.geometry = mesh_test::geometry(
      {{0, 0, 1, 0, 1, 0}, {1, 0, 1, 1, 1, 0}, {1, 1, 0, 1, 1, 0}, {0, 1, 0, 0, 1, 0}});
  generateMesh(m.geometry, m.points, m.edges, m.triangles, 0.0);
  return m;
}

TEST(MeshRefinement, BoundaryEdgeSplitsOnItsSegment) {
  // Triangle 0-1-2 with its longest side 0-1 on the middle half ... end of segment 0.
  Mesh m;
  m.geometry = mesh_test::geometry({{-2, 0, 2, 0, 1, 0}, {2, 0, 1, 1, 1, 0}});
  m.points = {0, 0, 2, 0, 1, 1};
  m.edges = {0, 1, 0.5, 1, 0, 1, 0, 1, 2, 0, 1, 1, 1, 0};
  m.triangles = {0, 1, 2, 1};
  const Mesh r = refined(m, {0});
  EXPECT_EQ(r.points, QVector<double>({0, 0, 2, 0, 1, 1, 1, 0}));
  EXPECT_EQ(r.edges, QVector<double>(
                         {1, 2, 0, 1, 1, 1, 0, 0, 3, 0.5, 0.75, 0, 1, 0, 3, 1, 0.75, 1, 0, 1, 0}));
  EXPECT_EQ(r.triangles, QVector<qint32>({2, 0, 3, 1, 1, 2, 3, 1}));
}

TEST(MeshRefinement, InteriorLongestEdgeSplitsTheNeighbourToo) {
  // Two triangles of the unit square share the diagonal, the longest edge of both: a listed
  // triangle with an unsplit neighbour would leave a hanging point.
  Mesh m;
  m.geometry = mesh_test::geometry(
      {{0, 0, 1, 0, 1, 0}, {1, 0, 1, 1, 1, 0}, {1, 1, 0, 1, 1, 0}, {0, 1, 0, 0, 1, 0}});
  m.points = {0, 0, 1, 0, 1, 1, 0, 1};
  m.edges = {0, 1, 0, 1, 0, 1, 0, 1, 2, 0, 1, 1, 1, 0, 2, 3, 0, 1, 2, 1, 0, 3, 0, 0, 1, 3, 1, 0};
  m.triangles = {1, 2, 0, 1, 0, 2, 3, 1};
  const Mesh r = refined(m, {0, 0});  // listed twice, refined once
  EXPECT_EQ(r.points, m.points + QVector<double>({0.5, 0.5}));
  EXPECT_EQ(r.edges, m.edges);
  EXPECT_EQ(triangleCount(r.triangles), 4);
  EXPECT_TRUE(mesh_test::conformingMesh(r.points, r.edges, r.triangles));
}

TEST(MeshRefinement, RefinedMeshesStayConformingAndCountAsTheyShould) {
  const Mesh square = unitSquare();
  const int nt = triangleCount(square.triangles);
  const struct {
    const char* name;
    QVector<qint32> list;
  } cases[] = {{"one", {0}}, {"a tenth, one twice", {}}, {"all", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QVector<qint32> list = c.list;
    if (std::string(c.name) == "a tenth, one twice") {
      for (int t = 0; t < nt; t += 10) list << t;
      list << 0;
    } else if (std::string(c.name) == "all") {
      for (int t = 0; t < nt; ++t) list << t;
    }
    const Mesh r = refined(square, list);
    EXPECT_TRUE(mesh_test::conformingMesh(r.points, r.edges, r.triangles));
    // Old points keep their place; every split triangle side adds one triangle on each side of
    // it, so a boundary split adds one triangle and an interior split two.
    EXPECT_EQ(r.points.mid(0, square.points.size()), square.points);
    const int boundary_splits = (r.edges.size() - square.edges.size()) / 7;
    const int interior_splits = pointCount(r.points) - pointCount(square.points) - boundary_splits;
    EXPECT_EQ(triangleCount(r.triangles), nt + boundary_splits + 2 * interior_splits);
    EXPECT_GT(triangleCount(r.triangles), nt);
    double area = 0.0;
    for (int t = 0; t < triangleCount(r.triangles); ++t) {
      area += mesh_test::signedArea(r.points, r.triangles, t);
      EXPECT_EQ(r.triangles[4 * t + 3], 1);
    }
    EXPECT_NEAR(area, 1.0, 1e-12);
  }
}

TEST(MeshRefinement, RepeatedRefinementKeepsTheAngles) {
  Mesh m = unitSquare();
  const double first = mesh_test::smallestAngle(m.points, m.triangles);
  for (int round = 0; round < 3; ++round) {
    QVector<qint32> all;
    for (int t = 0; t < triangleCount(m.triangles); ++t) all << t;
    m = refined(m, all);
  }
  EXPECT_TRUE(mesh_test::conformingMesh(m.points, m.edges, m.triangles));
  EXPECT_GE(mesh_test::smallestAngle(m.points, m.triangles), first / 2.0);
}

TEST(MeshRefinement, UnknownTrianglesAndSegmentsAreRefused) {
  Mesh m;
  m.geometry = mesh_test::geometry({{0, 0, 2, 0, 1, 0}});
  m.points = {0, 0, 2, 0, 1, 1};
  m.edges = {0, 1, 0, 1, 0, 1, 0};
  m.triangles = {0, 1, 2, 1};
  EXPECT_THROW(refined(m, {1}), ERuntimeError);
  m.edges[4] = 3;  // the edge names a segment the geometry lacks
  EXPECT_THROW(refined(m, {0}), ERuntimeError);
}

}  // namespace
