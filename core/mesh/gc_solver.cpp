/*
 * Computes the capacitance and conductance matrices of a cross-section from field energies: each
 * conductor gets its own potential problem, the problems share one matrix, and the energies of
 * single and paired solutions give the packed entries. A pass builds triangle and boundary
 * records, assembles, applies edge conditions, solves, and copies the potentials back into the
 * corners, from which fields, energies and error indicators follow. The steps share the solver's
 * member lists, so they must run in that order. The single energies must also precede the paired
 * ones, which read the fields they store.
 */
#include "core/mesh/gc_solver.h"

#include "core/mesh/index_lists.h"
#include "core/mesh/solver_passes_p.h"
#include "core/mesh/triangle_geometry_p.h"
#include "core/mesh/triangle_sides.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr const char* kSolveFunction = "Core::Mesh::GcSolver::gcSolve";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

}  // namespace

double GcTriangle::signedArea() const {
  return signedTriangleArea(vertices);
}

// The matrix holds the relative permittivity alone; the vacuum value enters later, in the energy.
// With prescribed potentials and no sources, a common factor does not change the solution.
void GcTriangle::gcElementMatrix() {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double area = signedArea();
  const GcComplex eps = relativePermittivity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      elementMatrix[3 * i + j] = eps * ((b[i] * b[j] + c[i] * c[j]) / (4.0 * area));
  for (int i = 0; i < 3; ++i) sides[i] = sideLength(vertices, i);
}

// Needs the corner potentials of the current solve. For different i and j it reads the fields that
// the calls (i, i) and (j, j) left in ex and ey, so both must have run since that solve.
GcComplex GcTriangle::gcTriangleEnergy(int i, int j) {
  GcComplex z;
  const double area = signedArea();
  if (i == j) {
    double b[3], c[3];
    sideCoefficients(vertices, b, c);
    const GcNode(&corners)[3] = vertices;
    GcComplex sb, sc;
    for (int k = 0; k < 3; ++k) {
      sb += b[k] * corners[k].potentials[i];
      sc += c[k] * corners[k].potentials[i];
    }
    ex[i] = -sb / (2.0 * area);
    ey[i] = -sc / (2.0 * area);
    // The square is taken without conjugation, so the energy stays complex; gcSolve reads
    // capacitance from its real part and conductance from its imaginary part.
    z = ex[i] * ex[i] + ey[i] * ey[i];
  } else {
    // The problem is linear, so the field with both conductors at 1 V is the sum of the two stored
    // fields.
    const GcComplex sx = ex[i] + ex[j];
    const GcComplex sy = ey[i] + ey[j];
    z = sx * sx + sy * sy;
  }
  return 0.5 * kGcVacuumPermittivity * relativePermittivity() * z * area;
}

void GcTriangle::gcEdgeFluxes(int k) {
  double b[3], c[3];
  sideCoefficients(vertices, b, c);
  const double area = signedArea();
  const GcNode(&corners)[3] = vertices;
  GcComplex gx, gy;
  for (int j = 0; j < 3; ++j) {
    gx += b[j] * corners[j].potentials[k];
    gy += c[j] * corners[j].potentials[k];
  }
  gx /= 2.0 * area;
  gy /= 2.0 * area;
  const GcComplex eps = relativePermittivity();
  // (b, c) of side i is a normal as long as the side, so dividing by the side length leaves the
  // normal component of ε·grad u. The sides must already be stored by gcElementMatrix, and the
  // call for the next k overwrites these fluxes.
  for (int i = 0; i < 3; ++i) edgeFluxes[i] = (eps * gx * b[i] + eps * gy * c[i]) / sides[i];
}

// Jumps are weighted by side length: sides 3, 4, 5 with jumps 1, 0, 0 give 0.15·sqrt(0.5·9), about
// 0.32. The second term adds the residual over the area, scaled by the longest side, and vanishes
// for a zero residual.
void GcTriangle::gcErrorIndicator(double j0, double j1, double j2, GcComplex residual) {
  const double* l = sides;
  const double jump[3] = {j0, j1, j2};
  const double h = std::max({l[0], l[1], l[2]});
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) sum += l[i] * l[i] * jump[i] * jump[i];
  const double r2 = std::norm(residual);
  errorIndicator =
      0.15 * std::sqrt(0.5 * sum) + 0.15 * h * std::sqrt(signedArea() * (r2 + r2 + r2) / 3.0);
}

bool GcBoundaryTriangle::gcOpenBoundaryTerm() {
  const int v = localVertex;
  // The conditioned edge joins the two corners after v, wrapping round: v = 1 gives corners 2 and
  // 0. For -1 this handles the edge between corners 0 and 1.
  const GcNode& pa = triangle.vertices[v < 0 ? 0 : (v + 1) % 3];
  const GcNode& pb = triangle.vertices[v < 0 ? 1 : (v + 2) % 3];
  const GcComplex coefficient = -triangle.relativePermittivity() * openBoundaryFactor(pa, pb);
  if (!std::isfinite(coefficient.real()) || !std::isfinite(coefficient.imag()))
    return false;
  setOpenBoundaryMatrix(openBoundaryMatrix, coefficient);
  return true;
}

