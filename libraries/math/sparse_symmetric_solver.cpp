#include "libraries/math/sparse_symmetric_solver.h"

#include "libraries/math/parallel_threads.h"

#include <suitesparse/umfpack.h>

#include <omp.h>

#include <algorithm>
#include <type_traits>

namespace SparseSolver {

namespace {

int& injectedFactorStatus() {
  static int status = 0;
  return status;
}

void umfpackControl(double* control) {
  umfpack_di_defaults(control);
  // The field solvers' matrices are symmetric in pattern and values: order A + Aᵀ and prefer
  // diagonal pivots, which roughly halves the fill of the default unsymmetric strategy.
  control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
}

// Runs the OpenBLAS calls of the calling thread on `threads` threads while it lives, never on
// more than the process's parallel work may use.
class BlasThreads {
 public:
  explicit BlasThreads(int threads) : saved_(omp_get_max_threads()) {
    omp_set_num_threads(std::clamp(threads, 1, ParallelThreads::parallelThreadCount()));
  }
  ~BlasThreads() { omp_set_num_threads(saved_); }
  BlasThreads(const BlasThreads&) = delete;
  BlasThreads& operator=(const BlasThreads&) = delete;

 private:
  int saved_;
};

// The last analysis made on this thread for each value type, with the pattern it was made for.
struct LastAnalysis {
  int n = 0;
  std::vector<int> start;
  std::vector<int> rows;
  std::shared_ptr<void> symbolic;
};

LastAnalysis& lastAnalysis(bool complex) {
  thread_local LastAnalysis last[2];
  return last[complex ? 1 : 0];
}

std::shared_ptr<void> symbolicHandle(void* symbolic, bool complex) {
  return std::shared_ptr<void>(symbolic, [complex](void* s) {
    complex ? umfpack_zi_free_symbolic(&s) : umfpack_di_free_symbolic(&s);
  });
}

constexpr bool isComplex(const double*) {
  return false;
}
constexpr bool isComplex(const Complex*) {
  return true;
}

}  // namespace

SparseSymmetricSolver::SparseSymmetricSolver(ValueType type) : type_(type) {}

SparseSymmetricSolver::~SparseSymmetricSolver() {
  release();
}

void SparseSymmetricSolver::setInjectedFactorStatus(int status) {
  injectedFactorStatus() = status;
}

void SparseSymmetricSolver::setThreadCount(int threads) {
  threads_ = threads;
}

void SparseSymmetricSolver::release() {
  const bool complex = type_ == ValueType::ComplexSymmetric;
  if (numeric_ != nullptr)
    complex ? umfpack_zi_free_numeric(&numeric_) : umfpack_di_free_numeric(&numeric_);
  numeric_ = nullptr;
  symbolic_.reset();
  factorBytes_ = 0;
}

int SparseSymmetricSolver::define(int n, const int* rowStart, const int* columns) {
  release();
  defined_ = false;
  if (n < 1 || rowStart == nullptr || rowStart[0] != 1)
    return kInvalidStructure;
  for (int r = 0; r < n; ++r) {
    if (rowStart[r + 1] < rowStart[r])
      return kInvalidStructure;
    int previous = 0;
    for (int e = rowStart[r] - 1; e < rowStart[r + 1] - 1; ++e) {
      const int c = columns[e];
      if (c < r + 1 || c > n || c <= previous)
        return kInvalidStructure;
      previous = c;
    }
  }
  const int entries = rowStart[n] - 1;

  // Mirror the upper triangle. Walking the rows in order appends every column's rows in
  // ascending order, as UMFPACK requires.
  std::vector<int> counts(static_cast<std::size_t>(n), 0);
  for (int e = 0; e < entries; ++e) {
    ++counts[static_cast<std::size_t>(columns[e] - 1)];
  }
  for (int r = 0; r < n; ++r)
    for (int e = rowStart[r] - 1; e < rowStart[r + 1] - 1; ++e)
      if (columns[e] - 1 != r)
        ++counts[static_cast<std::size_t>(r)];
  fullStart_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int c = 0; c < n; ++c)
    fullStart_[static_cast<std::size_t>(c) + 1] =
        fullStart_[static_cast<std::size_t>(c)] + counts[static_cast<std::size_t>(c)];
  const std::size_t full = static_cast<std::size_t>(fullStart_.back());
  fullRows_.assign(full, 0);
  sourceEntry_.assign(full, 0);
  std::vector<int> next(fullStart_.begin(), fullStart_.end() - 1);
  for (int r = 0; r < n; ++r) {
    for (int e = rowStart[r] - 1; e < rowStart[r + 1] - 1; ++e) {
      const int c = columns[e] - 1;
      const std::size_t at = static_cast<std::size_t>(next[static_cast<std::size_t>(c)]++);
      fullRows_[at] = r;
      sourceEntry_[at] = e;
      if (c != r) {
        const std::size_t mirror = static_cast<std::size_t>(next[static_cast<std::size_t>(r)]++);
        fullRows_[mirror] = c;
        sourceEntry_[mirror] = e;
      }
    }
  }
  fullValues_.assign(full * (type_ == ValueType::ComplexSymmetric ? 2 : 1), 0.0);
  n_ = n;
  defined_ = true;
  return 0;
}

