#include "core/sfd/smart_fixture_correction.h"

#include "core/sfd/fixture_matrix_operations.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/math/real_fft.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

using Complex = std::complex<double>;
using Sequence = std::vector<Complex>;

const char kSource[] = "core/sfd/fixture_characterization";

QString tr(const char* text) {
  return QCoreApplication::translate("FixtureCharacterization", text);
}

[[noreturn]] void refuseEstimate() {
  throwRuntimeError(tr("Cannot estimate the fixture impedance from the 2x-thru; auto-correction "
                       "is not possible."),
                    "Core::smartFixtureCorrectrion", kSource, __LINE__);
}

// The transforms of one correction over its extended grid of n bins and
// 2n - 2 samples, on the workspace's buffers.
class Spectra {
 public:
  Spectra(RealFftWorkspace& fft, int bins) : bins_(bins), samples_(2 * bins - 2), fft_(fft) {}
  int samples() const { return samples_; }

  // The forward transform of x kept on [from, to), 0 elsewhere, times `scale`
  // point by point (the reciprocal of a divisor; none when null).
  void gatedSpectrum(const std::vector<double>& x, long from, double to, const Sequence* scale,
                     Sequence& out) {
    double* samples = fft_.samples();
    std::fill(samples, samples + samples_, 0.0);
    for (long k = std::max(from, 0L); k < samples_ && k < to; ++k) samples[k] = x[k];
    fft_.forward();
    const Complex* spectrum = fft_.spectrum();
    out.resize(static_cast<size_t>(bins_));
    if (scale == nullptr) {
      std::copy(spectrum, spectrum + bins_, out.begin());
    } else {
      for (int k = 0; k < bins_; ++k) out[k] = spectrum[k] * (*scale)[k];
    }
  }

  // The pulse response of a spectrum: the inverse transform of a · b.
  void pulseResponse(const Sequence& a, const Sequence& b, std::vector<double>& out) {
    Complex* spectrum = fft_.spectrum();
    for (int k = 0; k < bins_; ++k) spectrum[k] = a[k] * b[k];
    inverseInto(out);
  }

  // The step response (time response of 0.5 (1 + reflection) · pulse) of
  // calculateFixtureTimeResponse on the correction's axes.
  void stepResponse(const Sequence& reflection, const Sequence& pulse, double dt, double df,
                    std::vector<double>& out) {
    Complex* spectrum = fft_.spectrum();
    for (int k = 0; k < bins_; ++k) spectrum[k] = 0.5 * (1.0 + reflection[k]) * pulse[k];
    inverseInto(out);
    integrateFixtureTimeResponse(out.data(), samples_, dt, df, out.data());
  }

 private:
  void inverseInto(std::vector<double>& out) {
    fft_.backward();
    out.assign(fft_.samples(), fft_.samples() + samples_);
  }

  int bins_;
  int samples_;
  RealFftWorkspace& fft_;
};

size_t firstMaximum(const std::vector<double>& x) {
  size_t best = 0;
  for (size_t k = 1; k < x.size(); ++k)
    if (x[k] > x[best])
      best = k;
  return best;
}

long roundAway(double x) {
  return std::lround(x);
}

}  // namespace

// Every sequence of one correction: resized to the grid of each call, so that
// a workspace kept over corrections of one grid allocates nothing after the
// first.
struct FixtureCorrectionWorkspace::Buffers {
  RealFftWorkspace& transforms(std::uint64_t samples) {
    if (!fft || fft->size() != samples)
      fft = std::make_unique<RealFftWorkspace>(samples);
    return *fft;
  }

  std::unique_ptr<RealFftWorkspace> fft;
  std::vector<double> grid;
  std::vector<size_t> result_points;
  // Spectra of the extended grid.
  Sequence b11, b12, b21, b22, a11, pulse, per_pulse, h11, r1, r2, q21, s21, k11;
  Sequence h_s11, h_s22, t_s11, t_s22, impulse;
  // Responses of the time axis.
  std::vector<double> t, g, x11, x22, x21, response, zb, za, u1, u2, u3, corr;
};

FixtureCorrectionWorkspace::FixtureCorrectionWorkspace() : buffers_(std::make_unique<Buffers>()) {}

FixtureCorrectionWorkspace::~FixtureCorrectionWorkspace() = default;

void smartFixtureCorrectrion(PelzoParameterMatrix total, PelzoParameterMatrix two_x_thru,
                             PelzoParameterMatrix& result, PelzoParameterMatrix& result_copy,
                             const ImpedanceValue& reference) {
  FixtureCorrectionWorkspace workspace;
  smartFixtureCorrectrion(std::move(total), std::move(two_x_thru), result, result_copy, reference,
                          workspace);
}

