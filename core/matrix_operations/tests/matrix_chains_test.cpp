// De-embedding of cascaded chains and the cascade of a matrix list.

#include "core/matrix_operations/parameter_matrix_ext.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/matrix_operations/tests/matrix_test_support.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::ParameterMatrixOperations;

// A transmitting, mildly reflecting and lossy 2-port; `seed` makes each block
// different (and not symmetric).
PelzoParameterMatrix block(int seed, const std::vector<double>& freqs) {
  return makeMatrix(2, freqs, [seed](int r, int c, double f) {
    // Block `seed` delays by 50 ps times seed + 1, so seed 0 turns the phase by 0.031 rad at 100
    // MHz and seed 7 stands for a delay of 400 ps.
    const double theta = 2 * M_PI * f * (50e-12 * (seed + 1));
    // Row r enters the magnitude so that S12 and S21 differ: seed 7 gives 0.64 and 0.62, and
    // swapped ports in a result would show. Transmission has to stay well away from zero, since
    // taking a block out of a chain divides by it.
    if (r != c)
      return std::polar(0.85 - 0.03 * seed - 0.02 * r, -theta);
    return std::polar(0.1 + 0.04 * seed + 0.05 * r, 0.3 * seed - 2 * theta + r);
  });
}

PelzoParameterMatrix cascade(const std::vector<const PelzoParameterMatrix*>& chain) {
  // The chain holds borrowed pointers, which must stay valid for the call; the product is then
  // copied out by value while `result` still holds it.
  const PelzoParameterMatrixPtr result(
      pelzoCascadeParameterMatrixSequence(chain.data(), static_cast<pelzo_int32>(chain.size())));
  return *result;
}

// Neither sizes nor frequencies are compared here: the loops follow the ports and points of `a`
// and read `b` at the same indices, so `b` needs at least as many of both.
double maxDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  double worst = 0;
  const int n = a.getNumPorts();
  for (size_t p = 0; p < a.getNumFreqs(); ++p)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

TEST(Deembed, RecoversTheDeviceAtEveryPositionOfChainsOfTwoToFourBlocks) {
  const std::vector<double> f = linearFreqs(100e6, 100e6, 100);
  // Seed 7 lies outside the fixtures' seeds 0 to 2, so a result that returned a fixture in place
  // of the device would fail.
  const PelzoParameterMatrix device = block(7, f);
  std::vector<PelzoParameterMatrix> fixtures;
  for (int i = 0; i < 3; ++i) fixtures.push_back(block(i, f));
  for (size_t known_count = 1; known_count <= 3; ++known_count) {
    std::vector<const PelzoParameterMatrix*> known;
    // These pointers stay good because `fixtures` no longer grows once the loops start.
    for (size_t i = 0; i < known_count; ++i) known.push_back(&fixtures[i]);
    // The upper bound is included, as the device may also come last. One, two and three known
    // blocks give 2 + 3 + 4 = 9 chains.
    for (size_t position = 0; position <= known_count; ++position) {
      SCOPED_TRACE(testing::Message() << known_count << " known, device at " << position);
      std::vector<const PelzoParameterMatrix*> chain = known;
      // `position` counts the known blocks ahead of the device: two known blocks and position 1
      // give fixture 0, device, fixture 1. The same number goes to deembed, whose list leaves the
      // device out.
      chain.insert(chain.begin() + position, &device);
      const PelzoParameterMatrix result =
          deembed(known, cascade(chain), static_cast<int>(position));
      ASSERT_EQ(result.getNumFreqs(), f.size());
      EXPECT_EQ(result.getFreqUnit(), 0);
      EXPECT_LT(maxDifference(result, device), 1e-9);
    }
  }
}

