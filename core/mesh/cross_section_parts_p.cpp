#include "core/mesh/cross_section_parts_p.h"

#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace Core {
namespace Mesh {

void SegmentLists::line(const QPointF& start, const QPointF& end, qint32 left, qint32 right,
                        qint32 kind) {
  lists_.append(QVector<MeshSegment>());
  MeshGeom::makeSegment(start, end, left, right, kind, lists_.last());
}

void SegmentLists::polyline(std::initializer_list<QPointF> points, qint32 left, qint32 right,
                            qint32 kind) {
  const QPointF* previous = nullptr;
  for (const QPointF& p : points) {
    if (previous != nullptr)
      line(*previous, p, left, right, kind);
    previous = &p;
  }
}

bool isCentredPair(int n, double pw, double dl, double d) {
  return n == 2 && std::fabs(2.0 - (pw - dl) / d) < 0.001;
}

RegionDesc polygonRegion(const PelzoMaterial& material, qint32 priority, RegionType::Type type,
                         const QPolygonF& polygon) {
  RegionDesc region;
  region.material = material;
  region.priority = priority;
  region.regionType = type;
  region.arbitraryPolygon = polygon;
  return region;
}

double skinDepthIn(const PelzoMaterial& material, double frequency_hz, LengthUnit unit) {
  return LengthValue{material.getSkinDepth(frequency_hz), LengthM}.valueIn(unit);
}

void reportGeometryError(const QString& text) {
  emitMessageOutput(MessageLevel::Error, text);
}

void writeLengthAttributes(QXmlStreamWriter& xml, const QString& name, const LengthValue& value) {
  xml.writeAttribute(name, numberToRoundTripString(value.value));
  xml.writeAttribute(name + QStringLiteral("Unit"), EnumBase<Length>::getStorableName(value.unit));
}

LengthValue readLengthAttributes(const QXmlStreamAttributes& attributes, const QString& name) {
  return LengthValue{attributes.value(name).toDouble(),
                     static_cast<LengthUnit>(EnumBase<Length>::fromStorableName(
                         attributes.value(name + QStringLiteral("Unit")).toString(), LengthMil))};
}

}  // namespace Mesh
}  // namespace Core
