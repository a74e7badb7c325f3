// The capacitance and conductance solver against closed forms (coaxial line, stripline,
// microstrip), its loss terms, conductor pairs, the rules of the adaptive loop and its refusals.

#include "core/mesh/gc_solver.h"
#include "core/mesh/cocable.h"
#include "core/mesh/lext_solver.h"
#include "libraries/math/sparse_symmetric_solver.h"
#include "libraries/support/errors.h"
#include "testing/cross_sections.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

using namespace Core::Mesh;
using cross_section_test::CrossSection;
using cross_section_test::Material;

constexpr double kPi = 3.141592653589793;
constexpr double kMu0 = 1.2566370614359173e-6;
const double kLight = 1.0 / std::sqrt(kMu0 * kGcVacuumPermittivity);
const double kEta = std::sqrt(kMu0 / kGcVacuumPermittivity);

struct GcResult {
  QVector<double> c, g, potentials, ex, ey, points, edges;
  QVector<qint32> triangles, selected;
};

GcResult solve(const CrossSection& cs, double frequency, int limit, bool adaptive = true,
               double tolerance = 1e-3, double min_edge = 0.0, bool no_fields = false,
               const QVector<double>* table = nullptr) {
  GcResult r;
  GcSolver solver;
  solver.gcSolveAdaptive(cs.lengthFactor, cs.segments, cs.points, cs.edges, cs.triangles,
                         table ? *table : cs.regionTable, cs.segmentKinds(), tolerance, frequency,
                         r.potentials, r.ex, r.ey, r.triangles, r.edges, r.points, r.c, r.g, limit,
                         adaptive, r.selected, no_fields, min_edge);
  return r;
}

// The region table with every dielectric row (labels 100 to 199) set to `m`.
QVector<double> withDielectric(QVector<double> table, const Material& m) {
  for (int row = 99; row < 199 && 6 * row + 5 < table.size(); ++row) {
    table[6 * row + 1] = m.epsR;
    table[6 * row + 2] = m.tanDelta;
    table[6 * row + 4] = m.sigma;
  }
  return table;
}

