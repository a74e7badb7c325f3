/*
 * Splits a 2-port through standard into fixture halves by working between frequency and time with
 * a Gaussian pulse. The S-parameters are multiplied by the pulse spectrum, the responses are gated
 * in time, and the gated parts, transformed back and divided by the pulse, give the terms of each
 * half per frequency. The steps pass data through shared members, so order matters: time axis,
 * pulse, reflection responses (which also set the pulse spectrum), delay, then the optional
 * impedance estimate. Both variants scale the reflection responses last, because the gates need
 * them unscaled.
 */
#include "core/sfd/fixture_extraction_context.h"

#include "core/sfd/fixture_matrix_operations.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

using Complex = std::complex<double>;

const char kSource[] = "core/sfd/fixture_characterization";
// Double precision spacing at 1.0, used as the floor below which a pulse bin is not divided by.
const double kEpsilon = std::pow(2.0, -52);

QString tr(const char* text) {
  return QCoreApplication::translate("FixtureCharacterization", text);
}

void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

QString number(double value) {
  return QString::number(value, 'g', 6);
}

// The nearest integer, halves going up (also below 0).
int nint(double x) {
  // -2.5 gives -2 here, where std::round would give -3.
  return static_cast<int>(std::floor(x + 0.5));
}

}  // namespace

// Both halves start as copies of the input, so assembleFixture only has to replace the values.
// After run the right half still holds that copy.
FixtureExtractionContext::FixtureExtractionContext(const PelzoParameterMatrix& input)
    : input_(input), left_fixture_(input), right_fixture_(input) {
  PELZO_HARD_ASSERT(input.getNumPorts() == 2 && input.getNumFreqs() > 2);
}

// Takes 2 Nf - 2 samples and returns Nf bins. The callers divide the result only by the normalised
// pulse, so they rely on forward undoing inverse at the same scale.
std::vector<Complex> FixtureExtractionContext::forward(const std::vector<Complex>& samples) const {
  const std::uint64_t bins = input_.getNumFreqs();
  std::vector<Complex> out(bins);
  int err = 0;
  pelzoFftWrapper(bins, samples.data(), out.data(), -1.0, &err);
  if (err != 0)
    throwRuntimeError("The Fourier transform of the fixture responses failed.", __PRETTY_FUNCTION__,
                      kSource, __LINE__);
  return out;
}

std::vector<Complex> FixtureExtractionContext::inverse(const std::vector<Complex>& spectrum) const {
  const std::uint64_t bins = input_.getNumFreqs();
  // The Nf bins are the non-negative half of a real signal's spectrum: 1001 bins give 2000
  // samples.
  std::vector<Complex> out(2 * bins - 2);
  int err = 0;
  pelzoFftWrapper(bins, spectrum.data(), out.data(), 1.0, &err);
  if (err != 0)
    throwRuntimeError("The Fourier transform of the fixture responses failed.", __PRETTY_FUNCTION__,
                      kSource, __LINE__);
  return out;
}

std::vector<Complex> FixtureExtractionContext::element(int row, int col) const {
  return input_.getComplex(row, col);
}

void FixtureExtractionContext::makeTimeAxis() {
  const size_t nf = input_.getNumFreqs();
  const size_t nt = 2 * nf - 2;
  // The last frequency is the Nyquist frequency of the time grid. With f_last = 50 GHz and 1001
  // points the step is 10 ps, and the 2000 samples end at 19.99 ns.
  time_step_ = 0.5 / input_.getFreq(nf - 1, 0);
  time_axis_.resize(nt);
  for (size_t k = 0; k < nt; ++k) time_axis_[k] = static_cast<double>(k) * time_step_;
  time_end_ = static_cast<double>(nt - 1) * time_step_;
  delay_ = -1.0;
}

