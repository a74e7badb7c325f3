/*
 * Draws the cross-section of one, two or four round insulated cables as boundary segments,
 * conductor labels and material regions, and stores the parameters as XML or as a binary record.
 * createSegments picks the arrangement by n; each one first calls prepare, which refreshes the
 * derived lengths and fixes the segment count, and then adds its circles arc by arc. The
 * arrangements share their region labels: 100 for the insulation, 200 + j for a meshed conductor,
 * 1 for the filler between cables and 0 for outside. Arcs are cut where cables touch, so contact
 * points become segment ends.
 */
#include "core/mesh/cocable.h"

#include "core/mesh/cross_section_parts_p.h"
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
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh::CoCable", text);
}

constexpr double kPi = 3.14159265358979323846;
// The outer circle of four cables uses the single-precision square root of 2.
const double kSqrt2Single = static_cast<double>(std::sqrt(2.0f));
// More segments per circle than this are not drawn (the count would not fit an int).
constexpr double kMaxSegmentsPerCircle = 1 << 24;

// Angles are in radians, counter-clockwise. A start may be negative to keep it below the end, as
// in -pi / 2 to pi / 4.
struct Arc {
  double start;
  double end;
  int count;
};

// What the three arrangements share, in the geometry's length unit.
struct Setup {
  // Conductor radius and, below it, jacket thickness; the jacket's outer circle has radius r + D.
  double r = 0.0;
  double D = 0.0;
  double h = 0.0;  // skin value
  // Zero tells the arrangement to draw nothing.
  int N = 0;       // segments per full circle
  // The conductor's inside is then a labelled region of its own instead of being left out with
  // label 0.
  bool meshed = false;
  bool enhanced = false;
};

RegionDesc circleRegion(const PelzoMaterial& material, qint32 priority, RegionType::Type type,
                        const QPointF& centre, double radius, int count) {
  return polygonRegion(material, priority, type, circlePolygon(centre, radius, count));
}

}  // namespace

// The first vertex is not repeated at the end: a count of 4 gives the angles 0, pi / 2, pi and 3
// pi / 2. A count of zero or less gives an empty polygon.
QPolygonF circlePolygon(const QPointF& centre, double radius, int count) {
  QPolygonF polygon;
  for (int i = 0; i < count; ++i) {
    const double phi = 2 * kPi * i / count;
    polygon << centre + QPointF(radius * std::cos(phi), radius * std::sin(phi));
  }
  return polygon;
}

CoCable::~CoCable() = default;

QSharedPointer<MeshGeom> CoCable::clone() const {
  return QSharedPointer<MeshGeom>(new CoCable(*this));
}

void CoCable::update() {
  // Without a positive maximum edge the reference length is half the radius, in the radius' own
  // unit. It is derived, so it goes stale when r or maxEdge changes until this runs again.
  referenceLength = maxEdge.value > 0 ? maxEdge : LengthValue{r.value / 2, r.unit};
  planeThickness = LengthValue{solverKind == 2 && thickPlanes ? 1.69 : 0.0, resultsLengthUnit};
}

// With end above start the walk is counter-clockwise, so `left` is the label towards the centre
// and `right` the one outside. The list is replaced, and stays empty when the count is not
// positive.
void CoCable::createSegmentsCircle(double start, double end, const QPointF& centre, double radius,
                                   int count, qint32 left, qint32 right, qint32 kind,
                                   QVector<MeshSegment>& list) {
  list.clear();
  if (!PELZO_SOFT_ASSERT(count > 0))
    return;
  const double step = (end - start) / count;
  auto at = [&](double phi) {
    return centre + QPointF(radius * std::cos(phi), radius * std::sin(phi));
  };
  list.reserve(count);
  for (int j = 0; j < count; ++j) {
    const QPointF a = at(start + j * step);
    // The last piece ends at `end` itself, not at a sum of rounded steps, so an arc that starts at
    // the same angle begins at the same point.
    const QPointF b = at(j == count - 1 ? end : start + (j + 1) * step);
    // Both x values come before both y values.
    list.append(MeshSegment{a.x(), b.x(), a.y(), b.y(), left, right, kind});
  }
}

