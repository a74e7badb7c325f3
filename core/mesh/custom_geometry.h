#pragma once
// A cross-section drawn by the user as regions (shapes with a material, a role, a priority and,
// for conductors, a conductor id) instead of a template. Its segments come from the prepared
// regions (label = position in the priority-sorted prepared list + 1; a conductor's surface
// carries conductorId + 2); the shared materials and the conductor labels are taken from the
// regions. It has a document form of its own (type "PelzoCustomGeometryInputFile").

#include "core/mesh/meshgeom.h"

namespace Core {
namespace Mesh {

class CustomGeometry : public MeshGeom {
 public:
  static constexpr qint32 kCustomVersion = 1;

  CustomGeometry() = default;
  CustomGeometry(const CustomGeometry&) = default;
  CustomGeometry& operator=(const CustomGeometry&) = default;
  ~CustomGeometry() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QSharedPointer<MeshGeom> clone() const override;
  int getGeometryType() const override { return CustomGeometryType; }
  // The material of every defined region, in list order.
  QVector<PelzoMaterial*> getMaterials() override;
  // symmetric: the regions' own mirror test.
  void updateParameters() override;
  // The conductor ids must be 1 .. k, each once.
  bool checkGeometry() override;
  // Throws ERuntimeError "The shape of region %1 is not valid." for a region whose polygon cannot
  // be calculated.
  void createSegments() override;
  void serializeInput(QXmlStreamWriter& xml, bool library_materials) const override;
  // Raises "The file is not a geometry input version 1 file." on the reader for another major
  // version.
  void unserializeInput(QXmlStreamReader& xml, const QString& base_folder) override;
  void serializeInputDocument(QXmlStreamWriter& xml, bool library_materials) const override;
  bool unserializeInputDocument(QXmlStreamReader& xml, const QString& base_folder) override;

  // Extra element of the document; the plain custom geometry writes none and takes none.
  virtual void serializeVisualProperties(QXmlStreamWriter&) const {}
  virtual bool unserializeVisualProperties(QXmlStreamReader&, const QString&) { return false; }
};

}  // namespace Mesh
}  // namespace Core