double FixtureExtractionContext::makeGaussianPulse() {
  const double f_last = input_.getFreq(input_.getNumFreqs() - 1, 0);
  // Solves exp(-(2 pi f sigma)^2 / 2) = 0.2 for sigma at f_last, so sigma is about 0.2855 /
  // f_last, or 5.7 ps at 50 GHz.
  const double sigma = std::sqrt(-2.0 * std::log(0.2)) / (2.0 * M_PI * f_last);
  // Six sigma from the start the pulse is down to exp(-18), about 1.5e-8, so cutting it off at
  // time 0 leaves no visible step.
  const double centre = 6.0 * sigma;
  gaussian_pulse_.resize(time_axis_.size());
  for (size_t k = 0; k < time_axis_.size(); ++k) {
    const double d = time_axis_[k] - centre;
    gaussian_pulse_[k] = std::exp(-d * d / (2.0 * sigma * sigma));
  }
  return centre;
}

void FixtureExtractionContext::calculateReflectionResponses() {
  // The normalised pulse spectrum is the same for both ports: computed once.
  gaussian_spectrum_ = forward(gaussian_pulse_);
  // Taken by value, since the loop overwrites bin 0 first and the remaining bins still need the
  // old divisor.
  const Complex dc = gaussian_spectrum_[0];
  for (Complex& bin : gaussian_spectrum_) bin /= dc;
  reflection_responses_.assign(2, std::vector<double>());
  for (int port = 0; port < 2; ++port) {
    std::vector<Complex> spectrum = element(port, port);
    for (size_t k = 0; k < spectrum.size(); ++k) spectrum[k] *= gaussian_spectrum_[k];
    const std::vector<Complex> response = inverse(spectrum);
    std::vector<double>& target = reflection_responses_[port];
    target.resize(response.size());
    for (size_t k = 0; k < response.size(); ++k) target[k] = response[k].real();
  }
}

// Uses the pulse spectrum left by calculateReflectionResponses, which therefore has to run first.
void FixtureExtractionContext::calculateTransmissionResponse() {
  std::vector<Complex> spectrum = element(1, 0);
  for (size_t k = 0; k < spectrum.size(); ++k) spectrum[k] *= gaussian_spectrum_[k];
  const std::vector<Complex> response = inverse(spectrum);
  transmission_response_.resize(response.size());
  for (size_t k = 0; k < response.size(); ++k) transmission_response_[k] = response[k].real();
}

// The strict comparison keeps the earliest of equal maxima. run uses the returned time as it is,
// while runTimeGated takes the pulse centre off.
double FixtureExtractionContext::calculateDelay() {
  calculateTransmissionResponse();
  size_t best = 0;
  for (size_t k = 1; k < transmission_response_.size(); ++k)
    if (transmission_response_[k] > transmission_response_[best])
      best = k;
  return time_axis_[best];
}

