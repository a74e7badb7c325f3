#pragma once
// Private to core/mesh: the crossing search of one missing edge.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// The parameters, ascending, at which the triangle sides cross edge column `edge` strictly
// inside both (by more than the point tolerance), parallel sides (|det| <= area tolerance) and
// crossings that agree within the tolerance with their neighbour left out.
QVector<double> boundaryCrossingParameters(const QVector<double>& points,
                                           const QVector<double>& edges, int edge,
                                           const QVector<qint32>& triangles, double point_tolerance,
                                           double area_tolerance);

}  // namespace Mesh
}  // namespace Core
