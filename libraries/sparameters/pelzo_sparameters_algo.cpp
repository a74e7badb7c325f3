/*
 * Dense arithmetic on row-major complex n x n blocks. Products and inverses go to the
 * linear-algebra kernels, and a failed inversion travels on as NaN entries instead of a return
 * code.
 */
#include "libraries/sparameters/pelzo_sparameters_algo.h"

#include "libraries/math/dense_kernels.h"

#include <algorithm>
#include <limits>

const char kPelzoAlgoSource[] = "libraries/sparameters/pelzo_sparameters_algo";

ComplexBlock complexBlockProduct(int n, const ComplexBlock& A, const ComplexBlock& B) {
  ComplexBlock C(static_cast<size_t>(n) * n);
  complexMatrixMultiply(n, n, n, A.data(), B.data(), C.data());
  return C;
}

// Works entry by entry, so out may be A or B itself: entry i is read before it is overwritten.
void complexBlockCombination(int n, const ComplexBlock& A, const ComplexBlock& B, double alpha,
                             double beta, ComplexBlock& out) {
  out.resize(static_cast<size_t>(n) * n);
  for (size_t i = 0; i < out.size(); ++i) out[i] = alpha * A[i] + beta * B[i];
}

void complexBlockInverse(int n, const ComplexBlock& in, ComplexBlock& out) {
  out = in;
  if (n <= 0)
    return;
  const int info = DenseKernels::luInverse(n, out.data());
  if (info != 0) {
    // LAPACK leaves the factors behind; finite garbage would pass unnoticed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::fill(out.begin(), out.end(), pelzo_complex(nan, nan));
  }
}

// N counts the ports of both sides: N = 4 gives n = 2, with ones at indices 0 and 3.
void identityBlock(int N, ComplexBlock& out) {
  const int n = N / 2;
  out.assign(static_cast<size_t>(n) * n, pelzo_complex(0.0, 0.0));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i) * n + i] = 1.0;
}