void smartFixtureCorrectrion(PelzoParameterMatrix total, PelzoParameterMatrix two_x_thru,
                             PelzoParameterMatrix& result, PelzoParameterMatrix& result_copy,
                             const ImpedanceValue& reference,
                             FixtureCorrectionWorkspace& workspace) {
  FixtureCorrectionWorkspace::Buffers& w = workspace.buffers();
  const std::vector<double> fa = total.getFreqValues(0);
  const std::vector<double> fb = two_x_thru.getFreqValues(0);
  if (fa.size() < 10)
    throwRuntimeError(tr("There are only %1 frequency points in the file, please check the input "
                         "S-parameters.")
                          .arg(fa.size()),
                      "Core::smartFixtureCorrectrion", kSource, __LINE__);
  const double z0 = reference.ohms();
  const double fmax = std::max(fa.back(), fb.back());
  const double df = (fa.back() - fa.front()) / double(fa.size() - 1);
  std::vector<double>& grid = w.grid;
  grid.clear();
  double running = 0.0;
  if (fmax > 0.0) {
    while (fmax > running) {
      grid.push_back(running);
      running += df;
    }
  }
  grid.push_back(running);
  total.interpolate(grid);
  two_x_thru.interpolate(grid);

  // Ten times the band, each sequence held at its last value.
  const double f_last = grid.back();
  for (double f = f_last + df; f <= 10.0 * f_last; f += df) grid.push_back(f);
  const int n = static_cast<int>(grid.size());
  const pelzo_uint64 band = total.getNumFreqs();
  auto held = [n, band](const PelzoParameterMatrix& matrix, int row, int col, Sequence& out) {
    out.resize(static_cast<size_t>(n));
    for (pelzo_uint64 k = 0; k < band; ++k) out[k] = matrix.getComplex(row, col, k);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(band), out.end(), out[band - 1]);
  };
  held(two_x_thru, 0, 0, w.b11);
  held(two_x_thru, 0, 1, w.b12);
  held(two_x_thru, 1, 0, w.b21);
  held(two_x_thru, 1, 1, w.b22);
  held(total, 0, 0, w.a11);
  const Sequence &b11 = w.b11, &b12 = w.b12, &b21 = w.b21, &b22 = w.b22, &a11 = w.a11;
  Spectra spectra(w.transforms(2 * static_cast<std::uint64_t>(n) - 2), n);
  const int nt = spectra.samples();
  const double f_end = grid.back();
  std::vector<double>& t = w.t;
  t.resize(static_cast<size_t>(nt));
  for (int k = 0; k < nt; ++k) t[k] = k * 0.5 / f_end;
  // The axes' steps as calculateFixtureTimeResponse takes them.
  const double dt = t[1] - t[0];
  const double step = grid[2] - grid[1];

  // The pulse on a ten times finer axis, normalised to a unit trapezoid sum.
  const double sigma = std::sqrt(-2.0 * std::log(0.2)) / (2.0 * M_PI * f_end);
  const double t0 = 6.0 * sigma;
  std::vector<double>& g = w.g;
  g.resize(static_cast<size_t>(nt));
  for (int k = 0; k < nt; ++k) {
    const double d = t[k] / 10.0 - t0;
    g[k] = std::exp(-d * d / (2.0 * sigma * sigma));
  }
  double area = 0.0;
  for (int k = 1; k < nt; ++k) area += (g[k - 1] + g[k]) / 2.0;
  for (double& value : g) value /= area;
  Sequence& big_g = w.pulse;
  spectra.gatedSpectrum(g, 0, nt, nullptr, big_g);

  spectra.pulseResponse(b11, big_g, w.x11);
  spectra.pulseResponse(b22, big_g, w.x22);
  spectra.pulseResponse(b21, big_g, w.x21);
  spectra.pulseResponse(b12, big_g, w.response);
  const long pg = static_cast<long>(firstMaximum(g));
  const long p21 = static_cast<long>(firstMaximum(w.x21));
  const long p12 = static_cast<long>(firstMaximum(w.response));
  const long d1 = p21 - pg;
  if (d1 < 1)
    refuseEstimate();

  // The half from the 2x-thru: r1 and r2 the quotients q11 / q21 and q22 / q21.
  Sequence &h11 = w.h11, &r1 = w.r1, &r2 = w.r2, &q21 = w.q21;
  // Spectra are divided by the pulse's: one reciprocal per bin, then products.
  Sequence& per_pulse = w.per_pulse;
  per_pulse.resize(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) per_pulse[k] = plainQuotient(1.0, big_g[k]);
  spectra.gatedSpectrum(w.x11, 0, d1, &per_pulse, h11);
  spectra.gatedSpectrum(w.x11, d1 - 1, 2.5 * d1, &per_pulse, r1);
  spectra.gatedSpectrum(w.x22, d1 - 1, 2.5 * d1, &per_pulse, r2);
  spectra.gatedSpectrum(w.x21, 0, 2.0 * d1, &per_pulse, q21);
  for (int k = 0; k < n; ++k) {
    const Complex per_q21 = plainQuotient(1.0, q21[k]);
    r1[k] *= per_q21;
    r2[k] *= per_q21;
  }
  Sequence& s21 = w.s21;
  s21.resize(static_cast<size_t>(n));
  Complex previous = 0.0;
  for (int k = 0; k < n; ++k) {
    const Complex root = b21[k] - (b21[k] * r1[k]) * r2[k];
    complexMatrixSquareRoot(1, &root, &previous, &s21[k], k == 0);
    previous = s21[k];
  }
  // The outer reflection as the total structure shows it.
  Sequence& k11 = w.k11;
  spectra.pulseResponse(a11, big_g, w.response);
  spectra.gatedSpectrum(w.response, 0, d1, &per_pulse, k11);

  // The impedance profiles of the 2x-thru (zb) and of the total (za).
  std::vector<double>&zb = w.zb, &za = w.za;
  spectra.stepResponse(b11, big_g, dt, step, zb);
  spectra.stepResponse(a11, big_g, dt, step, za);
  for (int k = 0; k < nt; ++k) {
    zb[k] = z0 * zb[k] / (1.0 - zb[k]);
    za[k] = z0 * za[k] / (1.0 - za[k]);
  }

  // A line through the 2x-thru's profile around its delay.
  const long i0 = roundAway(0.72 * p12);
  const long i1 = roundAway(1.25 * p12);
  const long count = i1 - i0 + 1;
  std::vector<double> fit_t(static_cast<size_t>(std::max(count, 0L)));
  std::vector<double> fit_z(fit_t.size());
  for (long m = 0; m < count; ++m) {
    const long index = std::min(i0 + m, static_cast<long>(nt - 1));
    fit_t[m] = t[index];
    fit_z[m] = zb[index];
  }
  const double exponents[2] = {1.0, 0.0};
  double line[2] = {0.0, 0.0};
  int status = 0;
  if (!pelzoPolynomialFitting(static_cast<int>(count), fit_t.data(), fit_z.data(), 2, exponents,
                              line, &status))
    throwRuntimeError("Cannot perform polynomial fitting.", __PRETTY_FUNCTION__, kSource, __LINE__);
  auto zfit = [&](long k) { return line[0] * t[k] + line[1]; };

  // The impedance as the 2x-thru (zb_est) and the total (zt_est) show it.
  const double threshold = z0 / 100.0 * 3.0;
  long a = 0;
  if (pg < nt) {
    for (long m = pg; m < nt; ++m) {
      if (roundAway(1000.0 * g[m]) == 0) {
        a = m;
        break;
      }
    }
  }
  if (p21 < 2 * a - 1)
    refuseEstimate();
  const long l2 = p21 - 2 * a + 1;
  double zb_est = 0.0, zt_est = 0.0;
  if (l2 > 0) {
    if (t[d1] <= 5e-10) {
      zb_est = 0.99 * zb[d1];
      zt_est = 0.99 * za[d1];
    } else {
      long leading = 0;
      while (leading < l2 && std::abs(zb[p21 - leading] - zfit(p21 - leading)) < threshold)
        ++leading;
      if (leading == l2) {
        const long m = roundAway(d1 / 2.0);
        zb_est = 0.99 * zfit(0);
        zt_est = 0.99 * zfit(0) + za[m] - zb[m];
      } else {
        const long m = p12 + 2 * a - leading + 1;
        if (m < 0 || m >= nt)
          refuseEstimate();
        zb_est = 0.99 * zb[m];
        zt_est = 0.99 * za[m];
      }
    }
  }
  if (!(zb_est > 0.0 && std::isfinite(zb_est) && zt_est > 0.0 && std::isfinite(zt_est)))
    refuseEstimate();

  // The half with each outer reflection, renormalised from each estimate: H =
  // [[h11, s21], [s21, r2]] from zb_est and T, the same with k11, from zt_est.
  // Only their reflections are needed.
  const double gb = (z0 - zb_est) / (z0 + zb_est);
  const double gt = (z0 - zt_est) / (z0 + zt_est);
  Sequence &h_s11 = w.h_s11, &h_s22 = w.h_s22, &t_s11 = w.t_s11, &t_s22 = w.t_s22;
  for (Sequence* sequence : {&h_s11, &h_s22, &t_s11, &t_s22})
    sequence->resize(static_cast<size_t>(n));
  reportFixtureRenormalization(zb_est, z0);
  for (int k = 0; k < n; ++k) {
    const Complex m1[4] = {h11[k], s21[k], s21[k], r2[k]};
    renormalizeFixtureReflections(m1, gb, h_s11[k], h_s22[k]);
  }
  reportFixtureRenormalization(zt_est, z0);
  for (int k = 0; k < n; ++k) {
    const Complex m2[4] = {k11[k], s21[k], s21[k], r2[k]};
    renormalizeFixtureReflections(m2, gt, t_s11[k], t_s22[k]);
  }
  std::vector<double>&u1 = w.u1, &u2 = w.u2, &u3 = w.u3;
  spectra.stepResponse(h_s11, big_g, dt, step, u1);
  spectra.stepResponse(t_s11, big_g, dt, step, u2);
  spectra.stepResponse(h_s22, big_g, dt, step, u3);

  // The inner step corrected block by block by the difference the total shows.
  long ah = -1;
  double cumulative = g[0];
  for (long k = 0; k < nt; ++k) {
    if (k > 0)
      cumulative += (g[k - 1] + g[k]) / 2.0;
    if (100.0 * cumulative > 100.0) {
      ah = k - 1;
      break;
    }
  }
  if (ah < 0)
    ah = a;
  const long blocks = (nt - ah) / (d1 + 1);
  std::vector<double>& corr = w.corr;
  corr = u3;
  std::vector<double> d(static_cast<size_t>(d1 + 1), 0.0);
  for (long b = 0; b < blocks; ++b) {
    for (long j = 0; j <= d1; ++j) {
      const long y = ah + b * d1 + j;
      if (y < nt)
        d[j] = u2[y] - u1[y];
    }
    if (b % 2 == 0)
      std::reverse(d.begin(), d.end());
    for (long j = 0; j <= d1; ++j) {
      const long index = b * d1 + j;
      if (index < nt)
        corr[index] = u3[index] + d[j];
    }
  }
  // Back to an impulse: the trapezoid rule run backwards, kept on (0, 4 D1].
  std::vector<double>& x = u1;
  x[nt - 1] = 0.0;
  for (long k = nt - 1; k >= 1; --k) x[k - 1] = 2.0 * (corr[k] - corr[k - 1]) - x[k];
  Sequence& fx = w.impulse;
  spectra.gatedSpectrum(x, 1, 4 * d1 + 1, nullptr, fx);

  // The result, [[k11, s21], [s21, s22]] renormalised from zt_est, on the
  // total's points: where they are points of the grid, the values there are
  // the only ones needed; otherwise the whole grid is resampled onto them.
  const double kz = std::sqrt(zt_est / z0);
  const double ki = std::sqrt(z0 / zt_est);
  std::vector<size_t>& points = w.result_points;
  const bool on_grid = fa.size() > 2 && findFixtureGridPoints(grid, fa, points);
  if (!on_grid) {
    points.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) points[k] = static_cast<size_t>(k);
  }
  std::vector<double> re(4 * points.size()), im(re.size());
  reportFixtureRenormalization(zt_est, z0);
  for (size_t p = 0; p < points.size(); ++p) {
    const size_t k = points[p];
    const Complex s22c = 2.0 * fx[k] * per_pulse[k] - 1.0;
    const Complex den = (1.0 - t_s22[k]) * ki + (1.0 + t_s22[k]) * kz;
    const Complex f = plainQuotient(2.0, den) * kz;
    const Complex corrected[4] = {k11[k], s21[k], s21[k], plainQuotient(s22c + 1.0, f) - 1.0};
    Complex values[4];
    renormalizeFixtureBlock(corrected, gt, values);
    for (int e = 0; e < 4; ++e) {
      re[4 * p + e] = values[e].real();
      im[4 * p + e] = values[e].imag();
    }
  }
  if (on_grid) {
    // As after any resampling, a real network is real at 0 Hz.
    if (fa.front() == 0.0)
      std::fill(im.begin(), im.begin() + 4, 0.0);
    total.setFreq(fa, 0);
    total.setReIm(std::move(re), std::move(im));
  } else {
    total.setFreq(grid, 0);
    total.setReIm(std::move(re), std::move(im));
    total.interpolate(fa);
  }
  result = total;
  result_copy = std::move(total);
}

}  // namespace Core
