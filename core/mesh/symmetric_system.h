#pragma once
// The global matrix of a field-solver pass: the upper triangle (diagonal included) of a sparse
// symmetric matrix over the mesh points, summed from element contributions, in compressed rows
// counted from 1 as the sparse solver takes them; and the one direct solve of all excitations.
//
// Contributions are summed per entry in the order they were added, which is the order the
// row-map assembly of the solvers' method gives, so results do not depend on how the entries
// are stored.

#include "libraries/math/sparse_symmetric_solver.h"

#include <QVector>

#include <complex>

namespace Core {
namespace Mesh {

template <typename T>
class SymmetricRows {
 public:
  // Room for `count` contributions in all.
  void reserve(int count) { pending_.reserve(static_cast<std::size_t>(count)); }
  // One contribution to entry (min(a, b), max(a, b)), 0-based points.
  void add(int a, int b, T value);
  // `count` contributions more, to be set by position: contributions are summed in the order of
  // their positions, so a list set in parallel sums as the list added one after another.
  // Returns the position of the first.
  int extend(int count);
  void set(int position, int a, int b, T value);
  // Sums the contributions into compressed rows over n points; add() may not follow.
  void finish(int n);

  int size() const { return n_; }
  // The stored entry (min(a, b), max(a, b)), or null when the pattern has none.
  T* find(int a, int b);

  const QVector<int>& rowStart() const { return rowStart_; }
  const QVector<int>& columns() const { return columns_; }
  const QVector<T>& values() const { return values_; }

 private:
  struct Contribution {
    int row;
    int column;
    T value;
  };
  std::vector<Contribution> pending_;
  int n_ = 0;
  QVector<int> rowStart_;
  QVector<int> columns_;
  QVector<T> values_;
};

// Factorises the matrix once and solves the `count` right-hand sides stored one after another.
// Returns the first non-zero phase status, after writing "Solver returned error code N" to
// standard output; `solution` is then left empty.
template <typename T>
int solveSymmetricSystem(const SymmetricRows<T>& matrix, int count, const QVector<T>& rhs,
                         QVector<T>& solution);

// The condition of one boundary edge from corner point a to corner point b (with `third` the
// triangle's third point when the triangle has two conditioned edges, else -1), n points per
// right-hand side:
//   kind 1      the 2 x 2 open-boundary block (row-major; null for none) added at (a, a), (a, b)
//               and (b, b);
//   kind 2      ground: the diagonal of every pinned point replaced by the penalty;
//   kind 3 + k  conductor k: the same, and the penalty in right-hand side k at those points.
// The pinned points are a and b, and the third when there is one.
template <typename T>
void applyEdgeCondition(SymmetricRows<T>& matrix, QVector<T>& rhs, int n, int kind, int a, int b,
                        int third, const T* openBlock, double penalty) {
  if (kind == 1) {
    if (openBlock != nullptr) {
      *matrix.find(a, a) += openBlock[0];
      *matrix.find(a, b) += openBlock[1];
      *matrix.find(b, b) += openBlock[3];
    }
    return;
  }
  if (kind < 2)
    return;
  for (const int p : {a, b, third}) {
    if (p < 0)
      continue;
    if (kind >= 3)
      rhs[(kind - 3) * n + p] = T(penalty);
    *matrix.find(p, p) = T(penalty);
  }
}

extern template class SymmetricRows<double>;
extern template class SymmetricRows<std::complex<double>>;

}  // namespace Mesh
}  // namespace Core
