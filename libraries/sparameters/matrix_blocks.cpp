/*
 * Copies the quadrants of a row-major matrix into four separate blocks and back, using the same
 * index arithmetic both ways so that a split followed by a join restores an even-sized matrix.
 */
#include "libraries/sparameters/matrix_blocks.h"

#include <cstddef>

void splitBlocks(int N, const std::complex<double>* matrix, ComplexBlock& b11, ComplexBlock& b12,
                 ComplexBlock& b21, ComplexBlock& b22) {
  const int n = N / 2;
  const size_t size = static_cast<size_t>(n) * n;
  // Blocks that already have this size are reused without a new allocation.
  b11.resize(size);
  b12.resize(size);
  b21.resize(size);
  b22.resize(size);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      // With N = 4, r = 1, c = 0, k is 2 and the sources are elements 4, 6, 12 and 14.
      const size_t k = static_cast<size_t>(r) * n + c;
      b11[k] = matrix[static_cast<size_t>(r) * N + c];
      b12[k] = matrix[static_cast<size_t>(r) * N + n + c];
      b21[k] = matrix[static_cast<size_t>(r + n) * N + c];
      b22[k] = matrix[static_cast<size_t>(r + n) * N + n + c];
    }
  }
}

// Each block must already hold n * n elements, as nothing is resized or checked here.
void joinBlocks(int N, const ComplexBlock& b11, const ComplexBlock& b12, const ComplexBlock& b21,
                const ComplexBlock& b22, std::complex<double>* matrix) {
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
