/*
 * Builds cross-sections as directed boundary segments that carry a region label on either side and
 * a boundary kind, then adds the region table and the mesh. The hand-made shapes list their
 * segments first, fill the table for their number of conductors and mesh last. Two more functions
 * set up parametric striplines, of which only the copper one is remeshed here. The last function
 * turns an already meshed geometry into the same structure, copying its mesh and evaluating its
 * materials at one frequency.
 */
#include "testing/cross_sections.h"

#include <algorithm>
#include <cmath>

namespace cross_section_test {

using Core::Mesh::MeshSegment;

namespace {

constexpr int kAirLabel = 1;
constexpr int kDielectricLabel = 100;
constexpr int kFirstConductorLabel = 200;

// Values follow the field order εr, tanδ, μr, σ, so metal differs from air only in its
// conductivity.
const Material kAir{1.0, 0.0, 1.0, 0.0};
const Material kMetal{1.0, 0.0, 1.0, 5.8e7};

// Left and right are as seen when going from `from` to `to`, so swapping the end points without
// swapping the labels puts the regions on the wrong sides.
void addSegment(CrossSection& cs, QPointF from, QPointF to, int left, int right, int kind) {
  MeshSegment s;
  s.x1 = from.x();
  s.y1 = from.y();
  s.x2 = to.x();
  s.y2 = to.y();
  s.leftRegion = left;
  s.rightRegion = right;
  s.kind = kind;
  cs.segments.append(s);
}

// A closed counter-clockwise polygon through the corners.
void addPolygon(CrossSection& cs, const QVector<QPointF>& corners, int left, int right, int kind) {
  // The modulo closes the outline: with 4 corners, i = 3 joins corner 3 to corner 0.
  // Counter-clockwise corners keep the inside on the left, so `left` labels the inside and `right`
  // the outside.
  for (int i = 0; i < corners.size(); ++i)
    addSegment(cs, corners[i], corners[(i + 1) % corners.size()], left, right, kind);
}

// The corners run counter-clockwise only if x0 < x1 and y0 < y1, which addPolygon needs for its
// inside to be on the left.
QVector<QPointF> rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Rows 1 to the largest label, each by the label's role.
void fillRegionTable(CrossSection& cs, const Material& dielectric, int conductors) {
  // With 2 conductors the largest label is 201, giving 201 rows of 6 values. Labels that no
  // segment uses get rows too, so the row for a label starts at 6 * (label - 1).
  const int largest = kFirstConductorLabel + conductors - 1;
  cs.regionTable.clear();
  for (int label = 1; label <= largest; ++label) {
    const Material& m = label == kAirLabel             ? kAir
                        : label < kDielectricLabel     ? kMetal
                        : label < kFirstConductorLabel ? dielectric
                                                       : kMetal;
    // Label 200 becomes conductor 1 and 201 conductor 2, which matches surface kinds 3 and 4 (kind
    // - 2). The count passed in must therefore agree with the highest kind among the segments.
    const double conductor = label < kAirLabel + 1          ? -1.0
                             : label < kDielectricLabel     ? 0.0
                             : label < kFirstConductorLabel ? -1.0
                                                            : label - kFirstConductorLabel + 1;
    cs.regionTable << label << m.epsR << m.tanDelta << m.muR << m.sigma << conductor;
  }
}

void mesh(CrossSection& cs, double maxEdge) {
  Core::Mesh::meshSegments(cs.segments, maxEdge, cs.points, cs.edges, cs.triangles);
}

}  // namespace

// The corners lie on the circle, so the polygon is slightly smaller than it: with 4 sides the area
// is 2r² against πr². More sides bring the shape closer to the round one.
QVector<QPointF> circle(double cx, double cy, double r, int sides) {
  QVector<QPointF> corners;
  for (int i = 0; i < sides; ++i) {
    const double a = 2.0 * M_PI * i / sides;
    corners.append({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return corners;
}

QVector<qint32> CrossSection::segmentKinds() const {
  QVector<qint32> kinds;
  for (const MeshSegment& s : segments) kinds.append(s.kind);
  return kinds;
}

void CrossSection::meshArrays(QVector<double>& points_out, QVector<double>& edges_out,
                              QVector<qint32>& triangles_out) const {
  Core::Mesh::loadMeshArrays(points_out, edges_out, triangles_out, points, edges, triangles);
}

CrossSection coaxial(double inner, double outer, const Material& dielectric, int sides,
                     double maxEdge) {
  CrossSection cs;
  // The conductor's inside is label 0 and stays unmeshed; the shield below has the dielectric on
  // its inside instead, so the mesh fills only the ring between the two.
  addPolygon(cs, circle(0, 0, inner, sides), 0, kDielectricLabel, 3);
  addPolygon(cs, circle(0, 0, outer, sides), kDielectricLabel, 0, 2);
  fillRegionTable(cs, dielectric, 1);
  mesh(cs, maxEdge);
  return cs;
}

CrossSection shieldedPair(double radius, double spacing, double shield, const Material& dielectric,
                          int sides, double maxEdge) {
  CrossSection cs;
  // The outlines must not touch, which takes spacing > 2 * radius and a shield that clears spacing
  // / 2 + radius. The conductor at negative x is number 1.
  addPolygon(cs, circle(-spacing / 2, 0, radius, sides), 0, kDielectricLabel, 3);
  addPolygon(cs, circle(spacing / 2, 0, radius, sides), 0, kDielectricLabel, 4);
  // The larger circle gets twice the corners to keep its sides short; 16 per conductor gives 32
  // here.
  addPolygon(cs, circle(0, 0, shield, 2 * sides), kDielectricLabel, 0, 2);
  fillRegionTable(cs, dielectric, 2);
  mesh(cs, maxEdge);
  return cs;
}

CrossSection stripline(double w, double t, double b, double planeWidth, const Material& dielectric,
                       double maxEdge) {
  CrossSection cs;
  const double x = planeWidth / 2;
  const double y = b / 2;
  // The outer box runs counter-clockwise from the lower left, with the dielectric on its left
  // throughout. Only the bottom and top are ground.
  addSegment(cs, {-x, -y}, {x, -y}, kDielectricLabel, 0, 2);
  addSegment(cs, {x, -y}, {x, y}, kDielectricLabel, 0, 0);
  addSegment(cs, {x, y}, {-x, y}, kDielectricLabel, 0, 2);
  addSegment(cs, {-x, y}, {-x, -y}, kDielectricLabel, 0, 0);
  addPolygon(cs, rectangle(-w / 2, -t / 2, w / 2, t / 2), 0, kDielectricLabel, 3);
  fillRegionTable(cs, dielectric, 1);
  mesh(cs, maxEdge);
  return cs;
}

CrossSection microstrip(double w, double t, double h, double box, const Material& substrate,
                        double maxEdge, bool groundedBox) {
  CrossSection cs;
  const double x = box;
  const int wall = groundedBox ? 2 : 1;
  // The box is 2 * box wide and runs counter-clockwise. Each side wall is split at height h
  // because the region inside it changes there from substrate to air.
  addSegment(cs, {-x, 0}, {x, 0}, kDielectricLabel, 0, 2);
  addSegment(cs, {x, 0}, {x, h}, kDielectricLabel, 0, wall);
  addSegment(cs, {x, h}, {x, box}, kAirLabel, 0, wall);
  addSegment(cs, {x, box}, {-x, box}, kAirLabel, 0, wall);
  addSegment(cs, {-x, box}, {-x, h}, kAirLabel, 0, wall);
  addSegment(cs, {-x, h}, {-x, 0}, kDielectricLabel, 0, wall);
  // The substrate surface runs towards positive x, so air above is on the left and substrate below
  // on the right. It stops at the strip's edges, where the strip's own underside takes over.
  addSegment(cs, {-x, h}, {-w / 2, h}, kAirLabel, kDielectricLabel, 0);
  addSegment(cs, {w / 2, h}, {x, h}, kAirLabel, kDielectricLabel, 0);
  // The underside borders the substrate while the other three sides border air, so addPolygon with
  // its single outside label cannot draw this strip.
  addSegment(cs, {-w / 2, h}, {w / 2, h}, 0, kDielectricLabel, 3);
  addSegment(cs, {w / 2, h}, {w / 2, h + t}, 0, kAirLabel, 3);
  addSegment(cs, {w / 2, h + t}, {-w / 2, h + t}, 0, kAirLabel, 3);
  addSegment(cs, {-w / 2, h + t}, {-w / 2, h}, 0, kAirLabel, 3);
  fillRegionTable(cs, substrate, 1);
  mesh(cs, maxEdge);
  return cs;
}

Core::Mesh::Stripline striplinePair() {
  const auto mil = [](double v) { return LengthValue{v, LengthMil}; };
  Core::Mesh::Stripline s;
  s.n = 2;
  s.w = mil(5);
  s.t = mil(1.4);
  s.h1 = mil(10);
  s.h2 = mil(10);
  s.d = mil(20);
  s.dl = mil(15);
  s.PW = mil(55);
  s.planeThickness = mil(1);
  s.teta = 90;
  s.solverKind = 0;
  return s;
}

Core::Mesh::Stripline copperStripline(int solverKind) {
  Core::Mesh::Stripline s;
  s.n = 1;
  s.w = {5.0, LengthMil};
  s.t = {1.4, LengthMil};
  s.h1 = {10.0, LengthMil};
  s.h2 = {10.0, LengthMil};
  s.d = {25.0, LengthMil};
  s.dl = {15.0, LengthMil};
  s.PW = {55.0, LengthMil};
  s.planeThickness = {1.0, LengthMil};
  s.thickPlanes = true;
  s.teta = 90;
  s.solverKind = solverKind;
  PelzoMaterial copper;
  copper.name = "copper";
  copper.type = PelzoMaterial::Metal;
  copper.sigma = kMetal.sigma;
  s.conductorMaterial = copper;
  s.planeMaterial = copper;
  s.dielectricMaterial.epsilon.value = 3.5;
  s.skinDepthFrequency = 1e10;
  // Remeshing comes last so that the mesh reflects all the settings above.
  s.remesh();
  return s;
}

CrossSection fromGeometry(const Core::Mesh::MeshGeom& geometry, double frequency) {
  CrossSection cs;
  cs.segments = geometry.segments;
  cs.points = geometry.points;
  cs.edges = geometry.edges;
  cs.triangles = geometry.triangles;
  // The length of one geometry unit in metres; for mil this is 2.54e-5, the default of the
  // hand-made shapes.
  cs.lengthFactor = LengthValue{1.0, geometry.resultsLengthUnit}.valueIn(LengthM);
  int conductors = 0;
  // Kinds 0 to 2 give zero or less and leave the count alone; a highest kind of 4 gives 2
  // conductors.
  for (const MeshSegment& s : cs.segments) conductors = std::max(conductors, s.kind - 2);
  auto material = [](const PelzoMaterial& m, double f) {
    const PelzoMaterialParameters p = m.getParameters(f);
    return Material{p.relativePermittivity, p.lossTangent, p.relativePermeability, p.conductivity};
  };
  const Material air = material(geometry.airMaterial, frequency);
  const Material plane = material(geometry.planeMaterial, frequency);
  const Material dielectric = material(geometry.dielectricMaterial, frequency);
  const Material metal = material(geometry.conductorMaterial, frequency);
  // At least one conductor row is written, so the table reaches label 200 even when no segment has
  // a conductor kind.
  for (int label = 1; label < kFirstConductorLabel + std::max(conductors, 1); ++label) {
    const Material& m = label == kAirLabel             ? air
                        : label < kDielectricLabel     ? plane
                        : label < kFirstConductorLabel ? dielectric
                                                       : metal;
    const double conductor = label == kAirLabel             ? -1.0
                             : label < kDielectricLabel     ? 0.0
                             : label < kFirstConductorLabel ? -1.0
                                                            : label - kFirstConductorLabel + 1;
    cs.regionTable << label << m.epsR << m.tanDelta << m.muR << m.sigma << conductor;
  }
  return cs;
}

}  // namespace cross_section_test
