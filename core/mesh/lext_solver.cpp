/*
 * Solves one linear system with a right-hand side for each signal conductor, turns the field
 * energies of the solutions into the packed matrix W and inverts it into the inductance matrix.
 * lextSolve keeps a fixed order: nodes, element matrices, global matrix, edge conditions, solve,
 * then energies and marking, which read the solved potentials. nodes_, triangles_ and boundary_
 * carry the state between these steps, so lextSurfaceCurrents needs a completed lextSolve before
 * it. lextSolveAdaptive hands both to runAdaptivePasses as one pass, with a second callback that
 * empties the results.
 */
#include "core/mesh/lext_solver.h"

#include "core/mesh/index_lists.h"
#include "core/mesh/solver_passes_p.h"
#include "core/mesh/triangle_geometry_p.h"
#include "core/mesh/triangle_sides.h"
#include "libraries/math/dense_kernels.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

constexpr const char* kSolveFunction = "Core::Mesh::LextSolver::lextSolve";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

// Requires i <= j. Column j starts behind the j(j + 1)/2 elements of the columns before it, so (1,
// 2) lies at 1 + 3 = 4.
int packedIndex(int i, int j) {
  return i + j * (j + 1) / 2;
}

// The conductor number counts from 1: lextSolve passes k + 1 for index k, or the status of the
// inversion raised to at least 1.
[[noreturn]] void throwSingular(int conductor) {
  throwMeshError(tr("The external inductance matrix is singular: conductor %1 carries no field.")
                     .arg(conductor),
                 kSolveFunction);
}

}  // namespace

void LextSolver::lextSolve(double lengthFactor, const QVector<double>& points,
                           const QVector<double>& edges, const QVector<qint32>& triangles,
                           const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                           double tolerance, double /*frequency*/, QVector<qint32>& marked,
                           QVector<double>& inductance, QVector<double>& potentials,
                           QVector<double>& bx, QVector<double>& by, bool noFieldOutput) {
  const qint32 largest_kind = largestSegmentKind(segmentKinds);
  // Conductor kinds start at 3. A smaller largest kind would make the conductor count zero or
  // negative and leave w without a first element.
  if (largest_kind < 3)
    throwMeshError(tr("The cross-section has no signal conductor."), kSolveFunction);
  checkLengthFactor(lengthFactor, kSolveFunction);

  const int n = pointCount(points);
  setNodesFromPoints(points, n, lengthFactor, nodes_);
  triangles_.clear();
  boundary_.clear();
  lextAssembleElements(edges, triangles, regionTable, segmentKinds);

  const int count = conductorCount_;
  QVector<double> w(count * (count + 1) / 2, 0.0);
  lextAssembleGlobalMatrix();
  lextApplyBoundaryConditions();
  lextSparseSolve();

  for (int j = 0; j < count; ++j) {
    // With A = 1 on conductor j alone the energy is W(j, j)/2, hence the factor 2.
    w[packedIndex(j, j)] = 2.0 * lextEnergySum(j, j);
    lextMarkTriangles(j, tolerance, marked);
  }
  // Several excitations can select the same triangle, so repeats are removed once all conductors
  // are through.
  sortWithoutRepeats(marked);
  // The energy of solutions l and k added together satisfies 2E = W(l, l) + W(k, k) + 2 W(l, k),
  // which is solved here for the mixed term. With 2E = 5 and diagonals 5 and 4 it gives (5 - 5 -
  // 4)/2 = -2. The whole diagonal must be in place before this loop.
  for (int k = 1; k < count; ++k)
    for (int l = 0; l < k; ++l)
      w[packedIndex(l, k)] =
          (2.0 * lextEnergySum(l, k) - w[packedIndex(l, l)] - w[packedIndex(k, k)]) / 2.0;

  // A conductor whose solution carries no energy (no segment of its kind, or a geometry that
  // shields it completely) leaves W singular: no inductance exists for it.
  for (int k = 0; k < count; ++k)
    if (!(w[packedIndex(k, k)] > 0.0))
      throwSingular(k + 1);
  if (count < 2) {
    inductance = {1.0 / w[0]};
  } else {
    // The inverse overwrites w, so w is W before this call and L after it; the energies cannot be
    // read from it any more.
    const int status = DenseKernels::packedSymmetricInverse(count, w.data());
    if (status != 0)
      throwSingular(std::max(status, 1));
    inductance = w;
  }

  if (noFieldOutput)
    return;
  // One block per conductor: with 3 nodes and empty arrays on entry, node 1 of the second
  // conductor lands at 1 * 3 + 1 = 4.
  for (int k = 0; k < count; ++k)
    for (const LextNode& node : nodes_) potentials.append(node.potentials[k]);
  for (int k = 0; k < count; ++k)
    for (const LextTriangle& t : triangles_) bx.append(t.bx[k]);
  for (int k = 0; k < count; ++k)
    for (const LextTriangle& t : triangles_) by.append(t.by[k]);
}

