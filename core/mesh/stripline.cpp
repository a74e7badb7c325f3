/*
 * Turns the parameters of a stripline cross-section into the outline and region labels a mesher
 * works from, and stores or restores those parameters as XML or as a binary stream. Checks,
 * regions and segments start from dimensionsOf(), which puts the lengths into one unit, so a
 * change to the stored lengths takes effect at the next call. createSegments() refreshes the
 * symmetry flag and the display regions itself, but does not repeat the tests of checkGeometry();
 * it relies on dimensions that pass them. The XML and binary forms list the fields separately and
 * have to be extended together.
 */
#include "core/mesh/stripline.h"

#include "core/material_ext/material_ext.h"
#include "core/mesh/cross_section_parts_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/material/material_stream.h"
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

// The first argument is the translation context under which the texts are looked up; changing it
// detaches them from existing translations.
QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh::Stripline", text);
}

// The dimensions in the geometry's length unit: the row of traces and the two layer heights.
struct Dimensions : TraceRow {
  double h1 = 0.0;
  double h2 = 0.0;
};

// The cast assigns only the TraceRow part of the result, so h1 and h2 have to be filled in
// separately, in the same unit, before the values can be combined.
Dimensions dimensionsOf(const Stripline& s) {
  Dimensions m;
  static_cast<TraceRow&>(m) = traceRowOf(s, s.w, s.t, s.d, s.dl, s.PW, s.teta);
  m.h1 = s.h1.valueIn(s.resultsLengthUnit);
  m.h2 = s.h2.valueIn(s.resultsLengthUnit);
  return m;
}

// A rectangle as (right, bottom), (right, top), (left, top), (left, bottom).
QPolygonF rectangle(double left, double right, double bottom, double top) {
  QPolygonF p;
  p << QPointF(right, bottom) << QPointF(right, top) << QPointF(left, top) << QPointF(left, bottom);
  return p;
}

// The length attributes of the XML form, in their order.
struct LengthAttribute {
  const char* name;
  LengthValue Stripline::*value;
};
// Both XML directions loop over this table, so one new row makes a length both written and read.
// The binary form does not use it: encode(), unserialize() and encodedSize() name the fields by
// hand.
const LengthAttribute kLengthAttributes[] = {
    {"w", &Stripline::w},
    {"t", &Stripline::t},
    {"h1", &Stripline::h1},
    {"h2", &Stripline::h2},
    {"d", &Stripline::d},
    {"dl", &Stripline::dl},
    {"PT", &Stripline::planeThickness},
    {"PW", &Stripline::PW},
};

}  // namespace

Stripline::~Stripline() = default;

QSharedPointer<MeshGeom> Stripline::clone() const {
  return QSharedPointer<MeshGeom>(new Stripline(*this));
}

// The appended pointer refers to this object's own member, so it is valid only as long as the
// object lives.
QVector<PelzoMaterial*> Stripline::getMaterials() {
  QVector<PelzoMaterial*> materials = MeshGeom::getMaterials();
  materials.append(&coreMaterial);
  return materials;
}

// With PW = 10, dl = 2 and d = 4, (10 - 2) / 4 is exactly 2 and the pair counts as centred; with
// dl = 3 the ratio is 1.75 and it does not. The flag goes stale when one of these inputs changes,
// until this runs again.
void Stripline::updateParameters() {
  const Dimensions m = dimensionsOf(*this);
  symmetric = isCentredPair(m.n, m.pw, m.dl, m.d);
}

