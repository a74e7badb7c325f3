/*
 * Turns a list of drawn regions into segments, shared materials and conductor labels, and carries
 * the geometry through XML and a binary stream. Loading XML fills the regions first and then
 * derives the symmetry flag and the conductor count from them, as serializeInput() writes neither
 * itself. createSegments() reads everything from one prepared and sorted region list, so its steps
 * depend on their order. Two virtual hooks let a subclass add an element to the XML while the
 * reading loop stays here.
 */
#include "core/mesh/custom_geometry.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/xml_document.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace Core {
namespace Mesh {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh::CustomGeometry", text);
}

// Written as the DTD name on save and compared on load, so changing it makes documents saved
// earlier fail to open.
const char kDocumentType[] = "PelzoCustomGeometryInputFile";

int conductorCount(const QVector<RegionDesc>& regions) {
  int count = 0;
  for (const RegionDesc& region : regions) count += region.regionType == RegionType::Conductor;
  return count;
}

}  // namespace

CustomGeometry::~CustomGeometry() = default;

// Copies through this class's copy constructor; a subclass has to override it or its clone would
// be sliced to a CustomGeometry.
QSharedPointer<MeshGeom> CustomGeometry::clone() const {
  return QSharedPointer<MeshGeom>(new CustomGeometry(*this));
}

// The pointers lead into definedRegions itself, so writing through them edits the regions. They
// dangle once that list is resized or reallocated.
QVector<PelzoMaterial*> CustomGeometry::getMaterials() {
  QVector<PelzoMaterial*> materials;
  for (RegionDesc& region : regions.definedRegions) materials << &region.material;
  return materials;
}

void CustomGeometry::updateParameters() {
  symmetric = regions.isSymmetric();
}

// Sorting puts valid ids at index + 1, so one pass finds both gaps and duplicates. Ids 2, 1, 1
// sort to 1, 1, 2 and fail at index 1, where 2 is expected; ids 2, 3 fail at index 0. A geometry
// without conductors passes.
bool CustomGeometry::checkGeometry() {
  QVector<qint32> ids;
  for (const RegionDesc& region : regions.definedRegions) {
    if (region.regionType == RegionType::Conductor)
      ids << region.conductorId;
  }
  std::sort(ids.begin(), ids.end());
  for (int i = 0; i < ids.size(); ++i) {
    if (ids[i] != i + 1) {
      emitMessageOutput(MessageLevel::Error,
                        tr("Multi-region conductors are not allowed in this version, please "
                           "assign a different conductor ID to each trace."));
      return false;
    }
  }
  return true;
}

void CustomGeometry::createSegments() {
  // A shape that cannot be calculated would silently drop the region from the mesh.
  for (int i = 0; i < regions.definedRegions.size(); ++i) {
    // Only the success of the calculation matters here; the polygon is discarded. The check covers
    // all regions before segments, materials or labels are replaced, so a throw leaves those as
    // they were.
    QPolygonF polygon;
    if (!regions.definedRegions[i].calculateGeometry(polygon))
      PELZO_THROW_RUNTIME_ERROR(tr("The shape of region %1 is not valid.").arg(i + 1));
  }
  regions.prepareRegions();
  // Has to come before buildSegments(), because segment labels follow the position in this list.
  // The stable sort keeps regions of equal priority in their prepared order, so the numbering is
  // repeatable.
  std::stable_sort(regions.preparedRegions.begin(), regions.preparedRegions.end(), comparePriority);
  regions.buildSegments(segments, solverKind);
  QVector<ConductorLabel> labels;
  // Each role has one shared material, overwritten on every match: with two dielectric regions,
  // the later one in sorted order supplies dielectricMaterial. A role with no region keeps its
  // previous material.
  for (const RegionDesc& region : regions.preparedRegions) {
    switch (region.regionType) {
      case RegionType::Air:
        airMaterial = region.material;
        break;
      case RegionType::Dielectric:
        dielectricMaterial = region.material;
        break;
      case RegionType::Ground:
        planeMaterial = region.material;
        break;
      case RegionType::Conductor: {
        conductorMaterial = region.material;
        const QVector<QPolygonF> rings = polygonRings(region.arbitraryPolygon);
        QPointF mean;
        // The label sits at the plain average of the first ring's vertices, not at the area
        // centroid: (0,0), (2,0), (2,2), (0,2) give (1,1). An empty ring skips the division and
        // leaves the label at the origin.
        if (!rings.isEmpty() && !rings.first().isEmpty()) {
          for (const QPointF& p : rings.first()) mean += p;
          mean /= rings.first().size();
        }
        labels.append(ConductorLabel{QString::number(region.conductorId), mean.x(), mean.y()});
        break;
      }
      default:
        break;
    }
  }
  n = conductorCount(regions.preparedRegions);
  snapSegmentEndPoints();
  conductorLabels = labels;
}

