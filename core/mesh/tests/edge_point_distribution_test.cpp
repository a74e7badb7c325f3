// Boundary edges cut into pieces that follow the sizes at their ends.

#include "core/mesh/edge_point_distribution.h"
#include "core/mesh/tests/mesh_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::Mesh;

// Cuts edges with distributeEdgePoints and checks the chains of shorter edges it returns.
// distribute runs the cutter on a single straight segment and packs its outputs into this struct;
// chain then walks the seven-number rows and turns their end parameters into positions along the
// edge. The tests use those positions to check equal pieces, graded ramps and the point where two
// ramps meet. The last test calls the cutter directly on two edges to check the numbering.
struct Distribution {
  QVector<double> x;
  QVector<double> y;
  QVector<double> edges;
  QVector<double> sizes;
};

// One segment from (0, 0) to (length, 0), one edge over all of it between points 0 and 1.
Distribution distribute(double length, double max_edge, QVector<double> sizes) {
  const DecomposedGeometry geometry = mesh_test::geometry({{0, 0, length, 0, 1, 0}});
  const QVector<double> points{0, 0, length, 0};
  const QVector<double> edges{0, 1, 0, 1, 0, 1, 0};
  Distribution out;
  // The stale 99 must vanish: the short-edge case below compares the whole list, so a cutter that
  // appended instead of replacing would fail there.
  out.edges = {99};
  distributeEdgePoints(geometry, points, edges, max_edge, 1.3, 1e-12, sizes, {length}, out.x, out.y,
                       out.edges);
  out.sizes = sizes;
  return out;
}

// The positions along the edge of the chain of sub-edges, checked to run from point 0 through
// the new points 2, 3, ... in order to point 1.
QVector<double> chain(const Distribution& d, double length) {
  const int count = d.edges.size() / 7;
  QVector<double> positions{0.0};
  double previous = 0.0;
  for (int e = 0; e < count; ++e) {
    const double* c = d.edges.constData() + 7 * e;
    // With three pieces the rows run 0 to 2, 2 to 3 and 3 to 1, since the new points are numbered
    // after the two ends.
    EXPECT_EQ(c[0], e == 0 ? 0 : e + 1);
    EXPECT_EQ(c[1], e + 1 == count ? 1 : e + 2);
    EXPECT_EQ(c[2], previous);
    previous = c[3];
    EXPECT_EQ(c[4], 0);
    EXPECT_EQ(c[5], 1);
    positions << c[3] * length;
    if (e + 1 < count) {
      EXPECT_NEAR(d.x[e], c[3] * length, 1e-12);
      EXPECT_EQ(d.y[e], 0.0);
    }
  }
  EXPECT_EQ(d.x.size(), count - 1);
  EXPECT_DOUBLE_EQ(positions.back(), length);
  return positions;
}

TEST(MeshEdgePoints, UniformModeCutsEqualPieces) {
  const Distribution long_edge = distribute(2.5, 1.0, {1.0, 1.0});
  EXPECT_EQ(long_edge.sizes, QVector<double>({1.0}));
  EXPECT_EQ(long_edge.edges.size(), 21);
  const QVector<double> positions = chain(long_edge, 2.5);
  EXPECT_DOUBLE_EQ(positions[1], 2.5 / 3.0);
  EXPECT_DOUBLE_EQ(positions[2], 5.0 / 3.0);

  // Both sizes reach the maximum of 1, so this is uniform mode too, and 0.8 fits in one piece: the
  // row comes back unchanged.
  const Distribution short_edge = distribute(0.8, 1.0, {1.0, 2.0});
  EXPECT_EQ(short_edge.edges, QVector<double>({0, 1, 0, 1, 0, 1, 0}));
  EXPECT_TRUE(short_edge.x.isEmpty());
  EXPECT_EQ(short_edge.sizes, QVector<double>({1.0}));
}

