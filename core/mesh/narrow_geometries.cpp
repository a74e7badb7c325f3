#include "core/mesh/narrow_geometries.h"

#include "core/mesh/point_pairs_p.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

// The boundary sides of one triangle and the corners named after its distinguished side.
struct TriangleSides {
  int count = 0;  // boundary sides, 0 to 3
  int side = 0;   // P: the lone boundary side, or the only interior side of a corner triangle
  qint32 m = 0;
  qint32 l = 0;
  qint32 k = 0;
};

class BoundarySides {
 public:
  explicit BoundarySides(const QVector<double>& edges) {
    const int count = edgeCount(edges);
    keys_.reserve(size_t(count) * 2);
    for (int e = 0; e < count; ++e) {
      keys_.insert(pointPairKey(qint32(edges[kEdgeRows * e + EdgeStart]),
                                qint32(edges[kEdgeRows * e + EdgeEnd])));
    }
  }

  TriangleSides classify(const qint32* corners) const {
    TriangleSides out;
    int sum = 0;
    // Side k joins the corners of rows k and k + 1 (mod 3): side 1 is r1-r2, 2 is r2-r0, 3 r0-r1.
    for (int side = 1; side <= 3; ++side) {
      if (keys_.count(pointPairKey(corners[side % 3], corners[(side + 1) % 3])) != 0) {
        ++out.count;
        sum += side;
      }
    }
    if (out.count == 1)
      out.side = sum;
    else if (out.count == 2)
      out.side = 6 - sum;
    if (out.side != 0) {
      out.m = corners[out.side - 1];
      out.l = corners[out.side % 3];
      out.k = corners[(out.side + 1) % 3];
    }
    return out;
  }

 private:
  // Only looked up, never walked: its order cannot reach a result.
  std::unordered_set<quint64> keys_;
};

struct Vector {
  double x;
  double y;
};

Vector difference(const QVector<double>& points, qint32 from, qint32 to) {
  return {points[2 * to] - points[2 * from], points[2 * to + 1] - points[2 * from + 1]};
}

double dot(Vector a, Vector b) {
  return a.x * b.x + a.y * b.y;
}

// pi minus the angle between the two sides; rounding can push the cosine just past +-1, and a
// side of zero length has no direction (taken as straight on).
double outerAngle(Vector a, Vector b) {
  double c = dot(a, b) / (std::hypot(a.x, a.y) * std::hypot(b.x, b.y));
  if (std::isnan(c))
    c = 1.0;
  return std::acos(std::clamp(c, -1.0, 1.0));
}

void angleMode(const QVector<double>& points, const BoundarySides& boundary,
               const QVector<qint32>& triangles, QVector<double>& out) {
  const int nt = triangleCount(triangles);
  out.fill(0.0, 2 * nt);
  for (int t = 0; t < nt; ++t) {
    const TriangleSides s = boundary.classify(triangles.constData() + kTriangleRows * t);
    if (s.count != 1 && s.count != 2)
      continue;
    const Vector lk = difference(points, s.l, s.k);
    const Vector km = difference(points, s.k, s.m);
    const Vector ml = difference(points, s.m, s.l);
    if (s.count == 1) {
      out[2 * t] = outerAngle(ml, km);
    } else {
      out[2 * t] = outerAngle(lk, km);
      out[2 * t + 1] = outerAngle(ml, lk);
    }
  }
}

