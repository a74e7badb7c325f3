/*
 * Reports each failure before throwing it; both carry this helper's own source position.
 */
#include "core/mesh/mesh_arrays.h"

namespace Core {
namespace Mesh {

void throwMeshError(const QString& text, const char* function) {
  reportErrorQString(text, function, __FILE__, __LINE__);
  throw ERuntimeError(text, function, __FILE__, __LINE__);
}

}  // namespace Mesh
}  // namespace Core