bool CoCable::checkGeometry() {
  const double radius = r.valueIn(resultsLengthUnit);
  const double jacket = d.valueIn(resultsLengthUnit);
  // Tested first, so that neither ratio below divides by zero.
  if (!(std::min(radius, jacket) > 0)) {
    reportGeometryError(
        tr("Error: Insulator thickness (d) and Radius (r) must be greater than zero."));
    return false;
  }
  // Together the two ratio tests keep d / r between about 0.001 and 1000: a radius of 1 mm allows
  // jackets from 0.001 mm to 1000 mm.
  if (jacket / radius < 0.001) {
    reportGeometryError(
        tr("Such geometry is not supported. Insulator-thickness-(d)/Radius-(r) must "
           "be greater than %1.")
            .arg(QStringLiteral("0.001")));
    return false;
  }
  if (radius / jacket < 0.001) {
    reportGeometryError(
        tr("Such geometry is not supported. Radius-(r)/Insulator-thickness-(d) must "
           "be greater than %1.")
            .arg(QStringLiteral("0.001")));
    return false;
  }
  return true;
}

void CoCable::createSegments() {
  // Only 1, 2 and 4 cables have an arrangement; for another n the segments stay as they were.
  switch (n) {
    case 1:
      createSegmentsSingle();
      break;
    case 2:
      createSegmentsPair();
      break;
    case 4:
      createSegmentsQuad();
      break;
    default:
      break;
  }
}

namespace {

Setup prepare(CoCable& cable, bool symmetric, double quarter_divisor, int multiple) {
  cable.symmetric = symmetric;
  // Has to come before referenceLength is read below, as it recomputes that length from r and
  // maxEdge.
  cable.update();
  Setup s;
  s.r = cable.r.valueIn(cable.resultsLengthUnit);
  s.D = cable.d.valueIn(cable.resultsLengthUnit);
  const double delta =
      skinDepthIn(cable.conductorMaterial, cable.skinDepthFrequency, cable.resultsLengthUnit);
  // The skin value is at least one percent of the radius, which bounds how close the helper
  // circles come to the surface. The message reports this raised value.
  s.h = std::max(0.01 * s.r, delta);
  emitMessageOutput(MessageLevel::Info, tr("Skin depth =%1").arg(s.h));
  const double M = cable.referenceLength.valueIn(cable.resultsLengthUnit);
  // The arc pi * r / quarter_divisor is cut into pieces no longer than the reference length: a
  // quarter circle for divisor 2, an eighth for 4. With r = 1 and M = 0.5, divisor 2 and multiple
  // 4 give ceil(3.14) * 4 = 16, and divisor 4 and multiple 8 give ceil(1.57) * 8 = 16.
  const double quarters = std::ceil(kPi * s.r / (quarter_divisor * M));
  // The limit is tested in double before the cast, since an infinite or huge value must not be
  // converted to int. NaN fails the first comparison and also ends as 0.
  s.N = quarters > 0 && quarters * multiple <= kMaxSegmentsPerCircle
            ? static_cast<int>(quarters) * multiple
            : 0;
  s.meshed = cable.solverKind == 2 && cable.conductorMaterial.type != PelzoMaterial::Pec;
  s.enhanced = cable.enhancedMesh;
  return s;
}

// The circles of cable j inside its jacket, each drawn as the arcs given.
void innerCircles(SegmentLists& lists, const Setup& s, const QPointF& centre, int j,
                  const QVector<Arc>& arcs) {
  // A conductor is told apart either by its region label or by the kind of its surface: cable 1
  // has label 201 and kind 0 when meshed, label 0 and kind 4 otherwise.
  const qint32 inside = s.meshed ? 200 + j : 0;
  const qint32 surface = s.meshed ? 0 : 3 + j;
  auto circle = [&](double radius, qint32 left, qint32 right, qint32 kind) {
    for (const Arc& arc : arcs) {
      QVector<MeshSegment> list;
      CoCable::createSegmentsCircle(arc.start, arc.end, centre, radius, arc.count, left, right,
                                    kind, list);
      lists.append(list);
    }
  };
  // The helper circles carry the same label on both sides: they add points near the surface
  // without dividing a region. This one needs r > h to have a positive radius.
  if (s.enhanced && s.meshed && s.r > s.h)
    circle(s.r - s.h, inside, inside, 0);
  circle(s.r, inside, 100, surface);
  // The condition keeps this circle inside the jacket. With r = 1, h = 0.01 and D = 0.5 it lies at
  // 1.1, well within 1.5.
  if (s.enhanced && s.D > 10 * s.h)
    circle(s.r + 10 * s.h, 100, 100, 0);
}

void arc(SegmentLists& lists, double start, double end, const QPointF& centre, double radius,
         int count, qint32 left, qint32 right, qint32 kind) {
  QVector<MeshSegment> list;
  CoCable::createSegmentsCircle(start, end, centre, radius, count, left, right, kind, list);
  lists.append(list);
}

}  // namespace

