/*
 * Builds and combines amplitude distributions held as probabilities on a uniform voltage grid,
 * where first_bin is the signed bin count of the lowest amplitude. Single symbols become small
 * distributions through makeDistribution, and samplesDistribution convolves them one after another
 * into the distribution of their sum. Adding independent variables means adding first bins and
 * convolving probabilities, so operands must share one bin size. Bin counts are checked against
 * the grid limit before the large vectors are allocated. The remaining functions derive tail
 * curves from probabilities, split them at the eye and supply small numerical helpers.
 */
#include "core/cat/cat_com_algo.h"

#include "core/cat/cat_com_algo_p.h"
#include "libraries/support/errors.h"

#include <boost/math/special_functions/erf.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {
namespace CatComAlgo {

namespace {

// Refuses a distribution of more bins than the calculation ever needs before it is allocated.
void checkBins(double bins) {
  // Written as a negated comparison so that a NaN count, for instance from a zero bin size, is
  // refused as well.
  if (!(bins <= double(kMaxGridPoints)))
    PELZO_THROW_RUNTIME_ERROR(
        tr("An amplitude distribution would need %1 bins.").arg(bins, 0, 'g', 6));
}

}  // namespace

CatComAmplitudeDistribution makeDistribution(double bin_size, Reals values, Reals weights) {
  PELZO_HARD_ASSERT(!values.empty() && values.size() == weights.size());
  const double x = bin_size;
  // Snaps every value to a multiple of the bin size first: with bins of 0.1, a value of 0.26
  // becomes 0.3.
  for (double& v : values) v = std::round(v / x) * x;
  const double a = *std::min_element(values.begin(), values.end());
  const double b = *std::max_element(values.begin(), values.end());
  const double steps = a != b ? std::round((b - a) / x) : 0.0;
  checkBins(steps + 1.0);
  const size_t count = size_t(steps) + 1;

  CatComAmplitudeDistribution d;
  d.first_bin = a / x;
  d.bin_size = x;
  d.probabilities.assign(count, 0.0);
  // Searches only the rounded index and its two neighbours, clamped to the grid, which absorbs
  // rounding error in the division. Values that fall into the same bin add their weights.
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    // The nearest grid point lies next to the rounded index; the first of equally near wins.
    const double guess = std::round((v - a) / x);
    const size_t centre = size_t(std::min(std::max(guess, 0.0), double(count - 1)));
    size_t best = centre > 0 ? centre - 1 : centre;
    double best_distance = std::abs(a + double(best) * x - v);
    for (size_t c = best + 1; c <= std::min(centre + 1, count - 1); ++c) {
      const double distance = std::abs(a + double(c) * x - v);
      if (distance < best_distance) {
        best = c;
        best_distance = distance;
      }
    }
    d.probabilities[best] += weights[i];
  }
  double sum = 0.0;
  for (double p : d.probabilities) sum += p;
  // Normalises to a sum of 1, so the weights may be given on any positive scale.
  for (double& p : d.probabilities) p /= sum;
  while (d.probabilities.size() > 1 && d.probabilities.back() == 0.0) d.probabilities.pop_back();

  // The amplitudes span the first bin and its mirror image, which matches the probabilities one to
  // one for values symmetric about 0: a first bin of -2 gives five amplitudes from -2 to 2 bins.
  const double extent = std::abs(d.first_bin);
  d.amplitudes.reserve(size_t(2.0 * extent) + 1);
  for (double o = -extent; o <= extent; o += 1.0) d.amplitudes.push_back(o * x);
  return d;
}

Reals convolve(const Reals& x, const Reals& y) {
  if (x.empty() || y.empty())
    return Reals();
  // Operands of 3 and 4 entries give 6, since the last index is 2 + 3.
  Reals out(x.size() + y.size() - 1, 0.0);
  std::vector<size_t> nonzero_x;
  nonzero_x.reserve(x.size());
  for (size_t j = 0; j < x.size(); ++j)
    if (x[j] != 0.0)
      nonzero_x.push_back(j);
  // Outer loop over k ascending: every out[i] receives its terms in the order of the plain
  // sum. Where most of x is non-zero the inner loop runs over all of it: a zero term adds a
  // zero, which changes no finite sum.
  const bool dense = nonzero_x.size() * 4 > x.size();
  const size_t lx = x.size();
  for (size_t k = 0; k < y.size(); ++k) {
    const double yk = y[k];
    if (yk == 0.0)
      continue;
    // Shifting the target by k makes target[j] the entry out[j + k], so both inner loops need no
    // index arithmetic and stay inside the output.
    double* target = out.data() + k;
    if (dense) {
      const double* source = x.data();
      for (size_t j = 0; j < lx; ++j) target[j] += source[j] * yk;
    } else {
      for (size_t j : nonzero_x) target[j] += x[j] * yk;
    }
  }
  return out;
}

