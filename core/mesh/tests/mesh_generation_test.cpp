// The mesher driver end to end: the meshes of typical cross-sections are conforming, labelled by
// region, cover the regions exactly and come out the same on every run.

#include "core/mesh/mesh_generation.h"
#include "core/mesh/boundary_evaluation.h"
#include "core/mesh/mesh_generation_p.h"
#include "core/mesh/mesh_smoothing.h"
#include "core/mesh/tests/mesh_invariants.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <map>

namespace {

using namespace Core::Mesh;
using mesh_test::Region;

// Corners run counter-clockwise from (x0, y0) as long as x0 < x1 and y0 < y1, and the first corner
// is not repeated at the end.
std::vector<QPointF> rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// One cross-section to mesh. `max_edge` goes straight to generateMesh, where 0.0 asks for the
// default length, a tenth of the larger side of the geometry.
struct Case {
  const char* name;
  std::vector<Region> regions;
  double max_edge;
  bool well_shaped;  // held to the angle and quality bounds
};

// An inner region must come after the one around it, because regionOf keeps the last match. The
// slot names region 1 as the one around it, so its area is taken off there. The two traces name
// none, because the outline of layer 2 already steps around them and their area was never part of
// it.
std::vector<Case> cases() {
  return {
      {"square", {{1, rectangle(0, 0, 1, 1)}}, 0.0, true},
      {"L-shape of two regions",
       {{1, rectangle(0, 0, 2, 1)}, {2, {{0, 1}, {1, 1}, {1, 2}, {0, 2}}}},
       0.25,
       true},
      // A slot 1 % of the side wide, as a region of its own.
      {"square with a slot",
       {{1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {2, rectangle(0.495, 0.25, 0.505, 0.75), 1}},
       0.0,
       false},
      {"layers with two thin traces",
       {{1, rectangle(0, 0, 20, 1)},
        {2,
         {{0, 1},
          {8, 1},
          {8, 1.02},
          {9, 1.02},
          {9, 1},
          {11, 1},
          {11, 1.02},
          {12, 1.02},
          {12, 1},
          {20, 1},
          {20, 2},
          {0, 2}}},
        {3, rectangle(8, 1, 9, 1.02)},
        {4, rectangle(11, 1, 12, 1.02)}},
       0.5,
       false},
  };
}

// The region holding a point: an inner region wins over the one around it.
int regionOf(const std::vector<Region>& regions, double x, double y) {
  // 0 stands for a point in no region; the cases number their regions from 1.
  int found = 0;
  // The loop runs on after a match, so the last region holding the point wins: (0.5, 0.5) in the
  // slotted square lies in regions 1 and 2 and gives 2.
  for (const Region& r : regions) {
    if (mesh_test::insidePolygon(r.corners, x, y))
      found = r.label;
  }
  return found;
}

// Each case is meshed twice: the first mesh is checked for structure, labels, areas, boundary
// points and shape, the second only for equality with the first.
TEST(MeshGeneration, MeshesOfTypicalCrossSectionsHoldTheInvariants) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const DecomposedGeometry geometry = mesh_test::regionsGeometry(c.regions);
    QVector<double> points;
    QVector<double> edges;
    QVector<qint32> triangles;
    generateMesh(geometry, points, edges, triangles, c.max_edge);
    const int nt = triangleCount(triangles);
    // Without triangles the loops below would have nothing to check, so this assertion ends the
    // whole test, later cases included.
    ASSERT_GT(nt, 0);
    EXPECT_TRUE(mesh_test::conformingMesh(points, edges, triangles));

    // Labels by centroid, areas per label, every point used.
    std::map<int, double> area;
    // One flag per point, set by the triangles that use it; a flag still 0 after the loop marks a
    // point belonging to no triangle.
    QVector<char> used(pointCount(points), 0);
    for (int t = 0; t < nt; ++t) {
      // Four values per triangle: three point indices, then the region label. Points are stored
      // flat as x, y pairs, hence the factor 2 in the lookups.
      const qint32* k = triangles.constData() + 4 * t;
      // The centroid lies strictly inside its triangle, so a triangle that stays within one region
      // is never tested on that region's border.
      const double cx = (points[2 * k[0]] + points[2 * k[1]] + points[2 * k[2]]) / 3.0;
      const double cy = (points[2 * k[0] + 1] + points[2 * k[1] + 1] + points[2 * k[2] + 1]) / 3.0;
      EXPECT_EQ(k[3], regionOf(c.regions, cx, cy)) << "triangle " << t;
      area[k[3]] += mesh_test::signedArea(points, triangles, t);
      for (int r = 0; r < 3; ++r) used[k[r]] = 1;
    }
    EXPECT_EQ(used.count(0), 0);
    for (const Region& r : c.regions) {
      // An inner region's area is not part of the one around it.
      double expected = mesh_test::polygonArea(r.corners);
      // For the slotted square, region 1 expects 1 - 0.01 * 0.5 = 0.995.
      for (const Region& inner : c.regions) {
        if (inner.around == r.label)
          expected -= mesh_test::polygonArea(inner.corners);
      }
      // A region that received no triangles reads as area 0 from the map and fails here. The
      // tolerance is relative to the expected area, so the thin traces of area 0.02 are held as
      // tightly as the large layers.
      EXPECT_NEAR(area[r.label], expected, 1e-12 * expected) << "region " << r.label;
    }

    // Boundary points sit on their segments at their parameters.
    for (int e = 0; e < edgeCount(edges); ++e) {
      // Seven values per edge, all stored as doubles; the first two are the point indices of its
      // ends and are cast back to int below.
      const double* column = edges.constData() + 7 * e;
      QVector<double> x;
      QVector<double> y;
      // Evaluates the segment at both end parameters in one call, so x[0], y[0] belong to the
      // start of the edge and x[1], y[1] to its end.
      boundarySegmentPoints(geometry, {qint32(column[EdgeSegment])},
                            {column[EdgeStartParameter], column[EdgeEndParameter]}, x, y);
      for (int end = 0; end < 2; ++end) {
        const int p = int(column[end]);
        EXPECT_NEAR(points[2 * p], x[end], 1e-12);
        EXPECT_NEAR(points[2 * p + 1], y[end], 1e-12);
      }
    }

    QVector<double> quality(nt);
    triangleQuality(points, triangles, quality);
    double mean = 0.0;
    for (const double q : quality) mean += q / nt;
    const double smallest = mesh_test::smallestAngle(points, triangles);
    RecordProperty(std::string(c.name) + " triangles", nt);
    RecordProperty(std::string(c.name) + " smallest angle",
                   QString::number(smallest).toStdString());
    RecordProperty(std::string(c.name) + " mean quality", QString::number(mean).toStdString());
    // Cases with thin regions only have their figures recorded above; they are not held to the
    // bounds.
    if (c.well_shaped) {
      EXPECT_GE(smallest, 20.0);
      EXPECT_GE(mean, 0.9);
    }

    // The same bytes on a second run.
    QVector<double> points2;
    QVector<double> edges2;
    QVector<qint32> triangles2;
    generateMesh(geometry, points2, edges2, triangles2, c.max_edge);
    EXPECT_EQ(std::memcmp(points.constData(), points2.constData(), sizeof(double) * points.size()),
              0);
    EXPECT_EQ(points2.size(), points.size());
    EXPECT_EQ(edges2, edges);
    EXPECT_EQ(triangles2, triangles);
  }
}

