// The sensitivity sweeps on ideal thru fixtures around a known device: a
// shift of the left fixture's S11 moves only S11 of the result, one for one.
#include "core/sfd/sfd_sensitivity.h"

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

namespace {

using namespace Core;

// No reflection and full transmission without delay at each frequency: de-embedding such a fixture
// leaves the device as it is. A shift of its S11 therefore goes straight into the result, which is
// why slopes of 1 and 0 are expected.
PelzoParameterMatrix thruFixture(const std::vector<double>& freqs) {
  return orim_test::makeMatrix(2, freqs, [](int r, int c, double) { return r == c ? 0.0 : 1.0; });
}

SmartFixture fixtureOf(const PelzoParameterMatrix& block) {
  SmartFixture fixture;
  PortNetworkPtr network(new PortNetwork());
  network->setMatrix(block, true);
  fixture.setBlock(network);
  return fixture;
}

// With 2 ports, port 0 belongs to fixture 0 and port 1 to fixture 1. Otherwise ports 0 and 1 go to
// fixture 0, and 2 and 3 to fixture 1.
SmartFixtureDeembeddingSettings thruSettings(const std::vector<double>& freqs, int ports) {
  SmartFixtureDeembeddingSettings settings;
  settings.sequential_port_order_ = true;
  settings.fixtures_ = {fixtureOf(thruFixture(freqs)), fixtureOf(thruFixture(freqs))};
  if (ports == 2)
    settings.port_infos_ = {{0, 0, false}, {1, 1, true}};
  else
    settings.port_infos_ = {{0, 0, false}, {1, 0, false}, {2, 1, true}, {3, 1, true}};
  return settings;
}

TEST(SfdSensitivity, ShiftingTheLeftReflectionMovesOnlyS11) {
  const std::vector<double> freqs = orim_test::linearFreqs(1e8, 1e8, 201);
  orim_test::LineSpec line;
  line.impedance = 45.0;
  line.delay_s = 300e-12;
  const PelzoParameterMatrix device = orim_test::makeLine(line, freqs);
  SmartFixtureDeembeddingSettings settings = thruSettings(freqs, 2);
  const PelzoParameterMatrix before = settings.fixtures_[0].getBlock()->getMatrix();
  std::vector<double> values;
  const QStringList messages = orim_test::collectMessages(
      [&] { sfdSensitivitySweep(device, settings, 1e-3, 0, 0, 0, values, true); });
  // 800 values are 200 groups of 4, with S11 at offset 0 and S22 at offset 3 of each group.
  ASSERT_EQ(values.size(), 800u);
  for (size_t k = 0; k < 200; ++k) {
    EXPECT_NEAR(values[4 * k], 1.0, 1e-9) << k;
    for (int e = 1; e < 4; ++e) EXPECT_NEAR(values[4 * k + e], 0.0, 1e-9) << k;
  }
  // The sweep works from the caller's settings, so a shifted block must not stay behind in them.
  EXPECT_TRUE(settings.fixtures_[0].getBlock()->getMatrix() == before);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Derivative sensitivity sweep time: 0 min "));

  // The right fixture is reversed: its outer S11 as the caller names it is the reversed
  // block's S22, on the instrument side of port 2, so it moves the device's S22.
  sfdSensitivitySweep(device, settings, 1e-3, 1, 0, 0, values, false);
  EXPECT_NEAR(values[3], 1.0, 1e-9);
  EXPECT_NEAR(values[0], 0.0, 1e-9);
}

TEST(SfdSensitivity, ModalSweepOfAFourPortAndAGuardForTwoPorts) {
  const std::vector<double> freqs = orim_test::linearFreqs(1e8, 1e8, 101);
  orim_test::LineSpec line;
  line.impedance = 45.0;
  line.delay_s = 300e-12;
  const PelzoParameterMatrix device = orim_test::makeLine(line, freqs);
  SmartFixtureDeembeddingSettings settings = thruSettings(freqs, 4);
  std::vector<double> values;
  sfdModalSensitivitySweep(orim_test::uncoupledPair(device, device, false), settings, 1e-3, 0, 0, 0,
                           values, true, false);
  // 100 groups of 16, one value for each S-parameter of a 4-port.
  EXPECT_EQ(values.size(), 1600u);

  SmartFixtureDeembeddingSettings two = thruSettings(freqs, 2);
  // Marker values: for a 2-port the modal sweep must leave the output alone, neither clearing nor
  // resizing it.
  std::vector<double> untouched(3, 7.0);
  sfdModalSensitivitySweep(device, two, 1e-3, 0, 0, 0, untouched, true, false);
  EXPECT_EQ(untouched, std::vector<double>(3, 7.0));
}

}  // namespace
