#include "libraries/math/pelzo_math.h"

#include "libraries/math/dense_kernels.h"
#include "libraries/math/fftw_planner_p.h"
#include "libraries/support/errors.h"

#include <cblas.h>
#include <fftw3.h>
#include <lapacke.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

const char kSource[] = "libraries/math/pelzo_math";
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

// --- FFT plans ---------------------------------------------------------------
// FFTW's planner is not thread-safe, its execution is: plans are made once per
// length under a lock and run with the new-array interface on buffers from
// fftw_malloc (the alignment the plans were made for).

struct FftPlans {
  fftw_plan forward = nullptr;
  fftw_plan backward = nullptr;
};

fftw_plan realPlan(std::uint64_t n, bool forward) {
  if (n == 0 || n > static_cast<std::uint64_t>(INT_MAX))
    return nullptr;
  std::lock_guard<std::mutex> lock(fftwPlannerMutex());
  static std::unordered_map<std::uint64_t, FftPlans> plans;
  FftPlans& entry = plans[n];
  fftw_plan& plan = forward ? entry.forward : entry.backward;
  if (plan == nullptr) {
    double* real = fftw_alloc_real(n);
    fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
    if (real != nullptr && spectrum != nullptr) {
      const int length = static_cast<int>(n);
      plan = forward ? fftw_plan_dft_r2c_1d(length, real, spectrum, FFTW_ESTIMATE)
                     : fftw_plan_dft_c2r_1d(length, spectrum, real, FFTW_ESTIMATE);
    }
    fftw_free(real);
    fftw_free(spectrum);
  }
  return plan;
}

// Forward transform of n real samples into n/2+1 values, unscaled.
bool forwardReal(const double* in, pelzo_complex* out, std::uint64_t n) {
  fftw_plan plan = realPlan(n, true);
  if (plan == nullptr)
    return false;
  FftwBuffer<double> real(n);
  FftwBuffer<fftw_complex> spectrum(n / 2 + 1);
  if (real.data == nullptr || spectrum.data == nullptr)
    return false;
  std::copy(in, in + n, real.data);
  fftw_execute_dft_r2c(plan, real.data, spectrum.data);
  for (std::uint64_t k = 0; k <= n / 2; ++k) out[k] = {spectrum.data[k][0], spectrum.data[k][1]};
  return true;
}

// Backward transform of n/2+1 values into n real samples, scaled by 1/n.
// `sample` receives (index, value).
template <typename Store>
bool backwardReal(const pelzo_complex* in, std::uint64_t n, Store store) {
  fftw_plan plan = realPlan(n, false);
  if (plan == nullptr)
    return false;
  FftwBuffer<double> real(n);
  FftwBuffer<fftw_complex> spectrum(n / 2 + 1);
  if (real.data == nullptr || spectrum.data == nullptr)
    return false;
  for (std::uint64_t k = 0; k <= n / 2; ++k) {
    spectrum.data[k][0] = in[k].real();
    spectrum.data[k][1] = in[k].imag();
  }
  fftw_execute_dft_c2r(plan, spectrum.data, real.data);
  const double scale = 1.0 / static_cast<double>(n);
  for (std::uint64_t i = 0; i < n; ++i) store(i, real.data[i] * scale);
  return true;
}

// Complex division that scales by the larger part of the divisor first, so
// that it neither overflows early nor throws; a zero divisor gives NaN.
pelzo_complex divide(pelzo_complex a, pelzo_complex b) {
  const double c = b.real();
  const double d = b.imag();
  if (c == 0.0 && d == 0.0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  if (std::fabs(c) >= std::fabs(d)) {
    const double r = d / c;
    const double den = c + d * r;
    return {(a.real() + a.imag() * r) / den, (a.imag() - a.real() * r) / den};
  }
  const double r = c / d;
  const double den = c * r + d;
  return {(a.real() * r + a.imag()) / den, (a.imag() * r - a.real()) / den};
}

}  // namespace

std::mutex& fftwPlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

// --- matrix algebra --------------------------------------------------------------

