/*
 * Splits boundary edges that the triangulation lacks until they appear as triangle sides, or
 * throws after a fixed number of rounds. recoverBoundaryEdges takes the missing edges from
 * findMissingBoundaryEdges, splits them, evaluates the split parameters on the geometry's
 * segments, hands the points to the Delaunay insertion and compares again.
 * boundaryCrossingParameters supplies the split places once plain halving has not been enough.
 * Edges are split before their points are inserted, so the point numbers written into them predict
 * where the insertion will put each point.
 */
#include "core/mesh/boundary_recovery.h"

#include "core/mesh/boundary_evaluation.h"
#include "core/mesh/boundary_recovery_p.h"
#include "core/mesh/delaunay_insertion.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

// Splits edge column `edge` at the new points `first_point`, `first_point` + 1, ... with the
// ascending parameters: the column keeps the first piece, the others are appended.
void splitEdge(QVector<double>& edges, int edge, const QVector<double>& parameters,
               int first_point) {
  // An edge for which no crossing was found stays whole.
  if (parameters.isEmpty())
    return;
  // The old end values are copied out first: the column is overwritten below, and appending may
  // reallocate the vector and leave `column` dangling.
  double* column = edges.data() + kEdgeRows * edge;
  const double end_point = column[EdgeEnd];
  const double end_parameter = column[EdgeEndParameter];
  const double segment = column[EdgeSegment];
  const double left = column[EdgeLeftLabel];
  const double right = column[EdgeRightLabel];
  column[EdgeEnd] = first_point;
  column[EdgeEndParameter] = parameters.front();
  // Edge 2-7 over 0 to 1, split at {0.25, 0.5} from point 10, becomes 2-10 (0 to 0.25) in place,
  // followed by 10-11 (0.25 to 0.5) and 11-7 (0.5 to 1) at the end.
  for (int i = 0; i < parameters.size(); ++i) {
    const bool last = i + 1 == parameters.size();
    edges << double(first_point + i) << (last ? end_point : double(first_point + i + 1))
          << parameters[i] << (last ? end_parameter : parameters[i + 1]) << segment << left
          << right;
  }
}

}  // namespace

void findMissingBoundaryEdges(const QVector<double>& edges, const QVector<qint32>& triangles,
                              int /*point_count*/, QVector<qint32>& starts, QVector<qint32>& ends,
                              QVector<qint32>& edge_numbers) {
  // Every triangle side, undirected, sorted for look-up.
  std::vector<std::pair<qint32, qint32>> sides;
  sides.reserve(size_t(3 * triangleCount(triangles)));
  for (int t = 0; t < triangleCount(triangles); ++t) {
    const qint32* c = triangles.constData() + kTriangleRows * t;
    for (int i = 0; i < 3; ++i) {
      const qint32 a = c[i];
      const qint32 b = c[(i + 1) % 3];
      // Smaller number first, so 4-9 and 9-4 are the same side. A side shared by two triangles is
      // stored twice, which does not disturb the binary search.
      sides.push_back({std::min(a, b), std::max(a, b)});
    }
  }
  std::sort(sides.begin(), sides.end());
  std::vector<std::tuple<qint32, qint32, qint32>> missing;
  for (int e = 0; e < edgeCount(edges); ++e) {
    const qint32 a = qint32(std::trunc(edges[kEdgeRows * e + EdgeStart]));
    const qint32 b = qint32(std::trunc(edges[kEdgeRows * e + EdgeEnd]));
    if (!std::binary_search(sides.begin(), sides.end(),
                            std::make_pair(std::min(a, b), std::max(a, b)))) {
      // The edge's own direction is kept here; only the look-up ignores it.
      missing.emplace_back(a, b, e);
    }
  }
  std::sort(missing.begin(), missing.end());
  for (const auto& [a, b, e] : missing) {
    // The results are appended, so a caller that reuses the vectors has to empty them first, as
    // `check` does below.
    starts << a;
    ends << b;
    edge_numbers << e;
  }
}