// A frequency-independent 4-port (ports 1, 2 left, 3, 4 right), so that
// resampling it is exact.
PelzoParameterMatrix constantFourPort(int seed, const std::vector<double>& freqs) {
  return makeMatrix(4, freqs, [seed](int r, int c, double) {
    if (r == c)
      return Complex(0.1 + 0.02 * seed, 0.05 * r);
    // Ports 1-3 and 2-4 form the through paths. The phase depends on the column, so the two
    // directions differ: seed 1 gives -0.12 rad for S13 and -0.10 rad for S31.
    if (std::abs(r - c) == 2)
      return std::polar(0.8, -0.1 * seed - 0.01 * c);
    return Complex(0.01 * seed, 0.02);
  });
}

TEST(Deembed, ResamplesOntoTheCommonGridAndMakesKnownMatricesSingleEnded) {
  const std::vector<double> total_grid = linearFreqs(2e9, 0.25e9, 41);  // 2 .. 12 GHz
  const PelzoParameterMatrix device = constantFourPort(2, total_grid);
  const PelzoParameterMatrix fixture_on_total_grid = constantFourPort(1, total_grid);
  const PelzoParameterMatrix total = cascade({&fixture_on_total_grid, &device});

  PelzoParameterMatrix fixture = constantFourPort(1, linearFreqs(1e9, 0.1e9, 91));  // 1 .. 10 GHz
  // With the total in hertz and the fixture in gigahertz, the grids overlap only after the units
  // are brought together; the raw numbers 1 to 10 lie far below 2e9.
  fixture.setFreq(linearFreqs(1, 0.1, 91), 3);  // the same points in gigahertz
  fixture.convertPortDefinitionType(PortDefinitionHybrid, orim_test::allPairsMixedModeMappings(4));

  const PelzoParameterMatrix result = deembed({&fixture}, total, 1);
  // The ranges share 2 to 10 GHz, and the coarser step of 0.25 GHz is kept: 8 / 0.25 + 1 = 33
  // points.
  ASSERT_EQ(result.getNumFreqs(), 33u);
  EXPECT_EQ(result.getFreqUnit(), 0);
  EXPECT_DOUBLE_EQ(result.getFreq().front(), 2e9);
  EXPECT_NEAR(result.getFreq().back(), 10e9, 1e-3);
  EXPECT_EQ(result.getPortDefinitionType(), PortDefinitionSingleEnded);
  double worst = 0;
  for (size_t p = 0; p < 33; ++p)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(result.getComplex(r, c, p) - device.getComplex(r, c, 0)));
  EXPECT_LT(worst, 1e-9);
}

TEST(Deembed, RefusesBadPositionsAndMatrices) {
  const std::vector<double> f = linearFreqs(1e9, 1e9, 5);
  const PelzoParameterMatrix a = block(0, f), total = block(1, f);
  // The expected text quotes the asserted condition itself, so rewording that condition in deembed
  // means changing it here too.
  const std::string position =
      "Condition !matrices.empty() && cascaded.isValid() && unknown_before_index >= 0 && "
      "unknown_before_index <= matrices.size() failed.";
  // One known matrix allows positions 0 and 1 only; 2 is the first one past the end.
  EXPECT_EQ(errorText([&] { deembed({&a}, total, 2); }), position);
  EXPECT_EQ(errorText([&] { deembed({&a}, total, -1); }), position);
  EXPECT_EQ(errorText([&] { deembed({}, total, 0); }), position);
  EXPECT_EQ(errorText([&] { deembed({&a}, PelzoParameterMatrix(), 0); }), position);
  // A null entry gets past the first condition, which looks at the list as a whole, and is caught
  // by the check made on each entry.
  EXPECT_EQ(errorText([&] {
              deembed({&a, nullptr}, total, 0);
            }),
            "Condition matrices.at(i) && matrices.at(i)->isValid() failed.");
}