void complexMatrixLinearCombination(int rows, int cols, const pelzo_complex* A,
                                    const pelzo_complex* B, pelzo_complex alpha, pelzo_complex beta,
                                    pelzo_complex* out) {
  const int count = rows * cols;
  for (int i = 0; i < count; ++i) out[i] = alpha * A[i] + beta * B[i];
}

void complexMatrixScale(int rows, int cols, const pelzo_complex* A, pelzo_complex c,
                        pelzo_complex* out) {
  const int count = rows * cols;
  for (int i = 0; i < count; ++i) out[i] = c * A[i];
}

void complexMatrixScaleInPlace(int rows, int cols, pelzo_complex* A, pelzo_complex c) {
  const int count = rows * cols;
  for (int i = 0; i < count; ++i) A[i] *= c;
}

void realMatrixMultiply(int m, int k, int n, const double* A, const double* B, double* C) {
  if (m <= 0 || n <= 0)
    return;
  if (k <= 0) {
    std::fill(C, C + m * n, 0.0);
    return;
  }
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, m, n, k, 1.0, A, k, B, n, 0.0, C, n);
}

void complexMatrixMultiply(int m, int k, int n, const pelzo_complex* A, const pelzo_complex* B,
                           pelzo_complex* C) {
  if (m > 0 && n > 0)
    DenseKernels::complexProduct(m, std::max(k, 0), n, A, B, C);
}

void complexMatrixConjugateTranspose(int rows, int cols, const pelzo_complex* A,
                                     pelzo_complex* out) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) out[c * rows + r] = std::conj(A[r * cols + c]);
}

void pelzoMatrixTransposeSelfComplex(int rows, int cols, pelzo_complex* A) {
  try {
    if (rows <= 0 || cols <= 0)
      return;
    const std::vector<pelzo_complex> copy(A, A + rows * cols);
    complexMatrixConjugateTranspose(rows, cols, copy.data(), A);
  }
  PELZO_CATCH_STD("pelzoMatrixTransposeSelfComplex", kSource, )
}

double complexMatrixFrobeniusNorm(int n, const pelzo_complex* A) {
  double sum = 0.0;
  for (int i = 0; i < n * n; ++i) sum += std::norm(A[i]);
  return std::sqrt(sum);
}

void complexArcCosh(pelzo_complex z, pelzo_complex* out) {
  pelzo_complex s = std::sqrt(z * z - 1.0);
  if (z.real() * s.real() < 0.0)
    s = -s;
  const pelzo_complex w = std::log(z + s);
  *out = w.real() < 0.0 ? -w : w;
}

// --- LAPACK-based ------------------------------------------------------------------

namespace {

// The inverse of `in` into `out`, which is left alone when the matrix is singular; a failure
// is reported with `message` under the public function's name.
template <typename T>
bool checkedInverse(int n, const T* in, T* out, const char* message, const char* function) {
  if (n < 0 || (n > 0 && (in == nullptr || out == nullptr))) {
    pelzoComputationFailure(message, function, kSource, __LINE__);
    return false;
  }
  if (n == 0)
    return true;
  std::vector<T> a(in, in + n * n);
  if (DenseKernels::luInverse(n, a.data()) != 0) {
    pelzoComputationFailure(message, function, kSource, __LINE__);
    return false;
  }
  std::copy(a.begin(), a.end(), out);
  return true;
}

// Hands LAPACK's status to the caller; a failure is reported under the public function's name.
bool lapackStatusOk(lapack_int status, int* info, const char* message, const char* function) {
  if (info != nullptr)
    *info = status;
  if (status == 0)
    return true;
  pelzoComputationFailure(message, function, kSource, __LINE__);
  return false;
}

}  // namespace

bool pelzoMatrixInverse(int n, const double* in, double* out) {
  try {
    return checkedInverse(n, in, out, "Cannot calculate inverse matrix.", "pelzoMatrixInverse");
  }
  PELZO_CATCH_STD("pelzoMatrixInverse", kSource, false)
}

bool pelzoMatrixInverseComplex(int n, const pelzo_complex* in, pelzo_complex* out) {
  try {
    return checkedInverse(n, in, out, "Cannot calculate inverse complex matrix.",
                          "pelzoMatrixInverseComplex");
  }
  PELZO_CATCH_STD("pelzoMatrixInverseComplex", kSource, false)
}

