/*
 * Turns one S-parameter element into a sampled step response in two stages. The spectrum functions
 * scale the element to a half-step incident wave and apply a delay as a phase.
 * tdrTdtCalculateResponse then continues such a spectrum up to half the sampling rate on its own
 * copies and hands it to one of two solvers. The sampling solver overwrites the excitation while
 * the fitting solver reads it, so only a fitting call needs the excitation filled beforehand.
 * Nothing is kept between calls.
 */
#include "core/tdr_tdt/tdr_tdt_element_response.h"

#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "core/utilities/rational_fit.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace Core {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// The step sits this far into the window so that its edge starts inside it.
constexpr double kEdgeOffset = 2e-11;

// Free functions have no QObject::tr, so the context is given here; it is part of the lookup key,
// and changing it would detach the existing translations.
QString tr(const char* text) {
  return QCoreApplication::translate("Core::TdrTdt", text);
}

void elementSpectrum(const PelzoParameterMatrix& matrix, int row, int col, int frequency_count,
                     bool add_incident_half, double delay, TdrTdtSpectrum& out) {
  const std::vector<double> f = matrix.getFreqValues(0);
  // The smaller of the requested and the available point count bounds the loop; `out` must hold
  // that many entries, and any beyond them keep their old values.
  const int k = std::min<int>(frequency_count, static_cast<int>(f.size()));
  for (int i = 0; i < k; ++i) {
    // A delay in seconds becomes a phase that grows with frequency: 250 ps at 1 GHz gives -pi/2, a
    // multiplication by -j.
    const double a = -kTwoPi * f[i] * delay;
    const std::complex<double> s =
        matrix.getComplex(static_cast<pelzo_uint64>(row - 1), static_cast<pelzo_uint64>(col - 1),
                          static_cast<pelzo_uint64>(i)) *
        std::complex<double>(std::cos(a), std::sin(a));
    // The delay turns only the matrix value, not the incident 1. Without delay a match (s = 0)
    // gives 0.5, an open (s = 1) gives 1 and a short (s = -1) gives 0.
    out[i] = add_incident_half ? (s + 1.0) / 2.0 : s / 2.0;
  }
}

// Appends points of the grid step above the last frequency while half the
// sampling rate lies above it, continuing the last value with a decay.
void extendBand(TdrTdtSpectrum& h, std::vector<double>& f, double time_step) {
  const size_t n = f.size();
  // The step is taken between the second and third points, so shorter spectra have none and stay
  // as they are.
  if (n < 3)
    return;
  const double f_max = f[n - 1];
  const double df = f[2] - f[1];
  const std::complex<double> h_end = h[n - 1];
  const double rate = 1.0 / time_step;
  // With the largest possible limit the count is never cut short, so the reserved space fits all
  // the points appended below.
  const size_t extended = static_cast<size_t>(
      tdrTdtExtendedPointCount(f, time_step, std::numeric_limits<long long>::max()));
  f.reserve(extended);
  h.reserve(extended);
  double last = f_max;
  // This loop has to stay in step with tdrTdtExtendedPointCount, and it ends only when df is
  // positive.
  while (rate > 2.0 * last) {
    last += df;
    f.push_back(last);
    // The exponent is relative to the current frequency, so the decay is slow and levels off
    // towards 1/e. With f_max at 50 GHz the factor is exp(-0.5), about 0.61, at 100 GHz and
    // exp(-0.8), about 0.45, at 250 GHz. The phase stays that of the last value.
    h.push_back(h_end * std::exp(-(last - f_max) / last));
  }
}

void responseByFitting(const TdrTdtSpectrum& h, const std::vector<double>& f,
                       const TdrTdtSettings& settings, double time_step, int n,
                       const std::vector<double>& excitation, std::vector<double>& output,
                       double source_delay) {
  const FittingOptions& options = settings.fitting_options_;
  const int points = static_cast<int>(f.size());
  const Utilities::ComplexVector data(h.begin(), h.end());
  const QVector<double> freq(f.begin(), f.end());
  int poles_count = options.num_poles_;
  int passes = 0;
  Utilities::ComplexVector poles, residues;
  // Refits with more poles until the error meets its target, the next pole count would reach the
  // number of points, or the pass limit is used up. At least one fit runs. Starting at 4 poles
  // with a step of 2 and a limit of 3, it tries 4, 6 and 8 at most.
  for (;;) {
    ++passes;
    Utilities::ComplexVector fitted(points), extra;
    QVector<double> fitted_freq(points), direct;
    double error = 0.0;
    // Each pass starts from empty lists, so the convolution below sees only the last fit, even if
    // its error is still above the target.
    poles.clear();
    residues.clear();
    Utilities::enforceResiduePassivity(points, data, 1, freq, poles_count, fitted, fitted_freq,
                                       extra, {}, 0, error, false, 0, poles, residues, direct, true,
                                       options.fit_constant_term_);
    emitMessageOutput(MessageLevel::Info, tr("Fitting error = %1; Number of poles = %2")
                                              .arg(QString::number(error))
                                              .arg(poles_count));
    if (error > options.max_error_ && poles_count + options.poles_step_ < points &&
        passes < options.aux_int_)
      poles_count += options.poles_step_;
    else
      break;
  }
  std::fill(output.begin(), output.end(), 0.0);
  // The excitation is a unit source, so the output is per unit as in the
  // sampling path; the source delay shifts it like there.
  pelzoRecursiveConvolutionComplex(poles.constData(), residues.constData(), poles.size(),
                                   excitation.data(), static_cast<std::uint64_t>(n), time_step,
                                   source_delay, output.data());
}

