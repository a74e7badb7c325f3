#pragma once
// Refinement of a mesh where a field solver asks for it: every listed triangle is bisected
// across its longest edge, and neighbours are split until no point lies in the middle of another
// triangle's edge. New points on boundary edges lie on their segments.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// `triangles` and `refine` are working copies: every triangle is rotated so that its longest
// edge runs from row 0 to row 1, and `refine` becomes the final set of split triangles. The two
// characters name the only combination the solvers use (a triangle list, longest-edge
// bisection) and are not read. Existing points keep their numbers; the new points follow, the
// boundary ones first. A listed number that names no triangle fails with "Mesh refinement: The
// triangle list names a triangle that is not part of the mesh.".
void refineMesh(const DecomposedGeometry& geometry, const QVector<double>& points,
                const QVector<double>& edges, QVector<qint32> triangles, QVector<qint32> refine,
                char list_kind, char method, QVector<double>& new_points,
                QVector<double>& new_edges, QVector<qint32>& new_triangles);

}  // namespace Mesh
}  // namespace Core
