// The microstrip: checks, symmetry and sweeps, segments with skin-depth grading and the
// surface-finish layer, display regions, XML, binary form and meshing end to end.

#include "core/mesh/microstrip.h"
#include "core/material_ext/material_ext.h"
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

LengthValue mil(double value) {
  return {value, LengthMil};
}

// Two 5 x 1.4 mil traces on 10 mil of dielectric, centred: PW = dl + 2d.
Microstrip pair() {
  // The distance d runs from the plane's left edge to the centre of the first trace and dl from
  // centre to centre, so the centres lie at -27.5 + 20 = -7.5 and at 7.5, and the first trace
  // starts at x = -10. Expected coordinates further down rest on these numbers.
  Microstrip m;
  m.n = 2;
  m.w = mil(5);
  m.t = mil(1.4);
  m.h = mil(10);
  m.d = mil(20);
  m.dl = mil(15);
  m.PW = mil(55);
  m.airH = mil(30);
  m.planeThickness = mil(1);
  m.teta = 90;
  m.solverKind = 0;
  return m;
}

PelzoMaterial copper() {
  PelzoMaterial m;
  m.type = PelzoMaterial::Metal;
  m.sigma = 5.8e7;
  return m;
}

// The skin depth comes back in metres; at 1e10 Hz copper gives about 0.66 um, which is 0.026 mil.
double copperDepthMil() {
  return LengthValue{copper().getSkinDepth(1e10), LengthM}.valueIn(LengthMil);
}

// The order of left and right matters: a segment walked the other way is not counted. In these
// tests 1 stands for the air, 2 for the plane, 100 for the dielectric, 101 for the surface layer,
// 200 + i for a meshed trace and 0 for whatever is not meshed.
int count(const Microstrip& m, int left, int right, int kind) {
  int found = 0;
  for (const MeshSegment& s : m.segments)
    found += s.leftRegion == left && s.rightRegion == right && s.kind == kind;
  return found;
}