bool pelzoEigenVectorsComplex(int n, pelzo_complex* A, pelzo_complex* VL, pelzo_complex* W,
                              pelzo_complex* VR, int* info) {
  const char* message = "Cannot find eigenvalues.";
  try {
    if (n <= 0) {
      if (info != nullptr)
        *info = n == 0 ? 0 : -1;
      if (n == 0)
        return true;
      pelzoComputationFailure(message, "pelzoEigenVectorsComplex", kSource, __LINE__);
      return false;
    }
    const int status = DenseKernels::eigenVectors(n, A, VL, W, VR);
    return lapackStatusOk(status, info, message, "pelzoEigenVectorsComplex");
  }
  PELZO_CATCH_STD("pelzoEigenVectorsComplex", kSource, false)
}

bool pelzoPolynomialFitting(int m, const double* x, const double* y, int n, const double* p,
                            double* coefficients, int* info) {
  const char* message = "Cannot perform polynomial fitting.";
  try {
    lapack_int status = 0;
    if (n <= 0 || m < n) {
      status = -2;
    } else {
      // Column-major m x n design matrix A[j, i] = x_j ^ p_i.
      std::vector<double> a(static_cast<size_t>(m) * n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) a[j + static_cast<size_t>(m) * i] = std::pow(x[j], p[i]);
      std::vector<double> b(y, y + m);
      double query = 0.0;
      status =
          LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'N', m, n, 1, a.data(), m, b.data(), m, &query, -1);
      if (status == 0) {
        const int lwork = std::max(1, static_cast<int>(query));
        std::vector<double> work(lwork);
        status = LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'N', m, n, 1, a.data(), m, b.data(), m,
                                    work.data(), lwork);
      }
      if (status == 0)
        std::copy(b.begin(), b.begin() + n, coefficients);
    }
    return lapackStatusOk(status, info, message, "pelzoPolynomialFitting");
  }
  PELZO_CATCH_STD("pelzoPolynomialFitting", kSource, false)
}

// --- spectra and signals -------------------------------------------------------------

bool pelzoUseMklFft(const double* in, pelzo_complex* out, std::uint64_t n, int* err) {
  try {
    const bool ok = forwardReal(in, out, n);
    if (err != nullptr)
      *err = ok ? 0 : -1;
    return ok;
  }
  PELZO_CATCH_STD("pelzoUseMklFft", kSource, false)
}

bool pelzoUseMklIfft(const pelzo_complex* in, double* out, std::uint64_t n) {
  try {
    return backwardReal(in, n, [out](std::uint64_t i, double v) { out[i] = v; });
  }
  PELZO_CATCH_STD("pelzoUseMklIfft", kSource, false)
}

void pelzoFftWrapper(std::uint64_t count, const pelzo_complex* in, pelzo_complex* out,
                     double direction, int* err) {
  try {
    if (err != nullptr)
      *err = 0;
    if (count < 2)
      return;
    const std::uint64_t n = 2 * (count - 1);
    bool ok;
    if (std::trunc(direction) == -1.0) {  // no integer cast: NaN or huge values stay defined
      std::vector<double> samples(n);
      for (std::uint64_t i = 0; i < n; ++i) samples[i] = in[i].real();
      ok = forwardReal(samples.data(), out, n);
    } else {
      ok = backwardReal(in, n, [out](std::uint64_t i, double v) { out[i] = {v, 0.0}; });
    }
    if (!ok && err != nullptr)
      *err = -1;
  }
  PELZO_CATCH_STD("pelzoFftWrapper", kSource, )
}

void gaussianPulseSpectrum(std::uint64_t count, const double* frequencies, double delay,
                           double sigma, pelzo_complex* out) {
  for (std::uint64_t i = 0; i < count; ++i) {
    const double w = kTwoPi * frequencies[i];
    const double envelope = -std::fabs(sigma) * std::exp(-w * w * sigma * sigma / 2.0);
    out[i] = {envelope * std::cos(w * delay), -envelope * std::sin(w * delay)};
  }
}

