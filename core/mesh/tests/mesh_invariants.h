/*
 * Turns region polygons into the flat segment columns a mesher takes, and judges the flat arrays
 * it gives back. A test describes its cross-section as regions, regionsGeometry cuts and labels
 * the sides, and conformingMesh and smallestAngle then examine the finished mesh. The arrays hold
 * two values a point, seven an edge (point indices first, left and right label last) and four a
 * triangle (three corners, then the label). The helpers keep no state between calls.
 */
#pragma once
// Cross-sections built from region polygons, and the checks every finished mesh must pass.

#include "core/mesh/mesh_arrays.h"

#include <QPointF>
#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace mesh_test {

struct Region {
  // Becomes the left label of this polygon's sides, which is why the corners must run
  // counter-clockwise.
  int label;
  std::vector<QPointF> corners;  // counter-clockwise
  int around = 0;                // the region this one lies inside, 0 for none
};

// Shoelace sum over the sides, the last corner joined to the first: positive for counter-clockwise
// corners, negative for clockwise ones, 0 for an empty list.
inline double polygonArea(const std::vector<QPointF>& corners) {
  double twice = 0.0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const QPointF& a = corners[i];
    const QPointF& b = corners[(i + 1) % corners.size()];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return 0.5 * twice;
}

// Even-odd rule: each side crossed by the ray from (x, y) towards larger x flips the answer.
// Comparing both ends with y in the same way counts a corner on the ray once, and skips horizontal
// sides, so the division never meets a zero height.
inline bool insidePolygon(const std::vector<QPointF>& corners, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const QPointF& a = corners[i];
    const QPointF& b = corners[j];
    if ((a.y() > y) != (b.y() > y) && x < (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()) + a.x())
      inside = !inside;
  }
  return inside;
}

// The segments of non-overlapping regions: every polygon side is cut at the corners of the
// other regions lying on it, and a piece two regions share becomes one segment with both labels.
inline Core::Mesh::DecomposedGeometry regionsGeometry(const std::vector<Region>& regions) {
  std::vector<QPointF> all_corners;
  for (const Region& r : regions)
    all_corners.insert(all_corners.end(), r.corners.begin(), r.corners.end());
  auto same = [](const QPointF& a, const QPointF& b) {
    return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y()) < 1e-12;
  };
  struct Piece {
    QPointF from;
    QPointF to;
    int label;
    int around;
    bool used;
  };
  std::vector<Piece> pieces;
  for (const Region& r : regions) {
    for (size_t i = 0; i < r.corners.size(); ++i) {
      const QPointF a = r.corners[i];
      const QPointF b = r.corners[(i + 1) % r.corners.size()];
      std::vector<std::pair<double, QPointF>> cuts{{0.0, a}, {1.0, b}};
      const double dx = b.x() - a.x();
      const double dy = b.y() - a.y();
      const double length2 = dx * dx + dy * dy;
      for (const QPointF& c : all_corners) {
        // s is the corner's position along the side, 0 at a and 1 at b. cross is its distance from
        // the line times the side's length, so dividing by length2 makes the tolerance relative to
        // that length.
        const double s = ((c.x() - a.x()) * dx + (c.y() - a.y()) * dy) / length2;
        const double cross = (c.x() - a.x()) * dy - (c.y() - a.y()) * dx;
        if (s > 1e-12 && s < 1 - 1e-12 && std::fabs(cross) < 1e-12 * length2)
          cuts.push_back({s, c});
      }
      std::sort(cuts.begin(), cuts.end(),
                [](const auto& u, const auto& v) { return u.first < v.first; });
      // A corner that two other regions share is in the cuts twice, next to itself after sorting.
      // The test for equal ends drops the empty piece between the two.
      for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (!same(cuts[k].second, cuts[k + 1].second))
          pieces.push_back({cuts[k].second, cuts[k + 1].second, r.label, r.around, false});
      }
    }
  }
  Core::Mesh::DecomposedGeometry out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].used)
      continue;
    // A piece without a partner borders on whatever surrounds its region: label 0 outside, or the
    // enclosing region's label.
    int right = pieces[i].around;
    // Neighbouring counter-clockwise regions run along a shared side in opposite directions, so
    // the partner is the piece with swapped ends. Searching later pieces is enough, as an earlier
    // partner would have marked this one used. Two unit squares side by side give 8 pieces and 7
    // segments.
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      if (!pieces[j].used && same(pieces[j].from, pieces[i].to) &&
          same(pieces[j].to, pieces[i].from)) {
        right = pieces[j].label;
        pieces[j].used = true;
        break;
      }
    }
    out << 2.0 << pieces[i].from.x() << pieces[i].to.x() << pieces[i].from.y() << pieces[i].to.y()
        << pieces[i].label << right;
  }
  return out;
}

