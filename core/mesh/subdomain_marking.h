#pragma once
// Which triangles of a triangulation of the enlarged box lie inside a region of the
// cross-section, and with which region label.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// Rewrites the label row of every triangle and appends the internal triangles to `internal`,
// ascending without repeats. Seeds are the triangles lying to the left of a directed boundary
// side whose left label (or, reversed, right label) is not 0; a triangle with several such sides
// takes the label of the first in matrix order (ascending start point, then end point). Labels
// then spread across every side that is not a boundary side in the same direction, pass by
// pass; a triangle reached for the first time takes the label of its first occurrence in the
// order of the sides it is reached across. Triangles never reached keep label 0.
void markSubdomains(const QVector<double>& points, const QVector<double>& edges,
                    QVector<qint32>& triangles, QVector<qint32>& internal);

}  // namespace Mesh
}  // namespace Core