// Fits a line to the impedance profile around the middle, then walks back from there to see how
// far the profile follows it. Needs delay_, the time axis and a profile at least as long as that
// axis.
void FixtureExtractionContext::estimateUsedImpedance() {
  const int nt = timeSamples();
  const std::vector<double>& z = impedance_profile_;
  const std::vector<double>& t = time_axis_;
  PELZO_HARD_ASSERT(static_cast<int>(z.size()) >= nt && nt > 0);
  const int b = std::min(std::max(nint(delay_ / time_step_), 0), nt - 1);
  // The fit covers 0.72 to 1.25 times the delay: b = 100 gives samples 72 to 125, 54 points.
  const int d = std::max(nint(0.72 * b), 0);
  const int e = std::min(nint(1.25 * b), nt - 1);
  const int count = std::max(e - d + 1, 0);
  const double exponents[2] = {1.0, 0.0};
  double fit[2] = {0.0, 0.0};
  int status = 0;
  if (!pelzoPolynomialFitting(count, t.data() + d, z.data() + d, 2, exponents, fit, &status))
    throwRuntimeError("Cannot perform polynomial fitting.", __PRETTY_FUNCTION__, kSource, __LINE__);
  line_fit_ = {fit[0], fit[1]};
  const double c0 = fit[0];
  const double c1 = fit[1];
  auto deviation = [&](int k) { return std::abs(c0 * t[k] + c1 - z[k]); };

  const double zr = reference_impedance_.ohms();
  // Stays the result when the middle lies before 0.5 ns.
  double zu = 0.99 * z[b];
  if (t[b] >= 5e-10) {
    const int w = pulse_width_samples_;
    // At least 2, so the loop below tests one deviation or more. With b = 100 and w = 10, a is 81
    // and s runs from sample 100 back to sample 20.
    const int a = std::max(b - 2 * w + 1, 2);
    // The deviations from 2w on, latest first.
    std::vector<double> s(a);
    for (int i = 0; i < a; ++i) s[i] = deviation(std::min(std::max(2 * w + a - 1 - i, 0), nt - 1));
    double threshold = 3.0;
    if (zr == 50.0)
      threshold = 1.5;
    else if (zr == 25.0)
      threshold = 0.75;
    for (int i = 0; i + 1 < a; ++i) {
      if (threshold > s[i] && t[b] > 5e-10) {
        // Takes the low side of the line: a rising fit gives its value at time 0, a falling one
        // its value at sample e. The walk goes on, so a later deviation can still replace this.
        zu = c0 >= 0.0 ? 0.99 * c1 : 0.99 * (c0 * t[e] + c1);
        continue;
      }
      // The first sample off the line ends the walk, and the profile is read 2w + 1 samples after
      // it. With b = 100, w = 10 and i = 30 the deviation is at sample 70 and the value comes from
      // sample 91.
      if (s[i] > threshold && t[b] > 5e-10)
        zu = 0.99 * z[std::min(nt - 1, std::max(b + 2 * w + 1 - i, 0))];
      else
        zu = 0.99 * z[b];
      break;
    }
  }
  used_impedance_ = ImpedanceValue(zu, Ohm);
}

// Gets the reflection of the first half alone by blanking the later echoes in the port-1 response
// and dividing the pulse out again. Must run before scaleReflectionResponses.
std::vector<Complex> FixtureExtractionContext::calculateGammaM() {
  info(QStringLiteral("\t") + tr("Calculating Gamma_M..."));
  const size_t nf = input_.getNumFreqs();
  std::vector<Complex> gamma_m(nf);
  // Any other source yields a warning and an all-zero reflection, not an error.
  if (response_source_ != 0) {
    emitMessageOutput(MessageLevel::Warning, tr("Invalid frequency response data!"));
    return gamma_m;
  }
  const int nt = timeSamples();
  std::vector<Complex> samples(nt);
  for (int k = 0; k < nt; ++k) samples[k] = reflection_responses_[0][k];
  // Gate from the middle of the structure on; the second half holds negative times.
  const int from = std::max(static_cast<int>(std::floor(delay_ / time_step_)), 0);
  for (int k = from; k < nt - nt / 2; ++k) samples[k] = 0.0;
  const std::vector<Complex> spectrum = forward(samples);
  for (size_t k = 0; k < nf; ++k) {
    // A skipped bin keeps the value 0 from the vector's construction.
    if (std::abs(gaussian_spectrum_[k]) > kEpsilon) {
      gamma_m[k] = spectrum[k] / gaussian_spectrum_[k];
    } else {
      emitMessageOutput(
          MessageLevel::Warning,
          tr("Signal's spectrum contains zero @%1.").arg(number(input_.getFreq(k, 0))));
    }
  }
  return gamma_m;
}

