#include "libraries/math/pelzo_complex_fft.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

namespace {

// FFTW's planner is not thread-safe, its execution is: one plan per length and
// direction, made under a lock and run with the new-array interface.
fftw_plan complexPlan(std::uint64_t n, int sign) {
  if (n == 0 || n > static_cast<std::uint64_t>(INT_MAX))
    return nullptr;
  static std::mutex mutex;
  static std::map<std::pair<std::uint64_t, int>, fftw_plan> plans;
  std::lock_guard<std::mutex> lock(mutex);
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

bool pelzoComplexFft(std::uint64_t n, const std::complex<double>* in, std::complex<double>* out,
                     int sign) {
  fftw_plan plan = complexPlan(n, sign);
  if (plan == nullptr)
    return false;
  // The plans were made for fftw_malloc's alignment and out-of-place use.
  fftw_complex* a = fftw_alloc_complex(n);
  fftw_complex* b = fftw_alloc_complex(n);
  if (a == nullptr || b == nullptr) {
    fftw_free(a);
    fftw_free(b);
    return false;
  }
  for (std::uint64_t i = 0; i < n; ++i) {
    a[i][0] = in[i].real();
    a[i][1] = in[i].imag();
  }
  fftw_execute_dft(plan, a, b);
  for (std::uint64_t i = 0; i < n; ++i) out[i] = {b[i][0], b[i][1]};
  fftw_free(a);
  fftw_free(b);
  return true;
}

std::uint64_t pelzoFastFftLength(std::uint64_t n) {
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
