/*
 * Turns a sampled transfer function into a truncated impulse response, and supplies the
 * fitted-loss model and the receiver filter used beside it. impulseResponse interpolates the
 * spectrum to an even grid sized by timeGridPoints, transforms it, derives a causal candidate by
 * windowing and restoring the magnitude, then cuts the tail of the version that the options
 * select. The response and its error figures in dB travel in the channel that is passed in and
 * returned. fitTransferFunction evaluates the model whose coefficients fitLogPolynomial solves
 * for, and receiverNoiseFilter rests on evalPolynomial.
 */
#include "core/cat/cat_com_algo.h"

#include "core/cat/cat_com_algo_p.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/math/real_fft.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {
namespace CatComAlgo {

namespace {

[[noreturn]] void noImpulse() {
  PELZO_THROW_RUNTIME_ERROR(
      tr("The impulse response is zero or has no start in the first half of its period."));
}

}  // namespace

// Counts the points from 0 to h_nyq inclusive, with the step adjusted so that a whole number of
// steps fits. A sample interval of 5 ps gives h_nyq = 100 GHz; with delta_f = 25 GHz, k_steps is 4
// and the result 5. The negated comparisons also send NaN to the -1 that impulseResponse refuses.
double timeGridPoints(double sample_interval, double delta_f) {
  const double h_nyq = 0.5 / sample_interval;
  const double k_steps = std::round(h_nyq / delta_f);
  if (!(delta_f > 0.0) || !(k_steps >= 1.0))
    return -1.0;
  // In this order of operations 1 MHz at the defaults gives 206 250 points, not 206 251.
  return std::trunc(h_nyq / ((1.0 / k_steps) * h_nyq) + 1.0);
}

CatComChannel impulseResponse(Complexes transfer, Reals freqs, double sample_interval,
                              CatComAlgoOptions options, CatComChannel channel) {
  if (freqs.size() < 4)
    PELZO_THROW_RUNTIME_ERROR(tr("COM interpolation needs at least %1 frequency points, %2 given.")
                                  .arg(4)
                                  .arg(freqs.size()));
  const double h_nyq = 0.5 / sample_interval;
  const double delta_f = freqs[3] - freqs[2];
  const double k_steps = std::round(h_nyq / delta_f);
  const double g_points = timeGridPoints(sample_interval, delta_f);
  if (!(g_points >= 3.0) || !(g_points <= double(kMaxGridPoints)))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The COM time grid would need %1 points.").arg(h_nyq / delta_f + 1.0, 0, 'g', 6));
  const size_t g = size_t(g_points);
  // g bins from 0 to h_nyq describe a real signal of 2g - 2 samples: g = 5 gives n = 8. The
  // minimum of 3 points checked above keeps n at 4 or more.
  const size_t n = 2 * g - 2;

  Reals grid(g);
  for (size_t j = 0; j < g; ++j) grid[j] = (double(j) / k_steps) * h_nyq;
  // Bins 0 .. N/2 of the conjugate-symmetric spectrum; the bin at h_Nyq is 0.
  Complexes x = com_interp_Sparam(transfer, freqs, grid, options.interp_magnitude_mode,
                                  options.interp_phase_mode);
  x[g - 1] = 0.0;
  Reals h_raw(n, 0.0);
  if (!realFftBackward(x.data(), h_raw.data(), n))
    PELZO_THROW_RUNTIME_ERROR(tr("The inverse FFT of %1 points failed.").arg(n));

  channel.time_axis.resize(n);
  for (size_t m = 0; m < n; ++m) channel.time_axis[m] = double(m) / (double(n) * delta_f);

  double peak = 0.0;
  for (double value : h_raw) peak = std::max(peak, std::abs(value));
  // n marks "not found". The search stops at half the period because the second half of a periodic
  // response stands for negative time.
  size_t k0 = n;
  for (size_t m = 0; m < n / 2; ++m) {
    if (std::abs(h_raw[m]) > options.impulse_start_threshold * peak) {
      k0 = m;
      break;
    }
  }
  if (!(peak > 0.0) || k0 == n)
    noImpulse();

  // The windowed impulse: samples 0 .. k0 and N/2 - 1 .. N - 1 cleared.
  const size_t window_end = n / 2 - 1;
  // Sample k0 itself is cleared too: with n = 8 and k0 = 0, samples 1 and 2 survive.
  auto windowed = [&h_raw, k0, window_end](size_t m) {
    return m > k0 && m < window_end ? h_raw[m] : 0.0;
  };
  Reals corrected(n);
  for (size_t m = 0; m < n; ++m) corrected[m] = windowed(m);
  Complexes spectrum(n / 2 + 1);
  if (!realFftForward(corrected.data(), spectrum.data(), n))
    PELZO_THROW_RUNTIME_ERROR(tr("The FFT of %1 points failed.").arg(n));
  // Magnitude of the spectrum, phase of the windowed impulse: the unit phasor of W is
  // (cos, sin) of its angle, and 1 where W is 0 (atan2(0, 0) = 0).
  for (size_t k = 0; k <= n / 2; ++k) {
    const double length = std::hypot(spectrum[k].real(), spectrum[k].imag());
    const Complex phasor = length > 0.0 ? spectrum[k] / length : Complex(1.0, 0.0);
    spectrum[k] = std::hypot(x[k].real(), x[k].imag()) * phasor;
  }
  if (!realFftBackward(spectrum.data(), corrected.data(), n))
    PELZO_THROW_RUNTIME_ERROR(tr("The inverse FFT of %1 points failed.").arg(n));
  double difference = 0.0;
  double largest = -std::numeric_limits<double>::infinity();
  for (size_t m = 0; m < n; ++m) {
    const double w = windowed(m);
    difference = std::max(difference, std::abs(w - corrected[m]));
    largest = std::max(largest, w);
  }
  // Largest change made by the correction, relative to the highest signed sample of the windowed
  // impulse.
  const double relative = difference / largest;
  const double previous = std::numeric_limits<double>::infinity();
  // A single correction pass is made. With previous infinite, the second test holds for any finite
  // ratio, so the first one decides.
  const bool take_corrected = relative >= options.causality_rel_tolerance &&
                              std::abs(previous - relative) >= options.causality_step_tolerance;
  double error_sum = 0.0;
  double energy = 0.0;
  for (size_t m = 0; m < n; ++m) {
    const double value = take_corrected ? corrected[m] : windowed(m);
    const double e = value - h_raw[m];
    error_sum += e * e;
    energy += value * value;
  }
  // Compares the causal version with the raw response, even when apply_causal_impulse is 0 and the
  // raw one is used. An RMS error of a tenth of the RMS value reads -20 dB.
  channel.causality_error_db = 20.0 * std::log10(std::sqrt(error_sum) / std::sqrt(energy));
  if (options.apply_causal_impulse != 0.0 && !take_corrected)
    for (size_t m = 0; m < n; ++m) corrected[m] = windowed(m);
  const Reals& h_cur = options.apply_causal_impulse == 0.0 ? h_raw : corrected;

  double top = 0.0;
  for (double value : h_cur) top = std::max(top, std::abs(value));
  size_t end = 0;
  // Searches from the back for the last sample above the threshold; end is one past it.
  for (size_t m = n; m-- > 0;) {
    if (std::abs(h_cur[m]) > options.impulse_truncation_threshold * top) {
      end = m + 1;
      break;
    }
  }
  if (end == 0)
    noImpulse();
  double kept = 0.0;
  double cut = 0.0;
  for (size_t m = 0; m < n; ++m) (m < end ? kept : cut) += h_cur[m] * h_cur[m];
  channel.impulse_response.assign(h_cur.begin(), h_cur.begin() + long(end));
  // If the very last sample is above the threshold, end is n, cut stays 0 and this becomes minus
  // infinity. wrappedThruNote recognises an uncut response by that value, so it must not be
  // clamped.
  channel.truncation_error_db = 20.0 * std::log10(std::sqrt(cut) / std::sqrt(kept));
  return channel;
}

// Least squares for ln(h) = c0 + c1 sqrt(f) + c2 f + c3 f^2, solved through the 4 x 4 normal
// equations. Columns and target are both multiplied by h, so strong points weigh more than weak
// ones. A point with h = 0 would make the target NaN (0 times minus infinity), so callers must
// exclude it.
std::array<Complex, 4> fitLogPolynomial(const Complexes& h, const Reals& f) {
  PELZO_HARD_ASSERT(h.size() == f.size());
  const size_t n = h.size();
  const double exponents[4] = {0.0, 0.5, 1.0, 2.0};
  Reals raw_phase(n);
  for (size_t i = 0; i < n; ++i) raw_phase[i] = std::atan2(h[i].imag(), h[i].real());
  // The logarithm needs a continuous phase; a jump of 2 pi between neighbouring points would spoil
  // the fit.
  const Reals phase = unwrapAngles(raw_phase);

  std::array<Complex, 16> normal{};
  std::array<Complex, 4> right{};
  for (size_t i = 0; i < n; ++i) {
    Complex column[4];
    for (int k = 0; k < 4; ++k) column[k] = h[i] * std::pow(f[i], exponents[k]);
    const Complex target = h[i] * Complex(std::log(std::hypot(h[i].real(), h[i].imag())), phase[i]);
    for (int k = 0; k < 4; ++k) {
      for (int l = 0; l < 4; ++l) normal[size_t(4 * k + l)] += std::conj(column[k]) * column[l];
      right[size_t(k)] += std::conj(column[k]) * target;
    }
  }
  // A singular system leaves the inverse at zero: every coefficient 0, the model 1.
  std::array<Complex, 16> inverse{};
  pelzoMatrixInverseComplex(4, normal.data(), inverse.data());
  std::array<Complex, 4> c{};
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) c[size_t(k)] += inverse[size_t(4 * k + l)] * right[size_t(l)];
  return c;
}

