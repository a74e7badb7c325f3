// The difference-equation filter and the amplitude distributions of the COM steps.

#include "core/cat/cat_com_algo.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

using namespace Core;
using namespace Core::CatComAlgo;

namespace {

// The difference equation written plainly, each sum in coefficient order.
Reals plainFilter(const Reals& b, const Reals& a, const Reals& x) {
  Reals y(x.size(), 0.0);
  for (size_t n = 0; n < x.size(); ++n) {
    // Samples before the start count as zero: `k <= n` stops both sums at x[0] and y[0], and it
    // also keeps the unsigned n - k from wrapping.
    double acc = 0.0;
    for (size_t k = 0; k < b.size() && k <= n; ++k) acc += b[k] * x[n - k];
    // The feedback sum starts at k = 1 and a[0] is never divided out, so this reference holds only
    // for a[0] = 1, which the calls here pass.
    for (size_t k = 1; k < a.size() && k <= n; ++k) acc -= a[k] * y[n - k];
    y[n] = acc;
  }
  return y;
}

// Full-length convolution summed in the order of y. Neither input may be empty, since the length
// is x.size() + y.size() - 1 in unsigned arithmetic.
Reals plainConvolve(const Reals& x, const Reals& y) {
  Reals out(x.size() + y.size() - 1, 0.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double acc = 0.0;
    for (size_t k = 0; k < y.size(); ++k)
      if (i >= k && i - k < x.size())
        acc += x[i - k] * y[k];
    out[i] = acc;
  }
  return out;
}

// Advances the caller's generator, so the order of calls decides the data of each vector. A
// zero_fraction of 0.0 forces no zeros, because pick never falls below 0.
Reals randomReals(std::mt19937& random, size_t n, double zero_fraction) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_real_distribution<double> pick(0.0, 1.0);
  Reals v(n);
  for (double& x : v) x = pick(random) < zero_fraction ? 0.0 : value(random);
  return v;
}

double sum(const Reals& v) {
  return std::accumulate(v.begin(), v.end(), 0.0);
}

}  // namespace

TEST(CatComFilterTest, Cases) {
  struct Case {
    const char* name;
    Reals b, a, x, y;
  };
  // The halves row departs from the plain equation: its third output is 6, where 3 + 2 + 0.5 * 1
  // would give 5.5. In the general row the feedback terms show: y[3] = 0.5 * 0.25 - 0.25 * 1 - 0.1
  // * 1 = -0.225.
  const Case cases[] = {
      {"running sum", {1, 1, 1, 1}, {1}, {1, 2, 3, 4, 5}, {1, 3, 6, 10, 14}},
      {"halves count as ones", {1, 1, 0.5, 0.5}, {1}, {1, 2, 3, 4, 5}, {1, 3, 6, 10, 14}},
      {"equaliser M = 3",
       {0.2, 0, 0, 0.7, 0, 0, 0.1},
       {1},
       {1, 0, 0, 0, 0, 0, 0, 0, 0},
       {0.2, 0, 0, 0.7, 0, 0, 0.1, 0, 0}},
      {"decay", {1, 0, 0}, {1, -0.5, 0}, {1, 0, 0, 0, 0}, {1, 0.5, 0.25, 0.125, 0.0625}},
      {"input shorter than taps", {1, 1, 1, 1, 1, 1}, {1}, {2, 3}, {2, 5}},
      {"three taps short", {1, 2, 3}, {1}, {1, 1}, {1, 3}},
      {"general", {1, 0.5}, {1, -0.5, 0.25, 0.1}, {1, 0, 0, 0}, {1, 1, 0.25, -0.225}},
  };
  for (const Case& c : cases) {
    const Reals y = com_filter(c.b, c.a, c.x);
    // The output is as long as the input even with more taps than samples, as {2, 3} through six
    // ones gives {2, 5}. A wrong size must end the test here, because the loop indexes c.y by it.
    ASSERT_EQ(y.size(), c.y.size()) << c.name;
    for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.y[i], 1e-15) << c.name << " " << i;
  }
  // Each output is the sum of the last four inputs: index 4 takes 0 + 0 + 0 + 2 = 2.
  EXPECT_EQ(pulseResponse({1, 0, 0, 0, 2, 0}, 4), (Reals{1, 1, 1, 1, 2, 2}));
}

