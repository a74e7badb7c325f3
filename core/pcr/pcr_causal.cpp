// The causal model of the PCR check: the element's magnitude with its
// minimum phase (real cepstrum) and a pure delay found by aligning the pulse
// responses of the element and of its minimum-phase version.

#include "core/pcr/pcr_algo_p.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/math/real_fft.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Core {
namespace PcrImpl {

namespace {

constexpr double kPi = 3.14159265358979323846;

Complex phasor(double angle) {
  return Complex(std::cos(angle), std::sin(angle));
}

void inverseHalf(const ComplexVector& half, std::uint64_t n, RealVector& out) {
  ComplexVector full;
  int status = 0;
  pcrFftWrapper(n, half, full, 1.0, status);
  out.resize(n);
  for (std::uint64_t i = 0; i < n; ++i) out[i] = full[i].real();
}

// The inverse transform of the half spectrum value(k), k = 0 .. n/2, into n samples: in the
// workspace when it has that length (the same plan on the same values), else through the
// wrapper.
template <class Value>
void inverseOf(std::uint64_t n, Value&& value, RealVector& out, RealFftWorkspace* fft) {
  if (fft != nullptr && fft->size() == n) {
    Complex* spectrum = fft->spectrum();
    for (std::uint64_t k = 0; k <= n / 2; ++k) spectrum[k] = value(k);
    fft->backward();
    out.assign(fft->samples(), fft->samples() + n);
    return;
  }
  ComplexVector half(n / 2 + 1);
  for (std::uint64_t k = 0; k <= n / 2; ++k) half[k] = value(k);
  inverseHalf(half, n, out);
}

// The squared errors of 32 shifts side by side (see pcrFindBestShift): lane i sums
// (run[k + i] - a[k])^2 over k in the order of k, in vectors of `Width` lanes (several
// independent chains of sums keep the adders busy).
constexpr int kShiftLanes = 32;

typedef double TwoLanes __attribute__((vector_size(16)));
typedef double FourLanes __attribute__((vector_size(32)));
typedef double EightLanes __attribute__((vector_size(64)));

template <class Lanes>
inline __attribute__((always_inline)) void laneSquaredErrorsOf(const double* a, const double* run,
                                                               std::int64_t Wn, double* sums) {
  constexpr int Width = int(sizeof(Lanes) / sizeof(double));
  constexpr int kVectors = kShiftLanes / Width;
  Lanes sum[kVectors] = {};
  for (std::int64_t k = 0; k < Wn; ++k) {
    Lanes reference_value;
    for (int i = 0; i < Width; ++i) reference_value[i] = a[k];
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
      Lanes values;
      std::memcpy(&values, run + k + Width * v, sizeof values);
      const Lanes d = values - reference_value;
      Lanes square = d * d;
      // The square is rounded before it is added: the compiler would fuse the two where
      // the processor has fused multiply-adds (512-bit vectors always do).
      asm("" : "+v"(square));
      sum[v] += square;
    }
  }
  for (int v = 0; v < kVectors; ++v)
    for (int i = 0; i < Width; ++i) sums[Width * v + i] = sum[v][i];
}

// The same loop for processors with 512-bit or 256-bit vectors: eight or four lanes per
// instruction instead of two. Every lane still rounds each subtraction, product and sum on its
// own in the same order, so the sums are the same bits.
__attribute__((target("avx512f"))) void laneSquaredErrors512(const double* a, const double* run,
                                                             std::int64_t Wn, double* sums) {
  laneSquaredErrorsOf<EightLanes>(a, run, Wn, sums);
}

__attribute__((target("avx2"))) void laneSquaredErrors256(const double* a, const double* run,
                                                          std::int64_t Wn, double* sums) {
  laneSquaredErrorsOf<FourLanes>(a, run, Wn, sums);
}

void laneSquaredErrorsPlain(const double* a, const double* run, std::int64_t Wn, double* sums) {
  laneSquaredErrorsOf<TwoLanes>(a, run, Wn, sums);
}

void laneSquaredErrors(const double* a, const double* run, std::int64_t Wn, double* sums) {
  static const int width = __builtin_cpu_supports("avx512f") ? 8
                           : __builtin_cpu_supports("avx2")  ? 4
                                                             : 2;
  if (width == 8)
    laneSquaredErrors512(a, run, Wn, sums);
  else if (width == 4)
    laneSquaredErrors256(a, run, Wn, sums);
  else
    laneSquaredErrorsPlain(a, run, Wn, sums);
}

}  // namespace