void CoCable::createSegmentsSingle() {
  const Setup s = prepare(*this, false, 2.0, 4);
  // Only the segments are cleared; conductor labels and regions keep their earlier values.
  if (s.N == 0) {
    segments.clear();
    return;
  }
  const QPointF centre(pointX, pointY);
  SegmentLists lists;
  innerCircles(lists, s, centre, 0, {{0.0, 2 * kPi, s.N}});
  // The jacket reuses the conductor's count, so its edges are longer by the factor (r + D) / r.
  arc(lists, 0.0, 2 * kPi, centre, s.r + s.D, s.N, 100, 0, 2);
  setSegments(lists.lists());
  conductorLabels = {ConductorLabel{QStringLiteral("1"), centre.x(), centre.y()}};
  regions.setDefinedRegions(
      {circleRegion(conductorMaterial, 2, RegionType::Conductor, centre, s.r, s.N),
       circleRegion(dielectricMaterial, 1, RegionType::Dielectric, centre, s.r + s.D, s.N)});
}

void CoCable::createSegmentsPair() {
  const Setup s = prepare(*this, true, 2.0, 4);
  if (s.N == 0) {
    segments.clear();
    return;
  }
  const double sr = s.r + s.D;
  // Centres one outer radius either side of the middle make the jackets touch exactly at (pointX,
  // pointY), which is angle 0 of the left cable and pi of the right one.
  const QPointF c0(pointX - sr, pointY);
  const QPointF c1(pointX + sr, pointY);
  const int q = s.N / 4;
  SegmentLists lists;
  innerCircles(lists, s, c0, 0, {{0.0, 2 * kPi, s.N}});
  // The half of each jacket that faces the other cable borders the filler (label 1, kind 0), the
  // far half the outside (label 0, kind 2). The pieces add up to N / 4 + N / 2 + N / 4 = N, which
  // needs N to be a multiple of 4.
  arc(lists, 0.0, kPi / 2, c0, sr, q, 100, 1, 0);
  arc(lists, kPi / 2, 3 * kPi / 2, c0, sr, s.N / 2, 100, 0, 2);
  arc(lists, 3 * kPi / 2, 2 * kPi, c0, sr, q, 100, 1, 0);
  innerCircles(lists, s, c1, 1, {{0.0, 2 * kPi, s.N}});
  arc(lists, 0.0, kPi / 2, c1, sr, q, 100, 0, 2);
  arc(lists, kPi / 2, kPi, c1, sr, q, 100, 1, 0);
  arc(lists, kPi, 3 * kPi / 2, c1, sr, q, 100, 1, 0);
  arc(lists, 3 * kPi / 2, 2 * kPi, c1, sr, q, 100, 0, 2);
  // The two tangents close the filler from the top of one jacket to the top of the other, and
  // likewise below. Both run towards +x, so the outside is on the left of the upper line and on
  // the right of the lower one, hence the swapped labels.
  lists.line({pointX - sr, pointY + sr}, {pointX + sr, pointY + sr}, 0, 1, 2);
  lists.line({pointX - sr, pointY - sr}, {pointX + sr, pointY - sr}, 1, 0, 2);
  setSegments(lists.lists());
  conductorLabels = {ConductorLabel{QStringLiteral("1"), c0.x(), c0.y()},
                     ConductorLabel{QStringLiteral("2"), c1.x(), c1.y()}};
  RegionDesc filler;
  filler.material = airMaterial;
  filler.priority = 5;
  filler.regionType = RegionType::Air;
  // The rectangle between the two centres also covers the facing halves of both cables, so its
  // polygon overlaps theirs.
  filler.arbitraryPolygon << QPointF(pointX + sr, pointY + sr) << QPointF(pointX - sr, pointY + sr)
                          << QPointF(pointX - sr, pointY - sr) << QPointF(pointX + sr, pointY - sr);
  regions.setDefinedRegions(
      {circleRegion(conductorMaterial, 1, RegionType::Conductor, c0, s.r, s.N),
       circleRegion(conductorMaterial, 2, RegionType::Conductor, c1, s.r, s.N),
       circleRegion(dielectricMaterial, 3, RegionType::Dielectric, c0, sr, s.N),
       circleRegion(dielectricMaterial, 4, RegionType::Dielectric, c1, sr, s.N), filler});
}