// The vectors are compared exactly, without a tolerance, so a change to the order in which
// com_filter adds its terms can fail this test even when the result is just as accurate.
TEST(CatComFilterTest, FastPathsEqualTheDifferenceEquation) {
  std::mt19937 random(7);
  const Reals x = randomReals(random, 500, 0.0);
  const Reals ones(32, 1.0);
  // Only three of the 65 taps are nonzero, 32 samples apart.
  Reals equaliser(65, 0.0);
  equaliser[0] = -0.12;
  equaliser[32] = 0.7;
  equaliser[64] = -0.18;
  const Reals biquad_b = {0.3, -0.1, 0.05};
  const Reals biquad_a = {1.0, -1.2, 0.4};
  EXPECT_EQ(com_filter(ones, {1.0}, x), plainFilter(ones, {1.0}, x));
  EXPECT_EQ(com_filter(equaliser, {1.0}, x), plainFilter(equaliser, {1.0}, x));
  EXPECT_EQ(com_filter(biquad_b, biquad_a, x), plainFilter(biquad_b, biquad_a, x));
  const Reals dense = randomReals(random, 9, 0.0);
  EXPECT_EQ(com_filter(dense, {1.0}, x), plainFilter(dense, {1.0}, x));
}

TEST(CatComDistributionTest, Histograms) {
  // Two values on one grid point add their weights; the grid runs from the least value.
  const CatComAmplitudeDistribution d = makeDistribution(0.1, {-0.2, 0.2, 0.21, 0.0}, {1, 1, 1, 1});
  // first_bin counts in bins, not volts: -0.2 / 0.1 = -2. The grid then runs to bin 2, so index 2
  // is 0 V and index 4 collects both 0.2 and 0.21, two of the four equal weights.
  EXPECT_DOUBLE_EQ(d.first_bin, -2.0);
  ASSERT_EQ(d.probabilities.size(), 5u);
  EXPECT_DOUBLE_EQ(d.probabilities[0], 0.25);
  EXPECT_DOUBLE_EQ(d.probabilities[2], 0.25);
  EXPECT_DOUBLE_EQ(d.probabilities[4], 0.5);
  EXPECT_EQ(d.amplitudes.size(), 5u);

  // A sigma of zero must give one certain bin instead of a division by zero.
  const CatComAmplitudeDistribution certain = gaussianDistribution(0.0, 6.0, 1e-5);
  EXPECT_EQ(certain.probabilities, (Reals{1.0}));
  EXPECT_EQ(certain.amplitudes, (Reals{0.0}));

  // One sample at L = 2 is +-h with one half each; at L = 4 four levels of a quarter.
  const CatComAmplitudeDistribution two = samplesDistribution({0.01}, 2, 1e-3);
  EXPECT_DOUBLE_EQ(two.first_bin, -10.0);
  EXPECT_DOUBLE_EQ(two.probabilities.front(), 0.5);
  EXPECT_DOUBLE_EQ(two.probabilities.back(), 0.5);
  EXPECT_DOUBLE_EQ(sum(two.probabilities), 1.0);
  const CatComAmplitudeDistribution four = samplesDistribution({0.03}, 4, 1e-3);
  // 0.03 V is 30 bins, so the grid from -30 to 30 has 61 points, and the levels -30, -10, 10 and
  // 30 sit at the indices 0, 20, 40 and 60.
  ASSERT_EQ(four.probabilities.size(), 61u);
  for (size_t i : {0, 20, 40, 60}) EXPECT_DOUBLE_EQ(four.probabilities[i], 0.25) << i;
  EXPECT_DOUBLE_EQ(sum(four.probabilities), 1.0);

  // The same as convolving one sample's distribution after the other.
  const Reals h = {0.004, -0.0021, 0.0007, 0.00002, -0.0013};
  // Certainty at 0 V is the neutral start of the chain. Of the samples only 0.00002 is below the
  // bin of 1e-4 and is skipped.
  CatComAmplitudeDistribution step = makeDistribution(1e-4, {0.0}, {1.0});
  for (double v : h)
    if (std::abs(v) > 1e-4)
      step = convolveDistributions(step,
                                   makeDistribution(1e-4, {-std::abs(v), std::abs(v)}, {0.5, 0.5}));
  const CatComAmplitudeDistribution direct = samplesDistribution(h, 2, 1e-4);
  EXPECT_EQ(direct.probabilities, step.probabilities);
  EXPECT_EQ(direct.amplitudes, step.amplitudes);
  EXPECT_EQ(direct.first_bin, step.first_bin);

  // Samples no larger than one bin all stay and become 0: certainty at 0 V.
  const CatComAmplitudeDistribution small = samplesDistribution({1e-4, -5e-4}, 2, 1e-3);
  EXPECT_EQ(small.probabilities, (Reals{1.0}));
}