double relativeError(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

// Two triangles splitting the unit square along its diagonal, grounded at y = 0 and held at
// 1 V at y = 1, so the exact potential is u = y in both; the sides x = 0 and x = 1 have the
// kinds given. Labels 1 and 2.
struct SquarePair {
  QVector<double> points{0, 0, 1, 0, 1, 1, 0, 1};
  QVector<double> edges;
  QVector<qint32> triangles{0, 1, 2, 1, 0, 2, 3, 2};
  QVector<qint32> kinds;
  explicit SquarePair(qint32 sides_kind, double shift_y = 0.0) {
    for (int i = 0; i < 4; ++i) points[2 * i + 1] += shift_y;
    // bottom, right, top, left as segments 0 to 3
    const int ends[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (int s = 0; s < 4; ++s) edges << ends[s][0] << ends[s][1] << 0 << 1 << s << 0 << 0;
    kinds = {2, sides_kind, 3, sides_kind};
  }
  QVector<double> table(double eps1, double eps2) const {
    return {1, eps1, 0, 1, 0, -1, 2, eps2, 0, 1, 0, -1};
  }
};

}  // namespace

TEST(GcSolver, CoaxialLineMatchesItsClosedFormAfterTheLoop) {
  const CrossSection cs = cross_section_test::coaxial(10.0, 23.0, {2.1}, 96, 4.0);
  const double reference = 2 * kPi * kGcVacuumPermittivity * 2.1 / std::log(2.3);
  const GcResult first = solve(cs, 1e9, 1);
  const GcResult loop = solve(cs, 1e9, 20);
  ASSERT_EQ(loop.c.size(), 1);
  EXPECT_LT(relativeError(loop.c[0], reference), 5e-3);
  EXPECT_LT(relativeError(loop.c[0], reference), relativeError(first.c[0], reference));
  EXPECT_GT(triangleCount(loop.triangles), triangleCount(first.triangles));

  const QVector<double> air = withDielectric(cs.regionTable, {1.0});
  const GcResult vacuum = solve(cs, 1e9, 20, true, 1e-3, 0.0, false, &air);
  const double z0 = 1.0 / (kLight * std::sqrt(loop.c[0] * vacuum.c[0]));
  EXPECT_LT(relativeError(z0, kEta / (2 * kPi) / std::sqrt(2.1) * std::log(2.3)), 5e-3);
  for (double g : loop.g) EXPECT_NEAR(g, 0.0, 1e-12 * loop.c[0]);  // lossless
}

// The same line as the coaxial-cable geometry builds and meshes it (r = 10 mil, a 13 mil
// jacket), through both solvers: C and L against their closed forms, and L·C_air = μ0ε0.
TEST(GcSolver, CoaxialCableGeometryEndToEnd) {
  CoCable cable;
  cable.n = 1;
  cable.setConductorSize({10.0, LengthMil});
  cable.setDielectricSize({13.0, LengthMil});
  cable.solverKind = 1;
  cable.dielectricMaterial.epsilon.value = 2.1;
  cable.remesh();
  const CrossSection cs = cross_section_test::fromGeometry(cable, 1e9);
  const GcResult r = solve(cs, 1e9, 20);
  EXPECT_LT(relativeError(r.c[0], 2 * kPi * kGcVacuumPermittivity * 2.1 / std::log(2.3)), 5e-3);

  LextSolver lext;
  QVector<double> u, bx, by, currents, points, edges, l;
  QVector<qint32> triangles, marked;
  lext.lextSolveAdaptive(cs.lengthFactor, cs.segments, cs.points, cs.edges, cs.triangles,
                         cs.regionTable, cs.segmentKinds(), 1e-3, 1e9, u, bx, by, currents,
                         triangles, edges, points, l, 20, true, marked, true, 0.0);
  EXPECT_LT(relativeError(l[0], kMu0 / (2 * kPi) * std::log(2.3)), 5e-3);
  EXPECT_LT(relativeError(l[0] * r.c[0] / 2.1, kMu0 * kGcVacuumPermittivity), 1e-2);
}

TEST(GcSolver, LossTermsOfTheComplexPermittivity) {
  const CrossSection cs = cross_section_test::coaxial(10.0, 23.0, {2.1}, 48, 3.0);
  struct Case {
    const char* name;
    Material m;
    double f;
  };
  const Case cases[] = {{"tan delta", {2.1, 0.02}, 1e9},
                        {"conductivity", {2.1, 0.0, 1.0, 1e-3}, 1e9},
                        {"conductivity at 0 Hz", {2.1, 0.0, 1.0, 1e-3}, 0.0}};
  const GcResult lossless = solve(cs, 1e9, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QVector<double> table = withDielectric(cs.regionTable, c.m);
    const GcResult r = solve(cs, c.f, 1, false, 1e-3, 0.0, false, &table);
    ASSERT_EQ(r.g.size(), 1);
    const double c0 = r.c[0];
    if (c.m.tanDelta > 0)
      EXPECT_NEAR(r.g[0] / (2 * kPi * c.f * c0 * c.m.tanDelta), 1.0, 1e-9);
    else if (c.f > 0)
      EXPECT_NEAR(r.g[0] / (c.m.sigma * c0 / (kGcVacuumPermittivity * c.m.epsR)), 1.0, 1e-9);
    else
      EXPECT_EQ(r.g[0], 0.0);
    EXPECT_NEAR(c0 / lossless.c[0], 1.0, 1e-12);  // the loss leaves C alone
  }
}

TEST(GcSolver, ConductorPairGivesASymmetricPackedMatrix) {
  const CrossSection cs = cross_section_test::shieldedPair(5.0, 30.0, 40.0, {3.0}, 48, 4.0);
  const GcResult r = solve(cs, 1e9, 20);
  ASSERT_EQ(r.c.size(), 3);  // C11, C22, C12
  EXPECT_LT(relativeError(r.c[1], r.c[0]), 1e-3);
  EXPECT_LT(r.c[2], 0.0);
  EXPECT_GT(r.c[0], -r.c[2]);
  // Fields: one block per conductor of points and of triangles.
  EXPECT_EQ(r.potentials.size(), 2 * pointCount(r.points));
  EXPECT_EQ(r.ex.size(), 2 * triangleCount(r.triangles));
  EXPECT_EQ(r.ey.size(), r.ex.size());
}

// A pass large enough to run its per-triangle steps on several threads gives the same bytes as
// on one: C, G, the fields and the refined mesh of a lossy pair.
TEST(GcSolver, SameBytesOnOneAndOnSeveralThreads) {
  const CrossSection cs = cross_section_test::shieldedPair(5.0, 30.0, 40.0, {3.0, 0.02}, 48, 0.5);
  const auto on = [&](int threads) {
    orim_test::ThreadCountScope scope(threads);
    return solve(cs, 1e9, 2, true, 1e-4);
  };
  const GcResult one = on(1);
  ASSERT_GE(triangleCount(one.triangles), 2 * 8192) << "too small to take the parallel path";
  const auto sameBits = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(),
                                               sizeof(a.constData()[0]) * size_t(a.size())) == 0;
  };
  for (const int threads : {2, 5}) {
    SCOPED_TRACE(threads);
    const GcResult several = on(threads);
    EXPECT_TRUE(sameBits(one.c, several.c));
    EXPECT_TRUE(sameBits(one.g, several.g));
    EXPECT_TRUE(sameBits(one.potentials, several.potentials));
    EXPECT_TRUE(sameBits(one.ex, several.ex));
    EXPECT_TRUE(sameBits(one.ey, several.ey));
    EXPECT_TRUE(sameBits(one.triangles, several.triangles));
    EXPECT_TRUE(sameBits(one.selected, several.selected));
  }
}

