#include "core/utilities/delay_estimation.h"

#include "core/utilities/delay_estimation_p.h"
#include "libraries/math/complex_fft.h"
#include "libraries/math/parallel_threads.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <new>
#include <vector>

namespace Core {
namespace Utilities {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kCandidateCount = 1024;

// Argument in (-pi, pi]; 0 for a zero value (atan2 would give -pi for
// negative zeros).
double principalArgument(const std::complex<double>& z) {
  if (z.real() == 0.0 && z.imag() == 0.0)
    return 0.0;
  const double phi = std::atan2(z.imag(), z.real());
  return phi == -kPi ? kPi : phi;
}

}  // namespace

namespace Detail {

long long delayKernelHalfWidth(double o) {
  const double scaled = 8.0 * o;
  const double whole = std::trunc(scaled);
  const long long t = static_cast<long long>(whole);
  return scaled - whole >= 0.5 ? t + 1 : t;
}

std::complex<double> delayKernel(double x, double v) {
  const double o = 10.0 / v;
  const double window = std::exp(-x * x / (20.0 * o * o)) / std::sqrt(20.0 * kPi);
  const double carrier = 20.0 * kPi * x / o;
  return window * std::complex<double>(std::cos(carrier), std::sin(carrier));
}

QVector<double> delayCandidateScores(const QVector<std::complex<double>>& H,
                                     const QVector<double>& candidates) {
  const long long K = H.size();
  const int count = candidates.size();
  QVector<double> scores(count, 0.0);
  if (K == 0 || count == 0)
    return scores;

  // Offsets beyond K - 1 only ever meet the zeros around H, so every kernel
  // is cut to at most 2K - 1 values: the FFT length stays below about 3K
  // however long the nominal kernel is.
  std::vector<long long> half_widths(count);
  std::vector<std::uint64_t> lengths(count);
  std::map<std::uint64_t, std::vector<std::complex<double>>> spectra;
  for (int k = 0; k < count; ++k) {
    const double o = 10.0 / candidates[k];
    const long long T = delayKernelHalfWidth(o);
    half_widths[k] = std::min(T < 0 ? 0 : T, K - 1);
    lengths[k] = fastFftLength(static_cast<std::uint64_t>(K + 2 * half_widths[k]));
    spectra[lengths[k]];
  }
  for (auto& entry : spectra) {
    std::vector<std::complex<double>>& spectrum = entry.second;
    spectrum.assign(entry.first, {0.0, 0.0});
    std::copy(H.constBegin(), H.constEnd(), spectrum.begin());
    if (!complexFft(entry.first, spectrum.data(), spectrum.data(), -1))
      throw std::bad_alloc();
  }

  std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 8) \
    num_threads(ParallelThreads::loopThreads((count + 7) / 8))
  for (int k = 0; k < count; ++k) {
    try {
      const long long Tc = half_widths[k];
      const std::uint64_t L = lengths[k];
      const double v = candidates[k];
      // Kernel index p holds offset x = Tc - p, as in the full convolution.
      std::vector<std::complex<double>> work(L, {0.0, 0.0});
      for (long long p = 0; p <= 2 * Tc; ++p) work[p] = delayKernel(static_cast<double>(Tc - p), v);
      if (!complexFft(L, work.data(), work.data(), -1))
        throw std::bad_alloc();
      const std::vector<std::complex<double>>& h = spectra.at(L);
      for (std::uint64_t i = 0; i < L; ++i) work[i] *= h[i];
      if (!complexFft(L, work.data(), work.data(), +1))
        throw std::bad_alloc();
      double sum = 0.0;
      for (long long i = Tc; i < Tc + K; ++i) sum += std::abs(work[i]);
      scores[k] = sum / static_cast<double>(L) / std::sqrt(10.0 / v);
    } catch (...) {
#pragma omp critical
      failure = std::current_exception();
    }
  }
  if (failure)
    std::rethrow_exception(failure);
  return scores;
}

}  // namespace Detail

double estimateDelayInterval(const QVector<std::complex<double>>& H, const QVector<double>& f) {
  const int K = std::min(H.size(), f.size());
  if (K < 2)
    return 0.0;

  // Phase with downward wraps unwrapped (the phase of a delay falls with
  // frequency); the test looks at the wrapped values.
  std::vector<double> phase(K);
  for (int i = 0; i < K; ++i) phase[i] = principalArgument(H[i]);
  double offset = 0.0;
  double first = phase[0];
  double last = phase[0];
  for (int i = 1; i < K; ++i) {
    offset += downwardUnwrapStep(phase[i - 1], phase[i]);
    last = phase[i] - offset;
  }
  const double tau0 = std::fabs(last - first) / std::fabs(f[K - 1] - f[0]) / (2.0 * kPi);
  // Without a third point there is no scan step; a non-finite estimate
  // (coinciding end frequencies) has no interval to scan.
  if (tau0 <= 1e-11 || K < 3 || !std::isfinite(tau0))
    return tau0;

  emitMessageOutput(MessageLevel::Info,
                    QCoreApplication::translate("Core::Utilities", "delay interval=[%1,%2]")
                        .arg(QString::number(tau0 / 10.0, 'g', 6))
                        .arg(QString::number(10.0 * tau0, 'g', 6)));

  const double df = f[2] - f[1];
  // A repeated or falling second step gives no candidate scale (the kernel
  // width 80 / (tau df) would be infinite or negative): keep the estimate.
  if (!(df > 0.0) || !std::isfinite(df))
    return tau0;
  QVector<double> candidates;
  linspace(candidates, tau0 * df / 10.0, 10.0 * tau0 * df, kCandidateCount);
  const QVector<double> scores = Detail::delayCandidateScores(H.mid(0, K), candidates);

  int best = 0;
  double best_score = -1.0;
  for (int k = 0; k < scores.size(); ++k) {
    if (scores[k] > best_score) {
      best_score = scores[k];
      best = k;
    }
  }
  return candidates[best] / df;
}

void resampleOnGrid(const QVector<double>& y, QVector<double>& out, const QVector<double>& x,
                    const QVector<double>& newX) {
  out.clear();
  out.resize(newX.size());
  const int n = std::min(x.size(), y.size());
  if (n == 0) {
    out.fill(0.0);
    return;
  }
  const int last = n - 1;
  int lo = 0;
  int hi = 0;
  for (int i = 0; i < newX.size(); ++i) {
    const double d = newX[i];
    double value;
    if (d > x[last]) {
      value = 0.0;
    } else if (x[lo] >= d) {
      value = y[lo];
      hi = lo;
    } else if (d >= x[last]) {
      value = y[last];
      lo = hi = last;
    } else {
      int j = lo;
      while (j + 1 < last && x[j + 1] < d) ++j;
      lo = j;
      hi = j + 1;
      value = x[hi] == x[lo] ? y[lo] : y[lo] + (d - x[lo]) * (y[hi] - y[lo]) / (x[hi] - x[lo]);
    }
    out[i] = value;
  }
}

void linspace(QVector<double>& out, double a, double b, int len) {
  if (len < 1) {
    out.clear();
    return;
  }
  out.resize(len);
  for (int i = 0; i + 1 < len; ++i) out[i] = i * (b - a) / (len - 1) + a;
  out[len - 1] = b;
}

}  // namespace Utilities
}  // namespace Core