TEST(CatComDistributionTest, GaussiansAndConvolutions) {
  const double sigma = 2e-3;
  const double bin = 1e-5;
  const CatComAmplitudeDistribution g = gaussianDistribution(sigma, 6.0, bin);
  // The mean is not subtracted, so this is the variance only for distributions centred on 0 V.
  // Amplitudes are rebuilt from first_bin and bin_size, which checks those two fields as well.
  auto variance = [](const CatComAmplitudeDistribution& d) {
    double v = 0.0;
    for (size_t i = 0; i < d.probabilities.size(); ++i) {
      const double amplitude = (d.first_bin + double(i)) * d.bin_size;
      v += d.probabilities[i] * amplitude * amplitude;
    }
    return v;
  };
  EXPECT_NEAR(sum(g.probabilities), 1.0, 1e-12);
  EXPECT_NEAR(variance(g), sigma * sigma, 1e-3 * sigma * sigma);
  const CatComAmplitudeDistribution gg = convolveDistributions(g, g);
  // Variances of independent noises add: 4e-6 + 4e-6 = 8e-6 V^2.
  EXPECT_NEAR(variance(gg), 2 * sigma * sigma, 2e-3 * sigma * sigma);
  EXPECT_EQ(gg.amplitudes.size(), gg.probabilities.size());

  // Certainty at 0 V changes nothing, bit for bit.
  const CatComAmplitudeDistribution certain = makeDistribution(bin, {0.0}, {1.0});
  const CatComAmplitudeDistribution same = convolveDistributions(certain, g);
  EXPECT_EQ(same.probabilities, g.probabilities);
  EXPECT_EQ(same.first_bin, g.first_bin);

  // The halves of a +-0.1 V signal under that noise lie on either side of 0 V.
  CatComAmplitudeDistribution signal = convolveDistributions(samplesDistribution({0.1}, 2, bin), g);
  // The tail has to be filled in before the split, which looks for the eye opening in it.
  signal.tail = tailCurve(signal.probabilities);
  const auto halves = splitBathtub(signal);
  // back() and front() below are undefined on empty vectors, so these checks must stop the test.
  ASSERT_FALSE(halves.first.amplitudes.empty());
  ASSERT_FALSE(halves.second.amplitudes.empty());
  EXPECT_LT(halves.first.amplitudes.back(), 0.0);
  EXPECT_GT(halves.second.amplitudes.front(), 0.0);
  EXPECT_EQ(halves.first.probabilities.size(), halves.first.amplitudes.size());
  EXPECT_EQ(halves.first.tail.size(), halves.first.amplitudes.size());

  // A closed eye: no tail value below 1e-4, two empty halves.
  CatComAmplitudeDistribution closed = gaussianDistribution(sigma, 6.0, bin);
  // Only the tail is replaced; the probabilities stay a normal Gaussian, so the empty halves come
  // from the tail alone.
  closed.tail = Reals(closed.probabilities.size(), 0.25);
  const auto none = splitBathtub(closed);
  EXPECT_TRUE(none.first.amplitudes.empty() && none.second.amplitudes.empty());
}

TEST(CatComDistributionTest, ZeroSkippingConvolutionIsThePlainSum) {
  std::mt19937 random(11);
  for (int round = 0; round < 5; ++round) {
    // About nine in ten values are zero and the length grows from 300 to 304. Leaving out zero
    // products does not change a sum, so exact equality holds as long as the other terms are added
    // in the same order.
    const Reals x = randomReals(random, 300 + size_t(round), 0.9);
    const Reals y = randomReals(random, 200, 0.9);
    EXPECT_EQ(convolve(x, y), plainConvolve(x, y));
  }
}

TEST(CatComDistributionTest, SmallFunctions) {
  // sqrt(2) * erfcInv(2p) is the number of sigmas a Gaussian exceeds with probability p, here p =
  // 1e-5.
  EXPECT_NEAR(erfcInv(2e-5) * std::sqrt(2.0), 4.26489, 4.26489e-6);
  EXPECT_EQ(erfcInv(0.0), INFINITY);
  EXPECT_EQ(erfcInv(2.0), -INFINITY);
  EXPECT_NEAR(erfcInv(1.0), 0.0, 1e-7);
  EXPECT_DOUBLE_EQ(rss({3, 4}), 5.0);
  EXPECT_EQ(rss({}), 0.0);
  EXPECT_EQ(firstIndexAbove({0.1, 0.2, 0.3}, 0.15), 1);
  // 0 also stands for "no value above the limit", so a caller can't tell it from a hit on the
  // first element.
  EXPECT_EQ(firstIndexAbove({0.1, 0.2, 0.3}, 0.5), 0);
  EXPECT_EQ(filteredMean(Reals(50, 3.25)), 3.25);
  EXPECT_DOUBLE_EQ(median({3, 1, 2}), 2.0);
  EXPECT_DOUBLE_EQ(median({4, 1, 2, 3}), 2.5);
  // The divisor is n - 1: (1 + 0 + 1) / 2 = 1, while dividing by n would give about 0.816.
  EXPECT_DOUBLE_EQ(standardDeviation({1, 2, 3}), 1.0);
  // Too many bins are refused before they are allocated.
  EXPECT_THROW(gaussianDistribution(1.0, 6.0, 1e-9), ERuntimeError);
  // From -1 to 1 in steps of 1e-9 would take about 2e9 bins.
  EXPECT_THROW(makeDistribution(1e-9, {-1.0, 1.0}, {1, 1}), ERuntimeError);
}
