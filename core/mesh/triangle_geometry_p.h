#pragma once
// The linear-triangle geometry both field solvers' elements use, over any node record with x
// and y in metres: b_i = y_(i+1) − y_(i+2), c_i = x_(i+2) − x_(i+1), the signed area (positive
// for counter-clockwise corners, never made positive) and the length of side i, the side
// opposite corner i.

#include <QVector>

#include <cmath>

namespace Core {
namespace Mesh {

template <class Node>
void sideCoefficients(const Node* v, double* b, double* c) {
  for (int i = 0; i < 3; ++i) {
    const Node& p = v[(i + 1) % 3];
    const Node& q = v[(i + 2) % 3];
    b[i] = p.y - q.y;
    c[i] = q.x - p.x;
  }
}

template <class Node>
double signedTriangleArea(const Node* v) {
  return ((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y)) / 2.0;
}

template <class Node>
double sideLength(const Node* v, int i) {
  const Node& p = v[(i + 1) % 3];
  const Node& q = v[(i + 2) % 3];
  return std::hypot(q.x - p.x, q.y - p.y);
}

// The factor of the asymptotic open-boundary condition on the side from pa to pb:
// (n·m)·h / (ρ²·ln ρ), with n the side turned clockwise (outward for a counter-clockwise
// triangle), m its midpoint, ρ = |m| and h its length. Not finite where the midpoint lies at the
// origin or 1 m from it.
template <class Node>
double openBoundaryFactor(const Node& pa, const Node& pb) {
  const double h = std::hypot(pb.x - pa.x, pb.y - pa.y);
  const double mx = (pa.x + pb.x) / 2.0;
  const double my = (pa.y + pb.y) / 2.0;
  const double rho = std::hypot(mx, my);
  const double nx = (pb.y - pa.y) / h;
  const double ny = -(pb.x - pa.x) / h;
  return (nx * mx + ny * my) * h / (rho * rho * std::log(rho));
}

// The 2 x 2 row-major matrix of the open-boundary term on one side, from its coefficient d:
// the consistent line mass of a linear side, d/3 on the diagonal and d/6 off it.
template <class Matrix, class Value>
void setOpenBoundaryMatrix(Matrix& m, Value d) {
  m[0] = d / 3.0;
  m[1] = d / 6.0;
  m[2] = d / 6.0;
  m[3] = d / 3.0;
}

// The solver's nodes from the mesher's points (x, y pairs in the cross-section's unit), numbered
// from 1 and scaled to metres.
template <class Node>
void setNodesFromPoints(const QVector<double>& points, int n, double lengthFactor,
                        QVector<Node>& nodes) {
  nodes.clear();
  nodes.reserve(n);
  for (int i = 0; i < n; ++i) {
    Node node;
    node.number = i + 1;
    node.x = points[2 * i] * lengthFactor;
    node.y = points[2 * i + 1] * lengthFactor;
    nodes.append(node);
  }
}

}  // namespace Mesh
}  // namespace Core
