/*
 * Inserts points one by one into an existing triangulation, keeping a circumcircle for each
 * triangle. For each point it collects the triangles whose circles hold it, extracts the outline
 * of that cavity and fans new triangles from the outline to the point. Circles found through a
 * bucket grid or by a full scan go through the same test, so the grid only narrows the search.
 * Triangles, circles and grid entries share one slot number and must be updated together, as the
 * next point searches the result of the previous one.
 */
#include "core/mesh/delaunay_insertion_p.h"

#include "core/mesh/circle_cells_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

// Solves the two equations that put the centre at equal distance from the corners; m is twice the
// signed area. Corners (0,0), (2,0), (0,2) give h = l = m = 4, centre (1,1) and radius sqrt(2).
// Collinear corners with m = 0 divide by zero and give a circle that is not finite.
void circumcircle(const double* points, const qint32* corners, double* circle) {
  const double ax = points[2 * corners[0]];
  const double ay = points[2 * corners[0] + 1];
  const double bx = points[2 * corners[1]];
  const double by = points[2 * corners[1] + 1];
  const double cx = points[2 * corners[2]];
  const double cy = points[2 * corners[2] + 1];
  const double h = (bx * bx + by * by) - (ax * ax + ay * ay);
  const double l = (cx * cx + cy * cy) - (ax * ax + ay * ay);
  const double m = (cy - ay) * (bx - ax) - (cx - ax) * (by - ay);
  const double x = ((cy - ay) * h - l * (by - ay)) / (2.0 * m);
  const double y = (l * (bx - ax) - (cx - ax) * h) / (2.0 * m);
  circle[0] = x;
  circle[1] = y;
  circle[2] = std::hypot(ax - x, ay - y);
}

// Circles registered by the cells their box (grown by the cavity threshold) overlaps; circles
// spanning many cells go to one list that every query scans. Entries carry the slot's stamp and
// are dropped when the slot has been rewritten since.
class CircleGrid {
 public:
  CircleGrid(double x0, double y0, double x1, double y1, int cells_per_side, double threshold)
      : threshold_(threshold) {
    index_.x0 = x0;
    index_.y0 = y0;
    index_.side = cells_per_side;
    index_.cellWidth = (x1 - x0) / index_.side;
    index_.cellHeight = (y1 - y0) / index_.side;
    // Points on one vertical or horizontal line give a box without width or height; a cell size of
    // 1 avoids a zero cell size.
    if (!(index_.cellWidth > 0.0))
      index_.cellWidth = 1.0;
    if (!(index_.cellHeight > 0.0))
      index_.cellHeight = 1.0;
    cells_.resize(size_t(index_.side) * size_t(index_.side));
  }

  void add(int slot, const double* circle) {
    if (size_t(slot) >= stamps_.size())
      stamps_.resize(size_t(slot) + 1, 0);
    // Raising the stamp outdates every earlier entry of the slot without searching the cells. It
    // comes before the finiteness check, so a slot rewritten with an unusable circle still loses
    // its old entries.
    const unsigned stamp = ++stamps_[size_t(slot)];
    const double cx = circle[0];
    const double cy = circle[1];
    const double reach = circle[2] + threshold_;
    // A circle that is not finite never holds a point.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(reach))
      return;
    if (!index_.forEachCell(cx, cy, reach, [&](size_t cell) {
          cells_[cell].push_back({slot, stamp});
        }))
      large_.push_back({slot, stamp});
  }

  // The targets of every live circle registered where (x, y) lies, stale entries dropped.
  template <class Visit>
  void candidates(double x, double y, Visit visit) {
    // One cell is enough, because add() registered each circle in the cells its grown box
    // overlaps, or in the large list.
    scan(cells_[index_.cell(x, y)], visit);
    scan(large_, visit);
  }

 private:
  struct Entry {
    int slot;
    unsigned stamp;
  };