TEST(GcSolver, StriplineMatchesTheThickStripFringeAndWheeler) {
  const double b = 20.0;
  const double t = 0.065 * b;
  const double w = 3 * (b - t);
  const double eps_r = 3.5;
  const CrossSection cs = cross_section_test::stripline(w, t, b, w + 6 * b, {eps_r}, b / 4);
  const GcResult r = solve(cs, 1e9, 20);
  const double x = t / b;
  const double q = 1 / (1 - x);
  const double fringe = (2 * q * std::log(q + 1) - (q - 1) * std::log(q * q - 1)) / kPi;
  const double reference = 4 * kGcVacuumPermittivity * eps_r * (w / (b - t) + fringe);
  EXPECT_LT(relativeError(r.c[0], reference), 5e-3);

  // Wheeler's finite-thickness formula.
  const double m = 2 / (1 + 2.0 / 3.0 * x / (1 - x));
  const double dw =
      x / (kPi * (1 - x)) *
      (1 - 0.5 * std::log(std::pow(x / (2 - x), 2) + std::pow(0.0796 * x / (w / b + 1.1 * x), m)));
  const double wp = w / (b - t) + dw;
  const double k = 8 / (kPi * wp);
  const double wheeler =
      30 / std::sqrt(eps_r) * std::log(1 + 4 / (kPi * wp) * (k + std::sqrt(k * k + 6.27)));
  const double z0 = std::sqrt(eps_r) / (kLight * r.c[0]);  // homogeneous: C_air = C / εr
  EXPECT_LT(relativeError(z0, wheeler), 1e-2);
}

TEST(GcSolver, MicrostripMatchesHammerstadJensen) {
  const double h = 10.0;
  const double eps_r = 4.3;
  for (double u : {0.5, 1.0, 3.0}) {
    SCOPED_TRACE(u);
    const CrossSection cs =
        cross_section_test::microstrip(u * h, 0.01 * h, h, 20 * h, {eps_r}, 2 * h);
    const GcResult r = solve(cs, 1e9, 20);
    const QVector<double> air = withDielectric(cs.regionTable, {1.0});
    const GcResult vacuum = solve(cs, 1e9, 20, true, 1e-3, 0.0, false, &air);
    const double z0 = 1 / (kLight * std::sqrt(r.c[0] * vacuum.c[0]));
    const double eps_eff = r.c[0] / vacuum.c[0];

    const double a =
        1 + std::log((std::pow(u, 4) + std::pow(u / 52, 2)) / (std::pow(u, 4) + 0.432)) / 49 +
        std::log(1 + std::pow(u / 18.1, 3)) / 18.7;
    const double bb = 0.564 * std::pow((eps_r - 0.9) / (eps_r + 3), 0.053);
    const double hj_eps = (eps_r + 1) / 2 + (eps_r - 1) / 2 * std::pow(1 + 10 / u, -a * bb);
    const double f = 6 + (2 * kPi - 6) * std::exp(-std::pow(30.666 / u, 0.7528));
    const double z_air = kEta / (2 * kPi) * std::log(f / u + std::sqrt(1 + 4 / (u * u)));
    EXPECT_LT(relativeError(eps_eff, hj_eps), 2e-2);
    EXPECT_LT(relativeError(z0, z_air / std::sqrt(hj_eps)), 2e-2);
  }
}

