// Custom cross-sections: the conductor-id check, segments, materials and labels from the regions,
// the input element and document, the visual variant and the binary forms.

#include "core/mesh/custom_visual_geometry.h"
#include "core/mesh/tests/geometry_test_support.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

using namespace Core::Mesh;
using geometry_test::rectRegion;

// A trace in a dielectric slab between two planes.
QVector<RegionDesc> embeddedStripline() {
  QVector<RegionDesc> r;
  r << rectRegion(0, 0, 20, 10, RegionType::Dielectric, 3)
    << rectRegion(8, 4.5, 12, 5, RegionType::Conductor, 1, PelzoMaterial::Metal, 1)
    << rectRegion(0, -1, 20, 0, RegionType::Ground, 2, PelzoMaterial::Metal)
    << rectRegion(0, 10, 20, 11, RegionType::Ground, 2, PelzoMaterial::Metal);
  r[0].material.name = "core";
  r[1].material.name = "copper";
  r[1].material.sigma = 5.8e7;
  return r;
}

TEST(CustomGeometryChecks, ConductorIds) {
  const QString message =
      "Multi-region conductors are not allowed in this version, please assign a different "
      "conductor ID to each trace.";
  struct Case {
    QVector<int> ids;
    bool valid;
  };
  const Case cases[] = {
      {{2, 1, 3}, true}, {{}, true}, {{1, 1}, false}, {{1, 3}, false}, {{2}, false}};
  for (const Case& c : cases) {
    CustomGeometry g;
    // Present in all cases, so the empty list tests a geometry that has a dielectric but no
    // conductor.
    g.regions.definedRegions = {rectRegion(0, 0, 9, 9, RegionType::Dielectric, 9)};
    for (int id : c.ids)
      g.regions.definedRegions << rectRegion(id, 1, id + 0.5, 2, RegionType::Conductor, id,
                                             PelzoMaterial::Metal, id);
    bool valid = false;
    const QStringList messages = orim_test::collectMessages([&] { valid = g.checkGeometry(); });
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(messages, c.valid ? QStringList() : QStringList{message});
  }
}

TEST(CustomGeometrySegments, MaterialsLabelsAndKinds) {
  CustomGeometry g;
  g.regions.setDefinedRegions(embeddedStripline());
  RegionDesc other = rectRegion(0, 11, 20, 12, RegionType::Dielectric, 5);
  other.material.name = "top";
  // Added straight to the list after the others were set, so it is createSegments() that has to
  // put the regions in order.
  g.regions.definedRegions << other;
  g.solverKind = 0;
  g.createSegments();
  EXPECT_EQ(g.dielectricMaterial.name, "top");  // the priority-5 dielectric comes last
  EXPECT_EQ(g.conductorMaterial.name, "copper");
  EXPECT_EQ(g.n, 1);
  ASSERT_EQ(g.conductorLabels.size(), 1);
  // The label sits in the middle of the trace: (8 + 12) / 2 = 10 and (4.5 + 5) / 2 = 4.75.
  EXPECT_EQ(g.conductorLabels[0], (ConductorLabel{"1", 10, 4.75}));
  int trace_kinds = 0;
  int ground_kinds = 0;
  for (const MeshSegment& s : g.segments) {
    trace_kinds += s.kind == 3;
    ground_kinds += s.kind == 2;
  }
  // The trace's four sides. The three ground faces lie at y = 0 and y = 10 on the slab and at y =
  // 11 under the top dielectric.
  EXPECT_EQ(trace_kinds, 4);
  EXPECT_EQ(ground_kinds, 3);  // the slab's and the top dielectric's faces on the planes

  // Mode 0 meshes the dielectrics only, mode 2 the metals too.
  for (qint32 kind : {0, 2}) {
    SCOPED_TRACE(kind);
    CustomGeometry mesh;
    mesh.regions.setDefinedRegions(embeddedStripline());
    mesh.solverKind = kind;
    mesh.maxEdge = {1, LengthMil};
    mesh.remesh();
    EXPECT_EQ(geometry_test::clockwiseTriangles(mesh), 0);
    // Labels after the ascending sort: trace 1, planes 2 and 3, slab 4.
    if (kind == 0)
      geometry_test::expectAreas(mesh, {{4, 198}});
    else
      geometry_test::expectAreas(mesh, {{1, 2}, {2, 20}, {3, 20}, {4, 198}});
  }

  CustomGeometry broken;
  // A default region has no usable shape; the message counts regions from 1, so index 1 is
  // reported as region 2.
  broken.regions.definedRegions = {rectRegion(0, 0, 1, 1, RegionType::Dielectric, 1), RegionDesc()};
  try {
    broken.createSegments();
    ADD_FAILURE();
  } catch (const ERuntimeError& error) {
    EXPECT_STREQ(error.what(), "The shape of region 2 is not valid.");
  }
  // The same broken region reaches the caller of remesh() as a different exception type with a
  // general message.
  try {
    broken.remesh();
    ADD_FAILURE();
  } catch (const EWrapperMessageError& error) {
    EXPECT_STREQ(error.what(), "Cannot create geometry.");
  }
}

// Reads one element into a fresh geometry. With `ok` given, the caller judges errors itself;
// without it, any error fails the test.
CustomGeometry readElement(const QString& text, bool* ok = nullptr) {
  QXmlStreamReader xml(text);
  xml.readNextStartElement();
  CustomGeometry g;
  g.unserializeInput(xml, QDir::tempPath());
  if (ok != nullptr)
    *ok = !xml.hasError();
  else
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  if (xml.hasError())
    g.Ins = xml.errorString() == "The file is not a geometry input version 1 file.";
  return g;
}

