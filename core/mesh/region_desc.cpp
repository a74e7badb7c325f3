/*
 * Turns a region's shape fields into a polygon and moves those fields through two formats, XML
 * attributes and a versioned binary record. Both formats and the polygon builder switch on
 * geometryType, so a change to a shape's fields has to be made in each of those switches as well
 * as in the equality test. encode, encodedSize and the current-version path of unserialize form
 * one contract on field order and byte count. The XML side finds values by attribute name, so
 * order is free there. An arbitrary polygon carries no shift or rotation in either format, which
 * matches calculateGeometry copying it unmoved.
 */
#include "core/mesh/region_desc.h"

#include "core/material_ext/material_ext.h"
#include "libraries/support/errors.h"
#include "libraries/support/material/material_stream.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/xml_document.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace Core {
namespace Mesh {

namespace {

// Indexed by the RegionGeometryType codes, so the order must follow the enum, and a new shape
// needs an entry here before RegionEllipse stops being the upper bound of the two lookups below.
const char* const kShapeNames[] = {"arbitrary", "triangle", "trapezoid", "circle", "ellipse"};
constexpr double kPi = 3.14159265358979323846;

// A missing or malformed attribute yields 0, not the field's default from the class: a triangle
// element without triangleEdgeLength ends up with an edge of 0, not 1.
double numberAttribute(const QXmlStreamReader& xml, const char* name) {
  return xml.attributes().value(QLatin1String(name)).toDouble();
}

qint32 integerAttribute(const QXmlStreamReader& xml, const char* name) {
  return xml.attributes().value(QLatin1String(name)).toInt();
}

// The number is written with enough digits for numberAttribute to get the same double back.
void writeNumber(QXmlStreamWriter& xml, const char* name, double value) {
  xml.writeAttribute(QLatin1String(name), numberToRoundTripString(value));
}

void writeInteger(QXmlStreamWriter& xml, const char* name, qint32 value) {
  xml.writeAttribute(QLatin1String(name), QString::number(value));
}

}  // namespace

// The range check keeps an unknown code, which a binary record can bring in, from indexing past
// the table.
QString regionGeometryTypeName(qint32 type) {
  if (type < 0 || type > RegionEllipse)
    return QString();
  return QLatin1String(kShapeNames[type]);
}

// The comparison is case-sensitive, so "Circle" falls through to arbitrary and its circle
// attributes are then not read.
RegionGeometryType parseRegionGeometryType(const QString& text) {
  for (int i = 0; i <= RegionEllipse; ++i) {
    if (text == QLatin1String(kShapeNames[i]))
      return static_cast<RegionGeometryType>(i);
  }
  return RegionArbitrary;
}

QString pointsToText(const QPolygonF& points) {
  QStringList parts;
  parts.reserve(points.size());
  for (const QPointF& p : points)
    parts << numberToRoundTripString(p.x()) + QLatin1Char(',') + numberToRoundTripString(p.y());
  return parts.join(QStringLiteral("; "));
}

// "1,2; ;3" gives (1,2) and (3,0): the blank part is skipped, and QStringList::value returns an
// empty string for the missing y, which converts to 0. A third coordinate in a part is ignored.
QPolygonF pointsFromText(const QString& text) {
  QPolygonF points;
  if (text.trimmed().isEmpty())
    return points;
  for (const QString& raw : text.split(QLatin1Char(';'))) {
    const QString part = raw.trimmed();
    if (part.isEmpty())
      continue;
    const QStringList xy = part.split(QLatin1Char(','));
    const double x = xy.value(0).trimmed().toDouble();
    const double y = xy.value(1).trimmed().toDouble();
    points.append(QPointF(x, y));
  }
  return points;
}

RegionDesc::~RegionDesc() = default;

// Fields the current shape does not use count too, so two circles that draw alike but differ in a
// leftover trapezoidWidth are unequal. Plain doubles are compared exactly, while the polygon's
// points go through Qt's approximate QPointF comparison.
bool RegionDesc::operator==(const RegionDesc& o) const {
  return geometryType == o.geometryType && material == o.material && priority == o.priority &&
         regionType == o.regionType && conductorId == o.conductorId &&
         arbitraryPolygon == o.arbitraryPolygon && triangleLeftBottomX == o.triangleLeftBottomX &&
         triangleLeftBottomY == o.triangleLeftBottomY &&
         triangleEdgeLength == o.triangleEdgeLength &&
         trapezoidLeftBottomX == o.trapezoidLeftBottomX &&
         trapezoidLeftBottomY == o.trapezoidLeftBottomY && trapezoidWidth == o.trapezoidWidth &&
         trapezoidHeight == o.trapezoidHeight &&
         trapezoidLeftBottomAngle == o.trapezoidLeftBottomAngle &&
         ellipseCenterX == o.ellipseCenterX && ellipseCenterY == o.ellipseCenterY &&
         ellipseNumSegments == o.ellipseNumSegments && ellipseHorizRadius == o.ellipseHorizRadius &&
         ellipseVertRadius == o.ellipseVertRadius && transformShiftX == o.transformShiftX &&
         transformShiftY == o.transformShiftY && transformRotationAngle == o.transformRotationAngle;
}

// The simple shapes are first built around a local origin in `shape`, then placed and turned in a
// shared tail. `points` is touched only once no failure is possible any more, which is what keeps
// it unchanged on a false return.
bool RegionDesc::calculateGeometry(QPolygonF& points) const {
  QPolygonF shape;
  QPointF anchor;
  switch (geometryType) {
    case RegionArbitrary:
      if (arbitraryPolygon.size() < 3)
        return false;
      points += arbitraryPolygon;
      return true;
    // The third corner sits above the middle of the base at height a*sqrt(3)/2; an edge of 2 gives
    // (0,0), (2,0), (1,1.732).
    case RegionTriangle: {
      const double a = triangleEdgeLength;
      shape << QPointF(0, 0) << QPointF(a, 0) << QPointF(a / 2, std::sqrt(3.0) * a / 2);
      anchor = QPointF(triangleLeftBottomX, triangleLeftBottomY);
      break;
    }
    case RegionTrapezoid: {
      // An angle of 0 or 180 degrees makes the sides parallel to the base: no trapezoid.
      if (!(trapezoidLeftBottomAngle > 0.0 && trapezoidLeftBottomAngle < 180.0))
        return false;
      // trapezoidWidth is the width of the top side; the base is longer by ht/k at each end. With
      // width 2, height 1 and 45 degrees, k is 1 and the corners are (0,0), (4,0), (3,1), (1,1).
      // Above 90 degrees k is negative and the base becomes the shorter side. At 90 degrees the
      // computed tangent is huge but finite, so the result is a rectangle up to rounding.
      const double wt = trapezoidWidth;
      const double ht = trapezoidHeight;
      const double k = std::tan(trapezoidLeftBottomAngle * 2 * kPi / 360);
      shape << QPointF(0, 0) << QPointF(2 * ht / k + wt, 0) << QPointF(ht / k + wt, ht)
            << QPointF(ht / k, ht);
      anchor = QPointF(trapezoidLeftBottomX, trapezoidLeftBottomY);
      break;
    }
    case RegionCircle:
    case RegionEllipse: {
      const int n = ellipseNumSegments;
      if (n < 3)
        return false;
      const double rx = ellipseHorizRadius;
      // A circle takes both radii from the horizontal one, whatever ellipseVertRadius holds.
      const double ry = geometryType == RegionCircle ? ellipseHorizRadius : ellipseVertRadius;
      // The corners lie on the curve itself, so the polygon is inscribed and slightly smaller than
      // the true ellipse. Four segments with radius 1 give (1,0), (0,1), (-1,0), (0,-1).
      for (int i = 0; i < n; ++i) {
        const double phi = 2 * kPi * i / n;
        shape << QPointF(rx * std::cos(phi), ry * std::sin(phi));
      }
      anchor = QPointF(ellipseCenterX, ellipseCenterY);
      break;
    }
    default:
      PELZO_SOFT_ASSERT(0);
      return false;
  }
  // The anchor places the shape before it is rotated, so a left bottom corner stays on its anchor
  // plus shift only while the rotation angle is 0.
  const QPointF shift = anchor + QPointF(transformShiftX, transformShiftY);
  QPointF centroid;
  for (QPointF& p : shape) {
    p += shift;
    centroid += p;
  }
  // This is the mean of the corners, not the area centre: the trapezoid (0,0), (4,0), (3,1), (1,1)
  // turns about y = 0.5, while its area centre is at 0.444. Every shape that gets here has at
  // least three corners, so the divisor is not zero.
  centroid /= shape.size();
  const double angle = transformRotationAngle * 2 * kPi / 360;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // The shift already moved the centroid along with the corners, so rotating about it leaves the
  // position of the shape alone. At 90 degrees an offset of (1,0) becomes (0,1).
  for (const QPointF& p : shape) {
    const QPointF d = p - centroid;
    points << QPointF(c * d.x() - s * d.y(), s * d.x() + c * d.y()) + centroid;
  }
  return true;
}

// Attributes have to be complete before the material child is written, because QXmlStreamWriter
// accepts them only directly after the start element.
void RegionDesc::serializeInput(QXmlStreamWriter& xml, int material_write_mode) const {
  xml.writeStartElement(QStringLiteral("regionDesc"));
  // This number belongs to the XML form and is separate from kVersion, the binary one;
  // unserializeInput does not look at it.
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("geometryType"), regionGeometryTypeName(geometryType));
  writeInteger(xml, "priority", priority);
  xml.writeAttribute(QStringLiteral("regionType"), RegionType::getStorableName(regionType));
  if (regionType == RegionType::Conductor)
    writeInteger(xml, "conductorId", conductorId);
  switch (geometryType) {
    case RegionTriangle:
      writeNumber(xml, "triangleLeftBottomX", triangleLeftBottomX);
      writeNumber(xml, "triangleLeftBottomY", triangleLeftBottomY);
      writeNumber(xml, "triangleEdgeLength", triangleEdgeLength);
      break;
    case RegionTrapezoid:
      writeNumber(xml, "trapezoidLeftBottomX", trapezoidLeftBottomX);
      writeNumber(xml, "trapezoidLeftBottomY", trapezoidLeftBottomY);
      writeNumber(xml, "trapezoidWidth", trapezoidWidth);
      writeNumber(xml, "trapezoidHeight", trapezoidHeight);
      writeNumber(xml, "trapezoidLeftBottomAngle", trapezoidLeftBottomAngle);
      break;
    case RegionCircle:
    case RegionEllipse:
      writeNumber(xml, "ellipseCenterX", ellipseCenterX);
      writeNumber(xml, "ellipseCenterY", ellipseCenterY);
      writeInteger(xml, "ellipseNumSegments", ellipseNumSegments);
      writeNumber(xml, "ellipseHorizRadius", ellipseHorizRadius);
      writeNumber(xml, "ellipseVertRadius", ellipseVertRadius);
      break;
    case RegionArbitrary:
      xml.writeAttribute(QStringLiteral("arbitraryPolygon"), pointsToText(arbitraryPolygon));
      break;
    default:
      break;
  }
  if (geometryType != RegionArbitrary) {
    writeNumber(xml, "transformShiftX", transformShiftX);
    writeNumber(xml, "transformShiftY", transformShiftY);
    writeNumber(xml, "transformRotationAngle", transformRotationAngle);
  }
  MaterialWriteOptions options;
  options.mode = material_write_mode;
  // The method is const, so the MaterialExt wrapper is handed a copy instead of the member.
  PelzoMaterial copy = material;
  MaterialExt(copy).serialize(xml, options);
  xml.writeEndElement();
}

