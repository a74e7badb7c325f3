// The time-domain estimate of the PCR check: how much each element's pulse
// response changes when the data are made passive, causal or reciprocal.

#include "core/pcr/pcr_algo_p.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/math/real_fft.h"
#include "libraries/support/log.h"
#include "platform/huge_pages.h"

#include <QCoreApplication>

#include <malloc.h>
#include <sys/mman.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace Core {
namespace PcrImpl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The arrays of the whole grid that outlive the element loop's iterations (D and the passive
// model, one per element) take pages of their own, so that releasing one gives its memory back
// at once. In the allocator's heaps the space would stay, between the records made meanwhile,
// and over the elements it would add up to about as much as the records themselves.
template <class T>
struct MappedPages {
  using value_type = T;
  MappedPages() = default;
  template <class U>
  MappedPages(const MappedPages<U>&) {}
  T* allocate(size_t count) {
    void* pages = mmap(nullptr, std::max<size_t>(count, 1) * sizeof(T), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
      throw std::bad_alloc();
    Platform::adviseHugePages(pages, std::max<size_t>(count, 1) * sizeof(T));
    return static_cast<T*>(pages);
  }
  void deallocate(T* pages, size_t count) { munmap(pages, std::max<size_t>(count, 1) * sizeof(T)); }
  friend bool operator==(const MappedPages&, const MappedPages&) { return true; }
  friend bool operator!=(const MappedPages&, const MappedPages&) { return false; }
};
using GridValues = std::vector<Complex, MappedPages<Complex>>;

Complex phasor(double angle) {
  return Complex(std::cos(angle), std::sin(angle));
}

double bitsPerSecond(const DataRateValue& rate) {
  PcrSettings settings;
  settings.data_rate_ = rate;
  return settings.dataRateBitsPerSecond();
}

// The centred, halved samples of one response as plot data.
QVector<float> centredHalved(const RealVector& y) {
  const size_t M = y.size();
  const size_t h = M / 2;
  QVector<float> out(static_cast<int>(M));
  for (size_t i = 0; i < M; ++i) out[int(i)] = float(0.5 * (i < h ? y[i + h] : y[i - h]));
  return out;
}

ComplexVector elementValues(const PelzoParameterMatrix& matrix, std::uint64_t n, std::uint64_t row,
                            std::uint64_t col, std::uint64_t F) {
  ComplexVector H(F);
  for (std::uint64_t k = 0; k < F; ++k) H[k] = matrix.getComplex(col + n * (row + n * k));
  return H;
}

// The input matrix with other values: the model networks keep the input's
// frequencies, parameter type, reference impedance and port definitions.
PelzoParameterMatrix withValues(const PelzoParameterMatrix& input, std::vector<double> re,
                                std::vector<double> im) {
  PelzoParameterMatrix model = input;
  model.setReIm(std::move(re), std::move(im));
  return model;
}

// Row r of (U * Sigma) * V^H for the columns c side by side: out[r*n + c] sums, in the order of
// k, the product of US[r*n + k] and conj(V[c*n + k]) formed as the compiler forms a complex
// product ((a*c - b*d), (a*d + b*c)), so every sum is the one the plain complex loop gives.
// The plain loop differs only where a product is not a number (it then recomputes it with
// infinities); such a point gives false and is left to it.
typedef double FourValues __attribute__((vector_size(32)));

inline __attribute__((always_inline)) bool recomposeOf(std::uint64_t n, const ComplexVector& US,
                                                       const ComplexVector& V, double* re,
                                                       double* im) {
  // V^H's rows side by side: column c of row k holds conj(V[c*n + k]).
  RealVector vr(n * n), vi(n * n);
  for (std::uint64_t c = 0; c < n; ++c)
    for (std::uint64_t k = 0; k < n; ++k) {
      const Complex v = std::conj(V[c * n + k]);
      vr[k * n + c] = v.real();
      vi[k * n + c] = v.imag();
    }
  const std::uint64_t wide = n - n % 4;
  bool finite = true;
  for (std::uint64_t r = 0; r < n; ++r) {
    double* sum_re = re + r * n;
    double* sum_im = im + r * n;
    for (std::uint64_t c = 0; c < wide; c += 4) {
      FourValues s_re = {}, s_im = {};
      for (std::uint64_t k = 0; k < n; ++k) {
        const double a = US[r * n + k].real(), b = US[r * n + k].imag();
        const FourValues A = {a, a, a, a}, B = {b, b, b, b};
        FourValues C, D;
        std::memcpy(&C, &vr[k * n + c], sizeof C);
        std::memcpy(&D, &vi[k * n + c], sizeof D);
        s_re += A * C - B * D;
        s_im += A * D + B * C;
      }
      std::memcpy(sum_re + c, &s_re, sizeof s_re);
      std::memcpy(sum_im + c, &s_im, sizeof s_im);
    }
    for (std::uint64_t c = wide; c < n; ++c) {
      double s_re = 0.0, s_im = 0.0;
      for (std::uint64_t k = 0; k < n; ++k) {
        const double a = US[r * n + k].real(), b = US[r * n + k].imag();
        const double C = vr[k * n + c], D = vi[k * n + c];
        s_re += a * C - b * D;
        s_im += a * D + b * C;
      }
      sum_re[c] = s_re;
      sum_im[c] = s_im;
    }
    for (std::uint64_t c = 0; c < n; ++c)
      finite = finite && !std::isnan(sum_re[c]) && !std::isnan(sum_im[c]);
  }
  return finite;
}

// No fused multiply-adds in either: the 256-bit build only widens the vectors.
__attribute__((target("avx2"))) bool recompose256(std::uint64_t n, const ComplexVector& US,
                                                  const ComplexVector& V, double* re, double* im) {
  return recomposeOf(n, US, V, re, im);
}

bool recomposePlain(std::uint64_t n, const ComplexVector& US, const ComplexVector& V, double* re,
                    double* im) {
  return recomposeOf(n, US, V, re, im);
}

bool recomposeSideBySide(std::uint64_t n, const ComplexVector& US, const ComplexVector& V,
                         double* re, double* im) {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide ? recompose256(n, US, V, re, im) : recomposePlain(n, US, V, re, im);
}

// The passive model at one point: the N x N matrix whose element (r, c) is at(c + N*r), its
// singular values above 1 replaced by 1, recomposed; put(c + N*r, value) takes each element.
// Gives the largest singular value.
template <class At, class Put>
double passivePoint(int N, At&& at, Put&& put) {
  const std::uint64_t n = std::uint64_t(N);
  ComplexVector a(n * n), sigma, U, V;
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) a[r + c * n] = at(c + n * r);
  pcrSvd(N, a, sigma, U, V);
  double largest = 0.0;
  for (std::uint64_t k = 0; k < n; ++k) {
    largest = std::max(largest, sigma[k * n + k].real());
    if (sigma[k * n + k].real() > 1.0)
      sigma[k * n + k] = 1.0;
  }
  // U * Sigma once per column of U; each element then sums (U * Sigma) * V^H in the order of k.
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t k = 0; k < n; ++k) U[r * n + k] = U[r * n + k] * sigma[k * n + k];
  RealVector re(n * n), im(n * n);
  if (!recomposeSideBySide(n, U, V, re.data(), im.data()))
    for (std::uint64_t r = 0; r < n; ++r)
      for (std::uint64_t c = 0; c < n; ++c) {
        Complex sum = 0.0;
        for (std::uint64_t k = 0; k < n; ++k) sum += U[r * n + k] * std::conj(V[c * n + k]);
        re[r * n + c] = sum.real();
        im[r * n + c] = sum.imag();
      }
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) put(c + n * r, Complex(re[r * n + c], im[r * n + c]));
  return largest;
}

