// Pulse responses of the PCR check: the FFT wrapper, the conjugate-symmetric
// completion, the Gaussian and trapezoidal test pulses with their
// band-limiting filters, and the responses of matrix elements.

#include "core/pcr/pcr_algo_p.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/math/real_fft.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Core {
namespace PcrImpl {

namespace {

constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void throwFftFailed(std::uint64_t n) {
  PCR_THROW_RUNTIME_ERROR(
      QCoreApplication::translate("Core::PcrImpl", "The FFT of %1 points failed.").arg(n));
}

}  // namespace

void pcrFftWrapper(std::uint64_t n, const ComplexVector& in, ComplexVector& out, double direction,
                   int& status) {
  status = 0;
  if (n == 0)
    return;
  if (direction == -1.0) {
    PCR_HARD_ASSERT(in.size() >= n);
    RealVector samples(n);
    for (std::uint64_t i = 0; i < n; ++i) samples[i] = in[i].real();
    ComplexVector half(n / 2 + 1);
    int err = 0;
    if (!pelzoUseMklFft(samples.data(), half.data(), n, &err) || err != 0)
      throwFftFailed(n);
    // The mirrored conjugates complete the spectrum (an even length keeps its
    // Nyquist value once).
    out.resize(n);
    for (std::uint64_t k = 0; k <= n / 2; ++k) out[k] = half[k];
    for (std::uint64_t k = n / 2 + 1; k < n; ++k) out[k] = std::conj(half[n - k]);
  } else {
    PCR_HARD_ASSERT(in.size() >= n / 2 + 1);
    RealVector samples(n);
    if (!pelzoUseMklIfft(in.data(), samples.data(), n))
      throwFftFailed(n);
    if (out.size() < n)
      out.resize(n);
    for (std::uint64_t i = 0; i < n; ++i) out[i] = Complex(samples[i], 0.0);
  }
}

void pcrMakeHermitianSpectrum(const ComplexVector& half, ComplexVector& out) {
  const size_t h = half.size();
  if (h == 0) {
    out.clear();
    return;
  }
  const size_t n = 2 * h - 1;
  out.resize(n);
  std::copy(half.begin(), half.end(), out.begin());
  for (size_t m = 0; m + h < n; ++m) out[h + m] = std::conj(half[h - 1 - m]);
}

void pcrGaussianPulseSpectrum(double dt, double rate, std::uint64_t n, double rise,
                              ComplexVector& out) {
  const std::int64_t c = (std::int64_t(n) - 1) / 2;
  const double w = rise / ((std::sqrt(-std::log(0.2)) - std::sqrt(-std::log(0.8))) * rate);
  RealVector q(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const double t = double(std::int64_t(i) - c) * dt;
    q[i] = std::exp(-t * t / (w * w));
  }
  const std::int64_t m = std::llround(1.5 / (rate * dt));
  ComplexVector p(n);
  const std::int64_t len = std::int64_t(n);
  for (std::int64_t k = 0; k < len; ++k) {
    const std::int64_t index = (((c + k - m + 1) % len) + len) % len;
    p[size_t(k)] = q[size_t(index)];
  }
  int status = 0;
  pcrFftWrapper(n, p, out, -1.0, status);
}

void pcrRectangularPulseSpectrum(double dt, double rate, std::uint64_t n, double rise,
                                 ComplexVector& out) {
  const std::int64_t s = std::llround(1.0 / (rate * dt));
  const std::int64_t e = std::llround(rise * double(s));
  const double x[6] = {0.0,
                       double(e) * dt,
                       double(2 * e) * dt,
                       double(s + e) * dt,
                       double(s + 2 * e) * dt,
                       double(std::int64_t(n) - 1) * dt};
  const double y[6] = {0.0, 0.0, 1.0, 1.0, 0.0, 0.0};
  RealVector t(n), samples(n);
  for (std::uint64_t i = 0; i < n; ++i) t[i] = double(i) * dt;
  interpolateLinearClamped(6, int(n), x, y, t.data(), samples.data());
  ComplexVector p(n);
  for (std::uint64_t i = 0; i < n; ++i) p[i] = samples[i];
  int status = 0;
  pcrFftWrapper(n, p, out, -1.0, status);
}

ComplexVector pcrPulseFilter(const RealVector& grid, double rate, double rise, int pulse_shape) {
  ComplexVector filter(grid.size(), Complex(1.0, 0.0));
  if (pulse_shape == PcrPulseGaussianWithButterworth) {
    const double fc = 0.32 / (rise / rate);
    for (size_t k = 0; k < grid.size(); ++k) filter[k] = 1.0 / Complex(1.0, grid[k] / fc);
  } else if (pulse_shape == PcrPulseRectangularWithGaussian) {
    const double sigma = 1.0 / (2.0 * kPi * 1.5 * rate);
    for (size_t k = 0; k < grid.size(); ++k)
      filter[k] = std::exp(-2.0 * kPi * kPi * grid[k] * grid[k] * sigma * sigma);
  }
  return filter;
}

ComplexVector pcrPulseSpectrum(double dt, double rate, std::uint64_t M, double rise,
                               int pulse_shape) {
  ComplexVector pulse;
  if (pulse_shape == PcrPulseGaussian)
    pcrGaussianPulseSpectrum(dt, rate, M, rise, pulse);
  else
    pcrRectangularPulseSpectrum(dt, rate, M, 1.4 * rise, pulse);
  return pulse;
}

double pcrPulseBeyondBand(const RealVector& grid, double f_last, const ComplexVector& filter,
                          const ComplexVector& pulse) {
  const size_t F = grid.size();
  const double M = double(2 * F - 1);
  double sum = 0.0;
  for (size_t k = 0; k < F && k < filter.size() && k < pulse.size(); ++k)
    if (grid[k] > f_last)
      sum += std::abs(pulse[k] * filter[k]);
  return 2.0 * sum / M;
}

namespace {

// |sum of exp(-(n/b)^2) e^(-j*2*pi*n*x)| over the samples n of a Gaussian of width b samples
// centred in its record, at the fraction x (0 .. 1/2) of the sampling rate. A wide Gaussian
// takes the Poisson sum (its spectrum and the aliases that reach x), a narrow one the few
// samples it has; both are exact to rounding for the widths a rise time gives.
double gaussianSamplesSpectrum(double b, double x) {
  constexpr double kSqrtPi = 1.7724538509055160273;
  if (b >= 1.5) {
    // Aliases two or more sampling rates away are below e^(-4*pi^2*b^2) of the peak.
    const int far = b >= 3.0 ? 1 : 2;
    double sum = 0.0;
    for (int m = 1 - far; m <= far; ++m) {
      const double d = kPi * b * (x - double(m));
      sum += std::exp(-d * d);
    }
    return kSqrtPi * b * sum;
  }
  // Samples beyond 6.5 widths are below e^-42 of the peak.
  const int last = int(std::ceil(6.5 * b)) + 1;
  const Complex turn(std::cos(2.0 * kPi * x), -std::sin(2.0 * kPi * x));
  Complex z = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= last; ++n) {
    z *= turn;
    const double g = double(n) / b;
    sum += 2.0 * std::exp(-g * g) * z.real();
  }
  return std::fabs(sum);
}

// |sum of e^(-j*2*pi*i*k/M)| over i = 0 .. L-1, for 0 < k < M/2.
double boxSpectrum(std::int64_t L, std::int64_t k, std::int64_t M) {
  const std::int64_t turns = (L * k) % M;
  return std::fabs(std::sin(kPi * double(turns) / double(M))) /
         std::sin(kPi * double(k) / double(M));
}

}  // namespace

