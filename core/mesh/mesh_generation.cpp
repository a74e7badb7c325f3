/*
 * Triangulates the boundary points inside an enlarged box, splits triangles that are too long for
 * the local size, and keeps the ones inside the regions. generateMesh triangulates the boundary
 * twice: the first pass yields the internal triangles from which the size field and the spacing of
 * the edge points follow, the second inserts the distributed points. Triangles and circles are
 * parallel arrays and must be reordered together. During refinement the outer triangles stand in
 * front of the internal ones, so a single count separates them. meshFrame supplies the box and
 * tolerances beforehand, and ChosenCircles thins out the centres of each refinement pass.
 */
#include "core/mesh/mesh_generation.h"
#include "core/mesh/mesh_generation_p.h"

#include "core/mesh/boundary_evaluation.h"
#include "core/mesh/boundary_recovery.h"
#include "core/mesh/circle_cells_p.h"
#include "core/mesh/delaunay_insertion.h"
#include "core/mesh/edge_point_distribution.h"
#include "core/mesh/mesh_smoothing.h"
#include "core/mesh/narrow_geometries.h"
#include "core/mesh/subdomain_marking.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

constexpr double kGrowthRate = 1.3;
// A triangle is big when its longest side exceeds the local size by this factor ...
constexpr double kBigFactor = 1.2;
// ... unless it meets the boundary within this band of a right angle.
constexpr double kRightAngleBand = M_PI / 8.0;

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

// tr receives a variable here, which the translation tools cannot extract; the callers therefore
// mark their literals with QT_TRANSLATE_NOOP.
void stage(const char* text) {
  emitMessageOutput(MessageLevel::Info, tr(text));
}

// Moves the internal triangles, with their circles, behind the outer ones (which keep their
// order); returns the number of outer triangles.
int internalTrianglesLast(QVector<qint32>& triangles, QVector<double>& circles,
                          const QVector<qint32>& internal) {
  // With five triangles and internal {3, 1} the new order is 0, 2, 4, 3, 1 and the result is 3.
  const int nt = triangleCount(triangles);
  std::vector<char> inside(size_t(nt), 0);
  for (const qint32 t : internal) inside[size_t(t)] = 1;
  QVector<qint32> sorted_triangles;
  QVector<double> sorted_circles;
  sorted_triangles.reserve(triangles.size());
  sorted_circles.reserve(circles.size());
  auto take = [&](int t) {
    for (int r = 0; r < kTriangleRows; ++r) sorted_triangles << triangles[kTriangleRows * t + r];
    for (int r = 0; r < kCircleRows; ++r) sorted_circles << circles[kCircleRows * t + r];
  };
  int outer = 0;
  for (int t = 0; t < nt; ++t) {
    if (inside[size_t(t)] == 0) {
      take(t);
      ++outer;
    }
  }
  // The indices in internal refer to the order before the swap, so they are stale once this
  // function returns.
  for (const qint32 t : internal) take(t);
  triangles.swap(sorted_triangles);
  circles.swap(sorted_circles);
  return outer;
}

// The chosen circles of one refinement pass, bucketed so that a candidate centre is tested
// only against the circles that can hold it.
class ChosenCircles {
 public:
  ChosenCircles(double x0, double y0, double x1, double y1, int expected, double tolerance)
      : tolerance_(tolerance) {
    index_.x0 = x0;
    index_.y0 = y0;
    // The grid has about as many cells as circles are expected: 100 circles give 10 by 10. The
    // limits keep at least one cell and at most 2048 per side.
    index_.side = std::max(1, std::min(2048, int(std::ceil(std::sqrt(double(expected))))));
    // The lower bound keeps the cell size above zero even for a box without extent.
    index_.cellWidth = std::max((x1 - x0) / index_.side, std::numeric_limits<double>::min());
    index_.cellHeight = std::max((y1 - y0) / index_.side, std::numeric_limits<double>::min());
    cells_.resize(size_t(index_.side) * size_t(index_.side));
  }

  // Whether the centre (x, y) lies in (or within the tolerance of) a chosen circle.
  bool covers(double x, double y) const {
    // add registers a circle in the cells it reaches, so the one cell holding the centre is
    // enough; circles that could not be bucketed are in large_.
    for (const int c : cells_[index_.cell(x, y)]) {
      if (hit(c, x, y))
        return true;
    }
    for (const int c : large_) {
      if (hit(c, x, y))
        return true;
    }
    return false;
  }

