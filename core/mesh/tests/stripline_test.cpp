// The stripline: checks, symmetry, its segments with skin-depth layers, regions, XML, binary
// form and meshing end to end.

#include "core/mesh/stripline.h"
#include "core/mesh/tests/geometry_test_support.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/cross_sections.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <functional>

namespace {

using namespace Core::Mesh;

LengthValue mil(double value) {
  return {value, LengthMil};
}

using cross_section_test::striplinePair;

// A metal with this conductivity has a skin depth of about 0.66 micrometres at 10 GHz, the figure
// that the layer tests below build on.
PelzoMaterial copper() {
  PelzoMaterial m;
  m.name = "copper";
  m.type = PelzoMaterial::Metal;
  m.sigma = 5.8e7;
  return m;
}

// The copper skin depth at 10 GHz in mil.
double copperDepthMil() {
  // The depth comes in metres and is converted to mil, the unit of the test geometry: about 0.026
  // mil.
  return LengthValue{copper().getSkinDepth(1e10), LengthM}.valueIn(LengthMil);
}

// Each case applies one change to a fresh valid pair and expects either no message or exactly the
// one given.
TEST(StriplineChecks, MessagesInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(Stripline&)> change;
    const char* message;  // empty: valid
  };
  // Several cases sit on the limit itself, which is refused: the right trace ends at 20 + 15 + 2.5
  // = 37.5, the left one starts at d - w/2 = 0, and t equals h1. NaN needs its own case because it
  // is neither above nor below zero, so a check for w <= 0 would let it pass.
  const Case cases[] = {
      {"valid", [](Stripline&) {}, ""},
      {"zero width", [](Stripline& s) { s.w = mil(0); },
       "Trace width (w), Trace thickness (t), Core height (h2) must be greater than zero."},
      {"width not a number", [](Stripline& s) { s.w = mil(std::nan("")); },
       "Trace width (w), Trace thickness (t), Core height (h2) must be greater than zero."},
      {"thin trace", [](Stripline& s) { s.t = mil(0.01); },
       "Such geometry is not supported. Trace-thickness-(t)/Plane-Width-(Pw) must be greater "
       "than 0.001."},
      {"traces too close", [](Stripline& s) { s.dl = mil(5.02); },
       "Such geometry is not supported. Traces are intersected or are too close to each other. "
       "Increase s or decrease Trace width (w) or angle (theta)."},
      {"right trace outside", [](Stripline& s) { s.PW = mil(37.5); },
       "The right trace is outside of the region. Increase plane width (Pw) or decrease number "
       "of traces (n) or Trace width (w), or Trace spacing (s)."},
      {"left trace outside", [](Stripline& s) { s.d = mil(2.5); },
       "The left trace is outside of the region. Increase d or decrease trace width (w) or "
       "theta."},
      {"t not below h1", [](Stripline& s) { s.t = mil(10); },
       "Trace thickness (t) must be less than prepreg height (h1)."},
      {"no plane thickness, RL solver",
       [](Stripline& s) {
         // With thick planes the RL solver needs a real plane thickness, so zero is refused.
         s.planeThickness = mil(0);
         s.solverKind = 2;
         s.thickPlanes = true;
       },
       "RL Solver: Plane thickness (Pt) must be greater than zero."},
      {"no plane thickness, mode 1",
       [](Stripline& s) {
         // Only solverKind differs from the case before, and here the same zero thickness is
         // accepted.
         s.planeThickness = mil(0);
         s.solverKind = 1;
         s.thickPlanes = true;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stripline s = striplinePair();
    c.change(s);
    bool valid = false;
    // The messages are collected while the check runs, so the return value has to leave the lambda
    // through the captured variable.
    const QStringList messages = orim_test::collectMessages([&] { valid = s.checkGeometry(); });
    EXPECT_EQ(valid, *c.message == 0);
    EXPECT_EQ(messages, *c.message == 0 ? QStringList() : QStringList{c.message});
  }
}

// The pair is symmetric when the plane width equals dl + 2d, here 15 + 2 * 20 = 55 mil. The flag
// is only refreshed by updateParameters(), hence the call after each change.
TEST(StriplineChecks, SymmetryAndSweepCombinations) {
  Stripline s = striplinePair();
  s.updateParameters();
  EXPECT_TRUE(s.symmetric);
  // 0.04 mil too wide, which is enough to lose the symmetry.
  s.PW = mil(55 + 0.002 * 20);
  s.updateParameters();
  EXPECT_FALSE(s.symmetric);
  s.PW = {55.0 * 0.0254, LengthMm};  // other units compare by their lengths
  s.updateParameters();
  EXPECT_TRUE(s.symmetric);

  // Starts again from the unchanged pair, since the plane width was replaced above. The first two
  // checks differ only in the last argument, which turns the refusal into acceptance; the final
  // check is refused even with it set.
  s = striplinePair();
  EXPECT_FALSE(s.checkSweepingParameters(mil(5), mil(10), mil(5), false));
  EXPECT_TRUE(s.checkSweepingParameters(mil(5), mil(10), mil(5), true));
  EXPECT_TRUE(s.checkSweepingParameters(mil(5), mil(10), mil(15), false));
  EXPECT_FALSE(s.checkSweepingParameters(mil(5), mil(10), mil(16), false));  // off centre
  EXPECT_FALSE(s.checkSweepingParameters(mil(40), mil(10), mil(50), true));  // d <= w/2
}

// Compares coordinates with a small tolerance, as they are computed, but labels and kind exactly.
// Fields are matched by name, so the x1, x2, y1, y2 order of the tables doesn't matter here.
void expectSegment(const MeshSegment& s, const MeshSegment& e) {
  EXPECT_NEAR(s.x1, e.x1, 1e-12);
  EXPECT_NEAR(s.y1, e.y1, 1e-12);
  EXPECT_NEAR(s.x2, e.x2, 1e-12);
  EXPECT_NEAR(s.y2, e.y2, 1e-12);
  EXPECT_EQ(s.leftRegion, e.leftRegion);
  EXPECT_EQ(s.rightRegion, e.rightRegion);
  EXPECT_EQ(s.kind, e.kind);
}

// The left and right labels follow the direction of the segment: going up the left side, the
// outside (0) is on the left and the core (100) or prepreg (101) on the right. Kind 1 marks the
// side walls, 2 the planes, 0 the interface at y = 0, and 3 + i trace i.
TEST(StriplineSegments, TwoTracesWithoutLayers) {
  Stripline s = striplinePair();
  s.createSegments();
  // {x1, x2, y1, y2, left, right, kind}
  const MeshSegment expected[] = {
      {-27.5, -27.5, -10, 0, 0, 100, 1}, {-27.5, -27.5, 0, 10, 0, 101, 1},
      {-27.5, 27.5, 10, 10, 0, 101, 2},  {27.5, 27.5, 10, 0, 0, 101, 1},
      {27.5, 27.5, 0, -10, 0, 100, 1},   {27.5, -27.5, -10, -10, 0, 100, 2},
      {-27.5, -10, 0, 0, 101, 100, 0},   {-10, -5, 0, 0, 0, 100, 3},
      {-5, 5, 0, 0, 101, 100, 0},        {-10, -10, 0, 1.4, 101, 0, 3},
      {-10, -5, 1.4, 1.4, 101, 0, 3},    {-5, -5, 1.4, 0, 101, 0, 3},
      {5, 10, 0, 0, 0, 100, 4},          {5, 5, 0, 1.4, 101, 0, 4},
      {5, 10, 1.4, 1.4, 101, 0, 4},      {10, 10, 1.4, 0, 101, 0, 4},
      {10, 27.5, 0, 0, 101, 100, 0},
  };
  // Six outline pieces, three interface pieces between and beside the traces, and four sides for
  // each of two traces make 17. The assertion stops the test before the loop could index past the
  // end.
  ASSERT_EQ(s.segments.size(), 17);
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    expectSegment(s.segments[i], expected[i]);
  }
  ASSERT_EQ(s.conductorLabels.size(), 2);
  // The label point is the middle of the trace: 7.5 across and half of the 1.4 mil thickness up.
  EXPECT_EQ(s.conductorLabels[1], (ConductorLabel{"2", 7.5, 0.7}));
}

// The segment from (x1, y1) with the given labels, or null.
const MeshSegment* findSegment(const Stripline& s, double x1, double y1, int left, int right) {
  for (const MeshSegment& m : s.segments) {
    // Only the start point and the ordered label pair are compared, so a segment drawn the other
    // way is not found, and the first match wins.
    if (std::fabs(m.x1 - x1) < 1e-9 && std::fabs(m.y1 - y1) < 1e-9 && m.leftRegion == left &&
        m.rightRegion == right)
      return &m;
  }
  return nullptr;
}

// The order of the labels matters: a segment with left and right swapped is not counted.
int countLabels(const Stripline& s, int left, int right) {
  int count = 0;
  for (const MeshSegment& m : s.segments) count += m.leftRegion == left && m.rightRegion == right;
  return count;
}

// Checks the layer widths S inside the traces, V around them and W at the planes, and how V and W
// shrink when there is too little room.
TEST(StriplineSegments, SkinDepthLayers) {
  const double delta = copperDepthMil();
  EXPECT_NEAR(delta * 25.4, 0.66085, 1e-5);  // in micrometres
  struct Case {
    const char* name;
    std::function<void(Stripline&)> change;
    double S, V, W;
  };
  // Ten skin depths are about 0.26 mil. With h1 = 0.5, V + W would be 0.52, so each becomes 0.5 /
  // 3. With h2 = 1.6 only 1.6 - 1.4 = 0.2 is left beside the trace thickness, so both drop again
  // to 0.2 / 3. With d = 2.7 the gap to the wall is 2.7 - 2.5 = 0.2, which limits V but not W. S
  // stays 0.14 throughout.
  const Case cases[] = {
      {"from the skin depth", [](Stripline&) {}, 0.14, 10 * delta, 10 * delta},
      {"V + W reach h1", [](Stripline& s) { s.h1 = mil(0.5); }, 0.14, 0.5 / 3, 0.5 / 3},
      {"then h2 - t",
       [](Stripline& s) {
         s.h1 = mil(0.5);
         s.h2 = mil(1.6);
       },
       0.14, 0.2 / 3, 0.2 / 3},
      {"the gap before the first trace", [](Stripline& s) { s.d = mil(2.7); }, 0.14, 0.2 / 3,
       10 * delta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stripline s = striplinePair();
    s.conductorMaterial = copper();
    s.planeMaterial = copper();
    s.enhancedMesh = true;
    c.change(s);
    // The messages report only S and W. V is not among them, so it is read from the segment
    // positions below.
    const QStringList messages = orim_test::collectMessages([&] { s.createSegments(); });
    EXPECT_EQ(messages, QStringList({QStringLiteral("Skin depth for traces = %1").arg(c.S),
                                     QStringLiteral("Skin depth for plane = %1").arg(c.W)}));
    // The wall is at -PW/2 = -27.5 and d runs from there to the centre of the first trace; half
    // the width of 5 leads on to its left edge.
    const double left = -27.5 + s.d.value;  // centre of the first trace
    const double xl0 = left - 2.5;
    // s7 ends V before the first trace, where s8 starts.
    const MeshSegment* s7 = findSegment(s, -27.5, 0, 101, 100);
    ASSERT_NE(s7, nullptr);
    EXPECT_NEAR(s7->x2, xl0 - c.V, 1e-12);
    ASSERT_NE(findSegment(s, xl0 - c.V, 0, 101, 100), nullptr);
    // The lower near-trace outline goes V deep.
    const MeshSegment* below = findSegment(s, xl0 - c.V, 0, 100, 100);
    ASSERT_NE(below, nullptr);
    EXPECT_NEAR(below->y2, -c.V, 1e-12);
  }

  // Off, the same materials give no layer lines and the same messages.
  Stripline plain = striplinePair();
  plain.conductorMaterial = copper();
  plain.createSegments();
  // The same count as for the pair without materials, so setting a metal alone adds no lines while
  // enhancedMesh is off.
  EXPECT_EQ(plain.segments.size(), 17);
}

// With solverKind 2 the conductors are meshed as well, so their insides carry region labels
// instead of 0: 200 + i for the traces, 2 and 3 for the planes.
TEST(StriplineSegments, MeshedTracesAndPlanes) {
  Stripline s = striplinePair();
  s.solverKind = 2;
  s.enhancedMesh = true;
  s.conductorMaterial = copper();
  s.planeMaterial = copper();
  s.createSegments();
  // Inner outlines at S = 0.14 inside both traces, plane outlines and near-plane lines.
  EXPECT_EQ(countLabels(s, 200, 200), 4);
  EXPECT_EQ(countLabels(s, 201, 201), 4);
  // Three sides of each plane face the outside. The fourth borders the dielectric and is counted
  // under its own label pair.
  EXPECT_EQ(countLabels(s, 0, 3), 3);
  EXPECT_EQ(countLabels(s, 0, 2), 3);
  EXPECT_EQ(countLabels(s, 3, 101), 1);
  // Three lines below each of the two traces, plus one line near the lower plane.
  EXPECT_EQ(countLabels(s, 100, 100), 3 * 2 + 1);
  // The inner outline starts S = 0.14 in from the lower left corner (-10, 0) in both directions.
  // Its kind is 0, not 3 + i, as it lies inside the metal.
  const MeshSegment* inner = findSegment(s, -10 + 0.14, 0.14, 200, 200);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->kind, 0);

  // A pec conductor keeps label 0 and kinds 3 + i without an inner outline.
  Stripline pec = s;
  // The copy already holds the segments of s, including its inner outlines. The zero count below
  // therefore also shows that createSegments() replaces the old list and doesn't append to it.
  pec.conductorMaterial.type = PelzoMaterial::Pec;
  pec.createSegments();
  EXPECT_EQ(countLabels(pec, 200, 200) + countLabels(pec, 0, 0), 0);
  // The left, top and right side of each trace; the bottoms border the core and have the pair 0,
  // 100.
  EXPECT_EQ(countLabels(pec, 101, 0), 6);
  const MeshSegment* bottom = findSegment(pec, -10, 0, 0, 100);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->kind, 3);