void pcrCircularShift(const RealVector& in, int shift, RealVector& out) {
  const std::int64_t L = std::int64_t(in.size());
  out.resize(in.size());
  if (L == 0)
    return;
  for (std::int64_t k = 0; k < L; ++k) out[size_t((((shift + k) % L) + L) % L)] = in[size_t(k)];
}

namespace {

// The best shift of `moving` times `moving_sign` (+1 or -1: exact either way) against
// `reference`, with its error and the tolerance within which two errors are a tie.
struct ShiftFit {
  int shift = 0;
  double error = 0.0;
  double tie = 0.0;
  bool found = false;  // an error below the window length
};

ShiftFit bestShiftOf(const RealVector& reference, const RealVector& moving, double moving_sign) {
  ShiftFit fit;
  const std::int64_t L = std::int64_t(std::min(reference.size(), moving.size()));
  const std::int64_t head = std::llround(0.1 * double(L));
  const std::int64_t tail = std::llround(0.01 * double(L));
  const std::int64_t Wn = head + tail;
  if (Wn <= 0)
    return fit;
  RealVector A(static_cast<size_t>(Wn)), B(static_cast<size_t>(Wn));
  for (std::int64_t k = 0; k < head; ++k) {
    A[size_t(k)] = reference[size_t(k)];
    B[size_t(k)] = moving_sign * moving[size_t(k)];
  }
  for (std::int64_t k = 0; k < tail; ++k) {
    A[size_t(head + k)] = reference[size_t(L - tail + k)];
    B[size_t(head + k)] = moving_sign * moving[size_t(L - tail + k)];
  }
  const std::int64_t s0 = pcrFirstMaximum(A.data(), Wn) - pcrFirstMaximum(B.data(), Wn);
  const std::int64_t h = std::min<std::int64_t>(std::llround(0.1 * double(Wn)), 1000);
  // Shifts whose errors agree to the rounding of the responses are a tie, which keeps the
  // earlier shift: when no shift aligns the two (an inverted element) every error is the same
  // but for the last bits, and the least of them would pick the delay.
  double norm_a = 0.0, norm_b = 0.0;
  for (std::int64_t k = 0; k < Wn; ++k) {
    norm_a += A[size_t(k)] * A[size_t(k)];
    norm_b += B[size_t(k)] * B[size_t(k)];
  }
  const double tie = kPcrTie * (std::sqrt(norm_a) + std::sqrt(norm_b));
  RealVector errors(size_t(2 * h + 1));
  // The shifted window B_s[k] = B[(k - s) mod Wn] is the run of Wn values of B repeated that
  // starts at (-s) mod Wn. 32 consecutive shifts s .. s+31 start at consecutive places, the
  // last one first, so their k-th values lie side by side. Each shift keeps its own sum in the
  // order of k, so every error is the one the shift alone gives; only the work of the 32
  // overlaps.
  constexpr int kLanes = kShiftLanes;
  RealVector repeated(size_t(2 * Wn + kLanes));
  for (std::int64_t k = 0; k < 2 * Wn + kLanes; ++k) repeated[size_t(k)] = B[size_t(k % Wn)];
  const double* a = A.data();
  for (std::int64_t first = s0 - h; first <= s0 + h; first += kLanes) {
    const int lanes = int(std::min<std::int64_t>(kLanes, s0 + h - first + 1));
    // Lane i holds shift first + kLanes - 1 - i.
    const std::int64_t last = first + kLanes - 1;
    const double* run = repeated.data() + (((-last) % Wn) + Wn) % Wn;
    double sums[kLanes] = {};
    laneSquaredErrors(a, run, Wn, sums);
    for (int j = 0; j < lanes; ++j)
      errors[size_t(first + j - (s0 - h))] = std::sqrt(sums[kLanes - 1 - j]);
  }
  // Only a shift whose error is below the window length is taken.
  double best = double(Wn);
  for (double e : errors) best = std::min(best, e);
  fit.tie = tie;
  if (!(best < double(Wn)))
    return fit;
  for (size_t i = 0; i < errors.size(); ++i)
    if (errors[i] <= best + tie) {
      fit.shift = int(s0 - h + std::int64_t(i));
      fit.error = errors[i];
      fit.found = true;
      return fit;
    }
  return fit;
}

}  // namespace

