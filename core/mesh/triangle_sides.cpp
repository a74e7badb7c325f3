/*
 * Matches triangle sides with boundary edges and with each other by the points they join.
 * conditionedTriangles looks each side up among the edge columns as an unordered pair and turns
 * the matches into records, while twinSides looks for the side that runs between the same points
 * the other way. Both first measure the spread of the point numbers with rangeOf: a compact
 * numbering allows tables indexed by point, a sparse one leaves only the binary search in sorted
 * sideKey lists. Nothing is kept between calls.
 */
#include "core/mesh/triangle_sides.h"

#include "core/mesh/mesh_arrays.h"
#include "core/mesh/parallel_indices_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

// The key keeps the direction, so (2, 5) and (5, 2) differ; a caller that wants an undirected key
// passes the smaller point first. Going through uint32 stops a negative `to` from sign-extending
// over the upper half.
std::uint64_t sideKey(qint32 from, qint32 to) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
         static_cast<std::uint32_t>(to);
}

// Points from `first` to `first + count - 1`, a flag or a bucket each; a range this much larger
// than the list it indexes is not a mesh's numbering, and the lookups then go through sorted keys.
struct PointRange {
  qint64 first = 0;
  qint64 count = 0;
  // Bounds the table by the amount of data: 10 entries allow up to 144 points, so one stray large
  // number cannot force a huge allocation.
  bool fits(qint64 entries) const { return count <= 8 * entries + 64; }
  bool holds(qint32 p) const { return p >= first && p - first < count; }
};

template <class Points>
PointRange rangeOf(int entries, Points point) {
  PointRange range;
  if (entries == 0)
    return range;
  // Held in 64 bits because high - low + 1 can exceed a qint32 when the numbers span both signs.
  qint64 low = point(0), high = low;
  for (int i = 1; i < entries; ++i) {
    low = std::min<qint64>(low, point(i));
    high = std::max<qint64>(high, point(i));
  }
  range.first = low;
  range.count = high - low + 1;
  return range;
}

struct EdgePair {
  qint32 first;   // the triangle side's first point
  qint32 second;  // and its second
  qint32 kind;
  qint32 start;  // the edge's points
  qint32 end;
};

}  // namespace