bool pelzoCalculateStepTdr(std::uint64_t count, const pelzo_complex* spectrum,
                           const double* frequencies, double* times, pelzo_complex* response,
                           double rise_time, double delay, double reference_impedance,
                           bool impedance, int* err, bool step) {
  try {
    if (err != nullptr)
      *err = -1;
    if (count < 3) {
      pelzoArgumentFailure(
          "Cannot calculate the time response: at least 3 frequency points "
          "are needed.",
          "pelzoCalculateStepTdr", kSource, __LINE__);
      return false;
    }
    const std::uint64_t n = 2 * (count - 1);
    const double f_max = frequencies[count - 1];
    for (std::uint64_t i = 0; i < n; ++i) times[i] = static_cast<double>(i) * 0.5 / f_max;

    std::vector<pelzo_complex> filtered(spectrum, spectrum + count);
    if (rise_time != 0.0 || delay != 0.0) {
      // The Gaussian edge normalised to gain 1 at the first frequency, written
      // as one ratio so that a rise time of 0 (sigma 0) is an ideal delayed
      // step rather than 0/0, and a steep edge does not underflow to 0/0.
      const double sigma = rise_time / 3.0;
      const double centre = 1.2 * rise_time + delay;
      const double w0 = kTwoPi * frequencies[0];
      for (std::uint64_t i = 0; i < count; ++i) {
        const double w = kTwoPi * frequencies[i];
        const double gain = std::exp(-(w * w - w0 * w0) * sigma * sigma / 2.0);
        const double phase = -(w - w0) * centre;
        filtered[i] *= pelzo_complex(gain * std::cos(phase), gain * std::sin(phase));
      }
    }

    std::vector<double> samples(n);
    if (!backwardReal(filtered.data(), n,
                      [&samples](std::uint64_t i, double v) { samples[i] = v; }))
      return false;

    std::vector<double> b(n, 0.0);
    const double dt = times[1] - times[0];
    for (std::uint64_t i = 1; i < n; ++i)
      b[i] = step ? b[i - 1] + (samples[i - 1] + samples[i]) / 2.0 * dt : samples[i];
    const double df = frequencies[2] - frequencies[1];
    const double scale = df * static_cast<double>(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      const double v = (b[i] - b[0]) * scale;
      // No reflection is the reference impedance itself.
      response[i] = impedance ? pelzo_complex(reference_impedance * (1.0 + v) / (1.0 - v), 0.0)
                              : pelzo_complex(v, 0.0);
    }
    if (err != nullptr)
      *err = 0;
    return true;
  }
  PELZO_CATCH_STD("pelzoCalculateStepTdr", kSource, false)
}

void pelzoRecursiveConvolutionComplex(const pelzo_complex* poles, const pelzo_complex* residues,
                                      int K, const double* input, std::uint64_t N, double time_step,
                                      double delay, double* output) {
  try {
    if (K <= 0 || N < 2)
      return;
    std::uint64_t shift = 0;
    if (delay > 0.0 && time_step > 0.0)
      shift = static_cast<std::uint64_t>(std::floor(delay / time_step));
    auto x = [&](std::uint64_t i) { return i >= shift ? input[i - shift] : 0.0; };
    std::vector<pelzo_complex> e(K), q(K), w(K), psi(K, pelzo_complex(0.0, 0.0));
    for (int k = 0; k < K; ++k) {
      e[k] = std::exp(poles[k] * time_step);
      q[k] = divide(e[k] - 1.0, poles[k] * time_step);
      w[k] = divide(residues[k], poles[k]);
    }
    for (std::uint64_t i = 1; i < N; ++i) {
      const double xi = x(i);
      const double xp = x(i - 1);
      double sum = 0.0;
      for (int k = 0; k < K; ++k) {
        psi[k] = e[k] * psi[k] + w[k] * (xi * (q[k] - 1.0) - xp * (q[k] - e[k]));
        sum += psi[k].real();
      }
      output[i] += sum;
    }
  }
  PELZO_CATCH_STD("pelzoRecursiveConvolutionComplex", kSource, )
}

