/*
 * Resamples complex frequency responses onto another frequency grid, treating magnitude and
 * unwrapped phase separately and joining them at the end. com_interp_Sparam drives the work: it
 * extends the magnitude with fitted lines and, when the data do not start at zero frequency, the
 * phase with averaged delays. Its phase comes from linear interpolation or a blend with a
 * shape-preserving cubic, which pchip builds from interval widths, secant slopes, point slopes and
 * polynomial pieces in that order. Source frequencies must be strictly ascending, since interval
 * widths are used as divisors, and target grids are expected to ascend too.
 */
#include "core/cat/cat_com_algo.h"

#include "core/cat/cat_com_algo_p.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>

namespace Core {
namespace CatComAlgo {

namespace {

void requirePoints(size_t given, size_t needed) {
  if (given < needed)
    PELZO_THROW_RUNTIME_ERROR(tr("COM interpolation needs at least %1 frequency points, %2 given.")
                                  .arg(needed)
                                  .arg(given));
}

Reals clampedLinear(const Reals& x, const Reals& y, const Reals& xi) {
  Reals out(xi.size(), 0.0);
  if (!xi.empty())
    interpolateLinearClamped(int(x.size()), int(xi.size()), x.data(), y.data(), xi.data(),
                             out.data());
  return out;
}

}  // namespace

// Fits the points from first up to but not including end. The exponents 0 and 1 put the constant
// first in coefficients, while callers receive slope, then intercept.
std::array<double, 2> fitLine(const Reals& x, const Reals& y, int first, int end) {
  const double exponents[2] = {0.0, 1.0};
  double coefficients[2] = {0.0, 0.0};
  int info = 0;
  pelzoPolynomialFitting(end - first, x.data() + first, y.data() + first, 2, exponents,
                         coefficients, &info);
  return {{coefficients[1], coefficients[0]}};
}

Reals differences(const Reals& v) {
  // The size test keeps an empty input from wrapping size() - 1 to a huge count.
  Reals d(v.size() > 1 ? v.size() - 1 : 0);
  for (size_t i = 0; i < d.size(); ++i) d[i] = v[i + 1] - v[i];
  return d;
}

// Takes a copy because it sorts. {4, 1, 3, 2} gives 2.5, and an empty list gives 0.
double median(Reals v) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  const size_t k = v.size();
  return k % 2 == 1 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2.0;
}

// Sample deviation with divisor k - 1, so fewer than two values return 0 and avoid a zero divisor.
double standardDeviation(const Reals& v) {
  const size_t k = v.size();
  if (k < 2)
    return 0.0;
  double mean = 0.0;
  for (double value : v) mean += value;
  mean /= double(k);
  double sum = 0.0;
  for (double value : v) sum += (value - mean) * (value - mean);
  return std::sqrt(sum / double(k - 1));
}

// Mean of the values closer to the median than one standard deviation, which drops outliers. For
// {1, 1, 1, 1, 10} the median is 1 and the deviation about 4.02, so 10 is left out and the result
// is 1.
double filteredMean(const Reals& v) {
  const double med = median(v);
  const double sd = standardDeviation(v);
  double sum = 0.0;
  size_t count = 0;
  for (double value : v) {
    if (std::abs(value - med) < sd) {
      sum += value;
      ++count;
    }
  }
  // All values equal (or within rounding of each other): nothing lies strictly inside one
  // standard deviation, and the median is the mean they agree on.
  return count > 0 ? sum / double(count) : med;
}

Reals unwrapAngles(const Reals& angles) {
  Reals out(angles.size());
  if (angles.empty())
    return out;
  out[0] = angles[0];
  for (size_t i = 1; i < angles.size(); ++i) {
    // Steps are taken between raw angles and brought within half a turn: 3.0 followed by -3.0 is a
    // step of -6.0, which becomes 0.283 and continues at 3.283.
    double step = angles[i] - angles[i - 1];
    while (step > M_PI) step -= 2.0 * M_PI;
    while (step < -M_PI) step += 2.0 * M_PI;
    out[i] = out[i - 1] + step;
  }
  return out;
}

Reals interpolateLinear(const Reals& x, const Reals& y, const Reals& xi, bool extrapolate) {
  Reals out = clampedLinear(x, y, xi);
  const size_t k = x.size();
  const size_t q = xi.size();
  for (size_t j = 0; j < q; ++j)
    if (xi[j] > x[k - 1])
      out[j] = 0.0;
  // Grid points below the range become zero except the last one before it, which keeps its clamped
  // value. With x[0] 10 and a grid of 0, 5, 9, 15, p is 3 and the entries for 0 and 5 are cleared.
  // If no point from index 1 on exceeds x[0], nothing is cleared.
  size_t p = q;
  for (size_t j = 1; j < q; ++j) {
    if (xi[j] > x[0]) {
      p = j;
      break;
    }
  }
  if (p < q)
    for (size_t j = 0; j + 2 <= p; ++j) out[j] = 0.0;
  if (!extrapolate)
    return out;

  // Below: continue the line through the first measured point and the next grid value.
  size_t above = q;
  for (size_t j = 0; j < q; ++j) {
    if (xi[j] > x[0]) {
      above = j;
      break;
    }
  }
  if (above < q && above > 0) {
    for (size_t j = 0; j < above; ++j) out[j] = 0.0;
    const size_t e = above - 1;
    // Has to come before the loop below, which works downwards from two finished neighbours. With
    // x[0] 10, y[0] 1 and value 2 at 15, grid point 5 gets 0 and then point 0 gets -1.
    out[e] = y[0] + (xi[e] - x[0]) * (out[e + 1] - y[0]) / (xi[e + 1] - x[0]);
    for (size_t j = e; j-- > 0;)
      out[j] =
          out[j + 1] + (xi[j] - xi[j + 1]) * (out[j + 2] - out[j + 1]) / (xi[j + 2] - xi[j + 1]);
  }
  // Above: the line through the last two grid values inside the range, point by point.
  for (size_t j = 0; j < q; ++j) {
    // Ascending order matters, as each new point may rest on the one just extrapolated. The first
    // two grid points have no two predecessors and stay zero.
    if (xi[j] > x[k - 1] && j >= 2)
      out[j] =
          out[j - 2] + (xi[j] - xi[j - 2]) * (out[j - 1] - out[j - 2]) / (xi[j - 1] - xi[j - 2]);
  }
  return out;
}

Reals pchipSlopes(const Reals& h, const Reals& del, int n) {
  Reals d(size_t(std::max(n, 0)), 0.0);
  if (n < 2)
    return d;
  if (n == 2) {
    d[0] = d[1] = del[0];
    return d;
  }
  for (int i = 1; i <= n - 2; ++i) {
    const double a = del[size_t(i - 1)];
    const double b = del[size_t(i)];
    // Where the secant slopes change sign or one is zero, the point slope stays 0, so the curve
    // does not overshoot a local extreme.
    if (a != 0.0 && b != 0.0 && (a > 0.0) == (b > 0.0)) {
      const double hs = h[size_t(i - 1)] + h[size_t(i)];
      const double w1 = (h[size_t(i - 1)] + hs) / (3.0 * hs);
      const double w2 = (hs + h[size_t(i)]) / (3.0 * hs);
      const double dmax = std::max(std::abs(a), std::abs(b));
      const double dmin = std::min(std::abs(a), std::abs(b));
      // Weighted harmonic mean of the two secants, scaled by the larger one. Equal widths with
      // slopes 1 and 3 give 1 / (0.5 / 3 + 0.5) = 1.5.
      d[size_t(i)] = dmin / (w1 * a / dmax + w2 * b / dmax);
    }
  }
  // Three-point estimate of the slope at an end, limited to keep the shape. Unit widths with
  // secants 1 and -4 give 3.5, which is cut to 3.
  auto end_slope = [](double h0, double h1, double del0, double del1, double neighbour) {
    double s = ((2.0 * h0 + h1) * del0 - h0 * del1) / (h0 + h1);
    if (std::signbit(s) != std::signbit(neighbour))
      s = 0.0;
    else if (std::signbit(del0) != std::signbit(del1) && std::abs(s) > std::abs(3.0 * del0))
      s = 3.0 * del0;
    return s;
  };
  const size_t m = size_t(n);
  // The end slopes are checked against d[1] and d[m - 2], so the interior loop must have run. The
  // far end passes its intervals from the outside in.
  d[0] = end_slope(h[0], h[1], del[0], del[1], d[1]);
  d[m - 1] = end_slope(h[m - 2], h[m - 3], del[m - 2], del[m - 3], d[m - 2]);
  return d;
}

CatComPiecewiseCubic pchipPolynomial(const Reals& x, const Reals& y, const Reals& d, const Reals& h,
                                     const Reals& del) {
  CatComPiecewiseCubic pp;
  const size_t pieces = x.size() - 1;
  pp.coefficient_cubic.resize(pieces);
  pp.coefficient_square.resize(pieces);
  pp.coefficient_linear.resize(pieces);
  pp.coefficient_constant.resize(pieces);
  for (size_t i = 0; i < pieces; ++i) {
    // Coefficients are in the distance from breaks[i]. Each piece meets both end values and both
    // end slopes: width 1, secant 1 and zero end slopes give p 1, q -1 and the cubic 3t² - 2t³.
    const double p = (del[i] - d[i]) / h[i];
    const double q = (d[i + 1] - del[i]) / h[i];
    pp.coefficient_cubic[i] = (q - p) / h[i];
    pp.coefficient_square[i] = 2.0 * p - q;
    pp.coefficient_linear[i] = d[i];
    pp.coefficient_constant[i] = y[i];
  }
  pp.breaks = x;
  pp.pieces = qint32(pieces);
  return pp;
}

Reals evalPiecewiseCubic(const CatComPiecewiseCubic& pp, const Reals& xi) {
  Reals out(xi.size());
  const size_t pieces = size_t(pp.pieces);
  if (pieces == 0)
    return out;
  const auto first = pp.breaks.begin() + 1;
  const auto last = pp.breaks.begin() + long(pieces);
  size_t i = 0;
  for (size_t j = 0; j < xi.size(); ++j) {
    // The interval with breaks[i] <= xi < breaks[i+1]; the end intervals run to infinity.
    // Ascending points walk on from the previous interval, others search.
    if (j > 0 && xi[j] >= xi[j - 1]) {
      while (i + 1 < pieces && pp.breaks[i + 1] <= xi[j]) ++i;
    } else {
      // Searching between the second break and the last but one keeps i within 0 to pieces - 1.
      // For breaks 0, 1, 2, 3 a point at 1 gives interval 1, and a point at 5 gives interval 2.
      i = size_t(std::upper_bound(first, last, xi[j]) - pp.breaks.begin()) - 1;
    }
    const double t = xi[j] - pp.breaks[i];
    out[j] =
        ((pp.coefficient_cubic[i] * t + pp.coefficient_square[i]) * t + pp.coefficient_linear[i]) *
            t +
        pp.coefficient_constant[i];
  }
  return out;
}

Reals pchip(const Reals& x, const Reals& y, const Reals& xi) {
  PELZO_HARD_ASSERT(x.size() >= 2 && x.size() == y.size());
  const Reals h = differences(x);
  Reals del(h.size());
  for (size_t i = 0; i < h.size(); ++i) del[i] = (y[i + 1] - y[i]) / h[i];
  const Reals d = pchipSlopes(h, del, int(x.size()));
  return evalPiecewiseCubic(pchipPolynomial(x, y, d, h, del), xi);
}

Complexes com_interp_Sparam(const Complexes& s, const Reals& f, const Reals& f2,
                            qint32 magnitude_mode, qint32 phase_mode) {
  PELZO_HARD_ASSERT(s.size() == f.size());
  const size_t n = f.size();
  const size_t m = f2.size();
  requirePoints(n, 2);
  if (magnitude_mode == 0 && f[0] > 0.0)
    requirePoints(n, 10);
  // The phase extension averages 50 delays and leaves out the last one, which takes 52 points.
  if (phase_mode == 3 && f[0] != 0.0)
    requirePoints(n, 52);
  // Must come before f2[m - 1] and the first blended values are read.
  if (m == 0)
    return Complexes();

  Reals mag(n);
  Reals raw_phase(n);
  for (size_t i = 0; i < n; ++i) {
    mag[i] = std::max(std::hypot(s[i].real(), s[i].imag()), kEpsilon);
    // std::max lets a NaN in its first argument through; the negated test catches it.
    if (!(mag[i] >= kEpsilon))
      mag[i] = kEpsilon;
    raw_phase[i] = std::atan2(s[i].imag(), s[i].real());
  }
  Reals phase = unwrapAngles(raw_phase);

  Reals magnitude(m, 0.0);
  if (magnitude_mode == 0) {
    Reals fa = f;
    Reals aa = mag;
    if (f[0] > 0.0) {
      // The intercept of a line through the first ten points serves as the magnitude at zero
      // frequency.
      const auto line = fitLine(f, mag, 0, 10);
      fa.insert(fa.begin(), 0.0);
      aa.insert(aa.begin(), line[1]);
    }
    if (f2[m - 1] > f[n - 1]) {
      const auto line = fitLine(f, mag, int(n / 2), int(n));
      // Extends the upper-half trend to the last target frequency, held between kEpsilon and the
      // last measured magnitude, so a rising fit cannot add gain.
      const double v = line[0] * f2[m - 1] + line[1];
      fa.push_back(f2[m - 1]);
      aa.push_back(v > mag[n - 1] ? mag[n - 1] : std::max(v, kEpsilon));
    }
    magnitude = clampedLinear(fa, aa, f2);
  } else {
    PELZO_SOFT_ASSERT(0);
  }

  Reals p = interpolateLinear(f, phase, f2, false);
  if (phase_mode == 3) {
    if (f[0] != 0.0) {
      // Delay per interval, the negated phase slope. It is taken before the first phases are
      // overwritten below, so both averages rest on the measured data.
      const Reals tau = [&] {
        Reals t(n - 1);
        for (size_t i = 0; i + 1 < n; ++i) t[i] = -(phase[i + 1] - phase[i]) / (f[i + 1] - f[i]);
        return t;
      }();
      Reals s1(50, 0.0);
      std::copy(tau.begin(), tau.begin() + long(std::min<size_t>(50, n - 1)), s1.begin());
      const double d1 = filteredMean(s1);
      // Rebuilds the ten lowest phases downwards from phase[10] with the averaged delay, so noise
      // there does not steer the extrapolation. Both interpolations below use the rebuilt values.
      for (size_t k = 10; k-- > 0;) phase[k] = phase[k + 1] + d1 * (f[k + 1] - f[k]);
      const Reals pc = pchip(f, phase, f2);
      Reals pl = interpolateLinear(f, phase, f2, true);
      const Reals s2(tau.begin() + long(n - 52), tau.begin() + long(n - 2));
      const double slope = -filteredMean(s2);
      size_t q0 = m;
      for (size_t j = 0; j < m; ++j) {
        if (f2[j] > f[n - 1]) {
          q0 = j;
          break;
        }
      }
      // Above the measured range the phase continues with the averaged slope, anchored at the last
      // grid point inside it. Without such a point the earlier extrapolation stands.
      if (q0 < m && q0 > 0) {
        const size_t b = q0 - 1;
        for (size_t j = q0; j < m; ++j)
          if (f2[j] > f[n - 1])
            pl[j] = pl[b] + (f2[j] - f2[b]) * slope;
      }
      // Cubic phase is used below index c and linear phase from c on. Switching where the two lie
      // closest keeps the jump small, and ties take the lowest index.
      size_t c = 0;
      double best = std::abs(pc[0] - pl[0]);
      for (size_t j = 1; j < m; ++j) {
        const double distance = std::abs(pc[j] - pl[j]);
        if (distance < best) {
          best = distance;
          c = j;
        }
      }
      for (size_t j = 0; j < m; ++j) p[j] = j < c ? pc[j] : pl[j];
    }
  } else {
    PELZO_SOFT_ASSERT(0);
  }

  Complexes result(m);
  for (size_t j = 0; j < m; ++j)
    result[j] = Complex(magnitude[j] * std::cos(p[j]), magnitude[j] * std::sin(p[j]));
  return result;
}

}  // namespace CatComAlgo
}  // namespace Core