double pcrPulseBeyondBandOf(const RealVector& grid, double f_last, double rate, double rise,
                            int pulse_shape) {
  const size_t F = grid.size();
  const std::uint64_t M = 2 * F - 1;
  const double dt = pcrTimeStep(grid);
  const auto filterMagnitude = [&](double f) {
    if (pulse_shape == PcrPulseGaussianWithButterworth) {
      const double ratio = f / (0.32 / (rise / rate));
      return 1.0 / std::sqrt(1.0 + ratio * ratio);
    }
    if (pulse_shape == PcrPulseRectangularWithGaussian) {
      const double sigma = 1.0 / (2.0 * kPi * 1.5 * rate);
      return std::exp(-2.0 * kPi * kPi * f * f * sigma * sigma);
    }
    return 1.0;
  };
  // The pulses of pcrPulseSpectrum, sampled as there: a Gaussian of width w, or a trapezoid
  // whose edges of e samples and top of s - e samples fall on samples, which is a box of e
  // samples convolved with one of s, divided by e (a box of s samples when e is 0).
  const bool gaussian = pulse_shape == PcrPulseGaussian;
  const double b = rise / ((std::sqrt(-std::log(0.2)) - std::sqrt(-std::log(0.8))) * rate) / dt;
  const std::int64_t s = std::llround(1.0 / (rate * dt));
  const std::int64_t e = std::llround(1.4 * rise * double(s));
  if (!gaussian && (e > s || s + 2 * e >= std::int64_t(M) - 1 || s < 1))
    return pcrPulseBeyondBand(grid, f_last, pcrPulseFilter(grid, rate, rise, pulse_shape),
                              pcrPulseSpectrum(dt, rate, M, rise, pulse_shape));
  double sum = 0.0;
  for (size_t k = 1; k < F; ++k) {
    if (!(grid[k] > f_last))
      continue;
    const std::int64_t bin = std::int64_t(k), length = std::int64_t(M);
    const double pulse =
        gaussian ? gaussianSamplesSpectrum(b, double(k) / double(M))
        : e == 0 ? boxSpectrum(s, bin, length)
                 : boxSpectrum(e, bin, length) * boxSpectrum(s, bin, length) / double(e);
    sum += pulse * filterMagnitude(grid[k]);
  }
  return 2.0 * sum / double(M);
}