// Attributes are read first, since the reader only offers them while it stands on the start
// element; the loop over the children moves it on.
void RegionDesc::unserializeInput(QXmlStreamReader& xml, const QString& base_path) {
  PELZO_SOFT_ASSERT(xml.name().compare(QStringLiteral("RegionDesc"), Qt::CaseInsensitive) == 0);
  const QXmlStreamAttributes attributes = xml.attributes();
  geometryType =
      parseRegionGeometryType(attributes.value(QLatin1String("geometryType")).toString());
  priority = integerAttribute(xml, "priority");
  QString type_text = attributes.value(QLatin1String("regionType")).toString();
  // "type" is a second accepted name for regionType and wins when both are present; "points" has
  // the same standing for arbitraryPolygon below.
  if (attributes.hasAttribute(QLatin1String("type")))
    type_text = attributes.value(QLatin1String("type")).toString();
  const int type = RegionType::fromStorableName(type_text);
  // A negative lookup result is stored as None, so it does not reach the enum cast.
  regionType = type < 0 ? RegionType::None : static_cast<RegionType::Type>(type);
  if (regionType == RegionType::Conductor)
    conductorId = integerAttribute(xml, "conductorId");
  switch (geometryType) {
    case RegionArbitrary: {
      QString text = attributes.value(QLatin1String("arbitraryPolygon")).toString();
      if (attributes.hasAttribute(QLatin1String("points")))
        text = attributes.value(QLatin1String("points")).toString();
      arbitraryPolygon = pointsFromText(text);
      break;
    }
    case RegionTriangle:
      triangleEdgeLength = numberAttribute(xml, "triangleEdgeLength");
      triangleLeftBottomY = numberAttribute(xml, "triangleLeftBottomY");
      triangleLeftBottomX = numberAttribute(xml, "triangleLeftBottomX");
      break;
    case RegionTrapezoid:
      trapezoidLeftBottomAngle = numberAttribute(xml, "trapezoidLeftBottomAngle");
      trapezoidHeight = numberAttribute(xml, "trapezoidHeight");
      trapezoidWidth = numberAttribute(xml, "trapezoidWidth");
      trapezoidLeftBottomY = numberAttribute(xml, "trapezoidLeftBottomY");
      trapezoidLeftBottomX = numberAttribute(xml, "trapezoidLeftBottomX");
      break;
    case RegionCircle:
      ellipseHorizRadius = numberAttribute(xml, "ellipseHorizRadius");
      // The circle's own ellipseVertRadius attribute is written but not read back; the field
      // follows the horizontal radius.
      ellipseVertRadius = ellipseHorizRadius;
      ellipseNumSegments = integerAttribute(xml, "ellipseNumSegments");
      ellipseCenterY = numberAttribute(xml, "ellipseCenterY");
      ellipseCenterX = numberAttribute(xml, "ellipseCenterX");
      break;
    case RegionEllipse:
      ellipseVertRadius = numberAttribute(xml, "ellipseVertRadius");
      ellipseHorizRadius = numberAttribute(xml, "ellipseHorizRadius");
      ellipseNumSegments = integerAttribute(xml, "ellipseNumSegments");
      ellipseCenterY = numberAttribute(xml, "ellipseCenterY");
      ellipseCenterX = numberAttribute(xml, "ellipseCenterX");
      break;
    default:
      break;
  }
  if (geometryType != RegionArbitrary) {
    transformRotationAngle = numberAttribute(xml, "transformRotationAngle");
    transformShiftY = numberAttribute(xml, "transformShiftY");
    transformShiftX = numberAttribute(xml, "transformShiftX");
  }
  // readNextStartElement returns false at the region's end tag, provided each child has been
  // consumed whole. That is why an unknown child is skipped after being logged. Without a material
  // child the previous material stays.
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("material")) {
      MaterialExt(material).unserialize(xml, base_path, 0);
    } else {
      logUnknownXmlElement(QStringLiteral("Core::Mesh::RegionDesc::unserializeInput(): "), xml);
      xml.skipCurrentElement();
    }
  }
}