namespace {

// From first_bin * bin_size upwards by repeated addition while not above its negative, and one
// more when that leaves fewer amplitudes than probabilities.
Reals distributionAmplitudes(double first_bin, double bin_size, size_t probabilities) {
  checkBins(2.0 * std::abs(first_bin) + 2.0);
  Reals amplitudes;
  const double s = first_bin * bin_size;
  amplitudes.reserve(size_t(2.0 * std::abs(first_bin)) + 2);
  // Repeated addition gathers rounding error and can step just past -s at the end; the size test
  // below then supplies the lost last point.
  for (double v = s; v <= -s; v += bin_size) amplitudes.push_back(v);
  if (amplitudes.size() < probabilities)
    amplitudes.push_back(-s + bin_size);
  return amplitudes;
}

}  // namespace

CatComAmplitudeDistribution convolveDistributions(CatComAmplitudeDistribution a,
                                                  CatComAmplitudeDistribution b) {
  CatComAmplitudeDistribution d;
  // The lowest sum is the sum of the lowest amplitudes: first bins of -2 and -3 give -5.
  d.first_bin = a.first_bin + b.first_bin;
  d.bin_size = a.bin_size;
  checkBins(2.0 * std::abs(d.first_bin) + 2.0);
  d.probabilities = convolve(a.probabilities, b.probabilities);
  d.amplitudes = distributionAmplitudes(d.first_bin, d.bin_size, d.probabilities.size());
  d.cumulative = std::move(a.cumulative);
  d.tail = std::move(a.tail);
  return d;
}

CatComAmplitudeDistribution samplesDistribution(Reals samples, int levels, double bin_size) {
  PELZO_HARD_ASSERT(levels >= 2);
  const double x = bin_size;
  // Samples no larger than one bin are dropped only if something remains; otherwise the original
  // samples are kept and those below one bin become 0 in the next loop. A zero sample puts all its
  // weight in a single bin at 0 and leaves the convolution unchanged, so dropping small ones
  // mainly saves work.
  if (!samples.empty() && x < *std::max_element(samples.begin(), samples.end())) {
    Reals kept;
    for (double h : samples)
      if (std::abs(h) > x)
        kept.push_back(h);
    if (!kept.empty())
      samples = std::move(kept);
  }
  for (double& h : samples)
    if (std::abs(h) < x)
      h = 0.0;

  Reals u(static_cast<size_t>(levels));
  // Spreads the symbols evenly over [-1, 1]: four levels give -1, -1/3, 1/3 and 1.
  for (int j = 0; j < levels; ++j) u[size_t(j)] = 2.0 * j / (levels - 1) - 1.0;
  const Reals weights(size_t(levels), 1.0 / levels);

  // Repeated convolution; only the last one's amplitudes are kept, so the intermediate ones are
  // not built (they follow from the bin range alone).
  CatComAmplitudeDistribution result = makeDistribution(x, {0.0}, {1.0});
  // The result starts as certainty at 0, the neutral element of convolution, and is returned like
  // that when there are no samples.
  Reals values(static_cast<size_t>(levels));
  bool convolved = false;
  for (double h : samples) {
    // The symbol values are symmetric about 0, so the sign of a sample does not alter its
    // distribution and the magnitude is enough.
    for (int j = 0; j < levels; ++j) values[size_t(j)] = std::abs(h) * u[size_t(j)];
    const CatComAmplitudeDistribution d = makeDistribution(x, values, weights);
    result.first_bin += d.first_bin;
    // Checked in every round, before the convolution allocates, because the range grows with each
    // sample.
    checkBins(2.0 * std::abs(result.first_bin) + 2.0);
    result.probabilities = convolve(result.probabilities, d.probabilities);
    convolved = true;
  }
  if (convolved)
    result.amplitudes =
        distributionAmplitudes(result.first_bin, result.bin_size, result.probabilities.size());
  return result;
}

