/*
 * Adds one empty marker element to the XML and one version number to the binary form, leaving the
 * rest to the custom geometry base.
 */
#include "core/mesh/custom_visual_geometry.h"

#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Core {
namespace Mesh {

CustomVisualGeometry::~CustomVisualGeometry() = default;

QSharedPointer<MeshGeom> CustomVisualGeometry::clone() const {
  return QSharedPointer<MeshGeom>(new CustomVisualGeometry(*this));
}

SafeDataStream& CustomVisualGeometry::encode(SafeDataStream& stream) const {
  stream << kCustomVisualVersion;
  return CustomGeometry::encode(stream);
}

// Reads versions in the order encode() nests them, its own first; a failed check returns before
// the base reads anything.
SafeDataStream& CustomVisualGeometry::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::CustomVisualGeometry::unserialize";
  if (!checkStreamStatusForRead(stream, kReader) ||
      !readStreamVersion(stream, kReader, 1, kCustomVisualVersion))
    return stream;
  return CustomGeometry::unserialize(stream);
}

void CustomVisualGeometry::serializeVisualProperties(QXmlStreamWriter& xml) const {
  xml.writeEmptyElement(QStringLiteral("customVisualProperties"));
}

bool CustomVisualGeometry::unserializeVisualProperties(QXmlStreamReader& xml, const QString&) {
  if (xml.name() != QLatin1String("customVisualProperties"))
    return false;
  // Moves on to the end tag, so the caller's loop continues with the next sibling.
  xml.skipCurrentElement();
  return true;
}

}  // namespace Mesh
}  // namespace Core
