// The common attributes and the material children of the "meshGeometryInput" element.

#include "core/mesh/meshgeom.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

using namespace Core::Mesh;

// Writes a MeshGeom to XML text, reads it back into another one and compares the two. writeCommon
// makes the element, with the material children only on request, and readCommon feeds such text,
// or text typed by hand in a test, to the matching readers. Because reading works on an existing
// object, the tests also start from a filled one to tell attributes that fall back to a default
// from those that leave the old value alone.
QString writeCommon(const MeshGeom& geometry, bool materials = false) {
  QString text;
  QXmlStreamWriter xml(&text);
  xml.writeStartElement(QStringLiteral("meshGeometryInput"));
  // The attributes have to come before the materials: QXmlStreamWriter can add attributes only
  // directly after the start tag, before a child element is written.
  geometry.serializeCommonInput(xml);
  if (materials)
    geometry.serializeMaterials(xml, false);
  xml.writeEndElement();
  return text;
}

// Reads the common attributes and every material child the base knows.
void readCommon(const QString& text, MeshGeom& geometry, bool has_trace_space = true) {
  QXmlStreamReader xml(text);
  // ASSERT needs a function returning void, hence the geometry as an output parameter. A failure
  // here leaves only this helper; the calling test runs on and compares an object that was never
  // read.
  ASSERT_TRUE(xml.readNextStartElement());
  geometry.unserializeCommonInput(xml, has_trace_space);
  // A refused child has not been consumed, so it must be skipped here. Otherwise the next call
  // would meet that child's end tag, return false and end the loop before the remaining siblings
  // were read.
  while (xml.readNextStartElement()) {
    if (!geometry.unserializeMaterials(xml, QDir::tempPath()))
      xml.skipCurrentElement();
  }
  // The loop ends in the same way at the closing tag and on malformed text, so only this check
  // tells the two apart.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

void expectSameLength(const LengthValue& a, const LengthValue& b) {
  // Number and unit are compared separately: 2.5e-3 in read back as 0.0635 mm is the same length
  // but fails, because the unit entered must survive.
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.unit, b.unit);
}

TEST(GeometryInput, CommonAttributesRoundTrip) {
  MeshGeom original;
  original.resultsLengthUnit = LengthUm;
  original.n = 3;
  original.pointX = 0.1;
  original.pointY = -7.25;
  original.maxEdge = {2.5e-3, LengthIn};
  original.Ins = true;
  original.enhancedMesh = true;
  original.sweepDielectricSize = {true, {0.5, LengthMm}, {3.0, LengthCm}};
  // The sweep is off, yet its step and stop must still be written. The third of a micrometre is
  // compared exactly, so the text needs enough digits to restore the same double.
  original.sweepConductorSize = {false, {1.0 / 3, LengthUm}, {4.0, LengthFt}};
  original.sweepTraceSpace = {true, {2.0, LengthM}, {9.0, LengthIn}};
  original.optimizeImpedance = true;
  original.optimizeImpedanceType = 1;
  original.optimizeImpedanceFreq = {2.5, FrequencyMHz};
  original.optimizeImpedanceValueOhm = 42.5;
  original.optimizeImpedanceDiffValueOhm = 90.0;
  MeshGeom read;
  readCommon(writeCommon(original), read);
  EXPECT_EQ(read.resultsLengthUnit, LengthUm);
  EXPECT_EQ(read.n, 3);
  EXPECT_EQ(read.pointX, 0.1);
  EXPECT_EQ(read.pointY, -7.25);
  expectSameLength(read.maxEdge, original.maxEdge);
  EXPECT_TRUE(read.Ins);
  EXPECT_TRUE(read.enhancedMesh);
  for (const auto& pair : {std::make_pair(&read.sweepDielectricSize, &original.sweepDielectricSize),
                           std::make_pair(&read.sweepConductorSize, &original.sweepConductorSize),
                           std::make_pair(&read.sweepTraceSpace, &original.sweepTraceSpace)}) {
    EXPECT_EQ(pair.first->enabled, pair.second->enabled);
    expectSameLength(pair.first->step, pair.second->step);
    expectSameLength(pair.first->stop, pair.second->stop);
  }
  EXPECT_TRUE(read.optimizeImpedance);
  EXPECT_EQ(read.optimizeImpedanceType, 1);
  EXPECT_EQ(read.optimizeImpedanceFreq.value, 2.5);
  EXPECT_EQ(read.optimizeImpedanceFreq.unit, FrequencyMHz);
  EXPECT_EQ(read.optimizeImpedanceValueOhm, 42.5);
  EXPECT_EQ(read.optimizeImpedanceDiffValueOhm, 90.0);
}

