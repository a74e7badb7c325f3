#pragma once
// Delaunay insertion by the cavity method: each new point removes the triangles whose
// circumcircle holds it and joins the cavity's boundary sides to it. A removed triangle's slot
// is reused and two slots are taken at the end per point, so the triangle array grows by exactly
// two triangles a point; corners stay counter-clockwise, and a reused slot keeps its label.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// Resizes `circles` to one row per triangle and fills every row (no guard for degenerate
// triangles: their circle is not finite and never holds a point).
void computeCircumcircles(const QVector<double>& points, const QVector<qint32>& triangles,
                          QVector<double>& circles);

// Inserts the points (x[i], y[i]) in list order; they are appended to `points` first. A triangle
// joins a point's cavity when |P - c| - r < 100 * point_tolerance; its circle array is computed
// first when empty. With a size field of one value per point, each new point gets
// min(h[a] + (growth_rate - 1) |P - a|) over the cavity's boundary starts a, never above
// max_edge. A cavity whose boundary does not fit its slots fails with "Calculation error: The
// tolerance is probably not small enough." (the arrays keep what was done).
void insertDelaunayPoints(const QVector<double>& x, const QVector<double>& y,
                          double point_tolerance, double max_edge, double growth_rate,
                          QVector<double>& points, QVector<qint32>& triangles,
                          QVector<double>& circles, QVector<double>& size_field);

}  // namespace Mesh
}  // namespace Core