int pcrFindBestShift(const RealVector& reference, const RealVector& moving) {
  return bestShiftOf(reference, moving, 1.0).shift;
}

std::int64_t pcrFirstMaximum(const double* values, std::int64_t n) {
  return pcrFirstMaximum(values, n, 1.0);
}

std::int64_t pcrFirstMaximum(const double* values, std::int64_t n, double sign) {
  if (n <= 0)
    return 0;
  double largest = sign * values[0], magnitude = 0.0;
  for (std::int64_t k = 0; k < n; ++k) {
    largest = std::max(largest, sign * values[k]);
    magnitude = std::max(magnitude, std::fabs(values[k]));
  }
  for (std::int64_t k = 0; k < n; ++k)
    if (sign * values[k] >= largest - kPcrTie * magnitude)
      return k;
  return 0;
}

namespace {

// The delay of the causal model and its sign.
struct CausalAlignment {
  double delay = 0.0;
  double sign = 1.0;
};

// The delay search with the rectangular pulse of the plain rise time given
// (shared by the elements of one calculation) or made here. A negated response is as causal as
// the response (an ideal 1:-1 transformer), and the model of |H| with its minimum phase is
// never negative: the search aligns the minimum-phase response with the response and with its
// negation, and the model takes the sign that fits. The negation is taken only where it fits
// better beyond a tie, so an element the positive model fits keeps its alignment; both are
// searched from the first maximum of the response as it is aligned, the negation's main lobe
// being the response's first minimum.
CausalAlignment causalDelay(const RealVector& grid, const ComplexVector& H,
                            const RealVector& phi_min, const ComplexVector* min_phase, double rate,
                            double rise, const ComplexVector* pulse, RealFftWorkspace* fft) {
  const size_t F = grid.size();
  const std::uint64_t M = 2 * F - 1;
  const double dt = pcrTimeStep(grid);
  const double sigma = 1.0 / (2.0 * kPi * 1.5 * rate);
  ComplexVector own_pulse;
  if (pulse == nullptr) {
    pcrRectangularPulseSpectrum(dt, rate, M, rise, own_pulse);
    pulse = &own_pulse;
  }
  RealVector W(F);
  for (size_t k = 0; k < F; ++k)
    W[k] = std::exp(-2.0 * kPi * kPi * grid[k] * grid[k] * sigma * sigma);
  // Only the non-redundant half enters the inverse transforms.
  RealVector y_in, y_min;
  inverseOf(
      M, [&](std::uint64_t k) { return H[k] * W[k] * (*pulse)[k]; }, y_in, fft);
  inverseOf(
      M,
      [&](std::uint64_t k) {
        const Complex rotation = min_phase != nullptr ? (*min_phase)[k] : phasor(-phi_min[k]);
        return std::abs(H[k] * W[k]) * rotation * (*pulse)[k];
      },
      y_min, fft);
  for (size_t i = 0; i < M; ++i) {
    y_in[i] /= 2.0;
    y_min[i] /= 2.0;
  }
  const ShiftFit positive = bestShiftOf(y_min, y_in, 1.0);
  const ShiftFit negative = bestShiftOf(y_min, y_in, -1.0);
  const bool negated =
      negative.found && (!positive.found || negative.error < positive.error - positive.tie);
  CausalAlignment alignment;
  alignment.delay = -double(negated ? negative.shift : positive.shift) * dt;
  alignment.sign = negated ? -1.0 : 1.0;
  return alignment;
}

void causalModel(const RealVector& f_in, const ComplexVector& H_in, double rate, double rise,
                 ComplexVector& model, RealVector& grid, double& delay_samples,
                 const ComplexVector* pulse, RealFftWorkspace* fft, double* model_sign) {
  const RealVector& freq_local = f_in;
  PCR_HARD_ASSERT(freq_local.size() > 2);
  PCR_HARD_ASSERT(freq_local[0] != freq_local[1]);
  const double df = freq_local[1] - freq_local[0];
  RealVector f_extended;
  ComplexVector H_extended;
  if (freq_local[0] != 0.0) {
    emitMessageOutput(MessageLevel::Info,
                      QCoreApplication::translate("Core::PcrImpl", "Extrapolating to dc ..."));
    RealVector freq_local_temp;
    pcrDcExtrapolation(freq_local, H_in, freq_local_temp, H_extended);
    PCR_HARD_ASSERT(freq_local_temp.size() > 2);
    PCR_HARD_ASSERT(freq_local_temp[0] != freq_local_temp[1]);
    f_extended = std::move(freq_local_temp);
  }
  const RealVector& f = freq_local[0] != 0.0 ? f_extended : freq_local;
  const ComplexVector& H = freq_local[0] != 0.0 ? H_extended : H_in;
  const std::int64_t N_New = pcrGridLastIndex(f.back(), df);
  const std::int64_t N_New_start = std::int64_t(std::ceil(f[0] / df));
  PCR_HARD_ASSERT(N_New_start != N_New);
  RealVector new_freq(size_t(std::max<std::int64_t>(N_New, 0) + 1));
  for (size_t k = 0; k < new_freq.size(); ++k) new_freq[k] = double(k) * df;
  PCR_HARD_ASSERT(new_freq.size() > 2);
  PCR_HARD_ASSERT(new_freq[0] != new_freq[1]);
  ComplexVector resampled(new_freq.size());
  pcrInterpolateResponse(f, H, new_freq, resampled);
  ComplexVector().swap(H_extended);
  // An element that is zero (but for rounding) is modelled as a small constant.
  pcrReplaceNegligible(resampled);

  const size_t F = new_freq.size();
  const std::uint64_t M = 2 * F - 1;
  const double dt = pcrTimeStep(new_freq);

  // Minimum phase through the real cepstrum, of the magnitude floored at kPcrLogFloor.
  RealVector L(F);
  for (size_t k = 0; k < F; ++k) L[k] = std::log(std::max(std::abs(resampled[k]), kPcrLogFloor));
  RealVector phi_min(F);
  if (fft != nullptr && fft->size() == M) {
    // The cepstrum stays in the workspace: its negative quefrencies change sign in place and
    // the forward transform's first F values are those of the completed spectrum.
    Complex* spectrum = fft->spectrum();
    for (size_t k = 0; k < F; ++k) spectrum[k] = Complex(L[k], 0.0);
    fft->backward();
    double* c = fft->samples();
    for (size_t k = F; k < M; ++k) c[k] = -c[k];
    fft->forward();
    for (size_t k = 0; k < F; ++k) phi_min[k] = -spectrum[k].imag();
  } else {
    RealVector c;
    inverseOf(
        M, [&](std::uint64_t k) { return Complex(L[k], 0.0); }, c, nullptr);
    ComplexVector folded(M);
    for (size_t k = 0; k < M; ++k) folded[k] = k < F ? c[k] : -c[k];
    ComplexVector Q;
    int status = 0;
    pcrFftWrapper(M, folded, Q, -1.0, status);
    for (size_t k = 0; k < F; ++k) phi_min[k] = -Q[k].imag();
  }

  // e^(-j*phi_min), read by the delay search and the model.
  ComplexVector min_phase(F);
  for (size_t k = 0; k < F; ++k) min_phase[k] = phasor(-phi_min[k]);
  const CausalAlignment alignment =
      causalDelay(new_freq, resampled, phi_min, &min_phase, rate, rise, pulse, fft);
  const double samples = std::round(alignment.delay / dt);
  const double tau = samples * dt;
  model.resize(F);
  for (size_t k = 0; k < F; ++k)
    model[k] = std::exp(L[k]) * min_phase[k] * phasor(-2.0 * kPi * new_freq[k] * tau);
  if (alignment.sign < 0.0)
    for (Complex& v : model) v = -v;
  grid = std::move(new_freq);
  delay_samples = samples;
  if (model_sign != nullptr)
    *model_sign = alignment.sign;
}

}  // namespace

