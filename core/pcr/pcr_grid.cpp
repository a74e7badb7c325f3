// The uniform grid from DC of the PCR check: delay estimate, DC
// extrapolation, resampling and the clipping of the extrapolated points.

#include "core/pcr/pcr_algo_p.h"
#include "core/utilities/utilities.h"
#include "libraries/math/pelzo_math.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {
namespace PcrImpl {

namespace {

constexpr double kPi = 3.14159265358979323846;

Complex phasor(double angle) {
  return Complex(std::cos(angle), std::sin(angle));
}

// The number of non-negative integers i with i*df < f0.
std::uint64_t pointsBelow(double f0, double df) {
  if (!(f0 > 0.0) || !(df > 0.0))
    return 0;
  std::uint64_t k = std::uint64_t(std::ceil(f0 / df));
  while (k > 0 && double(k - 1) * df >= f0) --k;
  while (double(k) * df < f0) ++k;
  return k;
}

}  // namespace

double pcrEstimateDelay(const RealVector& f, const RealVector& phi) {
  double tau = 1.0;
  for (size_t i = 0; i < f.size() && i < phi.size(); ++i)
    if (f[i] > 0.0)
      tau = std::min(tau, phi[i] / f[i] * 0.5 / kPi);
  return tau;
}

RealVector pcrMinusUnwrappedPhase(const ComplexVector& H) {
  RealVector angle(H.size());
  for (size_t i = 0; i < H.size(); ++i) angle[i] = std::atan2(H[i].imag(), H[i].real());
  // The unwrapped phase follows the first point's branch, and every phase delay with it. A
  // first value on the negative real axis is at +pi, also when its last bits put it a hair
  // below (a negative zero, a conversion's rounding): else the delay would jump by 1/f0.
  if (!angle.empty() && angle[0] < -kPi + kPcrOnNegativeAxis)
    angle[0] += 2.0 * kPi;
  RealVector phi(H.size());
  unwrapPhase(int(H.size()), angle.data(), phi.data());
  for (double& p : phi) p = -p;
  return phi;
}

namespace {

void dcExtrapolationOf(const RealVector& f, const ComplexVector& H, double tau, RealVector& f_out,
                       ComplexVector& H_out) {
  const size_t F = f.size();
  ComplexVector P(F);
  for (size_t i = 0; i < F; ++i) P[i] = H[i] * phasor(2.0 * kPi * f[i] * tau);
  const double df = f[1] - f[0];
  PCR_HARD_ASSERT(df != 0);
  const std::uint64_t k = pointsBelow(f[0], df);

  const double f0 = f[0];
  const double f1 = f[1];
  const double B = (P[1].real() - P[0].real()) / (f1 * f1 - f0 * f0);
  const double A = P[0].real() - B * f0 * f0;
  const double D = (P[1].imag() / f1 - P[0].imag() / f0) / (f1 * f1 - f0 * f0);
  const double C = P[0].imag() / f0 - D * f0 * f0;

  f_out.resize(k + F);
  H_out.resize(k + F);
  for (std::uint64_t i = 0; i < k; ++i) {
    const double x = double(i) * df;
    f_out[i] = x;
    H_out[i] = Complex(A + B * x * x, C * x + D * x * x * x);
  }
  for (size_t i = 0; i < F; ++i) {
    f_out[k + i] = f[i];
    H_out[k + i] = P[i];
  }
  for (size_t i = 0; i < f_out.size(); ++i) H_out[i] *= phasor(-2.0 * kPi * f_out[i] * tau);
}

void interpolateResponseOf(const RealVector& f, const ComplexVector& H, double tau,
                           const RealVector& g, ComplexVector& out) {
  const size_t F = f.size();
  RealVector re(F), im(F);
  for (size_t i = 0; i < F; ++i) {
    const Complex p = H[i] * phasor(2.0 * kPi * f[i] * tau);
    re[i] = p.real();
    im[i] = p.imag();
  }
  RealVector re_g(g.size()), im_g(g.size());
  interpolateLinearClamped(int(F), int(g.size()), f.data(), re.data(), g.data(), re_g.data());
  interpolateLinearClamped(int(F), int(g.size()), f.data(), im.data(), g.data(), im_g.data());
  PCR_HARD_ASSERT(out.size() >= g.size());
  for (size_t k = 0; k < g.size(); ++k)
    out[k] = Complex(re_g[k], im_g[k]) * phasor(-2.0 * kPi * g[k] * tau);
}

ComplexVector negated(const ComplexVector& H) {
  ComplexVector out(H.size());
  for (size_t i = 0; i < H.size(); ++i) out[i] = -H[i];
  return out;
}

// The sign of H (see pcrDcSign) and the delay estimate of H itself.
struct DcSign {
  int sign = 1;
  double delay = 0.0;
};

DcSign dcSignOf(const RealVector& f, const ComplexVector& H, bool reflection) {
  DcSign out;
  const RealVector phi = pcrMinusUnwrappedPhase(H);
  out.delay = pcrEstimateDelay(f, phi);
  if (f.size() < 2 || phi.size() < 2)
    return out;
  // The phase continued as a line through the first two points to DC, in [-pi, pi].
  const double at_dc = std::remainder(phi[0] - f[0] * (phi[1] - phi[0]) / (f[1] - f[0]), 2.0 * kPi);
  // A response that vanishes at DC reaches it near a quarter turn: lagging (-j*f, phase +pi/2)
  // its delay estimate holds, leading (+j*f) it is a quarter period of the first point off. A
  // transmission or crosstalk takes the sign that makes it lag, so that a path and its negation
  // are continued alike; a reflection, whose sign no transformer changes, keeps its own but
  // where it reaches DC near pi.
  const bool keeps = reflection ? std::fabs(at_dc) <= kPcrInvertedAtDc
                                : at_dc >= -0.25 * kPi && at_dc < 0.75 * kPi;
  if (!keeps)
    out.sign = -1;
  return out;
}
}  // namespace

int pcrDcSign(const RealVector& f, const ComplexVector& H, bool reflection) {
  return dcSignOf(f, H, reflection).sign;
}

void pcrDcExtrapolation(const RealVector& f, const ComplexVector& H, RealVector& f_out,
                        ComplexVector& H_out, bool reflection) {
  const DcSign sign = dcSignOf(f, H, reflection);
  if (sign.sign > 0) {
    dcExtrapolationOf(f, H, sign.delay, f_out, H_out);
    return;
  }
  const ComplexVector twin = negated(H);
  dcExtrapolationOf(f, twin, pcrEstimateDelay(f, pcrMinusUnwrappedPhase(twin)), f_out, H_out);
  for (Complex& v : H_out) v = -v;
}

void pcrInterpolateResponse(const RealVector& f, const ComplexVector& H, const RealVector& g,
                            ComplexVector& out, bool reflection) {
  const DcSign sign = dcSignOf(f, H, reflection);
  if (sign.sign > 0) {
    interpolateResponseOf(f, H, std::max(0.0, sign.delay), g, out);
    return;
  }
  const ComplexVector twin = negated(H);
  interpolateResponseOf(f, twin, std::max(0.0, pcrEstimateDelay(f, pcrMinusUnwrappedPhase(twin))),
                        g, out);
  for (size_t k = 0; k < g.size(); ++k) out[k] = -out[k];
}

void pcrSvd(int n, const ComplexVector& a, ComplexVector& sigma, ComplexVector& U,
            ComplexVector& V) {
  const size_t nn = size_t(n) * size_t(n);
  PCR_HARD_ASSERT(n >= 0 && a.size() >= nn);
  // Handed over in column order, LAPACK factors `a` itself and returns U and
  // V^H in column order.
  const int count = int(nn);
  Utilities::ComplexVector in(count), u(count), vh(count);
  std::copy(a.begin(), a.begin() + nn, in.begin());
  QVector<double> s(n);
  try {
    Utilities::SVD(n, in, s, u, vh);
  } catch (const ELogicError&) {
    PCR_THROW_RUNTIME_ERROR(QCoreApplication::translate(
        "Core::PcrImpl", "Cannot compute the singular value decomposition."));
  }
  sigma.assign(nn, Complex());
  U.resize(nn);
  V.resize(nn);
  for (int i = 0; i < n; ++i) {
    sigma[size_t(i) * n + i] = s[i];
    for (int j = 0; j < n; ++j) {
      U[size_t(i) * n + j] = u[i + j * n];
      V[size_t(i) * n + j] = std::conj(vh[j + i * n]);
    }
  }
}

RealVector pcrUniformGrid(const RealVector& f) {
  // The extension down to DC keeps the last frequency and starts at 0, so the
  // grid depends on the input's step and last point only.
  const double df = f[1] - f[0];
  const double first = f[0] != 0.0 ? 0.0 : f[0];
  const std::int64_t K = pcrGridLastIndex(f.back(), df);
  const std::int64_t K0 = std::int64_t(std::ceil(first / df));
  const std::int64_t N_New = K;
  const std::int64_t N_New_start = K0;
  PCR_HARD_ASSERT(N_New_start != N_New);
  RealVector new_freq_interp(size_t(std::max<std::int64_t>(K, 0) + 1));
  for (size_t k = 0; k < new_freq_interp.size(); ++k) new_freq_interp[k] = double(k) * df;
  PCR_HARD_ASSERT(new_freq_interp[0] != new_freq_interp[1]);
  return new_freq_interp;
}

void pcrDcExtrapolateElement(const RealVector& f, ComplexVector H, const RealVector& g,
                             ComplexVector& out, bool reflection) {
  RealVector f_ext;
  ComplexVector H_ext;
  if (f[0] != 0.0) {
    pcrDcExtrapolation(f, H, f_ext, H_ext, reflection);
  } else {
    f_ext = f;
    H_ext = std::move(H);
    H_ext[0] = Complex(H_ext[0].real(), 0.0);
  }
  out.assign(g.size(), Complex());
  pcrInterpolateResponse(f_ext, H_ext, g, out, reflection);
}

size_t pcrExtrapolatedPointCount(const RealVector& f, const RealVector& g) {
  const size_t clipped = std::min(f.size(), g.size());
  size_t below = 0;
  while (below < clipped && g[below] < f[0]) ++below;
  return below;
}

void pcrClipExtrapolatedPoint(int N, double clip, double* re, double* im) {
  const std::uint64_t n = std::uint64_t(N);
  ComplexVector a(n * n), sigma, U, V;
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) a[r + c * n] = Complex(re[c + n * r], im[c + n * r]);
  pcrSvd(N, a, sigma, U, V);
  for (std::uint64_t k = 0; k < n; ++k) {
    Complex& s = sigma[k * n + k];
    if (std::abs(s) > clip)
      s = clip;
  }
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) {
      Complex sum = 0.0;
      for (std::uint64_t k = 0; k < n; ++k)
        sum += U[r * n + k] * sigma[k * n + k] * std::conj(V[c * n + k]);
      re[c + n * r] = sum.real();
      im[c + n * r] = sum.imag();
    }
}