void responseBySampling(const TdrTdtSpectrum& h, const std::vector<double>& f, double rise_time,
                        double time_step, int n, std::vector<double>& excitation,
                        std::vector<double>& output, double source_delay) {
  const std::uint64_t count = f.size();
  // A one-sided spectrum with both end points belongs to a real signal of twice the interval
  // count: 5 frequencies give 8 samples. The arithmetic is unsigned, so the spectrum must not be
  // empty.
  const std::uint64_t samples = 2 * (count - 1);
  std::vector<double> times(samples);
  std::vector<std::complex<double>> response(samples);
  int err = 0;
  if (!pelzoCalculateStepTdr(count, h.data(), f.data(), times.data(), response.data(), rise_time,
                             source_delay + kEdgeOffset, 1.0, false, &err, true))
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot calculate the time response."));

  // The unit step with the Gaussian edge that the response stands for.
  const double j = 36.0 / (2.0 * rise_time * rise_time);
  // Uses the same delay and offset as the call above; changing one alone would shift the
  // excitation against the output. A 35 ps rise without source delay is centred at 37.5 ps and
  // runs from about 20 to 55 ps.
  const double centre = rise_time / 2.0 + source_delay + kEdgeOffset;
  const double norm = std::sqrt(j / M_PI);
  auto g = [&](double t) { return norm * std::exp(-j * (t - centre) * (t - centre)); };
  excitation.assign(static_cast<size_t>(n), 0.0);
  std::vector<double> grid(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) grid[k] = k * time_step;
  double previous = n > 0 ? g(grid[0]) : 0.0;
  for (int k = 1; k < n; ++k) {
    const double current = g(grid[k]);
    // Trapezoidal running integral of the Gaussian. Its area is normalised to 1, so the excitation
    // climbs from 0 to about 1 once the window covers the whole edge.
    excitation[k] = excitation[k - 1] + (grid[1] - grid[0]) / 2.0 * (previous + current);
    previous = current;
  }

  std::vector<double> real(samples);
  for (std::uint64_t i = 0; i < samples; ++i) real[i] = response[i].real();
  // The transform returns its own time points, so the real part is brought onto the k * time_step
  // grid that the excitation uses.
  interpolateLinearClamped(static_cast<int>(samples), n, times.data(), real.data(), grid.data(),
                           output.data());
}

}  // namespace

void tdrTdtReflectionSpectrum(int port_a, int port_b, int /*port_count*/, int frequency_count,
                              const PelzoParameterMatrix& matrix, TdrTdtSpectrum& out,
                              double delay) {
  // The row is port_b and the column port_a, so port_a is the driven port. The incident half is
  // added only where the driven port is also the observed one.
  elementSpectrum(matrix, port_b, port_a, frequency_count, port_a == port_b, delay, out);
}

void tdrTdtTransmissionSpectrum(int port_a, int port_b, int /*port_count*/, int frequency_count,
                                const PelzoParameterMatrix& matrix, TdrTdtSpectrum& out,
                                double delay) {
  // The ports have the opposite roles to the reflection case: port_a observes and port_b drives.
  // No incident half is added, even for equal ports.
  elementSpectrum(matrix, port_a, port_b, frequency_count, false, delay, out);
}

void tdrTdtElementSpectrum(const TdrTdtSpectrum& element, const std::vector<double>& frequencies,
                           bool add_incident_half, double delay, TdrTdtSpectrum& out) {
  out.resize(element.size());
  for (size_t i = 0; i < element.size(); ++i) {
    // Without a delay the frequencies are not read at all, so they matter only for a nonzero
    // delay, when there must be one per element value.
    if (delay == 0.0) {
      out[i] = add_incident_half ? (element[i] + 1.0) / 2.0 : element[i] / 2.0;
      continue;
    }
    const double a = -kTwoPi * frequencies[i] * delay;
    const std::complex<double> s = element[i] * std::complex<double>(std::cos(a), std::sin(a));
    out[i] = add_incident_half ? (s + 1.0) / 2.0 : s / 2.0;
  }
}

// Lets a caller learn the extended size without allocating it. Eleven points from 0 to 100 GHz at
// a 3 ps step need to pass 166.7 GHz, so seven are added and the result is 18. An input already
// longer than the limit returns its own size.
long long tdrTdtExtendedPointCount(const std::vector<double>& frequencies, double time_step,
                                   long long limit) {
  const size_t n = frequencies.size();
  long long count = static_cast<long long>(n);
  if (n < 3)
    return count;
  const double df = frequencies[2] - frequencies[1];
  const double rate = 1.0 / time_step;
  double last = frequencies[n - 1];
  // The same accumulation as the extension itself, so the count is exact.
  while (rate > 2.0 * last && count <= limit) {
    last += df;
    ++count;
  }
  return count;
}

void tdrTdtCalculateResponse(const TdrTdtSpectrum& spectrum, const std::vector<double>& frequencies,
                             const TdrTdtSettings& settings, double time_step, int n,
                             std::vector<double>& excitation, std::vector<double>& output,
                             double source_delay) {
  // The extension appends to both lists, so it works on copies and leaves the caller's spectrum
  // reusable.
  TdrTdtSpectrum h = spectrum;
  std::vector<double> f = frequencies;
  extendBand(h, f, time_step);
  if (settings.use_fitting_)
    responseByFitting(h, f, settings, time_step, n, excitation, output, source_delay);
  else
    responseBySampling(h, f, timeValueInSeconds(settings.rise_time_), time_step, n, excitation,
                       output, source_delay);
}

}  // namespace Core
