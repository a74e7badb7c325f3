#pragma once
// A second insertion-loss fit for the USB cable tests, independent of the library's DGELS.

#include <cmath>
#include <vector>

namespace orim_test {

// The four coefficients of sum_i (y_i - c0 - c1 sqrt f - c2 f - c3 f^1.5)^2 -> min through the
// normal equations in long double, independent of the library's DGELS.
inline void usbCableNormalEquationsFit(const std::vector<double>& f, const std::vector<double>& y,
                                       long double c[4]) {
  long double a[4][5] = {};
  for (size_t i = 0; i < f.size(); ++i) {
    const long double basis[4] = {1.0L, std::sqrt((long double)f[i]), (long double)f[i],
                                  std::pow((long double)f[i], 1.5L)};
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) a[r][k] += basis[r] * basis[k];
      a[r][4] += basis[r] * y[i];
    }
  }
  for (int p = 0; p < 4; ++p)
    for (int r = p + 1; r < 4; ++r) {
      const long double factor = a[r][p] / a[p][p];
      for (int k = p; k < 5; ++k) a[r][k] -= factor * a[p][k];
    }
  for (int r = 3; r >= 0; --r) {
    long double sum = a[r][4];
    for (int k = r + 1; k < 4; ++k) sum -= a[r][k] * c[k];
    c[r] = sum / a[r][r];
  }
}

// The fit's weights, 0.5 e^(-i/N) in single precision.
inline std::vector<double> usbCableFitWeights(size_t n) {
  std::vector<double> w(n);
  for (size_t i = 0; i < n; ++i) w[i] = static_cast<float>(0.5 * std::exp(-double(i) / double(n)));
  return w;
}

}  // namespace orim_test