void CoCable::createSegmentsQuad() {
  // The multiple of 8 makes both N / 4 and 3 * N / 8 whole: N = 16 gives 4 and 6, and each cable's
  // arcs add up to 4 + 6 + 6 = 16.
  const Setup s = prepare(*this, false, 4.0, 8);
  if (s.N == 0) {
    segments.clear();
    return;
  }
  const double sr = s.r + s.D;
  const int quarter = s.N / 4;
  const int wide = 3 * s.N / 8;
  struct Cable {
    QPointF centre;
    QVector<Arc> arcs;
  };
  // Each circle is cut at its two neighbours and at the outer circle. The lower left cable touches
  // its neighbours at 0 and pi / 2 and the outer circle at 5 pi / 4; the other three are the same
  // pattern turned. The quarter arc is the one facing the middle.
  const Cable cables[4] = {
      {{pointX - sr, pointY - sr},
       {{0.0, kPi / 2, quarter}, {kPi / 2, 5 * kPi / 4, wide}, {5 * kPi / 4, 2 * kPi, wide}}},
      {{pointX - sr, pointY + sr},
       {{0.0, 3 * kPi / 4, wide},
        {3 * kPi / 4, 3 * kPi / 2, wide},
        {3 * kPi / 2, 2 * kPi, quarter}}},
      {{pointX + sr, pointY + sr},
       {{-kPi / 2, kPi / 4, wide}, {kPi / 4, kPi, wide}, {kPi, 3 * kPi / 2, quarter}}},
      {{pointX + sr, pointY - sr},
       {{-kPi / 4, kPi / 2, wide}, {kPi / 2, kPi, quarter}, {kPi, 7 * kPi / 4, wide}}},
  };
  SegmentLists lists;
  QVector<ConductorLabel> labels;
  for (int j = 0; j < 4; ++j) {
    innerCircles(lists, s, cables[j].centre, j, cables[j].arcs);
    for (const Arc& a : cables[j].arcs)
      arc(lists, a.start, a.end, cables[j].centre, sr, a.count, 100, 1, 0);
    labels.append(
        ConductorLabel{QString::number(j + 1), cables[j].centre.x(), cables[j].centre.y()});
  }
  const QPointF centre(pointX, pointY);
  // A cable's centre lies sqrt(2) * sr from the middle and its jacket reaches sr further, so this
  // circle touches all four jackets.
  const double outer = (1 + kSqrt2Single) * sr;
  // The four arcs begin and end on the diagonals, where the jackets touch. At N / 2 pieces each
  // they make 2 * N, the count the air region's polygon uses below.
  for (int i = 0; i < 4; ++i)
    arc(lists, -kPi / 4 + i * kPi / 2, kPi / 4 + i * kPi / 2, centre, outer, s.N / 2, 1, 0, 2);
  setSegments(lists.lists());
  conductorLabels = labels;
  // The order differs from `cables`: region j belongs to cable 3 - j, so the two arrays must not
  // share an index.
  const QPointF region_centres[4] = {{pointX + sr, pointY - sr},
                                     {pointX + sr, pointY + sr},
                                     {pointX - sr, pointY + sr},
                                     {pointX - sr, pointY - sr}};
  QVector<RegionDesc> list;
  for (int j = 0; j < 4; ++j)
    list << circleRegion(conductorMaterial, j + 1, RegionType::Conductor, region_centres[j], s.r,
                         s.N);
  for (int j = 0; j < 4; ++j)
    list << circleRegion(dielectricMaterial, j + 5, RegionType::Dielectric, region_centres[j], sr,
                         s.N);
  list << circleRegion(airMaterial, 9, RegionType::Air, centre, outer, 2 * s.N);
  regions.setDefinedRegions(list);
}