// The shape code goes out ahead of the shape's fields because the reader needs it to know which of
// them follow.
SafeDataStream& RegionDesc::encode(SafeDataStream& stream) const {
  stream << kVersion << geometryType << material << priority << qint32(regionType) << conductorId;
  switch (geometryType) {
    case RegionArbitrary:
      stream << arbitraryPolygon;
      break;
    case RegionTriangle:
      stream << triangleLeftBottomX << triangleLeftBottomY << triangleEdgeLength;
      break;
    case RegionTrapezoid:
      stream << trapezoidLeftBottomX << trapezoidLeftBottomY << trapezoidWidth << trapezoidHeight
             << trapezoidLeftBottomAngle;
      break;
    case RegionCircle:
    case RegionEllipse:
      stream << ellipseCenterX << ellipseCenterY << ellipseNumSegments << ellipseHorizRadius
             << ellipseVertRadius;
      break;
    default:
      break;
  }
  if (geometryType != RegionArbitrary)
    stream << transformShiftX << transformShiftY << transformRotationAngle;
  return stream;
}

// Must mirror encode byte for byte. The 20 covers five 32-bit integers: version, shape, priority,
// region type and conductor number. A polygon is a 4-byte count plus two doubles per point, an
// ellipse four doubles and an integer. Apart from the material, a triangle therefore takes 20 + 24
// + 24 = 68 bytes and a three-point polygon 20 + 52 = 72.
qint64 RegionDesc::encodedSize() const {
  qint64 shape = 0;
  switch (geometryType) {
    case RegionArbitrary:
      shape = 4 + 16 * qint64(arbitraryPolygon.size());
      break;
    case RegionTriangle:
      shape = 24;
      break;
    case RegionTrapezoid:
      shape = 40;
      break;
    case RegionCircle:
    case RegionEllipse:
      shape = 36;
      break;
    default:
      break;
  }
  return material.getEncodedSize() + 20 + shape + (geometryType != RegionArbitrary ? 24 : 0);
}

