/*
 * Tests SparseSymmetricSolver by residual, by a hand-solved 2x2 system and by comparing solutions
 * bit for bit. Matrices are gathered as upper-triangle entries in a map, and toRows turns them
 * into the 1-based compressed rows that the solver takes. Calls go define (pattern only), factor
 * (values only), solve; the status test checks that a call made too early is refused.
 */
#include "libraries/math/sparse_symmetric_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

using SparseSolver::Complex;
using SparseSolver::SparseSymmetricSolver;

// A symmetric matrix given by its upper triangle, 0-based.
template <typename T>
struct UpperMatrix {
  int n = 0;
  // Keyed (row, column) with row <= column. The map's order is by row, then column, so toRows gets
  // each row's columns ascending without sorting.
  std::map<std::pair<int, int>, T> entries;

  // Either order of r and c reaches the same entry, and repeated calls sum up. An off-diagonal
  // coupling is therefore added once, not once per triangle.
  void add(int r, int c, T v) { entries[{std::min(r, c), std::max(r, c)}] += v; }

  // Counts row r's entries in start[r + 1], then sums them up from a base of 1. For the entries
  // (0,0), (0,1), (1,1) the counts {0, 2, 1} become start = {1, 3, 4}, with columns = {1, 2, 2}.
  void toRows(std::vector<int>& start, std::vector<int>& columns, std::vector<T>& values) const {
    start.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto& e : entries) ++start[static_cast<size_t>(e.first.first) + 1];
    start[0] = 1;
    for (int r = 0; r < n; ++r) start[r + 1] += start[r];
    columns.clear();
    values.clear();
    for (const auto& e : entries) {
      columns.push_back(e.first.second + 1);
      values.push_back(e.second);
    }
  }

  // max |Ax - b| / (max |A| * max |x| + max |b|) over one right-hand side.
  double backwardError(const T* x, const T* b) const {
    std::vector<T> ax(static_cast<size_t>(n), T{});
    double a_max = 0.0;
    for (const auto& e : entries) {
      const int r = e.first.first, c = e.first.second;
      ax[r] += e.second * x[c];
      // A stored off-diagonal entry stands for two matrix elements; the diagonal must not be
      // counted twice.
      if (r != c)
        ax[c] += e.second * x[r];
      a_max = std::max(a_max, std::abs(e.second));
    }
    double r_max = 0.0, x_max = 0.0, b_max = 0.0;
    for (int i = 0; i < n; ++i) {
      r_max = std::max(r_max, std::abs(ax[i] - b[i]));
      x_max = std::max(x_max, std::abs(x[i]));
      b_max = std::max(b_max, std::abs(b[i]));
    }
    return r_max / (a_max * x_max + b_max);
  }
};

// A 2-D grid operator shaped like the field solvers' matrices: a five-point stiffness times a
// material value per node, shifted by `shift` (making it indefinite), every `penalty_every`-th
// node pinned by a `penalty` diagonal.
template <typename T>
UpperMatrix<T> gridMatrix(int side, T material, T shift, double penalty, int penalty_every,
                          unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(0.5, 1.5);
  UpperMatrix<T> m;
  m.n = side * side;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const int p = i * side + j;
      // Adding a zero shift still creates the diagonal entry, so the pattern does not depend on
      // the shift.
      m.add(p, p, shift);
      // Looks only right and down, so each grid edge is met once. With side 3, node 5 (row 1,
      // column 2) has no right neighbour and gets -1 there, and its lower neighbour is 8.
      for (const int q : {j + 1 < side ? p + 1 : -1, i + 1 < side ? p + side : -1}) {
        if (q < 0)
          continue;
        const T k = material * jitter(rng);
        m.add(p, p, k);
        m.add(q, q, k);
        m.add(p, q, -k);
      }
    }
  // Assigns instead of adding, so a pinned diagonal equals the penalty exactly; expectSolves finds
  // pinned rows by that equality. Node 0 is pinned whatever the spacing.
  if (penalty > 0.0)
    for (int p = 0; p < m.n; p += penalty_every) m.entries[{p, p}] = T(penalty);
  return m;
}

