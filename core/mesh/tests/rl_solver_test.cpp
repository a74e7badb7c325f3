// The resistance and inductance solver against closed forms: DC resistance of meshed conductors
// with and without a meshed return, the skin effect of a coaxial line, a wire inside an open
// boundary; the packing of three conductors and the rules of the adaptive loop.

#include "core/mesh/rl_solver.h"
#include "core/mesh/gc_solver.h"
#include "core/mesh/rlgc_data.h"
#include "core/mesh/solver_output.h"
#include "libraries/math/sparse_symmetric_solver.h"
#include "libraries/support/errors.h"
#include "testing/cross_sections.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::Mesh;
using cross_section_test::circle;

constexpr double kPi = 3.141592653589793;
constexpr double kMu0 = kRlVacuumPermeability;
constexpr double kMil = 2.54e-5;
constexpr double kCopper = 5.8e7;

constexpr int kAir = 1;
constexpr int kGround = 2;
constexpr int kDielectric = 100;
constexpr int kTrace = 200;  // first signal conductor; 201, 202 … the next ones

// The area of the regular polygon of `sides` corners on a circle of radius r.
double polygonArea(double r, int sides) {
  return 0.5 * sides * r * r * std::sin(2.0 * kPi / sides);
}

// A cross-section with meshed conductors, in mil. Labels: 1 air, 2 ground (conductor 0), 100 the
// dielectric, 200 + k signal conductor k + 1; all metal is copper.
struct Section {
  QVector<MeshSegment> segments;
  QVector<QPointF> points;
  QVector<MeshEdge> edges;
  QVector<MeshTriangle> triangles;
  int conductors = 0;

  // A closed counter-clockwise polygon with `left` inside.
  void polygon(const QVector<QPointF>& corners, int left, int right, int kind) {
    for (int i = 0; i < corners.size(); ++i) {
      MeshSegment s;
      s.x1 = corners[i].x();
      s.y1 = corners[i].y();
      s.x2 = corners[(i + 1) % corners.size()].x();
      s.y2 = corners[(i + 1) % corners.size()].y();
      s.leftRegion = left;
      s.rightRegion = right;
      s.kind = kind;
      segments.append(s);
    }
  }
  void mesh(double maxEdge) { meshSegments(segments, maxEdge, points, edges, triangles); }
  QVector<qint32> kinds() const {
    QVector<qint32> k;
    for (const MeshSegment& s : segments) k.append(s.kind);
    return k;
  }
  QVector<double> table(double sigma = kCopper) const {
    QVector<double> t;
    for (int label = 1; label < kTrace + conductors; ++label) {
      const bool metal = label == kGround || label >= kTrace;
      const double conductor = label == kGround ? 0 : label >= kTrace ? label - kTrace + 1 : -1;
      t << label << 1.0 << 0.0 << 1.0 << (metal ? sigma : 0.0) << conductor;
    }
    return t;
  }
};

struct RlResult {
  QVector<double> points, edges, r, l, potentials, bx, by, jz;
  QVector<qint32> triangles, marked;
};

RlResult solve(const Section& s, double frequency, int limit, bool adaptive = true,
               double tolerance = 1e-3, double minEdge = 0.0, const QVector<double>& lext = {},
               RlSolver* solver_out = nullptr) {
  RlResult r;
  RlSolver local;
  RlSolver& solver = solver_out ? *solver_out : local;
  solver.rlSolveAdaptive(kMil, s.segments, s.points, s.edges, s.triangles, s.table(), s.kinds(),
                         tolerance, frequency, r.points, r.edges, r.triangles, r.marked, r.r, r.l,
                         r.potentials, r.bx, r.by, r.jz, limit, adaptive, minEdge, false, lext);
  return r;
}

