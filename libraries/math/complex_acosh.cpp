#include "libraries/math/complex_acosh.h"

#include <cmath>

std::complex<double> complexAcosh(const std::complex<double>& z) {
  // z^2 overflows above about 1e154; there sqrt(z^2 - 1) = +-z sqrt(1 - 1/z^2), and the sign
  // rule below settles which root.
  constexpr double kLarge = 1e150;
  std::complex<double> w;
  if (std::abs(z.real()) > kLarge || std::abs(z.imag()) > kLarge) {
    const std::complex<double> inverse = 1.0 / z;
    w = z * std::sqrt(1.0 - inverse * inverse);
  } else {
    w = std::sqrt(z * z - 1.0);
  }
  if (z.real() * w.real() < 0.0)
    w = -w;
  std::complex<double> result = std::log(z + w);
  if (result.real() < 0.0)
    result = -result;
  return result;
}
