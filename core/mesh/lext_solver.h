#pragma once
// The external-inductance solver of a cross-section: the magnetostatic problem for the z
// component A of the vector potential on linear triangles (lext_element.h), once per signal
// conductor (A = 1 on it, 0 on the other conductors and ground, an asymptotic condition on the
// open boundary), with one factorisation for all conductors; the energies give the inverse
// inductance matrix W, whose packed inverse is L. An adaptive loop refines the triangles whose
// flux jumps exceed the tolerance. The frequency is passed through and not used: the region
// table's permeabilities already belong to the caller's frequency.
//
// L is packed as the upper triangle by columns: L(0,0), L(0,1), L(1,1), L(0,2), … (element
// (i, j), i <= j, at i + j(j + 1)/2), henry per metre. Inputs are those of the capacitance solver
// (gc_solver.h); this solver reads μr from the region table.
//
// Failures are thrown as ERuntimeError and give no number: no signal conductor, an invalid
// length unit, a label without a region row, a failing sparse solve (after the line "Solver
// returned error code N" on standard output) and a conductor without field energy.

#include "core/mesh/lext_element.h"
#include "core/mesh/mesh_records.h"
#include "core/mesh/symmetric_system.h"

#include <QPointF>
#include <QVector>

namespace Core {
namespace Mesh {

// The diagonal penalty of the constrained potentials.
constexpr double kLextPenalty = 1e70;

class LextSolver {
 public:
  // Arguments as the sweep driver hands them: the outputs are empty on entry and describe the
  // last pass and the final mesh (the three arrays) on return. Surface currents hold, for every
  // excitation, one value per triangle: the tangential field on its ground or conductor side,
  // 0 elsewhere; they are produced even with `noFieldOutput`, which leaves the potentials, Bx
  // and By empty.
  void lextSolveAdaptive(double lengthFactor, const QVector<MeshSegment>& segments,
                         const QVector<QPointF>& pointList, const QVector<MeshEdge>& edgeList,
                         const QVector<MeshTriangle>& triangleList,
                         const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                         double tolerance, double frequency, QVector<double>& potentials,
                         QVector<double>& bx, QVector<double>& by, QVector<double>& surfaceCurrents,
                         QVector<qint32>& triangles, QVector<double>& edges,
                         QVector<double>& points, QVector<double>& inductance, int iterationLimit,
                         bool refine, QVector<qint32>& marked, bool noFieldOutput, double minSide);

  // One pass on a fixed mesh: L replaced, the selection appended (sorted, without repeats) and,
  // unless `noFieldOutput`, the potentials, Bx and By appended conductor after conductor.
  void lextSolve(double lengthFactor, const QVector<double>& points, const QVector<double>& edges,
                 const QVector<qint32>& triangles, const QVector<double>& regionTable,
                 const QVector<qint32>& segmentKinds, double tolerance, double frequency,
                 QVector<qint32>& marked, QVector<double>& inductance, QVector<double>& potentials,
                 QVector<double>& bx, QVector<double>& by, bool noFieldOutput);

  void lextSurfaceCurrents(QVector<double>& surfaceCurrents);

  int conductorCount() const { return conductorCount_; }
  const QVector<LextNode>& nodeList() const { return nodes_; }
  const QVector<LextTriangle>& triangleList() const { return triangles_; }
  const QVector<LextBoundaryTriangle>& boundaryList() const { return boundary_; }

 private:
  void lextAssembleElements(const QVector<double>& edges, const QVector<qint32>& triangles,
                            const QVector<double>& regionTable,
                            const QVector<qint32>& segmentKinds);
  void lextAssembleGlobalMatrix();
  void lextApplyBoundaryConditions();
  void lextSparseSolve();
  double lextEnergySum(int i, int j);
  void lextMarkTriangles(int j, double tolerance, QVector<qint32>& marked);

  QVector<LextTriangle> triangles_;
  QVector<LextNode> nodes_;
  QVector<LextBoundaryTriangle> boundary_;
  QVector<double> rhs_;
  qint32 conductorCount_ = 0;
  SymmetricRows<double> matrix_;
  QVector<qint32> twinSide_;
};

}  // namespace Mesh
}  // namespace Core