bool pcrNegligibleElement(const ComplexVector& H) {
  return std::all_of(H.begin(), H.end(),
                     [](const Complex& v) { return std::norm(v) < kPcrLogFloor * kPcrLogFloor; });
}

bool pcrReplaceNegligible(ComplexVector& H) {
  if (!pcrNegligibleElement(H))
    return false;
  std::fill(H.begin(), H.end(), Complex(kPcrZeroElement, 0.0));
  return true;
}

void pcrGetCausalDelay(const RealVector& grid, const ComplexVector& H, const RealVector& phi_min,
                       double rate, double rise, double& delay) {
  delay = causalDelay(grid, H, phi_min, nullptr, rate, rise, nullptr, nullptr).delay;
}

void pcrGetCausalModel(const RealVector& f, const ComplexVector& H, double rate, double rise,
                       ComplexVector& model, RealVector& grid, double& delay_samples) {
  causalModel(f, H, rate, rise, model, grid, delay_samples, nullptr, nullptr, nullptr);
}

void pcrGetCausalModelWithPulse(const RealVector& f, const ComplexVector& H, double rate,
                                double rise, const ComplexVector& delay_pulse, ComplexVector& model,
                                RealVector& grid, double& delay_samples) {
  causalModel(f, H, rate, rise, model, grid, delay_samples, &delay_pulse, nullptr, nullptr);
}