QVector<double> boundaryCrossingParameters(const QVector<double>& points,
                                           const QVector<double>& edges, int edge,
                                           const QVector<qint32>& triangles, double tolerance,
                                           double area_tolerance) {
  const double* column = edges.constData() + kEdgeRows * edge;
  const int a = int(column[EdgeStart]);
  const int b = int(column[EdgeEnd]);
  const double ax = points[2 * a];
  const double ay = points[2 * a + 1];
  const double bx = points[2 * b];
  const double by = points[2 * b + 1];
  const double dx = bx - ax;
  const double dy = by - ay;
  // True when v lies more than the tolerance away from both ends of the range. A side that merely
  // touches an end of the edge therefore gives no crossing, and no split at a point that already
  // exists.
  auto strictlyInside = [tolerance](double v, double p, double q) {
    return tolerance < v - std::min(p, q) && v - std::max(p, q) < -tolerance;
  };
  struct Crossing {
    double x;
    double y;
  };
  std::vector<Crossing> crossings;
  const int count = triangleCount(triangles);
  // All sides from the first corner, then from the second, then from the third.
  for (int corner = 0; corner < 3; ++corner) {
    for (int t = 0; t < count; ++t) {
      const qint32* c = triangles.constData() + kTriangleRows * t;
      const double sx = points[2 * c[corner]];
      const double sy = points[2 * c[corner] + 1];
      const double ex = points[2 * c[(corner + 1) % 3]];
      const double ey = points[2 * c[(corner + 1) % 3] + 1];
      const double fx = ex - sx;
      const double fy = ey - sy;
      // Cramer's rule for the two lines. Edge (0, 0)-(4, 0) and side (1, -1)-(1, 1) give det = 4 *
      // 2 - 0 = 8, c_a = 0 and c_s = 2, hence x = 2 * 4 / 8 = 1 and y = 0.
      const double det = dx * fy - fx * dy;
      if (std::fabs(det) <= area_tolerance)
        continue;
      const double c_a = dy * ax - dx * ay;
      const double c_s = sx * fy - sy * fx;
      const double x = (c_s * dx - c_a * fx) / det;
      const double y = (c_s * dy - c_a * fy) / det;
      // One coordinate is enough, because a horizontal or vertical line has no extent in the other
      // and could never pass both tests.
      const bool on_edge = strictlyInside(x, ax, bx) || strictlyInside(y, ay, by);
      const bool on_side = strictlyInside(y, sy, ey) || strictlyInside(x, sx, ex);
      if (on_edge && on_side)
        crossings.push_back({x, y});
    }
  }
  // By x, equal x by position; runs of x within the tolerance by y among themselves.
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
  for (size_t i = 0; i < crossings.size();) {
    // A run grows by neighbour distance: with tolerance 0.1 the x values 1, 1.08 and 1.16 form one
    // run, although its ends are 0.16 apart.
    size_t j = i + 1;
    while (j < crossings.size() && crossings[j].x - crossings[j - 1].x <= tolerance) ++j;
    // Along a vertical edge x differs by rounding alone. Ordering the run by y puts equal points
    // side by side, which the neighbour comparison below needs.
    std::stable_sort(crossings.begin() + long(i), crossings.begin() + long(j),
                     [](const Crossing& p, const Crossing& q) { return p.y < q.y; });
    i = j;
  }
  std::vector<Crossing> kept;
  for (size_t i = 0; i < crossings.size(); ++i) {
    // A side between two triangles is met once from each, so its crossing normally turns up twice;
    // the last of a group of equal neighbours is kept.
    const bool same_as_next = i + 1 < crossings.size() &&
                              std::fabs(crossings[i + 1].x - crossings[i].x) <= tolerance &&
                              std::fabs(crossings[i + 1].y - crossings[i].y) <= tolerance;
    if (!same_as_next)
      kept.push_back(crossings[i]);
  }
  const double s0 = column[EdgeStartParameter];
  const double s1 = column[EdgeEndParameter];
  const double length2 = dx * dx + dy * dy;
  QVector<double> parameters;
  for (const Crossing& p : kept) {
    const double d2 = (p.x - ax) * (p.x - ax) + (p.y - ay) * (p.y - ay);
    // The share of the edge's length, mapped to its parameter range: (1, 0) on the edge (0, 0)-(4,
    // 0) with range 0.5 to 1 gives 0.5 + 0.5 * 0.25 = 0.625. This relies on the parameter being
    // linear along a straight segment.
    parameters << s0 + (s1 - s0) * std::sqrt(d2 / length2);
  }
  // The crossings are ordered by x, which is descending in the parameter for an edge running
  // towards -x; splitEdge needs ascending values.
  std::sort(parameters.begin(), parameters.end());
  return parameters;
}

