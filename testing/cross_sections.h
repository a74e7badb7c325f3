#pragma once
// Hand-made cross-sections for the field-solver tests and benchmarks: boundary segments, the
// region table and the segment kinds built by the rules of the solver driver, and the mesh.
//
// Region labels follow the standard geometries: 1 air, 2 to 99 ground planes, 100 the
// dielectric, 200 and up the signal conductors. The table has one row per label from 1 to the
// largest (number, εr, tanδ, μr, σ, conductor number); the conductor number is 1, 2, … for the
// conductor labels in order, 0 for ground labels and -1 otherwise. Conductors and planes are not
// meshed: their segments border label 0, and their kinds say what they are (2 ground, 3 + k the
// surface of the (k + 1)-th conductor); an outer box is open (1) or carries no condition (0).
// Lengths are in mil.

#include "core/mesh/mesh_records.h"
#include "core/mesh/meshgeom.h"
#include "core/mesh/stripline.h"

#include <QPointF>
#include <QVector>

namespace cross_section_test {

constexpr double kMetresPerMil = 2.54e-5;

struct Material {
  double epsR = 1.0;
  double tanDelta = 0.0;
  double muR = 1.0;
  double sigma = 0.0;
};

struct CrossSection {
  QVector<Core::Mesh::MeshSegment> segments;
  QVector<double> regionTable;
  QVector<QPointF> points;
  QVector<Core::Mesh::MeshEdge> edges;
  QVector<Core::Mesh::MeshTriangle> triangles;
  double lengthFactor = kMetresPerMil;

  QVector<qint32> segmentKinds() const;
  // The stored mesh arrays, as the solvers' adaptive loops load them.
  void meshArrays(QVector<double>& points_out, QVector<double>& edges_out,
                  QVector<qint32>& triangles_out) const;
};

// The regular polygon of `sides` corners on a circle, counter-clockwise from angle 0.
QVector<QPointF> circle(double cx, double cy, double r, int sides);

// A circular coaxial line: inner conductor of radius `inner` at the origin inside a grounded
// shield of radius `outer`, the circles drawn as regular polygons of `sides` corners.
CrossSection coaxial(double inner, double outer, const Material& dielectric, int sides,
                     double maxEdge);

// Two conductors of radius `radius` at (±spacing/2, 0) inside a grounded shield of radius
// `shield`.
CrossSection shieldedPair(double radius, double spacing, double shield, const Material& dielectric,
                          int sides, double maxEdge);

// A strip w × t centred between ground planes b apart, in a dielectric `planeWidth` wide whose
// side walls carry no condition. The origin lies at the strip's centre.
CrossSection stripline(double w, double t, double b, double planeWidth, const Material& dielectric,
                       double maxEdge);

// A strip w × t on a substrate of height h over a ground plane, in an air box reaching `box`
// above the ground and beside the strip's centre, open or grounded. The origin lies on the
// ground plane below the strip.
CrossSection microstrip(double w, double t, double h, double box, const Material& substrate,
                        double maxEdge, bool groundedBox = false);

// Two 5 x 1.4 mil rectangular traces 15 mil apart, centred between 1 mil planes (d = 20 mil,
// PW = dl + 2d = 55 mil), h1 = h2 = 10 mil, with default materials, solverKind 0 and no mesh.
Core::Mesh::Stripline striplinePair();

// A single 5 mil stripline (t = 1.4 mil, h1 = h2 = 10 mil, plane width 55 mil, 1 mil planes) in
// εr = 3.5 with copper trace and planes, remeshed for `solverKind` (2 meshes the metal with skin
// layers for 10 GHz, 0 leaves it bare).
Core::Mesh::Stripline copperStripline(int solverKind);

// A stored geometry (remeshed) as the solvers take it: its region table by the label rules above,
// with the geometry's materials at `frequency` (1 air, 2 to 99 the plane material, 100 and 101
// the dielectric, 200 and up the conductor material), and its length factor to metres.
CrossSection fromGeometry(const Core::Mesh::MeshGeom& geometry, double frequency);

}  // namespace cross_section_test
