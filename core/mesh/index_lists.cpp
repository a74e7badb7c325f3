/*
 * Runs its searches through one template that scans a list and appends the matching positions, and
 * its sorts through another that orders positions first and then rearranges the values. The public
 * functions supply the comparison or the output convention.
 */
#include "core/mesh/index_lists.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Core {
namespace Mesh {

namespace {

template <class List, class Match>
void findWhere(const List& list, Match match, QVector<qint32>& out) {
  for (int i = 0; i < list.size(); ++i) {
    if (match(list[i]))
      out.append(i);
  }
}

// Sorts by value, equal values by position, so the result does not depend on the method.
template <class T>
QVector<qint32> sortKeepingPositions(QVector<T>& list) {
  QVector<qint32> positions(list.size());
  std::iota(positions.begin(), positions.end(), 0);
  // Positions are sorted while the values stay in place, since the comparison looks them up in the
  // list: {30, 10, 20} gives positions {1, 2, 0}, and the values are then gathered in that order.
  std::stable_sort(positions.begin(), positions.end(),
                   [&list](qint32 a, qint32 b) { return list[a] < list[b]; });
  QVector<T> sorted(list.size());
  for (int i = 0; i < list.size(); ++i) sorted[i] = list[positions[i]];
  list = std::move(sorted);
  return positions;
}

}  // namespace

void findEqual(const QVector<qint32>& list, qint32 value, QVector<qint32>& out) {
  findWhere(
      list, [value](qint32 v) { return v == value; }, out);
}
void findGreater(const QVector<qint32>& list, qint32 value, QVector<qint32>& out) {
  findWhere(
      list, [value](qint32 v) { return v > value; }, out);
}
void findNotEqual(const QVector<qint32>& list, qint32 value, QVector<qint32>& out) {
  findWhere(
      list, [value](qint32 v) { return v != value; }, out);
}
// Every int32 is exact as a double, so a fractional value such as 2.5 differs from each element
// and selects the whole list.
void findNotEqualReal(const QVector<qint32>& list, double value, QVector<qint32>& out) {
  findWhere(
      list, [value](qint32 v) { return double(v) != value; }, out);
}
// Equality is exact, without a tolerance.
void findEqualReal(const QVector<double>& list, double value, QVector<qint32>& out) {
  findWhere(
      list, [value](double v) { return v == value; }, out);
}
void findLessReal(const QVector<double>& list, double value, QVector<qint32>& out) {
  findWhere(
      list, [value](double v) { return v < value; }, out);
}
void findLessOrEqualReal(const QVector<double>& list, double value, QVector<qint32>& out) {
  findWhere(
      list, [value](double v) { return v <= value; }, out);
}
// A value equal to the threshold is not selected, and neither is NaN.
void selectAboveThreshold(const QVector<double>& list, double threshold, QVector<qint32>& out) {
  findWhere(
      list, [threshold](double v) { return v > threshold; }, out);
}

int signOfInt(int a) {
  return (a > 0) - (a < 0);
}

QVector<double> signOfValues(const QVector<double>& list) {
  QVector<double> out(list.size());
  // Zero is handled apart to avoid 0/0; −2.5 gives −1, while an infinite value gives NaN.
  for (int i = 0; i < list.size(); ++i) out[i] = list[i] == 0.0 ? 0.0 : list[i] / std::abs(list[i]);
  return out;
}

QVector<qint32> sortWithPositions(QVector<qint32>& list) {
  return sortKeepingPositions(list);
}

// Appended positions count from the start of this list, whatever `out` already held.
void sortRealWithPermutation(QVector<double>& list, QVector<qint32>& out) {
  out += sortKeepingPositions(list);
}

}  // namespace Mesh
}  // namespace Core
