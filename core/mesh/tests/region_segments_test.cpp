// Prepared regions, their boundary segments and the mirror test.

#include "core/mesh/regions.h"
#include "core/mesh/tests/geometry_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

using namespace Core::Mesh;
using geometry_test::polygonArea;
using geometry_test::rectRegion;

double regionArea(const RegionDesc& r) {
  double area = 0.0;
  for (const QPolygonF& ring : polygonRings(r.arbitraryPolygon)) area += polygonArea(ring);
  return area;
}

// Prepares, sorts by ascending priority and builds the segments, as the custom geometry does.
Regions prepared(const QVector<RegionDesc>& defined, qint32 solver_kind,
                 QVector<MeshSegment>& segments) {
  Regions regions;
  regions.setDefinedRegions(defined);
  EXPECT_TRUE(regions.prepareRegions());
  std::stable_sort(regions.preparedRegions.begin(), regions.preparedRegions.end(), comparePriority);
  regions.buildSegments(segments, solver_kind);
  return regions;
}

// The mesh of the segments in a throw-away geometry.
MeshGeom meshOf(const QVector<MeshSegment>& segments) {
  MeshGeom g;
  g.segments = segments;
  meshSegments(g.segments, 0.25, g.points, g.edges, g.triangles);
  EXPECT_EQ(geometry_test::clockwiseTriangles(g), 0);
  return g;
}

int count(const QVector<MeshSegment>& segments, int left, int right, int kind) {
  int found = 0;
  for (const MeshSegment& s : segments)
    found += s.leftRegion == left && s.rightRegion == right && s.kind == kind;
  return found;
}

