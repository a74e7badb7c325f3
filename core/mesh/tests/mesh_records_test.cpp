// The records a cross-section keeps its mesh in, and their conversions to the flat arrays.

#include "core/mesh/mesh_records.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

namespace {

using namespace Core::Mesh;

TEST(MeshRecords, StoreThenLoadGivesTheArraysBack) {
  // Three points, two edges of seven values and one triangle of four. The values include a
  // negative and a very small one, and the comparisons below are exact, so a detour through a
  // narrower type would show.
  const QVector<double> points{0.0, 0.0, 1.0, 0.25, -3.5, 1e-9};
  const QVector<double> edges{0, 1, 0.0, 0.5, 3, 1, 0, 1, 2, 0.5, 1.0, 3, 1, 0};
  const QVector<qint32> triangles{0, 1, 2, 7};
  QVector<QPointF> point_list{{9, 9}};  // replaced, not appended to
  QVector<MeshEdge> edge_list;
  QVector<MeshTriangle> triangle_list;
  storeMeshArrays(points, edges, triangles, point_list, edge_list, triangle_list);
  ASSERT_EQ(point_list.size(), 3);
  EXPECT_EQ(point_list[1], QPointF(1.0, 0.25));
  ASSERT_EQ(edge_list.size(), 2);
  EXPECT_EQ(edge_list[1], (MeshEdge{1, 2, 0.5, 1.0, 3, 1, 0}));
  EXPECT_EQ(triangle_list, QVector<MeshTriangle>({{0, 1, 2, 7}}));

  // Filled beforehand, because loading must replace old contents just as storing does.
  QVector<double> points2{5};
  QVector<double> edges2;
  QVector<qint32> triangles2;
  loadMeshArrays(points2, edges2, triangles2, point_list, edge_list, triangle_list);
  EXPECT_EQ(points2, points);
  EXPECT_EQ(edges2, edges);
  EXPECT_EQ(triangles2, triangles);
}

TEST(MeshRecords, TrailingPartialColumnsAreIgnored) {
  QVector<QPointF> point_list;
  QVector<MeshEdge> edge_list;
  QVector<MeshTriangle> triangle_list;
  // Three values hold one point and one spare, nine hold one edge and two spare, six hold one
  // triangle and two spare.
  storeMeshArrays({1, 2, 3}, {0, 1, 0, 1, 0, 1, 0, 4, 5}, {0, 1, 2, 1, 3, 4}, point_list, edge_list,
                  triangle_list);
  EXPECT_EQ(point_list, QVector<QPointF>({{1, 2}}));
  EXPECT_EQ(edge_list.size(), 1);
  EXPECT_EQ(triangle_list.size(), 1);
}

TEST(MeshRecords, SegmentsBecomeGeometryColumnsWithoutTheirKind) {
  QVector<MeshSegment> segments{{0.0, 1.0, 2.0, 3.0, 1, 0, 0}, {1.0, 1.0, 3.0, 4.0, 2, 1, 0}};
  // The 42 must be gone afterwards: the columns replace the old contents. Each segment gives seven
  // values, a leading 2 and then its first six fields, which here are both coordinates in x, both
  // in y, and the two labels.
  DecomposedGeometry geometry{42};
  segmentsToDecomposedGeometry(segments, geometry);
  EXPECT_EQ(geometry, DecomposedGeometry({2, 0, 1, 2, 3, 1, 0, 2, 1, 1, 3, 4, 2, 1}));
  for (MeshSegment& s : segments) s.kind = 5;
  DecomposedGeometry with_kinds;
  segmentsToDecomposedGeometry(segments, with_kinds);
  EXPECT_EQ(with_kinds, geometry);
}

TEST(MeshRecords, MeshSegmentsStoresTheMeshOrReportsAnEmptyGeometry) {
  // The unit square, walked counter-clockwise with label 1 on the left and 0 outside.
  const QVector<MeshSegment> square{
      {0, 1, 0, 0, 1, 0, 2}, {1, 1, 0, 1, 1, 0, 2}, {1, 0, 1, 1, 1, 0, 2}, {0, 0, 1, 0, 1, 0, 2}};
  QVector<QPointF> points;
  QVector<MeshEdge> edges;
  QVector<MeshTriangle> triangles;
  meshSegments(square, 0.0, points, edges, triangles);
  EXPECT_GT(triangles.size(), 2);
  EXPECT_GE(edges.size(), 4);
  for (const MeshTriangle& t : triangles) EXPECT_EQ(t.label, 1);

  // The refused call must leave the points of the previous mesh untouched.
  const QVector<QPointF> kept = points;
  try {
    meshSegments({}, 0.0, points, edges, triangles);
    ADD_FAILURE() << "an empty geometry was meshed";
  } catch (const ERuntimeError& error) {
    EXPECT_STREQ(error.what(), "The cross-section has no boundary segments.");
  }
  EXPECT_EQ(points, kept);
}

}  // namespace
