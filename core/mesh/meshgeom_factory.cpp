// Geometries by their type code, as the solver driver decodes them.

#include "core/mesh/cocable.h"
#include "core/mesh/custom_visual_geometry.h"
#include "core/mesh/meshgeom.h"
#include "core/mesh/microstrip.h"
#include "core/mesh/stripline.h"

namespace Core {
namespace Mesh {

// The result owns a fresh, default-constructed object, so a caller still has to load its data, for
// instance through unserialize. The code arrives as a plain int, and a value outside the listed
// ones gives a null pointer, which callers must test before use.
QSharedPointer<MeshGeom> MeshGeom::createByType(int type) {
  switch (type) {
    case BaseGeometry:
      return QSharedPointer<MeshGeom>(new MeshGeom());
    case CoCableGeometry:
      return QSharedPointer<MeshGeom>(new CoCable());
    case MicrostripGeometry:
      return QSharedPointer<MeshGeom>(new Microstrip());
    case StriplineGeometry:
      return QSharedPointer<MeshGeom>(new Stripline());
    case CustomGeometryType:
      return QSharedPointer<MeshGeom>(new CustomGeometry());
    case CustomVisualGeometryType:
      return QSharedPointer<MeshGeom>(new CustomVisualGeometry());
    default:
      return QSharedPointer<MeshGeom>();
  }
}

}  // namespace Mesh
}  // namespace Core
