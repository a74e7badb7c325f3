/*
 * Drops unused points from a mesh, evens out the rest and measures triangle shape. Smoothing works
 * in whole passes and judges each by the mean of triangleQuality, which builds on
 * triangleAreasAndSides. Those measures use unsigned areas, so a separate signed test looks for
 * triangles that were turned over. Dropping points changes point numbers, so any numbers a caller
 * holds outside the three arrays go stale.
 */
#include "core/mesh/mesh_smoothing.h"

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

constexpr int kMaximumPasses = 20;
constexpr double kLeastGain = 0.0001;

// `quality` is sized first because triangleQuality fills only the elements it finds. Without
// triangles the mean is 0.
double meanQuality(const QVector<double>& points, const QVector<qint32>& triangles) {
  const int nt = triangleCount(triangles);
  QVector<double> quality(nt);
  triangleQuality(points, triangles, quality);
  double mean = 0.0;
  for (const double q : quality) mean += q / nt;
  return mean;
}

bool anyFolded(const QVector<double>& points, const QVector<qint32>& triangles) {
  const int nt = triangleCount(triangles);
  for (int t = 0; t < nt; ++t) {
    const qint32* c = triangles.constData() + kTriangleRows * t;
    const double ax = points[2 * c[0]], ay = points[2 * c[0] + 1];
    const double bx = points[2 * c[1]], by = points[2 * c[1] + 1];
    const double cx = points[2 * c[2]], cy = points[2 * c[2] + 1];
    // This is twice the signed area: (0,0), (1,0), (0,1) gives 1, and with the last two corners
    // swapped -1. The negated comparison makes zero and NaN count as folded too.
    if (!((bx - ax) * (cy - ay) - (cx - ax) * (by - ay) > 0.0))
      return true;
  }
  return false;
}

}  // namespace

void compactMeshPoints(QVector<double>& points, QVector<double>& edges,
                       QVector<qint32>& triangles) {
  const int np = pointCount(points);
  QVector<qint32> used(np, 0);
  const int nt = triangleCount(triangles);
  for (int t = 0; t < nt; ++t) {
    for (int r = 0; r < 3; ++r) used[triangles[kTriangleRows * t + r]] = 1;
  }
  // New number of every kept point: the count of kept points up to it, less one.
  QVector<qint32> renumber(np);
  QVector<double> kept;
  kept.reserve(points.size());
  qint32 count = 0;
  for (int i = 0; i < np; ++i) {
    count += used[i];
    // With used = 1, 0, 1, 1 the new numbers are 0, 0, 1, 2. A dropped point thus shares the
    // number of the kept point before it, or gets -1 if there is none, so edges must name only
    // points that some triangle uses.
    renumber[i] = count - 1;
    if (used[i] != 0)
      kept << points[2 * i] << points[2 * i + 1];
  }
  points = kept;
  const int ne = edgeCount(edges);
  for (int e = 0; e < ne; ++e) {
    double* column = edges.data() + kEdgeRows * e;
    column[EdgeStart] = renumber[int(column[EdgeStart])];
    column[EdgeEnd] = renumber[int(column[EdgeEnd])];
  }
  for (int t = 0; t < nt; ++t) {
    for (int r = 0; r < 3; ++r) {
      qint32& corner = triangles[kTriangleRows * t + r];
      corner = renumber[corner];
    }
  }
}

