#pragma once
// The direct solver of the field solvers' sparse symmetric systems: real symmetric and complex
// symmetric (A = Aᵀ, no conjugation; such matrices are not Hermitian, so Cholesky-type solvers
// do not serve). The caller hands over the upper triangle, diagonal included, in compressed rows
// counted from 1; one factorisation then serves any number of right-hand sides.
//
// Each phase returns an int status, 0 on success: a negative status is an input the layer or
// UMFPACK refuses, a positive one a numerical failure (UMFPACK's singular-matrix warning among
// them). Phases run in order: define, then factor (which analyses the pattern the first time),
// then solve as often as needed.
//
// The analysis (the fill-reducing ordering and the frontal structure) depends on the pattern
// alone; UMFPACK reads the values only to report how many of them the ordering puts on the
// diagonal. Each thread therefore keeps its last analysis and hands it to the next solver of the
// same value type and pattern (an adaptive solver's next pass on an unchanged mesh, the next
// frequency on a settled one), which factorises exactly as with an analysis of its own. UMFPACK
// works on the full pattern, so the upper triangle is mirrored once at definition; its symmetric
// strategy keeps diagonal pivots where it can.
//
// Large diagonal penalties (1e20, 1e70) that pin potentials survive: UMFPACK scales each row by
// its sum before it pivots, so a penalised row becomes an identity row.

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace SparseSolver {

using Complex = std::complex<double>;

// Status of a structure the layer refuses before UMFPACK sees it (a row pointer that does not
// start at 1 or goes backwards, a column outside the upper triangle or out of order).
constexpr int kInvalidStructure = -100;
// Status of a phase called out of order (factor before define, solve before factor) or with a
// right-hand-side count below 1.
constexpr int kWrongPhase = -101;

class SparseSymmetricSolver {
 public:
  enum class ValueType { Real, ComplexSymmetric };

  explicit SparseSymmetricSolver(ValueType type);
  ~SparseSymmetricSolver();
  SparseSymmetricSolver(const SparseSymmetricSolver&) = delete;
  SparseSymmetricSolver& operator=(const SparseSymmetricSolver&) = delete;

  // n rows; rowStart holds n + 1 pointers (the first 1), columns rowStart[n] - 1 column numbers,
  // both counted from 1, columns ascending within a row and never left of the diagonal.
  int define(int n, const int* rowStart, const int* columns);

  // The fill-reducing analysis alone; factor() runs it when it has not run yet. The values are
  // those of the defined entries, in their order (real or complex as the value type says).
  int analyse(const double* values);
  int analyse(const Complex* values);

  int factor(const double* values);
  int factor(const Complex* values);

  // rhs holds count vectors of n values one after another; x receives the solutions in the same
  // layout (x must not alias rhs).
  int solve(int count, const double* rhs, double* x);
  int solve(int count, const Complex* rhs, Complex* x);

  // BLAS threads inside the factorisation and the solves; 1 by default. The fronts of 2-D meshes
  // are small, and threading them costs more in fork and join than it gains (on a busy machine
  // many times more).
  void setThreadCount(int threads);

  // Bytes of the numeric factors after factor(), 0 before.
  std::int64_t factorBytes() const;

  // Test seam: while set to a non-zero value, factor() returns it without factorising, so the
  // callers' failure paths can be exercised. Not thread-safe; tests set and clear it.
  static void setInjectedFactorStatus(int status);

 private:
  template <typename T>
  int analyseValues(const T* values);
  template <typename T>
  int factorValues(const T* values);
  template <typename T>
  int solveValues(int count, const T* rhs, T* x);
  void release();

  ValueType type_;
  int n_ = 0;
  bool defined_ = false;
  // The full (mirrored) pattern in compressed columns counted from 0, and for each of its
  // entries the position of the defined upper-triangle value it takes.
  std::vector<int> fullStart_;
  std::vector<int> fullRows_;
  std::vector<int> sourceEntry_;
  std::vector<double> fullValues_;  // complex values interleaved (UMFPACK's packed form)
  // Workspace of the solves, kept between them.
  std::vector<int> solveIndexWork_;
  std::vector<double> solveWork_;
  std::shared_ptr<void> symbolic_;  // shared with the thread's last analysis
  void* numeric_ = nullptr;
  std::int64_t factorBytes_ = 0;
  int threads_ = 1;
};

}  // namespace SparseSolver
