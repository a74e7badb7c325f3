#include "core/mesh/edge_point_distribution.h"

#include "core/mesh/boundary_evaluation.h"

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

// Collects the sub-edges of one edge as they are made, point after point from its start.
class EdgeWriter {
 public:
  EdgeWriter(const double* edge, int& next_point, QVector<double>& new_edges,
             QVector<qint32>& segments, QVector<double>& parameters)
      : edge_(edge),
        next_point_(next_point),
        new_edges_(new_edges),
        segments_(segments),
        parameters_(parameters),
        current_(edge[EdgeStart]) {}

  // The next piece ends at parameter `to`, at the edge's end point when `last`.
  void step(double from, double to, bool last) {
    double target = edge_[EdgeEnd];
    if (!last) {
      target = next_point_++;
      segments_ << qint32(edge_[EdgeSegment]);
      parameters_ << to;
    }
    new_edges_ << current_ << target << from << to << edge_[EdgeSegment] << edge_[EdgeLeftLabel]
               << edge_[EdgeRightLabel];
    current_ = target;
  }

 private:
  const double* edge_;
  int& next_point_;
  QVector<double>& new_edges_;
  QVector<qint32>& segments_;
  QVector<double>& parameters_;
  double current_;
};

int ceilingToInt(double value) {
  const double c = std::ceil(value);
  if (!(c > 0.0))
    return 0;
  return c > 1e9 ? 1000000000 : int(c);
}

// The positions (distances from the edge start) that cut one stretch [from, to] whose sizes go
// from size_from to size_to.
QVector<double> stretchPositions(double from, double to, double size_from, double size_to,
                                 double growth_rate, double tolerance) {
  const double d = to - from;
  QVector<double> out;
  if (std::fabs(size_from - size_to) < tolerance) {
    // A stretch this short against its size would get no interval; it still is one.
    const int n = std::max(1, ceilingToInt(d / size_from - tolerance));
    for (int m = 0; m <= n; ++m) out << from + d * m / n;
    return out;
  }
  const double a = std::min(size_from, size_to);
  const double b = std::max(size_from, size_to);
  const double length = std::fabs(d);
  if (length <= b + tolerance)
    return {from, to};
  // A geometric progression from the smaller size, at most the growth rate per interval.
  const double q = std::min(growth_rate, (length - a) / (length - b));
  const int n = std::max(2, ceilingToInt(std::log(((q - 1.0) * length + a) / a) / std::log(q)));
  QVector<double> terms(n);
  double sum = 0.0;
  for (int k = 1; k <= n; ++k) {
    terms[k - 1] = a * std::pow(q, k);
    sum += terms[k - 1];
  }
  QVector<double> cumulative(n);
  double c = 0.0;
  for (int k = 0; k < n; ++k) {
    c += d * terms[k] / sum;
    cumulative[k] = c;
  }
  if (size_to > size_from) {
    out << from;
    for (int k = 0; k < n; ++k) out << from + cumulative[k];
  } else {
    for (int k = n - 1; k >= 0; --k) out << to - cumulative[k];
    out << to;
  }
  // The sums reach the far end only up to rounding; the next stretch starts exactly there.
  out.front() = from;
  out.back() = to;
  return out;
}