std::vector<Complex> FixtureExtractionContext::calculateInnerReflection(
    const std::vector<Complex>& gamma_m) {
  const std::vector<Complex> s11 = element(0, 0);
  const std::vector<Complex> s21 = element(1, 0);
  std::vector<Complex> x(gamma_m.size());
  // For mirrored halves the standard obeys S11 = s11 + S21 s22, with capitals for the whole, so
  // this quotient is the inner reflection s22 of a half.
  for (size_t k = 0; k < x.size(); ++k) x[k] = (s11[k] - gamma_m[k]) / s21[k];
  // Correct for an inner-port impedance other than the reference.
  const double zu = used_impedance_.ohms();
  const double zr = reference_impedance_.ohms();
  // Both impedances must be set by now, as two zeros would make this 0/0. 55 ohm against 50 ohm
  // gives l = 5/105, about 0.048, and equal values give 0, which leaves x unchanged.
  const double l = input_.getNumPorts() == 2 ? (zu - zr) / (zu + zr) : 0.0;
  for (Complex& value : x) value = (value + l) / (1.0 + l * value);
  return x;
}

std::vector<Complex> FixtureExtractionContext::calculateS21(const std::vector<Complex>& x) {
  info(QStringLiteral("\t") + tr("Calculating S21..."));
  const std::vector<Complex> thru = element(1, 0);
  std::vector<Complex> s21(x.size());
  Complex previous = 0.0;
  for (size_t k = 0; k < x.size(); ++k) {
    // From S21 = s21^2 / (1 - x^2) for mirrored halves: x = 0.1 and a thru of 0.81 give 0.8019,
    // with root 0.8955. At 0.01 or below the factor is left out, since x was itself divided by
    // this small value.
    const Complex a = std::abs(thru[k]) > 0.01 ? (1.0 - x[k] * x[k]) * thru[k] : thru[k];
    // A root is defined only up to its sign. Taking the one nearest the previous bin keeps the
    // phase continuous where the principal root would jump by 180 degrees, so bins must be visited
    // in order.
    complexMatrixSquareRoot(1, &a, &previous, &s21[k], k == 0);
    previous = s21[k];
  }
  return s21;
}

// Scalars commute, so S21 cancels and the inner reflection is returned unchanged.
std::vector<Complex> FixtureExtractionContext::calculateS22(const std::vector<Complex>& /*s21*/,
                                                            const std::vector<Complex>& x) {
  info(QStringLiteral("\t") + tr("Calculating S22..."));
  // S21^-1 X S21 of 1 x 1 blocks.
  return x;
}

std::vector<Complex> FixtureExtractionContext::calculateS11(const std::vector<Complex>& gamma_m,
                                                            const std::vector<Complex>& s22,
                                                            const std::vector<Complex>& s21) {
  info(QStringLiteral("\t") + tr("Calculating S11..."));
  const double zu = used_impedance_.ohms();
  const double zr = reference_impedance_.ohms();
  const double l = input_.getNumPorts() == 2 ? (zu - zr) / (zu + zr) : 0.0;
  // The early return for l = 0 also keeps 1 / l below finite. With l = 1/21, s21^2 = 0.8 and s22 =
  // 0.05, the amount subtracted is 0.8 / 20.95, about 0.038.
  if (input_.getNumPorts() >= 4 || l == 0.0)
    return gamma_m;
  // Gamma_M is the half's input reflection with a load of reflection l.
  std::vector<Complex> s11(gamma_m.size());
  for (size_t k = 0; k < s11.size(); ++k)
    s11[k] = gamma_m[k] - s21[k] * s21[k] / (1.0 / l - s22[k]);
  return s11;
}

void FixtureExtractionContext::assembleFixture(const std::vector<Complex>& s11,
                                               const std::vector<Complex>& s21,
                                               const std::vector<Complex>& s22, int side) {
  const size_t nf = s11.size();
  std::vector<double> re(4 * nf), im(4 * nf);
  for (size_t k = 0; k < nf; ++k) {
    // Row by row: s11, s12, s21, s22. One transmission fills both directions, so the half is
    // reciprocal by construction.
    const Complex values[4] = {s11[k], s21[k], s21[k], s22[k]};
    for (int e = 0; e < 4; ++e) {
      re[4 * k + e] = values[e].real();
      im[4 * k + e] = values[e].imag();
    }
  }
  (side == 1 ? left_fixture_ : right_fixture_).setReIm(std::move(re), std::move(im));
}