inline double signedArea(const QVector<double>& p, const QVector<qint32>& t, int k) {
  const qint32* c = t.constData() + 4 * k;
  return 0.5 * ((p[2 * c[1]] - p[2 * c[0]]) * (p[2 * c[2] + 1] - p[2 * c[0] + 1]) -
                (p[2 * c[2]] - p[2 * c[0]]) * (p[2 * c[1] + 1] - p[2 * c[0] + 1]));
}

// Counter-clockwise and conforming: every directed side belongs to one triangle; a side whose
// reverse no triangle holds is an edge of the edge array with the triangle on its left and label
// 0 on its right (and each edge lies in the mesh with its labels on the right sides).
inline ::testing::AssertionResult conformingMesh(const QVector<double>& points,
                                                 const QVector<double>& edges,
                                                 const QVector<qint32>& triangles) {
  const int nt = triangles.size() / 4;
  std::map<std::pair<int, int>, int> owner;
  for (int t = 0; t < nt; ++t) {
    // Written as a negation so that a NaN area fails as well as a zero or negative one.
    if (!(signedArea(points, triangles, t) > 0.0))
      return ::testing::AssertionFailure() << "triangle " << t << " is not counter-clockwise";
    for (int r = 0; r < 3; ++r) {
      const auto side = std::make_pair(triangles[4 * t + r], triangles[4 * t + (r + 1) % 3]);
      // Two counter-clockwise triangles pass along a common side in opposite directions, so a
      // repeated directed side means overlapping triangles or a third one on that side.
      if (!owner.emplace(side, t).second)
        return ::testing::AssertionFailure()
               << "side " << side.first << "-" << side.second << " belongs to two triangles";
    }
  }
  std::map<std::pair<int, int>, int> edge_of;
  for (int e = 0; e < edges.size() / 7; ++e)
    edge_of[{int(edges[7 * e]), int(edges[7 * e + 1])}] = e;
  for (const auto& [side, t] : owner) {
    const bool reverse = owner.count({side.second, side.first}) != 0;
    const auto edge = edge_of.find(side);
    const auto reverse_edge = edge_of.find({side.second, side.first});
    const int label = triangles[4 * t + 3];
    // An edge running the same way as the side has this triangle on its left; one running the
    // other way has it on its right. Hence column 5 is compared here and column 6 below.
    if (edge != edge_of.end() && int(edges[7 * edge->second + 5]) != label)
      return ::testing::AssertionFailure()
             << "edge " << edge->second << " has the wrong left label";
    if (reverse_edge != edge_of.end() && int(edges[7 * reverse_edge->second + 6]) != label)
      return ::testing::AssertionFailure()
             << "edge " << reverse_edge->second << " has the wrong right label";
    if (!reverse && edge == edge_of.end() && reverse_edge == edge_of.end())
      return ::testing::AssertionFailure()
             << "side " << side.first << "-" << side.second << " is open but on no edge";
  }
  for (const auto& [side, e] : edge_of) {
    const bool left = owner.count(side) != 0;
    const bool right = owner.count({side.second, side.first}) != 0;
    // A nonzero label demands a triangle on that side of the edge, and label 0 demands that there
    // is none.
    if (left != (edges[7 * e + 5] != 0.0) || right != (edges[7 * e + 6] != 0.0))
      return ::testing::AssertionFailure() << "edge " << e << " is not a side of its regions";
  }
  return ::testing::AssertionSuccess();
}

// The smallest interior angle of the mesh, in degrees.
inline double smallestAngle(const QVector<double>& p, const QVector<qint32>& t) {
  double smallest = 180.0;
  for (int k = 0; k < t.size() / 4; ++k) {
    for (int r = 0; r < 3; ++r) {
      const int a = t[4 * k + r];
      const int b = t[4 * k + (r + 1) % 3];
      const int c = t[4 * k + (r + 2) % 3];
      const double ux = p[2 * b] - p[2 * a], uy = p[2 * b + 1] - p[2 * a + 1];
      const double vx = p[2 * c] - p[2 * a], vy = p[2 * c + 1] - p[2 * a + 1];
      const double cosine = (ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy);
      // Rounding can push the cosine just past 1 or -1, where acos would return NaN, so it is
      // clamped first.
      smallest = std::min(smallest, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / M_PI);
    }
  }
  return smallest;
}

}  // namespace mesh_test