  void add(const double* circle) {
    const int id = int(circles_.size() / 3);
    circles_.insert(circles_.end(), circle, circle + 3);
    // hit accepts a squared distance up to r² + tolerance, so the bucketed radius must be the root
    // of that sum: r = 3 with a tolerance of 7 reaches 4. Bucketing by r alone would miss centres
    // just outside the circle.
    const double reach = std::sqrt(circle[2] * circle[2] + std::max(tolerance_, 0.0));
    // A circle of nearly collinear corners can have an infinite radius, and forEachCell can
    // decline a circle by returning false. Both go to the list that covers scans in full.
    if (!std::isfinite(reach) || !index_.forEachCell(circle[0], circle[1], reach, [&](size_t cell) {
          cells_[cell].push_back(id);
        }))
      large_.push_back(id);
  }

 private:
  // The tolerance is compared with a difference of squared lengths, not with a distance.
  bool hit(int id, double x, double y) const {
    const double* c = circles_.data() + 3 * id;
    const double dx = x - c[0];
    const double dy = y - c[1];
    return dx * dx + dy * dy - c[2] * c[2] <= tolerance_;
  }

  CircleCells index_;
  double tolerance_;
  std::vector<double> circles_;
  std::vector<std::vector<int>> cells_;
  std::vector<int> large_;
};

}  // namespace

MeshFrame meshFrame(const QVector<double>& boundary_points, double max_edge) {
  const int count = pointCount(boundary_points);
  // Starting from reversed infinities makes an empty point set end with a negative extent, which
  // the area check below rejects.
  double xmin = std::numeric_limits<double>::infinity();
  double xmax = -xmin;
  double ymin = xmin;
  double ymax = -xmin;
  for (int p = 0; p < count; ++p) {
    xmin = std::min(xmin, boundary_points[2 * p]);
    xmax = std::max(xmax, boundary_points[2 * p]);
    ymin = std::min(ymin, boundary_points[2 * p + 1]);
    ymax = std::max(ymax, boundary_points[2 * p + 1]);
  }
  const double dx = xmax - xmin;
  const double dy = ymax - ymin;
  if (!(dx > 0.0) || !(dy > 0.0) || !std::isfinite(dx) || !std::isfinite(dy))
    throwMeshError(tr("The cross-section has no area to mesh."), "Core::Mesh::generateMesh");

  MeshFrame frame;
  // A unit square at the origin gets the box from (-1, -1) to (2, 2). The margin keeps all
  // boundary points well inside the two starting triangles.
  frame.box = {xmin - dx, ymin - dy, xmax + dx, ymin - dy,
               xmax + dx, ymax + dy, xmin - dx, ymax + dy};
  frame.maxEdge = std::fabs(max_edge) < std::numeric_limits<double>::epsilon()
                      ? 0.1 * std::max(dx, dy)
                      : max_edge;
  // Tolerances scale with the geometry and with how unevenly its boundary points are spaced
  // (the last and the first point are neighbours too).
  double nearest = std::numeric_limits<double>::infinity();
  double farthest = 0.0;
  for (int p = 0; p < count; ++p) {
    const int q = (p + 1) % count;
    const double d = std::hypot(boundary_points[2 * q] - boundary_points[2 * p],
                                boundary_points[2 * q + 1] - boundary_points[2 * p + 1]);
    nearest = std::min(nearest, d);
    farthest = std::max(farthest, d);
  }
  const double extent = std::max(dx, dy);
  // With an extent of 1 and neighbour distances between 0.01 and 0.1 the tolerance is 2.2204e-13,
  // so closely spaced points are not taken for one. The division is defined because a set with
  // positive extent has at least one positive neighbour distance.
  frame.pointTolerance = 2.2204e-12 * extent * nearest / farthest;
  frame.areaTolerance = 2.2204e-12 * extent * extent;
  return frame;
}

