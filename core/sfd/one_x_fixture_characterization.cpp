#include "core/sfd/one_x_fixture_characterization.h"

#include "core/sfd/fixture_matrix_operations.h"
#include "libraries/math/dense_kernels.h"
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

QString tr(const char* text) {
  return QCoreApplication::translate("FixtureCharacterization", text);
}

std::vector<Complex> forwardTransform(const std::vector<Complex>& samples, int bins) {
  std::vector<Complex> out(static_cast<size_t>(bins));
  int err = 0;
  pelzoFftWrapper(static_cast<std::uint64_t>(bins), samples.data(), out.data(), -1.0, &err);
  if (err != 0)
    throwRuntimeError("The Fourier transform of the 1x standard failed.", __PRETTY_FUNCTION__,
                      kSource, __LINE__);
  return out;
}

std::vector<Complex> gaussianPulse(const std::vector<double>& time, double sigma) {
  std::vector<Complex> pulse(time.size());
  for (size_t i = 0; i < time.size(); ++i) {
    const double d = time[i] - 6.0 * sigma;
    pulse[i] = std::exp(-d * d / (2.0 * sigma * sigma));
  }
  return pulse;
}

// Phases in radians, lowered by whole turns so that they fall strictly.
std::vector<double> fallingPhase(const PelzoParameterMatrix& matrix, int port, int count) {
  std::vector<double> phase(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    phase[k] = matrix.getAngle(port, port, k) * M_PI / 180.0;
    if (k > 0)
      while (phase[k] >= phase[k - 1]) phase[k] -= 2.0 * M_PI;
  }
  return phase;
}

// The round trip in seconds that the reflection's phase tells: its fall from DC over the band
// where the termination's echo leads the reflection. Once a lossy line has weakened the echo
// below the step into the line, the reflection's locus no longer winds around the origin, its
// phase only wobbles, and a falling unwrap would count every wobble as a turn; before that
// the reflection cannot come near the origin, so the band ends where its magnitude first
// falls below 0.2 (a lossless half leads with its echo over the whole band).
double phaseRoundTrip(const std::vector<double>& falling_phase,
                      const std::vector<Complex>& reflection, const std::vector<double>& grid) {
  size_t last = 1;
  while (last + 1 < falling_phase.size() && std::abs(reflection[last + 1]) >= 0.2) ++last;
  return -(falling_phase[last] - falling_phase.front()) / (2.0 * M_PI * grid[last]);
}

// The sign windows and the gate start half a round trip after the incident pulse, less one
// sample; there the incident pulse and the echo's leading edge must both have fallen below
// 1 % of their height (3 sigma), or the flip and the gate cut into them and the half comes
// back with errors of several percent and soon active. That makes the least round trip
// 2.5 / f_top from 8 GHz up, where the pulse follows the band. An echo found at the first
// sample of its search range lies inside the incident pulse; one that the phase does not
// confirm is a later echo or a ripple: of a half too short for the band when the phase tells
// a round trip below the least, of something else than a terminated half otherwise.
void refuseUnfitHalf(int incident, int echo, int trip, double sigma_samples, double phase_trip,
                     double dt, double top_hz) {
  const int least_trip = 2 * static_cast<int>(std::ceil(3.0 * sigma_samples + 1.0));
  const bool inside_pulse = echo <= 2 * incident;
  const bool unconfirmed = std::abs(trip - phase_trip) > std::max(1.5, 0.25 * phase_trip);
  if (!inside_pulse && !unconfirmed && trip >= least_trip)
    return;
  if (!inside_pulse && unconfirmed && phase_trip >= least_trip)
    throwRuntimeError(
        tr("The termination's echo in the 1x standard does not match its phase: the echo comes "
           "%1 ps after the incident pulse, while the reflection's phase tells a round trip of "
           "%2 ps. Check that the standard is a fixture half terminated in an open or a short.")
            .arg(QString::number(trip * dt * 1e12, 'g', 3))
            .arg(QString::number(phase_trip * dt * 1e12, 'g', 3)),
        __PRETTY_FUNCTION__, kSource, __LINE__);
  throwRuntimeError(
      tr("The fixture half of the 1x standard is too short for its frequency range: the "
         "termination's echo must come at least %1 ps after the incident pulse to be told apart "
         "from it up to %2 GHz. Measure the standard to a higher frequency, or characterize the "
         "fixture from a 2x-thru.")
          .arg(QString::number(least_trip * dt * 1e12, 'g', 3))
          .arg(QString::number(top_hz * 1e-9, 'g', 6)),
      __PRETTY_FUNCTION__, kSource, __LINE__);
}