// Tests run from general to specific and stop at the first failure, so one error is reported per
// call. Positivity comes first because the later tests divide by the largest dimension.
bool Stripline::checkGeometry() {
  const Dimensions m = dimensionsOf(*this);
  const double bottom_width = m.w + 2 * m.flank;
  NamedLength smallest, largest;
  lengthRange(m.pw, m.pt,
              {{m.h1, "Prepreg-height-(h1)"},
               {m.h2, "Core-height-(h2)"},
               {m.w, "Trace-width-(w)"},
               {m.t, "Trace-thickness-(t)"}},
              smallest, largest);
  const QString unsupported = tr("Such geometry is not supported.") + QLatin1Char(' ');
  // Written as a negated comparison so that a NaN fails as well as zero and negative values.
  if (!(smallest.value > 0)) {
    reportGeometryError(
        tr("Trace width (w), Trace thickness (t), Core height (h2) must be greater than "
           "zero."));
    return false;
  }
  // Clearances below are judged relative to the largest dimension, not in absolute units. If that
  // is 10, a gap of 0.005 gives 0.0005 and is rejected, while 0.02 gives 0.002 and passes.
  const double scale = largest.value;
  if (smallest.value / scale < 0.001) {
    reportGeometryError(unsupported + tr("%1 must be greater than %2.")
                                          .arg(QLatin1String(smallest.label) + QLatin1Char('/') +
                                                   QLatin1String(largest.label),
                                               QStringLiteral("0.001")));
    return false;
  }
  // dl runs from centre to centre, so the free gap is dl less one full bottom width, the flanks
  // included. A single trace has no gap to test.
  if (m.n > 1 && (m.dl - bottom_width) / scale < 0.001) {
    reportGeometryError(unsupported +
                        tr("Traces are intersected or are too close to each other. Increase s or "
                           "decrease Trace width (w) or angle (theta)."));
    return false;
  }
  // Distance from the right edge of the last trace to the right end of the planes. For PW = 10, n
  // = 2, dl = 2, d = 4 and a bottom width of 1 it is 10 - (2 + 4 + 0.5) = 3.5.
  if ((m.pw - ((m.n - 1) * m.dl + m.d + bottom_width / 2)) / scale < 0.001) {
    reportGeometryError(
        tr("The right trace is outside of the region. Increase plane width (Pw) or "
           "decrease number of traces (n) or Trace width (w), or Trace spacing (s)."));
    return false;
  }
  if ((m.d - bottom_width / 2) / scale < 0.001) {
    reportGeometryError(
        tr("The left trace is outside of the region. Increase d or decrease trace width "
           "(w) or theta."));
    return false;
  }
  if ((m.h1 - m.t) / scale < 0.001) {
    reportGeometryError(tr("Trace thickness (t) must be less than prepreg height (h1)."));
    return false;
  }
  if (m.pt == 0.0 && solverKind == 2 && thickPlanes) {
    reportGeometryError(tr("RL Solver: Plane thickness (Pt) must be greater than zero."));
    return false;
  }
  return true;
}

// Tests swept values without storing them: width and spacing come from the arguments, while flank,
// d, n and PW stay those of the object. The dielectric size plays no part in the result.
bool Stripline::checkSweepingParameters(const LengthValue& conductor_size, const LengthValue&,
                                        const LengthValue& trace_space, bool single_ended) {
  const Dimensions m = dimensionsOf(*this);
  const double w_sweep = conductor_size.valueIn(resultsLengthUnit);
  const double dl_sweep = trace_space.valueIn(resultsLengthUnit);
  if (!single_ended && dl_sweep <= w_sweep + 2 * m.flank)
    return false;
  // The first trace's bottom edge must stay to the right of the planes' left end; touching it is
  // already a failure.
  if (m.d <= m.flank + w_sweep / 2)
    return false;
  // Changing the spacing while d stays fixed can move a pair off centre, so a differential sweep
  // accepts only spacings that keep it centred.
  if (!single_ended && !isCentredPair(m.n, m.pw, dl_sweep, m.d))
    return false;
  return true;
}

// Ids follow the list order: traces 1 to n, then four layers. With n = 2 the top plane is 3, the
// upper layer 4, the lower layer 5 and the bottom plane 6. The trace rectangles overlap the upper
// layer, so they have to come before it.
QVector<RegionDesc> Stripline::buildRegions() const {
  const Dimensions m = dimensionsOf(*this);
  QVector<RegionDesc> list;
  for (int i = 0; i < m.n; ++i)
    list << polygonRegion(conductorMaterial, i + 1, RegionType::Conductor,
                          rectangle(m.bottomLeft(i), m.bottomRight(i), m.y0, m.y0 + m.t));
  const double left = m.x0 - m.halfWidth;
  const double right = m.x0 + m.halfWidth;
  list << polygonRegion(planeMaterial, m.n + 1, RegionType::Ground,
                        rectangle(left, right, m.y0 + m.h1, m.y0 + m.h1 + m.pt));
  list << polygonRegion(coreMaterial, m.n + 2, RegionType::Dielectric,
                        rectangle(left, right, m.y0, m.y0 + m.h1));
  list << polygonRegion(dielectricMaterial, m.n + 3, RegionType::Dielectric,
                        rectangle(left, right, m.y0 - m.h2, m.y0));
  list << polygonRegion(planeMaterial, m.n + 4, RegionType::Ground,
                        rectangle(left, right, m.y0 - m.h2 - m.pt, m.y0 - m.h2));
  return list;
}

