/*
 * Turns the parameters of a row of trapezoidal traces on a dielectric over a plane into display
 * regions, labelled boundary segments and conductor labels, and stores the parameters as XML and
 * as a binary stream. Each length has its own unit, so the checks and createSegments first convert
 * them through dimensionsOf and then work in resultsLengthUnit alone. createSegments does not
 * validate its input; checkGeometry is a separate call that reports the first problem found. Both
 * stored forms wrap the common part written by MeshGeom and add the fields specific to this
 * geometry.
 */
#include "core/mesh/microstrip.h"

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

// Free functions have no tr() of their own, so the translation context is fixed here. The local
// tr_ in createSegments carries its underscore to avoid hiding this function.
QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh::Microstrip", text);
}

// The dimensions in the geometry's length unit: the row of traces, the dielectric height, the
// air height and the surface-finish thickness.
struct Dimensions : TraceRow {
  double h = 0.0;
  // Counted from the top of the finish layer: the air box runs from y0 + sh to y0 + sh + air.
  double air = 0.0;
  double sh = 0.0;
};

Dimensions dimensionsOf(const Microstrip& m) {
  const LengthUnit u = m.resultsLengthUnit;
  Dimensions g;
  // Assigns only the TraceRow part of g; the three members added by Dimensions are filled below.
  static_cast<TraceRow&>(g) = traceRowOf(m, m.w, m.t, m.d, m.dl, m.PW, m.teta);
  g.h = m.h.valueIn(u);
  g.air = m.airH.valueIn(u);
  g.sh = m.SurfaceH.valueIn(u);
  return g;
}

// The surface-finish outline: the bottom outline B from left to right over the dielectric and
// the traces, then B backwards lifted by `sh` (trace corners also moved outwards by `sh`).
QPolygonF coatingOutline(const Dimensions& g) {
  // With n traces the bottom outline has m = 4n + 2 points and the result 2m, so point k and its
  // lifted copy sit at k and 2m - 1 - k. createSegments relies on this layout. For sh = 0 both
  // halves coincide and the polygon has no area.
  QPolygonF bottom;
  bottom << QPointF(g.x0 - g.halfWidth, g.y0);
  for (int i = 0; i < g.n; ++i) {
    bottom << QPointF(g.bottomLeft(i), g.y0) << QPointF(g.topLeft(i), g.y0 + g.t)
           << QPointF(g.topRight(i), g.y0 + g.t) << QPointF(g.bottomRight(i), g.y0);
  }
  bottom << QPointF(g.x0 + g.halfWidth, g.y0);
  QPolygonF outline = bottom;
  const int m = bottom.size();
  for (int k = m - 1; k >= 0; --k) {
    QPointF p = bottom[k] + QPointF(0, g.sh);
    // The two end points are only lifted, which keeps them on the sides of the region.
    if (k > 0 && k < m - 1) {
      // Corners 1, 2, 3, 4 of a trace: bottom-left, top-left, top-right, bottom-right.
      const int corner = (k - 1) % 4;
      // Corners 0 and 1 lie on a trace's left side and move left, 2 and 3 move right. With sh = 1
      // a top-left corner at (4, 2) goes to (3, 3). For the second trace k starts at 5, and (5 -
      // 1) % 4 is 0 again.
      p.rx() += corner < 2 ? -g.sh : g.sh;
    }
    outline << p;
  }
  return outline;
}

// The length attributes of the XML form, in their order.
struct LengthAttribute {
  const char* name;
  LengthValue Microstrip::*value;
};
// Both serializeInput and unserializeInput loop over this table, so one new row covers writing and
// reading. The "PT" row points to planeThickness, which the binary form writes as part of the
// MeshGeom block too.
const LengthAttribute kLengthAttributes[] = {
    {"w", &Microstrip::w},
    {"t", &Microstrip::t},
    {"h", &Microstrip::h},
    {"d", &Microstrip::d},
    {"dl", &Microstrip::dl},
    {"airH", &Microstrip::airH},
    {"PT", &Microstrip::planeThickness},
    {"PW", &Microstrip::PW},
    {"SurfaceH", &Microstrip::SurfaceH},
};

}  // namespace