namespace {

// The smallest rise time, in whole percent of a UI above `from`, at which the pulse of `shape`
// fits the band; none when no rise time the shape allows does. The content beyond the band
// falls as the rise time grows, so the first fitting percent is found by halving the range.
std::optional<int> fittingRisePercent(const RealVector& grid, double f_last, double rate, int shape,
                                      double from) {
  const int last = shape == PcrPulseGaussian ? 99 : 71;  // below 1 UI, below 1/1.4 UI
  const auto fits = [&](int percent) {
    return pcrPulseBeyondBandOf(grid, f_last, rate, percent / 100.0, shape) <=
           kPcrPulseBeyondBandLimit;
  };
  int below = std::max(1, int(std::floor(100.0 * from)) + 1) - 1;  // taken not to fit
  if (below >= last || !fits(last))
    return std::nullopt;
  int fitting = last;
  while (fitting - below > 1) {
    const int middle = below + (fitting - below) / 2;
    (fits(middle) ? fitting : below) = middle;
  }
  return fitting;
}

}  // namespace

QString pcrPulseBandReason(const RealVector& grid, double f_last, double rate, double rise,
                           int pulse_shape, const ComplexVector& filter,
                           const ComplexVector& pulse) {
  const double beyond = pcrPulseBeyondBand(grid, f_last, filter, pulse);
  if (beyond <= kPcrPulseBeyondBandLimit)
    return QString();
  const auto tr = [](const char* text) {
    return QCoreApplication::translate("Core::PcrImpl", text);
  };
  const QString needs =
      tr("the test pulse needs more band than the data hold (up to %1 GHz): up to %2 mV of each "
         "response come from beyond it")
          .arg(QString::number(f_last / 1e9, 'g', 4), QString::number(1e3 * beyond, 'f', 1));
  if (const std::optional<int> percent = fittingRisePercent(grid, f_last, rate, pulse_shape, rise))
    return needs + tr("; a rise time of at least %1 % fits").arg(*percent);
  if (pulse_shape != PcrPulseGaussian)
    if (const std::optional<int> percent =
            fittingRisePercent(grid, f_last, rate, PcrPulseGaussian, 0.0))
      return needs + tr("; the pulse shape \"%1\" with a rise time of at least %2 % fits")
                         .arg(pcrDisplayName(PcrPulseGaussian))
                         .arg(*percent);
  return needs + tr("; no pulse of this data rate fits, a lower data rate does");
}