void LextSolver::lextAssembleElements(const QVector<double>& edges,
                                      const QVector<qint32>& triangles,
                                      const QVector<double>& regionTable,
                                      const QVector<qint32>& segmentKinds) {
  // Kind k belongs to conductor k - 2, so a largest kind of 5 gives three conductors.
  conductorCount_ = largestSegmentKind(segmentKinds) - 2;
  readMeshTriangles(
      triangles, regionTable, nodes_, kSolveFunction, triangles_,
      [](LextTriangle& triangle, const double* row) { triangle.relativePermeability = row[3]; });
  appendConditionedTriangles(edges, triangles, segmentKinds, kSolveFunction, triangles_, boundary_,
                             &LextBoundaryTriangle::outputPosition);
  // The Laplace element with reluctivity 1/μr; μ0 enters the energies.
  for (LextTriangle& t : triangles_) {
    // The shape function gradients are (b, c)/(2 area) and constant over the triangle, which
    // leaves 4 area in the denominator after integration. A right triangle with unit legs and μr =
    // 1 has area 0.5, and its right-angle corner gets (1 + 1)/2 = 1 on the diagonal. A triangle
    // without area would divide by zero.
    double b[3], c[3];
    sideCoefficients(t.vertices, b, c);
    const double area = t.signedArea();
    for (int m = 0; m < 3; ++m)
      for (int k = 0; k < 3; ++k)
        t.elementMatrix[3 * m + k] =
            (b[m] * b[k] + c[m] * c[k]) / (4.0 * area) / t.relativePermeability;
  }
  twinSide_ = twinSides(triangles);
}

// The matrix depends on the mesh and the permeabilities alone, so one serves all excitations. It
// must be assembled before the edge conditions, which modify it.
void LextSolver::lextAssembleGlobalMatrix() {
  assembleElementMatrices(matrix_, triangles_, nodes_.size());
}

void LextSolver::lextApplyBoundaryConditions() {
  const int n = nodes_.size();
  // fill also resizes, so neither the size nor the loads of an earlier pass survive.
  rhs_.fill(0.0, conductorCount_ * n);
  for (LextBoundaryTriangle& record : boundary_) {
    const LextNode* corner = record.triangle.vertices;
    // An edge whose coefficient is not finite (midpoint at the origin or 1 m from it) keeps the
    // natural condition.
    const bool open = record.kind == 1 && record.lextOpenBoundaryTerm();
    // Node numbers count from 1 and matrix rows from 0, hence each - 1. The penalty outweighs the
    // element terms in a constrained row so strongly that the solution takes the prescribed
    // potential there.
    applyEdgeCondition(matrix_, rhs_, n, record.kind, corner[record.edgeStart()].number - 1,
                       corner[record.edgeEnd()].number - 1,
                       record.localVertex < 0 ? corner[2].number - 1 : -1,
                       open ? record.openBoundaryMatrix.constData() : nullptr, kLextPenalty);
  }
}

void LextSolver::lextSparseSolve() {
  QVector<double> solution;
  const int status = solveSymmetricSystem(matrix_, conductorCount_, rhs_, solution);
  if (status != 0)
    throwMeshError(tr("The external-inductance solve failed with status %1.").arg(status),
                   kSolveFunction);
  // Triangles hold their own copies of their corners. The potentials go to the nodes first and
  // reach the triangles through the refresh; energies and edge fluxes would otherwise work with
  // unsolved corners.
  appendNodeSolutions(nodes_, solution, conductorCount_, nodes_.size());
  refreshAllCorners(triangles_, nodes_);
}