GcSolver::~GcSolver() {
  releaseRecords(triangles_);
  releaseRecords(boundary_);
}

void GcSolver::gcSolve(double lengthFactor, const QVector<double>& points,
                       const QVector<double>& edges, const QVector<qint32>& triangles,
                       const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                       double tolerance, double frequency, QVector<qint32>& selected,
                       QVector<double>& c, QVector<double>& g, QVector<double>& potentials,
                       QVector<double>& ex, QVector<double>& ey, bool noFieldOutput) {
  const qint32 largest_kind = largestSegmentKind(segmentKinds);
  // Kind 3 is the first conductor, so a largest kind of 4 means two conductors, and 2 or less
  // means none.
  if (largest_kind - 2 <= 0)
    throwMeshError(tr("The cross-section has no signal conductor."), kSolveFunction);
  checkLengthFactor(lengthFactor, kSolveFunction);

  const int n = pointCount(points);
  setNodesFromPoints(points, n, lengthFactor, nodes_);
  releaseRecords(triangles_);
  releaseRecords(boundary_);
  gcBuildModel(edges, triangles, regionTable, segmentKinds, frequency);
  gcAssembleMatrix();
  gcApplyBoundaryConditions();
  gcSparseSolve();

  const int count = conductorCount_;
  const double omega = 2.0 * kPi * frequency;
  c.fill(0.0, count * (count + 1) / 2);
  g.fill(0.0, count * (count + 1) / 2);
  QVector<GcComplex> diagonal(count);
  for (int k = 0; k < count; ++k) {
    // At 1 V the energy is half the capacitance, hence the factor 2.
    diagonal[k] = 2.0 * gcPairEnergy(k, k);
    c[k] = diagonal[k].real();
    // Losses make the imaginary part of the permittivity negative, so the factor −ω gives a
    // positive conductance. At zero frequency it gives 0.
    g[k] = diagonal[k].imag() * -omega;
    gcMarkTriangles(k, tolerance, selected);
  }
  // Several conductors can mark the same triangle.
  sortWithoutRepeats(selected);

  int p = count;
  for (int j = 0; j + 1 < count; ++j)
    for (int l = j + 1; l < count; ++l) {
      // Twice the energy of the summed field is Cjj + Cll + 2·Cjl, so removing the diagonals and
      // halving leaves Cjl: 7 with diagonals 5 and 4 gives −1. This loop needs every diagonal
      // finished first.
      const GcComplex y = (2.0 * gcPairEnergy(j, l) - diagonal[j] - diagonal[l]) / 2.0;
      c[p] = y.real();
      g[p] = y.imag() * -omega;
      ++p;
    }

  if (noFieldOutput)
    return;
  for (int k = 0; k < count; ++k)
    for (const GcNode& node : nodes_) potentials.append(node.potentials[k].real());
  for (int k = 0; k < count; ++k)
    for (const GcTriangle& t : triangles_) ex.append(t.ex[k].real());
  for (int k = 0; k < count; ++k)
    for (const GcTriangle& t : triangles_) ey.append(t.ey[k].real());
}

void GcSolver::gcBuildModel(const QVector<double>& edges, const QVector<qint32>& triangles,
                            const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                            double frequency) {
  conductorCount_ = largestSegmentKind(segmentKinds) - 2;
  readMeshTriangles(triangles, regionTable, nodes_, kSolveFunction, triangles_,
                    [frequency](GcTriangle& triangle, const double* row) {
                      const double eps_r = row[1];
                      const double tan_delta = row[2];
                      const double sigma = row[4];
                      // The imaginary part is negative for a lossy material: εr = 4, tanδ = 0.02
                      // and σ = 0 give −0.08. At zero frequency the σ term would divide by zero,
                      // so it is left out.
                      triangle.permittivity[0] = eps_r;
                      // A frequency that is not a number counts as not 0.
                      triangle.permittivity[1] =
                          frequency != 0.0 ? -eps_r * tan_delta - sigma / (2.0 * kPi * frequency *
                                                                           kGcVacuumPermittivity)
                                           : -eps_r * tan_delta;
                    });
  appendConditionedTriangles(edges, triangles, segmentKinds, kSolveFunction, triangles_, boundary_);
  // Taking the pointer once detaches the implicitly shared vector before the loop; each call then
  // writes just its own record.
  GcTriangle* records = triangles_.data();
  forEachIndex(triangles_.size(), [&](int t) { records[t].gcElementMatrix(); });
  twinSide_ = twinSides(triangles);
}

void GcSolver::gcAssembleMatrix() {
  assembleElementMatrices(matrix_, triangles_, nodes_.size());
}