  // S between m/2 and 2m: no inner outline either.
  Stripline thin = s;
  thin.t = mil(0.04);
  thin.createSegments();
  EXPECT_EQ(countLabels(thin, 200, 200), 0);
}

TEST(StriplineSegments, LabelsAndRegions) {
  Stripline s = striplinePair();
  s.n = 3;
  // Keeps the three traces centred: two steps of 15 plus 20 on either side. Their centres fall at
  // -15, 0 and 15.
  s.PW = mil(70);
  s.teta = 60;  // bottom narrower than the top
  s.createSegments();
  ASSERT_EQ(s.conductorLabels.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.conductorLabels[i].name, QString::number(i + 1));
    EXPECT_DOUBLE_EQ(s.conductorLabels[i].x, -35 + 20 + 15 * i);
    EXPECT_DOUBLE_EQ(s.conductorLabels[i].y, 0.7);
  }
  const QVector<RegionDesc>& regions = s.regions.definedRegions;
  ASSERT_EQ(regions.size(), 7);
  // The tangent of 60 - 90 degrees is negative, so e is about -0.81 and the half width at the
  // bottom is 2.5 - 0.81 = 1.69. At 90 degrees e would be zero.
  const double e = 1.4 * std::tan(60 * M_PI / 180 - M_PI / 2);
  const double half = 2.5 + e;
  // The traces come first, in order and with priorities from 1, so index 1 is the middle trace,
  // centred on x = 0.
  const RegionDesc& trace = regions[1];
  EXPECT_EQ(trace.priority, 2);
  EXPECT_EQ(trace.regionType, RegionType::Conductor);
  const QVector<QPointF> corners{{0 + half, 0}, {0 + half, 1.4}, {0 - half, 1.4}, {0 - half, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(trace.arbitraryPolygon[i].x(), corners[i].x(), 1e-12);
    EXPECT_NEAR(trace.arbitraryPolygon[i].y(), corners[i].y(), 1e-12);
  }
  const RegionType::Type types[] = {RegionType::Ground, RegionType::Dielectric,
                                    RegionType::Dielectric, RegionType::Ground};
  // Lower edges of the four layers from top to bottom: upper plane, prepreg, core and lower plane.
  // They follow the three traces at indexes 3 to 6, and the first corner of each is the lower
  // right one.
  const double bottoms[] = {10, 0, -10, -11};
  for (int j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(regions[3 + j].priority, 4 + j);
    EXPECT_EQ(regions[3 + j].regionType, types[j]);
    EXPECT_EQ(regions[3 + j].arbitraryPolygon[0], QPointF(35, bottoms[j]));
  }
}