template <typename T>
int SparseSymmetricSolver::analyseValues(const T* values) {
  constexpr bool complex = std::is_same<T, Complex>::value;
  if (!defined_ || complex != (type_ == ValueType::ComplexSymmetric))
    return kWrongPhase;
  for (std::size_t i = 0; i < sourceEntry_.size(); ++i) {
    if constexpr (complex) {
      fullValues_[2 * i] = values[sourceEntry_[i]].real();
      fullValues_[2 * i + 1] = values[sourceEntry_[i]].imag();
    } else {
      fullValues_[i] = values[sourceEntry_[i]];
    }
  }
  if (symbolic_)
    return 0;
  LastAnalysis& last = lastAnalysis(complex);
  if (last.symbolic && last.n == n_ && last.start == fullStart_ && last.rows == fullRows_) {
    symbolic_ = last.symbolic;
    return 0;
  }
  BlasThreads threads(threads_);
  double control[UMFPACK_CONTROL];
  double info[UMFPACK_INFO];
  umfpackControl(control);
  void* symbolic = nullptr;
  int status = 0;
  if constexpr (complex)
    status = umfpack_zi_symbolic(n_, n_, fullStart_.data(), fullRows_.data(), fullValues_.data(),
                                 nullptr, &symbolic, control, info);
  else
    status = umfpack_di_symbolic(n_, n_, fullStart_.data(), fullRows_.data(), fullValues_.data(),
                                 &symbolic, control, info);
  if (symbolic == nullptr)
    return status;
  symbolic_ = symbolicHandle(symbolic, complex);
  if (status == 0) {
    last.n = n_;
    last.start = fullStart_;
    last.rows = fullRows_;
    last.symbolic = symbolic_;
  }
  return status;
}

template <typename T>
int SparseSymmetricSolver::factorValues(const T* values) {
  if (injectedFactorStatus() != 0)
    return injectedFactorStatus();
  const int analysed = analyseValues(values);
  if (analysed != 0)
    return analysed;
  const bool complex = isComplex(values);
  if (numeric_ != nullptr)
    complex ? umfpack_zi_free_numeric(&numeric_) : umfpack_di_free_numeric(&numeric_);
  numeric_ = nullptr;
  BlasThreads threads(threads_);
  double control[UMFPACK_CONTROL];
  double info[UMFPACK_INFO];
  umfpackControl(control);
  int status = 0;
  if (complex)
    status = umfpack_zi_numeric(fullStart_.data(), fullRows_.data(), fullValues_.data(), nullptr,
                                symbolic_.get(), &numeric_, control, info);
  else
    status = umfpack_di_numeric(fullStart_.data(), fullRows_.data(), fullValues_.data(),
                                symbolic_.get(), &numeric_, control, info);
  factorBytes_ = static_cast<std::int64_t>(info[UMFPACK_NUMERIC_SIZE] * info[UMFPACK_SIZE_OF_UNIT]);
  return status;
}

template <typename T>
int SparseSymmetricSolver::solveValues(int count, const T* rhs, T* x) {
  constexpr bool complex = std::is_same<T, Complex>::value;
  if (numeric_ == nullptr || count < 1 || complex != (type_ == ValueType::ComplexSymmetric))
    return kWrongPhase;
  BlasThreads threads(threads_);
  double control[UMFPACK_CONTROL];
  double info[UMFPACK_INFO];
  umfpackControl(control);
  // No iterative refinement. Each step costs a residual, a backward-error estimate and a second
  // pass over the factors, about four plain solves in all, and gains nothing here: the
  // factorisation pivots on scaled rows, so a plain solve already leaves a residual at rounding
  // level (a few 1e-16 of |A| |x|), penalised rows included.
  control[UMFPACK_IRSTEP] = 0;
  // The workspace of a solve without refinement, made once per factorisation size.
  const std::size_t n = static_cast<std::size_t>(n_);
  solveIndexWork_.resize(n);
  solveWork_.resize((complex ? 4 : 1) * n);
  // A is symmetric, so solving with the pattern read as compressed columns is solving with A.
  for (int k = 0; k < count; ++k) {
    const std::size_t offset = static_cast<std::size_t>(k) * n;
    int status = 0;
    if constexpr (complex)
      status = umfpack_zi_wsolve(UMFPACK_A, fullStart_.data(), fullRows_.data(), fullValues_.data(),
                                 nullptr, reinterpret_cast<double*>(x + offset), nullptr,
                                 reinterpret_cast<const double*>(rhs + offset), nullptr, numeric_,
                                 control, info, solveIndexWork_.data(), solveWork_.data());
    else
      status = umfpack_di_wsolve(UMFPACK_A, fullStart_.data(), fullRows_.data(), fullValues_.data(),
                                 x + offset, rhs + offset, numeric_, control, info,
                                 solveIndexWork_.data(), solveWork_.data());
    if (status != 0)
      return status;
  }
  return 0;
}

int SparseSymmetricSolver::analyse(const double* values) {
  return analyseValues(values);
}
int SparseSymmetricSolver::analyse(const Complex* values) {
  return analyseValues(values);
}
int SparseSymmetricSolver::factor(const double* values) {
  return factorValues(values);
}
int SparseSymmetricSolver::factor(const Complex* values) {
  return factorValues(values);
}
int SparseSymmetricSolver::solve(int count, const double* rhs, double* x) {
  return solveValues(count, rhs, x);
}
int SparseSymmetricSolver::solve(int count, const Complex* rhs, Complex* x) {
  return solveValues(count, rhs, x);
}

std::int64_t SparseSymmetricSolver::factorBytes() const {
  return factorBytes_;
}

}  // namespace SparseSolver
