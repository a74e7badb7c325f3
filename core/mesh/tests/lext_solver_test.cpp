// The external-inductance solver against the coaxial closed form and the TEM identity with the
// capacitance solver, conductor pairs, its pass rules, outputs and refusals.

#include "core/mesh/lext_solver.h"
#include "core/mesh/gc_solver.h"
#include "libraries/math/sparse_symmetric_solver.h"
#include "libraries/support/errors.h"
#include "testing/cross_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace Core::Mesh;
using cross_section_test::CrossSection;

constexpr double kPi = 3.141592653589793;

struct LextResult {
  QVector<double> potentials, bx, by, currents, edges, points, l;
  QVector<qint32> triangles, marked;
};

LextResult solve(const CrossSection& cs, int limit, bool refine, double tolerance = 1e-2,
                 double frequency = 1e9, bool no_fields = false, double min_side = 0.0,
                 LextSolver* solver_out = nullptr) {
  LextResult r;
  LextSolver local;
  LextSolver& solver = solver_out ? *solver_out : local;
  solver.lextSolveAdaptive(cs.lengthFactor, cs.segments, cs.points, cs.edges, cs.triangles,
                           cs.regionTable, cs.segmentKinds(), tolerance, frequency, r.potentials,
                           r.bx, r.by, r.currents, r.triangles, r.edges, r.points, r.l, limit,
                           refine, r.marked, no_fields, min_side);
  return r;
}

CrossSection millimetreCoax(int sides, double max_edge) {
  CrossSection cs = cross_section_test::coaxial(0.5, 1.75, {1.0}, sides, max_edge);
  cs.lengthFactor = 1e-3;
  return cs;
}