  template <class Visit>
  void scan(std::vector<Entry>& list, Visit visit) {
    // Compacts the list while visiting it; kept never passes e, so no unread entry is overwritten.
    // The visitor must not call add(), which could change the list being walked.
    size_t kept = 0;
    for (size_t e = 0; e < list.size(); ++e) {
      if (stamps_[size_t(list[e].slot)] != list[e].stamp)
        continue;
      list[kept++] = list[e];
      visit(list[e].slot);
    }
    list.resize(kept);
  }

  CircleCells index_;
  double threshold_;
  std::vector<std::vector<Entry>> cells_;
  std::vector<Entry> large_;
  std::vector<unsigned> stamps_;
};

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh", text);
}

}  // namespace

void computeCircumcircles(const QVector<double>& points, const QVector<qint32>& triangles,
                          QVector<double>& circles) {
  const int count = triangleCount(triangles);
  circles.resize(kCircleRows * count);
  for (int t = 0; t < count; ++t)
    circumcircle(points.constData(), triangles.constData() + kTriangleRows * t,
                 circles.data() + kCircleRows * t);
}

void insertDelaunayPoints(const QVector<double>& x, const QVector<double>& y,
                          double point_tolerance, double max_edge, double growth_rate,
                          QVector<double>& points, QVector<qint32>& triangles,
                          QVector<double>& circles, QVector<double>& size_field) {
  insertDelaunayPointsWith(CavitySearch::BucketGrid, x, y, point_tolerance, max_edge, growth_rate,
                           points, triangles, circles, size_field);
}