QByteArray encoded(const MeshGeom& g) {
  QByteArray bytes;
  SafeDataStream out(&bytes);
  g.encode(out);
  return bytes;
}

TEST(StriplineStream, SizeRoundTripAndVersion) {
  // Pins the size of a default record, so any change to the binary layout shows up here, even one
  // made alike in encode() and encodedSize().
  EXPECT_EQ(Stripline().encodedSize(), 1806);
  EXPECT_EQ(encoded(Stripline()).size(), 1806);
  Stripline original = striplinePair();
  original.coreMaterial.name = "core";
  original.coreMaterial.epsilon.value = 3.3;
  // Fills the segment and label lists, so that the round trip also covers data of variable length.
  original.createSegments();
  const QByteArray bytes = encoded(original);
  EXPECT_EQ(bytes.size(), original.encodedSize());
  SafeDataStream in(bytes);
  Stripline read;
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  // A reader that took too few bytes would leave some over and could shift whatever follows in a
  // larger stream.
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(encoded(read), bytes);
  EXPECT_EQ(read.coreMaterial, original.coreMaterial);
  EXPECT_EQ(read.teta, 90.0);

  QByteArray v2 = bytes;
  // Lowest byte of the big-endian version number at the start of the record.
  v2[3] = 2;
  orim_test::LogCapture log;
  SafeDataStream bad(v2);
  Stripline untouched;
  untouched.unserialize(bad);
  EXPECT_EQ(bad.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      log.contains("Core::Mesh::Stripline::unserialize(): Datastream version mismatch: "
                   "Found version 2, expected >=1, <=1."));
  // The refusal comes before any field is taken, so the object keeps its default trace count
  // although the rest of the bytes are valid.
  EXPECT_EQ(untouched.n, 0);
}

