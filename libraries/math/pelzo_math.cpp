// The matrix algebra and LAPACK-based functions of pelzo_math.h; the spectral
// ones are in pelzo_math_signals.cpp.
#include "libraries/math/pelzo_math.h"

#include "libraries/math/dense_kernels.h"
#include "libraries/support/errors.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char kSource[] = "libraries/math/pelzo_math";

}  // namespace

// --- matrix algebra --------------------------------------------------------------

void complexMatrixLinearCombination(int rows, int cols, const pelzo_complex* A,
                                    const pelzo_complex* B, pelzo_complex alpha, pelzo_complex beta,
                                    pelzo_complex* out) {
  const int count = rows * cols;
  // Element i depends only on the inputs at i, so out may be the same array as A or B.
  for (int i = 0; i < count; ++i) out[i] = alpha * A[i] + beta * B[i];
}

void complexMatrixScale(int rows, int cols, const pelzo_complex* A, pelzo_complex c,
                        pelzo_complex* out) {
  const int count = rows * cols;
  for (int i = 0; i < count; ++i) out[i] = c * A[i];
}

void complexMatrixScaleInPlace(int rows, int cols, pelzo_complex* A, pelzo_complex c) {
  const int count = rows * cols;
  for (int i = 0; i < count; ++i) A[i] *= c;
}

// Computes the m x n product C of the row-major matrices A (m x k) and B (k x n).
void realMatrixMultiply(int m, int k, int n, const double* A, const double* B, double* C) {
  if (m <= 0 || n <= 0)
    return;
  // An empty sum is zero. BLAS would refuse k = 0 as the leading dimension of A, so C is filled
  // here instead.
  if (k <= 0) {
    std::fill(C, C + m * n, 0.0);
    return;
  }
  // In row-major order each leading dimension is the column count: k for A, n for B and C. With
  // beta 0.0 the old contents of C do not matter.
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, m, n, k, 1.0, A, k, B, n, 0.0, C, n);
}

void complexMatrixMultiply(int m, int k, int n, const pelzo_complex* A, const pelzo_complex* B,
                           pelzo_complex* C) {
  // A negative k is treated as 0, which makes every entry of C zero.
  if (m > 0 && n > 0)
    DenseKernels::complexProduct(m, std::max(k, 0), n, A, B, C);
}

// For a 2 x 3 matrix, element (0, 2) at A[2] goes to out[2 * 2 + 0] = out[4], conjugated. Writing
// out of order like this needs an out that does not overlap A.
void complexMatrixConjugateTranspose(int rows, int cols, const pelzo_complex* A,
                                     pelzo_complex* out) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) out[c * rows + r] = std::conj(A[r * cols + c]);
}

// Conjugates as well as transposes; afterwards the array holds a cols x rows matrix.
void pelzoMatrixTransposeSelfComplex(int rows, int cols, pelzo_complex* A) {
  try {
    if (rows <= 0 || cols <= 0)
      return;
    // The transpose reads entries after others have been written, so it needs a separate source.
    // The allocation can throw, hence the try block.
    const std::vector<pelzo_complex> copy(A, A + rows * cols);
    complexMatrixConjugateTranspose(rows, cols, copy.data(), A);
  }
  PELZO_CATCH_STD("pelzoMatrixTransposeSelfComplex", kSource, )
}

double complexMatrixFrobeniusNorm(int n, const pelzo_complex* A) {
  double sum = 0.0;
  // std::norm is the squared magnitude: 3 + 4i adds 25, so a 1 x 1 matrix holding it has norm 5.
  for (int i = 0; i < n * n; ++i) sum += std::norm(A[i]);
  return std::sqrt(sum);
}

// Uses log(z + s) with s a square root of z * z - 1. Both roots are valid up to the sign of the
// result, because (z + s)(z - s) = 1.
void complexArcCosh(pelzo_complex z, pelzo_complex* out) {
  pelzo_complex s = std::sqrt(z * z - 1.0);
  // Picks the root that adds to z instead of cancelling it. For z = -2, s = 1.732 would leave
  // -0.268 and lose digits; flipped, the sum is -3.732 and the real part of its logarithm 1.317.
  if (z.real() * s.real() < 0.0)
    s = -s;
  const pelzo_complex w = std::log(z + s);
  *out = w.real() < 0.0 ? -w : w;
}

// --- LAPACK-based ------------------------------------------------------------------

