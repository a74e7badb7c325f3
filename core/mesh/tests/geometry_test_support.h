#pragma once
// Checks on the stored mesh of a cross-section: orientation of the triangles and the area each
// region label covers.

#include "core/mesh/meshgeom.h"

#include <QPolygonF>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace geometry_test {

inline double signedArea(const QPointF& a, const QPointF& b, const QPointF& c) {
  return 0.5 * ((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y()));
}

inline double polygonArea(const QPolygonF& polygon) {
  double twice = 0.0;
  for (int i = 0; i < polygon.size(); ++i) {
    const QPointF& a = polygon[i];
    const QPointF& b = polygon[(i + 1) % polygon.size()];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return 0.5 * twice;
}

// Number of triangles whose corners are not counter-clockwise.
inline int clockwiseTriangles(const Core::Mesh::MeshGeom& g) {
  int bad = 0;
  for (const Core::Mesh::MeshTriangle& t : g.triangles) {
    if (!(signedArea(g.points[t.corner1], g.points[t.corner2], g.points[t.corner3]) > 0))
      ++bad;
  }
  return bad;
}

inline std::map<int, double> areaPerLabel(const Core::Mesh::MeshGeom& g) {
  std::map<int, double> area;
  for (const Core::Mesh::MeshTriangle& t : g.triangles)
    area[t.label] += signedArea(g.points[t.corner1], g.points[t.corner2], g.points[t.corner3]);
  return area;
}

// Every label's area against the expected one, relative to it.
inline void expectAreas(const Core::Mesh::MeshGeom& g, const std::map<int, double>& expected,
                        double tolerance = 1e-9) {
  const std::map<int, double> actual = areaPerLabel(g);
  EXPECT_EQ(actual.size(), expected.size());
  for (const auto& entry : expected) {
    SCOPED_TRACE(entry.first);
    ASSERT_EQ(actual.count(entry.first), 1u);
    EXPECT_NEAR(actual.at(entry.first) / entry.second, 1.0, tolerance);
  }
}

// An axis-parallel rectangle region, counter-clockwise, of a dielectric ("fr4") or metal
// ("copper") material.
inline Core::Mesh::RegionDesc rectRegion(double x0, double y0, double x1, double y1,
                                         Core::Mesh::RegionType::Type type, int priority,
                                         qint32 material_type = PelzoMaterial::Dielectric,
                                         int conductor_id = 0) {
  Core::Mesh::RegionDesc r;
  r.arbitraryPolygon << QPointF(x0, y0) << QPointF(x1, y0) << QPointF(x1, y1) << QPointF(x0, y1);
  r.regionType = type;
  r.priority = priority;
  r.material.type = material_type;
  r.material.name = material_type == PelzoMaterial::Dielectric ? "fr4" : "copper";
  r.material.color = "#808080";
  r.conductorId = conductor_id;
  return r;
}

}  // namespace geometry_test
