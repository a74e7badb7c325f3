#pragma once
// How the boundary edges sit in the internal triangles of an intermediate triangulation: the
// target element size of every point (lowered where two boundary parts come close, then graded
// by the growth rate), or two angles per triangle that tell the refinement loop which triangles
// meet the boundary at a right angle.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// Size mode (all three scalars given): `out` becomes one size per point of `points`; max_edge is
// the largest size, shortest_segment the shortest boundary segment, growth_rate the permitted
// growth of the size per unit length plus 1. Angle mode (all three null): `out` becomes two
// values per triangle, entry 2T for the corner opposite a lone boundary side (pi minus its
// interior angle) or the two ends of the interior side of a corner triangle; 0 where the triangle
// has no, or three, boundary sides. Only rows 0 and 1 of `edges` and rows 0 to 2 of `triangles`
// are read.
void checkNarrowGeometries(const QVector<double>& points, const QVector<double>& edges,
                           const QVector<qint32>& triangles, QVector<double>& out,
                           const double* max_edge, const double* shortest_segment,
                           const double* growth_rate);

}  // namespace Mesh
}  // namespace Core
