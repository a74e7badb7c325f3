/*
 * Collects contributions to a symmetric matrix in arbitrary order, sums them into upper-triangle
 * compressed rows counted from 1, and hands those rows to a sparse direct solver. Contributions
 * gather in pending_ through add(), or through extend() followed by set(); finish() then sorts and
 * sums them into rowStart_, columns_ and values_ and empties the list. After finish(), find()
 * gives access to stored entries in place, and solveSymmetricSystem() runs define, factor and
 * solve in turn, going on only while the status is zero.
 */
#include "core/mesh/symmetric_system.h"

#include "core/mesh/parallel_indices_p.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <iostream>

namespace Core {
namespace Mesh {

template <typename T>
void SymmetricRows<T>::add(int a, int b, T value) {
  pending_.push_back({std::min(a, b), std::max(a, b), value});
}

template <typename T>
int SymmetricRows<T>::extend(int count) {
  const int first = static_cast<int>(pending_.size());
  // New slots are value-initialised, so a position that is never set still counts as a zero
  // contribution to entry (0, 0). Growing may move the list, so no set() may run at the same time.
  pending_.resize(pending_.size() + static_cast<std::size_t>(count));
  return first;
}

template <typename T>
void SymmetricRows<T>::set(int position, int a, int b, T value) {
  // Touches just its own slot, so calls for different positions can run in parallel.
  pending_[static_cast<std::size_t>(position)] = {std::min(a, b), std::max(a, b), value};
}

template <typename T>
void SymmetricRows<T>::finish(int n) {
  n_ = n;
  // A stable sort by (row, column) keeps the contributions of one entry in their order: the
  // rows by counting, then each row's few contributions by column, equal columns in turn, and
  // the entries of a row summed in that order. Rows are independent after the counting.
  std::vector<int> row_begin(static_cast<std::size_t>(n) + 1, 0);
  for (const Contribution& c : pending_) {
    PELZO_HARD_ASSERT(c.row >= 0 && c.row < n);
    // Counting one place further on makes the running sum give row starts: rows 0, 0, 2 with n = 3
    // count as {0, 2, 0, 1} and sum to {0, 2, 2, 3}, row 1 being empty.
    ++row_begin[static_cast<std::size_t>(c.row) + 1];
  }
  for (std::size_t r = 1; r < row_begin.size(); ++r) row_begin[r] += row_begin[r - 1];
  std::vector<int> order(pending_.size());
  {
    // The next free slot of each row; a copy, because row_begin is needed unchanged by both loops
    // over the rows below.
    std::vector<int> fill(row_begin.begin(), row_begin.end() - 1);
    for (std::size_t k = 0; k < pending_.size(); ++k)
      order[static_cast<std::size_t>(fill[static_cast<std::size_t>(pending_[k].row)]++)] = int(k);
  }
  const Contribution* added = pending_.data();
  std::vector<int> entries(static_cast<std::size_t>(n), 0);
  forEachIndex(n, [&](int r) {
    int* row = order.data() + row_begin[static_cast<std::size_t>(r)];
    const int count =
        row_begin[static_cast<std::size_t>(r) + 1] - row_begin[static_cast<std::size_t>(r)];
    for (int i = 1; i < count; ++i) {
      const int moving = row[i];
      int j = i;
      // The strict comparison stops at an equal column, so contributions to one entry keep their
      // order.
      for (; j > 0 && added[moving].column < added[row[j - 1]].column; --j) row[j] = row[j - 1];
      row[j] = moving;
    }
    int distinct = 0;
    for (int i = 0; i < count; ++i)
      if (i == 0 || added[row[i]].column != added[row[i - 1]].column)
        ++distinct;
    entries[static_cast<std::size_t>(r)] = distinct;
  });
  rowStart_.resize(n + 1);
  // Row starts count from 1: entries {2, 0, 1} give {1, 3, 3, 4}, and the last start less 1 is the
  // number of stored entries.
  rowStart_[0] = 1;
  for (int r = 0; r < n; ++r)
    rowStart_[r + 1] = rowStart_[r] + entries[static_cast<std::size_t>(r)];
  columns_.resize(rowStart_[n] - 1);
  values_.resize(rowStart_[n] - 1);
  int* columns = columns_.data();
  T* values = values_.data();
  const int* start = rowStart_.constData();
  forEachIndex(n, [&](int r) {
    const int* row = order.data() + row_begin[static_cast<std::size_t>(r)];
    const int count =
        row_begin[static_cast<std::size_t>(r) + 1] - row_begin[static_cast<std::size_t>(r)];
    // One before the row's first slot, since the loop steps forward before writing: a start of 3
    // gives 1, and the first write goes to index 2.
    int at = start[r] - 2;
    for (int i = 0; i < count; ++i) {
      const Contribution& c = added[row[i]];
      if (i > 0 && c.column == added[row[i - 1]].column) {
        values[at] += c.value;
        continue;
      }
      ++at;
      columns[at] = c.column + 1;
      values[at] = c.value;
    }
  });
  pending_.clear();
  pending_.shrink_to_fit();
}

template <typename T>
T* SymmetricRows<T>::find(int a, int b) {
  const int r = std::min(a, b);
  const int c = std::max(a, b) + 1;
  if (r < 0 || r >= n_)
    return nullptr;
  const int* begin = columns_.constData() + rowStart_[r] - 1;
  const int* end = columns_.constData() + rowStart_[r + 1] - 1;
  // Binary search works because finish() leaves the columns of a row ascending; c already counts
  // from 1 like them.
  const int* at = std::lower_bound(begin, end, c);
  if (at == end || *at != c)
    return nullptr;
  return values_.data() + (at - columns_.constData());
}

template <typename T>
int solveSymmetricSystem(const SymmetricRows<T>& matrix, int count, const QVector<T>& rhs,
                         QVector<T>& solution) {
  using SparseSolver::SparseSymmetricSolver;
  constexpr bool complex = std::is_same<T, std::complex<double>>::value;
  SparseSymmetricSolver solver(complex ? SparseSymmetricSolver::ValueType::ComplexSymmetric
                                       : SparseSymmetricSolver::ValueType::Real);
  // Sized before the solve, which writes through a bare pointer.
  solution.fill(T{}, rhs.size());
  int status =
      solver.define(matrix.size(), matrix.rowStart().constData(), matrix.columns().constData());
  if (status == 0)
    status = solver.factor(matrix.values().constData());
  if (status == 0)
    status = solver.solve(count, rhs.constData(), solution.data());
  if (status != 0) {
    std::cout << "Solver returned error code " << status << std::endl;
    solution.clear();
  }
  return status;
}

// The template bodies are in this file alone, so other files can link to these two value types and
// no others.
template class SymmetricRows<double>;
template class SymmetricRows<std::complex<double>>;
template int solveSymmetricSystem(const SymmetricRows<double>&, int, const QVector<double>&,
                                  QVector<double>&);
template int solveSymmetricSystem(const SymmetricRows<std::complex<double>>&, int,
                                  const QVector<std::complex<double>>&,
                                  QVector<std::complex<double>>&);

}  // namespace Mesh
}  // namespace Core
