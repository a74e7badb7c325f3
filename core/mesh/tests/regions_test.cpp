// Region records: their polygons, the "regions" element and the binary forms.

#include "core/mesh/regions.h"
#include "libraries/support/material/material_stream.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

using namespace Core::Mesh;

QPolygonF poly(std::initializer_list<QPointF> points) {
  return QPolygonF(QVector<QPointF>(points));
}

// Everything but the shape keeps its default, so each case depends on those defaults for what it
// does not set.
RegionDesc shape(qint32 type) {
  RegionDesc region;
  region.geometryType = type;
  return region;
}

TEST(RegionGeometry, PolygonsOfTheShapes) {
  struct Case {
    const char* name;
    RegionDesc region;
    bool ok;
    QVector<QPointF> expected;
  };
  // The height of an equilateral triangle with side 2, so the apex lies at (2, 1 + r3).
  const double r3 = std::sqrt(3.0);
  RegionDesc triangle = shape(RegionTriangle);
  triangle.triangleLeftBottomX = 1;
  triangle.triangleLeftBottomY = 1;
  triangle.triangleEdgeLength = 2;
  RegionDesc rectangle = shape(RegionTrapezoid);
  // Without an angle the trapezoid is a rectangle from x = 0 to 2, and the shift moves it to 1 to
  // 3.
  rectangle.trapezoidWidth = 2;
  rectangle.trapezoidHeight = 1;
  rectangle.transformShiftX = 1;
  RegionDesc slanted = rectangle;
  // The width belongs to the top side. At 45 degrees and height 1 the bottom grows by 1 on each
  // side to 4, while its left corner stays in place: the bottom spans 1 to 5 and the top 2 to 4.
  slanted.trapezoidLeftBottomAngle = 45;
  RegionDesc flat = rectangle;
  // At 0 and 180 degrees the side runs flat and cannot reach the top at any width, so no polygon
  // results.
  flat.trapezoidLeftBottomAngle = 0;
  RegionDesc reversed = rectangle;
  reversed.trapezoidLeftBottomAngle = 180;
  RegionDesc square = shape(RegionCircle);  // four corners, turned by 90 degrees
  square.ellipseNumSegments = 4;
  square.ellipseHorizRadius = 2;
  square.ellipseVertRadius = 5;  // a circle ignores it
  square.ellipseCenterX = 3;
  // The rotation is about the circle's own centre: the first corner moves from (5, 0) to (3, 2),
  // and the order of the corners is kept.
  square.transformRotationAngle = 90;
  RegionDesc ellipse = square;
  // The same fields read as an ellipse now use the vertical radius, which puts the second corner
  // at (3, 5).
  ellipse.geometryType = RegionEllipse;
  ellipse.transformRotationAngle = 0;
  RegionDesc digon = square;
  // A polygon needs at least three corners; for an arbitrary one the same limit applies to its
  // points.
  digon.ellipseNumSegments = 2;
  RegionDesc two_points = shape(RegionArbitrary);
  two_points.arbitraryPolygon = poly({{0, 0}, {1, 0}});
  RegionDesc three_points = two_points;
  three_points.arbitraryPolygon << QPointF(0, 1);
  three_points.transformShiftX = 5;  // not applied to an arbitrary polygon
  three_points.transformRotationAngle = 30;
  const Case cases[] = {
      {"triangle", triangle, true, {{1, 1}, {3, 1}, {2, 1 + r3}}},
      {"rectangle", rectangle, true, {{1, 0}, {3, 0}, {3, 1}, {1, 1}}},
      {"45 degrees", slanted, true, {{1, 0}, {5, 0}, {4, 1}, {2, 1}}},
      {"0 degrees", flat, false, {}},
      {"180 degrees", reversed, false, {}},
      {"circle", square, true, {{3, 2}, {1, 0}, {3, -2}, {5, 0}}},
      {"ellipse", ellipse, true, {{5, 0}, {3, 5}, {1, 0}, {3, -5}}},
      {"two corners", digon, false, {}},
      {"two points", two_points, false, {}},
      {"three points", three_points, true, three_points.arbitraryPolygon},
      {"unknown shape", shape(7), false, {}},
  };
  orim_test::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPolygonF points;
    EXPECT_EQ(c.region.calculateGeometry(points), c.ok);
    // The sizes must agree before the loop indexes both lists. For refused shapes this also
    // requires that no points are left behind.
    ASSERT_EQ(points.size(), c.expected.size());
    for (int i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x(), c.expected[i].x(), 1e-12) << i;
      EXPECT_NEAR(points[i].y(), c.expected[i].y(), 1e-12) << i;
    }
  }
  EXPECT_TRUE(log.contains("ASSERTION FAILED"));
}

