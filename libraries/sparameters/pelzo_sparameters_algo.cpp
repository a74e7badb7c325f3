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

void identityBlock(int N, ComplexBlock& out) {
  const int n = N / 2;
  out.assign(static_cast<size_t>(n) * n, pelzo_complex(0.0, 0.0));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i) * n + i] = 1.0;
}

void splitBlocks(int N, const pelzo_complex* matrix, ComplexBlock& b11, ComplexBlock& b12,
                 ComplexBlock& b21, ComplexBlock& b22) {
  const int n = N / 2;
  const size_t size = static_cast<size_t>(n) * n;
  b11.resize(size);
  b12.resize(size);
  b21.resize(size);
  b22.resize(size);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const size_t k = static_cast<size_t>(r) * n + c;
      b11[k] = matrix[static_cast<size_t>(r) * N + c];
      b12[k] = matrix[static_cast<size_t>(r) * N + n + c];
      b21[k] = matrix[static_cast<size_t>(r + n) * N + c];
      b22[k] = matrix[static_cast<size_t>(r + n) * N + n + c];
    }
  }
}

void joinBlocks(int N, const ComplexBlock& b11, const ComplexBlock& b12, const ComplexBlock& b21,
                const ComplexBlock& b22, pelzo_complex* matrix) {
  const int n = N / 2;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const size_t k = static_cast<size_t>(r) * n + c;
      matrix[static_cast<size_t>(r) * N + c] = b11[k];
      matrix[static_cast<size_t>(r) * N + n + c] = b12[k];
      matrix[static_cast<size_t>(r + n) * N + c] = b21[k];
      matrix[static_cast<size_t>(r + n) * N + n + c] = b22[k];
    }
  }
}
