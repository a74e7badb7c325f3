#pragma once
// Small meshes the mesher tests build their cases from.

#include "core/mesh/mesh_arrays.h"

#include <QVector>

#include <initializer_list>

namespace mesh_test {

// A DecomposedGeometry of straight segments {x1, y1, x2, y2, left, right}.
inline Core::Mesh::DecomposedGeometry geometry(
    std::initializer_list<std::initializer_list<double>> segments) {
  Core::Mesh::DecomposedGeometry out;
  for (const auto& s : segments) {
    const double* v = s.begin();
    out << 2.0 << v[0] << v[2] << v[1] << v[3] << v[4] << v[5];
  }
  return out;
}

// Twice the signed area of triangle t: positive when its corners run counter-clockwise.
inline double signedArea2(const QVector<double>& points, const QVector<qint32>& triangles, int t) {
  const qint32* c = triangles.constData() + 4 * t;
  const double ax = points[2 * c[0]], ay = points[2 * c[0] + 1];
  const double bx = points[2 * c[1]], by = points[2 * c[1] + 1];
  const double cx = points[2 * c[2]], cy = points[2 * c[2] + 1];
  return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
}

// The box triangulation the mesher starts from: corners 0..3 and triangles (0,1,2), (0,2,3).
inline void boxTriangulation(double x0, double y0, double x1, double y1, QVector<double>& points,
                             QVector<qint32>& triangles) {
  points = {x0, y0, x1, y0, x1, y1, x0, y1};
  triangles = {0, 1, 2, 0, 0, 2, 3, 0};
}

}  // namespace mesh_test