TEST(PrepareRegions, OverlapsGoToTheSmallerPriority) {
  struct Case {
    const char* name;
    RegionDesc a, b;
    double area_a, area_b;
  };
  const Case cases[] = {
      {"priorities 1 and 2", rectRegion(0, 0, 2, 2, RegionType::Dielectric, 1),
       rectRegion(1, 0, 3, 2, RegionType::Dielectric, 2), 4, 2},
      {"priorities 2 and 1", rectRegion(0, 0, 2, 2, RegionType::Dielectric, 2),
       rectRegion(1, 0, 3, 2, RegionType::Dielectric, 1), 2, 4},
      {"equal: the first defined keeps it", rectRegion(0, 0, 2, 2, RegionType::Dielectric, 1),
       rectRegion(1, 0, 3, 2, RegionType::Dielectric, 1), 4, 2},
      {"touching", rectRegion(0, 0, 1, 1, RegionType::Dielectric, 1),
       rectRegion(1, 0, 2, 1, RegionType::Dielectric, 2), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionDesc a = c.a;
    a.material.name = "a";
    Regions regions;
    regions.setDefinedRegions({a, c.b});
    ASSERT_TRUE(regions.prepareRegions());
    ASSERT_EQ(regions.preparedRegions.size(), 2);
    for (const RegionDesc& r : regions.preparedRegions) {
      EXPECT_NEAR(regionArea(r), r.material.name == "a" ? c.area_a : c.area_b, 1e-12);
      EXPECT_EQ(r.geometryType, RegionArbitrary);
    }
  }
  Regions bad;
  RegionDesc two_points;
  two_points.arbitraryPolygon << QPointF(0, 0) << QPointF(1, 1);
  bad.setDefinedRegions({rectRegion(0, 0, 1, 1, RegionType::Air, 1), two_points});
  EXPECT_FALSE(bad.prepareRegions());
}

TEST(PrepareRegions, PiecesHolesAndOrientation) {
  // A slab cut in two by a bar keeps both halves.
  QVector<MeshSegment> segments;
  RegionDesc bar = rectRegion(2, -1, 3, 2, RegionType::Dielectric, 1);
  bar.material.name = "bar";
  Regions cut = prepared({rectRegion(0, 0, 6, 1, RegionType::Dielectric, 2), bar}, 2, segments);
  ASSERT_EQ(cut.preparedRegions.size(), 3);
  const std::map<int, double> pieces = geometry_test::areaPerLabel(meshOf(segments));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_NEAR(pieces.at(1), 3, 1e-12);
  EXPECT_NEAR(std::min(pieces.at(2), pieces.at(3)), 2, 1e-12);
  EXPECT_NEAR(std::max(pieces.at(2), pieces.at(3)), 3, 1e-12);

  // A conductor inside a dielectric leaves a hole in it; both solver kinds mesh the ring.
  for (qint32 kind : {2, 0}) {
    SCOPED_TRACE(kind);
    Regions ring =
        prepared({rectRegion(0, 0, 4, 4, RegionType::Dielectric, 2),
                  rectRegion(1, 1, 2, 2, RegionType::Conductor, 1, PelzoMaterial::Metal, 1)},
                 kind, segments);
    ASSERT_EQ(polygonRings(ring.preparedRegions[1].arbitraryPolygon).size(), 2);
    if (kind == 2) {
      geometry_test::expectAreas(meshOf(segments), {{1, 1}, {2, 15}});
    } else {
      geometry_test::expectAreas(meshOf(segments), {{2, 15}});
      EXPECT_EQ(count(segments, 0, 2, 3), 4);  // the conductor's surface, kind id + 2
    }
  }

  // A clockwise polygon meshes like its counter-clockwise twin.
  RegionDesc clockwise = rectRegion(0, 0, 3, 1, RegionType::Dielectric, 1);
  std::reverse(clockwise.arbitraryPolygon.begin(), clockwise.arbitraryPolygon.end());
  Regions turned = prepared({clockwise}, 2, segments);
  EXPECT_GT(polygonArea(turned.preparedRegions[0].arbitraryPolygon), 0);
  geometry_test::expectAreas(meshOf(segments), {{1, 3}});
}

TEST(BuildSegments, SharedEdgesAndKinds) {
  const RegionDesc slab = rectRegion(0, 0, 4, 2, RegionType::Dielectric, 2);
  const RegionDesc trace =
      rectRegion(1, 2, 2, 2.5, RegionType::Conductor, 1, PelzoMaterial::Metal, 1);

  // Solver kind 2 meshes the metal trace: the shared edge once with kind 0, free edges kind 1.
  QVector<MeshSegment> segments;
  Regions regions = prepared({slab, trace}, 2, segments);
  EXPECT_EQ(regions.preparedRegions[1].arbitraryPolygon.size(), 6);  // corners inserted
  EXPECT_EQ(segments.size(), 4 + 5);
  EXPECT_EQ(count(segments, 1, 2, 0), 1);
  EXPECT_EQ(count(segments, 1, 0, 1), 3);
  EXPECT_EQ(count(segments, 2, 0, 1), 5);

  // Solver kind 0: the trace's surface carries its kind whether it comes before or after the
  // slab, and both give the same mesh.
  QVector<MeshSegment> before;
  prepared({slab, trace}, 0, before);
  RegionDesc late_trace = trace;
  late_trace.priority = 3;
  QVector<MeshSegment> after;
  prepared({slab, late_trace}, 0, after);
  EXPECT_EQ(count(before, 0, 2, 3), 1);
  EXPECT_EQ(count(after, 1, 0, 3), 1);
  EXPECT_EQ(before.size(), 6);
  EXPECT_EQ(after.size(), 6);
  // The same pieces of boundary with the same kinds, only walked from the other side.
  auto pieces = [](const QVector<MeshSegment>& list) {
    std::vector<std::tuple<double, double, double, double, int>> result;
    for (const MeshSegment& s : list) {
      const bool forward = std::make_pair(s.x1, s.y1) < std::make_pair(s.x2, s.y2);
      result.emplace_back(forward ? s.x1 : s.x2, forward ? s.y1 : s.y2, forward ? s.x2 : s.x1,
                          forward ? s.y2 : s.y1, s.kind);
    }
    std::sort(result.begin(), result.end());
    return result;
  };
  EXPECT_EQ(pieces(before), pieces(after));
  const MeshGeom a = meshOf(before);
  const MeshGeom b = meshOf(after);
  EXPECT_NEAR(geometry_test::areaPerLabel(a).at(2), 8.0, 1e-12);
  EXPECT_NEAR(geometry_test::areaPerLabel(b).at(1), 8.0, 1e-12);

  // A ground region's edges are kind 2, in either solver kind.
  for (qint32 kind : {0, 2}) {
    QVector<MeshSegment> grounded;
    prepared({slab, rectRegion(0, -1, 4, 0, RegionType::Ground, 1, PelzoMaterial::Metal)}, kind,
             grounded);
    int ground_kinds = 0;
    for (const MeshSegment& s : grounded) ground_kinds += s.kind == 2;
    EXPECT_EQ(ground_kinds, kind == 2 ? 4 : 1) << kind;
  }
}

TEST(RegionSymmetry, MirroredPairsOnly) {
  const RegionDesc slab = rectRegion(0, 0, 10, 2, RegionType::Dielectric, 3);
  const RegionDesc left =
      rectRegion(2, 2, 3, 2.5, RegionType::Conductor, 1, PelzoMaterial::Metal, 1);
  const RegionDesc right =
      rectRegion(7, 2, 8, 2.5, RegionType::Conductor, 2, PelzoMaterial::Metal, 2);
  Regions regions;
  EXPECT_FALSE(regions.isSymmetric());
  regions.setDefinedRegions({slab, left, right});
  EXPECT_TRUE(regions.isSymmetric());
  // Up by 3.5 % of the box's smaller side.
  regions.setDefinedRegions(
      {slab, left,
       rectRegion(7, 2.0875, 8, 2.5875, RegionType::Conductor, 2, PelzoMaterial::Metal, 2)});
  EXPECT_FALSE(regions.isSymmetric());
  RegionDesc other = right;
  other.material.sigma = 1e6;
  regions.setDefinedRegions({slab, left, other});
  EXPECT_FALSE(regions.isSymmetric());
}

}  // namespace