TEST(RegionTypeNames, StorableNames) {
  EXPECT_EQ(RegionType::getStorableName(2), "conductor");
  EXPECT_EQ(RegionType::getStorableName(5), "ground");
  orim_test::LogCapture log;
  // Type 5 is the last valid one, so 6 is the first index past the names; it must give an empty
  // name and a log entry instead of a read beyond the table.
  EXPECT_EQ(RegionType::getStorableName(6), "");
  EXPECT_TRUE(log.contains("ASSERTION FAILED: type >= 0 && type < numTypes"));
}

// The reader is moved onto the root element first, as unserializeInput starts from the current
// element.
Regions readRegions(const QString& text) {
  QXmlStreamReader xml(text);
  xml.readNextStartElement();
  Regions regions;
  regions.unserializeInput(xml, QDir::tempPath());
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return regions;
}

TEST(RegionsInput, ReadsTheRegionElements) {
  // Attributes compete on purpose: "points" beats "arbitraryPolygon" in the first region, and its
  // stray blanks and final semicolon do no harm. The second uses a capitalised element name. The
  // element "other" is skipped, which leaves five regions from six children.
  const Regions regions = readRegions(
      "<regions version=\"1\">"
      "<regionDesc geometryType=\"arbitrary\" regionType=\"conductor\" conductorId=\"2\" "
      "points=\"1,2; 3 , 4 ;\" arbitraryPolygon=\"9,9; 9,8; 8,8\"/>"
      "<RegionDesc geometryType=\"arbitrary\" regionType=\"air\" type=\"conductor\" "
      "arbitraryPolygon=\"  \"/>"
      "<other/>"
      "<regionDesc geometryType=\"arbitrary\" regionType=\"conductor\" priority=\"7\" "
      "arbitraryPolygon=\"5;;6,x\"><unknown/></regionDesc>"
      "<regionDesc geometryType=\"circle\" regionType=\"Conductor\" ellipseHorizRadius=\"4\" "
      "conductorId=\"5\"/>"
      "<regionDesc geometryType=\"blob\" regionType=\"ground\"/>"
      "</regions>");
  ASSERT_EQ(regions.definedRegions.size(), 5);
  const RegionDesc& a = regions.definedRegions[0];
  EXPECT_EQ(a.regionType, RegionType::Conductor);
  EXPECT_EQ(a.conductorId, 2);
  EXPECT_EQ(a.arbitraryPolygon, poly({{1, 2}, {3, 4}}));
  const RegionDesc& b = regions.definedRegions[1];
  EXPECT_EQ(b.regionType, RegionType::Conductor);  // "type" wins
  // Ids are handed out after the largest one of a conductor, here 2. The 5 in the fourth region
  // does not count because that region is no conductor, otherwise this would be 6.
  EXPECT_EQ(b.conductorId, 3);                     // numbered after the largest id
  EXPECT_TRUE(b.arbitraryPolygon.isEmpty());
  const RegionDesc& c = regions.definedRegions[2];
  EXPECT_EQ(c.priority, 7);
  EXPECT_EQ(c.conductorId, 4);
  // From "5;;6,x" the empty entry is dropped, and a missing or unreadable coordinate becomes 0.
  EXPECT_EQ(c.arbitraryPolygon, poly({{5, 0}, {6, 0}}));
  const RegionDesc& d = regions.definedRegions[3];
  EXPECT_EQ(d.regionType, RegionType::None);  // names are case-sensitive
  EXPECT_EQ(d.conductorId, 0);
  EXPECT_EQ(d.ellipseHorizRadius, 4.0);
  // A single radius given for the circle is used for both directions.
  EXPECT_EQ(d.ellipseVertRadius, 4.0);
  EXPECT_EQ(d.ellipseNumSegments, 0);  // missing: 0 corners, no polygon
  QPolygonF polygon;
  EXPECT_FALSE(d.calculateGeometry(polygon));
  // An unknown shape name falls back to the arbitrary polygon, while the rest of the element is
  // still read.
  EXPECT_EQ(regions.definedRegions[4].geometryType, RegionArbitrary);
  EXPECT_EQ(regions.definedRegions[4].regionType, RegionType::Ground);

  const Regions numbered = readRegions(
      "<regions><regionDesc regionType=\"conductor\"/><regionDesc regionType=\"conductor\"/>"
      "</regions>");
  // With no id given anywhere the numbering starts at 1, in document order.
  EXPECT_EQ(numbered.definedRegions[0].conductorId, 1);
  EXPECT_EQ(numbered.definedRegions[1].conductorId, 2);
}