// atlc, a finite-difference solver, where no closed form exists: a microstrip w = 2h, t = h/8
// on εr = 4.3 in a box grounded 20 h above the ground and beside the strip, drawn as its 24-bit
// bitmap at 16 pixels per h. atlc's finite differences hold the centre of every conductor pixel
// at its potential, so its conductor surfaces run through the centres of their outermost
// pixels: our strip is a pixel narrower and thinner than drawn, half a pixel further from the
// ground (the substrate reaching up to it), and the box walls half a pixel further out.
TEST(GcSolver, GroundedMicrostripAgreesWithAtlc) {
  const QString atlc = QStandardPaths::findExecutable("atlc");
  if (atlc.isEmpty())
    GTEST_SKIP() << "atlc is not installed";
  const int h = 16, t = 2, w = 2 * h, box = 20 * h;
  const int width = 2 * box + 2, height = box + 2;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString bitmap = dir.filePath("microstrip.bmp");
  {
    QFile file(bitmap);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const int row_bytes = (3 * width + 3) / 4 * 4;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54 + row_bytes * height) << quint32(0) << quint32(54) << quint32(40)
        << qint32(width) << qint32(height) << quint16(1) << quint16(24) << quint32(0)
        << quint32(row_bytes * height) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    for (int y = 0; y < height; ++y) {  // bottom row first
      QByteArray row(row_bytes, '\0');
      for (int x = 0; x < width; ++x) {
        const int from_centre = x - width / 2;
        quint32 rgb = 0xffffff;  // air
        if (x == 0 || x == width - 1 || y == 0 || y == height - 1)
          rgb = 0x00ff00;  // ground
        else if (y > h && y <= h + t && from_centre >= -w / 2 && from_centre < w / 2)
          rgb = 0xff0000;  // the strip
        else if (y <= h)
          rgb = 0xabcdef;  // the substrate, given with -d
        row[3 * x] = char(rgb & 0xff);
        row[3 * x + 1] = char((rgb >> 8) & 0xff);
        row[3 * x + 2] = char((rgb >> 16) & 0xff);
      }
      out.writeRawData(row.constData(), row.size());
    }
  }
  QProcess process;
  process.setWorkingDirectory(dir.path());
  process.start(atlc, {"-s", "-S", "-d", "abcdef=4.3", "microstrip.bmp"});
  ASSERT_TRUE(process.waitForFinished(120000));
  const QString text = QString::fromLatin1(process.readAllStandardOutput());
  const QRegularExpressionMatch zo = QRegularExpression("Zo=\\s*([0-9.eE+-]+)").match(text);
  const QRegularExpressionMatch c = QRegularExpression("C=\\s*([0-9.eE+-]+) pF/m").match(text);
  ASSERT_TRUE(zo.hasMatch() && c.hasMatch()) << text.toStdString();

  const CrossSection cs =
      cross_section_test::microstrip(w - 1, t - 1, h + 0.5, box + 0.5, {4.3}, 2 * h, true);
  const GcResult r = solve(cs, 1e9, 20);
  const QVector<double> air = withDielectric(cs.regionTable, {1.0});
  const GcResult vacuum = solve(cs, 1e9, 20, true, 1e-3, 0.0, false, &air);
  EXPECT_LT(relativeError(r.c[0], c.captured(1).toDouble() * 1e-12), 2e-2);
  EXPECT_LT(
      relativeError(1 / (kLight * std::sqrt(r.c[0] * vacuum.c[0])), zo.captured(1).toDouble()),
      2e-2);
}

TEST(GcSolver, AdaptiveLoopRules) {
  const CrossSection coarse = cross_section_test::coaxial(10.0, 23.0, {2.1}, 24, 6.0);
  const int stored = coarse.triangles.size();
  for (const bool adaptive : {false, true}) {
    // Adaptive off, or a limit of 1: one pass on the stored mesh, the selection kept.
    const GcResult r = solve(coarse, 1e9, adaptive ? 1 : 20, adaptive);
    EXPECT_EQ(triangleCount(r.triangles), stored);
    EXPECT_FALSE(r.selected.isEmpty());
    EXPECT_TRUE(std::is_sorted(r.selected.begin(), r.selected.end()));
  }
  // A minimum edge longer than every side stops the loop after its first pass.
  const GcResult filtered = solve(coarse, 1e9, 20, true, 1e-3, 100.0);
  EXPECT_EQ(triangleCount(filtered.triangles), stored);
  EXPECT_TRUE(filtered.selected.isEmpty());
  // Field outputs off: the three lists stay empty.
  const GcResult quiet = solve(coarse, 1e9, 1, true, 1e-3, 0.0, true);
  EXPECT_TRUE(quiet.potentials.isEmpty() && quiet.ex.isEmpty() && quiet.ey.isEmpty());
}

