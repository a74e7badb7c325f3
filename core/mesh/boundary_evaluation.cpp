/*
 * Evaluates the straight segments of a decomposed geometry and turns them into the mesher's first
 * points and boundary edges. Requests for labels or points go through evaluateBoundarySegments,
 * which checks the segment numbers first. discretizeBoundary works in stages: parameter ranges and
 * labels, then end points, which it merges into shared corners, then tangents, and last the
 * midpoints of bent segments. Point numbers are handed out before the midpoints exist, so the
 * order of the appends is part of the result.
 */
#include "core/mesh/boundary_evaluation.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {
namespace Mesh {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

constexpr char kFunction[] = "Core::Mesh::evaluateBoundarySegments";

}  // namespace

void evaluateBoundarySegments(const DecomposedGeometry& geometry, QVector<qint32>& segments,
                              const QVector<double>& parameters, int& segment_count,
                              QVector<double>& description, int& description_rows,
                              QVector<double>& x, QVector<double>& y, BoundaryQuery query) {
  // Set before the checks, so the count is valid even when one of them throws.
  segment_count = geometry.size() / kGeometryRows;
  if (query == BoundarySegmentCount)
    return;
  // Descriptions and points both index the geometry by these numbers, so the whole list is checked
  // before a column is read.
  for (const qint32 segment : segments) {
    if (segment < 0 || segment >= segment_count)
      throwMeshError(tr("Boundary evaluation: Non-existent boundary segment number."), kFunction);
  }
  if (query == BoundaryDescriptions) {
    for (const qint32 segment : segments) {
      const double* column = geometry.constData() + kGeometryRows * segment;
      // The parameter range is 0 to 1 for every segment; the labels are cut to whole numbers.
      description << 0.0 << 1.0 << std::trunc(column[5]) << std::trunc(column[6]);
    }
    description_rows = 4;
    return;
  }
  x.resize(parameters.size());
  y.resize(parameters.size());
  if (segments.size() == 1) {
    // The caller's list is rewritten: {3} with parameters {0, 0.5, 1} becomes {3, 3, 3}. With no
    // parameters it becomes empty and the loop below does nothing.
    segments = QVector<qint32>(parameters.size(), segments.front());
  } else if (segments.size() != parameters.size()) {
    throwMeshError(tr("Boundary evaluation: The segment numbers must be one or as many as the "
                      "parameters."),
                   kFunction);
  }
  for (int j = 0; j < parameters.size(); ++j) {
    const double* column = geometry.constData() + kGeometryRows * segments[j];
    // Arcs (type 1) are refused with every other type: the seven values of a segment hold no
    // centre, and nothing produces them.
    if (column[0] != 2.0)
      throwMeshError(tr("Boundary evaluation: Unknown segment type."), kFunction);
    const double s = parameters[j];
    // Linear between start and end: x from 2 to 6 at s = 0.25 gives 3. A parameter outside 0 to 1
    // is not refused but extends the line.
    x[j] = column[1] + s * (column[2] - column[1]);
    y[j] = column[3] + s * (column[4] - column[3]);
  }
}

// The list is taken by value because the evaluator may expand it in place; the caller's copy keeps
// its length.
void boundarySegmentPoints(const DecomposedGeometry& geometry, QVector<qint32> segments,
                           const QVector<double>& parameters, QVector<double>& x,
                           QVector<double>& y) {
  int count = 0;
  int rows = 0;
  QVector<double> description;
  evaluateBoundarySegments(geometry, segments, parameters, count, description, rows, x, y,
                           BoundaryPoints);
}