TEST(CustomGeometryInput, VersionsUnitsAndDocuments) {
  const CustomGeometry v15 = readElement(
      "<meshGeometryInput version=\"1.5\" type=\"custom\" lengthUnit=\"mm\" LengthUnit=\"um\" "
      "pointX=\"2\"><regions><regionDesc regionType=\"conductor\" "
      "arbitraryPolygon=\"0,0; 1,0; 1,1\"/></regions></meshGeometryInput>");
  // Both spellings of the unit are given, and the one with the capital L decides.
  EXPECT_EQ(v15.resultsLengthUnit, LengthUm);
  EXPECT_EQ(v15.pointX, 2.0);
  EXPECT_EQ(v15.n, 1);
  // The element names no conductor id, yet the region comes out with id 1 and is counted in n.
  EXPECT_EQ(v15.regions.definedRegions[0].conductorId, 1);
  bool ok = true;
  const CustomGeometry v2 =
      readElement("<meshGeometryInput version=\"2.0\" type=\"custom\" pointX=\"2\"/>", &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(v2.Ins);  // the version error
  // The version is refused before the attributes are taken over, so pointX keeps its default
  // despite the 2 in the text.
  EXPECT_EQ(v2.pointX, 0.0);
  // resultsLengthUnit wins over lengthUnit when both are present.
  EXPECT_EQ(readElement("<meshGeometryInput version=\"1\" resultsLengthUnit=\"cm\" "
                        "lengthUnit=\"mm\"/>")
                .resultsLengthUnit,
            LengthCm);

  // Document round trip, the visual variant and a wrong document type.
  for (bool visual : {false, true}) {
    SCOPED_TRACE(visual);
    // Type 4 is the plain custom geometry and type 5 the visual one; the same checks run through
    // the base class for both.
    QSharedPointer<MeshGeom> original = MeshGeom::createByType(visual ? 5 : 4);
    original->regions.setDefinedRegions(embeddedStripline());
    original->pointY = 1.25;
    QString text;
    QXmlStreamWriter writer(&text);
    original->serializeInputDocument(writer, false);
    EXPECT_TRUE(text.contains("<!DOCTYPE PelzoCustomGeometryInputFile>"));
    EXPECT_TRUE(text.contains("<!--PELZO Custom Geometry Input File-->"));
    // The extra element must appear for the visual variant and be absent from the plain one.
    EXPECT_EQ(text.contains("<customVisualProperties/>"), visual);
    QXmlStreamReader xml(text);
    QSharedPointer<MeshGeom> read = MeshGeom::createByType(visual ? 5 : 4);
    EXPECT_TRUE(read->unserializeInputDocument(xml, QDir::tempPath()));
    EXPECT_EQ(read->pointY, 1.25);
    EXPECT_EQ(read->n, 1);
    ASSERT_EQ(read->regions.definedRegions.size(), 4);
    EXPECT_TRUE(read->regions.definedRegions == original->regions.definedRegions);
    if (visual) {
      // A plain custom geometry reads the visual document with a warning about the element.
      orim_test::LogCapture log;
      QXmlStreamReader again(text);
      CustomGeometry plain;
      EXPECT_TRUE(plain.unserializeInputDocument(again, QDir::tempPath()));
      EXPECT_TRUE(log.contains("Unknown element \"customVisualProperties\""));
    }
  }
  orim_test::LogCapture log;
  // The element itself would be readable; only the document type is wrong. pointX staying 0 shows
  // that the type is checked before anything is read.
  QXmlStreamReader wrong(
      QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE Other>"
                     "<meshGeometryInput version=\"1\" pointX=\"3\"/>"));
  CustomGeometry g;
  EXPECT_FALSE(g.unserializeInputDocument(wrong, QString()));
  EXPECT_EQ(g.pointX, 0.0);
  EXPECT_TRUE(
      log.contains("While loading geometry file: DTD mismatch, expecting "
                   "\"PelzoCustomGeometryInputFile\", found \"Other\"."));
  // The expected text stops before the column number, which is left untested.
  EXPECT_TRUE(
      log.contains("Cannot load geometry input file: The specified file is not a valid "
                   "custom geometry file. (line 1, col "));
}

TEST(CustomGeometryStream, SizesAndVersions) {
  CustomVisualGeometry visual;
  visual.regions.setDefinedRegions(embeddedStripline());
  EXPECT_EQ(CustomGeometry().encodedSize(), MeshGeom().encodedSize() + 4);
  // The visual form adds four bytes to the custom form, which itself adds four to the base.
  EXPECT_EQ(CustomVisualGeometry().encodedSize(), MeshGeom().encodedSize() + 8);
  QByteArray bytes;
  SafeDataStream out(&bytes);
  visual.encode(out);
  EXPECT_EQ(bytes.size(), visual.encodedSize());
  SafeDataStream in(bytes);
  CustomVisualGeometry read;
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(in.atEnd());
  EXPECT_TRUE(read.regions == visual.regions);
  // Cloning must keep the visual type rather than fall back to the plain one.
  EXPECT_EQ(read.clone()->getGeometryType(), 5);

  // The visual version fills bytes 0 to 3 and the custom one bytes 4 to 7, lowest byte last. The
  // outer version stays valid, so the error comes from the inner layer, as the logged class name
  // shows.
  bytes[7] = 2;  // the custom geometry's own version
  orim_test::LogCapture log;
  SafeDataStream bad(bytes);
  read.unserialize(bad);
  EXPECT_EQ(bad.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      log.contains("Core::Mesh::CustomGeometry::unserialize(): Datastream version "
                   "mismatch: Found version 2, expected >=1, <=1."));
}

}  // namespace