TEST(RegionsInput, UnknownChildrenOfARegionAreLogged) {
  orim_test::LogCapture log;
  readRegions("<regions>\n<regionDesc>\n  <x/></regionDesc></regions>");
  EXPECT_TRUE(
      log.contains("Core::Mesh::RegionDesc::unserializeInput(): While reading XML: "
                   "Unknown element \"x\" encountered (line 3, col "))
      << log.text();
}

// One region of every shape, with materials of each kind.
Regions mixedRegions() {
  Regions regions;
  RegionDesc polygon = shape(RegionArbitrary);
  // A third has no finite decimal form, so the text must carry enough digits for the comparison
  // after reading to hold.
  polygon.arbitraryPolygon = poly({{0.1, 0.2}, {1.0 / 3, 0}, {2, 2}});
  polygon.regionType = RegionType::Conductor;
  polygon.conductorId = 4;
  polygon.material.name = "copper";
  polygon.material.type = PelzoMaterial::Metal;
  polygon.material.sigma = 5.8e7;
  RegionDesc triangle = shape(RegionTriangle);
  triangle.triangleEdgeLength = 3;
  triangle.transformRotationAngle = 12.5;
  triangle.regionType = RegionType::Dielectric;
  triangle.priority = 2;
  triangle.material.epsilon.value = 4.2;
  RegionDesc trapezoid = shape(RegionTrapezoid);
  trapezoid.trapezoidLeftBottomAngle = 60;
  trapezoid.trapezoidLeftBottomY = -1;
  trapezoid.regionType = RegionType::Prepreg;
  RegionDesc circle = shape(RegionCircle);
  circle.ellipseNumSegments = 16;
  circle.ellipseCenterX = 7;
  circle.transformShiftY = 0.5;
  circle.regionType = RegionType::Ground;
  circle.material.type = PelzoMaterial::Pec;
  RegionDesc ellipse = shape(RegionEllipse);
  ellipse.ellipseVertRadius = 0.25;
  ellipse.regionType = RegionType::Air;
  // Each shape sets some of its fields and leaves others at their defaults, so the round trips
  // also cover values that were never assigned.
  regions.definedRegions = {polygon, triangle, trapezoid, circle, ellipse};
  return regions;
}

TEST(RegionsInput, MixedRegionsRoundTrip) {
  const Regions original = mixedRegions();
  QString text;
  QXmlStreamWriter writer(&text);
  original.serializeInput(writer, 0);
  const Regions read = readRegions(text);
  ASSERT_EQ(read.definedRegions.size(), original.definedRegions.size());
  for (int i = 0; i < read.definedRegions.size(); ++i) {
    SCOPED_TRACE(i);
    RegionDesc expected = original.definedRegions[i];
    // The originals have no colour, but one is present after reading. It is copied into the
    // expectation so that the comparisons below test everything else.
    expected.material.color = read.definedRegions[i].material.color;
    EXPECT_FALSE(read.definedRegions[i].material.color.empty());
    EXPECT_EQ(read.definedRegions[i].material, expected.material);
    EXPECT_TRUE(read.definedRegions[i] == expected);
  }
}

