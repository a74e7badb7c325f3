#include "core/mesh/triangle_sides.h"

#include "core/mesh/mesh_arrays.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

std::uint64_t sideKey(qint32 from, qint32 to) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
         static_cast<std::uint32_t>(to);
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
    by_points.push_back({sideKey(std::min(a, b), std::max(a, b)), e});
  }
  std::sort(by_points.begin(), by_points.end());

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
      const std::uint64_t key = sideKey(std::min(p, q), std::max(p, q));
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
  std::vector<std::pair<std::uint64_t, qint32>> keys(static_cast<std::size_t>(sides));
  auto side_points = [&](int s, qint32& from, qint32& to) {
    const qint32* corner = triangles.constData() + kTriangleRows * (s / 3);
    from = corner[(s % 3 + 1) % 3];
    to = corner[(s % 3 + 2) % 3];
  };
  for (int s = 0; s < sides; ++s) {
    qint32 from, to;
    side_points(s, from, to);
    keys[static_cast<std::size_t>(s)] = {sideKey(from, to), s};
  }
  std::sort(keys.begin(), keys.end());
  QVector<qint32> twin(sides, -1);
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