CatComAmplitudeDistribution gaussianDistribution(double sigma, double extent, double bin_size) {
  const double x = bin_size;
  // With sigma 1 mV, extent 8 and bins of 0.1 mV this is 80 bins to each side, 161 in all.
  const double d_bins = std::round(sigma * extent / x);
  checkBins(2.0 * d_bins + 1.0);
  const long long d = static_cast<long long>(d_bins);
  CatComAmplitudeDistribution g;
  g.first_bin = -double(d);
  g.bin_size = x;
  g.amplitudes.reserve(size_t(2 * d + 1));
  g.probabilities.reserve(size_t(2 * d + 1));
  // The epsilon keeps a sigma of 0 from dividing 0 by 0; the result is then a single bin of
  // probability 1.
  const double denominator = 2.0 * sigma * sigma + kEpsilon;
  for (long long k = -d; k <= d; ++k) {
    const double amplitude = double(k) * x;
    g.amplitudes.push_back(amplitude);
    g.probabilities.push_back(std::exp(-(amplitude * amplitude) / denominator));
  }
  double sum = 0.0;
  for (double p : g.probabilities) sum += p;
  for (double& p : g.probabilities) p /= sum;
  return g;
}

Reals tailCurve(const Reals& probabilities) {
  Reals tail(probabilities.size());
  double sum = 0.0;
  for (size_t i = 0; i < probabilities.size(); ++i) {
    sum += probabilities[i];
    // Falls from about 0.5 towards 0 at the median and climbs back to 0.5: probabilities 0.25,
    // 0.5, 0.25 give 0.25, 0.25, 0.5.
    tail[i] = std::abs(sum - 0.5);
  }
  return tail;
}

std::pair<CatComAmplitudeDistribution, CatComAmplitudeDistribution> splitBathtub(
    const CatComAmplitudeDistribution& distribution) {
  const Reals& tail = distribution.tail;
  size_t first = tail.size();
  size_t last = tail.size();
  // Reads the stored tail, which the caller must have filled. Everything from the first to the
  // last entry below the threshold belongs to neither half, even an entry in between that lies
  // above it.
  for (size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] < 1e-4) {
      if (first == tail.size())
        first = i;
      last = i;
    }
  }
  std::pair<CatComAmplitudeDistribution, CatComAmplitudeDistribution> halves;
  if (first == tail.size())
    return halves;
  auto part = [&distribution](size_t begin, size_t end) {
    CatComAmplitudeDistribution half;
    // Limits the range to the shorter vector, as amplitudes and tail may differ in length.
    end = std::min(end, std::min(distribution.amplitudes.size(), distribution.tail.size()));
    if (begin < end) {
      half.amplitudes.assign(distribution.amplitudes.begin() + long(begin),
                             distribution.amplitudes.begin() + long(end));
      half.tail.assign(distribution.tail.begin() + long(begin),
                       distribution.tail.begin() + long(end));
    }
    // Zero-filled so that all four vectors of a half have the same length.
    half.probabilities.assign(half.amplitudes.size(), 0.0);
    half.cumulative.assign(half.amplitudes.size(), 0.0);
    return half;
  };
  halves.first = part(0, first);
  halves.second = part(last + 1, tail.size());
  return halves;
}

double erfcInv(double x) {
  // Narrowing comes before the range tests, so a tiny positive double such as 1e-50 turns into 0
  // and yields infinity. The ends are answered here because Boost's default policy throws on
  // overflow.
  const float narrowed = static_cast<float>(x);
  if (!(narrowed >= 0.0f && narrowed <= 2.0f))
    return std::numeric_limits<double>::quiet_NaN();
  if (narrowed == 0.0f)
    return std::numeric_limits<double>::infinity();
  if (narrowed == 2.0f)
    return -std::numeric_limits<double>::infinity();
  return static_cast<double>(boost::math::erfc_inv(narrowed));
}

double rss(const Reals& values) {
  double sum = 0.0;
  for (double v : values) sum += v * v;
  return std::sqrt(sum);
}

// A result of 0 can mean either the first entry or no entry at all; callers cannot tell the two
// apart.
int firstIndexAbove(const Reals& values, double level) {
  for (size_t i = 0; i < values.size(); ++i)
    if (level < values[i])
      return int(i);
  return 0;
}

}  // namespace CatComAlgo
}  // namespace Core