// Below about one round trip's frequency the termination made by turning the sign of the odd
// echoes fails on lossy lines: a skin-lossy echo trails off far beyond its window (the part
// left unturned holds a good share of its low-frequency content), and the half comes back
// taking up or giving away several dB there. At those frequencies the half is close to its
// DC state, a lossless step into the line, and the measured termination with the outer
// reflection e00 tells the rest: for a lossless discontinuity ahead of a line referred to
// its own impedance (at DC for any half, at every frequency for a uniform lossy line),
// e11 = -conj(e00) t / (1 - |e00|^2). With that relation the measured reflection gives t,
// and so the opposite termination (for either load: the relation holds for L = 1 and -1
// alike). It takes over from the turned echoes at DC and hands back to them along a raised
// cosine by `crossover_hz`.
struct StepReading {
  Complex beta;    // e11 = beta t
  Complex t_load;  // t times the load
};

StepReading readFromStep(Complex measured, Complex e00) {
  const Complex beta = -std::conj(e00) / (1.0 - std::norm(e00));
  const Complex d = measured - e00;
  return {beta, d / (1.0 + beta * d)};
}

void blendLowBandTermination(const std::vector<Complex>& measured, const std::vector<Complex>& e00,
                             const std::vector<double>& grid, double crossover_hz,
                             std::vector<Complex>& made) {
  for (size_t k = 0; k < grid.size() && grid[k] < crossover_hz; ++k) {
    const StepReading step = readFromStep(measured[k], e00[k]);
    const Complex opposite = e00[k] - step.t_load / (1.0 + step.beta * step.t_load);
    const double w = 0.5 * (1.0 + std::cos(M_PI * grid[k] / crossover_hz));
    made[k] = w * opposite + (1.0 - w) * made[k];
  }
}

// Above the low band the termination comes from the turned echoes alone. Where the half's
// transmission from those differs from the one that the step into the line tells (the relation
// of blendLowBandTermination), a lone standard cannot settle the half: on a uniform line the
// difference is the error of the turned echoes, whose lossy tails reach into the next window,
// and the DUT's insertion loss is off by about as much. Said above 1 dB, up to `top_hz`.
// The check ends at 0.8 of the band: toward the band's end the mirrored extension and the
// pulse's falling spectrum move both readings and the DUT alike, and their difference no
// longer tracks the DUT's error. On closed-form skin-lossy halves it read 0.9 dB there where
// the DUT was 2 dB off, and 1.0 to 1.4 dB where the DUT stayed within 0.5 dB, so a check up to
// the band's end or up to 0.85 to 0.95 of it warned about good halves as well.
void warnIfTransmissionUncertain(const std::vector<Complex>& measured,
                                 const std::vector<Complex>& made, const std::vector<Complex>& e00,
                                 bool open, const std::vector<double>& grid, double from_hz,
                                 double top_hz) {
  double worst_db = 0.0;
  double at_hz = 0.0;
  for (size_t k = 1; k < grid.size() && grid[k] <= top_hz; ++k) {
    if (grid[k] <= from_hz)
      continue;
    const Complex o = open ? measured[k] : made[k];
    const Complex sh = open ? made[k] : measured[k];
    const Complex e11 = (2.0 * e00[k] - sh - o) / (sh - o);
    const Complex from_echoes = (e00[k] - sh) * (1.0 + e11);
    const Complex from_step = readFromStep(measured[k], e00[k]).t_load * (open ? 1.0 : -1.0);
    const double db = std::abs(20.0 * std::log10(std::abs(from_echoes / from_step)));
    if (std::isfinite(db) && db > worst_db) {
      worst_db = db;
      at_hz = grid[k];
    }
  }
  if (worst_db > 1.0)
    emitMessageOutput(MessageLevel::Warning,
                      tr("The fixture half from the lone 1x standard is uncertain: its "
                         "transmission read from the turned echoes and from the step into the "
                         "line differ by %1 dB at %2 GHz, and a DUT de-embedded with it may be "
                         "off by about as much there. A short and an open measured together "
                         "characterize the fixture more firmly.")
                          .arg(QString::number(worst_db, 'f', 1))
                          .arg(QString::number(at_hz * 1e-9, 'g', 6)));
}

