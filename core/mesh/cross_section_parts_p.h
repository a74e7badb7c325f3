#pragma once
// Pieces the template cross-sections (stripline, microstrip, coaxial cable) share: the list of
// one-segment lists they hand to MeshGeom::setSegments, their region records, the skin depth in
// the geometry's unit and their length attributes.

#include "core/mesh/meshgeom.h"

#include <QXmlStreamAttributes>

#include <initializer_list>

class QXmlStreamWriter;

namespace Core {
namespace Mesh {

class SegmentLists {
 public:
  void line(const QPointF& start, const QPointF& end, qint32 left, qint32 right, qint32 kind);
  // Consecutive points joined by segments of the same labels and kind.
  void polyline(std::initializer_list<QPointF> points, qint32 left, qint32 right, qint32 kind);
  void append(const QVector<MeshSegment>& list) { lists_.append(list); }
  const QVector<QVector<MeshSegment>>& lists() const { return lists_; }

 private:
  QVector<QVector<MeshSegment>> lists_;
};

// Two traces centred in a region PW wide: |2 - (PW - dl)/d| < 0.001.
bool isCentredPair(int n, double pw, double dl, double d);

// An arbitrary-polygon region.
RegionDesc polygonRegion(const PelzoMaterial& material, qint32 priority, RegionType::Type type,
                         const QPolygonF& polygon);

// The material's skin depth at the frequency, in `unit`.
double skinDepthIn(const PelzoMaterial& material, double frequency_hz, LengthUnit unit);

// A user error of a geometry check (message level error).
void reportGeometryError(const QString& text);

// "<name>" with the round-trip number and "<name>Unit" with the unit's storable name.
void writeLengthAttributes(QXmlStreamWriter& xml, const QString& name, const LengthValue& value);
// The value of "<name>" (0 when missing or no number) in the unit of "<name>Unit" (mil when
// missing or no unit name).
LengthValue readLengthAttributes(const QXmlStreamAttributes& attributes, const QString& name);

}  // namespace Mesh
}  // namespace Core