Microstrip::~Microstrip() = default;

// Copies the full Microstrip, so the concrete type survives behind the base pointer.
QSharedPointer<MeshGeom> Microstrip::clone() const {
  return QSharedPointer<MeshGeom>(new Microstrip(*this));
}

// symmetric is derived, not entered, and goes stale when n, PW, dl or d change. createSegments and
// unserializeInput call this for that reason.
void Microstrip::updateParameters() {
  const Dimensions g = dimensionsOf(*this);
  symmetric = isCentredPair(g.n, g.pw, g.dl, g.d);
}

// Stops at the first failed test, so one call reports at most one error. The order matters: the
// test for positive sizes comes before the divisions by scale.
bool Microstrip::checkGeometry() {
  const Dimensions g = dimensionsOf(*this);
  NamedLength smallest, largest;
  lengthRange(
      g.pw, g.pt,
      {{g.h, "Dielectric-height-(h)"}, {g.w, "Trace-width-(w)"}, {g.t, "Trace-thickness-(t)"}},
      smallest, largest);
  // The finish thickness counts only when finishSurface is set, and a SurfaceH of zero then fails
  // the next test.
  if (finishSurface && smallest.value > g.sh)
    smallest = {g.sh, "Surface-Height"};
  // Width of a trace at its foot, where the slanted sides add t * slope on each side: w = 10, t =
  // 2 and slope = 0.5 give 12.
  const double wb = g.w + 2 * g.t * g.slope;
  // Gaps are judged relative to the largest dimension, which makes the 0.001 limit independent of
  // the unit: a smallest length of 0.05 against a largest of 100 gives 0.0005 and is rejected.
  const double scale = largest.value;
  const QString unsupported = tr("Such geometry is not supported.") + QLatin1Char(' ');
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(smallest.value > 0)) {
    reportGeometryError(
        tr("Trace width (w), Trace thickness (t), Dielectric height (h) must be "
           "greater than zero."));
    return false;
  }
  if (smallest.value / scale < 0.001) {
    reportGeometryError(unsupported + tr("%1 must be greater than %2.")
                                          .arg(QLatin1String(smallest.label) + QLatin1Char('/') +
                                                   QLatin1String(largest.label),
                                               numberToRoundTripString(0.001)));
    return false;
  }
  // dl is the distance between trace centres, so dl - wb is the free gap at the feet. A single
  // trace has no neighbour and skips the test.
  if (g.n > 1 && (g.dl - wb) / scale < 0.001) {
    reportGeometryError(unsupported +
                        tr("Traces are intersected or are too close to each other. Increase s or "
                           "decrease Trace width (w) or angle (theta)."));
    return false;
  }
  // d runs from the left border to the first trace's centre. With pw = 100, n = 2, dl = 20, d = 40
  // and wb = 12 the space on the right is 100 - (20 + 40 + 6) = 34.
  if ((g.pw - ((g.n - 1) * g.dl + g.d + wb / 2)) / scale < 0.001) {
    reportGeometryError(
        tr("The right trace is outside the region. Increase plane width (Pw) or "
           "decrease number of traces (n) or Trace width (w), or Trace spacing "
           "(s)."));
    return false;
  }
  if ((g.d - wb / 2) / scale < 0.001) {
    reportGeometryError(
        tr("The left trace is outside the region or is too close to the border. "
           "Increase d or decrease Trace width (w) or angle (theta)."));
    return false;
  }
  if ((5 * g.h - g.t) / scale < 0.001) {
    reportGeometryError(unsupported + tr("Air height (5*h) must be greater than Trace thickness "
                                         "(t)."));
    return false;
  }
  // Zero plane thickness is accepted in all other cases; only this solver kind with thickPlanes
  // set refuses it.
  if (g.pt == 0.0 && solverKind == 2 && thickPlanes) {
    reportGeometryError(tr("RL Solver: Plane thickness (Pt) must be greater than zero."));
    return false;
  }
  if (g.n < 1) {
    reportGeometryError(tr("The number of traces (n) must be at least 1."));
    return false;
  }
  return true;
}