SafeDataStream& RegionDesc::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::RegionDesc::unserialize";
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kReader, 1, kVersion, &version))
    return stream;
  // Version 1 has its own field order, with the polygon ahead of the material and no shape code,
  // so it cannot share the path below.
  if (version == 1) {
    geometryType = RegionArbitrary;
    stream >> arbitraryPolygon >> material >> priority;
    readRegionType(stream, regionType);
    return stream;
  }
  qint32 shape = 0;
  qint32 type = 0;
  stream >> shape >> material >> priority >> type;
  // A version 2 record has no conductor number, and the field keeps the value it had before the
  // call.
  if (version >= 3)
    stream >> conductorId;
  // The shape code decides how much more is read, so a failed read stops here, before geometryType
  // and regionType are overwritten. Material and priority were read straight into their fields and
  // may already have changed.
  if (!stream.ok())
    return stream;
  geometryType = shape;
  regionType = static_cast<RegionType::Type>(type);
  switch (geometryType) {
    case RegionArbitrary:
      stream >> arbitraryPolygon;
      break;
    case RegionTriangle:
      stream >> triangleLeftBottomX >> triangleLeftBottomY >> triangleEdgeLength;
      break;
    case RegionTrapezoid:
      stream >> trapezoidLeftBottomX >> trapezoidLeftBottomY >> trapezoidWidth >> trapezoidHeight >>
          trapezoidLeftBottomAngle;
      break;
    case RegionCircle:
    case RegionEllipse:
      stream >> ellipseCenterX >> ellipseCenterY >> ellipseNumSegments >> ellipseHorizRadius >>
          ellipseVertRadius;
      break;
    // An unknown shape code stays in geometryType and is followed by the three transform values,
    // just as encode writes it; calculateGeometry later refuses it.
    default:
      break;
  }
  if (geometryType != RegionArbitrary)
    stream >> transformShiftX >> transformShiftY >> transformRotationAngle;
  return stream;
}

// encode and unserialize are virtual, so these operators also honour the overrides of a derived
// region.
SafeDataStream& operator<<(SafeDataStream& stream, const RegionDesc& region) {
  return region.encode(stream);
}

SafeDataStream& operator>>(SafeDataStream& stream, RegionDesc& region) {
  return region.unserialize(stream);
}

}  // namespace Mesh
}  // namespace Core
