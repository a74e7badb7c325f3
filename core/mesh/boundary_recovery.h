#pragma once
// Boundary recovery: after Delaunay insertion some boundary edges may not be triangle sides. They
// are split, first at their parameter midpoints and then where triangle sides cross them, and the
// new points are inserted, until every boundary edge is a side. Splits keep the edge's column for
// its first piece and append the others, so edge numbers stay valid.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// Start point, end point and 0-based number of every edge whose two points no triangle side
// joins, by ascending start point, then end point.
void findMissingBoundaryEdges(const QVector<double>& edges, const QVector<qint32>& triangles,
                              int point_count, QVector<qint32>& starts, QVector<qint32>& ends,
                              QVector<qint32>& edge_numbers);

// Up to five cycles of three midpoint passes and two crossing passes, each pass one insertion
// and one check; returns as soon as nothing is missing. Still missing after the fifth cycle:
// "Boundary recovery failed after five cycles." (the arrays keep what was inserted).
void recoverBoundaryEdges(const DecomposedGeometry& geometry, QVector<double>& points,
                          QVector<double>& edges, QVector<qint32>& triangles,
                          QVector<double>& circles, QVector<double>& size_field,
                          double point_tolerance, double area_tolerance, double max_edge,
                          double growth_rate);

}  // namespace Mesh
}  // namespace Core