// Tries a width and a centre spacing against the stored geometry without changing it. The second
// length is ignored. With t = 2 and slope = 0.5, a width of 10 needs a spacing above 12 and d
// above 6; equality fails.
bool Microstrip::checkSweepingParameters(const LengthValue& conductor_size, const LengthValue&,
                                         const LengthValue& trace_space, bool single_ended) {
  const Dimensions g = dimensionsOf(*this);
  const double W = conductor_size.valueIn(resultsLengthUnit);
  const double S = trace_space.valueIn(resultsLengthUnit);
  if (!single_ended && !(S > W + 2 * g.t * g.slope))
    return false;
  if (!(g.d > g.t * g.slope + W / 2))
    return false;
  // PW and d do not follow the sweep, so a spacing that would leave the pair off centre is
  // refused.
  if (!single_ended && !isCentredPair(g.n, g.pw, S, g.d))
    return false;
  return true;
}

// Every segment names the region on its left, then the one on its right, as seen from its first to
// its last point, then a kind. Reversing the points without swapping the regions would put the
// materials on the wrong sides. Region 0 is not meshed, 1 is air, 100 the dielectric, 101 the
// finish layer, 2 the plane and 200 + i the inside of trace i.
void Microstrip::createSegments() {
  updateParameters();
  const Dimensions g = dimensionsOf(*this);
  const double x0 = g.x0, y0 = g.y0, L = g.halfWidth, t = g.t, h = g.h, T = g.slope, w = g.w;
  const int n = g.n;

  // The region lying directly on the dielectric and the traces: the finish layer if it has
  // thickness, otherwise air.
  const qint32 coating = g.sh > 0 ? 101 : 1;
  // Grading is switched off by a finish layer, so wherever graded holds, coating is 1. The literal
  // 1 in the graded lines below depends on this.
  const bool graded = enhancedMesh && !(g.sh > 0);
  // Conductors get a mesh inside only for solver kind 2 with a material that is not Pec. Otherwise
  // they are holes, and their outline carries the conductor's identity in the segment kind.
  const bool traces_meshed = solverKind == 2 && conductorMaterial.type != PelzoMaterial::Pec;
  const bool plane_meshed = solverKind == 2 && planeMaterial.type != PelzoMaterial::Pec;
  const qint32 plane_label = plane_meshed ? 2 : 0;
  const qint32 plane_kind = plane_meshed ? 0 : 2;
  // For trace 1 a meshed conductor gives inside 201 and kind 0; an unmeshed one gives inside 0 and
  // kind 4.
  auto inside = [&](int i) { return traces_meshed ? 200 + i : 0; };
  auto surface = [&](int i) { return traces_meshed ? 0 : 3 + i; };

  // Display regions.
  const QPolygonF outline = coatingOutline(g);
  QVector<RegionDesc> list;
  // Traces are listed from right to left but numbered from left to right. For n = 2 the list holds
  // regions 2, 1, then 3 for the finish, 4 air, 5 dielectric and 6 plane.
  for (int i = n - 1; i >= 0; --i) {
    QPolygonF trace;
    trace << QPointF(g.bottomRight(i), y0) << QPointF(g.topRight(i), y0 + t)
          << QPointF(g.topLeft(i), y0 + t) << QPointF(g.bottomLeft(i), y0);
    list << polygonRegion(conductorMaterial, i + 1, RegionType::Conductor, trace);
  }
  // Added even when the finish has no thickness, so the numbers of the regions after it depend on
  // n alone.
  list << polygonRegion(surfaceMaterial, n + 1, RegionType::Dielectric, outline);
  auto box = [&](double bottom, double top) {
    QPolygonF p;
    p << QPointF(x0 + L, bottom) << QPointF(x0 + L, top) << QPointF(x0 - L, top)
      << QPointF(x0 - L, bottom);
    return p;
  };
  list << polygonRegion(airMaterial, n + 2, RegionType::Air, box(y0 + g.sh, y0 + g.sh + g.air));
  list << polygonRegion(dielectricMaterial, n + 3, RegionType::Dielectric, box(y0 - h, y0));
  list << polygonRegion(planeMaterial, n + 4, RegionType::Ground, box(y0 - h - g.pt, y0 - h));
  regions.setDefinedRegions(list);

  // Skin-depth grading.
  const double smallest = std::min(w, t);
  const SkinLayers layers = skinLayersOf(*this, w, t);
  double gs = layers.surface;
  double gl = layers.nearTrace;
  double gp = layers.nearPlane;
  // The layer below the traces and the one above the plane must not meet inside the dielectric.
  // With h = 6, gl = 4 and gp = 3 both shrink to 2, leaving a middle third.
  if (gl + gp >= h) {
    gl = h / 3;
    gp = h / 3;
  }
  const double margin = g.d - (1 + t * T) * w / 2;
  if (2 * gl >= margin)
    gl = margin / 3;
  // Reported before the reset below, so the messages show the computed depths even when no grading
  // is applied.
  emitMessageOutput(MessageLevel::Info, tr("Skin depth for traces = %1").arg(gs));
  emitMessageOutput(MessageLevel::Info, tr("Skin depth for plane = %1").arg(gp));
  // Zero offsets let the ungraded case share the lines below: bottomLeft(0) - gl, for example, is
  // then the foot of the trace itself.
  if (!graded) {
    gs = 0;
    gl = 0;
    gp = 0;
  }

  SegmentLists s;
  const double left = x0 - L;
  const double right = x0 + L;
  const double plane_top = y0 - h;
  // 1. Dielectric sides; 2. the plane's top face.
  if (plane_meshed && graded) {
    s.line({left, plane_top}, {left, plane_top + gp}, 0, 100, 1);
    s.line({left, plane_top + gp}, {left, y0}, 0, 100, 1);
    s.line({right, y0}, {right, plane_top + gp}, 0, 100, 1);
    s.line({right, plane_top + gp}, {right, plane_top}, 0, 100, 1);
  } else {
    s.line({left, plane_top}, {left, y0}, 0, 100, 1);
    s.line({right, y0}, {right, plane_top}, 0, 100, 1);
  }
  s.line({right, plane_top}, {left, plane_top}, plane_label, 100, plane_kind);

  if (n < 1) {
    // Without traces the top face of the dielectric is one segment.
    s.line({left, y0}, {right, y0}, coating, 100, 0);
  } else {
    // 3. Left of the first trace.
    s.line({left, y0}, {g.bottomLeft(0) - gl, y0}, coating, 100, 0);
    if (graded)
      s.line({g.bottomLeft(0) - gl, y0}, {g.bottomLeft(0), y0}, 1, 100, 0);
    // 4. The traces.
    for (int i = 0; i < n; ++i) {
      const double bl = g.bottomLeft(i), br = g.bottomRight(i);
      const double tl = g.topLeft(i), tr_ = g.topRight(i);
      const qint32 a = inside(i);
      const qint32 k = surface(i);
      // The foot is drawn once here; the outline at the end of the loop leaves that side open.
      s.line({bl, y0}, {br, y0}, a, 100, k);
      // The gap to the next trace is split at br + gl and next - gl, the points where the grading
      // outlines of both traces touch the dielectric.
      if (i < n - 1) {
        const double next = g.bottomLeft(i + 1);
        if (graded)
          s.line({br, y0}, {br + gl, y0}, coating, 100, 0);
        s.line({br + gl, y0}, {next - gl, y0}, coating, 100, 0);
        if (graded)
          s.line({next - gl, y0}, {next, y0}, coating, 100, 0);
      }
      // These two outlines surround the trace at about the distance gl, one through the air and
      // one through the dielectric. They have the same region on both sides, so they only guide
      // the mesh and separate no materials.
      if (graded) {
        s.polyline({{bl - gl, y0},
                    {bl - gl + (t + gl / 2) * T, y0 + t + gl},
                    {tr_ + (1 - T) * gl, y0 + t + gl},
                    {br + gl, y0}},
                   1, 1, 0);
        s.polyline({{bl - gl, y0}, {bl - gl, y0 - gl}, {br + gl, y0 - gl}, {br + gl, y0}}, 100, 100,
                   0);
        // From half the smaller trace dimension on, the outline's sides would cross.
        if (traces_meshed && gs < smallest / 2) {
          // Corners of an inner outline lying gs inside the trace. With bl = 0, w = 10, t = 4, T =
          // 0.5 and gs = 1, e is 1.5 and upper 2.5, which gives x values 1.5, 2.5, 11.5 and 12.5
          // in a trace 14 wide at its foot. The first point is repeated to close the ring.
          const double e = (1 + T) * gs;
          const double upper = bl + e + (t - 2 * gs) * T;
          s.polyline({{bl + e, y0 + gs},
                      {upper, y0 + t - gs},
                      {upper + w - 2 * gs * (1 - T), y0 + t - gs},
                      {br - e, y0 + gs},
                      {bl + e, y0 + gs}},
                     a, a, k);
        }
      }
      s.polyline({{bl, y0}, {tl, y0 + t}, {tr_, y0 + t}, {br, y0}}, coating, a, k);
    }
    // 5. Right of the last trace.
    const double br = g.bottomRight(n - 1);
    if (graded)
      s.line({br, y0}, {br + gl, y0}, 1, 100, 0);
    s.line({br + gl, y0}, {right, y0}, coating, 100, 0);
  }
  // 6. The air box.
  s.polyline({{left, y0 + g.sh},
              {left, y0 + g.sh + g.air},
              {right, y0 + g.sh + g.air},
              {right, y0 + g.sh}},
             0, 1, 1);
  // 7. The plane.
  if (plane_meshed) {
    if (graded)
      s.line({left, plane_top + gp}, {right, plane_top + gp}, 100, 100, 0);
    // The top side is missing because step 2 has already drawn it with the plane's label.
    s.polyline({{right, plane_top},
                {right, plane_top - g.pt},
                {left, plane_top - g.pt},
                {left, plane_top}},
               0, 2, 1);
  }
  // 8. The surface-finish layer.
  if (g.sh > 0) {
    // The first m points already exist as segments, drawn in steps 3 to 5 with 101 above them.
    // Only the two short sides and the lifted half remain; for n = 1, m is 6 and the loop adds
    // five segments.
    const int m = outline.size() / 2;
    s.line(outline[0], outline[2 * m - 1], 0, 101, 1);
    s.line(outline[m], outline[m - 1], 0, 101, 1);
    // The lifted half is stored from right to left, so going from k to k - 1 runs left to right
    // and puts air on the left.
    for (int k = m + 1; k <= 2 * m - 1; ++k) s.line(outline[k], outline[k - 1], 1, 101, 0);
  }
  setSegments(s.lists());

  // One label per trace, named from "1" and placed at half height in its centre. The list replaces
  // the old one and is empty without traces.
  QVector<ConductorLabel> labels;
  for (int i = 0; i < n; ++i)
    labels.append(ConductorLabel{QString::number(i + 1), g.centre(i), y0 + t / 2});
  conductorLabels = labels;
}