// The slot is 0.01 wide in a square of side 1. If a line across it met only one triangle, that
// triangle alone would span the full width at that height.
TEST(MeshGeneration, NarrowSlotIsAtLeastTwoTrianglesWide) {
  const std::vector<Region> regions{{1, rectangle(0, 0, 1, 1)},
                                    {2, rectangle(0.495, 0.25, 0.505, 0.75), 1}};
  QVector<double> points;
  QVector<double> edges;
  QVector<qint32> triangles;
  generateMesh(mesh_test::regionsGeometry(regions), points, edges, triangles, 0.0);
  // Lines across the slot meet at least two of its triangles.
  for (const double y : {0.3117, 0.5013, 0.6891}) {
    int crossed = 0;
    for (int t = 0; t < triangleCount(triangles); ++t) {
      if (triangles[4 * t + 3] != 2)
        continue;
      // The starting values lie beyond all coordinates here, so the first corner replaces both.
      double low = 1e300;
      double high = -1e300;
      for (int r = 0; r < 3; ++r) {
        low = std::min(low, points[2 * triangles[4 * t + r] + 1]);
        high = std::max(high, points[2 * triangles[4 * t + r] + 1]);
      }
      // Strict on both sides: a triangle that only touches the line with a corner or a side is not
      // counted.
      if (low < y && y < high)
        ++crossed;
    }
    EXPECT_GE(crossed, 2) << "at y = " << y;
  }
}

