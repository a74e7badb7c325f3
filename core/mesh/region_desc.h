#pragma once
// One region of a user-defined cross-section: a simple shape (arbitrary polygon, equilateral
// triangle, trapezoid, circle or ellipse) with its material, role, overlap priority and, for a
// conductor, its conductor number; with the polygon the shape stands for, its "regionDesc" XML
// element and its binary form (version 3).

#include "core/mesh/region_type.h"
#include "core/records/data_stream_encodable.h"
#include "libraries/support/material/material.h"
#include "libraries/support/safe_data_stream.h"

#include <QPolygonF>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace Core {
namespace Mesh {

enum RegionGeometryType : qint32 {
  RegionArbitrary = 0,
  RegionTriangle = 1,
  RegionTrapezoid = 2,
  RegionCircle = 3,
  RegionEllipse = 4
};

// "arbitrary", "triangle", "trapezoid", "circle", "ellipse"; empty for another code.
QString regionGeometryTypeName(qint32 type);
// The code of an exactly matching name, else 0 (arbitrary).
RegionGeometryType parseRegionGeometryType(const QString& text);

// "x,y; x,y; ..." with round-trip numbers.
QString pointsToText(const QPolygonF& points);
// Parts between ";" are trimmed and empty ones skipped; each part is "x,y" (a missing or
// non-numeric coordinate reads as 0).
QPolygonF pointsFromText(const QString& text);

class RegionDesc : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 3;

  RegionDesc() = default;
  RegionDesc(const RegionDesc&) = default;
  RegionDesc& operator=(const RegionDesc&) = default;
  ~RegionDesc() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // Versions 1 to 3; version 1 holds an arbitrary polygon without a conductor number.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;

  // Appends the region's polygon to `points` (callers pass an empty list). The four shapes are
  // moved by their anchor plus the shift and rotated about their centroid; an arbitrary polygon
  // is copied as it is. False, with nothing appended, for an arbitrary polygon of fewer than 3
  // points, a circle or ellipse of fewer than 3 corners, a trapezoid whose angle is not strictly
  // between 0 and 180 degrees and an unknown shape.
  bool calculateGeometry(QPolygonF& points) const;

  // The "regionDesc" element with its "material" child.
  void serializeInput(QXmlStreamWriter& xml, int material_write_mode) const;
  // Reads the element the reader stands on, to its end. Attributes of other shapes than the
  // one read keep their fields; a relative material file is taken from `base_path`.
  void unserializeInput(QXmlStreamReader& xml, const QString& base_path);

  bool operator==(const RegionDesc& other) const;
  bool operator!=(const RegionDesc& other) const { return !(*this == other); }

  qint32 geometryType = RegionArbitrary;
  PelzoMaterial material;
  qint32 priority = 0;
  RegionType::Type regionType = RegionType::None;
  qint32 conductorId = 0;
  QPolygonF arbitraryPolygon;
  double triangleLeftBottomX = 0.0;
  double triangleLeftBottomY = 0.0;
  double triangleEdgeLength = 1.0;
  double trapezoidLeftBottomX = 0.0;
  double trapezoidLeftBottomY = 0.0;
  double trapezoidWidth = 1.0;
  double trapezoidHeight = 1.0;
  double trapezoidLeftBottomAngle = 90.0;  // degrees
  double ellipseCenterX = 0.0;
  double ellipseCenterY = 0.0;
  qint32 ellipseNumSegments = 8;
  double ellipseHorizRadius = 1.0;
  double ellipseVertRadius = 1.0;
  double transformShiftX = 0.0;
  double transformShiftY = 0.0;
  double transformRotationAngle = 0.0;  // degrees, counter-clockwise
};

SafeDataStream& operator<<(SafeDataStream& stream, const RegionDesc& region);
SafeDataStream& operator>>(SafeDataStream& stream, RegionDesc& region);

}  // namespace Mesh
}  // namespace Core

// Fewest bytes of a region record: version, shape, an empty material, priority, type.
template <>
struct SafeStreamMinBytes<Core::Mesh::RegionDesc> {
  static constexpr qint64 value = 32;
};