void Microstrip::serializeInput(QXmlStreamWriter& xml, bool library_materials) const {
  xml.writeStartElement(QStringLiteral("meshGeometryInput"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  xml.writeAttribute(QStringLiteral("type"), QStringLiteral("microstrip"));
  // All attributes have to be written before serializeMaterials, which opens the first child
  // element.
  serializeCommonInput(xml);
  for (const LengthAttribute& a : kLengthAttributes)
    writeLengthAttributes(xml, QLatin1String(a.name), this->*a.value);
  xml.writeAttribute(QStringLiteral("teta"), numberToRoundTripString(teta));
  xml.writeAttribute(QStringLiteral("finishSurface"),
                     finishSurface ? QStringLiteral("1") : QStringLiteral("0"));
  serializeMaterials(xml, library_materials);
  writeGeometryMaterial(xml, surfaceMaterial, QStringLiteral("surface"), library_materials);
  xml.writeEndElement();
}

void Microstrip::unserializeInput(QXmlStreamReader& xml, const QString& base_folder) {
  PELZO_SOFT_ASSERT(xml.name() == QStringLiteral("meshGeometryInput"));
  PELZO_SOFT_ASSERT(xml.attributes().value(QStringLiteral("type")) == QStringLiteral("microstrip"));
  unserializeCommonInput(xml, true);
  // Copied now because the child loop below moves the reader off this element.
  const QXmlStreamAttributes attributes = xml.attributes();
  for (const LengthAttribute& a : kLengthAttributes)
    this->*a.value = readLengthAttributes(attributes, QLatin1String(a.name));
  teta = attributes.value(QLatin1String("teta")).toDouble();
  if (attributes.hasAttribute(QLatin1String("finishSurface")))
    finishSurface = attributes.value(QLatin1String("finishSurface")).toInt() != 0;
  // Has to wait until the unit, n and the lengths are in place, as symmetric is computed from
  // them.
  updateParameters();
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("material")) {
      // The base class knows only its own four types and would refuse "surface", so it is handled
      // first. Reading into a new material keeps values of the previous one from lingering.
      if (xml.attributes().value(QLatin1String("geomType")) == QLatin1String("surface")) {
        PelzoMaterial surface;
        MaterialExt(surface).unserialize(xml, base_folder, 0);
        surfaceMaterial = surface;
        continue;
      }
      if (unserializeMaterials(xml, base_folder))
        continue;
    }
    logUnknownXmlElement(QStringLiteral("Core::Mesh::Microstrip::unserializeInput(): "), xml);
    // Skips the element with its children, so that nested elements are not taken for direct
    // children of the geometry.
    xml.skipCurrentElement();
  }
  // Falls back to the trace thickness when no positive maximum edge is given.
  referenceLength = maxEdge.value > 0 ? maxEdge : t;
}

