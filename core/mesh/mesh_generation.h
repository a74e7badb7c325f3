#pragma once
// The mesher driver: from the boundary segments of a cross-section to a conforming mesh of
// counter-clockwise triangles, each labelled with the region it lies in, graded toward narrow
// parts of the geometry and smoothed.

#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

// Fills the empty point, edge and triangle arrays with the mesh of the regions the segments
// bound. A maximum edge length within machine epsilon of 0 becomes a tenth of the larger side of
// the boundary's bounding box. The stages are announced to the user as info messages. A boundary
// whose points span no area fails with "The cross-section has no area to mesh."; the failures
// of the stages pass through as ERuntimeError, and the arrays must then be discarded.
void generateMesh(const DecomposedGeometry& geometry, QVector<double>& points,
                  QVector<double>& edges, QVector<qint32>& triangles, double max_edge);

}  // namespace Mesh
}  // namespace Core