// A one-port on the grid u holding `values`, resampled onto f as the matrix library resamples a
// whole matrix (element by element).
void resampleElement(const RealVector& u, const ComplexVector& values, const RealVector& f,
                     std::uint64_t index, std::uint64_t stride, std::vector<double>& re,
                     std::vector<double>& im) {
  PelzoParameterMatrix one;
  one.setNumPorts(1);
  one.setFreq(u, FrequencyHz);
  std::vector<double> gre(values.size()), gim(values.size());
  for (size_t k = 0; k < values.size(); ++k) {
    gre[k] = values[k].real();
    gim[k] = values[k].imag();
  }
  one.setReIm(std::move(gre), std::move(gim));
  one.interpolate(f);
  for (std::uint64_t k = 0; k < f.size(); ++k) {
    const Complex v = one.getComplex(k);
    re[index + stride * k] = v.real();
    im[index + stride * k] = v.imag();
  }
}

void setModel(PcrCommonInfo& info, PelzoParameterMatrix model) {
  if (info.model_pn_)
    info.model_pn_->setMatrix(std::move(model), true);
}

}  // namespace

RealVector pcrExtendedFrequencies(const RealVector& f, size_t target) {
  const size_t F = f.size();
  target = std::max(target, F);
  const double df = f[1] - f[0];
  RealVector f_out(target);
  for (size_t i = 0; i < target; ++i) f_out[i] = i < F ? f[i] : f[F - 1] + double(i - F + 1) * df;
  return f_out;
}

void pcrExtendElement(const PelzoParameterMatrix& matrix, int N, int row, int col, size_t F,
                      size_t target, int method, ComplexVector& out) {
  const std::uint64_t n = std::uint64_t(N);
  target = std::max(target, F);
  const ComplexVector H = elementValues(matrix, n, std::uint64_t(row), std::uint64_t(col), F);
  out.assign(target, Complex());
  std::copy(H.begin(), H.end(), out.begin());
  if (method != PcrExtrapolationConstant || target == F)
    return;
  RealVector angle(F), unwrapped(F);
  for (size_t k = 0; k < F; ++k) angle[k] = std::atan2(H[k].imag(), H[k].real());
  unwrapPhase(int(F), angle.data(), unwrapped.data());
  // The step divides by the extended count less one, as the check has
  // always done.
  const Complex step = phasor((unwrapped[F - 1] - unwrapped[0]) / double(target - 1));
  Complex value = H[F - 1];
  for (size_t k = F; k < target; ++k) {
    value *= step;
    out[k] = value;
  }
}

void pcrExtendFrequencyRange(const RealVector& f, const PelzoParameterMatrix& matrix, int N,
                             int method, RealVector& f_out, PelzoParameterMatrix& out) {
  const size_t F = f.size();
  f_out = pcrExtendedFrequencies(f, f_out.size());
  const size_t target = f_out.size();
  const std::uint64_t n = std::uint64_t(N);
  std::vector<double> re(target * n * n, 0.0), im(target * n * n, 0.0);
  ComplexVector H;
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) {
      pcrExtendElement(matrix, N, int(r), int(c), F, target, method, H);
      for (size_t k = 0; k < target; ++k) {
        re[c + n * (r + n * k)] = H[k].real();
        im[c + n * (r + n * k)] = H[k].imag();
      }
    }
  out = matrix;
  out.setFreq(f_out, FrequencyHz);
  out.setNumPorts(N);
  out.setReIm(std::move(re), std::move(im));
}

void pcrCreateReciprocalMatrix(const PelzoParameterMatrix& matrix, int N,
                               PelzoParameterMatrix& out) {
  const std::uint64_t n = std::uint64_t(N);
  const std::uint64_t F = matrix.getNumFreqs();
  std::vector<double> re(F * n * n), im(F * n * n);
  for (std::uint64_t k = 0; k < F; ++k)
    for (std::uint64_t r = 0; r < n; ++r)
      for (std::uint64_t c = 0; c < n; ++c) {
        const Complex v = matrix.getComplex(c + n * (r + n * k));
        re[r + n * (c + n * k)] = v.real();
        im[r + n * (c + n * k)] = v.imag();
      }
  out.setFreq(matrix.getFreqValues(FrequencyHz), FrequencyHz);
  out.setNumPorts(N);
  out.setReIm(std::move(re), std::move(im));
}

void pcrCreatePassiveMatrix(const PelzoParameterMatrix& matrix, int N, PelzoParameterMatrix& out) {
  const std::uint64_t n = std::uint64_t(N);
  const std::uint64_t F = matrix.getNumFreqs();
  std::vector<double> re(F * n * n), im(F * n * n);
  pcrParallelLoop(
      std::int64_t(F),
      [&](std::int64_t point) {
        const std::uint64_t base = std::uint64_t(point) * n * n;
        passivePoint(
            N, [&](std::uint64_t i) { return matrix.getComplex(base + i); },
            [&](std::uint64_t i, const Complex& v) {
              re[base + i] = v.real();
              im[base + i] = v.imag();
            });
      },
      pcrWorthParallel(double(F) * n * n * n * 40));
  out.setFreq(matrix.getFreqValues(FrequencyHz), FrequencyHz);
  out.setNumPorts(N);
  out.setReIm(std::move(re), std::move(im));
}

namespace {

// The causal-mode difference reads its points one UI apart, backwards from two samples before
// the delay, where a causal response is quiet; the index wraps around the record (a record
// shorter than the reading wraps more than once).
std::int64_t precursorIndex(double delay, std::int64_t phase, int point, double q, std::int64_t n) {
  const std::int64_t k =
      std::int64_t(std::trunc(delay - double(phase + 1) - std::floor(double(point) * q)));
  return (((k - 1) % n) + n) % n;
}

}  // namespace

namespace {

// The window reading's points: for each sampling phase l, at(l, k) for each sample k it sums, in
// order, then done(l). The window lies 31 UI either side of the first maximum of the model's
// response times `model_sign`.
template <class At, class Done>
inline void forEachWindowPoint(const double* model, std::int64_t n, double rate, double dt,
                               double model_sign, At&& at, Done&& done) {
  const double q = 1.0 / (rate * dt);
  const std::int64_t phases = std::llround(q);
  const std::int64_t p = pcrFirstMaximum(model, n, model_sign);
  const std::int64_t lo = p - std::int64_t(std::trunc(31.0 * q));
  const std::int64_t hi = p + std::int64_t(std::trunc(31.0 * q));
  const std::int64_t last_A = std::int64_t(std::floor(double(n) / q)) - 2;
  for (std::int64_t l = 0; l < phases; ++l) {
    // k grows with A, so only a run of A can be counted: it starts no earlier than first_A
    // (below it k <= lo) and ends before the first k at or above hi. The terms outside it
    // were never added.
    const std::int64_t first_A =
        lo < 1 ? 0
               : std::max<std::int64_t>(0, std::int64_t(std::floor(double(lo - l - 1) / q)) - 1);
    for (std::int64_t A = first_A; A <= last_A; ++A) {
      const std::int64_t k = l + std::int64_t(std::floor(double(A) * q));
      if (k >= hi)
        break;
      const bool counted = lo < 1 ? k < hi : (lo < k && k < hi);
      if (counted && k >= 0 && k < n)
        at(l, k);
    }
    done(l);
  }
}

}  // namespace

double pcrElementDifference(const double* model, const double* input, std::int64_t n, double rate,
                            double dt, bool causal_mode, double delay, double model_sign) {
  if (n <= 0)
    return 0.0;
  double largest = 0.0;
  bool first = true;
  double sum = 0.0;
  const auto phaseDone = [&](std::int64_t) {
    if (first || sum > largest) {
      largest = sum;
      first = false;
    }
    sum = 0.0;
  };
  if (!causal_mode) {
    forEachWindowPoint(
        model, n, rate, dt, model_sign,
        [&](std::int64_t, std::int64_t k) { sum += std::fabs(model[k] - input[k]); }, phaseDone);
    return largest;
  }
  const double q = 1.0 / (rate * dt);
  const std::int64_t phases = std::llround(q);
  for (std::int64_t l = 0; l < phases; ++l) {
    for (int m = 0; m < kPcrCausalReadPoints; ++m) {
      const std::int64_t index = precursorIndex(delay, l, m, q, n);
      sum += std::fabs(input[index] - model[index]);
    }
    phaseDone(l);
  }
  return largest;
}

