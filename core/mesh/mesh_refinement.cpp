/*
 * Splits the listed triangles and as many neighbours as it takes for the new mesh to fit edge to
 * edge. Edges are marked by their unordered point pair in one EdgeMarks table, and a closure loop
 * spreads the marks until each triangle with a marked edge has its longest edge marked too. The
 * marks are then replaced by the numbers of new points, boundary edges before interior ones. The
 * triangles are cut last, because the cutting takes a point number as the sign that an edge is
 * split.
 */
#include "core/mesh/mesh_refinement.h"

#include "core/mesh/boundary_evaluation.h"
#include "core/mesh/point_pairs_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

constexpr qint32 kMarked = -1;

// The edge marks over unordered point pairs: marked for a split, or the number of the new point
// on the edge. Only looked up by key; walks go through sorted key lists.
class EdgeMarks {
 public:
  explicit EdgeMarks(int expected) { marks_.reserve(size_t(expected)); }
  bool marked(quint64 key) const { return marks_.count(key) != 0; }
  // True when the edge was not marked before.
  bool mark(quint64 key) { return marks_.emplace(key, kMarked).second; }
  qint32 value(quint64 key) const {
    const auto it = marks_.find(key);
    return it == marks_.end() ? kMarked : it->second;
  }
  void number(quint64 key, qint32 point) { marks_[key] = point; }
  // The keys still only marked, by ascending smaller and then larger point number.
  std::vector<quint64> unnumbered() const {
    std::vector<quint64> out;
    for (const auto& entry : marks_) {
      if (entry.second == kMarked)
        out.push_back(entry.first);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::unordered_map<quint64, qint32> marks_;
};

double squaredLength(const QVector<double>& points, qint32 a, qint32 b) {
  const double dx = points[2 * b] - points[2 * a];
  const double dy = points[2 * b + 1] - points[2 * a + 1];
  return dy * dy + dx * dx;
}

// Rotates the corners so that the longest edge runs from row 0 to row 1; on equal lengths the
// earlier edge wins.
void rotateLongestEdgeFirst(const QVector<double>& points, qint32* c) {
  const double l1 = squaredLength(points, c[0], c[1]);
  const double l2 = squaredLength(points, c[1], c[2]);
  const double l3 = squaredLength(points, c[2], c[0]);
  int longest = 1;
  double length = l1;
  if (l2 > length) {
    longest = 2;
    length = l2;
  }
  if (l3 > length)
    longest = 3;
  // Both rotations are cyclic, so the triangle keeps its orientation, and the label in c[3] is not
  // touched. Corners 7, 8, 9 with 9-7 longest become 9, 7, 8.
  if (longest == 2)
    std::rotate(c, c + 1, c + 3);
  else if (longest == 3)
    std::rotate(c, c + 2, c + 3);
}

}  // namespace

void refineMesh(const DecomposedGeometry& geometry, const QVector<double>& points,
                const QVector<double>& edges, QVector<qint32> triangles, QVector<qint32> refine,
                char /*list_kind*/, char /*method*/, QVector<double>& new_points,
                QVector<double>& new_edges, QVector<qint32>& new_triangles) {
  const int nt = triangleCount(triangles);
  const int np = pointCount(points);
  // These numbers index in_set without a check further down, so they are tested here, before any
  // output is touched. A number listed twice merely sets the same flag again.
  for (const qint32 t : refine) {
    if (t < 0 || t >= nt) {
      throwMeshError(QCoreApplication::translate("Core::Mesh",
                                                 "Mesh refinement: The triangle list names a "
                                                 "triangle that is not part of the mesh."),
                     "Core::Mesh::refineMesh");
    }
  }
  for (int t = 0; t < nt; ++t) rotateLongestEdgeFirst(points, triangles.data() + kTriangleRows * t);
  auto key = [&](int t, int from, int to) {
    const qint32* c = triangles.constData() + kTriangleRows * t;
    return pointPairKey(c[from], c[to]);
  };

  std::vector<char> in_set(size_t(nt), 0);
  for (const qint32 t : refine) in_set[size_t(t)] = 1;
  EdgeMarks marks(nt);
  std::vector<int> outside;
  for (int t = 0; t < nt; ++t) {
    if (in_set[size_t(t)] != 0)
      marks.mark(key(t, 0, 1));
    else
      outside.push_back(t);
  }

  // Closure: a triangle with a marked edge joins and has its longest edge marked, until a pass
  // adds no mark. Marks of a pass take effect together after it.
  std::vector<quint64> added;
  // The loop ends because it goes on only after marking a new edge, and the mesh has finitely
  // many. A triangle whose longest edge is already marked joins without adding one.
  for (;;) {
    added.clear();
    std::vector<int> still_outside;
    for (const int t : outside) {
      const quint64 ab = key(t, 0, 1);
      if (marks.marked(ab)) {
        in_set[size_t(t)] = 1;
      } else if (marks.marked(key(t, 1, 2)) || marks.marked(key(t, 2, 0))) {
        added.push_back(ab);
        in_set[size_t(t)] = 1;
      } else {
        still_outside.push_back(t);
      }
    }
    outside.swap(still_outside);
    bool any_new = false;
    // mark() stands to the left of || so that it runs for every key; the other way round, the
    // marks after the first new one would be lost.
    for (const quint64 ab : added) any_new = marks.mark(ab) || any_new;
    if (!any_new)
      break;
  }

  // Boundary edges first: their new points lie on the segments, at the middle parameter.
  new_points = points;
  // The old edges are still to be read, so `new_edges` must not be the same vector as `edges`.
  new_edges.clear();
  const int ne = edgeCount(edges);
  std::vector<int> split;
  for (int e = 0; e < ne; ++e) {
    const double* column = edges.constData() + kEdgeRows * e;
    const quint64 k = pointPairKey(qint32(column[EdgeStart]), qint32(column[EdgeEnd]));
    if (marks.marked(k))
      split.push_back(e);
    else
      for (int r = 0; r < kEdgeRows; ++r) new_edges << column[r];
  }
  QVector<qint32> segments;
  QVector<double> middles;
  for (const int e : split) {
    const double* column = edges.constData() + kEdgeRows * e;
    segments << qint32(column[EdgeSegment]);
    middles << (column[EdgeEndParameter] + column[EdgeStartParameter]) * 0.5;
  }
  if (!split.empty()) {
    QVector<double> x;
    QVector<double> y;
    boundarySegmentPoints(geometry, segments, middles, x, y);
    // Split edge k gets point np + k, in step with the order in which the coordinates are
    // appended. With np = 100 and two split edges, the new points are 100 and 101, and the
    // interior ones start at 102.
    for (size_t k = 0; k < split.size(); ++k) {
      const double* column = edges.constData() + kEdgeRows * split[k];
      marks.number(pointPairKey(qint32(column[EdgeStart]), qint32(column[EdgeEnd])), np + int(k));
      new_points << x[int(k)] << y[int(k)];
    }
    // The first halves of all split edges form one block, the second halves the next. An edge from
    // parameter 0.25 to 0.5 gives 0.25 to 0.375 here and 0.375 to 0.5 below.
    for (size_t k = 0; k < split.size(); ++k) {
      const double* column = edges.constData() + kEdgeRows * split[k];
      new_edges << column[EdgeStart] << double(np + int(k)) << column[EdgeStartParameter]
                << middles[int(k)] << column[EdgeSegment] << column[EdgeLeftLabel]
                << column[EdgeRightLabel];
    }
    for (size_t k = 0; k < split.size(); ++k) {
      const double* column = edges.constData() + kEdgeRows * split[k];
      new_edges << double(np + int(k)) << column[EdgeEnd] << middles[int(k)]
                << column[EdgeEndParameter] << column[EdgeSegment] << column[EdgeLeftLabel]
                << column[EdgeRightLabel];
    }
  }

  // Interior edges: their midpoints.
  qint32 next = np + qint32(split.size());
  // Sorting makes the numbering independent of the hash table's order, and the list is a copy, so
  // number() can change the table during the walk.
  for (const quint64 k : marks.unnumbered()) {
    const qint32 p = pairSmaller(k);
    const qint32 q = pairLarger(k);
    marks.number(k, next++);
    new_points << (points[2 * p] + points[2 * q]) * 0.5
               << (points[2 * p + 1] + points[2 * q + 1]) * 0.5;
  }

  // The triangles left alone first, then one block per case and child shape.
  new_triangles.clear();
  new_triangles.reserve(kTriangleRows * 2 * nt);
  std::vector<int> by_case[4];
  for (int t = 0; t < nt; ++t) {
    const qint32* c = triangles.constData() + kTriangleRows * t;
    if (in_set[size_t(t)] == 0) {
      for (int r = 0; r < kTriangleRows; ++r) new_triangles << c[r];
      continue;
    }
    // Every triangle in the set has its longest edge split, so only the other two edges choose the
    // case: 2 for rows 2 to 0, 1 for rows 1 to 2, 3 for both. New numbers start at np, above 0,
    // while an unmarked edge gives -1.
    const int code =
        (marks.value(key(t, 2, 0)) > 0 ? 2 : 0) + (marks.value(key(t, 1, 2)) > 0 ? 1 : 0);
    by_case[code].push_back(t);
  }
  refine.clear();
  for (int t = 0; t < nt; ++t) {
    if (in_set[size_t(t)] != 0)
      refine << t;
  }
  enum Corner { A, B, C, Mab, Mbc, Mca };
  using Child = std::array<Corner, 3>;
  // Indexed by the case code. Each child lists its corners in the parent's direction of rotation,
  // so orientation carries over. Code 0 gives two children, codes 1 and 2 three, code 3 four.
  const std::vector<Child> children[4] = {
      {{C, A, Mab}, {B, C, Mab}},
      {{B, Mbc, Mab}, {C, A, Mab}, {C, Mab, Mbc}},
      {{A, Mab, Mca}, {B, C, Mab}, {C, Mca, Mab}},
      {{A, Mab, Mca}, {B, Mbc, Mab}, {C, Mca, Mbc}, {Mbc, Mca, Mab}},
  };
  for (const int code : {3, 2, 1, 0}) {
    for (const Child& child : children[code]) {
      for (const int t : by_case[code]) {
        const qint32* c = triangles.constData() + kTriangleRows * t;
        // The order here must match the Corner enumerators. An unsplit edge leaves -1 in its slot,
        // which the patterns of that code do not name.
        const qint32 corner[6] = {c[0],
                                  c[1],
                                  c[2],
                                  marks.value(key(t, 0, 1)),
                                  marks.value(key(t, 1, 2)),
                                  marks.value(key(t, 2, 0))};
        new_triangles << corner[child[0]] << corner[child[1]] << corner[child[2]] << c[3];
      }
    }
  }
}

}  // namespace Mesh
}  // namespace Core