double relativeError(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

// The unit square of two triangles (0,1,2) and (0,2,3) with its sides as segments 0 to 3
// (bottom, right, top, left) of the kinds given, in metres.
struct Square {
  QVector<MeshSegment> segments;
  QVector<QPointF> points{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  QVector<MeshEdge> edges;
  QVector<MeshTriangle> triangles{{0, 1, 2, 1}, {0, 2, 3, 1}};
  QVector<qint32> kinds;
  QVector<double> table{1, 1, 0, 1, 0, -1};
  explicit Square(QVector<qint32> k, double dy = 0.0) : kinds(k) {
    for (QPointF& p : points) p.ry() += dy;
    for (int s = 0; s < 4; ++s) {
      const QPointF a = points[s], b = points[(s + 1) % 4];
      segments.append({a.x(), b.x(), a.y(), b.y(), 1, 0, k[s]});
      edges.append({s, (s + 1) % 4, 0.0, 1.0, s, 1, 0});
    }
  }
  LextSolver solve(QVector<double>& l, double length_factor = 1.0) const {
    LextSolver solver;
    QVector<double> u, bx, by, currents, e, p;
    QVector<qint32> t, marked;
    solver.lextSolveAdaptive(length_factor, segments, points, edges, triangles, table, kinds, 1e-2,
                             1e9, u, bx, by, currents, t, e, p, l, 1, false, marked, false, 0.0);
    return solver;
  }
};

}  // namespace

TEST(LextSolver, CoaxialLineMatchesItsClosedFormAfterTheLoop) {
  // At 1 % the indicator selects nothing once the first mesh is fine enough to meet 0.5 %, and
  // stops near 1 % from a coarse one; 0.3 % lets the loop do the work from 24 sides.
  const CrossSection cs = millimetreCoax(24, 0.5);
  const double reference = kLextVacuumPermeability / (2 * kPi) * std::log(3.5);
  const LextResult first = solve(cs, 1, true, 3e-3);
  LextSolver solver;
  const LextResult loop = solve(cs, 10, true, 3e-3, 1e9, false, 0.0, &solver);
  ASSERT_EQ(loop.l.size(), 1);
  EXPECT_LT(relativeError(loop.l[0], reference), 5e-3);
  EXPECT_LT(relativeError(loop.l[0], reference), relativeError(first.l[0], reference));

  // The inner conductor's surface current carries the current 1/L of the unit flux; every
  // constrained potential is 1 to the last bit, or 0 but for the penalty's 1e-70 share.
  double current = 0.0;
  for (const LextBoundaryTriangle& record : solver.boundaryList()) {
    const LextNode& a = record.triangle.vertices[record.edgeStart()];
    const LextNode& b = record.triangle.vertices[record.edgeEnd()];
    const double value = loop.currents[record.outputPosition];
    if (record.kind == 3)
      current += value * std::hypot(b.x - a.x, b.y - a.y);
    if (record.kind == 3)
      EXPECT_EQ(a.potentials[0], 1.0);
    else
      EXPECT_NEAR(a.potentials[0], 0.0, 1e-60);
  }
  // A linear element's field is its mean over the triangle, a little below the field at the
  // surface itself: first order only.
  EXPECT_LT(relativeError(std::fabs(current), 1.0 / loop.l[0]), 0.1);
}

TEST(LextSolver, ConductorPairInsideAShield) {
  auto pair = [](double spacing) {
    CrossSection cs = cross_section_test::shieldedPair(0.3, spacing, 2.0, {1.0}, 32, 0.25);
    cs.lengthFactor = 1e-3;
    return solve(cs, 10, true).l;
  };
  const QVector<double> near = pair(1.2);
  const QVector<double> far = pair(2.2);
  ASSERT_EQ(near.size(), 3);  // L(0,0), L(0,1), L(1,1)
  EXPECT_LT(relativeError(near[2], near[0]), 1e-3);
  EXPECT_GT(near[1], 0.0);
  EXPECT_LT(far[1], near[1]);
}

TEST(LextSolver, TemIdentityWithTheCapacitanceSolver) {
  const double b = 20.0;
  const double t = 0.065 * b;
  const CrossSection cs =
      cross_section_test::stripline(3 * (b - t), t, b, 3 * (b - t) + 6 * b, {1.0}, b / 4);
  const LextResult lext = solve(cs, 20, true, 1e-3);
  GcSolver gc;
  QVector<double> u, ex, ey, p, e, c, g;
  QVector<qint32> tri, selected;
  gc.gcSolveAdaptive(cs.lengthFactor, cs.segments, cs.points, cs.edges, cs.triangles,
                     cs.regionTable, cs.segmentKinds(), 1e-3, 1e9, u, ex, ey, tri, e, p, c, g, 20,
                     true, selected, true, 0.0);
  EXPECT_LT(relativeError(lext.l[0] * c[0], kLextVacuumPermeability * kGcVacuumPermittivity), 1e-2);
}

TEST(LextSolver, PassRules) {
  const CrossSection coarse = millimetreCoax(16, 0.6);
  const int stored = coarse.triangles.size();
  // Refinement off, or a limit of 1: one pass, the marked list filled and sorted.
  for (const auto& [limit, refine] : {std::pair<int, bool>{10, false}, {1, true}}) {
    const LextResult r = solve(coarse, limit, refine);
    EXPECT_EQ(triangleCount(r.triangles), stored);
    EXPECT_FALSE(r.marked.isEmpty());
    EXPECT_TRUE(std::is_sorted(r.marked.begin(), r.marked.end()));
  }
  // A tolerance no indicator exceeds selects nothing and stops after the first pass.
  const LextResult calm = solve(coarse, 10, true, 1e3);
  EXPECT_EQ(triangleCount(calm.triangles), stored);
  EXPECT_TRUE(calm.marked.isEmpty());
  // A minimum side above every side empties the selection after the first pass.
  const LextResult coarse_only = solve(coarse, 10, true, 1e-2, 1e9, false, 10.0);
  EXPECT_EQ(triangleCount(coarse_only.triangles), stored);
  EXPECT_TRUE(coarse_only.marked.isEmpty());

  // An indicator equal to the threshold is not selected. With μr = 1 and the largest potential
  // exactly 1, the threshold is the tolerance itself.
  LextSolver solver;
  const LextResult base = solve(coarse, 1, false, 1e-2, 1e9, false, 0.0, &solver);
  double largest = 0.0;
  int at = -1;
  for (int t = 0; t < solver.triangleList().size(); ++t)
    if (solver.triangleList()[t].errorIndicator > largest) {
      largest = solver.triangleList()[t].errorIndicator;
      at = t;
    }
  ASSERT_TRUE(base.marked.contains(at));
  const LextResult equal = solve(coarse, 1, false, largest);
  EXPECT_FALSE(equal.marked.contains(at));

  // Two conditioned sides of one triangle: one record of the larger kind. Ground and a
  // conductor pin all three corners; two open sides put the outer block on side 0-1.
  QVector<double> l;
  const LextSolver grounded = Square({2, 3, 4, 0}).solve(l);
  ASSERT_EQ(grounded.boundaryList().size(), 2);
  EXPECT_EQ(grounded.boundaryList()[0].kind, 3);
  EXPECT_EQ(grounded.boundaryList()[0].localVertex, -1);
  for (int p = 0; p < 4; ++p)  // conductor 0 holds all of the first triangle, point 3 is pinned
    EXPECT_NEAR(grounded.nodeList()[p].potentials[0], p < 3 ? 1.0 : 0.0, 1e-60) << p;
  const LextSolver open = Square({1, 1, 3, 0}, -1.0).solve(l, 3.0);
  const LextBoundaryTriangle& record = open.boundaryList()[0];
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.localVertex, -1);
  EXPECT_EQ(record.edgeStart(), 0);
  EXPECT_EQ(record.edgeEnd(), 1);
  EXPECT_NE(record.openBoundaryMatrix[0], 0.0);
}

