#pragma once
// The mesher's last two steps: dropping the points no triangle uses, and moving every point off
// the boundary edges toward the mean of its neighbours while the mean triangle quality rises.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// Keeps only the points some triangle uses, in their order, and renumbers edges and triangles.
void compactMeshPoints(QVector<double>& points, QVector<double>& edges, QVector<qint32>& triangles);

// Up to 20 passes of neighbour averaging of the points that lie on no edge. A pass that lowers
// the mean quality or folds a triangle (signed area not positive) is undone and ends the
// smoothing; one that raises the quality by less than 0.0001 ends it and stays.
void smoothMeshNodes(QVector<double>& points, const QVector<double>& edges,
                     const QVector<qint32>& triangles);

// 4 sqrt(3) area / (a^2 + b^2 + c^2) per triangle: 1 for an equilateral, 0 for a flat one.
// `quality` must already hold one element per triangle.
void triangleQuality(const QVector<double>& points, const QVector<qint32>& triangles,
                     QVector<double>& quality);

// The (unsigned) area and the squared side lengths a = r2 - r1, b = r0 - r2, c = r1 - r0 of every
// triangle.
void triangleAreasAndSides(const QVector<double>& points, const QVector<qint32>& triangles,
                           QVector<double>& area, QVector<double>& a2, QVector<double>& b2,
                           QVector<double>& c2);

}  // namespace Mesh
}  // namespace Core