TEST(CascadePortNetworks, ListsOfOneTwoAndBadEntries) {
  const std::vector<double> f = linearFreqs(1e9, 1e9, 5);
  const PelzoParameterMatrix a = block(0, f), b = block(1, f);
  EXPECT_EQ(cascadePortNetworks({&a}), a);
  const PelzoParameterMatrixPtr two(pelzoCascadeTwoParameterMatrices(&a, &b));
  // Compared with == and no tolerance, so a list of two must give exactly the values of the
  // two-matrix call.
  EXPECT_EQ(cascadePortNetworks({&a, &b}), *two);
  // An empty list yields a default matrix here, whereas deembed refuses one.
  EXPECT_EQ(cascadePortNetworks({}), PelzoParameterMatrix());
  const PelzoParameterMatrix one_point = block(0, {1e9});
  EXPECT_EQ(errorText([&] {
              cascadePortNetworks({&a, nullptr});
            }),
            "Invalid matrix given for cascading.");
  EXPECT_EQ(errorText([&] {
              cascadePortNetworks({&a, &one_point});
            }),
            "Invalid matrix given for cascading.");
}

// Ideal lines against closed forms: two lines of one impedance in a row are
// one line of the summed delay (matched or not), a matched line only delays
// what it is cascaded with, and an ideal thru changes nothing.
TEST(Deembed, IdealLinesAndThrusAgainstClosedForms) {
  FrequencySweeper sweep;
  sweep.start_ = 0.1;
  sweep.stop_ = 10;
  sweep.step_ = 0.1;
  sweep.freq_unit_ = 3;  // 0.1 .. 10 GHz
  const ImpedanceValue z0(50, Ohm);
  auto line = [&](double ps, double ohms) {
    return buildDelayLineMatrix({ps, TimePs}, z0, ImpedanceValue(ohms, Ohm), sweep, 2);
  };
  // At 50 ohm the lines are matched to the reference, at 75 ohm they reflect at both ends. The
  // delays still add up, because the joint between two lines of equal impedance reflects nothing.
  for (const double z : {50.0, 75.0}) {
    SCOPED_TRACE(z);
    const PelzoParameterMatrix a = line(30, z), b = line(70, z), ab = line(100, z);
    EXPECT_LT(maxDifference(cascadePortNetworks({&a, &b}), ab), 1e-9);
    EXPECT_LT(maxDifference(deembed({&a}, ab, 1), b), 1e-9);
    EXPECT_LT(maxDifference(deembed({&b}, ab, 0), a), 1e-9);
  }

  // Matched lines of 30 and 70 ps around a device: reflections turn by the
  // round trip of their side, the transmission by both delays.
  const PelzoParameterMatrix left = line(30, 50), right = line(70, 50);
  const std::vector<double> f = left.getFreq();
  const PelzoParameterMatrix device = block(3, f);
  const PelzoParameterMatrix total = makeMatrix(2, f, [&](int r, int c, double freq) {
    // Recovers the point index from the frequency: 0.1 GHz gives 0 and 10 GHz gives 99. Rounding
    // is needed because the quotient may fall just short of a whole number, which a plain cast
    // would cut down.
    const size_t p = static_cast<size_t>(std::lround(freq / 0.1e9)) - 1;
    const double w = 2 * M_PI * freq;
    // Transmission crosses both lines once, 30 + 70 = 100 ps. S11 passes the left line twice, 60
    // ps, and S22 the right line twice, 140 ps.
    const double turn = r != c ? 100e-12 : r == 0 ? 60e-12 : 140e-12;
    return device.getComplex(r, c, p) * std::polar(1.0, -w * turn);
  });
  const PelzoParameterMatrix chain = cascadePortNetworks({&left, &device, &right});
  EXPECT_LT(maxDifference(chain, total), 1e-9);
  EXPECT_LT(maxDifference(deembed({&left, &right}, total, 1), device), 1e-9);

  const PelzoParameterMatrix thru = line(0, 50);
  // A thru leaves the chain as it was, so the device itself can serve as the total.
  EXPECT_LT(maxDifference(deembed({&thru, &thru}, device, 1), device), 1e-9);
  EXPECT_LT(maxDifference(deembed({&thru}, device, 0), device), 1e-9);
}

}  // namespace
