/*
 * Rates a parameter matrix for causality, passivity and reciprocity; the results are fractions,
 * with no factor of 100 applied. For causality, throughComponentsFraction takes the transmission
 * of each port pair to the time domain, convolves it with a bit pulse if asked to, and averages
 * the share of energy found before the pair's delay. Passivity and reciprocity share
 * weightedFraction, which subtracts a weighted excess for points above a threshold, so 1 means
 * that no point violates it. The functions that take a matrix pointer handle null first and do the
 * rest in a try block whose handler is given NaN.
 */
#include "libraries/sparameters/quality_percentages.h"

#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/passivity.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/sparameters/single_ended_reim_p.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Below this many samples the direct convolution sum is cheaper than FFTs.
constexpr int kDirectConvolutionLimit = 256;

// Index of the last time point not after the delay; 0 when there is none.
int splitIndex(const double* times, int count, double delay) {
  // The times must be in ascending order. For times 0, 1, 2, 3 a delay of 1.5 gives index 1, and a
  // delay of exactly 2 gives index 2, because upper_bound goes past equal values.
  const double* end = std::upper_bound(times, times + count, delay);
  const int after = static_cast<int>(end - times);
  return after > 0 ? after - 1 : 0;
}

// Trapezoidal pulse of rise time a and unit interval u at time t.
double pulse(double t, double a, double u) {
  // With a = 2 and u = 10 the pulse reaches 1 at t = 2, holds it until 10 and is back at 0 from 12
  // on; t = 11 gives 0.5. For a = 0 and t >= 0 neither ramp is entered, so nothing is divided by
  // zero.
  if (t < a)
    return t / a;
  if (t < u)
    return 1.0;
  if (t < u + a)
    return 1.0 - (t - u) / a;
  return 0.0;
}

// y_j = sum_{i <= j} p_i h_{j-i} for j < count (no time-step factor).
void convolve(int count, const std::vector<double>& p, const std::vector<double>& h,
              std::vector<double>& y) {
  // y is cleared before p and h are read, so it must be a separate vector.
  y.assign(count, 0.0);
  if (count <= kDirectConvolutionLimit) {
    for (int j = 0; j < count; ++j) {
      double sum = 0.0;
      for (int i = 0; i <= j; ++i) sum += p[i] * h[j - i];
      y[j] = sum;
    }
    return;
  }
  // Zero padding to at least twice the length keeps the circular convolution of the FFT from
  // wrapping late products onto early samples. 300 samples need 600 and get 1024, the next power
  // of two.
  std::uint64_t length = 1;
  while (length < 2 * std::uint64_t(count)) length <<= 1;
  std::vector<double> a(length, 0.0), b(length, 0.0), out(length);
  std::copy(p.begin(), p.begin() + count, a.begin());
  std::copy(h.begin(), h.begin() + count, b.begin());
  std::vector<pelzo_complex> fa(length / 2 + 1), fb(length / 2 + 1);
  int err = 0;
  if (!pelzoUseMklFft(a.data(), fa.data(), length, &err) ||
      !pelzoUseMklFft(b.data(), fb.data(), length, &err))
    PELZO_THROW_RUNTIME_ERROR("Cannot calculate pulse response.");
  for (size_t k = 0; k < fa.size(); ++k) fa[k] *= fb[k];
  if (!pelzoUseMklIfft(fa.data(), out.data(), length))
    PELZO_THROW_RUNTIME_ERROR("Cannot calculate pulse response.");
  std::copy(out.begin(), out.begin() + count, y.begin());
}

