/*
 * Stores and loads the two region lists. The binary form holds a version and both the defined and
 * the prepared list, while the XML form carries only the defined regions, so prepared ones have to
 * be rebuilt after reading XML. encodedSize must stay in step with encode.
 */
#include "core/mesh/regions.h"

#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace Core {
namespace Mesh {

Regions::~Regions() = default;

SafeDataStream& Regions::encode(SafeDataStream& stream) const {
  return stream << kVersion << definedRegions << preparedRegions;
}

// 4 bytes for the version and 8 for each list's count, so two empty lists take 20 bytes.
qint64 Regions::encodedSize() const {
  qint64 size = 4 + 8 + 8;
  for (const RegionDesc& region : definedRegions) size += region.encodedSize();
  for (const RegionDesc& region : preparedRegions) size += region.encodedSize();
  return size;
}

SafeDataStream& Regions::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::Regions::unserialize";
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kReader, 1, kVersion, &version))
    return stream;
  // The count form is a setting of the stream, so the push must be matched by the pop after both
  // lists, or later reads would use it too.
  stream.pushNativeCountForm(version == 1);
  stream >> definedRegions >> preparedRegions;
  stream.popNativeCountForm();
  return stream;
}

void Regions::serializeInput(QXmlStreamWriter& xml, int material_write_mode) const {
  xml.writeStartElement(QStringLiteral("regions"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  for (const RegionDesc& region : definedRegions) region.serializeInput(xml, material_write_mode);
  xml.writeEndElement();
}

void Regions::unserializeInput(QXmlStreamReader& xml, const QString& base_path) {
  PELZO_SOFT_ASSERT(xml.name().compare(QStringLiteral("regions"), Qt::CaseInsensitive) == 0);
  definedRegions.clear();
  while (xml.readNextStartElement()) {
    if (xml.name().compare(QStringLiteral("regionDesc"), Qt::CaseInsensitive) == 0) {
      RegionDesc region;
      region.unserializeInput(xml, base_path);
      definedRegions.append(region);
    } else {
      xml.skipCurrentElement();
    }
  }
  // The largest id is found before numbering, so new ids cannot collide with given ones:
  // conductors with ids 0, 3, 0 become 4, 3, 5.
  qint32 largest = 0;
  for (const RegionDesc& region : definedRegions) {
    if (region.regionType == RegionType::Conductor)
      largest = std::max(largest, region.conductorId);
  }
  for (RegionDesc& region : definedRegions) {
    if (region.regionType == RegionType::Conductor && region.conductorId == 0)
      region.conductorId = ++largest;
  }
}

}  // namespace Mesh
}  // namespace Core