void inverseDftAtPoints(const double* frequencies, const pelzo_complex* spectrum,
                        std::uint64_t frequency_count, const double* times, pelzo_complex* out,
                        int time_count, int mode) {
  if (time_count < 1)
    return;
  if (frequency_count < 2) {
    std::fill(out, out + time_count, pelzo_complex(0.0, 0.0));
    return;
  }
  const double df = frequencies[1] - frequencies[0];
  const std::uint64_t last = frequency_count - 1;
  for (int t = 0; t < time_count; ++t) {
    const double arg = kTwoPi * mode * times[t];
    auto term = [&](std::uint64_t k) {
      const double a = arg * frequencies[k];
      return spectrum[k] * pelzo_complex(std::cos(a), std::sin(a));
    };
    pelzo_complex sum = (term(0) + term(last)) / 2.0;
    for (std::uint64_t k = 1; k < last; ++k) sum += term(k);
    const pelzo_complex integral = df * sum;
    out[t] = mode == 1 ? pelzo_complex(2.0 * integral.real(), 0.0) : integral;
  }
}

double integrateTrapezoidUniform(const double* x, const double* y, int count, int* err) {
  if (count < 2) {
    if (err != nullptr)
      *err = 1;
    return 0.0;
  }
  double sum = (y[0] + y[count - 1]) / 2.0;
  for (int i = 1; i < count - 1; ++i) sum += y[i];
  if (err != nullptr)
    *err = 0;
  return (x[1] - x[0]) * sum;
}

void interpolateLinearClamped(int n, int m, const double* x, const double* y, const double* new_x,
                              double* out) {
  if (m <= 0)
    return;
  if (n < 1) {
    std::fill(out, out + m, std::numeric_limits<double>::quiet_NaN());
    return;
  }
  int i = 0;
  for (int j = 0; j < m; ++j) {
    const double a = new_x[j];
    if (a <= x[0]) {
      out[j] = y[0];
    } else if (a >= x[n - 1]) {
      out[j] = y[n - 1];
    } else {
      while (i + 1 < n - 1 && x[i + 1] < a) ++i;
      // A sample abscissa gives its own value, not one rounded by the slope.
      out[j] = a == x[i + 1] ? y[i + 1] : y[i] + (y[i + 1] - y[i]) * (a - x[i]) / (x[i + 1] - x[i]);
    }
  }
}

void unwrapPhase(int n, const double* in, double* out) {
  if (n <= 0)
    return;
  out[0] = in[0];
  for (int k = 1; k < n; ++k) {
    double d = in[k] - in[k - 1];
    if (!(std::fabs(d) <= kPi)) {
      // One remainder instead of a loop of 2*pi steps: ends on any input,
      // infinite and NaN differences included (they give NaN). A difference
      // above pi ends in (-pi, pi], one below -pi in [-pi, pi).
      const double r = std::remainder(d, kTwoPi);
      d = (d > 0.0 && r == -kPi) ? kPi : (d < 0.0 && r == kPi) ? -kPi : r;
    }
    out[k] = out[k - 1] + d;
  }
}

void complexArgumentUnwrapped(int n, const pelzo_complex* z, double* out) {
  double previous = 0.0;
  double offset = 0.0;
  for (int k = 0; k < n; ++k) {
    const double x = z[k].real();
    const double y = z[k].imag();
    double angle;
    if (std::isnan(x) || (x == 0.0 && y == 0.0))
      angle = previous;
    else
      angle = std::atan2(y, x);
    if (k > 0 && previous < -kPi / 3.0 && angle > kPi / 3.0)
      offset += kTwoPi;
    out[k] = angle - offset;
    previous = angle;
  }
}

double pelzoGetLinearDelay(int n, const pelzo_complex* z, const double* frequencies) {
  try {
    if (n < 1)
      return std::numeric_limits<double>::quiet_NaN();
    std::vector<double> phase(n);
    complexArgumentUnwrapped(n, z, phase.data());
    return std::fabs((phase[n - 1] - phase[0]) / (frequencies[n - 1] - frequencies[0])) / kTwoPi;
  }
  PELZO_CATCH_STD("pelzoGetLinearDelay", kSource, std::numeric_limits<double>::quiet_NaN())
}