// Solves for random right-hand sides and bounds the backward error of each. `penalty` must be the
// value given to gridMatrix, or 0.0 for a matrix without pinned nodes.
template <typename T>
void expectSolves(const UpperMatrix<T>& m, int rhs_count, double penalty, const char* label) {
  std::vector<int> start, columns;
  std::vector<T> values;
  m.toRows(start, columns, values);
  SparseSymmetricSolver solver(std::is_same<T, Complex>::value
                                   ? SparseSymmetricSolver::ValueType::ComplexSymmetric
                                   : SparseSymmetricSolver::ValueType::Real);
  ASSERT_EQ(solver.define(m.n, start.data(), columns.data()), 0) << label;
  ASSERT_EQ(solver.factor(values.data()), 0) << label;
  EXPECT_GT(solver.factorBytes(), 0) << label;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<T> rhs(static_cast<size_t>(m.n) * rhs_count);
  for (size_t i = 0; i < rhs.size(); ++i) {
    if constexpr (std::is_same<T, Complex>::value)
      rhs[i] = {u(rng), u(rng)};
    else
      rhs[i] = u(rng);
    // A penalised row carries the penalty times the value it pins, as the solvers set it.
    if (penalty > 0.0 && m.entries.at({int(i % m.n), int(i % m.n)}) == T(penalty))
      rhs[i] *= penalty;
  }
  std::vector<T> x(rhs.size());
  ASSERT_EQ(solver.solve(rhs_count, rhs.data(), x.data()), 0) << label;
  for (int k = 0; k < rhs_count; ++k) {
    const size_t at = static_cast<size_t>(k) * m.n;
    EXPECT_LT(m.backwardError(x.data() + at, rhs.data() + at), 1e-12) << label << " rhs " << k;
    if (penalty > 0.0) {  // the pinned value comes back
      // Looks at unknown 0, which gridMatrix pins. The neighbours' terms are divided by the
      // penalty and vanish beside the pinned value.
      EXPECT_NEAR(std::abs(x[at] - rhs[at] / T(penalty)), 0.0, 1e-12) << label;
    }
  }
}

// The solutions of `m` for the right-hand sides 1, 2, … n (one), with a solver of its own.
std::vector<Complex> solveOnce(const UpperMatrix<Complex>& m) {
  std::vector<int> start, columns;
  std::vector<Complex> values;
  m.toRows(start, columns, values);
  // This solver is gone when the function returns, so an analysis that a later call takes over has
  // to outlive it.
  SparseSymmetricSolver solver(SparseSymmetricSolver::ValueType::ComplexSymmetric);
  std::vector<Complex> rhs(static_cast<size_t>(m.n)), x(rhs.size());
  for (int i = 0; i < m.n; ++i) rhs[size_t(i)] = Complex(i + 1, -i);
  // EXPECT, because a fatal ASSERT is allowed only in functions returning void.
  EXPECT_EQ(solver.define(m.n, start.data(), columns.data()), 0);
  EXPECT_EQ(solver.factor(values.data()), 0);
  EXPECT_EQ(solver.solve(1, rhs.data(), x.data()), 0);
  return x;
}

}  // namespace

TEST(SparseSymmetricSolver, AnAnalysisServesTheNextSolverOfTheSamePattern) {
  // Two matrices of one pattern, the first with numerically zero diagonal entries (UMFPACK
  // counts the diagonal's non-zeros while it analyses), and one of another pattern.
  UpperMatrix<Complex> first = gridMatrix<Complex>(25, {2.1, -0.04}, 0.0, 1e20, 7, 2);
  // None of these is a multiple of 7, so no pinned node is touched. The zeros stay in the map as
  // entries, which keeps the pattern equal to that of `second`.
  for (int p : {5, 60, 61}) first.entries[{p, p}] = 0.0;
  const UpperMatrix<Complex> second = gridMatrix<Complex>(25, {4.4, -0.3}, {0.1, 0.2}, 1e20, 7, 9);
  const UpperMatrix<Complex> other = gridMatrix<Complex>(24, {2.1, -0.04}, 0.0, 1e20, 7, 2);
  ASSERT_EQ(first.entries.size(), second.entries.size());
  // On a thread of their own each starts without an analysis to take.
  auto fresh = [](const UpperMatrix<Complex>& m) {
    std::vector<Complex> x;
    std::thread([&] { x = solveOnce(m); }).join();
    return x;
  };
  auto same_bits = [](const std::vector<Complex>& a, const std::vector<Complex>& b) {
    // Compares bytes, which is stricter than ==: 0.0 and -0.0 differ here.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Complex)) == 0;
  };
  std::vector<Complex> after_first, after_second, after_other;
  // All five solves share one thread, so each can meet what the one before left behind. The last
  // comes after a different pattern and must not be affected by it.
  std::thread([&] {
    solveOnce(first);
    after_first = solveOnce(second);
    after_second = solveOnce(first);
    solveOnce(other);
    after_other = solveOnce(second);
  }).join();
  EXPECT_TRUE(same_bits(after_first, fresh(second)));
  EXPECT_TRUE(same_bits(after_second, fresh(first)));
  EXPECT_TRUE(same_bits(after_other, fresh(second)));
}

