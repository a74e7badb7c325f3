#pragma once
// The one face of the dense LAPACK and BLAS kernels every numeric module
// shares: the complex product, LU inverses, the complex eigen-decomposition and
// singular values. Callers keep their own messages and error types; what a
// LAPACK status means, how OpenBLAS is kept inside our buffers and how many
// threads it may use are settled here.
//
// Status rule: a routine returning int returns the LAPACKE status of its first
// failing call, 0 on success. A positive status is a numerical failure (a zero
// pivot, no convergence); a negative one an illegal argument, numbered as
// LAPACKE numbers it (see lapackParameterNumber). Input holding NaN or
// infinity gives kNonFiniteInput without calling LAPACK, so none of LAPACK's
// illegal-value lines reach a user: callers name the step that produced it.
//
// Thread rule: OpenBLAS follows the calling thread's OpenMP thread count, and
// threading the many small panel operations of mid-sized factorisations costs
// far more in fork and join than it gains (dramatically so on a busy machine).
// Code that runs many factorisations holds a SerialBlasScope around them.

#include <complex>
#include <cstddef>
#include <limits>
#include <vector>

namespace DenseKernels {

using Complex = std::complex<double>;

constexpr int kNonFiniteInput = std::numeric_limits<int>::min();

// LAPACK's own number of the parameter an illegal-argument status names.
// LAPACKE counts its leading layout argument, so its numbers are one above
// LAPACK's; a non-negative status is returned unchanged.
int lapackParameterNumber(int status);

// Runs the OpenBLAS calls of the calling thread single-threaded while it
// lives. Scopes nest; savedThreads() is the count in force before the
// outermost one, for the caller's own parallel loops.
class SerialBlasScope {
 public:
  SerialBlasScope();
  ~SerialBlasScope();
  SerialBlasScope(const SerialBlasScope&) = delete;
  SerialBlasScope& operator=(const SerialBlasScope&) = delete;
  int savedThreads() const;

 private:
  int saved_;
  bool nested_ = false;
};

// C (rows x cols) = A (rows x inner) * B (inner x cols), row-major, by direct
// summation (no conjugation). C must not alias A or B.
void complexProduct(int rows, int inner, int cols, const Complex* A, const Complex* B, Complex* C);

// In-place inverse of the n x n matrix a by LU (xGETRF, xGETRI). The inverse
// of the transpose is the transpose of the inverse, so row-major in gives
// row-major out. On failure a holds LAPACK's leftovers.
int luInverse(int n, double* a);
int luInverse(int n, Complex* a);

// In-place inverse of the symmetric n x n matrix held as its upper triangle packed by columns
// (element (i, j), i <= j, at i + j(j + 1)/2), by Bunch-Kaufman (DSPTRF, DSPTRI). A positive
// status is the 1-based index of an exactly zero pivot block: the matrix is singular.
int packedSymmetricInverse(int n, double* ap);

// The same for many matrices of one order without allocating per matrix.
class LuInverter {
 public:
  explicit LuInverter(int n);
  // With rcond, the reciprocal condition number in the 1-norm is estimated
  // (ZGECON) between factorisation and inversion and stored there.
  int invert(Complex* a, double* rcond = nullptr);

 private:
  int n_;
  std::vector<int> pivots_;
  std::vector<Complex> work_;
  std::vector<double> rwork_;
};

// ZGEEV with left and right eigenvectors on column-major arrays (leading
// dimension n; eigenvector k at k*n .. k*n + n - 1): a workspace query, then
// the decomposition. A is overwritten; VL and VR hold n*n values, W n. stage
// (when given) receives 1 when the query failed and 2 when the decomposition
// did.
int eigenVectors(int n, Complex* A, Complex* VL, Complex* W, Complex* VR, int* stage = nullptr);

// Eigenvalues only of the real n x n column-major matrix A (DGEEV without
// vectors, after a workspace query); A is overwritten, wr and wi receive the
// real and imaginary parts.
int realEigenValues(int n, double* A, double* wr, double* wi);

// ZGESVD of n x n matrices handed over column-major as they are, with buffers
// reused from one matrix to the next. OpenBLAS 0.3.21's complex matrix-vector
// kernel, reached through ZGESVD, reads past the end of the matrix and of the
// singular-vector matrices (two elements seen under valgrind for a 4x4
// matrix), so the decomposition runs in buffers of our own with spare
// elements behind them.
class SingularValues {
 public:
  explicit SingularValues(int n);
  // Singular values only, descending, into S (n values).
  int values(const Complex* A, double* S);
  // The full decomposition A = U diag(S) VT (column-major, n*n values each).
  int decompose(const Complex* A, double* S, Complex* U, Complex* VT);

 private:
  int n_;
  std::vector<Complex> a_, u_, vt_, work_;
  std::vector<double> rwork_;
};

}  // namespace DenseKernels