TEST(MeshEdgePoints, GradedModeRampsUpRunsAndRampsDown) {
  const double length = 10.0;
  const double h = 0.1;
  const Distribution d = distribute(length, 1.0, {h, h});
  EXPECT_EQ(d.sizes, QVector<double>({h, h}));
  const QVector<double> p = chain(d, length);
  QVector<double> pieces;
  for (int k = 1; k < p.size(); ++k) pieces << p[k] - p[k - 1];
  // The ramp up ends where h + 0.3 s reaches the maximum: s = 3; the ramp down starts at 7.
  int ramp_end = 0;
  while (p[ramp_end] < 3.0 - 1e-9) ++ramp_end;
  int run_end = ramp_end;
  while (p[run_end] < 7.0 - 1e-9) ++run_end;
  EXPECT_NEAR(p[ramp_end], 3.0, 1e-9);
  EXPECT_NEAR(p[run_end], 7.0, 1e-9);
  for (int k = 0; k < pieces.size(); ++k) {
    EXPECT_LE(pieces[k], 1.0 + 1e-12) << k;
    // Piece k ends at p[k + 1], so k < ramp_end keeps the growth limit of 1.3 to the pieces of the
    // ramp up.
    if (k > 0 && k < ramp_end) {
      EXPECT_LE(pieces[k], 1.3 * pieces[k - 1] * (1 + 1e-12)) << k;
    }
  }
  EXPECT_GT(ramp_end, 2);
  EXPECT_EQ(run_end - ramp_end, 4);  // four equal pieces of 1 over the run
  EXPECT_LT(pieces.front(), 0.2);
  EXPECT_LT(pieces.back(), 0.2);
}

TEST(MeshEdgePoints, RampsThatMeetBreakAtTheirMeetingPoint) {
  const double h1 = 0.1;
  const double h2 = 0.2;
  const Distribution d = distribute(1.0, 1.0, {h1, h2});
  const QVector<double> p = chain(d, 1.0);
  // Solves h1 + 0.3 s = h2 + 0.3 (1 - s), giving s = 0.1 / 0.6 + 0.5, about 0.667. The size there
  // is about 0.3, below the maximum of 1, so no run separates the ramps.
  const double meeting = (h2 - h1) / (2.0 * 0.3) + 0.5;
  bool found = false;
  for (const double position : p) found = found || std::fabs(position - meeting) < 1e-12;
  EXPECT_TRUE(found) << "no point at " << meeting;
}

TEST(MeshEdgePoints, NewPointsAreNumberedFromThePointCountInEdgeOrder) {
  const DecomposedGeometry geometry = mesh_test::geometry({{0, 0, 3, 0, 1, 0}, {3, 0, 3, 2, 1, 0}});
  // Point 0 lies on neither edge but still counts: four points exist, so the new ones are 4 and 5
  // on the first edge and 6 on the second.
  const QVector<double> points{9, 9, 0, 0, 3, 0, 3, 2};
  const QVector<double> edges{1, 2, 0, 1, 0, 1, 0, 2, 3, 0, 1, 1, 1, 0};
  QVector<double> sizes{1.0};
  QVector<double> x;
  QVector<double> y;
  QVector<double> out;
  distributeEdgePoints(geometry, points, edges, 1.0, 1.3, 1e-12, sizes, {3.0, 2.0}, x, y, out);
  EXPECT_EQ(out, QVector<double>({1,   4, 0, 1.0 / 3, 0,       1, 0,   4, 5, 1.0 / 3, 2.0 / 3, 0,
                                  1,   0, 5, 2,       2.0 / 3, 1, 0,   1, 0, 2,       6,       0,
                                  0.5, 1, 1, 0,       6,       3, 0.5, 1, 1, 1,       0}));
  EXPECT_EQ(x, QVector<double>({1, 2, 3}));
  EXPECT_EQ(y, QVector<double>({0, 0, 1}));
}

}  // namespace
