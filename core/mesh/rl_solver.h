#pragma once
// The resistance and inductance solver of a cross-section with skin and proximity effect: the
// quasi-static problem for the axial vector potential A on linear triangles,
//   −div(ν grad A) + j·ω·σc·(A − u_c) = 0   in conductor c,   −div(ν grad A) = 0 elsewhere,
// ν = 1/(μ0·μr), with one voltage variable u_c per present conductor whose equation imposes the
// conductor's total current (+1 A on the excited signal conductor, −1 A on the reference
// conductor, 0 on the others). At 0 Hz the conductors carry uniform densities instead. One
// excitation per signal conductor; all of them share one factorisation.
//
// R comes from the uniform parts of the current densities (the voltage drop per unit length of a
// conductor minus that of the reference conductor), L from the magnetic energy ∫|B|²/μ. R is
// packed as the upper triangle by rows, R11, R12, …, R1N, R22, …; L as the upper triangle by
// columns, L11, L12, L22, L13, L23, L33, … (ohm and henry per metre).
//
// Inputs: the mesh arrays of mesh_arrays.h in the geometry's length unit with a length factor
// to metres; the region table, six doubles per region (number, εr, tanδ, μr, σ in S/m,
// conductor number: 0 the reference conductor, 1 … N the signal conductors, −1 none), row s − 1
// for triangle label s; the segment kinds, one per boundary segment (0 or less none, 1 open
// boundary, 2 zero potential, 3 + k the surface of signal conductor k + 1, whose potential is
// taken from the external-inductance matrix); that matrix, N × N row-major, henry per metre.
//
// Failures are thrown as ERuntimeError: no signal conductor, an invalid length factor, a label
// without a region row, an external-inductance matrix of the wrong size when a surface needs
// it, and a failing sparse solve (after the line "Solver returned error code N" on standard
// output).

#include "core/mesh/mesh_arrays.h"
#include "core/mesh/mesh_records.h"
#include "core/mesh/symmetric_system.h"

#include <QPointF>
#include <QVector>

#include <complex>

namespace Core {
namespace Mesh {

class SolverOutputData;

using RlComplex = std::complex<double>;

// The vacuum permittivity of the conductors' displacement term (it only scales a term some
// 1e-9 of a metal's conductivity).
constexpr double kRlVacuumPermittivity = 8.854e-12;
constexpr double kRlVacuumPermeability = 1.2566370614359173e-6;
// The diagonal penalty that pins a prescribed potential.
constexpr double kRlPenalty = 1e20;

struct RlNode {
  qint32 number = 0;              // point number + 1
  QVector<RlComplex> potentials;  // one per excitation
  double x = 0.0;                 // metres
  double y = 0.0;
};

struct RlTriangle {
  RlNode vertices[3];
  RlComplex stiffness[9] = {};  // row-major 3 x 3
  RlComplex mass[9] = {};
  double load[3] = {0.0, 0.0, 0.0};
  RlComplex coupling;
  double muR = 1.0;
  RlComplex sigma;  // conductivity with the material's loss and displacement terms
  qint32 conductor = -1;
  QVector<RlComplex> bx;  // tesla per excitation
  QVector<RlComplex> by;
  QVector<RlComplex> jz;  // A/m² per excitation
  double sourceDensity = 0.0;
  double errorIndicator = 0.0;
  RlComplex edgeFluxes[3] = {};
  double sides[3] = {0.0, 0.0, 0.0};  // side lengths in metres, stored with the element matrices

  double signedArea() const;
  // Also stores the side lengths the flux and indicator steps take.
  void rlElementMatrices(double frequency);
  // Stores Bx and By of excitation e.
  void rlTriangleFluxDensity(int e);
  // ∫|B_a + B_b|²/(2μ) over the triangle (|B_a|² for a = b), from the stored flux densities.
  double rlTriangleEnergy(int a, int b) const;
  void rlEdgeFluxes(int e);
  void rlErrorIndicator(const double jumps[3], RlComplex js, double frequency, int e);
};

struct RlConductor {
  qint32 variable = -1;  // position of the voltage variable after the node potentials
  double direction = 0;  // +1 signal, −1 reference, 0 absent
  double area = 0.0;     // m², signed sum of the triangles
  RlComplex sigma;       // of the conductor's last triangle
};

struct RlBoundaryTriangle {
  RlTriangle triangle;
  qint32 localVertex = 0;  // corner opposite the conditioned edge; −1 for two edges
  qint32 kind = 0;
  qint32 index = 0;                      // triangle number from 0
  RlComplex openBoundaryMatrix[4] = {};  // row-major 2 x 2