void FixtureExtractionContext::calculateQualityMetrics(int side) {
  const PelzoParameterMatrix& fixture = side == 1 ? left_fixture_ : right_fixture_;
  std::vector<double>& ratio = side == 1 ? left_reflection_ratio_ : right_reflection_ratio_;
  std::vector<double>& product = side == 1 ? left_reflection_product_ : right_reflection_product_;
  const pelzo_uint64 points = input_.getNumFreqs();
  // Values are appended, so a second call for the same side would lengthen the curves instead of
  // replacing them.
  ratio.reserve(ratio.size() + points);
  product.reserve(product.size() + points);
  for (pelzo_uint64 k = 0; k < points; ++k) {
    const Complex a = input_.getComplex(0, 0, k);
    const Complex b = input_.getComplex(1, 0, k);
    const Complex f = fixture.getComplex(0, 0, k);
    const double own = plainMagnitude(f);
    const double rest = plainMagnitude(a - f);
    // With f = 0.1, a = 0.3 and b = 0.8 the ratio is 0.1 / 0.2 = 0.5 and the product 0.1 * 0.2 /
    // 0.8 = 0.025.
    ratio.push_back(own / rest);
    product.push_back(own * rest / plainMagnitude(b));
  }
}

// Adds the incident pulse to each response and multiplies by the used impedance, in place. Running
// it twice would add and scale twice.
void FixtureExtractionContext::scaleReflectionResponses() {
  const double zu = used_impedance_.ohms();
  for (std::vector<double>& response : reflection_responses_)
    for (size_t k = 0; k < response.size(); ++k)
      response[k] = (gaussian_pulse_[k].real() + response[k]) * zu;
}

// When not asked, the used impedance set by the caller stays in force. delay_ must be known before
// this call.
void FixtureExtractionContext::estimateIfAsked() {
  if (!estimate_impedance_)
    return;
  estimateUsedImpedance();
  info(tr("Used Impedance = %1.").arg(number(used_impedance_.ohms())));
}

void FixtureExtractionContext::run() {
  info(tr("Calculating TDRs..."));
  makeGaussianPulse();
  calculateReflectionResponses();
  // Still includes the 6 sigma of the pulse centre, which the echoes in the reflection response
  // carry too, so the gate lines up with them.
  delay_ = calculateDelay();
  info(tr("Gaussian delay = %1.").arg(number(delay_)));
  estimateIfAsked();
  const std::vector<Complex> gamma_m = calculateGammaM();
  const std::vector<Complex> x = calculateInnerReflection(gamma_m);
  const std::vector<Complex> s21 = calculateS21(x);
  const std::vector<Complex> s22 = calculateS22(s21, x);
  const std::vector<Complex> s11 = calculateS11(gamma_m, s22, s21);
  assembleFixture(s11, s21, s22, 1);
  calculateQualityMetrics(1);
  scaleReflectionResponses();
}

