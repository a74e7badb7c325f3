#include "libraries/math/complex_fft.h"

#include "libraries/math/fftw_planner_p.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// FFTW's planner is not thread-safe, its execution is: one plan per length and
// direction, made under the planner lock that the real transforms share, and
// run with the new-array interface.
fftw_plan complexPlan(std::uint64_t n, int sign) {
  if (n == 0 || n > static_cast<std::uint64_t>(INT_MAX))
    return nullptr;
  static std::map<std::pair<std::uint64_t, int>, fftw_plan> plans;
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  fftw_plan& plan = plans[{n, sign}];
  if (plan == nullptr) {
    fftw_complex* a = fftw_alloc_complex(n);
    fftw_complex* b = fftw_alloc_complex(n);
    if (a != nullptr && b != nullptr)
      plan = fftw_plan_dft_1d(static_cast<int>(n), a, b, sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD,
                              FFTW_ESTIMATE);
    fftw_free(a);
    fftw_free(b);
  }
  return plan;
}

}  // namespace

bool complexFft(std::uint64_t n, const std::complex<double>* in, std::complex<double>* out,
                int sign) {
  fftw_plan plan = complexPlan(n, sign);
  if (plan == nullptr)
    return false;
  // The plans were made for fftw_malloc's alignment and out-of-place use.
  FftwBuffer<fftw_complex> a(n);
  FftwBuffer<fftw_complex> b(n);
  if (a.data == nullptr || b.data == nullptr)
    return false;
  for (std::uint64_t i = 0; i < n; ++i) {
    a.data[i][0] = in[i].real();
    a.data[i][1] = in[i].imag();
  }
  fftw_execute_dft(plan, a.data, b.data);
  for (std::uint64_t i = 0; i < n; ++i) out[i] = {b.data[i][0], b.data[i][1]};
  return true;
}

std::uint64_t fastFftLength(std::uint64_t n) {
  if (n <= 1)
    return 1;
  for (std::uint64_t m = n;; ++m) {
    std::uint64_t r = m;
    for (std::uint64_t p : {2u, 3u, 5u})
      while (r % p == 0) r /= p;
    if (r == 1)
      return m;
  }
}

namespace {

// exp(j pi alpha q^2), with alpha q^2 reduced modulo 2 before the angle is
// formed so that large q keep their accuracy.
std::complex<double> chirp(double alpha, std::uint64_t q) {
  const double q2 = static_cast<double>(q) * static_cast<double>(q);
  const double turns = std::fmod(alpha * q2, 2.0);
  const double angle = 3.141592653589793 * turns;
  return {std::cos(angle), std::sin(angle)};
}

}  // namespace

bool chirpTransform(std::uint64_t n, const std::complex<double>* in, std::uint64_t m, double alpha,
                    std::complex<double>* out) {
  if (m == 0)
    return true;
  if (n == 0) {
    std::fill(out, out + m, std::complex<double>(0.0, 0.0));
    return true;
  }
  // jk = (j^2 + k^2 - (k - j)^2) / 2 turns the sum into a convolution of
  // in[j] * conj(w_j) with w_q = exp(j pi alpha q^2), q = k - j.
  const std::uint64_t L = fastFftLength(n + m - 1);
  std::vector<std::complex<double>> a(L, {0.0, 0.0});
  std::vector<std::complex<double>> w(L, {0.0, 0.0});
  for (std::uint64_t j = 0; j < n; ++j) a[j] = in[j] * std::conj(chirp(alpha, j));
  for (std::uint64_t q = 0; q < m; ++q) w[q] = chirp(alpha, q);
  for (std::uint64_t q = 1; q < n; ++q) w[L - q] = chirp(alpha, q);
  if (!complexFft(L, a.data(), a.data(), -1) || !complexFft(L, w.data(), w.data(), -1))
    return false;
  for (std::uint64_t i = 0; i < L; ++i) a[i] *= w[i];
  if (!complexFft(L, a.data(), a.data(), +1))
    return false;
  const double scale = 1.0 / static_cast<double>(L);
  for (std::uint64_t k = 0; k < m; ++k) out[k] = a[k] * scale * std::conj(chirp(alpha, k));
  return true;
}
