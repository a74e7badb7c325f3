// The example script inside the built orim: the generated 2x-thru and total
// give the known device (a 45 ohm line of 300 ps with skin loss), and the
// namespace reports bad input as script errors.
#include "core/port_network/port_network.h"
#include "testing/orim_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;

// A line of impedance z in a 50 ohm system, propagation s tau + k sqrt(s), as
// tools/make_example_networks.py models it: (S11, S21).
std::pair<Complex, Complex> line(double freq_hz, double z, double tau, double k) {
  const Complex s(0.0, 2.0 * M_PI * freq_hz);
  const Complex p = std::exp(-s * tau - k * std::sqrt(s));
  const double g = (z - 50.0) / (z + 50.0);
  const Complex d = 1.0 - g * g * p * p;
  return {g * (1.0 - p * p) / d, p * (1.0 - g * g) / d};
}

class SfdExampleRun : public orim_test::OrimProcessTest {};

TEST_F(SfdExampleRun, WritesTheDeviceAndShowsTheScriptErrors) {
  const int code =
      run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/sfd.js",
           ORIM_SOURCE_DIR "/examples/sfd_2xthru.s2p", ORIM_SOURCE_DIR "/examples/sfd_total.s2p"});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  ASSERT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains("result_pn: 2 ports, written to dut.s2p")) << out.toStdString();
  EXPECT_TRUE(
      out.contains("empty block: Error: extractSmartFixture: Error extracting smart "
                   "fixture. extractSmartFixture expects a network as its first argument."))
      << out.toStdString();
  EXPECT_TRUE(
      out.contains("no total: Error: calculateFixtureDeembedding: Error calculating "
                   "fixture deembedding for \"\". calculateFixtureDeembedding expects a "
                   "network as its first argument."))
      << out.toStdString();
  EXPECT_TRUE(
      out.contains("13 points: Error: extractSmartFixture: Error extracting smart "
                   "fixture. There are only 13 frequency points"))
      << out.toStdString();

  Core::PortNetwork dut;
  ASSERT_EQ(dut.loadMatrixFromTouchstone(path("dut.s2p")), "");
  const PelzoParameterMatrix& m = dut.getMatrix();
  ASSERT_EQ(m.getNumPorts(), 2);
  const double top = m.getFreqValues(0).back();
  EXPECT_NEAR(top, 40e9, 1e3);
  double worst = 0.0;
  for (pelzo_uint64 p = 0; p < m.getNumFreqs() && m.getFreq(p, 0) <= 0.8 * top; ++p) {
    const auto [s11, s21] = line(m.getFreq(p, 0), 45.0, 300e-12, 1e-6);
    const Complex expected[2][2] = {{s11, s21}, {s21, s11}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(m.getComplex(r, c, p) - expected[r][c]));
  }
  EXPECT_LT(worst, 0.03);
}

}  // namespace