void pcrDcExtrapolateMatrix(const RealVector& f, const PelzoParameterMatrix& matrix, int N,
                            RealVector& grid, PelzoParameterMatrix& out) {
  const double d = pcrMatrixNorm2ComplexAtFrequencyPoint(matrix);
  const size_t F = f.size();
  PCR_HARD_ASSERT(F >= 2);
  PCR_HARD_ASSERT(f[1] - f[0] != 0);
  const RealVector g = pcrUniformGrid(f);
  const size_t G = g.size();
  const std::uint64_t n = std::uint64_t(N);
  RealVector re(G * n * n), im(G * n * n);

  pcrParallelLoop(
      std::int64_t(n * n),
      [&](std::int64_t e) {
        const std::uint64_t r = std::uint64_t(e) / n;
        const std::uint64_t c = std::uint64_t(e) % n;
        ComplexVector H(F);
        for (size_t k = 0; k < F; ++k) H[k] = matrix.getComplex(c + n * (r + n * k));
        ComplexVector resampled;
        pcrDcExtrapolateElement(f, std::move(H), g, resampled, r == c);
        for (size_t k = 0; k < G; ++k) {
          re[c + n * (r + n * k)] = resampled[k].real();
          im[c + n * (r + n * k)] = resampled[k].imag();
        }
      },
      pcrWorthParallel(double(n * n) * (F + G) * 40));

  // Points that exist only through the extrapolation may be no more active
  // than the first measured point. Each point reads its own values only.
  const double clip = std::max(d, 1.0);
  const size_t below = pcrExtrapolatedPointCount(f, g);
  if (N > 0 && below > 0)
    pcrParallelLoop(
        std::int64_t(below),
        [&](std::int64_t i) {
          const size_t base = size_t(i) * n * n;
          pcrClipExtrapolatedPoint(N, clip, re.data() + base, im.data() + base);
        },
        pcrWorthParallel(double(below) * n * n * n * 40));

  out.setFreq(g, FrequencyHz);
  out.setNumPorts(N);
  out.setReIm(std::move(re), std::move(im));
  grid = g;
}

}  // namespace PcrImpl
}  // namespace Core
