/*
 * Builds the port transform as a dense matrix, in the same row order and with the same entries as
 * the sparse rows of transformRows.
 */
#include "libraries/sparameters/mixed_mode_transform.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

void buildMixedModeTransform(int k, int m, int N, std::vector<double>& transform) {
  if (k < 0 || m < 0 || N < 0)
    throw std::out_of_range("buildMixedModeTransform: negative port count");
  const size_t n = static_cast<size_t>(N);
  transform.assign(n * n, 0.0);
  // With 1/sqrt(2) the paired rows have unit length, so for 2k + m = N the transpose is the
  // inverse.
  const double s = 1.0 / std::sqrt(2.0);
  // at(): more pairs or ports than the matrix has fail before anything is used.
  for (int i = 0; i < k; ++i) {
    const size_t row_d = static_cast<size_t>(i);
    // For k = 2, m = 1, N = 5 the common rows are 2 and 3, and the single port keeps row 4.
    const size_t row_c = static_cast<size_t>(k + i);
    const size_t col = static_cast<size_t>(2 * i);
    if (row_d >= n || row_c >= n || col + 1 >= n)
      throw std::out_of_range("buildMixedModeTransform: more pairs than ports");
    transform.at(row_d * n + col) = s;
    transform.at(row_d * n + col + 1) = -s;
    transform.at(row_c * n + col) = s;
    transform.at(row_c * n + col + 1) = s;
  }
  for (int j = 0; j < m; ++j) {
    const size_t index = static_cast<size_t>(2 * k + j);
    if (index >= n)
      throw std::out_of_range("buildMixedModeTransform: more ports than the matrix has");
    transform.at(index * n + index) = 1.0;
  }
}