namespace {

// The inverse of `in` into `out`, which is left alone when the matrix is singular; a failure
// is reported with `message` under the public function's name.
template <typename T>
bool checkedInverse(int n, const T* in, T* out, const char* message, const char* function) {
  // Bad arguments go through the computation failure path, so they are reported in both error
  // modes.
  if (n < 0 || (n > 0 && (in == nullptr || out == nullptr))) {
    pelzoComputationFailure(message, function, kSource, __LINE__);
    return false;
  }
  if (n == 0)
    return true;
  // luInverse works in place and leaves partial factors behind on failure. The copy keeps those
  // out of the caller's arrays and lets in and out be the same array.
  std::vector<T> a(in, in + n * n);
  // Any nonzero status fails here: a zero pivot, an illegal argument or kNonFiniteInput.
  if (DenseKernels::luInverse(n, a.data()) != 0) {
    pelzoComputationFailure(message, function, kSource, __LINE__);
    return false;
  }
  std::copy(a.begin(), a.end(), out);
  return true;
}

// Hands LAPACK's status to the caller; a failure is reported under the public function's name.
bool lapackStatusOk(lapack_int status, int* info, const char* message, const char* function) {
  // Stored before the failure call, which may throw, so the caller has the status in either mode.
  if (info != nullptr)
    *info = status;
  if (status == 0)
    return true;
  pelzoComputationFailure(message, function, kSource, __LINE__);
  return false;
}

}  // namespace

bool pelzoMatrixInverse(int n, const double* in, double* out) {
  try {
    return checkedInverse(n, in, out, "Cannot calculate inverse matrix.", "pelzoMatrixInverse");
  }
  PELZO_CATCH_STD("pelzoMatrixInverse", kSource, false)
}

bool pelzoMatrixInverseComplex(int n, const pelzo_complex* in, pelzo_complex* out) {
  try {
    return checkedInverse(n, in, out, "Cannot calculate inverse complex matrix.",
                          "pelzoMatrixInverseComplex");
  }
  PELZO_CATCH_STD("pelzoMatrixInverseComplex", kSource, false)
}

bool pelzoEigenVectorsComplex(int n, pelzo_complex* A, pelzo_complex* VL, pelzo_complex* W,
                              pelzo_complex* VR, int* info) {
  const char* message = "Cannot find eigenvalues.";
  try {
    // The order is settled before the kernel is called: 0 succeeds with nothing written to the
    // arrays, and a negative order sets info to -1.
    if (n <= 0) {
      if (info != nullptr)
        *info = n == 0 ? 0 : -1;
      if (n == 0)
        return true;
      pelzoComputationFailure(message, "pelzoEigenVectorsComplex", kSource, __LINE__);
      return false;
    }
    // No stage is requested, so a failed workspace query and a failed decomposition give the same
    // message. A, overwritten by the kernel, is the caller's own array.
    const int status = DenseKernels::eigenVectors(n, A, VL, W, VR);
    return lapackStatusOk(status, info, message, "pelzoEigenVectorsComplex");
  }
  PELZO_CATCH_STD("pelzoEigenVectorsComplex", kSource, false)
}

// Least-squares fit of y by the sum of coefficients[i] * x ^ p[i], solved by DGELS. For x = {1,
// 2}, p = {0, 1} and y = {3, 5}, the matrix is stored as {1, 1, 1, 2} and the coefficients are {1,
// 2}.
bool pelzoPolynomialFitting(int m, const double* x, const double* y, int n, const double* p,
                            double* coefficients, int* info) {
  const char* message = "Cannot perform polynomial fitting.";
  try {
    lapack_int status = 0;
    // At least as many points as powers are required; with fewer, DGELS would solve a minimum-norm
    // problem instead of a fit.
    if (n <= 0 || m < n) {
      status = -2;
    } else {
      // Column-major m x n design matrix A[j, i] = x_j ^ p_i.
      std::vector<double> a(static_cast<size_t>(m) * n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) a[j + static_cast<size_t>(m) * i] = std::pow(x[j], p[i]);
      // DGELS overwrites the right-hand side: the first n elements become the solution, so y is
      // copied and b keeps room for all m points.
      std::vector<double> b(y, y + m);
      double query = 0.0;
      status =
          LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'N', m, n, 1, a.data(), m, b.data(), m, &query, -1);
      if (status == 0) {
        const int lwork = std::max(1, static_cast<int>(query));
        std::vector<double> work(lwork);
        status = LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'N', m, n, 1, a.data(), m, b.data(), m,
                                    work.data(), lwork);
      }
      // On failure the caller's coefficients stay untouched.
      if (status == 0)
        std::copy(b.begin(), b.begin() + n, coefficients);
    }
    return lapackStatusOk(status, info, message, "pelzoPolynomialFitting");
  }
  PELZO_CATCH_STD("pelzoPolynomialFitting", kSource, false)
}