namespace {

// The readings of pcrPulseBeyondBandReadings over the grid points for which `in_part` holds.
template <class InPart>
PcrBeyondBandReadings pulsePartReadings(const RealVector& grid, double rate,
                                        const ComplexVector& filter, const ComplexVector& pulse,
                                        InPart&& in_part) {
  PcrBeyondBandReadings readings;
  const size_t F = grid.size();
  if (F < 2)
    return readings;
  // The part and its quadrature (the same part a quarter turn on): their root sum of squares is
  // the envelope, whatever phase the data give each frequency there on top of a delay.
  ComplexVector beyond(F), quadrature(F), work;
  const ComplexVector no_filter(F, Complex(1.0, 0.0));
  bool any = false;
  for (size_t k = 0; k < F; ++k)
    if (in_part(k)) {
      beyond[k] = filter[k];
      quadrature[k] = Complex(0.0, -1.0) * filter[k];
      any = true;
    }
  if (!any)
    return readings;
  RealVector in_phase, turned;
  pcrSpectrumPulseResponse(beyond, no_filter, pulse, in_phase, work);
  pcrSpectrumPulseResponse(quadrature, no_filter, pulse, turned, work);
  const std::int64_t M = std::int64_t(in_phase.size());
  // The readings' points one UI apart lie floor(m*q) samples from their first, backwards for the
  // causal reading, forwards for the window: m*Q + d_m with Q = floor(q) and d_m growing by
  // whole samples in a few runs. Along a run the points are every Q-th sample, whose sums the
  // prefix sums of stride Q give at once for every first point.
  const double q = 1.0 / (rate * pcrTimeStep(grid));
  const std::int64_t Q = std::max<std::int64_t>(1, std::int64_t(std::floor(q)));
  constexpr int kWindowPoints = 2 * kPcrCausalReadPoints;
  std::vector<std::int64_t> d(kWindowPoints);
  for (int m = 0; m < kWindowPoints; ++m)
    d[size_t(m)] = std::int64_t(std::floor(double(m) * q)) - std::int64_t(m) * Q;
  // The envelope repeated round the record on both sides (pad samples each), and its prefix sums.
  const std::int64_t pad = std::int64_t(std::floor(double(kWindowPoints - 1) * q)) + Q + 1;
  RealVector sums(size_t(M + 2 * pad));
  for (std::int64_t i = 0; i < M + 2 * pad; ++i) {
    const size_t k = size_t((((i - pad) % M) + M) % M);
    sums[size_t(i)] = std::hypot(in_phase[k], turned[k]) + (i >= Q ? sums[size_t(i - Q)] : 0.0);
  }
  const auto strided = [&](std::int64_t last,
                           std::int64_t count) {  // `count` points down to `last`
    const std::int64_t before = last - count * Q;
    return sums[size_t(last)] - (before >= 0 ? sums[size_t(before)] : 0.0);
  };
  const auto combSum = [&](std::int64_t t, int points, int direction) {
    double sum = 0.0;
    for (int a = 0; a < points;) {
      int b = a;
      while (b < points && d[size_t(b)] == d[size_t(a)]) ++b;
      // Points a .. b-1: t + direction * (m*Q + d_a).
      const std::int64_t far = t + direction * (std::int64_t(b - 1) * Q + d[size_t(a)]);
      const std::int64_t near = t + direction * (std::int64_t(a) * Q + d[size_t(a)]);
      sum += strided(std::max(far, near), b - a);
      a = b;
    }
    return sum;
  };
  for (std::int64_t start = 0; start < M; ++start) {
    readings.causal = std::max(readings.causal, combSum(start + pad, kPcrCausalReadPoints, -1));
    readings.window = std::max(readings.window, combSum(start + pad, kWindowPoints, +1));
  }
  return readings;
}

}  // namespace