QVector<ConditionedTriangle> conditionedTriangles(const QVector<double>& edges,
                                                  const QVector<qint32>& triangles,
                                                  const QVector<qint32>& segmentKinds,
                                                  const char* function) {
  // Edge columns by their unordered point pair.
  const int edge_count = edgeCount(edges);
  std::vector<std::pair<std::uint64_t, int>> by_points;
  by_points.reserve(static_cast<std::size_t>(edge_count));
  for (int e = 0; e < edge_count; ++e) {
    const auto a = static_cast<qint32>(edges[kEdgeRows * e + EdgeStart]);
    const auto b = static_cast<qint32>(edges[kEdgeRows * e + EdgeEnd]);
    // The edge number as second member keeps columns with the same point pair in column order
    // after the sort.
    by_points.push_back({sideKey(std::min(a, b), std::max(a, b)), e});
  }
  std::sort(by_points.begin(), by_points.end());
  // Most triangle sides do not join two edge points; a flag per point skips their search.
  const PointRange edge_points = rangeOf(2 * edge_count, [&](int i) {
    return static_cast<qint32>(edges[kEdgeRows * (i / 2) + (i % 2 == 0 ? EdgeStart : EdgeEnd)]);
  });
  std::vector<char> on_edge;
  if (edge_points.fits(triangleCount(triangles) + edge_count)) {
    on_edge.assign(static_cast<std::size_t>(edge_points.count), 0);
    for (int i = 0; i < 2 * edge_count; ++i) {
      const auto p =
          static_cast<qint32>(edges[kEdgeRows * (i / 2) + (i % 2 == 0 ? EdgeStart : EdgeEnd)]);
      on_edge[static_cast<std::size_t>(p - edge_points.first)] = 1;
    }
  }
  // Only a filter: true may still find no edge in by_points. When the numbering is too sparse for
  // flags, on_edge stays empty and each side is searched as long as there is an edge at all.
  auto may_be_edge = [&](qint32 p, qint32 q) {
    if (on_edge.empty())
      return edge_count > 0;
    return edge_points.holds(p) && edge_points.holds(q) &&
           on_edge[static_cast<std::size_t>(p - edge_points.first)] != 0 &&
           on_edge[static_cast<std::size_t>(q - edge_points.first)] != 0;
  };

  auto kind_of = [&](int e) {
    const auto segment = static_cast<qint32>(edges[kEdgeRows * e + EdgeSegment]);
    if (segment < 0 || segment >= segmentKinds.size())
      throwMeshError(QCoreApplication::translate("Core::Mesh",
                                                 "The segment-kind list has no entry for "
                                                 "boundary segment %1.")
                         .arg(segment),
                     function);
    return segmentKinds[segment];
  };

  QVector<ConditionedTriangle> records;
  std::vector<EdgePair> pairs;
  const int triangle_count = triangleCount(triangles);
  for (int t = 0; t < triangle_count; ++t) {
    const qint32* corner = triangles.constData() + kTriangleRows * t;
    pairs.clear();
    for (int i = 0; i < 3; ++i) {
      const qint32 p = corner[i];
      const qint32 q = corner[(i + 1) % 3];
      if (!may_be_edge(p, q))
        continue;
      const std::uint64_t key = sideKey(std::min(p, q), std::max(p, q));
      // The smallest int as edge number places the search at the first column of this key, from
      // where the loop takes each duplicate.
      auto it = std::lower_bound(by_points.begin(), by_points.end(),
                                 std::make_pair(key, std::numeric_limits<int>::min()));
      for (; it != by_points.end() && it->first == key; ++it) {
        const int e = it->second;
        pairs.push_back({p, q, kind_of(e), static_cast<qint32>(edges[kEdgeRows * e + EdgeStart]),
                         static_cast<qint32>(edges[kEdgeRows * e + EdgeEnd])});
      }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const EdgePair& x, const EdgePair& y) {
      return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    auto opposite = [&](const EdgePair& pair) {
      for (int i = 0; i < 3; ++i)
        if (corner[i] != pair.start && corner[i] != pair.end)
          return i;
      return 0;
    };
    // Kinds 0, 0, 2 step over the first pair only, then 0 and 2 make one record of kind 2. Kinds
    // 2, 0, 3 make one record of kind 2 from the first two pairs and another of kind 3 from the
    // last.
    for (std::size_t i = 0; i < pairs.size();) {
      if (i + 1 < pairs.size()) {
        const EdgePair& x = pairs[i];
        const EdgePair& y = pairs[i + 1];
        if (x.kind <= 0 && y.kind <= 0) {
          i += 1;
          continue;
        }
        const qint32 vertex = x.kind >= 1 && y.kind >= 1 ? -1 : opposite(x.kind >= 1 ? x : y);
        records.append({t, vertex, std::max(x.kind, y.kind)});
        i += 2;
      } else {
        if (pairs[i].kind >= 1)
          records.append({t, static_cast<qint32>(opposite(pairs[i])), pairs[i].kind});
        i += 1;
      }
    }
  }
  return records;
}

QVector<qint32> twinSides(const QVector<qint32>& triangles) {
  const int sides = 3 * triangleCount(triangles);
  auto side_points = [&](int s, qint32& from, qint32& to) {
    const qint32* corner = triangles.constData() + kTriangleRows * (s / 3);
    from = corner[(s % 3 + 1) % 3];
    to = corner[(s % 3 + 2) % 3];
  };
  // The twin of a side is the first side, by number, that runs the other way; the sides are
  // bucketed by their first point, each bucket in side order.
  const PointRange range = rangeOf(sides, [&](int s) {
    qint32 from, to;
    side_points(s, from, to);
    return from;
  });
  QVector<qint32> twin(sides, -1);
  if (range.fits(sides)) {
    // One slot more than there are points, and counts go one place up, so that after the running
    // sum bucket b covers bucket_start[b] to bucket_start[b + 1] - 1. First points 1, 2, 1 give 0,
    // 2, 1 and then 0, 2, 3.
    std::vector<int> bucket_start(static_cast<std::size_t>(range.count) + 1, 0);
    for (int s = 0; s < sides; ++s) {
      qint32 from, to;
      side_points(s, from, to);
      ++bucket_start[static_cast<std::size_t>(from - range.first) + 1];
    }
    for (std::size_t b = 1; b < bucket_start.size(); ++b) bucket_start[b] += bucket_start[b - 1];
    // A copy serves as the write cursors, since the search below still needs the starts unchanged.
    std::vector<int> fill(bucket_start.begin(), bucket_start.end() - 1);
    std::vector<qint32> by_first(static_cast<std::size_t>(sides));
    for (int s = 0; s < sides; ++s) {
      qint32 from, to;
      side_points(s, from, to);
      by_first[static_cast<std::size_t>(fill[static_cast<std::size_t>(from - range.first)]++)] = s;
    }
    // Taking the pointer here detaches the vector once, before forEachIndex; each index then
    // writes only its own twins[s] and otherwise just reads the shared tables.
    qint32* twins = twin.data();
    forEachIndex(sides, [&](int s) {
      qint32 from, to;
      side_points(s, from, to);
      if (!range.holds(to))
        return;
      const auto b = static_cast<std::size_t>(to - range.first);
      for (int k = bucket_start[b]; k < bucket_start[b + 1]; ++k) {
        const qint32 other = by_first[static_cast<std::size_t>(k)];
        qint32 other_from, other_to;
        side_points(other, other_from, other_to);
        if (other_to == from) {
          twins[s] = other;
          return;
        }
      }
    });
    return twin;
  }
  // For sparse numbers each side is keyed by its direction. Sorting by key and then side number
  // makes the search for the reversed key land on the lowest-numbered match, the same twin the
  // buckets give.
  std::vector<std::pair<std::uint64_t, qint32>> keys(static_cast<std::size_t>(sides));
  for (int s = 0; s < sides; ++s) {
    qint32 from, to;
    side_points(s, from, to);
    keys[static_cast<std::size_t>(s)] = {sideKey(from, to), s};
  }
  std::sort(keys.begin(), keys.end());
  for (int s = 0; s < sides; ++s) {
    qint32 from, to;
    side_points(s, from, to);
    const std::uint64_t reverse = sideKey(to, from);
    auto it = std::lower_bound(keys.begin(), keys.end(),
                               std::make_pair(reverse, std::numeric_limits<qint32>::min()));
    if (it != keys.end() && it->first == reverse)
      twin[s] = it->second;
  }
  return twin;
}

}  // namespace Mesh
}  // namespace Core
