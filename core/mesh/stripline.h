#pragma once
// The stripline cross-section: n traces of width w (at the top), thickness t and flank angle
// teta on a lower layer of height h2, inside an upper layer of height h1, between two planes of
// thickness planeThickness and width PW. Trace i is centred at pointX - PW/2 + d + i*dl; the
// bottom of the traces lies at pointY.
//
// Its segments carry skin-depth layers next to every metal surface when enhancedMesh is set,
// and in the RL solver's mode (solverKind 2) the insides of metal traces and planes are meshed
// too. Region labels: 100 lower layer, 101 upper layer, 2 and 3 the bottom and top plane, 200 + i
// the inside of trace i; kinds 1 open boundary, 2 plane, 3 + i trace i.

#include "core/mesh/meshgeom.h"

namespace Core {
namespace Mesh {

class Stripline : public MeshGeom {
 public:
  static constexpr qint32 kStriplineVersion = 1;

  Stripline() = default;
  Stripline(const Stripline&) = default;
  Stripline& operator=(const Stripline&) = default;
  ~Stripline() override;

  // The same overrides as every trace cross-section's (microstrip.h): only the declarations
  // repeat, each maps the base's sizes and checks onto its own layer stack.
  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QSharedPointer<MeshGeom> clone() const override;
  int getGeometryType() const override { return StriplineGeometry; }
  // The base's four, then the core material.
  QVector<PelzoMaterial*> getMaterials() override;
  // symmetric: two traces centred in the planes (|2 - (PW - dl)/d| < 0.001).
  void updateParameters() override;
  void setConductorSize(const LengthValue& value) override { w = value; }
  LengthValue getConductorSize() const override { return w; }
  void setDielectricSize(const LengthValue& value) override { h2 = value; }
  LengthValue getDielectricSize() const override { return h2; }
  void setTraceSpace(const LengthValue& value) override { dl = value; }
  LengthValue getTraceSpace() const override { return dl; }
  bool checkGeometry() override;
  void createSegments() override;
  bool checkSweepingParameters(const LengthValue& conductor_size,
                               const LengthValue& dielectric_size, const LengthValue& trace_space,
                               bool single_ended) override;
  void serializeInput(QXmlStreamWriter& xml, bool library_materials) const override;
  void unserializeInput(QXmlStreamReader& xml, const QString& base_folder) override;

  // The display regions: the traces (rectangles of the bottom width), the top plane, the upper
  // and lower layers and the bottom plane, in priority order.
  QVector<RegionDesc> buildRegions() const;

  LengthValue w;
  LengthValue t;
  LengthValue h1;
  LengthValue h2;
  LengthValue d;
  LengthValue dl;
  LengthValue PW;
  double teta = 0.0;  // degrees
  PelzoMaterial coreMaterial;
};

}  // namespace Mesh
}  // namespace Core