TEST(LextSolver, OutputsAndTheUnusedFrequency) {
  const CrossSection cs = millimetreCoax(16, 0.6);
  LextSolver solver;
  const LextResult full = solve(cs, 3, true, 1e-2, 1e9, false, 0.0, &solver);
  const int t = triangleCount(full.triangles);
  EXPECT_EQ(full.potentials.size(), pointCount(full.points));
  EXPECT_EQ(full.bx.size(), t);
  ASSERT_EQ(full.currents.size(), t);
  QVector<char> on_metal(t, 0);
  for (const LextBoundaryTriangle& record : solver.boundaryList())
    if (record.kind >= 2)
      on_metal[record.outputPosition] = 1;
  for (int i = 0; i < t; ++i) {
    if (!on_metal[i]) {
      EXPECT_EQ(full.currents[i], 0.0) << i;
    }
  }

  const LextResult quiet = solve(cs, 3, true, 1e-2, 1e9, true);
  EXPECT_TRUE(quiet.potentials.isEmpty() && quiet.bx.isEmpty() && quiet.by.isEmpty());
  EXPECT_EQ(quiet.l, full.l);
  EXPECT_EQ(quiet.currents, full.currents);

  const LextResult low = solve(cs, 3, true, 1e-2, 1.0);
  auto same_bytes = [](const QVector<double>& a, const QVector<double>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.constData(), b.constData(), sizeof(double) * a.size()) == 0;
  };
  EXPECT_TRUE(same_bytes(low.l, full.l));
  EXPECT_TRUE(same_bytes(low.potentials, full.potentials));
  EXPECT_TRUE(same_bytes(low.currents, full.currents));
  EXPECT_EQ(low.triangles, full.triangles);
}

TEST(LextSolver, FailuresGiveNoNumber) {
  const CrossSection cs = millimetreCoax(16, 0.6);
  const QVector<qint32> kinds = cs.segmentKinds();
  QVector<qint32> no_conductor = kinds;
  for (qint32& k : no_conductor) k = std::min(k, 2);
  QVector<qint32> missing_first = kinds;  // conductor 0 has no segment, conductor 1 the inner
  for (qint32& k : missing_first)
    if (k == 3)
      k = 4;
  struct Case {
    const char* name;
    QVector<qint32> kinds;
    double length_factor;
    int injected;
    const char* message;
    const char* output;
  };
  const Case cases[] = {
      {"injected sparse status", kinds, 1e-3, -5,
       "The external-inductance solve failed with status -5.", "Solver returned error code -5\n"},
      {"conductor without a segment", missing_first, 1e-3, 0,
       "The external inductance matrix is singular: conductor 1 carries no field.", ""},
      {"no conductor", no_conductor, 1e-3, 0, "The cross-section has no signal conductor.", ""},
      {"unit factor 0", kinds, 0.0, 0, "The length unit of the cross-section is invalid.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LextSolver solver;
    QVector<double> u, bx, by, currents, e, p, l;
    QVector<qint32> t, marked;
    SparseSolver::SparseSymmetricSolver::setInjectedFactorStatus(c.injected);
    testing::internal::CaptureStdout();
    try {
      solver.lextSolveAdaptive(c.length_factor, cs.segments, cs.points, cs.edges, cs.triangles,
                               cs.regionTable, c.kinds, 1e-2, 1e9, u, bx, by, currents, t, e, p, l,
                               5, true, marked, false, 0.0);
      ADD_FAILURE() << "accepted, L = " << (l.isEmpty() ? 0.0 : l[0]);
    } catch (const ERuntimeError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    SparseSolver::SparseSymmetricSolver::setInjectedFactorStatus(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
  }
}
