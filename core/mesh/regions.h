#pragma once
// The regions of a cross-section: the list as the user defined it (or as a standard geometry
// draws its picture) and the working copies made for meshing, with the "regions" XML element and
// the binary form (version 2).

#include "core/mesh/region_desc.h"

#include <QVector>

namespace Core {
namespace Mesh {

class Regions : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 2;

  Regions() = default;
  Regions(const Regions&) = default;
  Regions& operator=(const Regions&) = default;
  ~Regions() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Versions 1 and 2; version 1 counts are 32-bit while the stream's compatible forms are on.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Replaces the defined regions; the prepared ones stay.
  void setDefinedRegions(const QVector<RegionDesc>& regions) { definedRegions = regions; }

  // The "regions" element with one "regionDesc" per defined region.
  void serializeInput(QXmlStreamWriter& xml, int material_write_mode) const;
  // Replaces the defined regions by the "regionDesc" children of the element the reader stands
  // on (other children are skipped), then numbers the conductors whose id is 0 after the
  // largest id given.
  void unserializeInput(QXmlStreamReader& xml, const QString& base_path);

  bool operator==(const Regions& other) const {
    return definedRegions == other.definedRegions && preparedRegions == other.preparedRegions;
  }

  QVector<RegionDesc> definedRegions;
  QVector<RegionDesc> preparedRegions;
};

}  // namespace Mesh
}  // namespace Core