TEST(MicrostripChecks, MessagesInTheirOrder) {
  const char* const zero =
      "Trace width (w), Trace thickness (t), Dielectric height (h) must be greater than zero.";
  struct Case {
    const char* name;
    std::function<void(Microstrip&)> change;
    const char* message;
  };
  // Several cases sit exactly on a limit, which is already refused: with PW = 37.5 the right trace
  // ends at 20 + 15 + 2.5 = 37.5, and with d = 2.5 the left one starts at 0. A thickness of 0.01
  // gives 0.01 / 55 = 0.00018, below 0.001, and dl = 5.02 leaves a gap of 0.02 between traces 5
  // wide.
  const Case cases[] = {
      {"valid", [](Microstrip&) {}, ""},
      {"default", [](Microstrip& m) { m = Microstrip(); }, zero},
      {"finish surface of height 0",
       [](Microstrip& m) {
         m.finishSurface = true;
         m.SurfaceH = mil(0);
       },
       zero},
      {"thin trace", [](Microstrip& m) { m.t = mil(0.01); },
       "Such geometry is not supported. Trace-thickness-(t)/Plane-Width-(Pw) must be greater "
       "than 0.001."},
      {"traces too close", [](Microstrip& m) { m.dl = mil(5.02); },
       "Such geometry is not supported. Traces are intersected or are too close to each other. "
       "Increase s or decrease Trace width (w) or angle (theta)."},
      {"right trace outside", [](Microstrip& m) { m.PW = mil(37.5); },
       "The right trace is outside the region. Increase plane width (Pw) or decrease number of "
       "traces (n) or Trace width (w), or Trace spacing (s)."},
      {"left trace outside", [](Microstrip& m) { m.d = mil(2.5); },
       "The left trace is outside the region or is too close to the border. Increase d or "
       "decrease Trace width (w) or angle (theta)."},
      {"air height",
       [](Microstrip& m) {
         // Here 5 * h = 5 equals t, and equality is refused as well.
         m.h = mil(1);
         m.t = mil(5);
       },
       "Such geometry is not supported. Air height (5*h) must be greater than Trace thickness "
       "(t)."},
      {"no plane thickness, RL solver",
       [](Microstrip& m) {
         m.planeThickness = mil(0);
         m.solverKind = 2;
         m.thickPlanes = true;
       },
       "RL Solver: Plane thickness (Pt) must be greater than zero."},
      {"no plane thickness, mode 1",
       [](Microstrip& m) {
         // The same zero thickness that solver kind 2 refuses is accepted for kind 1, so the check
         // depends on the solver and not on thickPlanes alone.
         m.planeThickness = mil(0);
         m.solverKind = 1;
         m.thickPlanes = true;
       },
       ""},
      {"no traces", [](Microstrip& m) { m.n = 0; }, "The number of traces (n) must be at least 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Microstrip m = pair();
    c.change(m);
    bool valid = false;
    const QStringList messages = orim_test::collectMessages([&] { valid = m.checkGeometry(); });
    EXPECT_EQ(valid, *c.message == 0);
    // Comparing the whole list also catches a second message after the first, so a geometry that
    // breaks several rules must report just one of them.
    EXPECT_EQ(messages, *c.message == 0 ? QStringList() : QStringList{c.message});
  }
}

TEST(MicrostripChecks, SymmetryAndSweeps) {
  Microstrip m = pair();
  m.updateParameters();
  EXPECT_TRUE(m.symmetric);
  // A third trace has its centre at 20 + 2 * 15 = 50, which leaves 5 mil to the right edge against
  // 20 on the left.
  m.n = 3;
  m.updateParameters();
  EXPECT_FALSE(m.symmetric);

  m = pair();
  m.teta = 80;
  // T is how far a side leans outwards per unit of height, negative below 90 degrees: tan(-10
  // degrees) = -0.176.
  const double T = std::tan(80 * M_PI / 180 - M_PI / 2);
  // S equals the bottom width of a 5 mil trace, 5 - 2 * 1.4 * 0.176 = 4.51 mil. The next two calls
  // differ in the flag alone, so it decides whether this value passes.
  const LengthValue S = mil(5 + 2 * 1.4 * T);
  EXPECT_FALSE(m.checkSweepingParameters(mil(5), mil(10), S, false));
  EXPECT_TRUE(m.checkSweepingParameters(mil(5), mil(10), S, true));
  // The margin fails here: tT + W/2 = -0.25 + 20.5 = 20.25 is more than d = 20.
  EXPECT_FALSE(m.checkSweepingParameters(mil(41), mil(10), S, true));  // d <= tT + W/2
}

TEST(MicrostripSegments, CountsAndTheSurfaceLayer) {
  for (int n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    Microstrip m = pair();
    m.n = n;
    // The plane grows by one pitch per trace, so d and dl stay valid for each n; the traces are
    // not centred here.
    m.PW = mil(40 + 15 * n);
    m.createSegments();
    // Each further trace adds five segments, its four sides and one gap: 12, 17 and 22 in total
    // for n = 1, 2 and 3.
    EXPECT_EQ(m.segments.size(), 2 + 1 + 1 + 4 * n + (n - 1) + 1 + 3);
    ASSERT_EQ(m.conductorLabels.size(), n);
    EXPECT_EQ(m.conductorLabels.last(),
              (ConductorLabel{QString::number(n), -m.PW.value / 2 + 20 + 15 * (n - 1), 0.7}));
    // Regions: traces from the last, surface layer (also without thickness), air, dielectric,
    // plane.
    const QVector<RegionDesc>& r = m.regions.definedRegions;
    ASSERT_EQ(r.size(), n + 4);
    EXPECT_EQ(r[0].priority, n);
    EXPECT_EQ(r[n - 1].priority, 1);
    EXPECT_EQ(r[n].priority, n + 1);
    // An outline of four corners per trace plus two more points is stored twice, once for each
    // face of the layer: 12, 20 and 28 points for n = 1, 2 and 3.
    EXPECT_EQ(r[n].arbitraryPolygon.size(), 2 * (4 * n + 2));
    EXPECT_EQ(r[n + 1].regionType, RegionType::Air);
    EXPECT_EQ(r[n + 3].regionType, RegionType::Ground);
    // Where regions overlap the smaller priority wins, so the plane yields to everything above it
    // in the list.
    EXPECT_EQ(r[n + 3].priority, n + 4);
  }

  Microstrip coated = pair();
  coated.enhancedMesh = true;
  coated.SurfaceH = mil(0.5);
  coated.createSegments();
  const int m = 4 * 2 + 2;
  // The first seven terms are the 17 segments of the uncoated pair; the layer adds 2 and the m - 1
  // = 9 pieces of its upper face, 28 in all.
  EXPECT_EQ(coated.segments.size(), 2 + 1 + 1 + 8 + 1 + 1 + 3 + 2 + (m - 1));
  EXPECT_EQ(count(coated, 1, 1, 0) + count(coated, 100, 100, 0), 0);  // no grading lines
  EXPECT_EQ(count(coated, 101, 100, 0), 3);                           // dielectric top faces
  // Three sides of each trace touch the layer and the bottom lies on the dielectric, hence 2 * 3.
  // The kinds 3 and 4 tell the two traces apart.
  EXPECT_EQ(count(coated, 101, 0, 3) + count(coated, 101, 0, 4), 6);  // trace outlines
  EXPECT_EQ(count(coated, 1, 101, 0), m - 1);
  // The layer outline: trace corners move out by SurfaceH.
  const QPolygonF& outline = coated.regions.definedRegions[2].arbitraryPolygon;
  // The upper face fills the second half of the polygon and runs from right to left, so the first
  // trace is found near the end, at indices 18 and 17.
  EXPECT_EQ(outline[2 * m - 2], QPointF(-10 - 0.5, 0.5));  // bottom-left of the first trace
  EXPECT_EQ(outline[2 * m - 3], QPointF(-10 - 0.5, 1.4 + 0.5));
}

TEST(MicrostripSegments, SkinDepthGrading) {
  const double delta = copperDepthMil();
  struct Case {
    const char* name;
    std::function<void(Microstrip&)> change;
    // Grading distances in mil: gs inside the traces, g beside them and gp at the plane. The
    // messages report gs and gp; g shows up only in the segments.
    double gs, g, gp;
  };
  // With t = 1.4 a tenth of the thickness, 0.14, exceeds the skin depth and becomes gs; with t =
  // 0.1 a tenth would be 0.01, so the skin depth 0.026 is expected instead. The usual g and gp are
  // 10 * 0.026 = 0.26. For h = 0.4 their sum 0.52 does not fit and each becomes h / 3. For d = 2.8
  // the margin is 2.8 - 2.5 = 0.3 and g becomes a third of it.
  const Case cases[] = {
      {"thin traces", [](Microstrip& m) { m.t = mil(0.1); }, delta, 10 * delta, 10 * delta},
      {"g + gp reach h", [](Microstrip& m) { m.h = mil(0.4); }, 0.14, 0.4 / 3, 0.4 / 3},
      {"the margin before the first trace", [](Microstrip& m) { m.d = mil(2.8); }, 0.14, 0.1,
       10 * delta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Microstrip m = pair();
    m.conductorMaterial = copper();
    m.planeMaterial = copper();
    m.enhancedMesh = true;
    c.change(m);
    const QStringList messages = orim_test::collectMessages([&] { m.createSegments(); });
    EXPECT_EQ(
        messages,
        QStringList({QStringLiteral("Skin depth for traces = ") + QString::number(c.gs, 'g', 6),
                     QStringLiteral("Skin depth for plane = ") + QString::number(c.gp, 'g', 6)}));
    // The dielectric face left of the first trace ends g before it.
    const double bl0 = -27.5 + m.d.value - 2.5;
    bool found = false;
    for (const MeshSegment& s : m.segments) {
      // The piece next to the trace is recognised by its right end. In the margin case it runs
      // from -27.3 to -27.2.
      if (s.leftRegion == 1 && s.rightRegion == 100 && std::fabs(s.x2 - bl0) < 1e-12) {
        EXPECT_NEAR(s.x1, bl0 - c.g, 1e-12);
        found = true;
      }
    }
    // Without this the test would pass even if no segment matched.
    EXPECT_TRUE(found);
  }
  // The expectations above are computed from delta, so a wrong skin depth would shift both sides
  // alike; this pins its value.
  EXPECT_EQ(QString::number(delta, 'g', 6), "0.0260179");
}

TEST(MicrostripSegments, MeshedTracesAndTheInnerOutline) {
  Microstrip m = pair();
  m.solverKind = 2;
  m.enhancedMesh = true;
  m.conductorMaterial = copper();
  m.planeMaterial = copper();
  m.createSegments();
  // The inner outline has the same trace on both sides and serves only to steer the mesh.
  EXPECT_EQ(count(m, 200, 200, 0), 4);  // gs = 0.14 < 1.4 / 2
  EXPECT_EQ(count(m, 1, 200, 0), 3);
  // The plane's left, bottom and right faces border on the outside; its top is the one shared with
  // the dielectric.
  EXPECT_EQ(count(m, 0, 2, 1), 3);
  EXPECT_EQ(count(m, 2, 100, 0), 1);
  // gs between min(w, t)/2 and 2 min(w, t): no outline.
  m.t = mil(0.04);
  // For t = 0.04 the grading depth is the skin depth 0.026, between 0.02 and 0.08. The second call
  // must also drop the segments of the first, or the four old lines would still be counted.
  m.createSegments();
  EXPECT_EQ(count(m, 200, 200, 0), 0);
  // Pec traces keep label 0 and kinds 3 + i.
  m = pair();
  m.solverKind = 2;
  m.enhancedMesh = true;
  m.conductorMaterial.type = PelzoMaterial::Pec;
  m.createSegments();
  // Even under solver kind 2 a Pec trace has no interior to mesh. Its bottom is walked with the
  // trace on the left, its other sides with the trace on the right.
  EXPECT_EQ(count(m, 0, 100, 3), 1);
  EXPECT_EQ(count(m, 1, 0, 4), 3);
}

// Comparing bytes covers every encoded field at once. Through the base reference the call still
// writes the Microstrip's own fields, which the size check below confirms.
QByteArray encoded(const MeshGeom& g) {
  QByteArray bytes;
  SafeDataStream out(&bytes);
  g.encode(out);
  return bytes;
}

TEST(MicrostripForms, XmlAndBinary) {
  Microstrip original = pair();
  // Units other than mil show that each length keeps its own unit through the XML.
  original.SurfaceH = {12, LengthUm};
  original.airH = {1, LengthMm};
  original.teta = 95.5;
  original.finishSurface = true;
  original.surfaceMaterial.name = "solder mask";
  original.surfaceMaterial.color = "#00ff00";
  original.surfaceMaterial.epsilon.value = 3.3;
  for (PelzoMaterial* material : original.getMaterials()) material->color = "#102030";
  original.referenceLength = original.t;  // what reading sets without a max edge
  original.updateParameters();
  original.solverKind = 2;  // not part of the element
  QString text;
  QXmlStreamWriter writer(&text);
  original.serializeInput(writer, false);
  // The target is passed by value and may be filled beforehand, which shows what reading leaves
  // untouched. The reader must already stand on the element when unserializeInput is called.
  auto read = [](const QString& xml_text, Microstrip target = Microstrip()) {
    QXmlStreamReader xml(xml_text);
    xml.readNextStartElement();
    target.unserializeInput(xml, QDir::tempPath());
    EXPECT_FALSE(xml.hasError());
    return target;
  };
  const Microstrip back = read(text);
  EXPECT_EQ(encoded(back), encoded(original));
  EXPECT_EQ(back.referenceLength.value, 1.4);

  // A second surface material replaces the first; without "finishSurface" it is kept.
  Microstrip finished;
  finished.finishSurface = true;
  QString two;
  {
    QXmlStreamWriter xml(&two);
    xml.writeStartElement("meshGeometryInput");
    xml.writeAttribute("type", "microstrip");
    xml.writeAttribute("maxEdge", "2");
    MaterialWriteOptions options;
    options.extraAttributes.insert("geomType", "surface");
    PelzoMaterial a = copper();
    a.name = "a";
    MaterialExt(a).serialize(xml, options);
    PelzoMaterial b;
    b.name = "b";
    MaterialExt(b).serialize(xml, options);
    xml.writeEndElement();
  }
  const Microstrip twice = read(two, finished);
  EXPECT_EQ(twice.surfaceMaterial.name, "b");
  // Material "a" had copper's conductivity; zero shows that "b" replaces it as a whole and is not
  // merged into it.
  EXPECT_EQ(twice.surfaceMaterial.sigma, 0.0);
  EXPECT_TRUE(twice.finishSurface);
  // An explicit maxEdge sets the reference length, where the first document fell back to the
  // thickness 1.4.
  EXPECT_EQ(twice.referenceLength.value, 2.0);

  EXPECT_EQ(original.encodedSize(),
            original.MeshGeom::encodedSize() + original.surfaceMaterial.getEncodedSize() + 121);
  const QByteArray bytes = encoded(original);
  EXPECT_EQ(bytes.size(), original.encodedSize());
  SafeDataStream in(bytes);
  Microstrip decoded;
  decoded.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(encoded(decoded), bytes);

  QByteArray v2 = bytes;
  // The version is the leading 32-bit integer, most significant byte first, so index 3 holds its
  // lowest byte.
  v2[3] = 2;
  orim_test::LogCapture log;
  SafeDataStream bad(v2);
  decoded.unserialize(bad);
  EXPECT_EQ(bad.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      log.contains("Core::Mesh::Microstrip::unserialize(): Datastream version mismatch: "
                   "Found version 2, expected >=1, <=1."));
}

TEST(MicrostripMesh, MeshesEndToEnd) {
  Microstrip m = pair();
  m.solverKind = 2;
  m.enhancedMesh = true;
  m.teta = 100;  // bottom wider than the top
  m.conductorMaterial = copper();
  m.planeMaterial = copper();
  m.maxEdge = mil(3);
  // Reading XML would set this; a geometry built by hand has to do it before meshing.
  m.referenceLength = m.maxEdge;
  ASSERT_TRUE(m.checkGeometry());
  m.remesh();
  EXPECT_EQ(geometry_test::clockwiseTriangles(m), 0);
  const double S = 1.4 * std::tan(100 * M_PI / 180 - M_PI / 2);
  // Trapezoid area, with the top 5 and the bottom 5 + 2 * 0.247 = 5.49 wide: 1.4 * 10.49 / 2 =
  // 7.35. The air loses two of these, and every label must match its area, so neither gaps nor
  // overlaps go unnoticed.
  const double trace = 1.4 * (5 + 5 + 2 * S) / 2;
  geometry_test::expectAreas(
      m, {{1, 55 * 30 - 2 * trace}, {100, 55 * 10}, {2, 55}, {200, trace}, {201, trace}});
}

}  // namespace