void discretizeBoundary(const DecomposedGeometry& geometry, QVector<double>& points,
                        QVector<double>& edges, double& shortest_length,
                        QVector<double>& parameter_speed) {
  const int n = geometry.size() / kGeometryRows;
  if (n == 0) {
    throwMeshError(tr("The cross-section has no boundary segments."),
                   "Core::Mesh::discretizeBoundary");
  }
  QVector<qint32> all(n);
  for (int k = 0; k < n; ++k) all[k] = k;
  int count = 0;
  int rows = 0;
  QVector<double> description;
  QVector<double> unused_x;
  QVector<double> unused_y;
  evaluateBoundarySegments(geometry, all, {}, count, description, rows, unused_x, unused_y,
                           BoundaryDescriptions);

  // Start and end point of every segment, start before end.
  QVector<qint32> ends;
  QVector<double> ends_s;
  for (int k = 0; k < n; ++k) {
    // Segment k owns entries 2k and 2k + 1 here and in ex, ey and number; the look-ups below rely
    // on this pairing.
    ends << k << k;
    ends_s << description[4 * k] << description[4 * k + 1];
  }
  QVector<double> ex;
  QVector<double> ey;
  boundarySegmentPoints(geometry, ends, ends_s, ex, ey);
  double largest_x = 0.0;
  double largest_y = 0.0;
  for (int i = 0; i < ex.size(); ++i) {
    largest_x = std::max(largest_x, std::fabs(ex[i]));
    largest_y = std::max(largest_y, std::fabs(ey[i]));
  }
  // Relative to the largest coordinate: where that is 10, corners merge while |dx| + |dy| is below
  // 2.2204e-11.
  const double merge_tolerance = 2.2204e-12 * std::max(largest_x, largest_y);

  // Shared corners get one number: the lowest earlier point within the tolerance.
  points.clear();
  QVector<qint32> number(ex.size());
  for (int i = 0; i < ex.size(); ++i) {
    int found = -1;
    for (int p = 0; p < points.size() / 2; ++p) {
      if (std::fabs(points[2 * p] - ex[i]) + std::fabs(points[2 * p + 1] - ey[i]) <
          merge_tolerance) {
        found = p;
        break;
      }
    }
    if (found < 0) {
      found = points.size() / 2;
      points << ex[i] << ey[i];
    }
    number[i] = found;
  }

  // Length per unit parameter at each segment's start, and its bend against the chord.
  QVector<qint32> tangent_segments;
  QVector<double> tangent_s;
  for (int k = 0; k < n; ++k) {
    const double s0 = description[4 * k];
    // The tangent is a forward difference over a ten-thousandth of the parameter range.
    const double delta = 1e-4 * (description[4 * k + 1] - s0);
    tangent_segments << k << k;
    tangent_s << s0 << s0 + delta;
  }
  QVector<double> tx;
  QVector<double> ty;
  boundarySegmentPoints(geometry, tangent_segments, tangent_s, tx, ty);
  parameter_speed.clear();
  shortest_length = 0.0;
  QVector<qint32> mid_segments;
  QVector<double> mid_s;
  int next_point = points.size() / 2;
  edges.clear();
  for (int k = 0; k < n; ++k) {
    const double s0 = description[4 * k];
    const double s1 = description[4 * k + 1];
    const double delta = 1e-4 * (s1 - s0);
    const double dx = tx[2 * k + 1] - tx[2 * k];
    const double dy = ty[2 * k + 1] - ty[2 * k];
    // From (0, 0) to (3, 4) the step is (3e-4, 4e-4), so the speed is 5e-4 / 1e-4 = 5 and the
    // length (1 - 0) * 5 = 5.
    const double speed = std::hypot(dx, dy) / delta;
    parameter_speed << speed;
    const double length = (s1 - s0) * speed;
    // The first segment seeds the minimum; compared with the initial 0, no length could ever win.
    shortest_length = k == 0 ? length : std::min(shortest_length, length);
    const int a = number[2 * k];
    const int b = number[2 * k + 1];
    const double chord_x = points[2 * b] - points[2 * a];
    const double chord_y = points[2 * b + 1] - points[2 * a + 1];
    // Not wrapped: a segment along -x whose two angles differ by 2 pi counts as curved.
    const double bend = std::fabs(std::atan2(dy, dx) - std::atan2(chord_y, chord_x));
    const double left = description[4 * k + 2];
    const double right = description[4 * k + 3];
    if (bend > 1e-6) {
      const double s_mid = (s0 + s1) / 2.0;
      // The midpoint gets its number now, but its coordinates only after the loop. With 4 corners
      // the first two bent segments take 4 and 5, which holds only while nothing else is appended
      // to `points` and mid_segments keeps this order.
      const int mid = next_point++;
      // Both halves keep the segment number and labels and meet at s_mid, so later splits can
      // still evaluate them on the segment.
      edges << a << mid << s0 << s_mid << k << left << right;
      edges << mid << b << s_mid << s1 << k << left << right;
      mid_segments << k;
      mid_s << s_mid;
    } else {
      edges << a << b << s0 << s1 << k << left << right;
    }
  }
  if (!mid_segments.isEmpty()) {
    QVector<double> mx;
    QVector<double> my;
    boundarySegmentPoints(geometry, mid_segments, mid_s, mx, my);
    for (int i = 0; i < mx.size(); ++i) points << mx[i] << my[i];
  }
}

}  // namespace Mesh
}  // namespace Core
