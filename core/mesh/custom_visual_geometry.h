#pragma once
// The custom cross-section with its visual-properties element ("customVisualProperties") in the
// document, as the drawing tool writes it.

#include "core/mesh/custom_geometry.h"

namespace Core {
namespace Mesh {

class CustomVisualGeometry : public CustomGeometry {
 public:
  static constexpr qint32 kCustomVisualVersion = 1;

  CustomVisualGeometry() = default;
  CustomVisualGeometry(const CustomVisualGeometry&) = default;
  CustomVisualGeometry& operator=(const CustomVisualGeometry&) = default;
  ~CustomVisualGeometry() override;

  // Version 1, then the whole custom geometry form.
  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return CustomGeometry::encodedSize() + 4; }

  QSharedPointer<MeshGeom> clone() const override;
  int getGeometryType() const override { return CustomVisualGeometryType; }
  // The empty "customVisualProperties" element.
  void serializeVisualProperties(QXmlStreamWriter& xml) const override;
  // Takes exactly that element.
  bool unserializeVisualProperties(QXmlStreamReader& xml, const QString& base_folder) override;
};

}  // namespace Mesh
}  // namespace Core
