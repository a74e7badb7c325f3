#pragma once
// The quasi-static capacitance and conductance solver of a cross-section: div(ε grad u) = 0 on
// linear triangles with the complex permittivity ε = ε0·(εr − j·(εr·tanδ + σ/(ωε0))), one problem
// per signal conductor (that conductor at 1 V, the other conductors and ground at 0 V, an
// asymptotic condition on the open boundary), and its adaptive refinement loop.
//
// C and G come packed as N(N + 1)/2 values, the N diagonal entries first and then the upper
// triangle row by row: C11 … CNN, C12, C13, …, C1N, C23, …
//
// Inputs: the mesh arrays of mesh_arrays.h in the geometry's length unit with a length factor
// to metres; the region table, six doubles per region (number, εr, tanδ, μr, σ in S/m,
// conductor number), row s − 1 for triangle label s; the segment kinds, one per boundary
// segment (0 or less none, 1 open boundary, 2 ground, 3 + k the surface of conductor k).
//
// Failures are thrown as ERuntimeError: no signal conductor, an invalid length factor, a label
// without a region row, and a failing sparse solve (after the line "Solver returned error code
// N" on standard output).

#include "core/mesh/mesh_arrays.h"
#include "core/mesh/mesh_records.h"
#include "core/mesh/symmetric_system.h"

#include <QPointF>
#include <QVector>

#include <complex>

namespace Core {
namespace Mesh {

using GcComplex = std::complex<double>;

// The vacuum permittivity of the GC solver (a chosen constant, slightly below the exact value).
constexpr double kGcVacuumPermittivity = 8.85e-12;
// The diagonal penalty that pins the potential of a conditioned node.
constexpr double kGcPenalty = 1e20;

struct GcNode {
  qint32 number = 0;              // point number + 1
  QVector<GcComplex> potentials;  // one per conductor problem
  double x = 0.0;                 // metres
  double y = 0.0;
};

struct GcTriangle {
  GcNode vertices[3];
  GcComplex elementMatrix[9] = {};      // row-major 3 x 3
  double permittivity[2] = {0.0, 0.0};  // relative ε′, ε″
  QVector<GcComplex> ex;                // V/m per conductor problem
  QVector<GcComplex> ey;
  double errorIndicator = 0.0;
  GcComplex edgeFluxes[3] = {};
  double sides[3] = {0.0, 0.0, 0.0};  // side lengths in metres, stored with the element matrix

  GcComplex relativePermittivity() const { return {permittivity[0], permittivity[1]}; }
  double signedArea() const;
  // Also stores the side lengths the flux and indicator steps take.
  void gcElementMatrix();
  // Energy ½·ε0·εc·(E_i + E_j)² per unit length; the diagonal call stores E_i.
  GcComplex gcTriangleEnergy(int i, int j);
  void gcEdgeFluxes(int k);
  void gcErrorIndicator(double j0, double j1, double j2, GcComplex residual);
};

struct GcBoundaryTriangle {
  GcTriangle triangle;
  qint32 localVertex = 0;  // corner opposite the conditioned edge; -1 for two edges
  qint32 kind = 0;
  GcComplex openBoundaryMatrix[4] = {};  // row-major 2 x 2

  // Fills the open-boundary matrix; false (matrix left zero) when the edge's midpoint lies at
  // the origin or 1 m from it, where the asymptotic coefficient is not finite.
  bool gcOpenBoundaryTerm();
};

class GcSolver {
 public:
  GcSolver() = default;
  ~GcSolver();
  GcSolver(const GcSolver&) = default;
  GcSolver& operator=(const GcSolver&) = default;

  // One pass on a fixed mesh. Appends the selected triangles (sorted, without repeats) and, with
  // `noFieldOutput` clear, the real parts of the potentials, Ex and Ey, conductor after
  // conductor; C and G are replaced.
  void gcSolve(double lengthFactor, const QVector<double>& points, const QVector<double>& edges,
               const QVector<qint32>& triangles, const QVector<double>& regionTable,
               const QVector<qint32>& segmentKinds, double tolerance, double frequency,
               QVector<qint32>& selected, QVector<double>& c, QVector<double>& g,
               QVector<double>& potentials, QVector<double>& ex, QVector<double>& ey,
               bool noFieldOutput);

  // The adaptive loop: loads the stored mesh, solves, refines the selected triangles that are
  // longer than `minEdge` on every side (in the geometry's unit; 0 or less keeps all) and
  // solves again until nothing is selected or `iterationLimit` passes have run. The final
  // mesh, C, G, fields and selection are those of the last pass.
  void gcSolveAdaptive(double lengthFactor, const QVector<MeshSegment>& segments,
                       const QVector<QPointF>& pointList, const QVector<MeshEdge>& edgeList,
                       const QVector<MeshTriangle>& triangleList,
                       const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                       double tolerance, double frequency, QVector<double>& potentials,
                       QVector<double>& ex, QVector<double>& ey, QVector<qint32>& triangles,
                       QVector<double>& edges, QVector<double>& points, QVector<double>& c,
                       QVector<double>& g, int iterationLimit, bool adaptive,
                       QVector<qint32>& selected, bool noFieldOutput, double minEdge);

  // Error indicators of conductor k's solution and the triangles above the threshold.
  void gcMarkTriangles(int k, double tolerance, QVector<qint32>& selected);

  int conductorCount() const { return conductorCount_; }
  const QVector<GcTriangle>& triangleList() const { return triangles_; }
  const QVector<GcBoundaryTriangle>& boundaryList() const { return boundary_; }
  const QVector<GcNode>& nodeList() const { return nodes_; }

 private:
  void gcBuildModel(const QVector<double>& edges, const QVector<qint32>& triangles,
                    const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                    double frequency);
  void gcAssembleMatrix();
  void gcApplyBoundaryConditions();
  void gcSparseSolve();
  GcComplex gcPairEnergy(int i, int j);

  QVector<GcTriangle> triangles_;
  QVector<GcBoundaryTriangle> boundary_;
  QVector<GcNode> nodes_;
  QVector<GcComplex> rhs_;
  qint32 conductorCount_ = 0;
  // Working data of one pass: the global matrix and, per directed triangle side (3·t + i), the
  // same side of the neighbouring triangle or -1.
  SymmetricRows<GcComplex> matrix_;
  QVector<qint32> twinSide_;
};

// Keeps the selected triangles whose three sides are all longer than `minEdge`.
void gcFilterMinEdge(const QVector<qint32>& triangles, const QVector<double>& points,
                     QVector<qint32>& selected, double minEdge);

}  // namespace Mesh
}  // namespace Core