void Stripline::createSegments() {
  updateParameters();
  const Dimensions m = dimensionsOf(*this);
  const double x0 = m.x0, y0 = m.y0, a = m.halfWidth, w = m.w, t = m.t, h1 = m.h1, h2 = m.h2;
  const double k = m.slope, e = m.flank;
  const int n = m.n;

  // Layer sizes.
  const double smallest = std::min(w, t);
  const SkinLayers layers = skinLayersOf(*this, w, t);
  double S = layers.surface;
  double V = layers.nearTrace;
  double W = layers.nearPlane;
  if (V + W >= h1) {
    V = h1 / 3;
    W = h1 / 3;
  }
  if (V + W >= h2 - t) {
    V = (h2 - t) / 3;
    W = (h2 - t) / 3;
  }
  // The near-trace layer also has to fit between the left edge and the first trace.
  const double left_gap = m.d - w / 2 - e;
  // Example: with a gap of 0.3 and V = 0.2, 0.4 exceeds the gap and V becomes 0.1, leaving two
  // thirds of the gap free.
  if (2 * V > left_gap)
    V = left_gap / 3;
  emitMessageOutput(MessageLevel::Info, tr("Skin depth for traces = %1").arg(S));
  emitMessageOutput(MessageLevel::Info, tr("Skin depth for plane = %1").arg(W));
  const bool enhanced = enhancedMesh;
  // Zero thicknesses let the interface lines below run right up to the trace edges. The short
  // pieces of length V would then have no length, which is why they are emitted only for the
  // enhanced mesh.
  if (!enhanced) {
    S = 0;
    V = 0;
    W = 0;
  }

  const bool traces_meshed = solverKind == 2 && conductorMaterial.type != PelzoMaterial::Pec;
  const bool planes_meshed = solverKind == 2 && planeMaterial.type != PelzoMaterial::Pec;
  // Label 0 means nothing is meshed on that side. A meshed plane gets its own label and its inner
  // face becomes an ordinary interface of kind 0; otherwise that face is a boundary of kind 2.
  const qint32 top_label = planes_meshed ? 3 : 0;
  const qint32 bottom_label = planes_meshed ? 2 : 0;
  const qint32 plane_kind = planes_meshed ? 0 : 2;
  const bool plane_layers = planes_meshed && enhanced;
  // The two lambdas switch together: for i = 1 a meshed trace has inside label 201 and outline
  // kind 0, an unmeshed one has label 0 and kind 4.
  auto inside = [&](int i) { return traces_meshed ? 200 + i : 0; };
  auto surface = [&](int i) { return traces_meshed ? 0 : 3 + i; };

  regions.setDefinedRegions(buildRegions());

  const double left = x0 - a;
  const double right = x0 + a;
  const double top = y0 + h1;
  const double bottom = y0 - h2;

  // Each segment takes the label on its left, the label on its right, then its kind, left and
  // right being seen along the direction of travel. Reversing the points therefore requires
  // swapping the labels.
  SegmentLists s;
  // Outer boundary and plane surfaces (s1 to s6).
  if (plane_layers)
    s.polyline({{left, bottom}, {left, bottom + W}, {left, y0}}, 0, 100, 1);
  else
    s.line({left, bottom}, {left, y0}, 0, 100, 1);
  if (plane_layers)
    s.polyline({{left, y0}, {left, top - W}, {left, top}}, 0, 101, 1);
  else
    s.line({left, y0}, {left, top}, 0, 101, 1);
  s.line({left, top}, {right, top}, top_label, 101, plane_kind);
  if (plane_layers)
    s.polyline({{right, top}, {right, top - W}, {right, y0}}, 0, 101, 1);
  else
    s.line({right, top}, {right, y0}, 0, 101, 1);
  if (plane_layers)
    s.polyline({{right, y0}, {right, bottom + W}, {right, bottom}}, 0, 100, 1);
  else
    s.line({right, y0}, {right, bottom}, 0, 100, 1);
  s.line({right, bottom}, {left, bottom}, bottom_label, 100, plane_kind);

  // The layer interface left of the first trace (s7, s8).
  const double first_left = n > 0 ? m.bottomLeft(0) : right;
  // The interface is split at first_left - V because the near-trace outline meets it there; both
  // need a common vertex.
  s.line({left, y0}, {first_left - V, y0}, 101, 100, 0);
  if (enhanced)
    s.line({first_left - V, y0}, {first_left, y0}, 101, 100, 0);

  // The traces (s9).
  QVector<ConductorLabel> labels;
  for (int i = 0; i < n; ++i) {
    const double l = m.bottomLeft(i);
    const double r = m.bottomRight(i);
    const double c = m.centre(i);
    const qint32 ti = inside(i);
    const qint32 ki = surface(i);
    s.line({l, y0}, {r, y0}, ti, 100, ki);
    labels.append(ConductorLabel{QString::number(i + 1), c, y0 + t / 2});
    // The gap to the next trace is cut where the two near-trace outlines end. With r = 1, next = 2
    // and V = 0.2 the pieces are 1 to 1.2, 1.2 to 1.8 and 1.8 to 2.
    if (i < n - 1) {
      const double next = m.bottomLeft(i + 1);
      if (enhanced)
        s.line({r, y0}, {r + V, y0}, 101, 100, 0);
      s.line({r + V, y0}, {next - V, y0}, 101, 100, 0);
      if (enhanced)
        s.line({next - V, y0}, {next, y0}, 101, 100, 0);
    }
    // These guide lines carry the same label on both sides and kind 0, so they shape the triangles
    // near the metal without separating regions.
    if (enhanced) {
      s.polyline({{l - V, y0},
                  {l - V + (t + V / 2) * k, y0 + t + V},
                  {c + w / 2 + (1 - k) * V, y0 + t + V},
                  {r + V, y0}},
                 101, 101, 0);
      s.polyline({{l - V, y0}, {l - V, y0 - V}, {r + V, y0 - V}, {r + V, y0}}, 100, 100, 0);
    }
    // From half the smaller trace dimension on, the inner outline would cross itself.
    if (enhanced && traces_meshed && S < smallest / 2) {
      // Insets the trace outline by S, following the sloped flanks. With k = 0, l = 0, w = 10, t =
      // 4 and S = 1 it spans 1 to 9 across and y0 + 1 to y0 + 3. The polyline is open at the
      // bottom; the line after it closes it.
      const double q = (k + 1) * S;
      const double upper_x = l + q + (t - 2 * S) * k;
      s.polyline({{l + q, y0 + S},
                  {upper_x, y0 + t - S},
                  {upper_x + w - 2 * S * (1 - k), y0 + t - S},
                  {r - q, y0 + S}},
                 ti, ti, ki);
      s.line({l + q, y0 + S}, {r - q, y0 + S}, ti, ti, ki);
    }
    // Left flank, top and right flank, walked left to right so that the upper layer lies on the
    // left and the trace on the right. The bottom face emitted earlier in the pass completes the
    // outline.
    s.polyline({{l, y0}, {c - w / 2, y0 + t}, {c + w / 2, y0 + t}, {r, y0}}, 101, ti, ki);
  }

  // The layer interface right of the last trace (s10, s11).
  const double last_right = n > 0 ? m.bottomRight(n - 1) : left;
  if (enhanced)
    s.line({last_right, y0}, {last_right + V, y0}, 101, 100, 0);
  s.line({last_right + V, y0}, {right, y0}, 101, 100, 0);

  // Plane outlines and near-plane lines (s12 to s14).
  if (planes_meshed) {
    // Only the three outer sides are added, since the inner face of each plane is already part of
    // the outline above. Both run clockwise, keeping the metal on the right and label 0 on the
    // left.
    s.polyline({{left, top}, {left, top + m.pt}, {right, top + m.pt}, {right, top}}, 0, 3, 1);
    s.polyline({{right, bottom}, {right, bottom - m.pt}, {left, bottom - m.pt}, {left, bottom}}, 0,
               2, 1);
  }
  // These lines end on the side edges at the height W from each plane, exactly where those edges
  // were split under the same condition.
  if (plane_layers) {
    s.line({left, bottom + W}, {right, bottom + W}, 100, 100, 0);
    s.line({left, top - W}, {right, top - W}, 101, 101, 0);
  }
  setSegments(s.lists());
  conductorLabels = labels;
}

