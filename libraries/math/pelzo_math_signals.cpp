// The spectral and signal functions of pelzo_math.h.
#include "libraries/math/pelzo_math.h"

#include "libraries/math/real_fft.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const char kSource[] = "libraries/math/pelzo_math";
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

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

// --- spectra and signals -------------------------------------------------------------

bool pelzoUseMklFft(const double* in, pelzo_complex* out, std::uint64_t n, int* err) {
  try {
    const bool ok = realFftForward(in, out, n);
    if (err != nullptr)
      *err = ok ? 0 : -1;
    return ok;
  }
  PELZO_CATCH_STD("pelzoUseMklFft", kSource, false)
}

bool pelzoUseMklIfft(const pelzo_complex* in, double* out, std::uint64_t n) {
  try {
    return realFftBackward(in, out, n);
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
      ok = realFftForward(samples.data(), out, n);
    } else {
      std::vector<double> samples(n);
      ok = realFftBackward(in, samples.data(), n);
      if (ok)
        for (std::uint64_t i = 0; i < n; ++i) out[i] = {samples[i], 0.0};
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

namespace {

// Multiplies the spectrum by the Gaussian edge of width sigma centred at `centre`, normalised
// to gain 1 at the first frequency, written as one ratio so that a rise time of 0 (sigma 0) is
// an ideal delayed step rather than 0/0, and a steep edge does not underflow to 0/0.
//
// On a uniform grid, which every caller's extended spectrum is, the factor of each point
// follows from the one before by two multiplications: the phase turns by a fixed step, and
// the gain falls by a ratio that itself falls by a fixed factor (the Gaussian's second
// difference). Each block of points starts again from the closed form, so rounding cannot
// build up; a grid that is not uniform takes the closed form at every point.
void applyGaussianEdge(std::uint64_t count, const double* frequencies, double sigma, double centre,
                       pelzo_complex* values) {
  const double w0 = kTwoPi * frequencies[0];
  const auto exact = [&](std::uint64_t i) {
    const double w = kTwoPi * frequencies[i];
    const double gain = std::exp(-(w * w - w0 * w0) * sigma * sigma / 2.0);
    const double phase = -(w - w0) * centre;
    return pelzo_complex(gain * std::cos(phase), gain * std::sin(phase));
  };
  const double df = count > 1 ? frequencies[1] - frequencies[0] : 0.0;
  bool uniform = count > 2 && df > 0.0;
  for (std::uint64_t i = 2; uniform && i < count; ++i)
    uniform = std::fabs(frequencies[i] - frequencies[0] - static_cast<double>(i) * df) <=
              1e-9 * df * static_cast<double>(i);
  if (!uniform) {
    for (std::uint64_t i = 0; i < count; ++i) values[i] *= exact(i);
    return;
  }
  constexpr std::uint64_t kBlock = 256;
  const double dw = kTwoPi * df;
  const pelzo_complex turn = std::polar(1.0, -dw * centre);
  const double second = std::exp(-dw * dw * sigma * sigma);
  for (std::uint64_t start = 0; start < count; start += kBlock) {
    pelzo_complex factor = exact(start);
    const double w = kTwoPi * frequencies[start];
    // gain(w + dw) / gain(w)
    double ratio = std::exp(-(2.0 * w * dw + dw * dw) * sigma * sigma / 2.0);
    const std::uint64_t end = std::min(count, start + kBlock);
    for (std::uint64_t i = start; i < end; ++i) {
      values[i] *= factor;
      factor *= turn * ratio;
      ratio *= second;
    }
    // The gain only falls from here: below the smallest normal number the rest is 0, and no
    // point is left to crawl through subnormal arithmetic.
    if (std::abs(factor) < std::numeric_limits<double>::min()) {
      std::fill(values + end, values + count, pelzo_complex(0.0, 0.0));
      return;
    }
  }
}

}  // namespace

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
    if (rise_time != 0.0 || delay != 0.0)
      applyGaussianEdge(count, frequencies, rise_time / 3.0, 1.2 * rise_time + delay,
                        filtered.data());

    std::vector<double> samples(n);
    if (!realFftBackward(filtered.data(), samples.data(), n))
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

double downwardUnwrapStep(double previous, double current) {
  if (previous < -kPi / 3.0 && current > kPi / 3.0)
    return kTwoPi;
  // A value on the negative real axis has its phase at +pi or -pi as its last bits fall; a
  // phase that steps over the cut upward by a small amount (a sixth of a turn at most) must come
  // back by the same, or every jitter there would count a turn. Larger upward steps are left as
  // the rule always read them: on a grid too coarse for the delay they are a falling phase's
  // aliases.
  if (previous - current > 5.0 * kPi / 3.0)
    return -kTwoPi;
  return 0.0;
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
    if (k > 0)
      offset += downwardUnwrapStep(previous, angle);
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
