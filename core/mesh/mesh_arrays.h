#pragma once
// The flat arrays through which the mesher, the refinement and the field solvers exchange a
// two-dimensional triangle mesh. Matrices are stored column after column; every point, edge,
// triangle and segment number counts from 0.
//
//   DecomposedGeometry  7 doubles per boundary segment: type (2 straight line), start x, end x,
//                       start y, end y, left region label, right region label. Every segment
//                       runs from parameter 0 at its start to 1 at its end.
//   points              2 doubles per point: x, y.
//   edges               7 doubles per boundary edge: start point, end point, start parameter,
//                       end parameter, segment number, left label, right label.
//   triangles           4 int32 per triangle: three corners counter-clockwise, region label
//                       (0 outside every region).
//   circles             3 doubles per triangle, parallel to the triangles: circumcentre x, y and
//                       circumradius (working data of the insertion).
//   size field          one target edge length for every point, or a single value for all.

#include "libraries/support/errors.h"

#include <QString>
#include <QVector>

namespace Core {
namespace Mesh {

using DecomposedGeometry = QVector<double>;

constexpr int kGeometryRows = 7;
constexpr int kEdgeRows = 7;
constexpr int kTriangleRows = 4;
constexpr int kCircleRows = 3;

// Rows of an edge column.
enum EdgeRow {
  EdgeStart = 0,
  EdgeEnd,
  EdgeStartParameter,
  EdgeEndParameter,
  EdgeSegment,
  EdgeLeftLabel,
  EdgeRightLabel
};

inline int pointCount(const QVector<double>& points) {
  return points.size() / 2;
}
inline int edgeCount(const QVector<double>& edges) {
  return edges.size() / kEdgeRows;
}
inline int triangleCount(const QVector<qint32>& triangles) {
  return triangles.size() / kTriangleRows;
}

// Reports `text` to the error library under `function` and throws it as ERuntimeError: how every
// stage of the mesher fails.
[[noreturn]] void throwMeshError(const QString& text, const char* function);

}  // namespace Mesh
}  // namespace Core