void Stripline::serializeInput(QXmlStreamWriter& xml, bool library_materials) const {
  xml.writeStartElement(QStringLiteral("meshGeometryInput"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("type"), QStringLiteral("stripline"));
  serializeCommonInput(xml);
  // Attributes have to be written before the materials, because QXmlStreamWriter accepts them only
  // until the first child element starts.
  for (const LengthAttribute& a : kLengthAttributes)
    writeLengthAttributes(xml, QLatin1String(a.name), this->*a.value);
  xml.writeAttribute(QStringLiteral("teta"), numberToRoundTripString(teta));
  serializeMaterials(xml, library_materials);
  writeGeometryMaterial(xml, coreMaterial, QStringLiteral("core"), library_materials);
  xml.writeEndElement();
}

void Stripline::unserializeInput(QXmlStreamReader& xml, const QString& base_folder) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("meshGeometryInput"));
  PELZO_SOFT_ASSERT(xml.attributes().value(QLatin1String("type")) == QStringLiteral("stripline"));
  unserializeCommonInput(xml, true);
  // Taken before the loop moves the reader on to child elements, after which the attributes of
  // this element can no longer be read. A missing teta becomes 0.
  const QXmlStreamAttributes attributes = xml.attributes();
  for (const LengthAttribute& a : kLengthAttributes)
    this->*a.value = readLengthAttributes(attributes, QLatin1String(a.name));
  teta = attributes.value(QLatin1String("teta")).toDouble();
  // Needs the common input and all lengths, so it cannot move further up.
  updateParameters();
  // Each branch must consume its element up to the end tag. An end tag left over would make
  // readNextStartElement() return false and drop the remaining materials.
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("material")) {
      if (xml.attributes().value(QLatin1String("geomType")) == QLatin1String("core")) {
        MaterialExt(coreMaterial).unserialize(xml, base_folder, 0);
        continue;
      }
      if (unserializeMaterials(xml, base_folder))
        continue;
    }
    logUnknownXmlElement(QStringLiteral("Core::Mesh::Stripline::unserializeInput(): "), xml);
    xml.skipCurrentElement();
  }
  // An edge limit that is not positive counts as unset, and the trace thickness serves as
  // reference instead.
  referenceLength = maxEdge.value > 0 ? maxEdge : t;
}

SafeDataStream& Stripline::encode(SafeDataStream& stream) const {
  stream << kStriplineVersion;
  MeshGeom::encode(stream);
  // The order is the stream format and must match unserialize() field by field.
  return stream << w << t << h1 << h2 << d << dl << planeThickness << PW << teta << coreMaterial;
}

qint64 Stripline::encodedSize() const {
  // The 108 bytes are 4 for the version, 8 for teta and 12 for each of the eight lengths. A new
  // field in encode() has to be added here too.
  return MeshGeom::encodedSize() + coreMaterial.getEncodedSize() + 108;
}

SafeDataStream& Stripline::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::Stripline::unserialize";
  // On a bad stream or a version outside 1 to kStriplineVersion the fields keep their previous
  // values, so callers have to look at the stream's status.
  if (!checkStreamStatusForRead(stream, kReader) ||
      !readStreamVersion(stream, kReader, 1, kStriplineVersion))
    return stream;
  MeshGeom::unserialize(stream);
  return stream >> w >> t >> h1 >> h2 >> d >> dl >> planeThickness >> PW >> teta >> coreMaterial;
}

}  // namespace Mesh
}  // namespace Core