void CoCable::serializeInput(QXmlStreamWriter& xml, bool library_materials) const {
  xml.writeStartElement(QStringLiteral("meshGeometryInput"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("type"), QStringLiteral("cocable"));
  // QXmlStreamWriter accepts attributes only until the element gets content, so the lengths are
  // written before the materials.
  serializeCommonInput(xml);
  writeLengthAttributes(xml, QStringLiteral("cabR"), r);
  writeLengthAttributes(xml, QStringLiteral("d"), d);
  serializeMaterials(xml, library_materials);
  xml.writeEndElement();
}

void CoCable::unserializeInput(QXmlStreamReader& xml, const QString& base_folder) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("meshGeometryInput"));
  PELZO_SOFT_ASSERT(xml.attributes().value(QLatin1String("type")) == QStringLiteral("cocable"));
  unserializeCommonInput(xml, false);
  // Copied while the reader still stands on the start element; the loop below moves it on to the
  // children.
  const QXmlStreamAttributes attributes = xml.attributes();
  r = readLengthAttributes(attributes, QStringLiteral("cabR"));
  update();
  d = readLengthAttributes(attributes, QStringLiteral("d"));
  updateParameters();
  while (xml.readNextStartElement()) {
    // A material that unserializeMaterials does not take falls through and is logged and skipped
    // like an unknown element. Without the skip, the loop would take that element's children for
    // its own.
    if (xml.name() == QLatin1String("material") && unserializeMaterials(xml, base_folder))
      continue;
    logUnknownXmlElement(QStringLiteral("Core::Mesh::CoCable::unserializeInput(): "), xml);
    xml.skipCurrentElement();
  }
  // Repeated once the children are read, so that the derived lengths match the final state.
  update();
}

SafeDataStream& CoCable::encode(SafeDataStream& stream) const {
  // Version, base record, r, d: unserialize reads in this same order, so a new field has to be
  // added to both and to encodedSize.
  stream << kCoCableVersion;
  MeshGeom::encode(stream);
  return stream << r << d;
}

qint64 CoCable::encodedSize() const {
  // The constant accounts for what encode adds to the base record: the version and the two
  // lengths.
  return MeshGeom::encodedSize() + 28;
}

SafeDataStream& CoCable::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::CoCable::unserialize";
  // The version is read only from a stream that passed the status check. If either check fails,
  // the object keeps its values.
  if (!checkStreamStatusForRead(stream, kReader) ||
      !readStreamVersion(stream, kReader, 1, kCoCableVersion))
    return stream;
  MeshGeom::unserialize(stream);
  return stream >> r >> d;
}

}  // namespace Mesh
}  // namespace Core