// A copper wire of radius a inside a grounded, unmeshed shield of radius b (no return conductor
// in the mesh: the shield is a zero-potential boundary).
Section coax(double a, double b, int sides, double maxEdge) {
  Section s;
  s.conductors = 1;
  s.polygon(circle(0, 0, a, sides), kTrace, kDielectric, 0);
  s.polygon(circle(0, 0, b, sides), kDielectric, 0, 2);
  s.mesh(maxEdge);
  return s;
}

double relativeError(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

}  // namespace

TEST(RlSolver, DcResistanceAndInductanceOfACoaxialLine) {
  const int sides = 64;
  const Section s = coax(10.0, 23.0, sides, 1.5);
  RlSolver solver;
  const RlResult r = solve(s, 0.0, 20, true, 1e-3, 0.0, {}, &solver);
  ASSERT_EQ(r.r.size(), 1);
  const double area = polygonArea(10.0 * kMil, sides);
  EXPECT_NEAR(r.r[0] * kCopper * area, 1.0, 1e-9);
  // Uniform current: the internal quarter on top of the external inductance.
  const double a = std::sqrt(area / kPi);
  const double b = std::sqrt(polygonArea(23.0 * kMil, sides) / kPi);
  EXPECT_LT(relativeError(r.l[0], kMu0 / (2 * kPi) * (std::log(b / a) + 0.25)), 2e-3);
  // No voltage variables at 0 Hz, and the current density is uniform.
  for (const RlConductor& c : solver.conductorList()) EXPECT_EQ(c.variable, -1);
  for (int t = 0; t < r.jz.size(); ++t)
    if (r.triangles[4 * t + 3] == kTrace) {
      EXPECT_NEAR(r.jz[t] * area, 1.0, 1e-9);
    }
}

TEST(RlSolver, SkinEffectOfACoaxialLine) {
  const int sides = 192;
  const Section s = coax(10.0, 23.0, sides, 2.0);
  const double a = std::sqrt(polygonArea(10.0 * kMil, sides) / kPi);
  const double b = std::sqrt(polygonArea(23.0 * kMil, sides) / kPi);
  const double delta = 10.0 * kMil / 20.0;
  const double f = 1.0 / (kPi * kMu0 * kCopper * delta * delta);
  EXPECT_NEAR(f, 27.08e6, 0.01e6);
  const RlResult r = solve(s, f, 30, true, 2e-4);
  const double rdc = 1.0 / (kCopper * kPi * a * a);
  const double x = a / delta;
  const double omega = 2 * kPi * f;
  const double lext = kMu0 / (2 * kPi) * std::log(b / a);
  EXPECT_LT(relativeError(r.r[0] / rdc, x / 2 + 0.25 + 3 / (64 * x)), 1e-2);
  EXPECT_LT(relativeError((omega * r.l[0] - omega * lext) / rdc, x / 2 - 3 / (64 * x)), 1e-2);
}

// A 1 A wire without return inside an open boundary of 1 in: the field inside the boundary is
// that of the wire alone, and the boundary potential that of the exterior solution, zero 1 m
// from the wire.
TEST(RlSolver, WireInsideAnOpenBoundary) {
  Section s;
  s.conductors = 1;
  s.polygon(circle(0, 0, 10.0, 64), kTrace, kAir, 0);
  s.polygon(circle(0, 0, 1000.0, 128), kAir, 0, 1);
  s.mesh(0.0);
  const RlResult r = solve(s, 0.0, 20, true, 2e-4);
  const double a = std::sqrt(polygonArea(10.0 * kMil, 64) / kPi);
  const double rb = std::sqrt(polygonArea(1000.0 * kMil, 128) / kPi);
  EXPECT_LT(relativeError(r.l[0], kMu0 / (2 * kPi) * (std::log(rb / a) + 0.25)), 5e-3);
  int boundary_nodes = 0;
  for (int p = 0; p < r.points.size() / 2; ++p) {
    const double rho = std::hypot(r.points[2 * p], r.points[2 * p + 1]) * kMil;
    if (rho < 0.99 * 1000.0 * kMil)
      continue;
    ++boundary_nodes;
    EXPECT_LT(relativeError(r.potentials[p], -kMu0 / (2 * kPi) * std::log(rho)), 1e-2) << rho;
  }
  EXPECT_GE(boundary_nodes, 128);
}

