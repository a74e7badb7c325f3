// Geometries by their type code, as the solver driver decodes them.

#include "core/mesh/meshgeom.h"

namespace Core {
namespace Mesh {

QSharedPointer<MeshGeom> MeshGeom::createByType(int type) {
  switch (type) {
    case BaseGeometry:
      return QSharedPointer<MeshGeom>(new MeshGeom());
    default:
      return QSharedPointer<MeshGeom>();
  }
}

}  // namespace Mesh
}  // namespace Core
