/*
 * Wraps LAPACKE's _work calls, which take their workspace from the caller, so the buffers are
 * sized and allocated here. The inverses and decompositions first screen their input for NaN and
 * infinity, then chain the LAPACK steps and stop at the first nonzero status. LuInverter and
 * SingularValues keep their buffers between calls, so one object must not serve two threads at
 * once. Nested SerialBlasScope objects share a per-thread record of the outer thread count. The
 * complex types are defined before lapacke.h is included so that std::complex arrays pass to it
 * without casts.
 */
#include "libraries/math/dense_kernels.h"

#include <complex>

#ifndef lapack_complex_float
#define lapack_complex_float std::complex<float>
#endif
#ifndef lapack_complex_double
#define lapack_complex_double std::complex<double>
#endif
#include <lapacke.h>

#include <omp.h>

#include <algorithm>
#include <cmath>

namespace DenseKernels {

namespace {

// Room behind every matrix ZGESVD reads, see SingularValues.
constexpr std::size_t kSpareElements = 4;

// Zero means that no SerialBlasScope is alive on this thread; otherwise it is the count in force
// before the outermost one.
int& outerThreads() {
  static thread_local int threads = 0;
  return threads;
}

std::size_t squared(int n) {
  return static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
}

// std::imag of a real value is 0, so one template serves both double and Complex arrays.
template <typename T>
bool finite(const T* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(std::real(values[i])) || !std::isfinite(std::imag(values[i])))
      return false;
  return true;
}

}  // namespace

// For example, -5 becomes -4. kNonFiniteInput is negative too and would be shifted, so test for it
// before converting.
int lapackParameterNumber(int status) {
  return status < 0 ? status + 1 : status;
}

// The outermost scope records the count; an inner one finds the record nonzero and only marks
// itself nested. Starting from 8 threads, the outer scope saves 8 and the inner one saves 1, so
// destruction in reverse order restores 1, then 8.
SerialBlasScope::SerialBlasScope() : saved_(omp_get_max_threads()) {
  if (outerThreads() == 0)
    outerThreads() = saved_;
  else
    nested_ = true;
  omp_set_num_threads(1);
}

SerialBlasScope::~SerialBlasScope() {
  omp_set_num_threads(saved_);
  if (!nested_)
    outerThreads() = 0;
}

int SerialBlasScope::savedThreads() const {
  return outerThreads();
}

void complexProduct(int rows, int inner, int cols, const Complex* A, const Complex* B, Complex* C) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      double re = 0.0;
      double im = 0.0;
      for (int k = 0; k < inner; ++k) {
        const Complex x = A[r * inner + k];
        const Complex y = B[k * cols + c];
        re += x.real() * y.real() - x.imag() * y.imag();
        im += x.imag() * y.real() + x.real() * y.imag();
      }
      // Stored once the sum is complete; with inner = 0 the entry becomes zero.
      C[r * cols + c] = {re, im};
    }
  }
}

int luInverse(int n, double* a) {
  if (n <= 0)
    return 0;
  if (!finite(a, squared(n)))
    return kNonFiniteInput;
  std::vector<lapack_int> pivots(n);
  std::vector<double> work(squared(n));
  lapack_int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, a, n, pivots.data());
  if (info == 0)
    info = LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, a, n, pivots.data(), work.data(), n * n);
  return info;
}

int packedSymmetricInverse(int n, double* ap) {
  if (n <= 0)
    return 0;
  // For n = 3 this is 6 elements, with (1, 2) at 1 + 2 * 3 / 2 = 4.
  const std::size_t packed = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
  if (!finite(ap, packed))
    return kNonFiniteInput;
  std::vector<lapack_int> pivots(n);
  std::vector<double> work(static_cast<std::size_t>(n));
  lapack_int info = LAPACKE_dsptrf_work(LAPACK_COL_MAJOR, 'U', n, ap, pivots.data());
  if (info == 0)
    info = LAPACKE_dsptri_work(LAPACK_COL_MAJOR, 'U', n, ap, pivots.data(), work.data());
  return info;
}

int luInverse(int n, Complex* a) {
  if (n <= 0)
    return 0;
  return LuInverter(n).invert(a);
}

// ZGECON needs 2n complex and 2n real elements, while ZGETRI is handed n * n: for n = 1 the 2
// decides, for n = 3 the 9.
LuInverter::LuInverter(int n)
    : n_(std::max(n, 0)),
      pivots_(std::max(n_, 1)),
      work_(std::max<std::size_t>(squared(n_), 2 * static_cast<std::size_t>(n_))),
      rwork_(2 * static_cast<std::size_t>(std::max(n_, 1))) {}