QByteArray encoded(const Regions& regions) {
  QByteArray bytes;
  SafeDataStream out(&bytes);
  regions.encode(out);
  return bytes;
}

TEST(RegionsStream, RoundTripAndSizes) {
  Regions original = mixedRegions();
  // The prepared list differs from the defined one in length and order, so mixing up the two lists
  // would be noticed.
  original.preparedRegions = {original.definedRegions[3], original.definedRegions[0]};
  const QByteArray bytes = encoded(original);
  EXPECT_EQ(bytes.size(), original.encodedSize());
  SafeDataStream in(bytes);
  Regions read;
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  // A reader that takes too few bytes would still report success; the end check catches it.
  EXPECT_TRUE(in.atEnd());
  EXPECT_TRUE(read == original);
  // An empty record is the version in 4 bytes and two counts of 8 bytes each.
  EXPECT_EQ(Regions().encodedSize(), 20);
}

TEST(RegionsStream, OlderRecords) {
  // A version-1 region: an arbitrary polygon, then material, priority and type.
  QByteArray v1;
  {
    SafeDataStream out(&v1);
    PelzoMaterial material;
    material.name = "old";
    out << qint32(1) << poly({{1, 1}, {2, 1}, {2, 2}}) << material << qint32(6)
        << qint32(RegionType::Dielectric);
  }
  SafeDataStream in(v1);
  // The target starts with other values to separate two effects: the shape must be reset to an
  // arbitrary polygon, since the old record can hold nothing else, whereas the conductor id is not
  // in the record and must keep its 8.
  RegionDesc region = shape(RegionCircle);
  region.conductorId = 8;
  region.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(region.geometryType, RegionArbitrary);
  EXPECT_EQ(region.arbitraryPolygon.size(), 3);
  EXPECT_EQ(region.material.name, "old");
  EXPECT_EQ(region.priority, 6);
  EXPECT_EQ(region.regionType, RegionType::Dielectric);
  EXPECT_EQ(region.conductorId, 8);

  // Regions version 1 with 32-bit counts in the compatible mode.
  const Regions original = mixedRegions();
  QByteArray old;
  {
    SafeDataStream out(&old);
    out << qint32(1);
    // Writing to the inner stream bypasses SafeDataStream's own operators and gives plain 32-bit
    // counts, where the current form has 64 bits. The regions themselves are in their current
    // form.
    out.stream_->operator<<(quint32(original.definedRegions.size()));
    for (const RegionDesc& r : original.definedRegions) r.encode(out);
    out.stream_->operator<<(quint32(0));
  }
  SafeDataStream compatible(old);
  // The mode must be set before reading, because it decides how the counts are taken from the
  // stream.
  compatible.setNativeFormsEnabled(true);
  Regions read;
  // A leftover entry shows that a count of 0 empties the list instead of leaving it as it was.
  read.preparedRegions = {RegionDesc()};
  read.unserialize(compatible);
  EXPECT_TRUE(compatible.ok());
  EXPECT_TRUE(compatible.atEnd());
  EXPECT_TRUE(read.definedRegions == original.definedRegions);
  EXPECT_TRUE(read.preparedRegions.isEmpty());
}

TEST(RegionsStream, RefusesBadVersionsAndCounts) {
  orim_test::LogCapture log;
  QByteArray huge;
  {
    SafeDataStream out(&huge);
    // The count claims 2^30 regions, but only 10 * 4 = 40 bytes follow the 12 of version and
    // count. The stream must be marked corrupt and the list left empty.
    out << qint32(2) << (qint64(1) << 30);
    for (int i = 0; i < 10; ++i) out << qint32(0);
  }
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* logged;
  };
  QByteArray v3;
  SafeDataStream(&v3) << qint32(3);
  const Case cases[] = {
      {"version 3", v3,
       "Core::Mesh::Regions::unserialize(): Datastream version mismatch: Found version 3, "
       "expected >=1, <=2."},
      {"2^30 regions in 52 bytes", huge, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, a message from the previous case could satisfy the check of this one.
    log.clear();
    SafeDataStream in(c.bytes);
    Regions read;
    read.unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(read.definedRegions.isEmpty());
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
  }
}

}  // namespace
