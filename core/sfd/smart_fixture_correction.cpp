#include "core/sfd/smart_fixture_correction.h"

#include "core/sfd/fixture_matrix_operations.h"
#include "libraries/math/pelzo_math.h"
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

// Transforms and helpers over one extended grid of n bins and 2n - 2 samples.
class Spectra {
 public:
  explicit Spectra(int bins) : bins_(bins), samples_(2 * bins - 2) {}
  int samples() const { return samples_; }
  Sequence forward(const Sequence& x) const {
    Sequence out(static_cast<size_t>(bins_));
    int err = 0;
    pelzoFftWrapper(static_cast<std::uint64_t>(bins_), x.data(), out.data(), -1.0, &err);
    return out;
  }
  Sequence inverse(const Sequence& spectrum) const {
    Sequence out(static_cast<size_t>(samples_));
    int err = 0;
    pelzoFftWrapper(static_cast<std::uint64_t>(bins_), spectrum.data(), out.data(), 1.0, &err);
    return out;
  }

 private:
  int bins_;
  int samples_;
};

Sequence times(const Sequence& a, const Sequence& b) {
  Sequence out(a.size());
  for (size_t k = 0; k < a.size(); ++k) out[k] = a[k] * b[k];
  return out;
}

Sequence over(const Sequence& a, const Sequence& b) {
  Sequence out(a.size());
  for (size_t k = 0; k < a.size(); ++k) out[k] = a[k] / b[k];
  return out;
}

// x kept on [from, to), 0 elsewhere.
Sequence gated(const Sequence& x, long from, double to) {
  Sequence out(x.size());
  for (long k = std::max(from, 0L); k < static_cast<long>(x.size()) && k < to; ++k)
    out[k] = x[k].real();
  return out;
}

size_t firstMaximum(const Sequence& x) {
  size_t best = 0;
  for (size_t k = 1; k < x.size(); ++k)
    if (x[k].real() > x[best].real())
      best = k;
  return best;
}

long roundAway(double x) {
  return std::lround(x);
}

void setTwoPort(PelzoParameterMatrix& matrix, const Sequence& s11, const Sequence& s12,
                const Sequence& s21, const Sequence& s22) {
  const size_t n = s11.size();
  std::vector<double> re(4 * n), im(4 * n);
  for (size_t k = 0; k < n; ++k) {
    const Complex values[4] = {s11[k], s12[k], s21[k], s22[k]};
    for (int e = 0; e < 4; ++e) {
      re[4 * k + e] = values[e].real();
      im[4 * k + e] = values[e].imag();
    }
  }
  matrix.setReIm(std::move(re), std::move(im));
}

}  // namespace