Stripline readXml(const QString& text) {
  QXmlStreamReader xml(text);
  // unserializeInput() expects the reader to stand on the root element already.
  xml.readNextStartElement();
  Stripline s;
  s.unserializeInput(xml, QDir::tempPath());
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return s;
}

TEST(StriplineInput, RoundTripAndDefaults) {
  // The lengths get different units on purpose: value and unit have to come back as they were
  // entered, not converted to a common unit.
  Stripline original = striplinePair();
  original.w = {0.125, LengthMm};
  original.h2 = {3.5, LengthUm};
  original.PW = {0.06, LengthIn};
  original.teta = 72.5;
  original.maxEdge = {0.5, LengthMil};
  original.coreMaterial.name = "core";
  original.coreMaterial.color = "#123456";
  original.coreMaterial.epsilon.value = 3.7;
  original.conductorMaterial = copper();
  original.conductorMaterial.color = "#ff0000";
  QString text;
  QXmlStreamWriter writer(&text);
  original.serializeInput(writer, false);
  EXPECT_TRUE(
      text.startsWith("<meshGeometryInput version=\"1\" type=\"stripline\" "
                      "resultsLengthUnit=\"mil\""));
  const Stripline read = readXml(text);
  const LengthValue Stripline::*fields[] = {
      &Stripline::w, &Stripline::t,  &Stripline::h1, &Stripline::h2,
      &Stripline::d, &Stripline::dl, &Stripline::PW, &Stripline::planeThickness};
  for (auto field : fields) {
    EXPECT_EQ((read.*field).value, (original.*field).value);
    EXPECT_EQ((read.*field).unit, (original.*field).unit);
  }
  EXPECT_EQ(read.teta, 72.5);
  EXPECT_EQ(read.coreMaterial, original.coreMaterial);
  EXPECT_EQ(read.conductorMaterial, original.conductorMaterial);
  // 0.06 inch is 60 mil, while dl + 2d is 15 + 40 = 55. The flag is worked out again on reading.
  EXPECT_TRUE(read.symmetric == false);  // PW is no longer dl + 2d
  // The reader takes the reference length from maxEdge when that is above zero.
  EXPECT_EQ(read.referenceLength.value, 0.5);

  orim_test::LogCapture log;
  // Covers missing and unreadable input at once. A width that is not a number becomes 0 mil, a
  // missing height keeps mil as its unit, and unknown elements are logged while the reader itself
  // stays free of errors, which readXml() checks.
  const Stripline bare = readXml(
      "<meshGeometryInput type=\"stripline\" t=\"2\" tUnit=\"mm\" w=\"x\">\n"
      "  <x/>\n  <material geomType=\"shield\"/></meshGeometryInput>");
  EXPECT_EQ(bare.w.value, 0.0);
  EXPECT_EQ(bare.w.unit, LengthMil);
  EXPECT_EQ(bare.h1.unit, LengthMil);
  EXPECT_EQ(bare.referenceLength.value, 2.0);  // max edge 0: the trace thickness
  EXPECT_EQ(bare.referenceLength.unit, LengthMm);
  EXPECT_TRUE(
      log.contains("Core::Mesh::Stripline::unserializeInput(): While reading XML: Unknown "
                   "element \"x\" encountered (line 2, col "))
      << log.text();
  // The element name is known, but its geomType is not, and that is reported in the same way.
  EXPECT_TRUE(log.contains("Unknown element \"material\" encountered (line 3"));
}