PcrBeyondBandReadings pcrPulseBeyondBandReadings(const RealVector& grid, double f_last, double rate,
                                                 const ComplexVector& filter,
                                                 const ComplexVector& pulse) {
  return pulsePartReadings(grid, rate, filter, pulse, [&](size_t k) { return grid[k] > f_last; });
}

PcrBeyondBandReadings pcrPulseBelowBandReadings(const RealVector& grid, double f_first, double rate,
                                                const ComplexVector& filter,
                                                const ComplexVector& pulse) {
  return pulsePartReadings(grid, rate, filter, pulse, [&](size_t k) { return grid[k] < f_first; });
}

double pcrPulseBelowBand(const RealVector& grid, double f_first, const ComplexVector& filter,
                         const ComplexVector& pulse) {
  const size_t F = grid.size();
  const double M = double(2 * F - 1);
  double sum = 0.0;
  for (size_t k = 0; k < F && k < filter.size() && k < pulse.size() && grid[k] < f_first; ++k)
    sum += (k == 0 ? 1.0 : 2.0) * std::abs(pulse[k] * filter[k]);
  return sum / M;
}

QString pcrPulseLowBandReason(double f_first, double below) {
  return QCoreApplication::translate(
             "Core::PcrImpl",
             "the test pulse needs band below the data's first frequency (%1 GHz), which the "
             "data do not hold: up to %2 mV of each response come from the extrapolation to DC")
      .arg(QString::number(f_first / 1e9, 'g', 4), QString::number(1e3 * below, 'f', 1));
}

bool pcrRangeCrossesLevel(double low, double high) {
  return pcrBoundCrossesLevel(0.5 * (low + high), 0.5 * (high - low));
}

bool pcrBoundCrossesLevel(double estimate, double bound) {
  const PcrQualityRanges defaults;
  constexpr qint32 kVolt = 2;
  return pcrClassifyEstimate({std::max(0.0, estimate - bound), kVolt}, defaults) !=
         pcrClassifyEstimate({estimate + bound, kVolt}, defaults);
}

std::vector<size_t> pcrCausalVanishingPoints(const RealVector& grid, const ComplexVector& H,
                                             double f_first, double f_last, double& level) {
  const auto inBand = [&](size_t k) {
    return grid[k] > 0.0 && grid[k] >= f_first && grid[k] <= f_last;
  };
  double largest = 0.0;
  for (size_t k = 0; k < grid.size() && k < H.size(); ++k)
    if (inBand(k))
      largest = std::max(largest, std::abs(H[k]));
  level = kPcrVanishingMagnitude * largest;
  std::vector<size_t> vanishing;
  if (!(largest > kPcrNegligibleMagnitude))
    return vanishing;
  // A magnitude small only at the band's lowest points falls towards DC like the points below
  // the band: judged from the first point where it does not vanish.
  bool leading = true;
  for (size_t k = 0; k < grid.size() && k < H.size(); ++k) {
    if (!inBand(k))
      continue;
    const bool vanishes = !(std::abs(H[k]) > level);
    leading = leading && vanishes;
    if (vanishes && !leading)
      vanishing.push_back(k);
  }
  return vanishing;
}

QString pcrCausalVanishingReason(const RealVector& grid, const std::vector<size_t>& points) {
  if (points.empty())
    return QString();
  const QString first = QString::number(grid[points.front()] / 1e9, 'g', 6);
  const auto tr = [](const char* text, int n = -1) {
    return QCoreApplication::translate("Core::PcrImpl", text, nullptr, n);
  };
  if (points.size() == 1)
    return tr("its causal model cannot be formed: its magnitude vanishes (50 dB below its "
              "largest) at %1 GHz")
        .arg(first);
  return tr("its causal model cannot be formed: its magnitude vanishes (50 dB below its "
            "largest) at %1 GHz and %2 more points")
      .arg(first)
      .arg(points.size() - 1);
}

QString pcrCausalModelObstacle(const RealVector& grid, const ComplexVector& H, double f_first,
                               double f_last) {
  double level = 0.0;
  return pcrCausalVanishingReason(grid, pcrCausalVanishingPoints(grid, H, f_first, f_last, level));
}