TEST(GcSolver, JumpsAcrossInterfacesOnlyAndALinearPotentialSelectsNothing) {
  for (const double eps2 : {1.0, 4.0}) {
    SCOPED_TRACE(eps2);
    const SquarePair square(0);
    GcSolver solver;
    QVector<qint32> selected;
    QVector<double> c, g, u, ex, ey;
    solver.gcSolve(1.0, square.points, square.edges, square.triangles, square.table(1.0, eps2),
                   square.kinds, 1e-6, 1e9, selected, c, g, u, ex, ey, false);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(u[i], square.points[2 * i + 1], 1e-12);
    // The diagonal is the only interior side: |n·(ε1 − ε2)∇u| = (ε2 − 1)/√2 on it, so each
    // triangle's indicator is 0.15·sqrt(0.5·2·J²); the boundary sides add nothing.
    const double expected = 0.15 * (eps2 - 1.0) / std::sqrt(2.0);
    for (const GcTriangle& t : solver.triangleList())
      EXPECT_NEAR(t.errorIndicator, expected, 1e-12);
    EXPECT_EQ(selected.isEmpty(), eps2 == 1.0);
    // C of the unit square plate: ε0 (ε1 + ε2)/2 per metre.
    EXPECT_NEAR(c[0] / (kGcVacuumPermittivity * (1.0 + eps2) / 2), 1.0, 1e-12);
  }
}

TEST(GcSolver, MinimumEdgeFilterDropsEqualSides) {
  const QVector<double> points{0, 0, 3, 0, 0, 4, 10, 10, 13, 10, 10, 14};
  const QVector<qint32> triangles{0, 1, 2, 1, 3, 4, 5, 1};
  const struct {
    double min_edge;
    QVector<qint32> kept;
  } cases[] = {{2.9, {0, 1}}, {3.0, {}}, {0.0, {0, 1}}, {-1.0, {0, 1}}};
  for (const auto& c : cases) {
    QVector<qint32> selected{0, 1};
    gcFilterMinEdge(triangles, points, selected, c.min_edge);
    EXPECT_EQ(selected, c.kept) << c.min_edge;
  }
}

TEST(GcSolver, RefusalsAndTheOpenBoundaryAtTheOrigin) {
  const SquarePair square(0);
  auto run = [](const SquarePair& s, const QVector<qint32>& kinds) {
    GcSolver solver;
    QVector<qint32> selected;
    QVector<double> c, g, u, ex, ey;
    solver.gcSolve(1.0, s.points, s.edges, s.triangles, s.table(1, 1), kinds, 1e-3, 1e9, selected,
                   c, g, u, ex, ey, false);
    return c;
  };
  try {
    run(square, {2, 0, 2, 0});
    ADD_FAILURE() << "no conductor accepted";
  } catch (const ERuntimeError& e) {
    EXPECT_STREQ(e.what(), "The cross-section has no signal conductor.");
  }

  SparseSolver::SparseSymmetricSolver::setInjectedFactorStatus(-3);
  testing::internal::CaptureStdout();
  try {
    run(square, square.kinds);
    ADD_FAILURE() << "failing solver accepted";
  } catch (const ERuntimeError& e) {
    EXPECT_STREQ(e.what(), "The sparse solver failed with error code -3.");
  }
  SparseSolver::SparseSymmetricSolver::setInjectedFactorStatus(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Solver returned error code -3\n");

  // Open sides whose midpoints lie at the origin (x = 0) and 1 m from it (x = 1): no term there.
  const SquarePair centred(1, -0.5);
  const QVector<double> c = run(centred, centred.kinds);
  ASSERT_EQ(c.size(), 1);
  EXPECT_TRUE(std::isfinite(c[0]));
}
