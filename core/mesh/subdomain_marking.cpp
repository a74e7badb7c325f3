#include "core/mesh/subdomain_marking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace Core {
namespace Mesh {

namespace {

using Side = std::pair<qint32, qint32>;

// Sorted (side, value) pairs: a sparse map over directed sides in matrix order.
class SideMap {
 public:
  void add(Side side, double value) { entries_.push_back({side, value}); }
  // Sums the values of repeated sides and sorts by side.
  void finish() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<Side, double>> merged;
    for (const auto& entry : entries_) {
      if (!merged.empty() && merged.back().first == entry.first)
        merged.back().second += entry.second;
      else
        merged.push_back(entry);
    }
    entries_ = std::move(merged);
  }
  const double* find(Side side) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), side,
                                     [](const auto& e, const Side& s) { return e.first < s; });
    return it != entries_.end() && it->first == side ? &it->second : nullptr;
  }
  const std::vector<std::pair<Side, double>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<Side, double>> entries_;
};

}  // namespace

void markSubdomains(const QVector<double>& /*points*/, const QVector<double>& edges,
                    QVector<qint32>& triangles, QVector<qint32>& internal) {
  // B: labelled boundary sides with the region on their left.
  SideMap boundary;
  for (int e = 0; e < edgeCount(edges); ++e) {
    const double* column = edges.constData() + kEdgeRows * e;
    const qint32 a = qint32(std::trunc(column[EdgeStart]));
    const qint32 b = qint32(std::trunc(column[EdgeEnd]));
    if (std::trunc(column[EdgeLeftLabel]) != 0.0)
      boundary.add({a, b}, column[EdgeLeftLabel]);
    if (std::trunc(column[EdgeRightLabel]) != 0.0)
      boundary.add({b, a}, column[EdgeRightLabel]);
  }
  boundary.finish();

  // T: the owner of every directed triangle side.
  const int count = triangleCount(triangles);
  SideMap owner;
  for (int t = 0; t < count; ++t) {
    const qint32* c = triangles.constData() + kTriangleRows * t;
    for (int i = 0; i < 3; ++i) owner.add({c[i], c[(i + 1) % 3]}, double(t));
  }
  owner.finish();

  // Seeds in matrix order of the boundary sides that are triangle sides.
  std::vector<std::pair<qint32, qint32>> listed;  // (triangle, label), first occurrence wins
  for (const auto& [side, label] : boundary.entries()) {
    if (label == 0.0)
      continue;
    if (const double* t = owner.find(side))
      listed.push_back({qint32(*t), qint32(std::trunc(label))});
  }
  std::vector<qint32> label_of(size_t(count), 0);
  std::vector<char> seen(size_t(count), 0);
  std::vector<qint32> frontier;
  for (const auto& [t, label] : listed) {
    if (seen[size_t(t)])
      continue;
    seen[size_t(t)] = 1;
    label_of[size_t(t)] = label;
    frontier.push_back(t);
  }

  // Spreading: each pass reaches across the sides of the triangles listed in the pass before
  // (earlier triangles have no neighbour left to add), neighbours in matrix order of the side
  // they are entered by.
  std::vector<std::pair<Side, qint32>> reached;  // (neighbour's side, from triangle)
  while (!frontier.empty()) {
    reached.clear();
    for (const qint32 t : frontier) {
      const qint32* c = triangles.constData() + kTriangleRows * t;
      for (int i = 0; i < 3; ++i) {
        const Side side{c[i], c[(i + 1) % 3]};
        const double* b = boundary.find(side);
        if (b != nullptr && *b > 0.0)
          continue;  // a boundary side with this region on its left
        const Side across{side.second, side.first};
        if (owner.find(across) != nullptr)
          reached.push_back({across, t});
      }
    }
    std::sort(reached.begin(), reached.end());
    frontier.clear();
    for (const auto& [across, from] : reached) {
      const qint32 n = qint32(*owner.find(across));
      if (seen[size_t(n)])
        continue;
      seen[size_t(n)] = 1;
      label_of[size_t(n)] = label_of[size_t(from)];
      frontier.push_back(n);
    }
  }

  for (int t = 0; t < count; ++t) {
    triangles[kTriangleRows * t + 3] = label_of[size_t(t)];
    if (seen[size_t(t)])
      internal << t;
  }
}

}  // namespace Mesh
}  // namespace Core