void sizeMode(const QVector<double>& points, const BoundarySides& boundary,
              const QVector<qint32>& triangles, QVector<double>& out, double max_edge,
              double shortest_segment, double growth_rate) {
  const int np = pointCount(points);
  const int nt = triangleCount(triangles);
  std::vector<TriangleSides> sides(static_cast<size_t>(nt));
  bool any_one_side = false;
  for (int t = 0; t < nt; ++t) {
    sides[size_t(t)] = boundary.classify(triangles.constData() + kTriangleRows * t);
    any_one_side = any_one_side || sides[size_t(t)].count == 1;
  }

  // The span across the region from a boundary side to the opposite apex, where the apex lies
  // over the side itself.
  QVector<double> h(np, max_edge);
  for (int t = 0; t < nt; ++t) {
    const TriangleSides& s = sides[size_t(t)];
    if (s.count != 1)
      continue;
    const Vector lk = difference(points, s.l, s.k);
    const Vector km = difference(points, s.k, s.m);
    const Vector ml = difference(points, s.m, s.l);
    if (dot(km, lk) > 0.0 || dot(lk, ml) > 0.0)
      continue;
    const double span = std::fabs(km.x * ml.y - km.y * ml.x) / std::hypot(lk.x, lk.y);
    h[s.m] = std::min(h[s.m], span);
  }
  if (any_one_side && shortest_segment > max_edge &&
      std::none_of(h.cbegin(), h.cend(), [&](double v) { return v < max_edge; })) {
    out = h;
    return;
  }

  // Sides of corner triangles shorter than the maximum size carry no grading between their ends:
  // the corner's two boundary sides already fix the sizes there.
  std::vector<quint64> dropped;
  for (int t = 0; t < nt; ++t) {
    const TriangleSides& s = sides[size_t(t)];
    if (s.count != 2)
      continue;
    const Vector lk = difference(points, s.l, s.k);
    if (std::hypot(lk.x, lk.y) < max_edge)
      dropped.push_back(pointPairKey(s.l, s.k));
  }
  std::sort(dropped.begin(), dropped.end());

  // The neighbour pairs, each once, by ascending key.
  std::vector<quint64> pairs;
  pairs.reserve(size_t(3 * nt));
  for (int t = 0; t < nt; ++t) {
    const qint32* c = triangles.constData() + kTriangleRows * t;
    for (int r = 0; r < 3; ++r) pairs.push_back(pointPairKey(c[r], c[(r + 1) % 3]));
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  struct Neighbours {
    qint32 i;
    qint32 j;
    double length;
  };
  std::vector<Neighbours> graph;
  graph.reserve(pairs.size());
  for (const quint64 key : pairs) {
    if (std::binary_search(dropped.begin(), dropped.end(), key))
      continue;
    const qint32 i = pairSmaller(key);
    const qint32 j = pairLarger(key);
    const Vector d = difference(points, i, j);
    graph.push_back({i, j, std::hypot(d.x, d.y)});
  }

  // The box corners 0 to 3 keep their size.
  for (const Neighbours& n : graph) {
    for (const qint32 p : {n.i, n.j}) {
      if (p >= 4)
        h[p] = std::min({h[p], max_edge, n.length});
    }
  }
  if (std::all_of(h.cbegin(), h.cend(), [&](double v) { return v == max_edge; })) {
    out = h;
    return;
  }

  // Grading: each pass bounds a point by its neighbours' sizes before the pass, until nothing
  // changes; sizes only fall, so the passes end.
  const double slope = growth_rate - 1.0;
  QVector<double> before;
  for (;;) {
    before = h;
    for (const Neighbours& n : graph) {
      if (n.j >= 4)
        h[n.j] = std::min(h[n.j], before[n.i] + slope * n.length);
      if (n.i >= 4)
        h[n.i] = std::min(h[n.i], before[n.j] + slope * n.length);
    }
    if (h == before)
      break;
  }
  out = h;
}

}  // namespace

void checkNarrowGeometries(const QVector<double>& points, const QVector<double>& edges,
                           const QVector<qint32>& triangles, QVector<double>& out,
                           const double* max_edge, const double* shortest_segment,
                           const double* growth_rate) {
  const BoundarySides boundary(edges);
  if (max_edge == nullptr || shortest_segment == nullptr || growth_rate == nullptr) {
    angleMode(points, boundary, triangles, out);
    return;
  }
  sizeMode(points, boundary, triangles, out, *max_edge, *shortest_segment, *growth_rate);
}

}  // namespace Mesh
}  // namespace Core