// The expected box is the unit square grown by its side length in each direction, from 0..1 to
// -1..2. In the last check the spacings are 2, 1, 1, 1, 1, so the ratio 1/2 cancels the factor 2
// and the tolerance is 2.2204e-12 again.
TEST(MeshGeneration, FrameOfTheUnitSquare) {
  const QVector<double> boundary{0, 0, 1, 0, 1, 1, 0, 1};
  const MeshFrame frame = meshFrame(boundary, 0.0);
  EXPECT_EQ(frame.box, QVector<double>({-1, -1, 2, -1, 2, 2, -1, 2}));
  EXPECT_EQ(frame.areaTolerance, 2.2204e-12);
  EXPECT_EQ(frame.pointTolerance, 2.2204e-12);
  EXPECT_DOUBLE_EQ(frame.maxEdge, 0.1);
  // A negative maximum is used as it stands; the default takes the larger side.
  EXPECT_EQ(meshFrame(boundary, -0.5).maxEdge, -0.5);
  // The sides are 4 and 1, and a tenth of the larger gives 0.4.
  EXPECT_DOUBLE_EQ(meshFrame({0, 0, 4, 0, 4, 1, 0, 1}, 0.0).maxEdge, 0.4);
  // Unevenly spaced points tighten the point tolerance by shortest over longest spacing.
  EXPECT_DOUBLE_EQ(meshFrame({0, 0, 2, 0, 2, 1, 1, 1, 0, 1}, 0.0).pointTolerance,
                   2.2204e-12 * 2.0 * 1.0 / 2.0);
}

TEST(MeshGeneration, StageMessagesComeInOrder) {
  QStringList messages;
  // The lambda appends to the local list by reference, so messages arrive in the order they are
  // emitted.
  const auto connection = QObject::connect(&MessageOutputRegisterer::instance(),
                                           &MessageOutputRegisterer::messageReceived,
                                           [&](MessageLevel::Type level, const QString& text) {
                                             EXPECT_EQ(level, MessageLevel::Info);
                                             messages << text;
                                           });
  const DecomposedGeometry square = mesh_test::regionsGeometry({{1, rectangle(0, 0, 1, 1)}});
  QVector<double> points;
  QVector<double> edges;
  QVector<qint32> triangles;
  generateMesh(square, points, edges, triangles, 0.0);
  // The first three stages appear twice, before and after the edge points are distributed, since
  // the boundary is triangulated again with the new points.
  const QStringList stages{"Triangulate edges...",
                           "Make sure that triangulation respects boundaries...",
                           "Determine internal triangles...",
                           "Check for narrow geometries...",
                           "Distribute edge points...",
                           "Triangulate edges...",
                           "Make sure that triangulation respects boundaries...",
                           "Determine internal triangles...",
                           "Determine large triangles inside geometry and refine..."};
  // Strictly greater, because the message right after the stages is read below.
  ASSERT_GT(messages.size(), stages.size());
  EXPECT_EQ(messages.mid(0, stages.size()), stages);
  EXPECT_TRUE(QRegularExpression("^Iteration: 1;   Total number of triangles: \\d+;  Number of "
                                 "big triangles=\\d+\\.$")
                  .match(messages[stages.size()])
                  .hasMatch())
      << messages[stages.size()].toStdString();

  // Sides cut in halves leave no triangle big: no iteration at all.
  messages.clear();
  points.clear();
  edges.clear();
  triangles.clear();
  generateMesh(square, points, edges, triangles, 0.9);
  // The whole list is compared here, not just its beginning, so a single iteration message would
  // fail the test.
  EXPECT_EQ(messages, stages) << messages.join('|').toStdString();
  // The lambda refers to a local variable, so the connection has to end before that variable goes
  // out of scope.
  QObject::disconnect(connection);
}

TEST(MeshGeneration, BoundariesWithoutAreaAreRefused) {
  const struct {
    const char* name;
    // The flat pair is two segments between x = 0 and x = 1 at y = 0, one running back over the
    // other, so they enclose nothing.
    DecomposedGeometry geometry;
    const char* message;
  } refused[] = {
      {"no segments", {}, "The cross-section has no boundary segments."},
      {"a flat pair",
       {2, 0, 1, 0, 0, 1, 0, 2, 1, 0, 0, 0, 0, 1},
       "The cross-section has no area to mesh."},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    QVector<double> points;
    QVector<double> edges;
    QVector<qint32> triangles;
    try {
      generateMesh(r.geometry, points, edges, triangles, 0.0);
      // Reached only when generateMesh returns normally. An exception of another type is not
      // caught here and fails the test through the framework.
      ADD_FAILURE() << "no error";
    } catch (const ERuntimeError& error) {
      EXPECT_EQ(QString::fromStdString(error.what()), r.message);
    }
  }
}

}  // namespace