void recoverBoundaryEdges(const DecomposedGeometry& geometry, QVector<double>& points,
                          QVector<double>& edges, QVector<qint32>& triangles,
                          QVector<double>& circles, QVector<double>& size_field,
                          double point_tolerance, double area_tolerance, double max_edge,
                          double growth_rate) {
  QVector<qint32> starts;
  QVector<qint32> ends;
  QVector<qint32> missing;
  // Rebuilds `missing` from the current arrays. Each pass works through the list left by the last
  // check, so pieces appended during a pass are looked at in the next one.
  auto check = [&] {
    starts.clear();
    ends.clear();
    missing.clear();
    findMissingBoundaryEdges(edges, triangles, pointCount(points), starts, ends, missing);
    return missing.isEmpty();
  };
  if (check())
    return;
  // Inserts the points of the listed (segment, parameter) pairs, which the edges were split at.
  auto insert = [&](const QVector<qint32>& segments, const QVector<double>& parameters) {
    QVector<double> x;
    QVector<double> y;
    if (!parameters.isEmpty())
      boundarySegmentPoints(geometry, segments, parameters, x, y);
    insertDelaunayPoints(x, y, point_tolerance, max_edge, growth_rate, points, triangles, circles,
                         size_field);
  };
  for (int cycle = 1; cycle <= 5; ++cycle) {
    // Each pass halves what is still missing: a range of 0 to 1 is down to pieces of 0.125 after
    // three passes.
    for (int pass = 0; pass < 3; ++pass) {
      QVector<qint32> segments;
      QVector<double> parameters;
      // The new points are numbered from the current count upwards. The edges are right only if
      // the insertion appends one point per listed pair, in list order.
      int next_point = pointCount(points);
      for (const qint32 e : missing) {
        // Fetched anew for every edge, since the split before it appended to `edges` and may have
        // moved the data. The parameters are read before this edge is split.
        const double* column = edges.constData() + kEdgeRows * e;
        const double middle = (column[EdgeStartParameter] + column[EdgeEndParameter]) / 2.0;
        segments << qint32(column[EdgeSegment]);
        parameters << middle;
        splitEdge(edges, e, {middle}, next_point++);
      }
      insert(segments, parameters);
      if (check())
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
      QVector<qint32> segments;
      QVector<double> parameters;
      int next_point = pointCount(points);
      for (const qint32 e : missing) {
        // Points and triangles do not change until `insert`, so all edges of a pass are searched
        // against the same triangulation.
        const QVector<double> at = boundaryCrossingParameters(points, edges, e, triangles,
                                                              point_tolerance, area_tolerance);
        const qint32 segment = qint32(edges[kEdgeRows * e + EdgeSegment]);
        for (const double s : at) {
          segments << segment;
          parameters << s;
        }
        splitEdge(edges, e, at, next_point);
        // Advances by the number of crossings: an edge with three of them starting at 20 takes 20
        // to 22, and the next edge starts at 23.
        next_point += at.size();
      }
      insert(segments, parameters);
      if (check())
        return;
    }
  }
  throwMeshError(tr("Boundary recovery failed after five cycles."),
                 "Core::Mesh::recoverBoundaryEdges");
}

}  // namespace Mesh
}  // namespace Core