// The largest singular value of any point of an n-port, and the first frequency that has it.
double largestSingularValue(const PelzoParameterMatrix& matrix, double& at_hz) {
  const int n = matrix.getNumPorts();
  DenseKernels::SingularValues svd(n);
  std::vector<Complex> a(static_cast<size_t>(n) * n);
  std::vector<double> values(static_cast<size_t>(n));
  double largest = 0.0;
  at_hz = 0.0;
  for (pelzo_uint64 p = 0; p < matrix.getNumFreqs(); ++p) {
    // Column-major, as the kernel takes it.
    for (int c = 0; c < n; ++c)
      for (int r = 0; r < n; ++r) a[static_cast<size_t>(c) * n + r] = matrix.getComplex(r, c, p);
    if (svd.values(a.data(), values.data()) != 0)
      continue;
    if (values[0] > largest) {
      largest = values[0];
      at_hz = matrix.getFreq(p, 0);
    }
  }
  return largest;
}

// A half that amplifies would turn a de-embedded DUT into nonsense; a little above 1 is left
// to measurement noise.
void warnIfActive(const PelzoParameterMatrix& fixture) {
  double at_hz = 0.0;
  const double largest = largestSingularValue(fixture, at_hz);
  if (largest > 1.1)
    emitMessageOutput(MessageLevel::Warning,
                      tr("The fixture half from the 1x standard is not passive: its largest "
                         "singular value is %1 at %2 GHz. A DUT de-embedded with it is not "
                         "reliable.")
                          .arg(QString::number(largest, 'g', 3))
                          .arg(QString::number(at_hz * 1e-9, 'g', 6)));
}

}  // namespace

void warnIfOneXDutActive(const PelzoParameterMatrix& dut) {
  if (!dut.isValid() || dut.getNumPorts() < 1)
    return;
  double at_hz = 0.0;
  const double largest = largestSingularValue(dut, at_hz);
  if (largest > kOneXDutGainLimit)
    emitMessageOutput(MessageLevel::Warning,
                      tr("The de-embedded DUT is not passive: largest singular value %1 at %2 "
                         "GHz. The fixture halves from the 1x standards do not part the fixture "
                         "from the DUT there, and the DUT is not reliable; a short and an open "
                         "measured together, or a 2x-thru, characterize the fixture more "
                         "firmly.")
                          .arg(QString::number(largest, 'g', 3))
                          .arg(QString::number(at_hz * 1e-9, 'g', 6)));
}

double oneXPulseSigma(double top_hz) {
  if (top_hz < 8e9)
    return 3.33e-11;
  return std::sqrt(-2.0 * std::log(0.2)) / (2.0 * M_PI * top_hz);
}

void calculate1xTimeResponse(int n, const std::vector<Complex>& spectrum,
                             const std::vector<double>& frequencies, std::vector<double>& time_axis,
                             std::vector<Complex>& response, double rise, int& status, bool step) {
  const int nt = 2 * n - 2;
  time_axis.resize(static_cast<size_t>(nt));
  for (int i = 0; i < nt; ++i) time_axis[i] = i * 0.5 / frequencies[n - 1];
  std::vector<Complex> g = forwardTransform(gaussianPulse(time_axis, rise / 3.0), n);
  const Complex dc = g[0];
  for (int k = 0; k < n; ++k) g[k] = g[k] / dc * spectrum[k];
  std::vector<Complex> p(static_cast<size_t>(nt));
  pelzoFftWrapper(static_cast<std::uint64_t>(n), g.data(), p.data(), 1.0, &status);
  std::vector<double> w(static_cast<size_t>(nt), 0.0);
  const double dt = time_axis[1] - time_axis[0];
  for (int j = 1; j < nt; ++j)
    w[j] = step ? w[j - 1] + (p[j - 1].real() + p[j].real()) / 2.0 * dt : p[j].real();
  response.resize(static_cast<size_t>(nt));
  const double scale = (frequencies[2] - frequencies[1]) * nt;
  for (int j = 0; j < nt; ++j) response[j] = Complex((w[j] - w[0]) * scale, 0.0);
}

