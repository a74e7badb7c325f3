/*
 * Runs real FFTs through FFTW, taking plans from one process-wide cache keyed by length. The free
 * functions look up the plan, copy the caller's data into buffers of their own, execute and copy
 * the result out. The workspace looks up both plans once in its constructor and then transforms in
 * place of those copies, between its two long-lived buffers. Only the plan lookup takes the lock;
 * execution runs outside it.
 */
#include "libraries/math/real_fft.h"

#include "libraries/math/fftw_planner_p.h"

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_map>

// Has external linkage so that code elsewhere which calls the FFTW planner can hold the same lock.
std::mutex& fftwPlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

namespace {

// FFTW's planner is not thread-safe, its execution is: plans are made once per
// length under a lock and run with the new-array interface on buffers from
// fftw_malloc (the alignment the plans were made for).

struct FftPlans {
  fftw_plan forward = nullptr;
  fftw_plan backward = nullptr;
};

fftw_plan realPlan(std::uint64_t n, bool forward) {
  // FFTW's basic interface takes the length as an int, so a larger n would be cut by the cast
  // below.
  if (n == 0 || n > static_cast<std::uint64_t>(INT_MAX))
    return nullptr;
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  static std::unordered_map<std::uint64_t, FftPlans> plans;
  FftPlans& entry = plans[n];
  fftw_plan& plan = forward ? entry.forward : entry.backward;
  // A failed attempt leaves the slot null, so the next call for this length tries again. A
  // finished plan is never destroyed, which lets callers keep the handle after the lock is
  // released.
  if (plan == nullptr) {
    double* real = fftw_alloc_real(n);
    fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
    if (real != nullptr && spectrum != nullptr) {
      const int length = static_cast<int>(n);
      // FFTW_ESTIMATE picks a plan without running trial transforms; the two arrays only supply
      // the alignment and the out-of-place layout, so they can be freed afterwards.
      plan = forward ? fftw_plan_dft_r2c_1d(length, real, spectrum, FFTW_ESTIMATE)
                     : fftw_plan_dft_c2r_1d(length, spectrum, real, FFTW_ESTIMATE);
    }
    fftw_free(real);
    fftw_free(spectrum);
  }
  return plan;
}

}  // namespace

bool realFftForward(const double* in, std::complex<double>* out, std::uint64_t n) {
  fftw_plan plan = realPlan(n, true);
  if (plan == nullptr)
    return false;
  FftwBuffer<double> real(n);
  FftwBuffer<fftw_complex> spectrum(n / 2 + 1);
  if (real.data == nullptr || spectrum.data == nullptr)
    return false;
  std::copy(in, in + n, real.data);
  fftw_execute_dft_r2c(plan, real.data, spectrum.data);
  // Integer division covers odd lengths too: n = 8 gives 5 values, n = 7 gives 4.
  for (std::uint64_t k = 0; k <= n / 2; ++k) out[k] = {spectrum.data[k][0], spectrum.data[k][1]};
  return true;
}

bool realFftBackward(const std::complex<double>* in, double* out, std::uint64_t n) {
  fftw_plan plan = realPlan(n, false);
  if (plan == nullptr)
    return false;
  FftwBuffer<double> real(n);
  FftwBuffer<fftw_complex> spectrum(n / 2 + 1);
  if (real.data == nullptr || spectrum.data == nullptr)
    return false;
  // FFTW's c2r transform destroys its input, so it works on this copy and the caller's spectrum
  // survives.
  for (std::uint64_t k = 0; k <= n / 2; ++k) {
    spectrum.data[k][0] = in[k].real();
    spectrum.data[k][1] = in[k].imag();
  }
  fftw_execute_dft_c2r(plan, spectrum.data, real.data);
  // FFTW leaves both directions unscaled: for n = 8 a round trip would return every sample 8 times
  // too large.
  const double scale = 1.0 / static_cast<double>(n);
  for (std::uint64_t i = 0; i < n; ++i) out[i] = real.data[i] * scale;
  return true;
}

RealFftWorkspace::RealFftWorkspace(std::uint64_t n)
    : n_(n),
      forward_plan_(realPlan(n, true)),
      backward_plan_(realPlan(n, false)),
      samples_(nullptr),
      spectrum_(nullptr) {
  if (forward_plan_ == nullptr || backward_plan_ == nullptr)
    throw std::length_error("No real FFT plan for this length.");
  samples_ = fftw_alloc_real(n);
  // fftw_complex is laid out as std::complex<double>, as FFTW documents.
  spectrum_ = reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(n / 2 + 1));
  if (samples_ == nullptr || spectrum_ == nullptr) {
    // The destructor does not run when a constructor throws, so whichever buffer was obtained must
    // be released here.
    fftw_free(samples_);
    fftw_free(spectrum_);
    throw std::bad_alloc();
  }
}

// The plans stay alive because they belong to the shared cache and other threads may be executing
// them.
RealFftWorkspace::~RealFftWorkspace() {
  fftw_free(samples_);
  fftw_free(spectrum_);
}

void RealFftWorkspace::forward() {
  fftw_execute_dft_r2c(static_cast<fftw_plan>(forward_plan_), samples_,
                       reinterpret_cast<fftw_complex*>(spectrum_));
}

void RealFftWorkspace::backward() {
  fftw_execute_dft_c2r(static_cast<fftw_plan>(backward_plan_),
                       reinterpret_cast<fftw_complex*>(spectrum_), samples_);
  const double scale = 1.0 / static_cast<double>(n_);
  for (std::uint64_t i = 0; i < n_; ++i) samples_[i] *= scale;
}