namespace {

// The least and the largest of a reading (the largest over the sampling phases of the sum of
// |model - input + level * (a * in_phase + b * quadrature)| at each phase's points) over
// a^2 + b^2 <= 1. forEachPoint(at, done) visits the points as pcrElementDifference reads them;
// `model` may be null (a model of zero).
template <class ForEachPoint>
std::pair<double, double> continuedRange(const double* model, const double* input,
                                         const double* in_phase, const double* quadrature,
                                         double level, ForEachPoint&& forEachPoint) {
  // The points of each phase side by side: the difference there and the two parts of the
  // continuation, whose combinations a*in_phase + b*quadrature with a^2 + b^2 <= 1 are the
  // continuations of every phase of their own and every level up to theirs.
  RealVector difference, first_part, second_part;
  std::vector<size_t> phase_end;
  forEachPoint(
      [&](std::int64_t k) {
        difference.push_back((model != nullptr ? model[k] : 0.0) - input[k]);
        first_part.push_back(level * in_phase[k]);
        second_part.push_back(level * quadrature[k]);
      },
      [&] { phase_end.push_back(difference.size()); });
  const auto reading = [&](double a, double b) {
    double largest = 0.0;
    size_t begin = 0;
    for (size_t end : phase_end) {
      double sum = 0.0;
      for (size_t i = begin; i < end; ++i)
        sum += std::fabs(difference[i] + a * first_part[i] + b * second_part[i]);
      largest = std::max(largest, sum);
      begin = end;
    }
    return largest;
  };
  // The reading moves by at most `slope` per unit of (a, b): what bounds the reading between
  // the points where it is evaluated.
  double slope = 0.0;
  {
    size_t begin = 0;
    for (size_t end : phase_end) {
      double sum = 0.0;
      for (size_t i = begin; i < end; ++i) sum += std::hypot(first_part[i], second_part[i]);
      slope = std::max(slope, sum);
      begin = end;
    }
  }
  // The reading is convex in (a, b): the largest lies on the circle of full level, found over
  // evenly spaced phases, to within what it moves between two of them.
  constexpr int kPhases = 128;
  double largest = reading(0.0, 0.0);
  for (int i = 0; i < kPhases; ++i) {
    const double angle = 2.0 * kPi * double(i) / kPhases;
    largest = std::max(largest, reading(std::cos(angle), std::sin(angle)));
  }
  largest += slope * kPi / kPhases;
  // The least, by golden sections in a and, for each a, in b (the least over b of a convex
  // function is convex in a), to within what the reading moves over the last sections.
  constexpr double kGolden = 0.6180339887498949;
  constexpr int kSections = 48;
  const auto leastOver = [&](double from, double to, const auto& value) {
    double x1 = to - kGolden * (to - from), x2 = from + kGolden * (to - from);
    double v1 = value(x1), v2 = value(x2);
    for (int i = 0; i < kSections; ++i) {
      if (v1 <= v2) {
        to = x2;
        x2 = x1;
        v2 = v1;
        x1 = to - kGolden * (to - from);
        v1 = value(x1);
      } else {
        from = x1;
        x1 = x2;
        v1 = v2;
        x2 = from + kGolden * (to - from);
        v2 = value(x2);
      }
    }
    return std::min(v1, v2);
  };
  const double least = leastOver(-1.0, 1.0, [&](double a) {
    const double w = std::sqrt(std::max(0.0, 1.0 - a * a));
    return leastOver(-w, w, [&](double b) { return reading(a, b); });
  });
  const double section = 2.0 * std::pow(kGolden, kSections);
  return {std::max(0.0, std::min(least, reading(0.0, 0.0)) - 2.0 * slope * section), largest};
}

}  // namespace

std::pair<double, double> pcrContinuedWindowRange(const double* model, const double* input,
                                                  std::int64_t n, double rate, double dt,
                                                  double model_sign, const double* in_phase,
                                                  const double* quadrature, double level) {
  if (n <= 0)
    return {0.0, 0.0};
  return continuedRange(
      model, input, in_phase, quadrature, level, [&](const auto& at, const auto& done) {
        forEachWindowPoint(
            model, n, rate, dt, model_sign, [&](std::int64_t, std::int64_t k) { at(k); },
            [&](std::int64_t) { done(); });
      });
}

std::pair<double, double> pcrContinuedCausalRange(const double* model, const double* input,
                                                  std::int64_t n, double rate, double dt,
                                                  double delay, const double* in_phase,
                                                  const double* quadrature, double level) {
  if (n <= 0)
    return {0.0, 0.0};
  const double q = 1.0 / (rate * dt);
  return continuedRange(model, input, in_phase, quadrature, level,
                        [&](const auto& at, const auto& done) {
                          for (std::int64_t l = 0; l < std::llround(q); ++l) {
                            for (int m = 0; m < kPcrCausalReadPoints; ++m)
                              at(precursorIndex(delay, l, m, q, n));
                            done();
                          }
                        });
}

double pcrCausalReading(const double* response, std::int64_t n, double rate, double dt,
                        double delay) {
  return pcrCausalReadingOver(response, n, rate, dt, delay, 0, kPcrCausalReadPoints);
}

double pcrCausalReadingOver(const double* response, std::int64_t n, double rate, double dt,
                            double delay, int first, int count) {
  if (n <= 0)
    return 0.0;
  const double q = 1.0 / (rate * dt);
  const std::int64_t phases = std::llround(q);
  double largest = 0.0;
  for (std::int64_t l = 0; l < phases; ++l) {
    double sum = 0.0;
    for (int m = first; m < first + count; ++m)
      sum += std::fabs(response[precursorIndex(delay, l, m, q, n)]);
    largest = std::max(largest, sum);
  }
  return largest;
}

void pcrTimeDomainDifference(const RealVector& model, const RealVector& input, int N, double rate,
                             const RealVector& time, bool causal_mode, const RealVector& delays,
                             RealVector& out) {
  const std::uint64_t n = std::uint64_t(N);
  const std::uint64_t samples =
      std::min(model.size(), input.size()) / std::max<std::uint64_t>(1, n * n);
  PCR_HARD_ASSERT(time.size() >= 2);
  const double dt = time[1] - time[0];
  out.assign(n * n, 0.0);
  RealVector m(samples), x(samples);
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) {
      const std::uint64_t e = r * n + c;
      for (std::uint64_t t = 0; t < samples; ++t) {
        m[t] = model[e + t * n * n];
        x[t] = input[e + t * n * n];
      }
      const double delay = causal_mode && r != c ? delays[e] : 0.0;
      out[e] = pcrElementDifference(m.data(), x.data(), std::int64_t(samples), rate, dt,
                                    causal_mode, delay);
    }
}

void pcrCenterResponses(const RealVector& time, const RealVector& responses,
                        RealVector& centred_time, RealVector& centred, int N) {
  const size_t M = time.size();
  const size_t h = M / 2;
  const size_t block = size_t(N) * size_t(N);
  centred_time.resize(M);
  for (size_t i = 0; i < M; ++i) centred_time[i] = time[i] - time[h];
  centred.resize(responses.size());
  const size_t shift = h * block;
  for (size_t i = 0; i < responses.size(); ++i)
    centred[i] = 0.5 * (i < shift ? responses[i + shift] : responses[i - shift]);
}

RealVector pcrGetRowColData(const RealVector& data, const RealVector& time, int num_ports, int row,
                            int col) {
  PCR_HARD_ASSERT(row < num_ports && col < num_ports);
  const size_t n = size_t(num_ports);
  RealVector out(time.size());
  for (size_t i = 0; i < time.size(); ++i)
    out[i] = data.at(n * size_t(row) + size_t(col) + i * n * n);
  return out;
}

