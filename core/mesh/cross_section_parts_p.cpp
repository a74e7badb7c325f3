/*
 * Reduces a row of traces to plain doubles in the geometry's results unit, and derives the
 * labelled extremes and the layer sizes from such numbers. Outlines are gathered one segment per
 * list, in call order, which is the form setSegments takes. The XML helpers store a length as a
 * number attribute and a unit attribute, and the reader builds the same two names from the same
 * base name. Apart from the lists a SegmentLists object gathers, no state is kept between calls.
 */
#include "core/mesh/cross_section_parts_p.h"

#include "core/material_ext/material_ext.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void SegmentLists::line(const QPointF& start, const QPointF& end, qint32 left, qint32 right,
                        qint32 kind) {
  // The empty list has to be appended first, because makeSegment fills whatever lists_.last()
  // refers to.
  lists_.append(QVector<MeshSegment>());
  MeshGeom::makeSegment(start, end, left, right, kind, lists_.last());
}

void SegmentLists::polyline(std::initializer_list<QPointF> points, qint32 left, qint32 right,
                            qint32 kind) {
  // Fewer than two points give no segment, and the outline is not closed: repeat the first point
  // at the end to close it.
  const QPointF* previous = nullptr;
  for (const QPointF& p : points) {
    if (previous != nullptr)
      line(*previous, p, left, right, kind);
    previous = &p;
  }
}

TraceRow traceRowOf(const MeshGeom& geometry, const LengthValue& w, const LengthValue& t,
                    const LengthValue& d, const LengthValue& dl, const LengthValue& pw,
                    double teta) {
  // The lengths are converted to this unit, while the anchor's pointX and pointY are taken over as
  // they stand.
  const LengthUnit u = geometry.resultsLengthUnit;
  TraceRow row;
  row.x0 = geometry.pointX;
  row.y0 = geometry.pointY;
  row.w = w.valueIn(u);
  row.t = t.valueIn(u);
  row.d = d.valueIn(u);
  row.dl = dl.valueIn(u);
  row.pw = pw.valueIn(u);
  row.pt = geometry.planeThickness.valueIn(u);
  row.halfWidth = row.pw / 2;
  // At teta = 90 the flank is 0; at 135 the slope is tan(45 degrees) = 1, so the flank equals t;
  // below 90 it is negative and the bottom face is narrower than the top.
  row.slope = std::tan(teta * kPi / 180 - kPi / 2);
  row.flank = row.t * row.slope;
  row.n = geometry.n;
  return row;
}

void lengthRange(double pw, double pt, std::initializer_list<NamedLength> others,
                 NamedLength& smallest, NamedLength& largest) {
  largest = {pw, "Plane-Width-(Pw)"};
  smallest = largest;
  if (pt > largest.value)
    largest = {pt, "Insulator-thickness-(Pt)"};
  // A plane thickness of 0 stands for no plane, so it must not win as the smallest dimension.
  if (pt < smallest.value && pt > 0)
    smallest = {pt, "Insulator-thickness-(Pt)"};
  for (const NamedLength& item : others) {
    if (item.value > largest.value)
      largest = item;
    // A dimension that is not a number is the smallest: the checks refuse it as not positive.
    if (item.value < smallest.value || (std::isnan(item.value) && !std::isnan(smallest.value)))
      smallest = item;
  }
}

SkinLayers skinLayersOf(const MeshGeom& geometry, double w, double t) {
  // With w = 5, t = 1 and a conductor skin depth of 0.02, base is 0.1, surface stays 0.1 and
  // nearTrace becomes 0.2.
  const double base = 0.1 * std::min(w, t);
  const double conductor = skinDepthIn(geometry.conductorMaterial, geometry.skinDepthFrequency,
                                       geometry.resultsLengthUnit);
  const double plane =
      skinDepthIn(geometry.planeMaterial, geometry.skinDepthFrequency, geometry.resultsLengthUnit);
  SkinLayers layers;
  layers.surface = std::max(base, conductor);
  layers.nearTrace = std::max(base, 10 * conductor);
  layers.nearPlane = std::max(base, 10 * plane);
  return layers;
}

// With pw = 30 and dl = d = 10 the quotient is 2: the traces sit at x0 - 5 and x0 + 5, symmetric
// about the anchor.
bool isCentredPair(int n, double pw, double dl, double d) {
  return n == 2 && std::fabs(2.0 - (pw - dl) / d) < 0.001;
}

RegionDesc polygonRegion(const PelzoMaterial& material, qint32 priority, RegionType::Type type,
                         const QPolygonF& polygon) {
  RegionDesc region;
  region.material = material;
  region.priority = priority;
  region.regionType = type;
  region.arbitraryPolygon = polygon;
  return region;
}

double skinDepthIn(const PelzoMaterial& material, double frequency_hz, LengthUnit unit) {
  return LengthValue{material.getSkinDepth(frequency_hz), LengthM}.valueIn(unit);
}

void reportGeometryError(const QString& text) {
  emitMessageOutput(MessageLevel::Error, text);
}

void writeLengthAttributes(QXmlStreamWriter& xml, const QString& name, const LengthValue& value) {
  xml.writeAttribute(name, numberToRoundTripString(value.value));
  xml.writeAttribute(name + QStringLiteral("Unit"), EnumBase<Length>::getStorableName(value.unit));
}

void writeGeometryMaterial(QXmlStreamWriter& xml, const PelzoMaterial& material,
                           const QString& geomType, bool library_materials) {
  MaterialWriteOptions options;
  options.mode =
      library_materials ? MaterialWriteOptions::LibraryReference : MaterialWriteOptions::Inline;
  options.extraAttributes.insert(QStringLiteral("geomType"), geomType);
  // The wrapper is given a local copy because `material` is const here.
  PelzoMaterial copy = material;
  MaterialExt(copy).serialize(xml, options);
}

LengthValue readLengthAttributes(const QXmlStreamAttributes& attributes, const QString& name) {
  return LengthValue{attributes.value(name).toDouble(),
                     static_cast<LengthUnit>(EnumBase<Length>::fromStorableName(
                         attributes.value(name + QStringLiteral("Unit")).toString(), LengthMil))};
}

}  // namespace Mesh
}  // namespace Core