// This class's version comes first, then the complete MeshGeom block with its own version.
// planeThickness is in both parts, and on reading the second one, from here, wins.
SafeDataStream& Microstrip::encode(SafeDataStream& stream) const {
  stream << kMicrostripVersion;
  MeshGeom::encode(stream);
  return stream << w << t << h << d << dl << airH << planeThickness << PW << teta << finishSurface
                << SurfaceH << surfaceMaterial;
}

// The constant covers the version and the fixed-size fields of encode, so it has to grow with any
// field added there.
qint64 Microstrip::encodedSize() const {
  return MeshGeom::encodedSize() + surfaceMaterial.getEncodedSize() + 121;
}

// The version is checked but not kept, so every accepted version is read with the same layout.
// updateParameters is not called, since symmetric comes from the MeshGeom block.
SafeDataStream& Microstrip::unserialize(SafeDataStream& stream) {
  static const char kReader[] = "Core::Mesh::Microstrip::unserialize";
  if (!checkStreamStatusForRead(stream, kReader) ||
      !readStreamVersion(stream, kReader, 1, kMicrostripVersion))
    return stream;
  MeshGeom::unserialize(stream);
  return stream >> w >> t >> h >> d >> dl >> airH >> planeThickness >> PW >> teta >>
         finishSurface >> SurfaceH >> surfaceMaterial;
}

}  // namespace Mesh
}  // namespace Core