void pcrGetCausalModelWithPulse(const RealVector& f, const ComplexVector& H, double rate,
                                double rise, const ComplexVector& delay_pulse, ComplexVector& model,
                                RealVector& grid, double& delay_samples, RealFftWorkspace& fft,
                                double* model_sign) {
  causalModel(f, H, rate, rise, model, grid, delay_samples, &delay_pulse, &fft, model_sign);
}

void pcrCreateCausalComponent(int row, int col, std::uint64_t F, const RealVector& f,
                              const PelzoParameterMatrix& matrix, int N, double rate, double rise,
                              RealVector& grid, RealVector& delays, RealVector& re,
                              RealVector& im) {
  const std::uint64_t n = std::uint64_t(N);
  ComplexVector H(F);
  for (std::uint64_t k = 0; k < F; ++k)
    H[k] = matrix.getComplex(std::uint64_t(col) + n * (std::uint64_t(row) + n * k));
  pcrReplaceNegligible(H);
  ComplexVector model;
  double delay = 0.0;
  pcrGetCausalModel(f, H, rate, rise, model, grid, delay);
  PCR_HARD_ASSERT(model.size() >= F);
  const std::uint64_t e = std::uint64_t(col) + std::uint64_t(row) * n;
  for (std::uint64_t k = 0; k < F; ++k) {
    re[e + k * n * n] = model[k].real();
    im[e + k * n * n] = model[k].imag();
  }
  delays[e] = delay;
}

void pcrCreateCausalMatrix(const RealVector& freq, const PelzoParameterMatrix& matrix,
                           int num_ports, double rate, double rise, RealVector& grid,
                           PelzoParameterMatrix& out, RealVector& delays) {
  const size_t N = freq.size();
  PCR_HARD_ASSERT(N >= 2);
  PCR_HARD_ASSERT(freq[0] != freq[1]);
  const std::uint64_t n = std::uint64_t(num_ports);
  const std::uint64_t F = freq.size();
  RealVector re(F * n * n, 0.0), im(F * n * n, 0.0);
  PCR_HARD_ASSERT(delays.size() >= n * n);
  RealVector first_grid;
  pcrParallelLoop(
      std::int64_t(n * n),
      [&](std::int64_t e) {
        RealVector local_grid;
        pcrCreateCausalComponent(int(std::uint64_t(e) / n), int(std::uint64_t(e) % n), F, freq,
                                 matrix, num_ports, rate, rise, local_grid, delays, re, im);
        if (e == 0)  // every element has the same grid
          first_grid = std::move(local_grid);
      },
      pcrWorthParallel(double(n * n) * double(F) * 200));
  grid = std::move(first_grid);
  out.setFreq(grid, FrequencyHz);
  out.setNumPorts(num_ports);
  out.setReIm(std::move(re), std::move(im));
}

}  // namespace PcrImpl
}  // namespace Core
