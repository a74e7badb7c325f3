#pragma once
// The coaxial-cable cross-section: one, two or four round conductors of radius r, each in an
// insulating jacket of thickness d; the outer boundary is the return conductor. One cable is
// centred at (pointX, pointY); two lie side by side in a filler; four sit in the quadrants of a
// round filler. Circles are polygons of N segments (N from the effective maximum edge).
//
// Region labels: 1 filler, 100 insulation, 200 + j the inside of cable j (meshed in the RL
// solver's mode for a non-pec conductor); kinds 2 shield or outer boundary, 3 + j cable j.

#include "core/mesh/meshgeom.h"

namespace Core {
namespace Mesh {

// `count` points at angles 2*pi*i/count around the centre.
QPolygonF circlePolygon(const QPointF& centre, double radius, int count);

class CoCable : public MeshGeom {
 public:
  static constexpr qint32 kCoCableVersion = 1;

  CoCable() = default;
  CoCable(const CoCable&) = default;
  CoCable& operator=(const CoCable&) = default;
  ~CoCable() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  QSharedPointer<MeshGeom> clone() const override;
  int getGeometryType() const override { return CoCableGeometry; }
  // symmetric: two cables.
  void updateParameters() override { symmetric = n == 2; }
  void setConductorSize(const LengthValue& value) override {
    r = value;
    update();
  }
  LengthValue getConductorSize() const override { return r; }
  void setDielectricSize(const LengthValue& value) override { d = value; }
  LengthValue getDielectricSize() const override { return d; }
  bool checkGeometry() override;
  // Segments for 1, 2 or 4 cables; any other count gives none.
  void createSegments() override;
  bool checkSweepingParameters(const LengthValue&, const LengthValue&, const LengthValue&,
                               bool) override {
    return true;
  }
  void serializeInput(QXmlStreamWriter& xml, bool library_materials) const override;
  void unserializeInput(QXmlStreamReader& xml, const QString& base_folder) override;

  // referenceLength becomes maxEdge when that is above 0, else r/2; planeThickness becomes
  // 1.69 (geometry unit) in the RL solver's mode with thick planes, else 0.
  void update();

  // Replaces `list` by `count` segments of the arc from `start` to `end` (radians, counter-
  // clockwise, so `left` is the side towards the centre). The last one ends exactly at `end`.
  static void createSegmentsCircle(double start, double end, const QPointF& centre, double radius,
                                   int count, qint32 left, qint32 right, qint32 kind,
                                   QVector<MeshSegment>& list);

  LengthValue r;  // conductor radius
  LengthValue d;  // jacket thickness

 private:
  void createSegmentsSingle();
  void createSegmentsPair();
  void createSegmentsQuad();
};

}  // namespace Mesh
}  // namespace Core