void calculate1xFixtureCharacterization(
    PelzoParameterMatrix& standard, const ImpedanceValue& used_impedance,
    const ImpedanceValue& reference_impedance, qint32 /*response_source*/,
    const TimeValue& /*ideal_line_delay*/, bool /*ideal_line*/, bool estimate_impedance,
    FixtureCharacterizationResult& result, bool /*reflection_run*/, bool short_open, bool open) {
  const std::vector<double> own_freqs = standard.getFreqValues(0);
  const int n = static_cast<int>(own_freqs.size());
  const double f0 = own_freqs.front();
  const double f_top = own_freqs.back();
  const double df = (f_top - f0) / (n - 1);

  // A uniform grid from 0 Hz up to the top, by repeated addition.
  std::vector<double> grid;
  for (double f = 0.0; f <= f_top; f += df) grid.push_back(f);
  const int n1 = static_cast<int>(grid.size());
  PelzoParameterMatrix v = standard;
  v.interpolate(grid);

  // Twice the band: the magnitudes mirror about the top, the phases go on as
  // a line through the origin.
  std::vector<double> freqs = grid;
  for (int i = 0; i < n1; ++i) freqs.push_back(freqs.back() + df);
  const int n2 = 2 * n1;
  const double f_end = freqs.back();
  const double ratio = f_end / f_top;
  std::vector<Complex> r1(static_cast<size_t>(n2)), r2(static_cast<size_t>(n2));
  for (int k = 0; k < n1; ++k) {
    r1[k] = v.getComplex(0, 0, k);
    r2[k] = v.getComplex(1, 1, k);
  }
  const std::vector<double> a1 = fallingPhase(v, 0, n1);
  const std::vector<double> a2 = fallingPhase(v, 1, n1);
  const double s1 = (open ? a1[n1 - 1] : a1[n1 - 1] - M_PI) * ratio / n2;
  const double s2 = a2[n1 - 1] * ratio / n2;
  for (int i = n1; i < n2; ++i) {
    r1[i] = std::abs(r1[n2 - 1 - i]) * std::polar(1.0, (i + 1) * s1);
    if (!open)
      r1[i] = -r1[i];
    r2[i] = std::abs(r2[n2 - 1 - i]) * std::polar(1.0, (i + 1) * s2 + M_PI);
  }
  std::vector<Complex> h1(static_cast<size_t>(n2)), h2(static_cast<size_t>(n2));
  for (int k = 0; k < n2; ++k) {
    h1[k] = (r1[k] + 1.0) / 2.0;
    h2[k] = (r2[k] + 1.0) / 2.0;
  }

  const double sigma = oneXPulseSigma(f_top);
  std::vector<double> time;
  std::vector<Complex> p1, st1, p2;
  int status = 0;
  calculate1xTimeResponse(n2, h1, freqs, time, p1, 3.0 * sigma, status, false);
  calculate1xTimeResponse(n2, h1, freqs, time, st1, 3.0 * sigma, status, true);
  if (short_open)
    calculate1xTimeResponse(n2, h2, freqs, time, p2, 3.0 * sigma, status, false);
  const int nt = 2 * n2 - 2;
  const double dt = 0.5 / f_end;
  std::vector<Complex> gs = forwardTransform(gaussianPulse(time, sigma), n2);
  const Complex gs0 = gs[0];
  for (Complex& value : gs) value /= gs0;
  for (Complex& value : p1) value *= dt;
  for (Complex& value : p2) value *= dt;

  // The round trip to the termination: from the incident pulse to its echo. The incident
  // pulse is sought within its own span (it rises from 0 and is centred at 6 sigma): an open
  // behind a line below the reference gives an echo taller than the incident pulse.
  const int pulse_span = std::min(2 * static_cast<int>(std::lround(6.0 * sigma / dt)) + 1, nt);
  int i1 = 0;
  for (int k = 1; k < pulse_span; ++k)
    if (p1[k].real() > p1[i1].real())
      i1 = k;
  const int search_end = nt - 10;
  if (2 * i1 >= search_end)
    throwRuntimeError(tr("Cannot find the termination's echo in the time response of the 1x "
                         "standard."),
                      __PRETTY_FUNCTION__, kSource, __LINE__);
  int i2 = 2 * i1;
  for (int k = i2 + 1; k < search_end; ++k) {
    const bool better = open ? p1[k].real() > p1[i2].real() : p1[k].real() < p1[i2].real();
    if (better)
      i2 = k;
  }
  const int trip = static_cast<int>(std::floor(time[i2 - i1] / dt + 0.5));
  refuseUnfitHalf(i1, i2, trip, sigma / dt, phaseRoundTrip(a1, r1, grid) / dt, dt, f_top);
  // The line's impedance halfway between the incident step and the echo.
  const Complex step_on_line = st1[std::min(i1 + trip / 2, nt - 1)];
  const double impedance = (50.0 * step_on_line / (1.0 - step_on_line)).real();
  emitMessageOutput(MessageLevel::Info,
                    tr("Impedance is %1 ").arg(QString::number(impedance, 'g', 6)));

  // Matched: the termination's echo and all after it gated away. The gate opens one pulse
  // lead (6 sigma, the incident pulse's own delay) before the echo, and never nearer to the
  // incident pulse than half the round trip.
  std::vector<Complex> q = p1;
  for (int j = std::max(trip - 1, i1 + trip / 2); j < nt / 2; ++j) q[j] = 0.0;
  // The opposite termination: the odd round trips change sign. The echoes come one, three and
  // five round trips after the incident pulse, so the windows are placed from its centre.
  std::vector<Complex> u = p1;
  if (short_open) {
    u = p2;
  } else {
    for (int m : {1, 5, 9}) {
      const int from = std::max(i1 + static_cast<int>(0.5 * m * trip) - 1, 0);
      const int to = std::min(i1 + static_cast<int>(0.5 * (m + 2) * trip), nt);
      for (int j = from; j < to; ++j) u[j] = -u[j];
    }
  }
  std::vector<Complex> big_u = forwardTransform(u, n2);
  std::vector<Complex> big_q = forwardTransform(q, n2);
  std::vector<Complex> gm(static_cast<size_t>(n2));
  for (int k = 0; k < n2; ++k) {
    big_u[k] = 2.0 * big_u[k] / gs[k] - 1.0;
    big_q[k] = 2.0 * big_q[k] / gs[k] - 1.0;
    gm[k] = 2.0 * h1[k] - 1.0;
  }
  // The lone short does not stand in for the open at the lowest points (a short behind a
  // mismatched line is no negated open); the low band of a lone standard is mended instead.
  if (!open)
    std::swap(big_u, gm);
  if (!short_open) {
    warnIfTransmissionUncertain(open ? gm : big_u, open ? big_u : gm, big_q, open, grid,
                                1.0 / (trip * dt), 0.8 * f_top);
    blendLowBandTermination(open ? gm : big_u, big_q, grid, 1.0 / (trip * dt), open ? big_u : gm);
  }
  const std::vector<Complex>& open_reflection = gm;
  const std::vector<Complex>& short_reflection = big_u;

  std::vector<double> re(4 * static_cast<size_t>(n1)), im(re.size());
  Complex previous = 0.0;
  for (int k = 0; k < n1; ++k) {
    const Complex e00 = big_q[k];
    const Complex e11 = (2.0 * big_q[k] - short_reflection[k] - open_reflection[k]) /
                        (short_reflection[k] - open_reflection[k]);
    const Complex t = (big_q[k] - short_reflection[k]) * (1.0 + e11);
    Complex s21;
    complexMatrixSquareRoot(1, &t, &previous, &s21, k == 0);
    previous = s21;
    const Complex values[4] = {e00, s21, s21, e11};
    for (int e = 0; e < 4; ++e) {
      if (!std::isfinite(values[e].real()) || !std::isfinite(values[e].imag()))
        throwRuntimeError(tr("The 1x standard gives non-finite fixture values at %1 Hz.")
                              .arg(QString::number(grid[k], 'g', 6)),
                          __PRETTY_FUNCTION__, kSource, __LINE__);
      re[4 * k + e] = values[e].real();
      im[4 * k + e] = values[e].imag();
    }
  }
  PelzoParameterMatrix fixture = v;
  fixture.setReIm(std::move(re), std::move(im));
  fixture.interpolate(own_freqs);
  // An open and a short reflect alike in any reference at the inner port, so the half comes
  // out with that port referred to the line's own impedance, and a DUT de-embedded with it
  // would be referred to the line too. Like the halves of a 2x-thru, the half is renormalised
  // from the line's impedance (estimated, or as given) to the reference; the estimate reads
  // the step against 50 ohm and scales with the part's reference (a mode of a 4-port).
  const double reference_ohm = reference_impedance.ohms();
  const double line_ohm =
      estimate_impedance ? impedance * reference_ohm / 50.0 : used_impedance.ohms();
  if (!std::isfinite(line_ohm) || line_ohm <= 0.0)
    throwRuntimeError(tr("The line impedance of the 1x standard's fixture half cannot be "
                         "estimated: the impedance profile reads %1 ohm halfway to the "
                         "termination.")
                          .arg(QString::number(line_ohm, 'g', 6)),
                      __PRETTY_FUNCTION__, kSource, __LINE__);
  renormalizeFixtureImpedance(fixture, line_ohm, reference_ohm);
  warnIfActive(fixture);

  result.left_fixture_ = fixture;
  result.right_fixture_ = fixture;
  result.frequencies_ = fixture.getFreqValues(0);
  result.time_axis_.assign(time.begin(), time.begin() + std::min<size_t>(time.size(), 2 * n - 2));
  const std::vector<double> zeros(static_cast<size_t>(n), 0.0);
  result.setQualityMetrics(0, zeros, zeros);
  result.setQualityMetrics(1, zeros, zeros);
}

}  // namespace Core