void FixtureExtractionContext::runTimeGated() {
  info(QStringLiteral("\t") + tr("Calculating TDRs..."));
  const double six_sigma = makeGaussianPulse();
  const double sigma = six_sigma / 6.0;
  // Twelve sigma is the full pulse width. Sigma and the step both scale with 1 / f_last, so this
  // is 6.85 rounded to 7 samples for any grid. The impedance estimate reads it.
  pulse_width_samples_ = nint(12.0 * sigma / time_step_);
  calculateReflectionResponses();
  delay_ = calculateDelay() - six_sigma;
  delay_samples_ = nint(delay_ / time_step_);
  info(tr("Gaussian delay = %1.").arg(number(delay_)));
  estimateIfAsked();

  const int nt = timeSamples();
  auto clampIndex = [nt](double v) {
    // Limits the value before the cast, so the int conversion stays in range and the loops below
    // stay inside the arrays.
    return static_cast<int>(std::min(std::max(std::floor(v), 0.0), static_cast<double>(nt)));
  };
  // The early window lasts one delay plus a full pulse. A 1 ns delay with 10 ps steps and 12 sigma
  // = 68.5 ps gives k_end = 106 and l_end = 256.
  const int k_end = clampIndex((12.0 * sigma + delay_) / time_step_);
  const int l_end = clampIndex((2.5 * delay_ + 12.0 * sigma) / time_step_);
  // The last 5 percent of the samples are treated as negative times: 100 of 2000.
  const int m = static_cast<int>(std::floor(0.05 * nt));
  const std::vector<double>& r1 = reflection_responses_[0];
  const std::vector<double>& r2 = reflection_responses_[1];
  const std::vector<double>& tr_ = transmission_response_;
  std::vector<Complex> early1(nt), early2(nt), late1(nt), late2(nt), trans(nt);
  for (int k = 0; k < k_end; ++k) {
    early1[k] = r1[k];
    early2[k] = r2[k];
  }
  for (int k = k_end; k < l_end; ++k) {
    late1[k] = r1[k];
    late2[k] = r2[k];
  }
  for (int k = 0; k < std::min(2 * k_end, nt); ++k) trans[k] = tr_[k];
  // The tail starts from sample k_end - 1, which does not exist for an empty early window.
  if (k_end > 0) {
    // A halving tail after the early window, then the wrapped negative times again.
    for (int k = k_end; k < nt - m; ++k) {
      // Fades to about a thousandth within 10 samples, where a cut to 0 would leave a step that
      // spreads over the whole spectrum.
      early1[k] = 0.5 * early1[k - 1];
      early2[k] = 0.5 * early2[k - 1];
    }
    for (int k = nt - m; k < nt; ++k) {
      early1[k] = r1[k];
      early2[k] = r2[k];
      trans[k] = tr_[k];
    }
  }
  std::vector<Complex> spectra[5] = {forward(early1), forward(early2), forward(late1),
                                     forward(late2), forward(trans)};
  const size_t nf = input_.getNumFreqs();
  // The last bin of a real signal's transform is purely real. Borrowing the neighbour's imaginary
  // part avoids a phase jump at the top frequency.
  for (std::vector<Complex>& spectrum : spectra) spectrum[nf - 1].imag(spectrum[nf - 2].imag());
  // Each bin divided by the pulse and the late parts by the transmission: one
  // reciprocal per divisor and bin, the quotients as products.
  for (size_t k = 0; k < nf; ++k) {
    const Complex pulse = plainQuotient(1.0, gaussian_spectrum_[k]);
    for (std::vector<Complex>& spectrum : spectra) spectrum[k] *= pulse;
    // Formed after the pulse has been divided out of the transmission, as the late parts have also
    // lost it by then.
    const Complex transmission = plainQuotient(1.0, spectra[4][k]);
    spectra[2][k] *= transmission;
    spectra[3][k] *= transmission;
  }
  std::vector<Complex> s21(nf);
  Complex previous = 0.0;
  for (size_t k = 0; k < nf; ++k) {
    complexMatrixSquareRoot(1, &spectra[4][k], &previous, &s21[k], k == 0);
    previous = s21[k];
  }
  // The left half's inner reflection is the late part of the port-2 response.
  assembleFixture(spectra[0], s21, spectra[3], 1);
  // A wave from port 2 crosses the right half and meets the left half from inside, and the reverse
  // holds for port 1. So each half pairs its own port's early part with the other port's late
  // part.
  assembleFixture(spectra[1], s21, spectra[2], 2);
  calculateQualityMetrics(1);
  calculateQualityMetrics(2);
  scaleReflectionResponses();
}

}  // namespace Core