  // Fills the open-boundary matrix; false (matrix left zero) when the edge's midpoint lies at
  // the origin or 1 m from it, where the asymptotic coefficient is not finite.
  bool rlOpenBoundaryTerm();
};

class RlSolver {
 public:
  RlSolver() = default;
  ~RlSolver();
  RlSolver(const RlSolver&) = default;
  RlSolver& operator=(const RlSolver&) = default;

  // One pass on a fixed mesh: R and L replaced, the selected triangles appended (sorted, without
  // repeats).
  void rlSolve(double lengthFactor, const QVector<double>& points, const QVector<double>& edges,
               const QVector<qint32>& triangles, const QVector<double>& regionTable,
               const QVector<qint32>& segmentKinds, double tolerance, double frequency,
               QVector<qint32>& marked, QVector<double>& r, QVector<double>& l,
               const QVector<double>& lext);

  // The adaptive loop: loads the stored mesh, solves, and while triangles are marked (those
  // with a side not longer than `minEdge`, in the geometry's unit, dropped when it is positive)
  // refines them and solves again, up to `iterationLimit` passes. Without `adaptive` one pass,
  // its marks unfiltered. The outputs describe the last pass and the final mesh; unless
  // `fieldsOff`, the real parts of the potentials, Bx, By and Jz, excitation after excitation.
  void rlSolveAdaptive(double lengthFactor, const QVector<MeshSegment>& segments,
                       const QVector<QPointF>& pointList, const QVector<MeshEdge>& edgeList,
                       const QVector<MeshTriangle>& triangleList,
                       const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                       double tolerance, double frequency, QVector<double>& points,
                       QVector<double>& edges, QVector<qint32>& triangles, QVector<qint32>& marked,
                       QVector<double>& r, QVector<double>& l, QVector<double>& potentials,
                       QVector<double>& bx, QVector<double>& by, QVector<double>& jz,
                       int iterationLimit, bool adaptive, double minEdge, bool fieldsOff,
                       const QVector<double>& lext);

  // The same into the RL section of an output record: the mesh arrays, the marked triangles,
  // packedFirst = L, packedSecond = R, nodeValues = potentials, triangleValuesA and B = Bx and
  // By, extraValues = Jz (the field lists are emptied first).
  void rlSolveAdaptive(double lengthFactor, const QVector<MeshSegment>& segments,
                       const QVector<QPointF>& pointList, const QVector<MeshEdge>& edgeList,
                       const QVector<MeshTriangle>& triangleList,
                       const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                       double tolerance, double frequency, SolverOutputData& output,
                       int iterationLimit, bool adaptive, double minEdge, bool fieldsOff,
                       const QVector<double>& lext);

  // The uniform current density of conductor c in excitation e (from 0), A/m².
  RlComplex sourceDensity(int c, int e) const { return sources_[c + (conductorCount_ + 1) * e]; }
  int conductorCount() const { return conductorCount_; }
  const QVector<RlNode>& nodeList() const { return nodes_; }
  const QVector<RlTriangle>& triangleList() const { return triangles_; }
  const QVector<RlConductor>& conductorList() const { return conductors_; }
  const QVector<RlBoundaryTriangle>& boundaryList() const { return boundary_; }

 private:
  void rlBuildModel(const QVector<double>& edges, const QVector<qint32>& triangles,
                    const QVector<double>& regionTable, const QVector<qint32>& segmentKinds,
                    double frequency);
  void rlAssembleMatrix(double frequency);
  void rlApplySources(double frequency, const QVector<double>& lext);
  void rlSparseSolve(double frequency);
  double rlPairEnergy(int a, int b);
  void rlMarkTriangles(int e, double tolerance, QVector<qint32>& marked, double frequency);
  void rlFieldOutputs(QVector<double>& potentials, QVector<double>& bx, QVector<double>& by);
  void rlCurrentDensity(QVector<double>& jz, double frequency);

  QVector<RlNode> nodes_;
  QVector<RlTriangle> triangles_;
  QVector<RlConductor> conductors_;
  QVector<RlBoundaryTriangle> boundary_;
  QVector<RlComplex> sources_;  // (N + 1) x N by columns
  qint32 conductorCount_ = 0;
  // Working data of one pass: the global matrix (nodes, then the conductors' voltage variables)
  // with its right-hand sides, and the neighbouring side of every directed triangle side.
  SymmetricRows<RlComplex> matrix_;
  QVector<RlComplex> rhs_;
  QVector<qint32> twinSide_;
};

}  // namespace Mesh
}  // namespace Core
