/*
 * Maps region type codes to their storable names and back through one table indexed by the code,
 * and reads a code from a binary stream after a status check.
 */
#include "core/mesh/region_type.h"

#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

namespace Core {
namespace Mesh {

namespace {
// The index is the enum value, so the order must follow RegionType::Type: conductor stands at 2,
// and fromStorableName returns 2 for it.
const char* const kNames[RegionType::numTypes] = {"none",       "air",     "conductor",
                                                  "dielectric", "prepreg", "ground"};
}

QString RegionType::getStorableName(int type) {
  if (!PELZO_SOFT_ASSERT(type >= 0 && type < numTypes))
    return QString();
  return QLatin1String(kNames[type]);
}

int RegionType::fromStorableName(const QString& text) {
  for (int i = 0; i < numTypes; ++i) {
    if (text == QLatin1String(kNames[i]))
      return i;
  }
  return -1;
}

SafeDataStream& readRegionType(SafeDataStream& stream, RegionType::Type& type) {
  if (!checkStreamStatusForRead(stream, "Core::Mesh::RegionType::operator >>"))
    return stream;
  qint32 code = 0;
  stream >> code;
  if (stream.ok())
    type = static_cast<RegionType::Type>(code);
  return stream;
}

}  // namespace Mesh
}  // namespace Core