// Mean energy fraction of the through components; `shape` may replace each
// real response before it is rated.
template <typename Shape>
double throughComponentsFraction(const PelzoParameterMatrix& matrix, const double* times, int count,
                                 const double* delays, int pair_order, pelzo_int32* error_code,
                                 Shape shape) {
  const std::vector<double> f = matrix.getFreqValues(0);
  const pelzo_uint64 points = f.size();
  const int components = matrix.getNumPorts() / 2;
  PELZO_HARD_ASSERT((count <= 0 || times != nullptr) && (components <= 0 || delays != nullptr));
  std::vector<double> re(points), im(points), response(std::max(count, 0));
  std::vector<pelzo_complex> spectrum(points), signal(std::max(count, 0));
  double sum = 0.0;
  for (int i = 0; i < components; ++i) {
    // pair_order selects how the ports are paired. With 4 ports, a nonzero value rates elements
    // (1, 0) and (3, 2), and zero rates (2, 0) and (3, 1), counted from 0.
    const pelzo_uint64 row = pair_order != 0 ? 2 * i + 1 : i + components;
    const pelzo_uint64 col = pair_order != 0 ? 2 * i : i;
    if (!pelzoParameterMatrixGetComponentValues(&matrix, row, col, re.data(), im.data()))
      return kNaN;
    for (pelzo_uint64 k = 0; k < points; ++k) spectrum[k] = pelzo_complex(re[k], im[k]);
    *error_code = 0;
    inverseDftAtPoints(f.data(), spectrum.data(), points, times, signal.data(), count, 1);
    for (int k = 0; k < count; ++k) response[k] = signal[k].real();
    shape(response);
    sum += pelzoCalculateCausalityPercent(times, count, response.data(),
                                          splitIndex(times, count, delays[i]), error_code);
  }
  // A matrix with fewer than 2 ports has no such component, and 0.0 / 0 gives NaN.
  return sum / components;
}

// (F - W)/F with W the weighted excess of `measure` (one value per point of
// the single-ended real/imaginary matrix).
template <typename Measure>
double weightedFraction(const PelzoParameterMatrix& matrix, double threshold, double scale,
                        Measure measure) {
  // The reference returned by singleEndedReIm may point to storage, so storage has to live as long
  // as copy is used.
  PelzoParameterMatrix storage;
  const PelzoParameterMatrix& copy = singleEndedReIm(matrix, storage);
  const int n = std::max(copy.getNumPorts(), 0);
  const size_t nn = size_t(n) * n;
  const pelzo_uint64 points = copy.getNumFreqs();
  PELZO_HARD_ASSERT(copy.getFirstValues().size() >= nn * points &&
                    copy.getSecondValues().size() >= nn * points);
  std::vector<pelzo_complex> values(nn), work(nn);
  double penalty = 0.0;
  for (pelzo_uint64 p = 0; p < points; ++p) {
    const double* re = copy.getFirstValues().data() + nn * p;
    const double* im = copy.getSecondValues().data() + nn * p;
    for (size_t i = 0; i < nn; ++i) values[i] = pelzo_complex(re[i], im[i]);
    const double s = measure(n, values, work);
    // A NaN measure is no passing point: it makes the whole figure NaN.
    if (isPassivityViolation(s, threshold))
      penalty += (s - threshold) / scale;
  }
  // With 100 points, threshold 1 and scale 0.1, two violating points at 1.05 and 1.2 add 0.5 and 2
  // to the penalty and give 0.975. The result is not clamped, so large excesses can make it
  // negative; without points it is NaN.
  const double total = static_cast<double>(points);
  return (total - penalty) / total;
}

}  // namespace

// For 3, 4, 5 the result is 0, 7, 5. The first entry is cleared last because the second one still
// needs it.
void prefixSumFirstTwo(int count, const double* source, double* destination) {
  if (count < 1)
    return;
  std::copy(source, source + count, destination);
  if (count > 1)
    destination[1] += destination[0];
  destination[0] = 0.0;
}

double pelzoCalculateCausalityPercent(const double* times, int count, const double* values,
                                      int split, pelzo_int32* error_code) {
  const char* function = "pelzoCalculateCausalityPercent";
  try {
    PELZO_HARD_ASSERT(count <= 0 || (times != nullptr && values != nullptr));
    std::vector<double> energy(std::max(count, 0));
    for (int k = 0; k < count; ++k) energy[k] = values[k] * values[k];
    const double total = integrateTrapezoidUniform(times, energy.data(), count, error_code);
    // split serves as a sample count here: 3 integrates samples 0 to 2. The minimum keeps the
    // integral within the arrays.
    const double before =
        integrateTrapezoidUniform(times, energy.data(), std::min(split, count), error_code);
    return before / total;
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, kNaN)
}