int LuInverter::invert(Complex* a, double* rcond) {
  const int n = n_;
  if (n == 0) {
    if (rcond != nullptr)
      *rcond = 1.0;
    return 0;
  }
  if (!finite(a, squared(n)))
    return kNonFiniteInput;
  // Summed before ZGETRF overwrites a. For the rows (1, 2) and (3, 4) the column sums are 4 and 6,
  // so norm is 6.
  double norm = 0.0;
  if (rcond != nullptr) {
    // The array is the transpose of the row-major matrix: its infinity norm is
    // the matrix's 1-norm.
    for (int c = 0; c < n; ++c) {
      double column = 0.0;
      for (int r = 0; r < n; ++r) column += std::abs(a[r * n + c]);
      norm = std::max(norm, column);
    }
  }
  lapack_int info = LAPACKE_zgetrf_work(LAPACK_COL_MAJOR, n, n, a, n, pivots_.data());
  if (info != 0)
    return info;
  if (rcond != nullptr) {
    *rcond = 0.0;
    // ZGECON works from the LU factors, so it must run before ZGETRI replaces them with the
    // inverse.
    info = LAPACKE_zgecon_work(LAPACK_COL_MAJOR, 'I', n, a, n, norm, rcond, work_.data(),
                               rwork_.data());
    if (info != 0)
      return info;
  }
  return LAPACKE_zgetri_work(LAPACK_COL_MAJOR, n, a, n, pivots_.data(), work_.data(), n * n);
}

int eigenVectors(int n, Complex* A, Complex* VL, Complex* W, Complex* VR, int* stage) {
  if (stage != nullptr)
    *stage = 0;
  if (n <= 0)
    return n == 0 ? 0 : -5;  // LAPACKE's number of the order argument
  if (!finite(A, squared(n)))
    return kNonFiniteInput;
  // ZGEEV needs 2n reals; the max matters for n = 1, which gets 2.
  std::vector<double> rwork(static_cast<std::size_t>(n) * std::max(2, n));
  Complex query(0.0, 0.0);
  lapack_int status = LAPACKE_zgeev_work(LAPACK_COL_MAJOR, 'V', 'V', n, A, n, W, VL, n, VR, n,
                                         &query, -1, rwork.data());
  if (status != 0) {
    if (stage != nullptr)
      *stage = 1;
    return status;
  }
  // With a work length of -1 ZGEEV only stores its preferred size in the real part of query.
  const int lwork = std::max(1, static_cast<int>(query.real()));
  std::vector<Complex> work(lwork);
  status = LAPACKE_zgeev_work(LAPACK_COL_MAJOR, 'V', 'V', n, A, n, W, VL, n, VR, n, work.data(),
                              lwork, rwork.data());
  if (status != 0 && stage != nullptr)
    *stage = 2;
  return status;
}

int realEigenValues(int n, double* A, double* wr, double* wi) {
  if (n <= 0)
    return n == 0 ? 0 : -4;  // LAPACKE's number of the order argument
  if (!finite(A, squared(n)))
    return kNonFiniteInput;
  // With 'N' for both sides no eigenvectors are written, so one dummy with leading dimension 1
  // stands for both arrays.
  double query = 0.0, dummy = 0.0;
  lapack_int info = LAPACKE_dgeev_work(LAPACK_COL_MAJOR, 'N', 'N', n, A, n, wr, wi, &dummy, 1,
                                       &dummy, 1, &query, -1);
  if (info != 0)
    return info;
  std::vector<double> work(std::max(1, static_cast<int>(query)));
  return LAPACKE_dgeev_work(LAPACK_COL_MAJOR, 'N', 'N', n, A, n, wr, wi, &dummy, 1, &dummy, 1,
                            work.data(), static_cast<int>(work.size()));
}

// For a square matrix ZGESVD needs at least 3n complex and 5n real work elements; 10n covers both
// without a workspace query.
SingularValues::SingularValues(int n)
    : n_(std::max(n, 0)),
      a_(squared(n_) + kSpareElements),
      work_(std::max(1, 10 * n_)),
      rwork_(std::max(1, 10 * n_)) {}

int SingularValues::values(const Complex* A, double* S) {
  const int n = n_;
  if (n == 0)
    return 0;
  if (!finite(A, squared(n)))
    return kNonFiniteInput;
  // ZGESVD destroys its input, so the caller's const matrix is copied.
  std::copy(A, A + squared(n), a_.begin());
  Complex dummy;
  return LAPACKE_zgesvd_work(LAPACK_COL_MAJOR, 'N', 'N', n, n, a_.data(), n, S, &dummy, 1, &dummy,
                             1, work_.data(), static_cast<int>(work_.size()), rwork_.data());
}

int SingularValues::decompose(const Complex* A, double* S, Complex* U, Complex* VT) {
  const int n = n_;
  if (n == 0)
    return 0;
  const std::size_t nn = squared(n);
  if (!finite(A, nn))
    return kNonFiniteInput;
  // Only the first decompose allocates here; values() does without these two buffers.
  u_.resize(nn + kSpareElements);
  vt_.resize(nn + kSpareElements);
  std::copy(A, A + nn, a_.begin());
  const lapack_int info = LAPACKE_zgesvd_work(LAPACK_COL_MAJOR, 'A', 'A', n, n, a_.data(), n, S,
                                              u_.data(), n, vt_.data(), n, work_.data(),
                                              static_cast<int>(work_.size()), rwork_.data());
  // Only nn elements go out, so the caller's arrays need no spare room. The copy also runs after a
  // failure: check the status before using U and VT.
  std::copy(u_.begin(), u_.begin() + nn, U);
  std::copy(vt_.begin(), vt_.begin() + nn, VT);
  return info;
}

}  // namespace DenseKernels
