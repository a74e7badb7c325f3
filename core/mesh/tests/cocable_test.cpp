// The coaxial cable: its circles and arcs for one, two and four cables, checks, regions, XML,
// binary form and meshing end to end.

#include "core/mesh/cocable.h"
#include "core/mesh/tests/geometry_test_support.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <functional>

namespace {

using namespace Core::Mesh;
using geometry_test::polygonArea;

LengthValue mil(double value) {
  return {value, LengthMil};
}

// Radius 2 and insulation 3 put the jacket at radius 5, which the coordinates and areas expected
// in the tests below are built from. Solver mode 0 is the starting point; tests that need
// conductors meshed switch to mode 2.
CoCable cable(int n) {
  CoCable c;
  c.n = n;
  c.setConductorSize(mil(2));
  c.setDielectricSize(mil(3));
  c.solverKind = 0;
  return c;
}

PelzoMaterial copper() {
  PelzoMaterial m;
  m.type = PelzoMaterial::Metal;
  m.sigma = 5.8e7;
  return m;
}

// Counts by direction: a segment with 0 on the left and 100 on the right is not found when asked
// for as 100 and 0.
int count(const CoCable& c, int left, int right, int kind) {
  int found = 0;
  for (const MeshSegment& s : c.segments)
    found += s.leftRegion == left && s.rightRegion == right && s.kind == kind;
  return found;
}

TEST(CoCableSegments, SixteenSegmentsPerCircleWithoutLayers) {
  struct Case {
    int n;
    int total;
    int jacket_kind_2;  // jacket or outer segments on the boundary
  };
  // One: conductor + jacket; two: per cable 16 + 16 and the two filler lines; four: per cable
  // 16 + 16 and the outer circle of 32.
  const Case cases[] = {{1, 32, 16}, {2, 66, 16}, {4, 160, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    CoCable g = cable(c.n);
    EXPECT_EQ(g.referenceLength.value, 1.0);  // r/2
    g.createSegments();
    EXPECT_EQ(g.segments.size(), c.total);
    // Conductor j has kind 3 + j. In mode 0 its inside is region 0, so its circle bounds the mesh.
    for (int j = 0; j < c.n; ++j) EXPECT_EQ(count(g, 0, 100, 3 + j), 16) << j;
    // For two cables the raw count is 17, and one is taken off so that the table can hold the 16
    // jacket segments alone.
    EXPECT_EQ(count(g, 100, 0, 2) + count(g, 1, 0, 2) - (c.n == 2 ? 1 : 0), c.jacket_kind_2);
    ASSERT_EQ(g.conductorLabels.size(), c.n);
    EXPECT_EQ(g.conductorLabels.last().name, QString::number(c.n));
  }
  // Three cables pass the geometry check, yet give no segments at all.
  CoCable three = cable(3);
  EXPECT_TRUE(three.checkGeometry());
  three.createSegments();
  EXPECT_TRUE(three.segments.isEmpty());
}

TEST(CoCableSegments, ArcsEndOnTheirAngles) {
  QVector<MeshSegment> arc;
  CoCable::createSegmentsCircle(0.0, M_PI / 2, {1, 1}, 2.0, 3, 100, 1, 0, arc);
  ASSERT_EQ(arc.size(), 3);
  EXPECT_EQ(arc[0].x1, 3.0);
  EXPECT_EQ(arc[0].y1, 1.0);
  // Compared exactly, with the same cosine as the expected value, because M_PI / 2 is rounded and
  // its cosine is not quite zero. An end reached by adding up steps could differ in the last
  // digits.
  EXPECT_EQ(arc[2].x2, 1.0 + 2.0 * std::cos(M_PI / 2));
  EXPECT_NEAR(arc[1].x1, 1 + 2 * std::cos(M_PI / 6), 1e-15);
  // Neighbours must share their common point exactly, so that no gap opens along the arc.
  EXPECT_EQ(arc[1].x1, arc[0].x2);
  orim_test::LogCapture log;
  // A count of zero is refused. The list still holds the three segments of the first call, so
  // finding it empty shows that the refusal clears it.
  CoCable::createSegmentsCircle(0.0, 1.0, {0, 0}, 1.0, 0, 0, 0, 0, arc);
  EXPECT_TRUE(arc.isEmpty());
  EXPECT_TRUE(log.contains("ASSERTION FAILED: count > 0"));
}

TEST(CoCableSegments, SkinAndInsulationLayers) {
  // Copper at 10 GHz: h = max(0.02, 0.026) mil; a perfect conductor counts 0.66 um.
  auto depth = [](const PelzoMaterial& m) {
    return LengthValue{m.getSkinDepth(1e10), LengthM}.valueIn(LengthMil);
  };
  const double h = depth(copper());
  struct Case {
    const char* name;
    std::function<void(CoCable&)> change;
    int skin, insulation;
  };
  const Case cases[] = {
      {"mode 2, metal", [](CoCable&) {}, 16, 16},
      {"pec conductor", [](CoCable& c) { c.conductorMaterial.type = PelzoMaterial::Pec; }, 0, 16},
      {"thin jacket", [&](CoCable& c) { c.setDielectricSize(mil(10 * h)); }, 16, 0},
      {"mode 0", [](CoCable& c) { c.solverKind = 0; }, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoCable g = cable(1);
    g.solverKind = 2;
    g.enhancedMesh = true;
    g.conductorMaterial = copper();
    // Runs after the common settings, so that a case can override any of them.
    c.change(g);
    const QStringList messages = orim_test::collectMessages([&] { g.createSegments(); });
    // The skin depth is reported in all four cases, even where no skin circle is made.
    EXPECT_EQ(messages,
              QStringList(QStringLiteral("Skin depth =%1").arg(depth(g.conductorMaterial))));
    // The extra circles lie inside one region, so they have the same label on both sides and kind
    // 0.
    EXPECT_EQ(count(g, 200, 200, 0), c.skin);
    EXPECT_EQ(count(g, 100, 100, 0), c.insulation);
    // A conductor that is meshed inside has a plain interface 200 to 100 of kind 0. With a perfect
    // conductor or in mode 0 the inside is left out, and the same circle becomes the boundary 0 to
    // 100 of kind 3.
    const bool meshed = g.solverKind == 2 && g.conductorMaterial.type != PelzoMaterial::Pec;
    EXPECT_EQ(count(g, meshed ? 200 : 0, 100, meshed ? 0 : 3), 16);
  }
}

TEST(CoCableChecks, MessagesAndUpdate) {
  struct Case {
    double r, d;
    const char* message;
  };
  const Case cases[] = {
      {2, 3, ""},
      {0, 3, "Error: Insulator thickness (d) and Radius (r) must be greater than zero."},
      {2, 0.001,
       "Such geometry is not supported. Insulator-thickness-(d)/Radius-(r) must be "
       "greater than 0.001."},
      {0.001, 2,
       "Such geometry is not supported. Radius-(r)/Insulator-thickness-(d) must be "
       "greater than 0.001."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CoCable g = cable(1);
    // Assigned directly, not through the setters, so that checkGeometry() alone judges the values.
    g.r = mil(c.r);
    g.d = mil(c.d);
    bool valid = false;
    const QStringList messages = orim_test::collectMessages([&] { valid = g.checkGeometry(); });
    // An empty message marks the valid case.
    EXPECT_EQ(valid, *c.message == 0);
    EXPECT_EQ(messages, *c.message == 0 ? QStringList() : QStringList{c.message});
  }
  CoCable g = cable(2);
  g.solverKind = 2;
  g.thickPlanes = true;
  g.maxEdge = {0.1, LengthMm};
  // The setter recomputes the derived lengths, so it has to follow the settings they depend on. A
  // given maxEdge replaces r / 2 and keeps its own unit: 0.1 mm is used, not 2 mil.
  g.setConductorSize(mil(4));
  EXPECT_EQ(g.planeThickness.value, 1.69);
  EXPECT_EQ(g.referenceLength.value, 0.1);
  EXPECT_EQ(g.referenceLength.unit, LengthMm);
  g.solverKind = 1;
  // Outside mode 2 the plane thickness goes back to zero, although thickPlanes is still set; the
  // setter is called again to bring it up to date.
  g.setConductorSize(mil(4));
  EXPECT_EQ(g.planeThickness.value, 0.0);
}

TEST(CoCableRegions, PrioritiesAndPolygons) {
  CoCable single = cable(1);
  single.createSegments();
  ASSERT_EQ(single.regions.definedRegions.size(), 2);
  EXPECT_EQ(single.regions.definedRegions[0].priority, 2);
  EXPECT_EQ(single.regions.definedRegions[0].regionType, RegionType::Conductor);
  EXPECT_EQ(single.regions.definedRegions[1].arbitraryPolygon.size(), 16);
  // Circles start at angle 0, so the first corner is the centre plus the radius along x.
  EXPECT_EQ(single.regions.definedRegions[1].arbitraryPolygon[0], QPointF(5, 0));

  CoCable pair = cable(2);
  pair.createSegments();
  const QVector<RegionDesc>& p = pair.regions.definedRegions;
  ASSERT_EQ(p.size(), 5);
  // The two centres lie at x = -5 and x = 5, so that the jackets of radius 5 touch at the origin.
  EXPECT_EQ(p[0].arbitraryPolygon[0], QPointF(-5 + 2, 0));
  EXPECT_EQ(p[3].priority, 4);
  EXPECT_EQ(p[3].arbitraryPolygon[0], QPointF(5 + 5, 0));
  EXPECT_EQ(p[4].regionType, RegionType::Air);
  EXPECT_EQ(p[4].arbitraryPolygon[0], QPointF(5, 5));
  EXPECT_TRUE(pair.symmetric);

  CoCable quad = cable(4);
  quad.createSegments();
  const QVector<RegionDesc>& q = quad.regions.definedRegions;
  ASSERT_EQ(q.size(), 9);
  EXPECT_EQ(q[0].arbitraryPolygon[0], QPointF(5 + 2, -5));
  EXPECT_EQ(q[5].priority, 6);
  EXPECT_EQ(q[5].arbitraryPolygon[0], QPointF(5 + 5, 5));
  EXPECT_EQ(q[8].arbitraryPolygon.size(), 32);
  // A cable's centre is 5 times the root of 2 from the middle, and its jacket reaches 5 further,
  // giving about 12.07 for the outer circle.
  EXPECT_DOUBLE_EQ(q[8].arbitraryPolygon[0].x(), (1 + 1.4142135381698608) * 5);
  EXPECT_EQ(quad.conductorLabels[1], (ConductorLabel{"2", -5, 5}));
  EXPECT_FALSE(quad.symmetric);
}

TEST(CoCableStream, VersionOneOnly) {
  CoCable original = cable(2);
  original.createSegments();
  QByteArray bytes;
  SafeDataStream out(&bytes);
  original.encode(out);
  // The size announced beforehand must match the bytes really written.
  EXPECT_EQ(bytes.size(), original.encodedSize());
  EXPECT_EQ(CoCable().encodedSize(), MeshGeom().encodedSize() + 28);
  SafeDataStream in(bytes);
  CoCable read;
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(read.r.value, 2.0);
  EXPECT_EQ(read.d.unit, LengthMil);
  EXPECT_EQ(read.segments.size(), original.segments.size());

  // The version is the first number in the stream, high byte first, so byte 3 is its lowest byte
  // and the stream now claims version 2.
  bytes[3] = 2;
  orim_test::LogCapture log;
  SafeDataStream bad(bytes);
  CoCable untouched;
  untouched.unserialize(bad);
  EXPECT_EQ(bad.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      log.contains("Core::Mesh::CoCable::unserialize(): Datastream version mismatch: "
                   "Found version 2, expected >=1, <=1."));
}

TEST(CoCableInput, RoundTrip) {
  CoCable original = cable(4);
  original.r = {0.25, LengthMm};
  original.d = {100, LengthUm};
  original.solverKind = 2;
  original.thickPlanes = true;
  original.sweepTraceSpace.enabled = true;
  QString text;
  QXmlStreamWriter writer(&text);
  original.serializeInput(writer, false);
  QXmlStreamReader xml(text);
  // Moves onto the root element before the geometry reads its attributes.
  xml.readNextStartElement();
  CoCable read;
  // The expected plane thickness of 1.69 depends on both of these, so they are set before reading.
  read.solverKind = 2;
  read.thickPlanes = true;
  read.unserializeInput(xml, QDir::tempPath());
  EXPECT_EQ(read.r.value, 0.25);
  EXPECT_EQ(read.r.unit, LengthMm);
  EXPECT_EQ(read.d.value, 100.0);
  EXPECT_EQ(read.d.unit, LengthUm);
  EXPECT_EQ(read.n, 4);
  // Derived anew on reading: half of r = 0.25, in millimetres.
  EXPECT_EQ(read.referenceLength.value, 0.125);
  EXPECT_EQ(read.planeThickness.value, 1.69);
  EXPECT_FALSE(read.sweepTraceSpace.enabled);  // a cable has no trace space
}

TEST(CoCableMesh, MeshesEndToEnd) {
  for (int n : {1, 2, 4}) {
    SCOPED_TRACE(n);
    CoCable g = cable(n);
    g.solverKind = 2;
    g.enhancedMesh = true;
    g.conductorMaterial = copper();
    g.remesh();
    EXPECT_EQ(geometry_test::clockwiseTriangles(g), 0);
    // The same number of corners as the circles of the geometry. The areas are then compared
    // polygon with polygon, without the difference from a true circle.
    const int N = 16;
    const double conductor = polygonArea(circlePolygon({0, 0}, 2, N));
    const double jacket = polygonArea(circlePolygon({0, 0}, 5, N));
    std::map<int, double> expected;
    for (int j = 0; j < n; ++j) expected[200 + j] = conductor;
    // All jackets share label 100, so their areas add up; the conductors have labels of their own,
    // from 200 on.
    expected[100] = n * (jacket - conductor);
    if (n == 2)
      expected[1] = 4 * 25 - jacket;
    if (n == 4) {
      // The single-precision root of 2 puts the outer circle 1.2e-7 inside the four points
      // where the jackets touch it; its corners there snap onto the jackets' corners.
      QPolygonF outer = circlePolygon({0, 0}, (1 + 1.4142135381698608) * 5, 2 * N);
      for (int q = 0; q < 4; ++q) {
        const double phi = M_PI / 4 + q * M_PI / 2;
        const QPointF centre(std::cos(phi) > 0 ? 5 : -5, std::sin(phi) > 0 ? 5 : -5);
        // With 32 corners, 45 degrees is corner 4 and a quarter turn is 8 corners, so the touching
        // points are corners 4, 12, 20 and 28. Each is replaced by the jacket's own point on the
        // diagonal.
        outer[4 + 8 * q] = centre + QPointF(5 * std::cos(phi), 5 * std::sin(phi));
      }
      expected[1] = polygonArea(outer) - 4 * jacket;
    }
    geometry_test::expectAreas(g, expected);
    // The skin circles are meshed along.
    bool skin_edge = false;
    // An edge with the conductor's label on both sides can only come from a line inside it, here
    // the skin circle.
    for (const MeshEdge& e : g.edges)
      skin_edge = skin_edge || (e.leftLabel == 200 && e.rightLabel == 200);
    EXPECT_TRUE(skin_edge);
  }
}

}  // namespace