TEST(StriplineMesh, MeshesEndToEnd) {
  Stripline s = striplinePair();
  s.solverKind = 2;
  s.enhancedMesh = true;
  s.teta = 80;
  s.conductorMaterial = copper();
  s.planeMaterial = copper();
  s.maxEdge = mil(2);
  // Set by hand because this geometry doesn't pass through the XML reader, which would derive it
  // from maxEdge.
  s.referenceLength = s.maxEdge;
  // Stops here if the geometry is refused, since meshing it would make the later checks
  // meaningless.
  ASSERT_TRUE(s.checkGeometry());
  s.remesh();
  EXPECT_EQ(geometry_test::clockwiseTriangles(s), 0);
  const double e = 1.4 * std::tan(80 * M_PI / 180 - M_PI / 2);
  // Area of a trapezoid with a top of 5 and a bottom of 5 + 2e. At 80 degrees e is about -0.247,
  // which gives about 6.65. The prepreg loses this area twice, because both traces stand in it.
  const double trace = 1.4 * (5 + 5 + 2 * e) / 2;
  geometry_test::expectAreas(
      s,
      {{100, 55 * 10}, {101, 55 * 10 - 2 * trace}, {200, trace}, {201, trace}, {2, 55}, {3, 55}});
  // Edges lie on the layer lines: s8, s10 and the near-trace outlines.
  const double xl0 = -7.5 - 2.5 - e;
  const double xr1 = 7.5 + 2.5 + e;
  QVector<int> layer_segments;
  for (int i = 0; i < s.segments.size(); ++i) {
    const MeshSegment& m = s.segments[i];
    // Pieces of the line between prepreg and core. Of these, the ones wanted end at the first
    // trace or start at the last one.
    const bool interface = m.leftRegion == 101 && m.rightRegion == 100;
    if ((interface && std::fabs(m.x2 - xl0) < 1e-9) ||
        (interface && std::fabs(m.x1 - xr1) < 1e-9) ||
        (m.leftRegion == 101 && m.rightRegion == 101 && m.kind == 0))
      layer_segments << i;
  }
  // Makes sure that the loop below has lines to check; with an empty list it would pass without
  // testing anything.
  ASSERT_GT(layer_segments.size(), 4);
  for (int segment : layer_segments) {
    bool found = false;
    // An edge stores the index of the segment it came from, which is why indexes were collected
    // above. A layer line without any edge was lost in meshing.
    for (const MeshEdge& edge : s.edges) found = found || edge.segment == segment;
    EXPECT_TRUE(found) << segment;
  }
}

}  // namespace
