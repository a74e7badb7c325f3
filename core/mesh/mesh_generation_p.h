#pragma once
// What the mesher driver derives from the boundary points before the first insertion.

#include <QVector>

namespace Core {
namespace Mesh {

struct MeshFrame {
  QVector<double> box;  // the four corners of the enlarged box, counter-clockwise from lower left
  double maxEdge = 0.0;
  double pointTolerance = 0.0;
  double areaTolerance = 0.0;
};

// The box enlarged by its own width and height on every side, the maximum edge length in effect
// and the two tolerances. A point set of zero width or height fails with "The cross-section has
// no area to mesh.".
MeshFrame meshFrame(const QVector<double>& boundary_points, double max_edge);

}  // namespace Mesh
}  // namespace Core