QString pcrCausalRecordReason(double grid_step, double rate) {
  const double read_ui = kPcrCausalReadPoints;
  const double record_ui = rate / grid_step;
  if (!(record_ui < read_ui))
    return QString();
  // Three digits, rounded the way that still gives the record its 31 UI.
  const auto digits = [](double x, double (*round)(double)) {
    const double unit = std::pow(10.0, std::floor(std::log10(x)) - 2.0);
    return round(x / unit) * unit;
  };
  return QCoreApplication::translate(
             "Core::PcrImpl",
             "the causal estimate reads the %1 UI before each response, but the data's frequency "
             "step of %2 MHz gives a record of %3 UI: a data rate of at least %4 Gbps or a "
             "frequency step of at most %5 MHz is needed")
      .arg(read_ui)
      .arg(grid_step / 1e6, 0, 'g', 4)
      .arg(record_ui, 0, 'f', 1)
      .arg(digits(read_ui * grid_step / 1e9 * (1.0 - 1e-12), std::ceil), 0, 'g', 3)
      .arg(digits(rate / read_ui / 1e6 * (1.0 + 1e-12), std::floor), 0, 'g', 3);
}

bool pcrCausalWrappedTail(const double* response, std::int64_t n, double rate, double dt) {
  constexpr int kNear = (kPcrCausalReadPoints + 1) / 2;
  const double near = pcrCausalReadingOver(response, n, rate, dt, 0.0, 0, kNear);
  const double far =
      pcrCausalReadingOver(response, n, rate, dt, 0.0, kNear, kPcrCausalReadPoints - kNear);
  if (n <= 0 || far < near)
    return false;
  // A record long enough that the 31 UI before the reading lie past the response's own first
  // 31 UI says more: a tail is still there, a response that starts early further back is not.
  const double q = 1.0 / (rate * dt);
  const double record_ui = double(n) / q;
  if (record_ui < 3.0 * kPcrCausalReadPoints)
    return true;
  const double reading = pcrCausalReading(response, n, rate, dt, 0.0);
  const double before =
      pcrCausalReading(response, n, rate, dt, -std::floor(double(kPcrCausalReadPoints) * q));
  return before >= 0.5 * reading;
}

bool pcrCausalReadingStandsOut(const double* response, std::int64_t n, double rate, double dt) {
  const double q = 1.0 / (rate * dt);
  if (n <= 0 || double(n) / q < 3.0 * kPcrCausalReadPoints)
    return true;
  const double reading = pcrCausalReading(response, n, rate, dt, 0.0);
  const double elsewhere = pcrCausalReading(response, n, rate, dt, std::floor(0.5 * double(n)));
  return reading > 2.0 * elsewhere;
}

QString pcrCausalWrappedTailReason(double grid_step, double rate) {
  const double record_s = 1.0 / grid_step;
  return QCoreApplication::translate(
             "Core::PcrImpl",
             "the causal estimate reads the %1 UI before each response, but the response outlasts "
             "the record of %2 ns (%3 UI) that the data's frequency step of %4 MHz gives: its tail "
             "wraps round into that reading; a finer frequency step is needed")
      .arg(kPcrCausalReadPoints)
      .arg(record_s * 1e9, 0, 'g', 4)
      .arg(record_s * rate, 0, 'f', 1)
      .arg(grid_step / 1e6, 0, 'g', 4);
}

QString pcrCausalModelReadingReason(double reading, double delay_samples, double data_reading) {
  if (!(reading >= kPcrCausalJudgedEstimate))
    return QString();
  if (delay_samples < 0.0 && data_reading >= kPcrCausalJudgedEstimate)
    return QString();
  return QCoreApplication::translate(
             "Core::PcrImpl",
             "its causal model is not quiet where the estimate reads: it shows %1 mV before its "
             "delay, as a magnitude that falls far towards DC or a response's tail wrapped round "
             "the record makes it")
      .arg(reading * 1e3, 0, 'f', 1);
}

double pcrTimeStep(const RealVector& grid) {
  PCR_HARD_ASSERT(grid.size() >= 2);
  return 1.0 / (2.0 * grid.back() + (grid[1] - grid[0]));
}