double pelzoCalculateTotalCausalityPercent(const PelzoParameterMatrix* matrix, const double* times,
                                           int count, const double* delays, int pair_order,
                                           pelzo_int32* error_code) {
  const char* function = "pelzoCalculateTotalCausalityPercent";
  if (matrix == nullptr) {
    if (error_code != nullptr)
      *error_code = -1;
    pelzoArgumentFailure("Cannot calculate total causality percent: No matrix given.", function,
                         kPelzoAlgoSource, __LINE__);
    return kNaN;
  }
  try {
    PELZO_HARD_ASSERT(error_code != nullptr);
    return throughComponentsFraction(*matrix, times, count, delays, pair_order, error_code,
                                     [](std::vector<double>&) {});
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, kNaN)
}

double pelzoCalculateTotalPulseCausalityPercent(const PelzoParameterMatrix* matrix,
                                                const double* times, int count,
                                                const double* delays, double rise_time,
                                                double bit_rate, int pair_order,
                                                pelzo_int32* error_code) {
  const char* function = "pelzoCalculateTotalPulseCausalityPercent";
  if (matrix == nullptr) {
    if (error_code != nullptr)
      *error_code = -1;
    pelzoArgumentFailure(
        "Cannot calculate causality percent (based on pulse response): No matrix given.", function,
        kPelzoAlgoSource, __LINE__);
    return kNaN;
  }
  try {
    PELZO_HARD_ASSERT(error_code != nullptr);
    const double unit_interval = 1.0 / bit_rate;
    // The pulse is sampled once, on the time grid of the responses, and reused for all components.
    // bit_rate must be in the inverse of the unit of times, as its reciprocal is compared with
    // them.
    std::vector<double> p(std::max(count, 0));
    for (int j = 0; j < count; ++j) p[j] = pulse(times[j], rise_time, unit_interval);
    std::vector<double> y;
    return throughComponentsFraction(*matrix, times, count, delays, pair_order, error_code,
                                     [&](std::vector<double>& h) {
                                       // convolve leaves out the time-step factor, which cancels
                                       // in the ratio of energies. The swap returns the result
                                       // through h and keeps the old buffer for the next
                                       // component.
                                       convolve(count, p, h, y);
                                       h.swap(y);
                                     });
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, kNaN)
}

double pelzoCalculatePassivityPercent(const PelzoParameterMatrix* matrix, double threshold,
                                      pelzo_int32* error_code, double scale) {
  const char* function = "pelzoCalculatePassivityPercent";
  if (matrix == nullptr) {
    if (error_code != nullptr)
      *error_code = -1;
    pelzoArgumentFailure("Cannot calculate passivity percent: No matrix given.", function,
                         kPelzoAlgoSource, __LINE__);
    return kNaN;
  }
  try {
    // Nothing in this block writes error_code, so unlike in the causality functions it is not
    // asserted to be non-null.
    return weightedFraction(*matrix, threshold, scale,
                            [](int n, const std::vector<pelzo_complex>& s,
                               std::vector<pelzo_complex>&) { return SPMath::norm2(n, s.data()); });
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, kNaN)
}

double pelzoCalculateReciprocityPercent(const PelzoParameterMatrix* matrix, double threshold,
                                        pelzo_int32* error_code, double scale) {
  const char* function = "pelzoCalculateReciprocityPercent";
  if (matrix == nullptr) {
    if (error_code != nullptr)
      *error_code = -1;
    pelzoArgumentFailure("Cannot calculate reciprocity percent: No matrix given.", function,
                         kPelzoAlgoSource, __LINE__);
    return kNaN;
  }
  try {
    return weightedFraction(
        *matrix, threshold, scale,
        [](int n, const std::vector<pelzo_complex>& s, std::vector<pelzo_complex>& r) {
          // Builds the matrix of |s_ij - s_ji|, which is zero for a reciprocal network; 0.50
          // against 0.53 gives 0.03 in both places. It goes into a separate buffer because later
          // elements still read s in both orders.
          for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
              r[size_t(i) * n + j] = std::abs(s[size_t(i) * n + j] - s[size_t(j) * n + i]);
          return SPMath::norm2(n, r.data());
        });
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, kNaN)
}
