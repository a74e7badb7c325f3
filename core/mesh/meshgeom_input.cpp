// The XML parts the template geometries share: the common attributes of the
// "meshGeometryInput" element and its four "material" children.

#include "core/mesh/meshgeom.h"

#include "core/material_ext/material_ext.h"
#include "core/mesh/cross_section_parts_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Core {
namespace Mesh {

namespace {

// The round-trip form keeps enough digits for number() to read the same double back.
void writeNumber(QXmlStreamWriter& xml, const char* name, double value) {
  xml.writeAttribute(QLatin1String(name), numberToRoundTripString(value));
}

void writeFlag(QXmlStreamWriter& xml, const char* name, bool value) {
  xml.writeAttribute(QLatin1String(name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

// The unit is stored by name, not by its numeric value, and lengthUnit() maps the name back.
void writeLengthUnit(QXmlStreamWriter& xml, const char* name, LengthUnit unit) {
  xml.writeAttribute(QLatin1String(name), EnumBase<Length>::getStorableName(unit));
}

// The base name gives four attributes: "sweepTraceSpace" becomes sweepTraceSpaceStep,
// sweepTraceSpaceStepUnit, sweepTraceSpaceStop and sweepTraceSpaceStopUnit. The enabled flag is
// not written here; serializeCommonInput writes it under the bare name, which
// AttributeReader::sweep needs to find.
void writeSweep(QXmlStreamWriter& xml, const QString& name, const SweepRange& sweep) {
  const QString step = name + QStringLiteral("Step");
  const QString stop = name + QStringLiteral("Stop");
  xml.writeAttribute(step, numberToRoundTripString(sweep.step.value));
  xml.writeAttribute(step + QStringLiteral("Unit"),
                     EnumBase<Length>::getStorableName(sweep.step.unit));
  xml.writeAttribute(stop, numberToRoundTripString(sweep.stop.value));
  xml.writeAttribute(stop + QStringLiteral("Unit"),
                     EnumBase<Length>::getStorableName(sweep.stop.unit));
}

// Holds its own copy of the current element's attributes, so it stays usable after the reader
// moves on. A missing attribute reads as empty text and therefore as 0 or false, so a caller that
// wants to keep a field's present value has to ask has() first.
class AttributeReader {
 public:
  explicit AttributeReader(const QXmlStreamReader& xml) : attributes_(xml.attributes()) {}

  bool has(const QString& name) const { return attributes_.hasAttribute(name); }
  QString text(const QString& name) const { return attributes_.value(name).toString(); }
  double number(const QString& name) const { return attributes_.value(name).toDouble(); }
  qint32 integer(const QString& name) const { return attributes_.value(name).toInt(); }
  // Any non-zero integer counts as true. Text that is no integer, such as "true", converts to 0
  // and so reads as false.
  bool flag(const QString& name) const { return integer(name) != 0; }
  LengthUnit lengthUnit(const QString& name) const {
    return static_cast<LengthUnit>(EnumBase<Length>::fromStorableName(text(name), LengthMil));
  }
  // The unit sits in a sibling attribute: "maxEdge" is read together with "maxEdgeUnit".
  LengthValue length(const QString& value_name) const {
    return LengthValue{number(value_name), lengthUnit(value_name + QStringLiteral("Unit"))};
  }
  // The enabled flag, step and stop of the sweep `name`, when its flag attribute is present.
  void sweep(const QString& name, SweepRange& sweep) const {
    // Without the flag attribute the whole sweep keeps its present values, even if step or stop
    // attributes exist.
    if (!has(name))
      return;
    sweep.enabled = flag(name);
    sweep.step = length(name + QStringLiteral("Step"));
    sweep.stop = length(name + QStringLiteral("Stop"));
  }

 private:
  QXmlStreamAttributes attributes_;
};

// The index ties each name to a material: serializeMaterials and unserializeMaterials list their
// pointers in this same order, so all three arrays must change together.
const char* const kMaterialTypes[] = {"air", "dielectric", "conductor", "plane"};

}  // namespace

// Writes attributes only, so it must run after the start element is opened and before the first
// child element is written. The names here have to match those in unserializeCommonInput.
void MeshGeom::serializeCommonInput(QXmlStreamWriter& xml) const {
  writeLengthUnit(xml, "resultsLengthUnit", resultsLengthUnit);
  xml.writeAttribute(QStringLiteral("n"), QString::number(n));
  writeNumber(xml, "pointX", pointX);
  writeNumber(xml, "pointY", pointY);
  writeNumber(xml, "maxEdge", maxEdge.value);
  writeLengthUnit(xml, "maxEdgeUnit", maxEdge.unit);
  writeFlag(xml, "Ins", Ins);
  writeFlag(xml, "enhancedMesh", enhancedMesh);
  writeFlag(xml, "sweepDielectricSize", sweepDielectricSize.enabled);
  writeFlag(xml, "sweepConductorSize", sweepConductorSize.enabled);
  writeFlag(xml, "sweepTraceSpace", sweepTraceSpace.enabled);
  writeSweep(xml, QStringLiteral("sweepDielectricSize"), sweepDielectricSize);
  writeSweep(xml, QStringLiteral("sweepConductorSize"), sweepConductorSize);
  writeSweep(xml, QStringLiteral("sweepTraceSpace"), sweepTraceSpace);
  writeFlag(xml, "optimizeImpedance", optimizeImpedance);
  // A type other than 0 or 1 leaves this string empty, and the attribute is still written, with an
  // empty value.
  QString type;
  if (optimizeImpedanceType == 0)
    type = QStringLiteral("singleEnded");
  else if (optimizeImpedanceType == 1)
    type = QStringLiteral("differential");
  xml.writeAttribute(QStringLiteral("optimizeImpedanceType"), type);
  writeNumber(xml, "optimizeImpedanceFreq", optimizeImpedanceFreq.value);
  xml.writeAttribute(QStringLiteral("optimizeImpedanceFreqUnit"),
                     EnumBase<Frequency>::getStorableName(optimizeImpedanceFreq.unit));
  writeNumber(xml, "optimizeImpedanceValueOhm", optimizeImpedanceValueOhm);
  writeNumber(xml, "optimizeImpedanceDiffValueOhm", optimizeImpedanceDiffValueOhm);
}

// The reader must stand on the "meshGeometryInput" start element. Attributes read without a has()
// test overwrite their fields even when absent, so a missing "n" sets n to 0; the tested ones
// leave the field as it was.
void MeshGeom::unserializeCommonInput(QXmlStreamReader& xml, bool has_trace_space) {
  const AttributeReader a(xml);
  resultsLengthUnit = a.lengthUnit(QStringLiteral("resultsLengthUnit"));
  n = a.integer(QStringLiteral("n"));
  pointY = a.number(QStringLiteral("pointY"));
  pointX = a.number(QStringLiteral("pointX"));
  maxEdge = a.length(QStringLiteral("maxEdge"));
  Ins = a.flag(QStringLiteral("Ins"));
  if (a.has(QStringLiteral("enhancedMesh")))
    enhancedMesh = a.flag(QStringLiteral("enhancedMesh"));
  a.sweep(QStringLiteral("sweepDielectricSize"), sweepDielectricSize);
  a.sweep(QStringLiteral("sweepConductorSize"), sweepConductorSize);
  // Geometries without a trace spacing pass false, and sweepTraceSpace then stays unchanged
  // whatever the element holds.
  if (has_trace_space)
    a.sweep(QStringLiteral("sweepTraceSpace"), sweepTraceSpace);
  // This one attribute stands for the whole impedance group. If it is absent, none of the group's
  // fields change; if it is present, the others are overwritten too, and a missing number becomes
  // 0.
  if (a.has(QStringLiteral("optimizeImpedance"))) {
    optimizeImpedance = a.flag(QStringLiteral("optimizeImpedance"));
    optimizeImpedanceType =
        parseOptimizeImpedanceType(a.text(QStringLiteral("optimizeImpedanceType")));
    optimizeImpedanceFreq.unit = static_cast<FrequencyUnit>(EnumBase<Frequency>::fromStorableName(
        a.text(QStringLiteral("optimizeImpedanceFreqUnit")), FrequencyGHz));
    optimizeImpedanceFreq.value = a.number(QStringLiteral("optimizeImpedanceFreq"));
    optimizeImpedanceValueOhm = a.number(QStringLiteral("optimizeImpedanceValueOhm"));
    optimizeImpedanceDiffValueOhm = a.number(QStringLiteral("optimizeImpedanceDiffValueOhm"));
  }
}

// Adds four child elements, after which no more attributes can be written on the parent. A
// geometry with further materials writes those itself, as Microstrip does with "surface".
void MeshGeom::serializeMaterials(QXmlStreamWriter& xml, bool library_materials) const {
  const PelzoMaterial* materials[] = {&airMaterial, &dielectricMaterial, &conductorMaterial,
                                      &planeMaterial};
  for (int i = 0; i < 4; ++i)
    writeGeometryMaterial(xml, *materials[i], QLatin1String(kMaterialTypes[i]), library_materials);
}

// Returns true once the element has been read into one of the four materials. On false the reader
// has not moved, so the caller can still log the element and skip it.
bool MeshGeom::unserializeMaterials(QXmlStreamReader& xml, const QString& base_folder) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("material"));
  PelzoMaterial* materials[] = {&airMaterial, &dielectricMaterial, &conductorMaterial,
                                &planeMaterial};
  const QStringRef type = xml.attributes().value(QLatin1String("geomType"));
  for (int i = 0; i < 4; ++i) {
    if (type == QLatin1String(kMaterialTypes[i])) {
      MaterialExt(*materials[i]).unserialize(xml, base_folder, 0);
      return true;
    }
  }
  return false;
}

}  // namespace Mesh
}  // namespace Core