void generateMesh(const DecomposedGeometry& geometry, QVector<double>& points,
                  QVector<double>& edges, QVector<qint32>& triangles, double max_edge) {
  double shortest_segment = 0.0;
  QVector<double> length_scale;
  discretizeBoundary(geometry, points, edges, shortest_segment, length_scale);

  // The boundary points, inserted again behind the four corners of an enlarged box.
  QVector<double> x;
  QVector<double> y;
  const int boundary_points = pointCount(points);
  for (int p = 0; p < boundary_points; ++p) {
    // The coordinates are saved here because points is about to be replaced by the box corners.
    x << points[2 * p];
    y << points[2 * p + 1];
  }
  const MeshFrame frame = meshFrame(points, max_edge);
  max_edge = frame.maxEdge;
  const double point_tolerance = frame.pointTolerance;
  const double area_tolerance = frame.areaTolerance;
  const double box_x0 = frame.box[0];
  const double box_y0 = frame.box[1];
  const double box_x1 = frame.box[4];
  const double box_y1 = frame.box[5];
  points = frame.box;
  for (int e = 0; e < edgeCount(edges); ++e) {
    // The corners take numbers 0 to 3, so boundary point 0 becomes point 4 and the edges must
    // follow.
    edges[kEdgeRows * e + EdgeStart] += 4.0;
    edges[kEdgeRows * e + EdgeEnd] += 4.0;
  }
  // Two counter-clockwise triangles share the diagonal from corner 0 to corner 2; label 0 means
  // outside every region.
  triangles = {0, 1, 2, 0, 0, 2, 3, 0};
  double growth_rate = kGrowthRate;

  // A single entry applies to all points; the refinement below also handles a field with one value
  // per point.
  QVector<double> size_field{max_edge};
  QVector<double> circles;
  QVector<qint32> internal;
  // One full pass: insert the boundary points, recover the edges, mark the internal triangles.
  auto triangulateBoundary = [&]() {
    stage(QT_TRANSLATE_NOOP("Core::Mesh", "Triangulate edges..."));
    insertDelaunayPoints(x, y, point_tolerance, max_edge, growth_rate, points, triangles, circles,
                         size_field);
    stage(QT_TRANSLATE_NOOP("Core::Mesh", "Make sure that triangulation respects boundaries..."));
    recoverBoundaryEdges(geometry, points, edges, triangles, circles, size_field, point_tolerance,
                         area_tolerance, max_edge, growth_rate);
    stage(QT_TRANSLATE_NOOP("Core::Mesh", "Determine internal triangles..."));
    internal.clear();
    markSubdomains(points, edges, triangles, internal);
  };
  triangulateBoundary();
  QVector<qint32> internal_triangles;
  internal_triangles.reserve(kTriangleRows * internal.size());
  for (const qint32 t : internal) internal_triangles << triangles.mid(kTriangleRows * t, 4);

  stage(QT_TRANSLATE_NOOP("Core::Mesh", "Check for narrow geometries..."));
  // The three addresses let this call adjust the maximum edge, the shortest segment and the growth
  // rate, so it must precede the distribution and the second pass, which use them.
  checkNarrowGeometries(points, edges, internal_triangles, size_field, &max_edge, &shortest_segment,
                        &growth_rate);

  stage(QT_TRANSLATE_NOOP("Core::Mesh", "Distribute edge points..."));
  QVector<double> distributed_edges;
  distributeEdgePoints(geometry, points, edges, max_edge, growth_rate, point_tolerance, size_field,
                       length_scale, x, y, distributed_edges);
  // The distribution reads the old edges while it fills the new ones, hence separate arrays and a
  // swap afterwards.
  edges.swap(distributed_edges);

  // Every circle is computed afresh for the second pass.
  circles.clear();
  triangulateBoundary();
  int outer = internalTrianglesLast(triangles, circles, internal);

  // Refinement: circumcentres of the big internal triangles go in, the largest first, until no
  // triangle is big.
  stage(QT_TRANSLATE_NOOP("Core::Mesh", "Determine large triangles inside geometry and refine..."));
  QVector<double> angles;
  std::vector<double> longest;
  std::vector<int> big;
  for (int iteration = 1;; ++iteration) {
    const int nt = triangleCount(triangles);
    // Entry i of interior is triangle outer + i: with 40 outer triangles of 100, entry 5 is
    // triangle 45. The same offset applies to circles.
    const QVector<qint32> interior =
        triangles.mid(kTriangleRows * outer, kTriangleRows * (nt - outer));
    // With null pointers the global sizes stay as they are; the call delivers two angles per
    // interior triangle.
    checkNarrowGeometries(points, edges, interior, angles, nullptr, nullptr, nullptr);
    const int ni = nt - outer;
    longest.assign(size_t(ni), 0.0);
    big.clear();
    for (int i = 0; i < ni; ++i) {
      const qint32* c = interior.constData() + kTriangleRows * i;
      double side2 = 0.0;
      for (int r = 0; r < 3; ++r) {
        const int a = c[r];
        const int b = c[(r + 1) % 3];
        const double ex = points[2 * b] - points[2 * a];
        const double ey = points[2 * b + 1] - points[2 * a + 1];
        side2 = std::max(side2, ex * ex + ey * ey);
      }
      longest[size_t(i)] = std::sqrt(side2);
      // The local size is the geometric mean of the three corner sizes: 1, 2 and 4 give 2, and the
      // triangle counts as big from a longest side of 2.4.
      const double local = size_field.size() < 2
                               ? size_field.value(0, max_edge)
                               : std::cbrt(size_field[c[0]] * size_field[c[1]] * size_field[c[2]]);
      // The nearer of the two angles decides, so one angle between 67.5 and 112.5 degrees is
      // enough to exempt a triangle. An angle of 80 degrees does so however long the sides are.
      const double off_right = std::min(std::fabs(angles[2 * i] - M_PI / 2.0),
                                        std::fabs(angles[2 * i + 1] - M_PI / 2.0));
      if (longest[size_t(i)] >= kBigFactor * local && off_right > kRightAngleBand)
        big.push_back(i);
    }
    if (big.empty())
      break;
    // Sorted ascending and walked backwards below; the stable sort makes the order of equally long
    // triangles reproducible.
    std::stable_sort(big.begin(), big.end(),
                     [&](int a, int b) { return longest[size_t(a)] < longest[size_t(b)]; });

    // From the largest down, a centre inside an already chosen circle would fall into the same
    // cavity: it waits for the next pass.
    ChosenCircles chosen(box_x0, box_y0, box_x1, box_y1, int(big.size()), point_tolerance);
    QVector<double> new_x;
    QVector<double> new_y;
    for (auto it = big.crbegin(); it != big.crend(); ++it) {
      const double* circle = circles.constData() + kCircleRows * (outer + *it);
      if (it != big.crbegin() && chosen.covers(circle[0], circle[1]))
        continue;
      chosen.add(circle);
      // This test follows add, so a circle centred outside the box still holds back the centres it
      // covers, though its own centre is not inserted.
      if (circle[0] < box_x0 || circle[0] > box_x1 || circle[1] < box_y0 || circle[1] > box_y1)
        continue;
      new_x << circle[0];
      new_y << circle[1];
    }
    emitMessageOutput(
        MessageLevel::Info,
        tr("Iteration: %1;   Total number of triangles: %2;  Number of big triangles=%3.")
            .arg(iteration)
            .arg(nt)
            .arg(std::min(int(big.size()), int(new_x.size()))));
    // Without a new point the next iteration would find the same big triangles again, and the loop
    // would not end.
    if (new_x.isEmpty())
      break;

    // The insertion works on copies, so that the outer triangles before and after it can be
    // compared.
    QVector<qint32> inserted = triangles;
    QVector<double> inserted_circles = circles;
    insertDelaunayPoints(new_x, new_y, point_tolerance, max_edge, growth_rate, points, inserted,
                         inserted_circles, size_field);
    // Untouched outer triangles mean the boundary and the internal set are as they were.
    const bool outer_untouched = std::equal(
        triangles.cbegin(), triangles.cbegin() + kTriangleRows * outer, inserted.cbegin());
    // If the leading outer triangles are unchanged, the new ones lie behind them and outer remains
    // the right dividing count.
    triangles.swap(inserted);
    circles.swap(inserted_circles);
    if (!outer_untouched) {
      // A changed outer triangle means a cavity crossed the boundary: edges may be lost and inside
      // and outside mixed, so recovery, marking and reordering are repeated in that order.
      recoverBoundaryEdges(geometry, points, edges, triangles, circles, size_field, point_tolerance,
                           area_tolerance, max_edge, growth_rate);
      internal.clear();
      markSubdomains(points, edges, triangles, internal);
      outer = internalTrianglesLast(triangles, circles, internal);
    }
  }

  recoverBoundaryEdges(geometry, points, edges, triangles, circles, size_field, point_tolerance,
                       area_tolerance, max_edge, growth_rate);
  // The earlier indices went stale with the reordering and the insertions, so the internal set is
  // determined again before the outer triangles are dropped.
  internal.clear();
  markSubdomains(points, edges, triangles, internal);
  QVector<qint32> kept;
  kept.reserve(kTriangleRows * internal.size());
  for (const qint32 t : internal) kept << triangles.mid(kTriangleRows * t, 4);
  triangles.swap(kept);

  // The box corners no longer belong to a triangle. They must be removed, and the edges and
  // triangles renumbered, before smoothing moves the nodes.
  compactMeshPoints(points, edges, triangles);
  smoothMeshNodes(points, edges, triangles);
}

}  // namespace Mesh
}  // namespace Core
