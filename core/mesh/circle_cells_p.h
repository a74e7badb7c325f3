#pragma once
// The cell index the mesher's circle buckets share: a box cut into side x side equal cells, the
// cell of a point (points outside the box fall into the border cells) and the cells a circle's
// reach overlaps, a circle over more than 64 cells being left to a list every query scans.

#include <cmath>
#include <cstddef>

namespace Core {
namespace Mesh {

struct CircleCells {
  double x0 = 0.0;
  double y0 = 0.0;
  int side = 1;
  double cellWidth = 1.0;
  double cellHeight = 1.0;

  int cellX(double x) const { return clamp(std::floor((x - x0) / cellWidth)); }
  int cellY(double y) const { return clamp(std::floor((y - y0) / cellHeight)); }
  // The cell of (x, y), row by row.
  std::size_t cell(double x, double y) const {
    return std::size_t(cellY(y)) * std::size_t(side) + std::size_t(cellX(x));
  }
  // Calls `visit(cell)` for the cells of the box (cx ± reach, cy ± reach), row by row; false,
  // with none visited, where they are more than 64.
  template <class Visit>
  bool forEachCell(double cx, double cy, double reach, Visit visit) const {
    const int i0 = cellX(cx - reach);
    const int i1 = cellX(cx + reach);
    const int k0 = cellY(cy - reach);
    const int k1 = cellY(cy + reach);
    if (double(i1 - i0 + 1) * double(k1 - k0 + 1) > 64.0)
      return false;
    for (int k = k0; k <= k1; ++k)
      for (int i = i0; i <= i1; ++i) visit(std::size_t(k) * std::size_t(side) + std::size_t(i));
    return true;
  }

 private:
  int clamp(double c) const {
    if (!(c > 0.0))
      return 0;
    return c >= side - 1 ? side - 1 : int(c);
  }
};

}  // namespace Mesh
}  // namespace Core