void smoothMeshNodes(QVector<double>& points, const QVector<double>& edges,
                     const QVector<qint32>& triangles) {
  const int np = pointCount(points);
  const int nt = triangleCount(triangles);
  if (nt == 0)
    return;
  QVector<char> fixed(np, 0);
  const int ne = edgeCount(edges);
  for (int e = 0; e < ne; ++e) {
    for (const int row : {int(EdgeStart), int(EdgeEnd)}) {
      const int p = int(edges[kEdgeRows * e + row]);
      if (p >= 0 && p < np)
        fixed[p] = 1;
    }
  }
  QVector<qint32> movable;
  for (int i = 0; i < np; ++i) {
    if (fixed[i] == 0)
      movable << i;
  }

  double q0 = meanQuality(points, triangles);
  QVector<double> count(np);
  QVector<double> sum_x(np);
  QVector<double> sum_y(np);
  for (int pass = 1;; ++pass) {
    // Each directed side r0->r1, r1->r2, r2->r0 adds its start point to its end point's sums:
    // in a mesh of one orientation, every neighbour once.
    count.fill(0.0);
    sum_x.fill(0.0);
    sum_y.fill(0.0);
    for (int t = 0; t < nt; ++t) {
      const qint32* c = triangles.constData() + kTriangleRows * t;
      for (int r = 0; r < 3; ++r) {
        const qint32 from = c[r];
        const qint32 to = c[(r + 1) % 3];
        count[to] += 1.0;
        sum_x[to] += points[2 * from];
        sum_y[to] += points[2 * from + 1];
      }
    }
    const QVector<double> saved = points;
    // The sums hold the positions from before the pass, so the order of the moves does not matter.
    // A point in no triangle has count 0 and stays where it is.
    for (const qint32 j : movable) {
      if (count[j] == 0.0)
        continue;
      points[2 * j] = sum_x[j] / count[j];
      points[2 * j + 1] = sum_y[j] / count[j];
    }
    const double q1 = meanQuality(points, triangles);
    // The quality ignores orientation, so a fold can pass for a gain; the solvers' signed areas
    // cannot take it.
    if (q0 > q1 || anyFolded(points, triangles)) {
      points = saved;
      return;
    }
    // Going from 0.8 to 0.80005 gains less than 0.0001, so the moved points stay and the work
    // ends. The second test makes pass 20 the last, as the loop has no end condition of its own.
    if (q0 + kLeastGain > q1 || pass + 1 > kMaximumPasses)
      return;
    q0 = q1;
  }
}

void triangleAreasAndSides(const QVector<double>& points, const QVector<qint32>& triangles,
                           QVector<double>& area, QVector<double>& a2, QVector<double>& b2,
                           QVector<double>& c2) {
  const int nt = triangleCount(triangles);
  area.resize(nt);
  a2.resize(nt);
  b2.resize(nt);
  c2.resize(nt);
  for (int t = 0; t < nt; ++t) {
    const qint32* r = triangles.constData() + kTriangleRows * t;
    const double x0 = points[2 * r[0]], y0 = points[2 * r[0] + 1];
    const double x1 = points[2 * r[1]], y1 = points[2 * r[1] + 1];
    const double x2 = points[2 * r[2]], y2 = points[2 * r[2] + 1];
    const double ax = x2 - x1, ay = y2 - y1;
    const double bx = x0 - x2, by = y0 - y2;
    const double cx = x1 - x0, cy = y1 - y0;
    // Side a lies opposite corner 0, b opposite corner 1 and c opposite corner 2. Corners (0,0),
    // (1,0), (0,1) give area 0.5, a2 = 2, b2 = 1 and c2 = 1.
    area[t] = 0.5 * std::fabs(ay * bx - by * ax);
    a2[t] = ax * ax + ay * ay;
    b2[t] = bx * bx + by * by;
    c2[t] = cx * cx + cy * cy;
  }
}

void triangleQuality(const QVector<double>& points, const QVector<qint32>& triangles,
                     QVector<double>& quality) {
  QVector<double> area;
  QVector<double> a2;
  QVector<double> b2;
  QVector<double> c2;
  triangleAreasAndSides(points, triangles, area, a2, b2, c2);
  const int n = std::min(quality.size(), area.size());
  for (int t = 0; t < n; ++t) {
    const double sides = a2[t] + b2[t] + c2[t];
    // A right triangle with area 0.5 and squared sides 2, 1, 1 gives 4 * 1.732 * 0.5 / 4, about
    // 0.866. If all three corners coincide, `sides` is 0 and the test avoids 0 / 0.
    quality[t] = sides > 0.0 ? 4.0 * std::sqrt(3.0) * area[t] / sides : 0.0;
  }
}

}  // namespace Mesh
}  // namespace Core