// Three wires of different radii inside a meshed ground ring that carries the return current.
TEST(RlSolver, ThreeConductorsWithAMeshedReturn) {
  const int sides = 48;
  const double radii[3] = {3.0, 4.0, 5.0};
  Section s;
  s.conductors = 3;
  for (int k = 0; k < 3; ++k)
    s.polygon(circle(-15.0 + 15.0 * k, 0, radii[k], sides), kTrace + k, kDielectric, 0);
  s.polygon(circle(0, 0, 30.0, 2 * sides), kDielectric, kGround, 0);
  s.polygon(circle(0, 0, 34.0, 2 * sides), kGround, 0, 2);
  s.mesh(2.0);
  const double ground =
      1.0 / (kCopper * (polygonArea(34.0 * kMil, 2 * sides) - polygonArea(30.0 * kMil, 2 * sides)));
  auto own = [&](int k) { return 1.0 / (kCopper * polygonArea(radii[k] * kMil, sides)); };

  const RlResult dc = solve(s, 0.0, 1, false);
  ASSERT_EQ(dc.r.size(), 6);
  ASSERT_EQ(dc.l.size(), 6);
  // By rows: R11, R12, R13, R22, R23, R33.
  const double expected[6] = {own(0) + ground, ground, ground,
                              own(1) + ground, ground, own(2) + ground};
  for (int k = 0; k < 6; ++k) EXPECT_LT(relativeError(dc.r[k], expected[k]), 1e-9) << k;

  // By columns: L11, L12, L22, L13, L23, L33; the selves well above the mutual terms.
  const RlResult ac = solve(s, 1e6, 1, false);
  for (const RlResult* r : {&dc, &ac}) {
    const QVector<double>& l = r->l;
    for (int self : {0, 2, 5})
      for (int mutual : {1, 3, 4}) EXPECT_GT(l[self], 1.5 * l[mutual]);
    EXPECT_GT(l[3], 0.0);
  }
  // The output record unpacks R by rows and L by columns into one symmetric matrix.
  SolverOutputData record;
  RlSolver solver;
  solver.rlSolveAdaptive(kMil, s.segments, s.points, s.edges, s.triangles, s.table(), s.kinds(),
                         1e-3, 1e6, record, 1, false, 0.0, false, {});
  EXPECT_EQ(record.packedFirst, ac.l);
  EXPECT_EQ(record.packedSecond, ac.r);
  EXPECT_EQ(record.nodeValues.size(), 3 * record.points.size() / 2);
  record.takeSolverResults(RlResults, true);
  ASSERT_EQ(record.matrix.size(), 3);
  EXPECT_EQ(record.matrix[0][2].imag(), ac.r[2]);
  EXPECT_EQ(record.matrix[1][1].real(), ac.l[2]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(record.matrix[i][j], record.matrix[j][i]);

  // The skin effect raises every self resistance.
  for (int k : {0, 3, 5}) EXPECT_GT(ac.r[k], dc.r[k]) << k;
}

TEST(RlSolver, RulesOfTheAdaptiveLoop) {
  const Section s = coax(10.0, 23.0, 32, 4.0);
  const int initial = s.triangles.size();
  struct Case {
    const char* name;
    int limit;
    bool adaptive;
    double minEdge;
    bool refined;
    bool marks;
  };
  const Case cases[] = {{"adaptive off keeps its marks unfiltered", 20, false, 1e9, false, true},
                        {"limit 1", 1, true, 0.0, false, true},
                        {"filter empties the list", 20, true, 1e9, false, false},
                        {"refines", 3, true, 0.0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RlResult r = solve(s, 1e7, c.limit, c.adaptive, 1e-3, c.minEdge);
    EXPECT_EQ(r.triangles.size() / 4 > initial, c.refined);
    EXPECT_EQ(!r.marked.isEmpty(), c.marks);
    EXPECT_TRUE(std::is_sorted(r.marked.begin(), r.marked.end()));
    EXPECT_EQ(r.potentials.size(), r.points.size() / 2);
    EXPECT_EQ(r.bx.size(), r.triangles.size() / 4);
    EXPECT_EQ(r.jz.size(), r.triangles.size() / 4);
  }
}

// A pec trace is not meshed: its surface takes the external inductance as its potential.
TEST(RlSolver, PecSurfaceTakesTheExternalInductance) {
  Section s;
  s.conductors = 1;
  s.polygon(circle(0, 0, 10.0, 32), 0, kDielectric, 3);
  s.polygon(circle(0, 0, 23.0, 32), kDielectric, 0, 2);
  s.mesh(2.0);
  const double a = std::sqrt(polygonArea(10.0, 32) / kPi);
  const double b = std::sqrt(polygonArea(23.0, 32) / kPi);
  const double lext = kMu0 / (2 * kPi) * std::log(b / a);
  for (double f : {0.0, 1e9}) {
    const RlResult r = solve(s, f, 1, false, 1e-3, 0.0, {lext});
    int surface = 0;
    for (int p = 0; p < r.points.size() / 2; ++p)
      if (std::hypot(r.points[2 * p], r.points[2 * p + 1]) < 10.0 + 1e-9) {
        ++surface;
        EXPECT_NEAR(r.potentials[p] / lext, 1.0, 1e-12);
      }
    EXPECT_GE(surface, 32);
    // With the flux of the external inductance on the surface the field energy gives it back.
    EXPECT_NEAR(r.l[0] / lext, 1.0, 1e-2);
  }
  EXPECT_THROW(solve(s, 1e9, 1, false, 1e-3, 0.0, {1.0, 2.0}), ERuntimeError);
}

TEST(RlSolver, AFailingSparseSolveIsReportedAndThrown) {
  const Section s = coax(10.0, 23.0, 16, 5.0);
  SparseSolver::SparseSymmetricSolver::setInjectedFactorStatus(-3);
  testing::internal::CaptureStdout();
  const std::string text = orim_test::errorText([&] { solve(s, 1e6, 1); });
  SparseSolver::SparseSymmetricSolver::setInjectedFactorStatus(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Solver returned error code -3\n");
  EXPECT_EQ(text, "The sparse solver failed with error code -3.");
}

TEST(RlSolver, RefusesACrossSectionWithoutSignalConductor) {
  Section s = coax(10.0, 23.0, 16, 5.0);
  s.conductors = 0;
  for (MeshSegment& segment : s.segments)
    if (segment.leftRegion == kTrace)
      segment.leftRegion = kDielectric;
  s.mesh(5.0);
  EXPECT_THROW(solve(s, 0.0, 1), ERuntimeError);
}

// At 10 GHz the current flows in a skin far thinner than the metal: L − R/ω is the external
// inductance, so (L − R/ω)·C = εr/c² with C of the same line from the GC solver.
TEST(RlSolver, StriplineAtHighFrequencyFollowsItsCapacitance) {
  const double f = 1e10;
  const cross_section_test::CrossSection rl =
      cross_section_test::fromGeometry(cross_section_test::copperStripline(2), f);
  RlResult r;
  RlSolver solver;
  solver.rlSolveAdaptive(rl.lengthFactor, rl.segments, rl.points, rl.edges, rl.triangles,
                         rl.regionTable, rl.segmentKinds(), 1e-3, f, r.points, r.edges, r.triangles,
                         r.marked, r.r, r.l, r.potentials, r.bx, r.by, r.jz, 20, true, 0.0, true,
                         {});
  const cross_section_test::CrossSection gc =
      cross_section_test::fromGeometry(cross_section_test::copperStripline(0), f);
  QVector<double> c, g, u, ex, ey, points, edges;
  QVector<qint32> triangles, selected;
  GcSolver gc_solver;
  gc_solver.gcSolveAdaptive(gc.lengthFactor, gc.segments, gc.points, gc.edges, gc.triangles,
                            gc.regionTable, gc.segmentKinds(), 1e-3, f, u, ex, ey, triangles, edges,
                            points, c, g, 20, true, selected, true, 0.0);
  ASSERT_EQ(r.l.size(), 1);
  ASSERT_EQ(c.size(), 1);
  const double omega = 2 * kPi * f;
  EXPECT_NEAR((r.l[0] - r.r[0] / omega) * c[0] / (kMu0 * kGcVacuumPermittivity * 3.5), 1.0, 5e-3);
}

// The stripline over a sweep from 10 MHz to 50 GHz becomes a passive 1 in two-port delayed by
// l·√εr/c.
TEST(RlSolver, StriplineSweepBecomesAPassiveLine) {
  const cross_section_test::CrossSection rl =
      cross_section_test::fromGeometry(cross_section_test::copperStripline(2), 1e9);
  const cross_section_test::CrossSection gc =
      cross_section_test::fromGeometry(cross_section_test::copperStripline(0), 1e9);
  // A lossless dielectric: one GC solve serves every frequency.
  QVector<double> c, g, u, ex, ey, points, edges;
  QVector<qint32> triangles, selected;
  GcSolver gc_solver;
  gc_solver.gcSolveAdaptive(gc.lengthFactor, gc.segments, gc.points, gc.edges, gc.triangles,
                            gc.regionTable, gc.segmentKinds(), 1e-3, 1e9, u, ex, ey, triangles,
                            edges, points, c, g, 20, true, selected, true, 0.0);
  RlgcData data;
  data.portCount = 2;
  const int count = 20;
  for (int k = 0; k < count; ++k) {
    const double f = 1e7 * std::pow(5000.0, k / (count - 1.0));
    RlResult r;
    RlSolver solver;
    solver.rlSolveAdaptive(rl.lengthFactor, rl.segments, rl.points, rl.edges, rl.triangles,
                           rl.regionTable, rl.segmentKinds(), 1e-2, f, r.points, r.edges,
                           r.triangles, r.marked, r.r, r.l, r.potentials, r.bx, r.by, r.jz, 20,
                           true, 0.0, true, {});
    data.freq.append(f);
    data.rl.append({{std::complex<double>(r.l[0], r.r[0])}});
    data.gc.append({{std::complex<double>(c[0], g[0])}});
  }
  PelzoParameterMatrix s;
  data.calculateSParams(s, {1.0, LengthIn}, ImpedanceValue(50.0, Ohm));
  const auto s11 = s.getData(0, 0);
  const auto s21 = s.getData(1, 0);
  int nearest = 0;
  for (int k = 0; k < count; ++k) {
    EXPECT_LE(std::norm(std::complex<double>(s11[k].first, s11[k].second)) +
                  std::norm(std::complex<double>(s21[k].first, s21[k].second)),
              1.0 + 1e-12)
        << data.freq[k];
    if (std::fabs(std::log(data.freq[k] / 1e10)) < std::fabs(std::log(data.freq[nearest] / 1e10)))
      nearest = k;
  }
  const double expected = 0.0254 * std::sqrt(3.5 * kMu0 * kGcVacuumPermittivity);
  const double omega = 2 * kPi * data.freq[nearest];
  const double phase = std::atan2(s21[nearest].second, s21[nearest].first);
  const double turns = std::round((omega * expected + phase) / (2 * kPi));
  EXPECT_NEAR((2 * kPi * turns - phase) / omega / expected, 1.0, 5e-3);
}