void pcrCalculateTimeDomainQuality(const RealVector& f, const PelzoParameterMatrix& matrix, int N,
                                   const DataRateValue& rate_value, int samples_per_ui, double rise,
                                   int pulse_shape, int extrapolation_method,
                                   PcrPassivityInfo& passivity, PcrCausalityInfo& causality,
                                   PcrReciprocityInfo& reciprocity) {
  const double rate = bitsPerSecond(rate_value);
  const size_t F_in = f.size();
  PCR_HARD_ASSERT(F_in >= 2);
  if (1.5 * rate > f.back())
    emitMessageOutput(
        MessageLevel::Warning,
        QCoreApplication::translate("Core::PcrImpl",
                                    "Maximum frequency is less than recommended frequency."));

  // Extend the band to the Nyquist frequency of the time step.
  const double df = f[1] - f[0];
  PCR_HARD_ASSERT(df > 0);
  size_t target = F_in;
  double last = f.back();
  while (0.5 * rate * samples_per_ui > last) {
    ++target;
    last += df;
  }
  // The matrix D on the uniform grid from DC is made one element at a time: the element
  // continued to the target count, extended down to DC and resampled. Only the grid points
  // below the first input frequency depend on the other elements (their singular values are
  // clipped): they are kept for the whole matrix.
  const RealVector f_ext = pcrExtendedFrequencies(f, target);
  PCR_HARD_ASSERT(f_ext.size() >= 2);
  PCR_HARD_ASSERT(f_ext[1] - f_ext[0] != 0);
  const RealVector u = pcrUniformGrid(f_ext);
  const std::uint64_t n = std::uint64_t(N);
  const std::uint64_t elements = n * n;
  const std::uint64_t F = u.size();
  const std::uint64_t M = 2 * F - 1;
  const auto gridElement = [&](std::uint64_t r, std::uint64_t c, int method, ComplexVector& out) {
    ComplexVector extended;
    pcrExtendElement(matrix, N, int(r), int(c), F_in, target, method, extended);
    pcrDcExtrapolateElement(f_ext, std::move(extended), u, out, r == c);
  };
  const bool grid_parallel = pcrWorthParallel(double(elements) * double(target + F) * 40);

  // D, kept per element: the passive model reads every element at each grid point, and every
  // element's responses read it again, so it is made once. An element's values are released
  // once its responses and those of its mirror element (c, r) are made.
  const double dt = pcrTimeStep(u);
  // Pulse spectra depend only on shape, length, step, rate and rise: made once, read by every
  // element, by the grid pass's first iteration while the other threads make grid responses.
  ComplexVector filter, pulse, delay_pulse;
  std::vector<GridValues> d(elements);
  // The passive model's arrays are made (and first written) by the threads too.
  std::vector<GridValues> passive_model(elements);
  pcrParallelLoop(
      std::int64_t(elements),
      [&](std::int64_t e) {
        if (e == 0) {
          filter = pcrPulseFilter(u, rate, rise, pulse_shape);
          pulse = pcrPulseSpectrum(dt, rate, M, rise, pulse_shape);
          pcrRectangularPulseSpectrum(dt, rate, M, rise, delay_pulse);
        }
        ComplexVector values;
        gridElement(std::uint64_t(e) / n, std::uint64_t(e) % n, extrapolation_method, values);
        d[size_t(e)].assign(values.begin(), values.end());
        passive_model[size_t(e)].resize(F);
      },
      grid_parallel, PcrSchedule::OnDemand);
  const QString record_reason = pcrCausalRecordReason(u[1] - u[0], rate);
  // Where the test pulse reaches beyond the data's band, what the band beyond could add to an
  // estimate is bounded from the level at which the data end: the largest over the band's top
  // (from kPcrBandTop * f_last on), taken to go on beyond with the phase of a delay, as both
  // extensions and a smoothly ending response have.
  const double f_last = f.back();
  const bool band_short = pcrPulseBeyondBand(u, f_last, filter, pulse) > kPcrPulseBeyondBandLimit;
  // The grid rises from DC, so the band's top (kPcrBandTop * f_last to f_last) and the points
  // beyond it are two runs of indices, found once: [top_first, beyond_first) and
  // [beyond_first, F).
  const size_t top_first =
      size_t(std::lower_bound(u.begin(), u.end(), kPcrBandTop * f_last) - u.begin());
  const size_t beyond_first = size_t(std::upper_bound(u.begin(), u.end(), f_last) - u.begin());
  // The extrapolated points may be no more active than the first measured point.
  const double clip = std::max(pcrMatrixNorm2ComplexAtFrequencyPoint(matrix), 1.0);
  const std::uint64_t below = pcrExtrapolatedPointCount(f_ext, u);
  const auto clipBelow = [&](std::vector<GridValues>& values) {
    if (N > 0 && below > 0)
      pcrParallelLoop(
          std::int64_t(below),
          [&](std::int64_t i) {
            RealVector re(elements), im(elements);
            for (std::uint64_t j = 0; j < elements; ++j) {
              re[j] = values[j][size_t(i)].real();
              im[j] = values[j][size_t(i)].imag();
            }
            pcrClipExtrapolatedPoint(N, clip, re.data(), im.data());
            for (std::uint64_t j = 0; j < elements; ++j)
              values[j][size_t(i)] = Complex(re[j], im[j]);
          },
          pcrWorthParallel(double(below) * double(elements) * double(n) * 40));
  };
  clipBelow(d);

  // The passive model, kept per element like D and released with it.
  // Runs of points handed out on demand: the decompositions take unequal times, and a thread
  // the machine stops for a while would hold up the others at the end of equal blocks.
  constexpr std::uint64_t kPointsPerRun = 64;
  // The largest singular value at each grid point: how active the data are at the band's top,
  // and the extension beyond it.
  RealVector largest_singular_value(F);
  pcrParallelLoop(
      std::int64_t((F + kPointsPerRun - 1) / kPointsPerRun),
      [&](std::int64_t run) {
        const size_t first = size_t(run) * kPointsPerRun;
        for (size_t k = first; k < std::min<size_t>(F, first + kPointsPerRun); ++k)
          // j = c + N*r, the element index r*N + c
          largest_singular_value[k] = passivePoint(
              N, [&](std::uint64_t j) { return d[j][k]; },
              [&](std::uint64_t j, const Complex& v) { passive_model[j][k] = v; });
      },
      pcrWorthParallel(double(F) * double(elements) * double(n) * 40), PcrSchedule::OnDemand);

  std::vector<QVector<float>> original(elements), passive(elements), causal(elements);
  // The causal reasons of the estimates that are no Good verdict: what the points where the
  // magnitude vanishes could move the estimate by (a range, with its words), and the obstacle
  // that holds at any limits.
  std::vector<QString> causal_reasons(elements);
  std::vector<PcrLevelRange> vanishing_range(elements);
  // The sign of each element's causal model (+1, or -1 for an inverted path).
  RealVector model_sign(elements, 1.0);
  // The causal estimates that are no Good verdict, asked below whether they are a verdict.
  std::vector<char> causal_judged(elements, 0);
  RealVector passivity_difference(elements), causality_difference(elements),
      reciprocity_difference(elements);
  // The causal estimates (volts): half the difference, or the data's own reading before t = 0
  // where the data start before it and read more there.
  RealVector causality_estimate(elements);
  // Where the band is short: each element's level at the band's top, and the asymmetry of each
  // element pair there (volts per volt).
  RealVector band_top_level(elements), asymmetry_at_top(elements);
  // Where the data start far above DC: each element's level at the band's bottom, and the
  // largest the extrapolation to DC made of it below the band (volts per volt).
  RealVector band_bottom_level(elements), invented_below_level(elements);
  // The reciprocity difference with each pair alike below the band, where it is made (else -1).
  RealVector reciprocity_alike_below(elements, -1.0);
  // Where the band is short: how active the data are at the band's top (volts per volt).
  double active_at_top = 0.0;
  for (size_t k = top_first; k < beyond_first && band_short; ++k)
    active_at_top = std::max(active_at_top, std::max(0.0, largest_singular_value[k] - 1.0));
  // Where the band is short, what a continuation of the top's level (activity, asymmetry) makes
  // of an estimate that is no Good verdict, read where zero padding reads it: the least and the
  // largest of the estimate, per check (passivity, causality, reciprocity) and element (set
  // where `continued_made` is).
  const bool constant_main = extrapolation_method == PcrExtrapolationConstant;
  std::vector<std::pair<double, double>> continued(3 * elements);
  std::vector<char> continued_made(3 * elements, 0);
  // The responses of a continuation of level 1 beyond the band with the delay the values at(k)
  // have over the band's top, and of the same a quarter turn on: any phase of its own and any
  // level up to 1 is a combination of the two.
  const auto continuationParts = [&](const auto& at, RealVector& in_phase, RealVector& quadrature,
                                     RealFftWorkspace& fft) {
    Complex turn = 0.0;
    for (size_t k = top_first; k + 1 < beyond_first; ++k) turn += at(k + 1) * std::conj(at(k));
    const double delay = turn == Complex() ? 0.0 : -std::arg(turn) / (2.0 * kPi * (u[1] - u[0]));
    ComplexVector part(F);
    for (size_t k = beyond_first; k < F; ++k) part[k] = phasor(-2.0 * kPi * u[k] * delay);
    pcrSpectrumPulseResponse(part, filter, pulse, in_phase, fft);
    for (size_t k = beyond_first; k < F; ++k) part[k] *= Complex(0.0, -1.0);
    pcrSpectrumPulseResponse(part, filter, pulse, quadrature, fft);
  };
  const auto windowRange = [&](const RealVector& model, const RealVector& input, double sign,
                               const RealVector& in_phase, const RealVector& quadrature,
                               double level) {
    const std::pair<double, double> range =
        pcrContinuedWindowRange(model.data(), input.data(), std::int64_t(M), rate, dt, sign,
                                in_phase.data(), quadrature.data(), level);
    return std::make_pair(0.5 * range.first, 0.5 * range.second);
  };
  const auto judged = [](double estimate) { return estimate >= kPcrCausalJudgedEstimate; };
  // The passivity range of element j from its responses under zero padding (its values and its
  // passive model's at(k) and model(k)).
  const auto continuePassivity = [&](std::uint64_t j, const RealVector& yP, const RealVector& yD,
                                     const auto& at, RealFftWorkspace& fft) {
    if (!band_short || !(active_at_top > 0.0))
      return;
    RealVector in_phase, quadrature;
    continuationParts(at, in_phase, quadrature, fft);
    continued[j] = windowRange(yP, yD, model_sign[j], in_phase, quadrature, active_at_top);
    continued_made[j] = 1;
  };
  // The reciprocity ranges of the pair (e, mirror) from their responses under zero padding.
  const auto continueReciprocity = [&](std::uint64_t e, std::uint64_t mirror, const RealVector& y,
                                       const RealVector& y_mirror, const auto& at,
                                       RealFftWorkspace& fft) {
    if (!band_short || !(asymmetry_at_top[e] > 0.0))
      return;
    RealVector in_phase, quadrature;
    continuationParts(at, in_phase, quadrature, fft);
    const double level = asymmetry_at_top[e];
    continued[2 * elements + e] =
        windowRange(y_mirror, y, model_sign[mirror], in_phase, quadrature, level);
    continued[2 * elements + mirror] =
        windowRange(y, y_mirror, model_sign[e], in_phase, quadrature, level);
    continued_made[2 * elements + e] = continued_made[2 * elements + mirror] = 1;
  };
  // An element's causal estimate from its values H on the grid: its causal model (its sign and
  // delay), the responses of H and the model, and the estimate.
  struct CausalReading {
    ComplexVector G;
    RealVector yD, yC;
    double delay = 0.0, sign = 1.0, read_delay = 0.0, difference = 0.0, data_before = 0.0;
    double estimate = 0.0;
    bool wrapped = false, by_reading = false;
  };
  const auto causalReadingOf = [&](bool reflection, const ComplexVector& H, CausalReading& out,
                                   RealFftWorkspace& fft) {
    // The causal model reads an element that is zero but for rounding as a small constant; a
    // copy only for such an element.
    ComplexVector H_replaced;
    if (pcrNegligibleElement(H)) {
      H_replaced = H;
      pcrReplaceNegligible(H_replaced);
    }
    RealVector grid;
    pcrGetCausalModelWithPulse(u, H_replaced.empty() ? H : H_replaced, rate, rise, delay_pulse,
                               out.G, grid, out.delay, fft, &out.sign);
    PCR_HARD_ASSERT(out.G.size() == F);
    ComplexVector().swap(H_replaced);
    pcrSpectrumPulseResponse(H, filter, pulse, out.yD, fft);
    pcrSpectrumPulseResponse(out.G, filter, pulse, out.yC, fft);
    out.read_delay = reflection ? 0.0 : out.delay;
    out.difference = pcrElementDifference(out.yC.data(), out.yD.data(), std::int64_t(M), rate, dt,
                                          true, out.read_delay);
    const double difference_estimate = 0.5 * out.difference;
    // Data that read before t = 0 while the model, aligned with them, starts before it too
    // (a negative delay): the model follows them there, so the difference measures only part of
    // what a causal response would lose. Their own reading there is at least that, unless it
    // is the data's tail wrapped round a record it outlasts, or it does not stand out of what
    // the same reading gives elsewhere in the record (a response spread over the whole record
    // reads as much after its end).
    out.data_before = 0.5 * pcrCausalReading(out.yD.data(), std::int64_t(M), rate, dt, 0.0);
    const bool early = out.delay < 0.0 && out.data_before >= kPcrCausalJudgedEstimate;
    out.wrapped = early && pcrCausalWrappedTail(out.yD.data(), std::int64_t(M), rate, dt);
    out.by_reading = early && !out.wrapped && out.data_before > difference_estimate &&
                     pcrCausalReadingStandsOut(out.yD.data(), std::int64_t(M), rate, dt);
    out.estimate = out.by_reading ? out.data_before : difference_estimate;
  };
  // The causality range of element j: the data without a continuation (zero padding's response
  // yD) continued at any level up to theirs at the band's top, with the delay they have there
  // (of the values H) and any phase, read against the causal model the constant continuation
  // forms (its response yC, read before `read_delay`). The model depends on the magnitude alone,
  // which that continuation keeps at the top's beyond the band, as the continuations read
  // here do: its phase in the band, which a magnitude cut to zero would move, is the one they
  // give. Where the estimate is the data's own reading before t = 0 (`by_reading`), the range is
  // of the larger of the two readings.
  std::vector<RealVector> kept_response(elements);
  RealVector kept_delay(elements, 0.0);
  std::vector<char> kept_by_reading(elements, 0);
  const auto continueCausality = [&](std::uint64_t j, const RealVector& yC, double read_delay,
                                     bool by_reading, const RealVector& yD, const ComplexVector& H,
                                     RealFftWorkspace& fft) {
    if (!band_short || !(band_top_level[j] > 0.0))
      return;
    RealVector in_phase, quadrature;
    continuationParts([&](size_t k) { return H[k]; }, in_phase, quadrature, fft);
    const auto causalRange = [&](const RealVector* model, double delay) {
      const std::pair<double, double> range = pcrContinuedCausalRange(
          model != nullptr ? model->data() : nullptr, yD.data(), std::int64_t(M), rate, dt, delay,
          in_phase.data(), quadrature.data(), band_top_level[j]);
      return std::make_pair(0.5 * range.first, 0.5 * range.second);
    };
    std::pair<double, double> range = causalRange(&yC, read_delay);
    if (by_reading) {
      const std::pair<double, double> before = causalRange(nullptr, 0.0);
      range = {std::max(range.first, before.first), std::max(range.second, before.second)};
    }
    continued[elements + j] = range;
    continued_made[elements + j] = 1;
  };
  std::vector<double> causal_re(F_in * elements), causal_im(F_in * elements);
  std::vector<double> passive_re(F_in * elements), passive_im(F_in * elements);
  const RealVector f_in_hz = matrix.getFreqValues(FrequencyHz);

  // One element: its causal model and delay, the responses of D, P and the causal model, the
  // causality and passivity differences in double, the centred, halved responses and the two
  // models at the input's points. D's response is left in yD for the reciprocity difference.
  const auto element = [&](std::uint64_t r, std::uint64_t c, RealVector& yD,
                           RealFftWorkspace& fft) {
    const std::uint64_t e = r * n + c;
    const ComplexVector H(d[e].begin(), d[e].end());
    CausalReading reading;
    causalReadingOf(r == c, H, reading, fft);
    yD.swap(reading.yD);
    model_sign[e] = reading.sign;
    const ComplexVector& G = reading.G;
    const RealVector& yC = reading.yC;
    const double delay = reading.delay, causal_delay = reading.read_delay;
    const double difference_estimate = 0.5 * reading.difference;
    const double data_before = reading.data_before;
    const bool wrapped = reading.wrapped, by_reading = reading.by_reading;
    causality_difference[e] = reading.difference;
    causality_estimate[e] = reading.estimate;

    RealVector yP;
    const ComplexVector P(passive_model[e].begin(), passive_model[e].end());
    GridValues().swap(passive_model[e]);
    pcrSpectrumPulseResponse(P, filter, pulse, yP, fft);
    if (band_short)
      for (size_t k = top_first; k < beyond_first; ++k)
        band_top_level[e] = std::max(band_top_level[e], std::abs(H[k]));
    // An estimate that is no Good verdict may come from a model that cannot be formed, from a
    // reading wrapped onto the responses, or from a reading where the causal model itself is
    // not quiet: it then measures the model or the reading, not the data. A smaller one says
    // the data match a causal model wherever they were read. (Whether the band beyond the data
    // could change the level is asked once every element is made.)
    causal_judged[e] = causality_estimate[e] >= kPcrCausalJudgedEstimate;
    // What the other continuation's pass reads the range with: the constant continuation's
    // model, or the response without a continuation.
    if (band_short && causal_judged[e]) {
      kept_response[e] = constant_main ? reading.yC : yD;
      kept_delay[e] = reading.read_delay;
      kept_by_reading[e] = reading.by_reading;
    }
    // Where the data start far above DC (beyond their first frequency step: more than the DC
    // point is invented), the element's level at the band's bottom (from f_first to
    // f_first / kPcrBandTop): what the band below may hold instead of what the extrapolation
    // invents there.
    if (below > 1) {
      for (size_t k = below; k < beyond_first && u[k] <= f.front() / kPcrBandTop; ++k)
        band_bottom_level[e] = std::max(band_bottom_level[e], std::abs(H[k]));
      for (size_t k = 0; k < below; ++k)
        invented_below_level[e] = std::max(invented_below_level[e], std::abs(H[k]));
    }
    if (causal_judged[e]) {
      QString& reason = causal_reasons[e];
      if (!by_reading) {
        double vanishing_level = 0.0;
        const std::vector<size_t> vanishing =
            pcrCausalVanishingPoints(u, H, f.front(), f.back(), vanishing_level);
        // What the vanishing points can add: the estimate against the model formed with the
        // magnitude raised to the vanishing level there. Points that leave the level as it is
        // form no reason, wherever they lie.
        if (!vanishing.empty()) {
          ComplexVector raised = H;
          for (size_t k : vanishing) {
            const double magnitude = std::abs(raised[k]);
            raised[k] = magnitude > 0.0 ? raised[k] * (vanishing_level / magnitude)
                                        : Complex(vanishing_level);
          }
          // Never a negligible element: its largest in the band (above kPcrNegligibleMagnitude,
          // or there would be no vanishing points) stays as it is.
          ComplexVector G_raised;
          RealVector grid_raised, yC_raised;
          double delay_raised = 0.0;
          pcrGetCausalModelWithPulse(u, raised, rate, rise, delay_pulse, G_raised, grid_raised,
                                     delay_raised, fft);
          pcrSpectrumPulseResponse(G_raised, filter, pulse, yC_raised, fft);
          const double raised_estimate =
              0.5 * pcrElementDifference(yC_raised.data(), yD.data(), std::int64_t(M), rate, dt,
                                         true, r == c ? 0.0 : delay_raised);
          const double moved = std::fabs(difference_estimate - raised_estimate);
          vanishing_range[e] = {difference_estimate - moved, difference_estimate + moved,
                                pcrCausalVanishingReason(u, vanishing)};
        }
      }
      reason = record_reason;
      if (reason.isEmpty() && wrapped)
        reason = pcrCausalWrappedTailReason(u[1] - u[0], rate);
      if (reason.isEmpty() && !by_reading)
        reason = pcrCausalModelReadingReason(
            0.5 * pcrCausalReading(yC.data(), std::int64_t(M), rate, dt, causal_delay), delay,
            data_before);
    }
    // The window is read around the main lobe of the response as its causal model is signed:
    // an inverted path is read where its positive twin is.
    passivity_difference[e] = pcrElementDifference(yP.data(), yD.data(), std::int64_t(M), rate, dt,
                                                   false, 0.0, model_sign[e]);
    if (!constant_main && judged(0.5 * passivity_difference[e]))
      continuePassivity(
          e, yP, yD, [&](size_t k) { return H[k] - P[k]; }, fft);
    original[e] = centredHalved(yD);
    passive[e] = centredHalved(yP);
    causal[e] = centredHalved(yC);

    resampleElement(u, G, f_in_hz, c + n * r, elements, causal_re, causal_im);
    resampleElement(u, P, f_in_hz, c + n * r, elements, passive_re, passive_im);
  };

  // Elements (r, c) and (c, r) in one iteration: the reciprocal model of each is D's element
  // of the other, so its response is the other's measured response, made once for both. The
  // pairs come first, the diagonal after: the longest iterations are handed out first.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> units;
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = r + 1; c < n; ++c) units.emplace_back(r, c);
  for (std::uint64_t r = 0; r < n; ++r) units.emplace_back(r, r);
  // One transform workspace per thread, made by the thread on its first iteration.
  PCR_HARD_ASSERT(std::int64_t(units.size()) == pcrElementPairCount(N));
  std::vector<std::unique_ptr<RealFftWorkspace>> workspaces(
      size_t(pcrLoopThreads(std::int64_t(units.size()))));
  // The calling thread's workspace, or `own` for a thread beyond those counted.
  const auto threadWorkspace = [&](std::unique_ptr<RealFftWorkspace>& own) -> RealFftWorkspace& {
    const size_t thread = size_t(omp_get_thread_num());
    std::unique_ptr<RealFftWorkspace>& slot = thread < workspaces.size() ? workspaces[thread] : own;
    if (!slot) {
      try {
        slot = std::make_unique<RealFftWorkspace>(M);
      } catch (const std::length_error&) {
        PCR_THROW_RUNTIME_ERROR(
            QCoreApplication::translate("Core::PcrImpl", "The FFT of %1 points failed.").arg(M));
      }
    }
    return *slot;
  };
  // Runs body(r, c, e, mirror, fft) for each element pair, on the thread's own workspace.
  const auto forEachPair = [&](const auto& body) {
    pcrParallelLoop(
        std::int64_t(units.size()),
        [&](std::int64_t i) {
          std::unique_ptr<RealFftWorkspace> own;
          RealFftWorkspace& fft = threadWorkspace(own);
          const std::uint64_t r = units[size_t(i)].first;
          const std::uint64_t c = units[size_t(i)].second;
          body(r, c, r * n + c, c * n + r, fft);
        },
        pcrWorthParallel(double(elements) * double(M) * 100), PcrSchedule::OnDemand);
  };
  forEachPair([&](std::uint64_t r, std::uint64_t c, std::uint64_t e, std::uint64_t mirror,
                  RealFftWorkspace& fft) {
    RealVector y, y_mirror;
    element(r, c, y, fft);
    if (r == c) {
      reciprocity_difference[e] =
          pcrElementDifference(y.data(), y.data(), std::int64_t(M), rate, dt, false, 0.0);
    } else {
      element(c, r, y_mirror, fft);
      reciprocity_difference[e] = pcrElementDifference(y_mirror.data(), y.data(), std::int64_t(M),
                                                       rate, dt, false, 0.0, model_sign[mirror]);
      reciprocity_difference[mirror] = pcrElementDifference(
          y.data(), y_mirror.data(), std::int64_t(M), rate, dt, false, 0.0, model_sign[e]);
    }
    if (band_short && r != c)
      for (size_t k = top_first; k < beyond_first; ++k)
        asymmetry_at_top[e] = std::max(asymmetry_at_top[e], std::abs(d[e][k] - d[mirror][k]));
    asymmetry_at_top[mirror] = asymmetry_at_top[e];
    if (!constant_main && r != c &&
        (judged(0.5 * reciprocity_difference[e]) || judged(0.5 * reciprocity_difference[mirror])))
      continueReciprocity(
          e, mirror, y, y_mirror, [&](size_t k) { return d[e][k] - d[mirror][k]; }, fft);
    // Where the data start far above DC, the extrapolation continues each of the pair from its
    // own first two points: their noise can make the two differ there by far more than the data
    // do. A reciprocity estimate that is no Good verdict is made again with the pair alike below
    // the band (their mean), which holds only the data's own asymmetry.
    if (below > 1 && r != c &&
        std::max(reciprocity_difference[e], reciprocity_difference[mirror]) >=
            2.0 * kPcrCausalJudgedEstimate) {
      ComplexVector H(d[e].begin(), d[e].end()), H_mirror(d[mirror].begin(), d[mirror].end());
      for (size_t k = 0; k < below; ++k) H[k] = H_mirror[k] = 0.5 * (H[k] + H_mirror[k]);
      pcrSpectrumPulseResponse(H, filter, pulse, y, fft);
      pcrSpectrumPulseResponse(H_mirror, filter, pulse, y_mirror, fft);
      reciprocity_alike_below[e] = pcrElementDifference(y_mirror.data(), y.data(), std::int64_t(M),
                                                        rate, dt, false, 0.0, model_sign[mirror]);
      reciprocity_alike_below[mirror] = pcrElementDifference(
          y.data(), y_mirror.data(), std::int64_t(M), rate, dt, false, 0.0, model_sign[e]);
    }
    GridValues().swap(d[e]);
    GridValues().swap(d[mirror]);
  });

  // Where the pulse reaches beyond the data's band, the estimates that are no Good verdict are
  // made again under the other continuation the check offers (zero padding for the constant
  // one, the constant one for zero padding). Beyond the band the two differ in the responses,
  // and so in where the readings lie: the window is read around the passive model's (the
  // mirror element's) first maximum, the causal reading before the delay that aligns the causal
  // model, and the continuation moves both. Only the elements that need it are made again.
  std::vector<char> passivity_again(elements, 0), response_again(elements, 0),
      causality_again(elements, 0);
  bool any_again = false;
  for (std::uint64_t r = 0; r < n && band_short; ++r)
    for (std::uint64_t c = 0; c < n; ++c) {
      const std::uint64_t e = r * n + c;
      if (judged(0.5 * passivity_difference[e]))
        passivity_again[e] = response_again[e] = 1;
      if (r != c && judged(0.5 * reciprocity_difference[e]))
        response_again[e] = response_again[c * n + r] = 1;
      causality_again[e] = causal_judged[e];
      any_again = any_again || response_again[e] || causality_again[e];
    }
  RealVector passivity_other(elements, 0.0), reciprocity_other(elements, 0.0),
      causality_other(elements, 0.0);
  if (any_again) {
    const int other_method = extrapolation_method == PcrExtrapolationConstant
                                 ? PcrExtrapolationZeroPadding
                                 : PcrExtrapolationConstant;
    pcrParallelLoop(
        std::int64_t(elements),
        [&](std::int64_t e) {
          ComplexVector values;
          gridElement(std::uint64_t(e) / n, std::uint64_t(e) % n, other_method, values);
          d[size_t(e)].assign(values.begin(), values.end());
        },
        grid_parallel, PcrSchedule::OnDemand);
    clipBelow(d);
    const bool any_passivity =
        std::any_of(passivity_again.begin(), passivity_again.end(), [](char a) { return a != 0; });
    if (any_passivity) {
      for (std::uint64_t e = 0; e < elements; ++e)
        if (passivity_again[e])
          passive_model[e].resize(F);
      pcrParallelLoop(
          std::int64_t((F + kPointsPerRun - 1) / kPointsPerRun),
          [&](std::int64_t run) {
            const size_t first = size_t(run) * kPointsPerRun;
            for (size_t k = first; k < std::min<size_t>(F, first + kPointsPerRun); ++k) {
              // Zero padding leaves nothing beyond the band: nothing to decompose there.
              bool zero = true;
              for (std::uint64_t j = 0; j < elements && zero; ++j) zero = d[j][k] == Complex();
              if (zero)
                continue;
              passivePoint(
                  N, [&](std::uint64_t j) { return d[j][k]; },
                  [&](std::uint64_t j, const Complex& v) {
                    if (passivity_again[j])
                      passive_model[j][k] = v;
                  });
            }
          },
          pcrWorthParallel(double(F) * double(elements) * double(n) * 40), PcrSchedule::OnDemand);
    }
    forEachPair([&](std::uint64_t r, std::uint64_t c, std::uint64_t e, std::uint64_t mirror,
                    RealFftWorkspace& fft) {
      RealVector y, y_mirror, yP;
      const auto responseOf = [&](std::uint64_t j, RealVector& out) {
        const ComplexVector H(d[j].begin(), d[j].end());
        pcrSpectrumPulseResponse(H, filter, pulse, out, fft);
        if (passivity_again[j]) {
          const ComplexVector P(passive_model[j].begin(), passive_model[j].end());
          pcrSpectrumPulseResponse(P, filter, pulse, yP, fft);
          passivity_other[j] = 0.5 * pcrElementDifference(yP.data(), out.data(), std::int64_t(M),
                                                          rate, dt, false, 0.0, model_sign[j]);
          if (constant_main)
            continuePassivity(
                j, yP, out, [&](size_t k) { return d[j][k] - passive_model[j][k]; }, fft);
          GridValues().swap(passive_model[j]);
        }
      };
      if (response_again[e])
        responseOf(e, y);
      if (r != c && response_again[mirror])
        responseOf(mirror, y_mirror);
      if (r != c && response_again[e] && response_again[mirror]) {
        reciprocity_other[e] =
            0.5 * pcrElementDifference(y_mirror.data(), y.data(), std::int64_t(M), rate, dt, false,
                                       0.0, model_sign[mirror]);
        reciprocity_other[mirror] =
            0.5 * pcrElementDifference(y.data(), y_mirror.data(), std::int64_t(M), rate, dt, false,
                                       0.0, model_sign[e]);
        if (constant_main)
          continueReciprocity(
              e, mirror, y, y_mirror, [&](size_t k) { return d[e][k] - d[mirror][k]; }, fft);
      }
      const std::uint64_t pair[2] = {e, mirror};
      // The responses this pass already made of the pair under the other continuation.
      const RealVector* made[2] = {response_again[e] ? &y : nullptr,
                                   r != c && response_again[mirror] ? &y_mirror : nullptr};
      for (int i = 0; i < (r == c ? 1 : 2); ++i) {
        const std::uint64_t j = pair[i];
        if (!causality_again[j])
          continue;
        // Zero padding's own causal estimate reads a model formed from a magnitude cut to zero
        // at the band's edge, whose phase in the band the cut moves: no continuation of the data
        // reads that, so it is in the range only where it is the estimate shown.
        const ComplexVector H(d[j].begin(), d[j].end());
        if (constant_main) {
          RealVector yD_zero;
          if (made[i] == nullptr)
            pcrSpectrumPulseResponse(H, filter, pulse, yD_zero, fft);
          causality_other[j] = causality_estimate[j];
          continueCausality(j, kept_response[j], kept_delay[j], kept_by_reading[j] != 0,
                            made[i] != nullptr ? *made[i] : yD_zero, H, fft);
        } else {
          CausalReading reading;
          causalReadingOf(r == c, H, reading, fft);
          causality_other[j] = reading.estimate;
          continueCausality(j, reading.yC, reading.read_delay, reading.by_reading, kept_response[j],
                            H, fft);
        }
        RealVector().swap(kept_response[j]);
      }
    });
    for (GridValues& values : d) GridValues().swap(values);
  }
  workspaces.clear();
  // The threads' heaps keep the working arrays of their last iterations; what follows (the
  // records' encoding among it) can use that memory.
  malloc_trim(0);

  // Where the pulse reaches beyond the data's band, an estimate that is no Good verdict is
  // withheld only where what the band beyond could make of it spans two levels: the estimate
  // lies between its values under the two continuations (each read where its own window or
  // delay lies) and the least and largest the estimate without one (zero padding) takes when the
  // band is continued at any level up to the data's at the band's top, with the delay the data
  // have there and any phase of its own: read at the points themselves, not bounded point by
  // point, as a sharp cut's tails, which the continuation fills in, would be. The level is the
  // activity (asymmetry) at the top for passivity (reciprocity), below the band the difference
  // being the data's own; for causality the element's level there, the data so continued being
  // read against the causal model of the constant continuation (see continueCausality).
  // The words, with the rise time that fits, only when an element needs them.
  // Per check (passivity, causality, reciprocity) and element: the range the band beyond could
  // move the estimate in, withholding it where its ends lie at two levels of the limits the
  // verdict is given with.
  std::vector<PcrLevelRange> band_ranges(3 * elements);
  std::vector<char> band_ranged(3 * elements, 0);
  bool any_judged = false;
  for (std::uint64_t e = 0; e < elements; ++e)
    any_judged = any_judged || judged(causality_estimate[e]) ||
                 judged(0.5 * passivity_difference[e]) || judged(0.5 * reciprocity_difference[e]);
  QString band_reason;
  if (band_short && any_judged) {
    // The range of an estimate over both continuations and what a continuation of the band's
    // top makes of the estimate without one (where it was made).
    const auto between = [&](double estimate, double other, bool continued,
                             const std::pair<double, double>& range) {
      std::pair<double, double> ends(std::min(estimate, other), std::max(estimate, other));
      if (continued) {
        ends.first = std::min(ends.first, range.first);
        ends.second = std::max(ends.second, range.second);
      }
      return ends;
    };
    for (std::uint64_t e = 0; e < elements; ++e) {
      const double estimates[3] = {0.5 * passivity_difference[e], causality_estimate[e],
                                   0.5 * reciprocity_difference[e]};
      const double others[3] = {passivity_other[e], causality_other[e], reciprocity_other[e]};
      for (int t = 0; t < 3; ++t) {
        const size_t i = size_t(t) * elements + e;
        const std::pair<double, double> ends =
            between(estimates[t], others[t], continued_made[i] != 0, continued[i]);
        band_ranged[i] = judged(estimates[t]) && ends.first < ends.second;
        band_ranges[i].low = ends.first;
        band_ranges[i].high = ends.second;
      }
    }
    if (std::any_of(band_ranged.begin(), band_ranged.end(), [](char w) { return w != 0; }))
      band_reason = pcrPulseBandReason(u, f_last, rate, rise, pulse_shape, filter, pulse);
  }

  // Where the data start far above DC, the extrapolation below their first point invents the band
  // there. An estimate that is no Good verdict is withheld where what that band could hold
  // instead moves it to another level, bounded as the band beyond is:
  // - causality: data and model each by at most the difference of what the extrapolation made
  //   there and a band of the data's level at the band's bottom, at each point read;
  // - reciprocity: the estimate lies between its values with the band below as the
  //   extrapolation made it and with the pair alike there (which holds the data's own asymmetry
  //   only).
  // The extrapolation is no bound itself: continued from the first two points, whose difference
  // a small step makes a steep slope, it turns their noise into a DC value many times the data's
  // level (and the delay it continues with may come out early), so what it made is counted as
  // it is. The band beyond comes first. (Passivity needs no such bound: the points below the
  // band are clipped to the first point's activity, so its difference there is the data's own.)
  std::vector<PcrLevelRange> low_ranges(3 * elements);
  std::vector<char> low_ranged(3 * elements, 0);
  QString low_reason;
  bool any_low = false;
  for (std::uint64_t e = 0; e < elements && below > 1; ++e)
    any_low = any_low || causal_judged[e] || reciprocity_alike_below[e] >= 0.0;
  if (any_low) {
    const PcrBeyondBandReadings readings =
        pcrPulseBelowBandReadings(u, f.front(), rate, filter, pulse);
    // What the band below could move one element's response by at a point, per unit reading.
    const auto moved = [&](std::uint64_t e) {
      return invented_below_level[e] + band_bottom_level[e];
    };
    for (std::uint64_t e = 0; e < elements; ++e) {
      const double bound = moved(e) * readings.causal;
      const size_t i = elements + e;
      low_ranged[i] = causal_judged[e] && bound > 0.0;
      low_ranges[i].low = causality_estimate[e] - bound;
      low_ranges[i].high = causality_estimate[e] + bound;
      const double estimate = 0.5 * reciprocity_difference[e];
      const double alike = 0.5 * reciprocity_alike_below[e];
      const size_t j = 2 * elements + e;
      low_ranged[j] = judged(estimate) && alike >= 0.0 && alike != estimate;
      low_ranges[j].low = std::min(estimate, alike);
      low_ranges[j].high = std::max(estimate, alike);
    }
    if (std::any_of(low_ranged.begin(), low_ranged.end(), [](char w) { return w != 0; }))
      low_reason = pcrPulseLowBandReason(f.front(), pcrPulseBelowBand(u, f.front(), filter, pulse));
  }
  // An element's ranges in the order their reasons come first: the band beyond the data, then
  // (causality) the band below it and the points where its magnitude vanishes.
  const auto rangesOf = [&](int check, std::uint64_t e) {
    QVector<PcrLevelRange> ranges;
    const size_t i = size_t(check) * elements + e;
    if (band_ranged[i] && !band_reason.isEmpty()) {
      ranges << band_ranges[i];
      ranges.back().reason = band_reason;
    }
    if (low_ranged[i] && !low_reason.isEmpty()) {
      ranges << low_ranges[i];
      ranges.back().reason = low_reason;
    }
    if (check == 1 && causal_judged[e] && !vanishing_range[e].reason.isEmpty())
      ranges << vanishing_range[e];
    return ranges;
  };

  // The records share their arrays: one time axis for every element, each
  // element's measured response once for its three checks, the reciprocal
  // model of (r, c) being the measured response of (c, r).
  QVector<double> time(static_cast<int>(M));
  const std::uint64_t h = M / 2;
  for (std::uint64_t i = 0; i < M; ++i) time[int(i)] = double(i) * dt - double(h) * dt;
  for (std::uint64_t r = 0; r < n; ++r)
    for (std::uint64_t c = 0; c < n; ++c) {
      const std::uint64_t e = r * n + c;
      PcrComponentInfo info;
      info.time_ = time;
      info.original_response_ = original[e];
      info.model_response_ = passive[e];
      info.quality_estimation_ = {0.5 * passivity_difference[e], 2};
      info.setReasons(rangesOf(0, e), QString());
      passivity.setComponentInfo(int(r), int(c), info);
      info.model_response_ = causal[e];
      info.quality_estimation_ = {causality_estimate[e], 2};
      // A band that could move the level comes first; an element's own obstacle is told where
      // it cannot.
      info.setReasons(rangesOf(1, e), causal_judged[e] ? causal_reasons[e] : QString());
      causality.setComponentInfo(int(r), int(c), info);
      info.model_response_ = original[c * n + r];
      info.quality_estimation_ = {0.5 * reciprocity_difference[e], 2};
      info.setReasons(rangesOf(2, e), QString());
      reciprocity.setComponentInfo(int(r), int(c), info);
    }

  // The model networks at the input's points with the input's description.
  setModel(passivity, withValues(matrix, std::move(passive_re), std::move(passive_im)));
  setModel(causality, withValues(matrix, std::move(causal_re), std::move(causal_im)));
  PelzoParameterMatrix transposed;
  pcrCreateReciprocalMatrix(matrix, N, transposed);
  setModel(reciprocity, withValues(matrix, transposed.getReValues(), transposed.getImValues()));
}

}  // namespace PcrImpl
}  // namespace Core