void CustomGeometry::serializeInput(QXmlStreamWriter& xml, bool library_materials) const {
  xml.writeStartElement(QStringLiteral("meshGeometryInput"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("type"), QStringLiteral("custom"));
  xml.writeAttribute(QStringLiteral("lengthUnit"),
                     EnumBase<Length>::getStorableName(resultsLengthUnit));
  xml.writeAttribute(QStringLiteral("pointX"), numberToRoundTripString(pointX));
  xml.writeAttribute(QStringLiteral("pointY"), numberToRoundTripString(pointY));
  regions.serializeInput(xml, library_materials ? 1 : 0);
  serializeVisualProperties(xml);
  xml.writeEndElement();
}

// Expects the reader to stand on the meshGeometryInput start tag, since the attributes are read
// before the reader advances.
void CustomGeometry::unserializeInput(QXmlStreamReader& xml, const QString& base_folder) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("meshGeometryInput"));
  PELZO_SOFT_ASSERT(xml.attributes().value(QLatin1String("type")) == QStringLiteral("custom"));
  const QXmlStreamAttributes attributes = xml.attributes();
  const QString version = attributes.value(QLatin1String("version")).toString();
  // Only the part before the first dot counts, so "1.7" is accepted and "2.0" is not. A missing or
  // non-numeric version converts to 0 and is rejected before any member changes.
  if (version.split(QLatin1Char('.')).first().toInt() != 1) {
    xml.raiseError(tr("The file is not a %1 version %2 file.").arg(tr("geometry input")).arg(1));
    return;
  }
  // Three spellings of the attribute are accepted; LengthUnit wins over resultsLengthUnit, which
  // wins over lengthUnit.
  QString unit = attributes.value(QLatin1String("lengthUnit")).toString();
  if (attributes.hasAttribute(QLatin1String("LengthUnit")))
    unit = attributes.value(QLatin1String("LengthUnit")).toString();
  else if (attributes.hasAttribute(QLatin1String("resultsLengthUnit")))
    unit = attributes.value(QLatin1String("resultsLengthUnit")).toString();
  resultsLengthUnit = static_cast<LengthUnit>(EnumBase<Length>::fromStorableName(unit, LengthMil));
  // A missing or malformed coordinate becomes 0 without an error.
  pointX = attributes.value(QLatin1String("pointX")).toDouble();
  pointY = attributes.value(QLatin1String("pointY")).toDouble();
  while (xml.readNextStartElement()) {
    // The hook goes first and must consume the whole element when it returns true, or leave the
    // reader unmoved when it returns false, because the tests below still look at the current
    // element.
    if (unserializeVisualProperties(xml, base_folder))
      continue;
    if (xml.name() == QLatin1String("regions")) {
      regions.unserializeInput(xml, base_folder);
      continue;
    }
    logUnknownXmlElement(QStringLiteral("Core::Mesh::CustomGeometry::unserializeInput(): "), xml);
    xml.skipCurrentElement();
  }
  // Has to follow the loop, since symmetry and count depend on the loaded regions. The count uses
  // the defined list here; createSegments() replaces it with one from the prepared list.
  updateParameters();
  n = conductorCount(regions.definedRegions);
}

void CustomGeometry::serializeInputDocument(QXmlStreamWriter& xml, bool library_materials) const {
  writeXmlDocument(
      xml, [&](QXmlStreamWriter& writer) { serializeInput(writer, library_materials); },
      kDocumentType, "PELZO Custom Geometry Input File");
}

bool CustomGeometry::unserializeInputDocument(QXmlStreamReader& xml, const QString& base_folder) {
  while (!xml.atEnd() && xml.tokenType() != QXmlStreamReader::DTD) xml.readNext();
  const QString found =
      xml.tokenType() == QXmlStreamReader::DTD ? xml.dtdName().toString() : QString();
  // A document without a DTD runs to its end and arrives here with no name, so it takes the same
  // path as a wrong type. The raised error then keeps the root element from being read.
  if (found != QLatin1String(kDocumentType)) {
    logWarning(QStringLiteral("While loading geometry file: DTD mismatch, expecting \"%1\", found "
                              "\"%2\".")
                   .arg(QLatin1String(kDocumentType), found));
    xml.raiseError(tr("The specified file is not a valid custom geometry file."));
  }
  if (!xml.hasError() && xml.readNextStartElement() &&
      xml.name() == QLatin1String("meshGeometryInput"))
    unserializeInput(xml, base_folder);
  if (xml.hasError()) {
    logWarning(QStringLiteral("Cannot load geometry input file: %1 (line %2, col %3).")
                   .arg(xml.errorString())
                   .arg(xml.lineNumber())
                   .arg(xml.columnNumber()));
    return false;
  }
  return true;
}

SafeDataStream& CustomGeometry::encode(SafeDataStream& stream) const {
  stream << kCustomVersion;
  return MeshGeom::encode(stream);
}

// The 4 bytes are the qint32 version that encode() puts before the base form; the two must change
// together.
qint64 CustomGeometry::encodedSize() const {
  return MeshGeom::encodedSize() + 4;
}

SafeDataStream& CustomGeometry::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::CustomGeometry::unserialize";
  if (!checkStreamStatusForRead(stream, kReader) ||
      !readStreamVersion(stream, kReader, 1, kCustomVersion))
    return stream;
  return MeshGeom::unserialize(stream);
}

}  // namespace Mesh
}  // namespace Core