void gradedEdge(const QVector<double>& points, const double* edge, double max_edge,
                double growth_rate, double tolerance, const QVector<double>& size_field,
                EdgeWriter& writer) {
  const int start = int(edge[EdgeStart]);
  const int end = int(edge[EdgeEnd]);
  const double length =
      std::hypot(points[2 * end] - points[2 * start], points[2 * end + 1] - points[2 * start + 1]);
  auto size = [&](int point) {
    return point >= 0 && point < size_field.size() ? size_field[point] : max_edge;
  };
  const double h1 = size(start);
  const double h2 = size(end);
  const double slope = growth_rate - 1.0;
  // Break positions and their sizes: up from h1 to the maximum, a run at the maximum, down to h2.
  double g[4] = {0.0, (max_edge - h1) / slope, length - (max_edge - h2) / slope, length};
  double f[4] = {h1, max_edge, max_edge, h2};
  if (g[2] > g[1]) {
    if (max_edge + h1 > g[2]) {
      g[1] = g[2] = 0.0;
      f[1] = f[2] = h1;
    } else if (max_edge + h2 > length - g[1]) {
      g[1] = g[2] = length;
      f[1] = f[2] = h2;
    } else {
      if (h1 > g[1]) {
        g[1] = 0.0;
        f[1] = h1;
      }
      if (h2 > length - g[2]) {
        g[2] = length;
        f[2] = h2;
      }
      if (!(g[2] - g[1] > max_edge)) {
        g[1] = g[2] = (g[1] + g[2]) / 2.0;
        f[1] = f[2] = (f[1] + f[2]) / 2.0;
      }
    }
  } else {
    // The two ramps meet before the maximum is reached.
    const double x = (h2 - h1) / 2.0 / slope + length / 2.0;
    if (h1 > x) {
      g[1] = g[2] = 0.0;
      f[1] = f[2] = h1;
    } else if (x > length - h2) {
      g[1] = g[2] = length;
      f[1] = f[2] = h2;
    } else {
      g[1] = g[2] = x;
      f[1] = f[2] = slope * x + h1;
    }
  }

  int last_stretch = -1;
  for (int s = 0; s < 3; ++s) {
    if (g[s] != g[s + 1])
      last_stretch = s;
  }
  const double s1 = edge[EdgeStartParameter];
  const double s2 = edge[EdgeEndParameter];
  for (int s = 0; s <= last_stretch; ++s) {
    if (g[s] == g[s + 1])
      continue;
    const QVector<double> positions =
        stretchPositions(g[s], g[s + 1], f[s], f[s + 1], growth_rate, tolerance);
    // The last stretch always closes at the end point, whatever rounding left of its position.
    const bool reaches_end = s == last_stretch || std::fabs(g[s + 1] - length) < tolerance;
    for (int m = 1; m < positions.size(); ++m) {
      writer.step(positions[m - 1] / length * (s2 - s1) + s1,
                  positions[m] / length * (s2 - s1) + s1, reaches_end && m + 1 == positions.size());
    }
    if (reaches_end)
      return;
  }
  if (last_stretch < 0)  // an edge of no length
    writer.step(s1, s2, true);
}

}  // namespace

void distributeEdgePoints(const DecomposedGeometry& geometry, const QVector<double>& points,
                          const QVector<double>& edges, double max_edge, double growth_rate,
                          double tolerance, QVector<double>& size_field,
                          const QVector<double>& length_scale, QVector<double>& x,
                          QVector<double>& y, QVector<double>& new_edges) {
  new_edges.clear();
  int next_point = pointCount(points);
  QVector<qint32> segments;
  QVector<double> parameters;
  const bool uniform =
      std::all_of(size_field.cbegin(), size_field.cend(), [&](double h) { return h >= max_edge; });
  const int count = edgeCount(edges);
  for (int e = 0; e < count; ++e) {
    const double* edge = edges.constData() + kEdgeRows * e;
    EdgeWriter writer(edge, next_point, new_edges, segments, parameters);
    if (uniform) {
      const double s1 = edge[EdgeStartParameter];
      const double s2 = edge[EdgeEndParameter];
      const int segment = int(edge[EdgeSegment]);
      const double scale =
          segment >= 0 && segment < length_scale.size() ? length_scale[segment] : 0.0;
      const int n = std::max(1, ceilingToInt((s2 - s1) * scale / max_edge));
      for (int m = 1; m <= n; ++m)
        writer.step((s2 - s1) * (m - 1) / n + s1, (s2 - s1) * m / n + s1, m == n);
    } else {
      gradedEdge(points, edge, max_edge, growth_rate, tolerance, size_field, writer);
    }
  }
  x.clear();
  y.clear();
  if (!segments.isEmpty())
    boundarySegmentPoints(geometry, segments, parameters, x, y);
  if (uniform)
    size_field = {max_edge};
}

}  // namespace Mesh
}  // namespace Core