CatComChannel fitTransferFunction(Complexes h, Reals f, CatComChannel channel) {
  const std::array<Complex, 4> c = fitLogPolynomial(h, f);
  const size_t n = h.size();
  channel.fitted_transfer_function.resize(n);
  channel.fitted_deviation.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Complex model =
        std::exp(c[0] + c[1] * std::sqrt(f[i]) + c[2] * f[i] + c[3] * f[i] * f[i]);
    channel.fitted_transfer_function[i] = model;
    channel.fitted_deviation[i] = h[i] - model;
  }
  return channel;
}

// Coefficients run from the highest power down: with five of them, the first multiplies s^4 and
// the last s^0.
Complex evalPolynomial(const Reals& coefficients, Complex s) {
  const size_t n = coefficients.size();
  Complex sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double power = double(n - 1 - i);
    Complex term;
    // s = 0 belongs to this branch: pow(0, 0) is 1, whereas the logarithm below has no finite
    // value at 0.
    if (s.imag() == 0.0 && s.real() >= 0.0)
      term = std::pow(s.real(), power);
    else
      term = std::exp(power * std::log(s));
    sum += coefficients[i] * term;
  }
  return sum;
}

// Fourth-order low-pass with its corner at f_r * baud_rate. At the corner s = i, the odd terms
// cancel and the sum is 1 - 3.414214 + 1 = -1.414214, so the magnitude is 0.707 (-3 dB). At
// frequency 0 the result is 1.
Complex receiverNoiseFilter(double frequency, double f_r, double baud_rate) {
  static const Reals butterworth = {1.0, 2.613126, 3.414214, 2.613126, 1.0};
  return 1.0 / evalPolynomial(butterworth, Complex(0.0, frequency / (f_r * baud_rate)));
}

}  // namespace CatComAlgo
}  // namespace Core