TEST(SparseSymmetricSolver, ComplexSymmetricAndRealIndefiniteSystemsSolve) {
  const Complex lossy(2.1, -0.04);  // a complex permittivity: A = Aᵀ but not Hermitian
  for (int rhs : {1, 4}) {
    expectSolves(gridMatrix<Complex>(30, lossy, 0.0, 0.0, 1, 1), rhs, 0.0, "complex");
    expectSolves(gridMatrix<Complex>(30, lossy, 0.0, 1e20, 7, 2), rhs, 1e20, "complex, 1e20");
    expectSolves(gridMatrix<Complex>(20, lossy, Complex(-0.3, 0.2), 0.0, 1, 4), rhs, 0.0,
                 "complex, shifted");
    expectSolves(gridMatrix<double>(30, 1.0, -0.35, 0.0, 1, 5), rhs, 0.0, "real indefinite");
    expectSolves(gridMatrix<double>(30, 1.0, 0.0, 1e70, 11, 6), rhs, 1e70, "real, 1e70");
  }
}

TEST(SparseSymmetricSolver, RefusalsAndFailuresReturnTheirStatus) {
  SparseSymmetricSolver solver(SparseSymmetricSolver::ValueType::Real);
  const int lower_start[] = {1, 2, 4};
  const int lower_columns[] = {1, 1, 2};  // row 2 names column 1, below the diagonal
  // 0-based row starts, which define refuses.
  const int zero_start[] = {0, 1, 2};
  // Row 1 holds columns 1 and 2, row 2 holds column 2: the full upper triangle of a 2x2 matrix.
  const int ok_start[] = {1, 3, 4};
  const int ok_columns[] = {1, 2, 2};
  const int unsorted_columns[] = {2, 1, 2};
  EXPECT_EQ(solver.define(2, lower_start, lower_columns), SparseSolver::kInvalidStructure);
  EXPECT_EQ(solver.define(2, zero_start, ok_columns), SparseSolver::kInvalidStructure);
  EXPECT_EQ(solver.define(2, ok_start, unsorted_columns), SparseSolver::kInvalidStructure);
  EXPECT_EQ(solver.define(0, ok_start, ok_columns), SparseSolver::kInvalidStructure);

  const double values[] = {2.0, 1.0, 3.0};
  double b[] = {1.0, 1.0}, x[2];
  // The refused define calls above must not have left a usable structure.
  EXPECT_EQ(solver.factor(values), SparseSolver::kWrongPhase);  // nothing defined
  ASSERT_EQ(solver.define(2, ok_start, ok_columns), 0);
  EXPECT_EQ(solver.solve(1, b, x), SparseSolver::kWrongPhase);  // not factorised
  const Complex complex_values[] = {2.0, 1.0, 3.0};
  EXPECT_EQ(solver.factor(complex_values), SparseSolver::kWrongPhase);  // wrong value type

  // Set on the class, not on this solver, so it has to go back to 0 before the real factorisation
  // below.
  SparseSymmetricSolver::setInjectedFactorStatus(-7);
  EXPECT_EQ(solver.factor(values), -7);
  SparseSymmetricSolver::setInjectedFactorStatus(0);
  ASSERT_EQ(solver.factor(values), 0);
  // A count of zero right-hand sides is refused even though the matrix is factorised.
  EXPECT_EQ(solver.solve(0, b, x), SparseSolver::kWrongPhase);
  ASSERT_EQ(solver.solve(1, b, x), 0);
  // The determinant is 2 * 3 - 1 * 1 = 5, so x = ((3 - 1) / 5, (2 - 1) / 5).
  EXPECT_NEAR(x[0], 0.4, 1e-15);  // [[2 1] [1 3]] x = (1 1)
  EXPECT_NEAR(x[1], 0.2, 1e-15);

  // [[1 2] [2 4]] has determinant 4 - 4 = 0. The status is positive, unlike the injected failure
  // of -7.
  const double singular[] = {1.0, 2.0, 4.0};
  EXPECT_GT(solver.factor(singular), 0);  // UMFPACK's singular-matrix warning
}