void smartFixtureCorrectrion(PelzoParameterMatrix total, PelzoParameterMatrix two_x_thru,
                             PelzoParameterMatrix& result, PelzoParameterMatrix& result_copy,
                             const ImpedanceValue& reference) {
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
  std::vector<double> grid;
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
  Sequence b11 = two_x_thru.getComplex(0, 0), b12 = two_x_thru.getComplex(0, 1);
  Sequence b21 = two_x_thru.getComplex(1, 0), b22 = two_x_thru.getComplex(1, 1);
  Sequence a11 = total.getComplex(0, 0);

  // Ten times the band, each sequence held at its last value.
  const double f_last = grid.back();
  for (double f = f_last + df; f <= 10.0 * f_last; f += df) {
    grid.push_back(f);
    for (Sequence* s : {&b11, &b12, &b21, &b22, &a11}) s->push_back(s->back());
  }
  const int n = static_cast<int>(grid.size());
  const Spectra spectra(n);
  const int nt = spectra.samples();
  const double f_end = grid.back();
  std::vector<double> t(static_cast<size_t>(nt));
  for (int k = 0; k < nt; ++k) t[k] = k * 0.5 / f_end;

  // The pulse on a ten times finer axis, normalised to a unit trapezoid sum.
  const double sigma = std::sqrt(-2.0 * std::log(0.2)) / (2.0 * M_PI * f_end);
  const double t0 = 6.0 * sigma;
  Sequence g(static_cast<size_t>(nt));
  for (int k = 0; k < nt; ++k) {
    const double d = t[k] / 10.0 - t0;
    g[k] = std::exp(-d * d / (2.0 * sigma * sigma));
  }
  double area = 0.0;
  for (int k = 1; k < nt; ++k) area += (g[k - 1].real() + g[k].real()) / 2.0;
  for (Complex& value : g) value /= area;
  const Sequence big_g = spectra.forward(g);

  const Sequence x11 = spectra.inverse(times(b11, big_g));
  const Sequence x22 = spectra.inverse(times(b22, big_g));
  const Sequence x21 = spectra.inverse(times(b21, big_g));
  const Sequence x12 = spectra.inverse(times(b12, big_g));
  const long pg = static_cast<long>(firstMaximum(g));
  const long p21 = static_cast<long>(firstMaximum(x21));
  const long p12 = static_cast<long>(firstMaximum(x12));
  const long d1 = p21 - pg;
  if (d1 < 1)
    refuseEstimate();

  // The half from the 2x-thru.
  const Sequence h11 = over(spectra.forward(gated(x11, 0, d1)), big_g);
  const Sequence q11 = over(spectra.forward(gated(x11, d1 - 1, 2.5 * d1)), big_g);
  const Sequence q22 = over(spectra.forward(gated(x22, d1 - 1, 2.5 * d1)), big_g);
  const Sequence q21 = over(spectra.forward(gated(x21, 0, 2.0 * d1)), big_g);
  const Sequence r1 = over(q11, q21);
  const Sequence r2 = over(q22, q21);
  Sequence s21(static_cast<size_t>(n));
  Complex previous = 0.0;
  for (int k = 0; k < n; ++k) {
    const Complex w = b21[k] - (b21[k] * r1[k]) * r2[k];
    complexMatrixSquareRoot(1, &w, &previous, &s21[k], k == 0);
    previous = s21[k];
  }
  // The outer reflection as the total structure shows it.
  const Sequence k11 =
      over(spectra.forward(gated(spectra.inverse(times(a11, big_g)), 0, d1)), big_g);

  auto stepResponse = [&](const Sequence& reflection) {
    Sequence spectrum(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) spectrum[k] = 0.5 * (1.0 + reflection[k]) * big_g[k];
    Sequence out(static_cast<size_t>(nt));
    calculateFixtureTimeResponse(n, nt, spectrum, out, t, grid);
    std::vector<double> real(static_cast<size_t>(nt));
    for (int k = 0; k < nt; ++k) real[k] = out[k].real();
    return real;
  };
  const std::vector<double> vb = stepResponse(b11);
  const std::vector<double> va = stepResponse(a11);
  std::vector<double> zb(static_cast<size_t>(nt)), za(static_cast<size_t>(nt));
  for (int k = 0; k < nt; ++k) {
    zb[k] = z0 * vb[k] / (1.0 - vb[k]);
    za[k] = z0 * va[k] / (1.0 - va[k]);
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
      if (roundAway(1000.0 * g[m].real()) == 0) {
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

  // The half with each outer reflection, renormalised from each estimate.
  PelzoParameterMatrix m1 = total;
  m1.setFreq(grid, 0);
  setTwoPort(m1, h11, s21, s21, r2);
  PelzoParameterMatrix h = m1;
  renormalizeFixtureImpedance(h, zb_est, z0);
  PelzoParameterMatrix m2 = m1;
  setTwoPort(m2, k11, s21, s21, r2);
  PelzoParameterMatrix corrected_t = m2;
  renormalizeFixtureImpedance(corrected_t, zt_est, z0);
  const std::vector<double> u1 = stepResponse(h.getComplex(0, 0));
  const std::vector<double> u2 = stepResponse(corrected_t.getComplex(0, 0));
  const std::vector<double> u3 = stepResponse(h.getComplex(1, 1));

  // The inner step corrected block by block by the difference the total shows.
  long ah = -1;
  double cumulative = g[0].real();
  for (long k = 0; k < nt; ++k) {
    if (k > 0)
      cumulative += (g[k - 1].real() + g[k].real()) / 2.0;
    if (100.0 * cumulative > 100.0) {
      ah = k - 1;
      break;
    }
  }
  if (ah < 0)
    ah = a;
  const long blocks = (nt - ah) / (d1 + 1);
  std::vector<double> corr = u3;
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
  // Back to an impulse: the trapezoid rule run backwards.
  Sequence x(static_cast<size_t>(nt));
  for (long k = nt - 1; k >= 1; --k) x[k - 1] = 2.0 * (corr[k] - corr[k - 1]) - x[k].real();
  for (long k = 4 * d1 + 1; k < nt; ++k) x[k] = 0.0;
  x[0] = 0.0;
  const Sequence fx = spectra.forward(x);
  const Sequence t22 = corrected_t.getComplex(1, 1);
  const double kz = std::sqrt(zt_est / z0);
  const double ki = std::sqrt(z0 / zt_est);
  Sequence s22(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const Complex s22c = 2.0 * fx[k] / big_g[k] - 1.0;
    const Complex den = (1.0 - t22[k]) * ki + (1.0 + t22[k]) * kz;
    const Complex f = (2.0 / den) * kz;
    s22[k] = (s22c + 1.0) / f - 1.0;
  }
  PelzoParameterMatrix corrected = m2;
  setTwoPort(corrected, k11, s21, s21, s22);
  renormalizeFixtureImpedance(corrected, zt_est, z0);
  corrected.interpolate(fa);
  result = corrected;
  result_copy = corrected;
}

}  // namespace Core
