#pragma once
// Subdivides every boundary edge so that edge lengths start at the target sizes of its end
// points, grow toward the maximum edge length by at most the growth rate, and never exceed it.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// Writes the sub-edges of every edge, edge after edge and each from its start point to its end
// point, into `new_edges`, and the new points into x and y; they are numbered from the point
// count of `points` on in that order. When no size lies below max_edge every edge is cut into
// equal pieces and `size_field` becomes the single value max_edge; otherwise the sizes grade
// from each end (`tolerance` absorbs rounding of positions along an edge). `length_scale` holds
// each segment's length per unit parameter. Boundary evaluation failures are thrown unchanged.
void distributeEdgePoints(const DecomposedGeometry& geometry, const QVector<double>& points,
                          const QVector<double>& edges, double max_edge, double growth_rate,
                          double tolerance, QVector<double>& size_field,
                          const QVector<double>& length_scale, QVector<double>& x,
                          QVector<double>& y, QVector<double>& new_edges);

}  // namespace Mesh
}  // namespace Core