void pcrSpectrumPulseResponse(const ComplexVector& H, const ComplexVector& filter,
                              const ComplexVector& pulse, RealVector& response,
                              ComplexVector& work) {
  // The inverse transform reads only the non-redundant half, so the product
  // of the completed spectra is formed on the F grid values alone.
  const size_t F = H.size();
  const std::uint64_t M = 2 * F - 1;
  work.resize(F);
  for (size_t k = 0; k < F; ++k) {
    Complex h = H[k] * filter[k];
    if (k == 0)
      h = Complex(h.real(), 0.0);
    work[k] = h * pulse[k];
  }
  response.resize(M);
  if (!pelzoUseMklIfft(work.data(), response.data(), M))
    throwFftFailed(M);
}

void pcrSpectrumPulseResponse(const ComplexVector& H, const ComplexVector& filter,
                              const ComplexVector& pulse, RealVector& response,
                              RealFftWorkspace& fft) {
  // The same product as above, formed in the workspace's spectrum: the same plan on the same
  // values, without the buffers of a call.
  const size_t F = H.size();
  const std::uint64_t M = 2 * F - 1;
  PCR_HARD_ASSERT(fft.size() == M);
  Complex* spectrum = fft.spectrum();
  for (size_t k = 0; k < F; ++k) {
    Complex h = H[k] * filter[k];
    if (k == 0)
      h = Complex(h.real(), 0.0);
    spectrum[k] = h * pulse[k];
  }
  fft.backward();
  response.assign(fft.samples(), fft.samples() + M);
}

void pcrComponentPulseResponse(int row, int col, std::uint64_t F, const ComplexVector& filter,
                               double dt, const PelzoParameterMatrix& matrix, int N, double rate,
                               double rise, int pulse_shape, RealVector& responses) {
  const std::uint64_t n = std::uint64_t(N);
  const std::uint64_t M = 2 * F - 1;
  ComplexVector H(F);
  for (std::uint64_t k = 0; k < F; ++k) H[k] = matrix.getComplex(col + n * (row + n * k));
  const ComplexVector pulse = pcrPulseSpectrum(dt, rate, M, rise, pulse_shape);
  RealVector y;
  ComplexVector work;
  pcrSpectrumPulseResponse(H, filter, pulse, y, work);
  const std::uint64_t e = std::uint64_t(row) * n + std::uint64_t(col);
  for (std::uint64_t t = 0; t < M; ++t) responses[e + t * n * n] = y[t];
}

void pcrMatrixPulseResponses(const PelzoParameterMatrix& matrix, const RealVector& grid, int N,
                             double rate, double rise, int pulse_shape, RealVector& responses,
                             RealVector& time) {
  const std::uint64_t F = grid.size();
  const std::uint64_t M = 2 * F - 1;
  const std::uint64_t n = std::uint64_t(N);
  const ComplexVector filter = pcrPulseFilter(grid, rate, rise, pulse_shape);
  const double dt = pcrTimeStep(grid);
  PCR_HARD_ASSERT(responses.size() >= M * n * n && time.size() >= M);
  // The pulse depends on shape, length, step, rate and rise only: made once.
  const ComplexVector pulse = pcrPulseSpectrum(dt, rate, M, rise, pulse_shape);
  pcrParallelLoop(
      std::int64_t(n * n),
      [&](std::int64_t e) {
        const std::uint64_t row = std::uint64_t(e) / n;
        const std::uint64_t col = std::uint64_t(e) % n;
        ComplexVector H(F), work;
        for (std::uint64_t k = 0; k < F; ++k) H[k] = matrix.getComplex(col + n * (row + n * k));
        RealVector y;
        pcrSpectrumPulseResponse(H, filter, pulse, y, work);
        for (std::uint64_t t = 0; t < M; ++t) responses[std::uint64_t(e) + t * n * n] = y[t];
      },
      pcrWorthParallel(double(n * n) * double(M) * 20));
  for (std::uint64_t i = 0; i < M; ++i) time[i] = double(i) * dt;
}

}  // namespace PcrImpl
}  // namespace Core