void GcSolver::gcApplyBoundaryConditions() {
  const int n = nodes_.size();
  rhs_.fill(GcComplex(), conductorCount_ * n);
  for (GcBoundaryTriangle& record : boundary_) {
    const int v = record.localVertex;
    const GcNode* corner = record.triangle.vertices;
    const int a = corner[v < 0 ? 0 : (v + 1) % 3].number - 1;
    const int b = corner[v < 0 ? 1 : (v + 2) % 3].number - 1;
    // An edge whose coefficient is not finite (midpoint at the origin or 1 m from it) keeps the
    // natural condition.
    const bool open = record.kind == 1 && record.gcOpenBoundaryTerm();
    // A triangle with two conditioned edges (v = -1) also passes its third corner, so all three
    // corners take part. Numbers are one-based, hence the −1.
    applyEdgeCondition(matrix_, rhs_, n, record.kind, a, b, v < 0 ? corner[2].number - 1 : -1,
                       open ? record.openBoundaryMatrix : nullptr, kGcPenalty);
  }
}

void GcSolver::gcSparseSolve() {
  QVector<GcComplex> solution;
  const int status = solveSymmetricSystem(matrix_, conductorCount_, rhs_, solution);
  if (status != 0)
    throwMeshError(tr("The sparse solver failed with error code %1.").arg(status), kSolveFunction);
  // The nodes receive the solution first because the triangles hold copies of them, which the next
  // call refreshes. The triangle copies inside the boundary records are not refreshed here.
  appendNodeSolutions(nodes_, solution, conductorCount_, nodes_.size());
  refreshAllCorners(triangles_, nodes_);
}

GcComplex GcSolver::gcPairEnergy(int i, int j) {
  return sumOverTriangles<GcComplex>(triangles_, [&](GcTriangle& t) {
    // Resizing to the same length keeps the values, so fields stored by earlier diagonal calls
    // survive for the paired ones.
    t.ex.resize(conductorCount_);
    t.ey.resize(conductorCount_);
    return t.gcTriangleEnergy(i, j);
  });
}

void GcSolver::gcMarkTriangles(int k, double tolerance, QVector<qint32>& selected) {
  const QVector<double> indicators = fluxJumpIndicators(
      triangles_, twinSide_, &GcTriangle::edgeFluxes, [k](GcTriangle& t) { t.gcEdgeFluxes(k); },
      [](GcTriangle& t, const double jump[3]) {
        t.gcErrorIndicator(jump[0], jump[1], jump[2], GcComplex());
      });
  // The threshold scales with the largest permittivity magnitude and potential, which makes the
  // tolerance relative: 4, 1 V and 0.01 give 0.04.
  double largest_eps = 0.0;
  for (const GcTriangle& t : triangles_)
    largest_eps = std::max(largest_eps, std::abs(t.relativePermittivity()));
  selectAboveThreshold(indicators, largest_eps * largestPotential(nodes_, k) * tolerance, selected);
}

void gcFilterMinEdge(const QVector<qint32>& triangles, const QVector<double>& points,
                     QVector<qint32>& selected, double minEdge) {
  QVector<qint32> kept;
  for (qint32 t : selected) {
    const qint32* corner = triangles.constData() + kTriangleRows * t;
    bool long_enough = true;
    for (int i = 0; i < 3; ++i) {
      const qint32 p = corner[i];
      const qint32 q = corner[(i + 1) % 3];
      const double length =
          std::hypot(points[2 * q] - points[2 * p], points[2 * q + 1] - points[2 * p + 1]);
      // The comparison is strict, so sides 3, 4, 5 with a minimum of 3 drop the triangle.
      long_enough = long_enough && length > minEdge;
    }
    if (long_enough)
      kept.append(t);
  }
  selected = kept;
}

void GcSolver::gcSolveAdaptive(double lengthFactor, const QVector<MeshSegment>& segments,
                               const QVector<QPointF>& pointList, const QVector<MeshEdge>& edgeList,
                               const QVector<MeshTriangle>& triangleList,
                               const QVector<double>& regionTable,
                               const QVector<qint32>& segmentKinds, double tolerance,
                               double frequency, QVector<double>& potentials, QVector<double>& ex,
                               QVector<double>& ey, QVector<qint32>& triangles,
                               QVector<double>& edges, QVector<double>& points, QVector<double>& c,
                               QVector<double>& g, int iterationLimit, bool adaptive,
                               QVector<qint32>& selected, bool noFieldOutput, double minEdge) {
  runAdaptivePasses(
      segments, pointList, edgeList, triangleList, points, edges, triangles, selected,
      iterationLimit, adaptive, minEdge,
      [&] {
        gcSolve(lengthFactor, points, edges, triangles, regionTable, segmentKinds, tolerance,
                frequency, selected, c, g, potentials, ex, ey, noFieldOutput);
      },
      [&] {
        // gcSolve appends to these lists, so values from an earlier mesh would otherwise stay in
        // front of the new ones. C and G need no clearing because each pass refills them.
        potentials.clear();
        ex.clear();
        ey.clear();
      });
}

}  // namespace Mesh
}  // namespace Core
