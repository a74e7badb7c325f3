#pragma once
// The linear magnetostatic triangle of the external-inductance solver: the z component A of the
// vector potential (real) per excitation at the corners, B = curl(A·z), the magnetic energy, the
// normal derivatives on the sides that its error indicator compares across edges, the outer-
// boundary term and the tangential field on a boundary edge. The reluctivity 1/μr stands where
// the capacitance solver has the permittivity; μ0 enters only the energy and the field.
//
// Local side i is the side opposite corner i, from corner (i + 1) mod 3 to corner (i + 2) mod 3.
// Lists indexed by an excitation must already hold that index.

#include <QVector>

#include <array>

namespace Core {
namespace Mesh {

constexpr double kLextVacuumPermeability = 1.2566370614359173e-6;

struct LextNode {
  qint32 number = 0;           // point number + 1
  QVector<double> potentials;  // A per excitation, Wb/m
  double x = 0.0;              // metres
  double y = 0.0;
};

struct LextTriangle {
  LextNode vertices[3];
  double elementMatrix[9] = {};  // row-major 3 x 3, filled by the solver
  double relativePermeability = 0.0;
  QVector<double> bx;  // T per excitation
  QVector<double> by;
  double errorIndicator = 0.0;
  double edgeValues[3] = {0.0, 0.0, 0.0};

  double signedArea() const;
  // Energy per unit length (J/m) of excitation i, or of the sum of i and j; the diagonal call
  // stores B of excitation i.
  double lextTriangleEnergy(int i, int j);
  std::array<double, 3> lextEdgeLengths() const;
  // The normal derivative of A over μr on each side, for excitation i.
  void lextEdgeFluxes(int i);
  void lextErrorIndicator(const double jumps[3], double residual);
};

struct LextBoundaryTriangle {
  LextTriangle triangle;
  qint32 localVertex = 0;  // the corner opposite the boundary edge; -1 for two edges
  qint32 kind = 0;
  QVector<double> openBoundaryMatrix = QVector<double>(4, 0.0);  // row-major 2 x 2
  QVector<double> tangentialField;                               // A/m per excitation
  qint32 outputPosition = 0;  // the triangle's number in the solver's output

  // The boundary edge's corners (a, b): corners (v + 1) and (v + 2) mod 3, or 0 and 1 for -1.
  int edgeStart() const { return localVertex < 0 ? 0 : (localVertex + 1) % 3; }
  int edgeEnd() const { return localVertex < 0 ? 1 : (localVertex + 2) % 3; }

  // Fills the matrix for the edge; false (matrix left as it was) when the edge's midpoint lies
  // at the origin or 1 m from it, where the asymptotic coefficient is not finite.
  bool lextOpenBoundaryTerm();
  // B of excitation i from the record's own corner copies and the field along the edge.
  void lextTangentialField(int i);
};

}  // namespace Mesh
}  // namespace Core