double LextSolver::lextEnergySum(int i, int j) {
  return sumOverTriangles<double>(triangles_, [&](LextTriangle& t) {
    // The field arrays need one slot per conductor before the energy is computed, and lextSolve
    // later reads t.bx[k] and t.by[k] for every k.
    t.bx.resize(conductorCount_);
    t.by.resize(conductorCount_);
    return t.lextTriangleEnergy(i, j);
  });
}

void LextSolver::lextMarkTriangles(int j, double tolerance, QVector<qint32>& marked) {
  const QVector<double> indicators = fluxJumpIndicators(
      triangles_, twinSide_, &LextTriangle::edgeValues,
      [j](LextTriangle& t) { t.lextEdgeFluxes(j); },
      [](LextTriangle& t, const double jumps[3]) { t.lextErrorIndicator(jumps, 0.0); });
  // The tolerance is relative: it is scaled by the largest reluctivity and the largest potential
  // of conductor j. A tolerance of 0.01 with a smallest μr of 2 and a largest potential of 1
  // selects above 0.005.
  double largest_reluctivity = 0.0;
  for (const LextTriangle& t : triangles_)
    largest_reluctivity = std::max(largest_reluctivity, std::fabs(1.0 / t.relativePermeability));
  selectAboveThreshold(indicators, tolerance * largest_reluctivity * largestPotential(nodes_, j),
                       marked);
}

void LextSolver::lextSurfaceCurrents(QVector<double>& surfaceCurrents) {
  const int t_count = triangles_.size();
  surfaceCurrents.fill(0.0, t_count * conductorCount_);
  for (int i = 0; i < conductorCount_; ++i)
    for (LextBoundaryTriangle& record : boundary_) {
      // Kind 1 is the open boundary, which carries no conductor current; its triangles keep the 0
      // from the fill.
      if (record.kind == 1)
        continue;
      record.triangle.bx.resize(conductorCount_);
      record.triangle.by.resize(conductorCount_);
      record.tangentialField.resize(conductorCount_);
      // The triangle in a boundary record is a separate copy that refreshAllCorners does not
      // reach, so it fetches the solved potentials here.
      refreshCorners(record.triangle, nodes_);
      record.lextTangentialField(i);
      surfaceCurrents[i * t_count + record.outputPosition] = record.tangentialField[i];
    }
}

void LextSolver::lextSolveAdaptive(
    double lengthFactor, const QVector<MeshSegment>& segments, const QVector<QPointF>& pointList,
    const QVector<MeshEdge>& edgeList, const QVector<MeshTriangle>& triangleList,
    const QVector<double>& regionTable, const QVector<qint32>& segmentKinds, double tolerance,
    double frequency, QVector<double>& potentials, QVector<double>& bx, QVector<double>& by,
    QVector<double>& surfaceCurrents, QVector<qint32>& triangles, QVector<double>& edges,
    QVector<double>& points, QVector<double>& inductance, int iterationLimit, bool refine,
    QVector<qint32>& marked, bool noFieldOutput, double minSide) {
  // The callbacks capture the mesh arrays and the marked list by reference, so each pass solves on
  // the mesh that runAdaptivePasses has put there.
  runAdaptivePasses(
      segments, pointList, edgeList, triangleList, points, edges, triangles, marked, iterationLimit,
      refine, minSide,
      [&] {
        lextSolve(lengthFactor, points, edges, triangles, regionTable, segmentKinds, tolerance,
                  frequency, marked, inductance, potentials, bx, by, noFieldOutput);
        lextSurfaceCurrents(surfaceCurrents);
      },
      [&] {
        // lextSolve appends to these three, so results of successive passes would pile up without
        // the clearing.
        potentials.clear();
        bx.clear();
        by.clear();
        surfaceCurrents.clear();
        inductance.clear();
      });
}

}  // namespace Mesh
}  // namespace Core