TEST(GeometryInput, MissingAndOddAttributes) {
  MeshGeom before;
  before.n = 4;
  before.pointX = 2;
  before.pointY = 3;
  before.maxEdge = {1.0, LengthMm};
  before.Ins = true;
  before.resultsLengthUnit = LengthUm;
  before.enhancedMesh = true;
  before.sweepTraceSpace = {true, {1.0, LengthMm}, {2.0, LengthMm}};
  before.optimizeImpedanceValueOhm = 33.0;

  // Starts from the filled object, so a zero or mil below shows that a missing attribute resets
  // its field, not that the field was never set.
  MeshGeom empty = before;
  readCommon("<meshGeometryInput/>", empty);
  EXPECT_EQ(empty.n, 0);
  EXPECT_EQ(empty.pointX, 0.0);
  EXPECT_EQ(empty.pointY, 0.0);
  EXPECT_EQ(empty.maxEdge.value, 0.0);
  EXPECT_EQ(empty.maxEdge.unit, LengthMil);
  EXPECT_FALSE(empty.Ins);
  EXPECT_EQ(empty.resultsLengthUnit, LengthMil);
  // From here on the old values stay: a missing enhancedMesh, sweep or impedance attribute leaves
  // its field as it was.
  EXPECT_TRUE(empty.enhancedMesh);
  EXPECT_TRUE(empty.sweepTraceSpace.enabled);
  EXPECT_EQ(empty.sweepTraceSpace.stop.value, 2.0);
  EXPECT_EQ(empty.optimizeImpedanceValueOhm, 33.0);

  MeshGeom odd = before;
  readCommon(
      "<meshGeometryInput resultsLengthUnit=\"inch\" maxEdge=\"2.5e-3\" maxEdgeUnit=\"in\" "
      "sweepConductorSize=\"0\" sweepConductorSizeStep=\"0.5\" sweepConductorSizeStepUnit=\"mm\" "
      "sweepConductorSizeStop=\"4\" sweepTraceSpace=\"0\" optimizeImpedance=\"1\" "
      "optimizeImpedanceType=\"Differential\"/>",
      odd, false);
  // The unit name "inch" is not known and falls back to mil, whereas "in" is accepted for the
  // maximum edge.
  EXPECT_EQ(odd.resultsLengthUnit, LengthMil);
  EXPECT_EQ(odd.maxEdge.value, 2.5e-3);
  EXPECT_EQ(odd.maxEdge.unit, LengthIn);
  EXPECT_FALSE(odd.sweepConductorSize.enabled);
  expectSameLength(odd.sweepConductorSize.step, {0.5, LengthMm});
  // The stop has a value but no unit attribute, so it is read as 4 mil and does not borrow the
  // millimetres of the step.
  expectSameLength(odd.sweepConductorSize.stop, {4.0, LengthMil});
  EXPECT_TRUE(odd.sweepTraceSpace.enabled);  // no trace space: the attribute is ignored
  EXPECT_EQ(odd.optimizeImpedanceType, 0);
  EXPECT_EQ(odd.optimizeImpedanceFreq.unit, FrequencyGHz);
  // With optimizeImpedance present, the missing target is read as 0 and replaces the 33 set
  // before; the empty element above kept it.
  EXPECT_EQ(odd.optimizeImpedanceValueOhm, 0.0);

  MeshGeom other_type;
  other_type.optimizeImpedanceType = 2;
  EXPECT_TRUE(writeCommon(other_type).contains("optimizeImpedanceType=\"\""));
  EXPECT_EQ(parseOptimizeImpedanceType(""), 0);
  // The match is case-sensitive: this spelling gives 1, while the capitalised one in the element
  // above gave 0.
  EXPECT_EQ(parseOptimizeImpedanceType("differential"), 1);
}

TEST(GeometryInput, MaterialsInTheirOrder) {
  MeshGeom original;
  original.airMaterial.name = "air";
  original.dielectricMaterial.name = "fr4";
  original.dielectricMaterial.epsilon.value = 4.3;
  original.conductorMaterial.name = "copper";
  original.conductorMaterial.type = PelzoMaterial::Metal;
  original.conductorMaterial.sigma = 5.8e7;
  original.planeMaterial.name = "steel";
  original.planeMaterial.type = PelzoMaterial::Pec;
  for (PelzoMaterial* material : original.getMaterials()) material->color = "#102030";
  const QString text = writeCommon(original, true);
  // indexOf gives -1 for text it does not find, so the rising chain of positions below also proves
  // that all four materials were written.
  const int air = text.indexOf("geomType=\"air\"");
  const int dielectric = text.indexOf("geomType=\"dielectric\"");
  const int conductor = text.indexOf("geomType=\"conductor\"");
  const int plane = text.indexOf("geomType=\"plane\"");
  EXPECT_TRUE(air > 0 && air < dielectric && dielectric < conductor && conductor < plane)
      << text.toStdString();

  MeshGeom read;
  readCommon(text, read);
  EXPECT_EQ(read.airMaterial, original.airMaterial);
  EXPECT_EQ(read.dielectricMaterial, original.dielectricMaterial);
  EXPECT_EQ(read.conductorMaterial, original.conductorMaterial);
  EXPECT_EQ(read.planeMaterial, original.planeMaterial);

  MeshGeom untouched;
  QXmlStreamReader xml(QStringLiteral("<material geomType=\"core\" name=\"x\"/>"));
  xml.readNextStartElement();
  // A geomType the base does not know must return false with the reader still on the material
  // element and the air material unchanged. The skip in readCommon relies on this.
  EXPECT_FALSE(untouched.unserializeMaterials(xml, QString()));
  EXPECT_EQ(xml.name(), QStringLiteral("material"));
  EXPECT_EQ(untouched.airMaterial, MeshGeom().airMaterial);
}

}  // namespace