void insertDelaunayPointsWith(CavitySearch search, const QVector<double>& x,
                              const QVector<double>& y, double point_tolerance, double max_edge,
                              double growth_rate, QVector<double>& points,
                              QVector<qint32>& triangles, QVector<double>& circles,
                              QVector<double>& size_field) {
  if (circles.isEmpty())
    computeCircumcircles(points, triangles, circles);
  // Surplus values in the longer list are ignored. With nothing to insert, the circles have still
  // been filled.
  const int added = std::min(x.size(), y.size());
  if (added == 0)
    return;
  const int first_new = pointCount(points);
  for (int i = 0; i < added; ++i) points << x[i] << y[i];
  int in_use = triangleCount(triangles);
  // Room for all points is made up front, and in_use marks where the filled rows end: 10 triangles
  // and 3 points give 16 rows, of which 10 are in use at first.
  triangles.resize(triangles.size() + 2 * kTriangleRows * added);  // zero-filled
  circles.resize(circles.size() + 2 * kCircleRows * added);
  // A field with one value or none is not per point and stays untouched.
  const bool per_point_size = size_field.size() > 1;
  if (per_point_size)
    size_field.resize(size_field.size() + added);
  const double threshold = 100.0 * point_tolerance;

  std::unique_ptr<CircleGrid> grid;
  if (search == CavitySearch::BucketGrid) {
    // The box takes in the new points too, as they were appended above, so each query falls within
    // the grid.
    double x0 = points[0];
    double x1 = points[0];
    double y0 = points[1];
    double y1 = points[1];
    for (int p = 1; p < pointCount(points); ++p) {
      x0 = std::min(x0, points[2 * p]);
      x1 = std::max(x1, points[2 * p]);
      y0 = std::min(y0, points[2 * p + 1]);
      y1 = std::max(y1, points[2 * p + 1]);
    }
    const int final_triangles = in_use + 2 * added;
    // Aims at about four final triangles per cell: 400 triangles give 10 cells a side.
    const int side = std::max(1, int(std::ceil(std::sqrt(final_triangles / 4.0))));
    grid = std::make_unique<CircleGrid>(x0, y0, x1, y1, side, threshold);
    for (int t = 0; t < in_use; ++t) grid->add(t, circles.constData() + kCircleRows * t);
  }

  std::vector<int> cavity;
  std::vector<std::pair<qint32, qint32>> sides;
  std::vector<std::pair<qint32, qint32>> boundary;
  for (int i = 0; i < added; ++i) {
    const int n = first_new + i;
    const double px = points[2 * n];
    const double py = points[2 * n + 1];
    auto inCavity = [&](int t) {
      const double* c = circles.constData() + kCircleRows * t;
      const double dx = px - c[0];
      const double dy = py - c[1];
      // A coordinate distance beyond the reach rules the circle out before the root is taken;
      // the margin keeps the shortcut from ever deciding a case the exact test would not.
      const double reach = (c[2] + threshold) * (1.0 + 1e-9);
      if (std::fabs(dx) > reach || std::fabs(dy) > reach)
        return false;
      // With radius 1 and threshold 0.01, a point at distance 1.005 still counts as inside. NaN
      // makes this comparison false, which keeps degenerate circles out; a negated form would let
      // them in.
      return std::sqrt(dx * dx + dy * dy) - c[2] < threshold;
    };
    cavity.clear();
    if (grid) {
      grid->candidates(px, py, [&](int t) {
        if (inCavity(t))
          cavity.push_back(t);
      });
      // The grid yields slots in registration order. Ascending order matches the linear scan, so
      // both searches assign the same slots to the same new triangles.
      std::sort(cavity.begin(), cavity.end());
    } else {
      for (int t = 0; t < in_use; ++t) {
        if (inCavity(t))
          cavity.push_back(t);
      }
    }

    // The cavity's boundary: directed sides whose reverse is not among them, by (start, end).
    sides.clear();
    for (const int t : cavity) {
      const qint32* c = triangles.constData() + kTriangleRows * t;
      sides.push_back({c[0], c[1]});
      sides.push_back({c[1], c[2]});
      sides.push_back({c[2], c[0]});
    }
    std::sort(sides.begin(), sides.end());
    boundary.clear();
    // Triangles (0,1,2) and (0,2,3) share 2-0 and 0-2, which cancel, leaving 0-1, 1-2, 2-3 and
    // 3-0. Sorting makes equal sides adjacent and lets the reverse be found by binary search.
    for (size_t k = 0; k < sides.size();) {
      size_t run = k;
      while (run < sides.size() && sides[run] == sides[k]) ++run;
      const std::pair<qint32, qint32> reverse{sides[k].second, sides[k].first};
      const auto range = std::equal_range(sides.begin(), sides.end(), reverse);
      if (qint64(run - k) - qint64(range.second - range.first) > 0)
        boundary.push_back(sides[k]);
      k = run;
    }

    // A simple cavity of k triangles with no inner vertex has k + 2 boundary sides, matching its k
    // freed slots plus two new ones. An empty cavity has two slots but no sides, and so ends in
    // the error below.
    std::vector<int> targets(cavity.begin(), cavity.end());
    targets.push_back(in_use);
    targets.push_back(in_use + 1);
    in_use += 2;
    if (targets.size() != boundary.size()) {
      throwMeshError(tr("Calculation error: The tolerance is probably not small enough."),
                     "Core::Mesh::insertDelaunayPoints");
    }
    for (size_t s = 0; s < targets.size(); ++s) {
      qint32* corners = triangles.data() + kTriangleRows * targets[s];
      corners[0] = boundary[s].first;
      corners[1] = boundary[s].second;
      corners[2] = n;
      double* circle = circles.data() + kCircleRows * targets[s];
      circumcircle(points.constData(), corners, circle);
      // The grid needs the new circle, so this follows the computation; it also retires the
      // entries of the triangle that held the slot.
      if (grid)
        grid->add(targets[s], circle);
    }
    if (per_point_size) {
      // Size 1 at a corner 2 away, with growth rate 1.3, allows 1 + 0.3 * 2 = 1.6; a max_edge of
      // 1.5 lowers it to 1.5. The stored value then limits later points whose cavity outline
      // touches this one.
      double h = std::numeric_limits<double>::infinity();
      for (const auto& side : boundary) {
        const int a = side.first;
        h = std::min(h, size_field[a] + (growth_rate - 1.0) *
                                            std::hypot(px - points[2 * a], py - points[2 * a + 1]));
      }
      if (max_edge <= h)
        h = max_edge;
      size_field[n] = h;
    }
  }
}

}  // namespace Mesh
}  // namespace Core
