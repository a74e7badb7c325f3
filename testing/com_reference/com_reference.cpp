/*
 * Turns the S-parameters of a victim channel and its crosstalk channels into a
 * signal-to-interference margin in dB. computeCom adds package models and terminations to each
 * channel, resamples the result onto a uniform grid and takes an inverse FFT to get impulse
 * responses. It then searches the equaliser settings for the best figure of merit and, with the
 * winner, builds amplitude distributions whose convolution gives the interference at the target
 * error ratio. The helpers keep no state. Distributions do not store their bin width, so those
 * convolved together must have been built with the same one.
 */
#include "testing/com_reference/com_reference.h"

#include "libraries/math/pelzo_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace com_reference {

namespace {

// Spacing of doubles at 1.0; serves as the floor for magnitudes and as the tolerance in
// comparisons.
const double kEps = 2.220446049250313e-16;

// S-parameters of a two-port. The field order matters, since the functions below fill it by
// position.
struct TwoPort {
  cplx s11, s12, s21, s22;
};

// Port 2 of a into port 1 of b.
TwoPort cascade(const TwoPort& a, const TwoPort& b) {
  // Sums the endless reflections between port 2 of a and port 1 of b; without reflection at
  // either, d is 1 and the transmissions simply multiply.
  const cplx d = 1.0 - a.s22 * b.s11;
  TwoPort r;
  r.s11 = a.s11 + a.s12 * a.s21 * b.s11 / d;
  r.s21 = a.s21 * b.s21 / d;
  r.s12 = a.s12 * b.s12 / d;
  r.s22 = b.s22 + b.s21 * b.s12 * a.s22 / d;
  return r;
}

// A capacitor to ground, with its admittance normalised to r0. At f = 0 it vanishes: s11 is 0 and
// s21 is 1.
TwoPort shunt(double f, double c, double r0) {
  const cplx y(0.0, 2 * M_PI * f * c * r0);
  return {-y / (2.0 + y), 2.0 / (2.0 + y), 2.0 / (2.0 + y), -y / (2.0 + y)};
}

TwoPort line(double f, double length, const Table& t) {
  const double x = f / 1e9;
  // At DC only the constant loss term is kept, because the general formula would take log(0) and
  // yield NaN. The other coefficients apply to frequency in GHz.
  cplx gamma(t.pkg_gamma[0], 0.0);
  if (x != 0.0)
    gamma = cplx(t.pkg_gamma[0] + t.pkg_gamma[1] * std::sqrt(x) + t.pkg_gamma[2] * x,
                 t.pkg_gamma[1] * std::sqrt(x) - t.pkg_gamma[2] * (2 / M_PI) * x * std::log(x) +
                     2 * M_PI * x * t.pkg_tau);
  // The line impedance is compared with twice r_0; when they are equal, rho is 0 and the line only
  // attenuates and delays.
  const double rho = (t.pkg_z_c - 2 * t.r_0) / (t.pkg_z_c + 2 * t.r_0);
  const cplx z = std::exp(-gamma * length);
  const cplx den = 1.0 - rho * rho * z * z;
  const cplx s11 = rho * (1.0 - z * z) / den;
  const cplx s21 = (1 - rho * rho) * z / den;
  return {s11, s21, s21, s11};
}

// Port 1 is the end with cd and port 2 the end with cp, which faces the channel. computeCom has to
// turn the result round for the receiver.
TwoPort packageSide(double f, double length, double cd, double cp, const Table& t) {
  return cascade(cascade(shunt(f, cd, t.r_0), line(f, length, t)), shunt(f, cp, t.r_0));
}

// Least-squares line y = slope x + intercept over points [first, end).
void fitLine(const std::vector<double>& x, const std::vector<double>& y, size_t first, size_t end,
             double& slope, double& intercept) {
  double mx = 0, my = 0;
  const double n = double(end - first);
  for (size_t i = first; i < end; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= n;
  my /= n;
  double sxy = 0, sxx = 0;
  for (size_t i = first; i < end; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
  }
  slope = sxy / sxx;
  intercept = my - slope * mx;
}

// Linear interpolation holding the end values outside the points.
double linearAt(const std::vector<double>& x, const std::vector<double>& y, double xi) {
  if (xi <= x.front())
    return y.front();
  if (xi >= x.back())
    return y.back();
  // upper_bound finds the first point beyond xi, so the interval starts one earlier: for x = {0,
  // 10, 20} and xi = 10, i is 1. The two returns above guarantee that i + 1 exists.
  const size_t i = size_t(std::upper_bound(x.begin(), x.end(), xi) - x.begin()) - 1;
  return y[i] + (y[i + 1] - y[i]) * (xi - x[i]) / (x[i + 1] - x[i]);
}

// Mean of the values closer to the median than one sample standard deviation, which drops
// outliers. For {1, 1, 1, 9} the median is 1 and the deviation 4, so 9 is left out and the result
// is 1.
double filteredMean(std::vector<double> s) {
  std::vector<double> sorted = s;
  std::sort(sorted.begin(), sorted.end());
  const size_t k = sorted.size();
  const double med = k % 2 ? sorted[k / 2] : 0.5 * (sorted[k / 2 - 1] + sorted[k / 2]);
  double mean = 0;
  for (double v : s) mean += v;
  mean /= double(k);
  double var = 0;
  for (double v : s) var += (v - mean) * (v - mean);
  const double sd = std::sqrt(var / double(k - 1));
  double sum = 0;
  int count = 0;
  for (double v : s)
    if (std::fabs(v - med) < sd) {
      sum += v;
      ++count;
    }
  return sum / count;
}

// Piecewise cubic interpolation that matches value and slope at the points. It needs at least
// three points, as the end slopes use two intervals.
std::vector<double> pchipAt(const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& xi) {
  const size_t k = x.size();
  std::vector<double> h(k - 1), del(k - 1), d(k, 0.0);
  for (size_t i = 0; i + 1 < k; ++i) {
    h[i] = x[i + 1] - x[i];
    del[i] = (y[i + 1] - y[i]) / h[i];
  }
  for (size_t i = 1; i + 1 < k; ++i) {
    // Where the secant slope is zero or changes sign, d stays 0, so the curve is flat at a local
    // extreme and does not overshoot it.
    if (del[i - 1] != 0 && del[i] != 0 && (del[i - 1] > 0) == (del[i] > 0)) {
      const double hs = h[i - 1] + h[i];
      const double w1 = (h[i - 1] + hs) / (3 * hs), w2 = (hs + h[i]) / (3 * hs);
      const double dmax = std::max(std::fabs(del[i - 1]), std::fabs(del[i]));
      const double dmin = std::min(std::fabs(del[i - 1]), std::fabs(del[i]));
      // Weighted harmonic mean of the two secants, which leans towards the flatter one. With equal
      // spacing both weights are 0.5, and slopes 1 and 3 give 1.5.
      d[i] = dmin / (w1 * del[i - 1] / dmax + w2 * del[i] / dmax);
    }
  }
  auto endSlope = [](double h0, double h1, double del0, double del1, double neighbour) {
    // One-sided three-point estimate; with equal spacing it is (3 del0 - del1) / 2, so secants 2
    // and 1 give 2.5.
    double v = ((2 * h0 + h1) * del0 - h0 * del1) / (h0 + h1);
    if (std::signbit(v) != std::signbit(neighbour))
      v = 0;
    else if (std::signbit(del0) != std::signbit(del1) && std::fabs(v) > std::fabs(3 * del0))
      v = 3 * del0;
    return v;
  };
  d[0] = endSlope(h[0], h[1], del[0], del[1], d[1]);
  d[k - 1] = endSlope(h[k - 2], h[k - 3], del[k - 2], del[k - 3], d[k - 2]);
  std::vector<double> out(xi.size());
  for (size_t j = 0; j < xi.size(); ++j) {
    size_t i = size_t(std::upper_bound(x.begin(), x.end(), xi[j]) - x.begin());
    // Clamped to an existing interval, so a position outside the points continues the first or
    // last cubic.
    i = i == 0 ? 0 : std::min(i - 1, k - 2);
    const double p = (del[i] - d[i]) / h[i], q = (d[i + 1] - del[i]) / h[i];
    const double a = (q - p) / h[i], b = 2 * p - q, c = d[i], dd = y[i];
    const double t = xi[j] - x[i];
    out[j] = ((a * t + b) * t + c) * t + dd;
  }
  return out;
}

// The transfer function on the uniform grid from 0: magnitude with fitted ends, phase by PCHIP
// joined to group-delay lines.
std::vector<cplx> resample(const std::vector<cplx>& s, const std::vector<double>& f,
                           const std::vector<double>& grid) {
  // At least 52 measured points are needed, because the high-end delay estimate starts at tau
  // index n - 52.
  const size_t n = f.size(), m = grid.size();
  std::vector<double> mag(n), phase(n);
  for (size_t i = 0; i < n; ++i) {
    mag[i] = std::max(std::hypot(s[i].real(), s[i].imag()), kEps);
    const double raw = std::atan2(s[i].imag(), s[i].real());
    if (i == 0) {
      phase[i] = raw;
    } else {
      // Unwraps the phase: a jump of more than half a turn is taken the other way round. From 3.0
      // to -3.0 the raw step of -6 becomes about 0.28.
      double step = raw - std::atan2(s[i - 1].imag(), s[i - 1].real());
      while (step > M_PI) step -= 2 * M_PI;
      while (step < -M_PI) step += 2 * M_PI;
      phase[i] = phase[i - 1] + step;
    }
  }
  // Magnitude.
  std::vector<double> fx = f, ax = mag;
  double slope, intercept;
  // Measurements that start above DC get an extra point at 0, read from a line through the first
  // ten magnitudes.
  if (f[0] > 0) {
    fitLine(f, mag, 0, 10, slope, intercept);
    fx.insert(fx.begin(), 0.0);
    ax.insert(ax.begin(), intercept);
  }
  if (grid.back() > f.back()) {
    fitLine(f, mag, n / 2, n, slope, intercept);
    // The extrapolated magnitude is held between kEps and the last measured one, so a rising fit
    // cannot add gain and a falling one cannot go negative.
    const double v = slope * grid.back() + intercept;
    fx.push_back(grid.back());
    ax.push_back(v > mag.back() ? mag.back() : std::max(v, kEps));
  }
  std::vector<double> magnitude(m);
  for (size_t j = 0; j < m; ++j) magnitude[j] = linearAt(fx, ax, grid[j]);

  // Phase.
  std::vector<double> tau(n - 1);
  // Negative phase slope in radians per hertz, not divided by 2 pi, so it can be multiplied
  // directly by a frequency step.
  for (size_t i = 0; i + 1 < n; ++i) tau[i] = -(phase[i + 1] - phase[i]) / (f[i + 1] - f[i]);
  std::vector<double> s1(50, 0.0);
  for (size_t i = 0; i < std::min<size_t>(50, n - 1); ++i) s1[i] = tau[i];
  const double d1 = filteredMean(s1);
  // Replaces the ten lowest phase points by a line with the averaged delay. It must run downwards,
  // since a point builds on the one above it, and after tau has been taken from the measured
  // phase.
  for (int k = 9; k >= 0; --k) phase[k] = phase[k + 1] + d1 * (f[k + 1] - f[k]);
  const std::vector<double> pc = pchipAt(f, phase, grid);

  // Linear with extrapolation below the first point; above the band the group-delay line.
  std::vector<double> pl(m, 0.0);
  for (size_t j = 0; j < m; ++j)
    if (grid[j] > f[0] && grid[j] <= f.back())
      pl[j] = linearAt(f, phase, grid[j]);
  size_t first_in = 0;
  while (first_in < m && grid[first_in] <= f[0]) ++first_in;
  if (first_in > 0 && first_in < m) {
    // The highest grid point not above f[0] is placed on the line through f[0] and the next grid
    // point. The points below it continue that line, which is why the loop goes down.
    const size_t e = first_in - 1;
    pl[e] = phase[0] + (grid[e] - f[0]) * (pl[e + 1] - phase[0]) / (grid[e + 1] - f[0]);
    for (size_t j = e; j-- > 0;)
      pl[j] = pl[j + 1] +
              (grid[j] - grid[j + 1]) * (pl[j + 2] - pl[j + 1]) / (grid[j + 2] - grid[j + 1]);
  }
  // Averages 50 delays near the top of the band, leaving out the very last one.
  std::vector<double> s2(tau.begin() + (n - 52), tau.begin() + (n - 2));
  const double high_slope = -filteredMean(s2);
  size_t above = 0;
  while (above < m && grid[above] <= f.back()) ++above;
  if (above < m) {
    const size_t b = above - 1;
    for (size_t j = above; j < m; ++j) pl[j] = pl[b] + (grid[j] - grid[b]) * high_slope;
  }
  // The two phase curves are joined at the grid point where they lie closest, which keeps the jump
  // small: PCHIP below it, the linear curve from there on.
  size_t c = 0;
  for (size_t j = 1; j < m; ++j)
    if (std::fabs(pc[j] - pl[j]) < std::fabs(pc[c] - pl[c]))
      c = j;
  std::vector<cplx> out(m);
  for (size_t j = 0; j < m; ++j) out[j] = std::polar(magnitude[j], j < c ? pc[j] : pl[j]);
  return out;
}

// Causal difference equation with a[0] = 1.
std::vector<double> filter(const std::vector<double>& b, const std::vector<double>& a,
                           const std::vector<double>& x) {
  std::vector<double> y(x.size(), 0.0);
  for (size_t n = 0; n < x.size(); ++n) {
    double v = 0;
    // Samples before the start count as zero. Skipping zero taps matters for txFir, where at most
    // three of the 2M + 1 taps are set.
    for (size_t k = 0; k < b.size() && k <= n; ++k)
      if (b[k] != 0.0)
        v += b[k] * x[n - k];
    for (size_t k = 1; k < a.size() && k <= n; ++k) v -= a[k] * y[n - k];
    y[n] = v;
  }
  return y;
}

// Response to a pulse M samples wide, as a running sum of the last M impulse samples: {1, 2, 3}
// with M = 2 gives {1, 3, 5}.
std::vector<double> pulseOf(const std::vector<double>& impulse, int M) {
  std::vector<double> p(impulse.size(), 0.0);
  double run = 0;
  for (size_t n = 0; n < impulse.size(); ++n) {
    run += impulse[n];
    if (n >= size_t(M))
      run -= impulse[n - M];
    p[n] = run;
  }
  return p;
}

// One zero and two poles, moved to the sample domain by the bilinear transform, with A as twice
// the sample rate. The surplus pole adds a zero at z = -1, hence three numerator taps. The DC gain
// is G: -20 dB gives 0.1.
std::vector<double> ctle(const std::vector<double>& impulse, const Table& t, double g_dc_db) {
  const double fz = t.f_b / 4, fp1 = t.f_b / 4, fp2 = t.f_b;
  const double A = 2 * t.f_b * t.M, G = std::pow(10.0, g_dc_db / 20);
  const double p1 = -2 * M_PI * fp1, p2 = -2 * M_PI * fp2, sz = -2 * M_PI * fz * G;
  auto z = [A](double x) { return (1 + x / A) / (1 - x / A); };
  const double K = 2 * M_PI * fp2 * (A - sz) / ((A - p1) * (A - p2));
  return filter({K, K * (1 - z(sz)), -K * z(sz)}, {1.0, -(z(p1) + z(p2)), z(p1) * z(p2)}, impulse);
}

// The taps lie M samples, one symbol, apart, so the main tap delays the signal by one symbol.
std::vector<double> txFir(double cm1, double c0, double cp1, int M) {
  std::vector<double> b(2 * M + 1, 0.0);
  b[0] = cm1;
  b[M] = c0;
  b[2 * M] = cp1;
  return b;
}

double clip(double limit, double value) {
  return limit - value > kEps ? value : limit;
}

double sign(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Combined rms of the crosstalk channels of one kind. A channel counts with the worst of its M
// sampling phases, so the result does not depend on how it is aligned with the victim; the
// variances are then added.
double crosstalkSigma(const std::vector<double>& fir, int kind, const std::vector<int>& kinds,
                      const std::vector<std::vector<double>>& ctle_irs, const Table& t,
                      double sigma_x) {
  double total = 0;
  for (size_t c = 0; c < kinds.size(); ++c) {
    if (kinds[c] != kind)
      continue;
    const std::vector<double> x = filter(fir, {1.0}, ctle_irs[c]);
    const long U = long(std::round(double(x.size()) / t.M) - 3);
    const std::vector<double> y = pulseOf(x, t.M);
    double worst = 0;
    for (int ph = 0; ph < t.M; ++ph) {
      double s = 0;
      for (long j = 1; j <= U; ++j) {
        const size_t idx = size_t(j * t.M + ph);
        if (idx < y.size())
          s += y[idx] * y[idx];
      }
      worst = std::max(worst, sigma_x * sigma_x * s);
    }
    total += worst;
  }
  return std::sqrt(total);
}

// A distribution on the grid of `bin` volts: probabilities from bin number `first` upwards.
struct Dist {
  // The default is a certain 0 V, which leaves the other operand of convolve unchanged and so can
  // start an accumulation.
  long first = 0;
  std::vector<double> p{1.0};
};

Dist convolve(const Dist& a, const Dist& b) {
  Dist r;
  r.first = a.first + b.first;
  r.p.assign(a.p.size() + b.p.size() - 1, 0.0);
  for (size_t j = 0; j < b.p.size(); ++j) {
    if (b.p[j] == 0.0)
      continue;
    for (size_t i = 0; i < a.p.size(); ++i) r.p[i + j] += a.p[i] * b.p[j];
  }
  return r;
}

// Rounds the values to bins and scales the weights to sum to 1. Values -1, 0, 1 with bin 0.5 fall
// in bins -2, 0, 2, so first is -2 and p has five entries. The values must not be empty.
Dist histogram(double bin, const std::vector<double>& values, const std::vector<double>& weights) {
  std::vector<long> q(values.size());
  for (size_t i = 0; i < values.size(); ++i) q[i] = long(std::round(values[i] / bin));
  const long lo = *std::min_element(q.begin(), q.end());
  const long hi = *std::max_element(q.begin(), q.end());
  Dist d;
  d.first = lo;
  d.p.assign(size_t(hi - lo + 1), 0.0);
  double sum = 0;
  for (size_t i = 0; i < q.size(); ++i) {
    d.p[size_t(q[i] - lo)] += weights[i];
    sum += weights[i];
  }
  for (double& v : d.p) v /= sum;
  while (d.p.size() > 1 && d.p.back() == 0.0) d.p.pop_back();
  return d;
}

// Distribution of the sum of all samples, each multiplied by an independent, equally likely symbol
// of L levels. With L = 4, a sample of 3 contributes -3, -1, 1 or 3. L must be at least 2.
Dist samplesDist(std::vector<double> h, int L, double bin) {
  const double largest = h.empty() ? 0.0 : *std::max_element(h.begin(), h.end());
  if (bin < largest) {
    std::vector<double> kept;
    for (double v : h)
      if (std::fabs(v) > bin)
        kept.push_back(v);
    if (!kept.empty())
      h = kept;
  }
  Dist r;
  for (double v : h) {
    // A sample below one bin becomes a certain zero, so convolving with it changes nothing.
    const double a = std::fabs(v) < bin ? 0.0 : std::fabs(v);
    std::vector<double> vals(L), w(L, 1.0 / L);
    for (int j = 0; j < L; ++j) vals[j] = a * (2.0 * j / (L - 1) - 1);
    r = convolve(r, histogram(bin, vals, w));
  }
  return r;
}

// Sampled bell curve out to extent sigmas on both sides, rescaled to sum to 1 after the tails are
// cut. Sigma 1 mV, extent 4 and bin 1e-5 give n = 400, that is 801 entries.
Dist gaussian(double sigma, double extent, double bin) {
  Dist d;
  if (sigma == 0)
    return d;
  const long n = long(std::round(sigma * extent / bin));
  d.first = -n;
  d.p.assign(size_t(2 * n + 1), 0.0);
  double sum = 0;
  for (long k = -n; k <= n; ++k) {
    const double v = std::exp(-(k * bin) * (k * bin) / (2 * sigma * sigma + kEps));
    d.p[size_t(k + n)] = v;
    sum += v;
  }
  for (double& v : d.p) v /= sum;
  return d;
}

double rms(const Dist& d, double bin) {
  double s = 0;
  for (size_t k = 0; k < d.p.size(); ++k) {
    const double a = double(d.first + long(k)) * bin;
    s += a * a * d.p[k];
  }
  return std::sqrt(s);
}

// Inverse complementary error function for 0 < y < 1, by bisection on erfc (decreasing).
double erfcInv(double y) {
  // erfc is 1 at 0 and underflows to 0 at 30, so the bracket holds the root for any allowed y; 200
  // halvings exhaust double precision.
  double lo = 0, hi = 30;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (std::erfc(mid) > y ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

// Kind 0 is the victim, 2 selects the near-end values and 1 the far-end ones. The victim must be
// channels[0], since the search reads the signal pulse there, and the channel vectors need one
// entry per frequency. Throws std::runtime_error when the inverse FFT fails or no equaliser
// setting can be evaluated.
Outcome computeCom(const std::vector<double>& freqs, const std::vector<Channel>& channels,
                   const Table& t) {
  const size_t nf = freqs.size();
  const double ts = 1 / t.f_b / t.M;
  // Rms of L equally likely levels spread from -1 to 1: 1 for L = 2, about 0.745 for L = 4.
  const double sigma_x = std::sqrt((t.L * t.L - 1.0) / (3.0 * (t.L - 1) * (t.L - 1)));
  const double gamma1 = (t.r_d_tx - t.r_0) / (t.r_d_tx + t.r_0);
  const double gamma2 = (t.r_d_rx - t.r_0) / (t.r_d_rx + t.r_0);
  // Fourth-order Butterworth low-pass of the receiver, with its corner at f_r times the symbol
  // rate.
  auto hr = [&](double f) {
    const cplx s(0.0, f / (t.f_r * t.f_b));
    return 1.0 / ((((s + 2.613126) * s + 3.414214) * s + 2.613126) * s + 1.0);
  };

  // Uniform grid from DC to half the sample rate, with the step of the measured list.
  const double df = freqs[3] - freqs[2];
  const double h_nyq = 0.5 / ts;
  // A whole number of steps makes the grid end at h_nyq, so the step may differ slightly from df.
  // For h_nyq = 1000 and df = 10, K is 100, G is 101 and N is 200.
  const double K = std::round(h_nyq / df);
  const size_t G = size_t(h_nyq / ((1 / K) * h_nyq) + 1);
  std::vector<double> grid(G);
  for (size_t j = 0; j < G; ++j) grid[j] = (double(j) / K) * h_nyq;
  const size_t N = 2 * G - 2;

  std::vector<int> kinds;
  std::vector<std::vector<double>> impulses;
  for (const Channel& ch : channels) {
    const double tx_len = ch.kind == 0 ? t.z_p_tx : (ch.kind == 1 ? t.z_p_fext : t.z_p_next);
    const double amplitude = ch.kind == 0 ? t.a_v : (ch.kind == 1 ? t.a_fe : t.a_ne);
    std::vector<cplx> h(nf);
    for (size_t i = 0; i < nf; ++i) {
      const double f = freqs[i];
      const TwoPort tx = packageSide(f, tx_len, t.c_d_tx, t.c_p_tx, t);
      TwoPort rx = packageSide(f, t.z_p_rx, t.c_d_rx, t.c_p_rx, t);
      // packageSide runs towards the channel, but the receiver is passed the other way. Swapping
      // the reflections is enough, because s12 equals s21 in this network.
      std::swap(rx.s11, rx.s22);
      const TwoPort k = cascade(cascade(tx, {ch.s11[i], ch.s21[i], ch.s21[i], ch.s22[i]}), rx);
      // Accounts for reflections at both terminations; when these match r_0, both gammas are 0 and
      // den is 1.
      const cplx den = 1.0 - k.s11 * gamma1 - k.s22 * gamma2 - k.s21 * k.s21 * gamma1 * gamma2 +
                       k.s11 * k.s22 * gamma1 * gamma2;
      h[i] = k.s21 * (1 - gamma1) * (1 + gamma2) / den * hr(f);
    }
    std::vector<cplx> v = resample(h, freqs, grid);
    // The spectrum of a real signal must be real at the Nyquist frequency, while resample leaves
    // an arbitrary phase there.
    v[G - 1] = 0.0;
    std::vector<double> raw(N);
    if (!pelzoUseMklIfft(v.data(), raw.data(), N))
      throw std::runtime_error("inverse FFT failed");
    double peak = 0;
    for (double x : raw) peak = std::max(peak, std::fabs(x));
    // Cuts the tail after the last sample above 0.1 % of the peak, which shortens the later
    // filtering and convolutions.
    size_t R = 0;
    for (size_t m = 0; m < N; ++m)
      if (std::fabs(raw[m]) > 0.001 * peak)
        R = m + 1;
    raw.resize(R);
    for (double& x : raw) x *= amplitude;
    kinds.push_back(ch.kind);
    impulses.push_back(raw);
  }

  // Equaliser search.
  const size_t nb = size_t(t.n_b);
  // Indexed by tap number from 1; entry 0 is not used.
  std::vector<double> b_max(nb + 1, t.b_max_rest);
  if (nb >= 1)
    b_max[1] = t.b_max_1;
  double best_fom = -std::numeric_limits<double>::infinity();
  size_t best_i = 0;
  double best_cm1 = 0, best_cp1 = 0, best_c0 = 0, best_as = 0, best_sigma_n = 0;
  long best_k0 = 0;
  std::vector<double> best_slopes;
  for (size_t gi = 0; gi < t.g_dc.size(); ++gi) {
    std::vector<std::vector<double>> ctle_irs;
    for (const auto& ir : impulses) ctle_irs.push_back(ctle(ir, t, t.g_dc[gi]));
    const double G0 = std::pow(10.0, t.g_dc[gi] / 20);
    double noise = 0;
    for (size_t j = 1; j < nf; ++j) {
      const double f = freqs[j];
      // The same zero and poles as in ctle, evaluated directly at f. The noise integral runs in
      // GHz, so eta_0 is a density per GHz.
      const cplx hctf = (G0 + cplx(0, f / (t.f_b / 4))) /
                        ((1.0 + cplx(0, f / (t.f_b / 4))) * (1.0 + cplx(0, f / t.f_b)));
      noise += std::norm(hr(f) * hctf) * (freqs[j] - freqs[j - 1]) / 1e9;
    }
    const double sigma_n = std::sqrt(t.eta_0 * noise);
    // Near-end crosstalk does not pass through the victim's transmit taps, so {0, 1, 0} merely
    // delays it and one evaluation per gain is enough.
    const double sigma_next = crosstalkSigma({0, 1, 0}, 2, kinds, ctle_irs, t, sigma_x);
    for (double cm1 : t.c_minus1) {
      for (double cp1 : t.c_plus1) {
        // The absolute taps add up to 1, which keeps the peak transmit level fixed: -0.1 and -0.2
        // leave 0.7 for the main tap.
        const double c0 = 1 - std::fabs(cm1) - std::fabs(cp1);
        if (t.c0_min > c0)
          continue;
        const std::vector<double> fir = txFir(cm1, c0, cp1, t.M);
        const std::vector<double> p = pulseOf(filter(fir, {1.0}, ctle_irs[0]), t.M);
        const long len = long(p.size());
        long kpk = 0;
        double pmax = p[0];
        for (long l = 0; l < len; ++l) {
          if (std::fabs(p[l]) > std::fabs(p[kpk]))
            kpk = l;
          pmax = std::max(pmax, p[l]);
        }
        long start = -1;
        for (long l = 0; l + 1 < len; ++l) {
          // Keeps the last upward crossing of 1 % of the maximum that lies less than four symbols
          // before the peak. A setting without one is skipped.
          const bool below = p[l] - 0.01 * pmax < 0, above_next = p[l + 1] - 0.01 * pmax >= 0;
          if (below && above_next && l < kpk && kpk - l < 4 * t.M)
            start = l;
        }
        if (start < 0)
          continue;
        const double b1 = t.n_b != 0 ? b_max[1] : 0.0;
        long k0 = start;
        double best_mismatch = std::numeric_limits<double>::infinity();
        for (long c = start; c <= start + 2 * t.M; ++c) {
          // Seeks the sampling point where the sample one symbol earlier equals what the first
          // feedback tap leaves of the next one. With p[c + M] = 0.3, p[c] = 0.5 and b1 = 0.5, q
          // is 0.05. A negative rest counts as 0, as the tap can cancel it fully.
          double q = p[c + t.M] - b1 * p[c];
          if (!(q > kEps))
            q = 0;
          const double mismatch = std::fabs(p[c - t.M] - q);
          if (mismatch < best_mismatch) {
            best_mismatch = mismatch;
            k0 = c;
          }
        }
        const double h0 = p[k0];
        // Half the spacing of adjacent levels: with L = 4, a third of the cursor, times r_lm.
        const double as = t.r_lm * h0 / (t.L - 1);
        const double sigma_tx = (t.L - 1) * as / t.r_lm * std::pow(10.0, -t.snr_tx_db / 20);
        double isi = 0;
        for (long idx = k0 - t.M; idx >= 0; idx -= t.M) isi += p[idx] * p[idx];
        for (size_t k = 1; k <= nb; ++k) {
          const long idx = k0 + long(k) * t.M;
          const double hk = idx < len ? p[idx] : 0.0;
          // What remains after a feedback tap limited to h0 times b_max: h0 = 0.5, limit factor
          // 0.3 and hk = -0.2 leave -0.05.
          const double r = hk - sign(hk) * clip(h0 * b_max[k], std::fabs(hk));
          isi += r * r;
        }
        for (long idx = k0 + long(nb + 1) * t.M; idx < len; idx += t.M) isi += p[idx] * p[idx];
        const double sigma_isi = sigma_x * std::sqrt(isi);
        long ph = k0 % t.M;
        // Starts one symbol later when the phase is so early that idx - 2 could fall before the
        // pulse.
        if (ph <= 1)
          ph += t.M;
        std::vector<double> slopes;
        double slope_sq = 0;
        for (long idx = ph + 1; idx < len; idx += t.M) {
          // Central difference over two samples, scaled to volts per symbol, the unit that matches
          // jitter given in symbols.
          const double d = (p[idx] - p[idx - 2]) * t.M / 2;
          slopes.push_back(d);
          slope_sq += d * d;
        }
        const double sigma_j =
            sigma_x * std::sqrt(t.a_dd * t.a_dd + t.sigma_rj * t.sigma_rj) * std::sqrt(slope_sq);
        const double sigma_fext = crosstalkSigma(fir, 1, kinds, ctle_irs, t, sigma_x);
        const double sigma_xt2 = sigma_next * sigma_next + sigma_fext * sigma_fext;
        const double fom =
            20 * std::log10(as / std::sqrt(sigma_isi * sigma_isi + sigma_j * sigma_j + sigma_xt2 +
                                           sigma_n * sigma_n + sigma_tx * sigma_tx));
        // The strict comparison keeps the first of equal settings. The sampling point, noise and
        // slopes are stored with it because the distributions are built from them.
        if (fom > best_fom) {
          best_fom = fom;
          best_i = gi;
          best_cm1 = cm1;
          best_cp1 = cp1;
          best_c0 = c0;
          best_k0 = k0;
          best_as = as;
          best_sigma_n = sigma_n;
          best_slopes = slopes;
        }
      }
    }
  }
  if (!std::isfinite(best_fom))
    throw std::runtime_error("no equaliser setting evaluated");

  // Distributions.
  const double as = std::fabs(best_as);
  // Bins are 10 microvolts, or a thousandth of the signal if that is finer: 0.05 V uses 1e-5,
  // 0.005 V uses 5e-6.
  const double bin = as / 1000 - 1e-5 > kEps ? 1e-5 : as / 1000;
  Dist isi_dist, next_dist, fext_dist;
  for (size_t c = 0; c < impulses.size(); ++c) {
    std::vector<double> e = ctle(impulses[c], t, t.g_dc[best_i]);
    if (kinds[c] != 2)
      e = filter(txFir(best_cm1, best_c0, best_cp1, t.M), {1.0}, e);
    std::vector<double> r = pulseOf(e, t.M);
    const long len = long(r.size());
    if (kinds[c] == 0) {
      const double h0 = r[best_k0];
      std::vector<double> taps(nb + 1);
      taps[0] = h0;
      for (size_t k = 1; k <= nb; ++k) {
        const double hk = r[best_k0 + long(k) * t.M];
        const double lim = h0 * b_max[k];
        taps[k] = sign(hk) * (std::fabs(hk) - lim > kEps ? lim : std::fabs(hk));
      }
      // Subtracts each tap over a symbol centred on its sample; taps[0] removes the cursor itself,
      // leaving interference. With M = 32, k0 = 100 and one feedback tap, samples 84 to 115 lose
      // taps[0] and 116 to 147 lose taps[1].
      const long from = long(best_k0 - t.M / 2.0);
      const long to = long((nb + 0.5) * t.M + best_k0 - 1);
      for (long idx = from; idx <= to; ++idx)
        if (idx >= 0 && idx < len)
          r[idx] -= taps[size_t((idx - from) / t.M)];
    }
    const long U = long(std::round(double(len) / t.M));
    auto row = [&](long n) {
      std::vector<double> v;
      // Samples one symbol apart at phase n, from the second symbol on. Stopping at U - 3 keeps
      // the index inside r even when U was rounded up.
      for (long j = 0; j <= U - 3; ++j) v.push_back(r[(j + 1) * t.M + n]);
      return v;
    };
    if (kinds[c] == 0) {
      isi_dist = samplesDist(row(best_k0 % t.M), t.L, bin);
    } else {
      Dist worst;
      // Below any rms, so the first phase is accepted even if its crosstalk is zero.
      double worst_rms = -1;
      for (long n = 0; n < t.M; ++n) {
        Dist d = samplesDist(row(n), t.L, bin);
        const double v = rms(d, bin);
        if (v > worst_rms) {
          worst_rms = v;
          worst = d;
        }
      }
      if (kinds[c] == 2)
        next_dist = convolve(next_dist, worst);
      else
        fext_dist = convolve(fext_dist, worst);
    }
  }
  double slope_sq = 0;
  for (double d : best_slopes) slope_sq += d * d;
  const double sigma_tx = (t.L - 1) * as / t.r_lm * std::pow(10.0, -t.snr_tx_db / 20);
  const double sigma_rj = std::sqrt(slope_sq) * sigma_x * t.sigma_rj;
  const double sigma_g =
      std::sqrt(sigma_rj * sigma_rj + best_sigma_n * best_sigma_n + sigma_tx * sigma_tx);
  // Number of sigmas whose one-sided Gaussian tail equals der_0, about 3.72 for 1e-4.
  const double Q = erfcInv(2 * t.der_0) * std::sqrt(2.0);
  std::vector<double> dd_samples;
  for (double d : best_slopes) dd_samples.push_back(t.a_dd * d);
  // Random jitter is already in the Gaussian part; the a_dd jitter is bounded and enters as
  // discrete levels instead.
  const Dist jn = convolve(gaussian(sigma_g, Q, bin), samplesDist(dd_samples, t.L, bin));
  const Dist total = convolve(convolve(isi_dist, convolve(next_dist, fext_dist)), jn);
  double run = 0;
  size_t k = 0;
  for (size_t i = 0; i < total.p.size(); ++i) {
    // Adds probability from the most negative bin upwards until it exceeds der_0; the distance of
    // that bin from zero is the interference. With der_0 = 1e-4 and entries 0.00005 and 0.0001,
    // the second bin is chosen.
    run += total.p[i];
    if (run > t.der_0) {
      k = i;
      break;
    }
  }
  Outcome out;
  out.interference_v = std::fabs(double(total.first + long(k)) * bin);
  out.signal_v = as;
  out.com_db = 20 * std::log10(as / out.interference_v);
  out.fom_db = best_fom;
  out.g_dc_db = t.g_dc[best_i];
  out.c_minus1 = best_cm1;
  out.c_plus1 = best_cp1;
  return out;
}

}  // namespace com_reference
