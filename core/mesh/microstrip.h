#pragma once
// The microstrip cross-section: n trapezoidal traces (top width w, thickness t, flank angle teta
// measured inside the trace) on a dielectric of height h over a ground plane of thickness
// planeThickness, all PW wide, with an optional surface-finish layer of thickness SurfaceH over
// the dielectric and the traces and an air region of height airH above. Trace i is centred at
// pointX - PW/2 + d + i*dl; the top face of the dielectric lies at pointY.
//
// Region labels: 1 air, 2 plane (when meshed), 100 dielectric, 101 surface finish, 200 + i the
// inside of trace i (when meshed); kinds 1 open boundary, 2 ground, 3 + i trace i.

#include "core/mesh/meshgeom.h"

namespace Core {
namespace Mesh {

class Microstrip : public MeshGeom {
 public:
  static constexpr qint32 kMicrostripVersion = 1;

  Microstrip() = default;
  Microstrip(const Microstrip&) = default;
  Microstrip& operator=(const Microstrip&) = default;
  ~Microstrip() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QSharedPointer<MeshGeom> clone() const override;
  int getGeometryType() const override { return MicrostripGeometry; }
  // symmetric: two traces centred on the plane (|2 - (PW - dl)/d| < 0.001).
  void updateParameters() override;
  void setConductorSize(const LengthValue& value) override { w = value; }
  LengthValue getConductorSize() const override { return w; }
  void setDielectricSize(const LengthValue& value) override { h = value; }
  LengthValue getDielectricSize() const override { return h; }
  void setTraceSpace(const LengthValue& value) override { dl = value; }
  LengthValue getTraceSpace() const override { return dl; }
  bool checkGeometry() override;
  void createSegments() override;
  bool checkSweepingParameters(const LengthValue& conductor_size,
                               const LengthValue& dielectric_size, const LengthValue& trace_space,
                               bool single_ended) override;
  void serializeInput(QXmlStreamWriter& xml, bool library_materials) const override;
  void unserializeInput(QXmlStreamReader& xml, const QString& base_folder) override;

  LengthValue w;
  LengthValue t;
  LengthValue h;
  LengthValue d;
  LengthValue dl;
  LengthValue airH;
  LengthValue PW;
  LengthValue SurfaceH;
  double teta = 0.0;  // degrees
  bool finishSurface = false;
  PelzoMaterial surfaceMaterial;
};

}  // namespace Mesh
}  // namespace Core
