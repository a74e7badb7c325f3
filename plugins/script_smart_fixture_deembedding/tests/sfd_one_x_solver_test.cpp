// The one-call de-embedding of a script with 1x standards inside the built orim: skin-lossy
// halves (k sqrt(f) (1 + j) nepers, 0.35 dB per 400 ps at 10 MHz) around a 42 ohm line of
// 180 ps with the same loss, the standards and totals written as Touchstone files.
#include "core/port_network/port_network.h"
#include "testing/orim_process.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;

PelzoParameterMatrix skinLine(double impedance, double delay, const std::vector<double>& freqs) {
  orim_test::LineSpec spec;
  spec.impedance = impedance;
  spec.delay_s = delay;
  spec.skin_sqrt = 0.35 / 8.686 / std::sqrt(1e7) * delay / 400e-12;
  return orim_test::makeLine(spec, freqs);
}

class SfdOneXRun : public orim_test::OrimProcessTest {
 protected:
  // Writes the lone open (type 1) or the open and the short (type 3) of the half and the total
  // half, device, reversed half; runs SmartFixtureDeembedding.calculate on them and returns
  // what the solver said. The device lands in dut.s2p.
  QString deembed(const PelzoParameterMatrix& half, const PelzoParameterMatrix& device, int type) {
    const std::vector<double> freqs = half.getFreqValues(0);
    const PelzoParameterMatrix standard =
        orim_test::makeMatrix(2, freqs, [&](int r, int c, double f) -> Complex {
          if (r != c)
            return 0.0;
          const Complex load = (type == 1 || r == 0) ? 1.0 : -1.0;
          const pelzo_uint64 p = static_cast<pelzo_uint64>(std::llround(f / 1e7)) - 1;
          const Complex t = half.getComplex(1, 0, p) * half.getComplex(0, 1, p);
          return half.getComplex(0, 0, p) + t * load / (1.0 - half.getComplex(1, 1, p) * load);
        });
    save("standard.s2p", standard);
    save("total.s2p",
         orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half)));
    write("one_x.js", QString("var standard = loadBlockFromFile(\"%1\");\n"
                              "var total = loadBlockFromFile(\"%2\");\n"
                              "var dut = SmartFixtureDeembedding.calculate(standard, total, "
                              "new PortNetwork(), new PortNetwork(), false, false, %3);\n"
                              "dut.saveMatrixToTouchstone(\"%4\");\n"
                              "Out.important(\"written\");\n0;\n")
                          .arg(path("standard.s2p"), path("total.s2p"))
                          .arg(type)
                          .arg(path("dut.s2p"))
                          .toUtf8());
    const int code = run({"--solver", "-g", path("one_x.js")});
    const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    EXPECT_EQ(code, 0) << out.toStdString();
    return out;
  }
  void save(const QString& name, const PelzoParameterMatrix& matrix) {
    Core::PortNetwork network;
    network.setMatrix(matrix, true);
    ASSERT_EQ(network.saveMatrixToTouchstone(path(name), false, 0), "");
  }
  // The largest |dB| difference of |S21| up to 0.8 of the top, and the largest element
  // difference there.
  void compare(const PelzoParameterMatrix& device, double& worst_db, double& worst) {
    Core::PortNetwork dut;
    ASSERT_EQ(dut.loadMatrixFromTouchstone(path("dut.s2p")), "");
    const PelzoParameterMatrix& m = dut.getMatrix();
    ASSERT_EQ(m.getNumFreqs(), device.getNumFreqs());
    worst_db = worst = 0.0;
    const double top = 0.8 * device.getFreqValues(0).back();
    for (pelzo_uint64 p = 0; p < m.getNumFreqs() && device.getFreq(p, 0) <= top; ++p) {
      worst_db =
          std::max(worst_db, std::abs(20.0 * std::log10(std::abs(m.getComplex(1, 0, p)) /
                                                        std::abs(device.getComplex(1, 0, p)))));
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
          worst = std::max(worst, std::abs(m.getComplex(r, c, p) - device.getComplex(r, c, p)));
    }
  }
};

TEST_F(SfdOneXRun, ALoneOpenThatLeavesTheDeviceActiveIsSaid) {
  // 400 ps halves up to 10 GHz: a lone open still leaves the device active near the top.
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 1000);
  const QString out = deembed(skinLine(50.0, 400e-12, freqs), skinLine(42.0, 180e-12, freqs), 1);
  EXPECT_TRUE(out.contains("written")) << out.toStdString();
  EXPECT_TRUE(out.contains("The de-embedded DUT is not passive: largest singular value "))
      << out.toStdString();
}

TEST_F(SfdOneXRun, LossyMismatchedHalvesGiveTheDeviceIn50Ohm) {
  struct Case {
    const char* name;
    double impedance;
    double delay;
    int points;  // 10 MHz apart
    int type;
    double tolerance;
  };
  // The 75 ohm half of 150 ps up to 40 GHz was refused as too short for its band; the 1x
  // halves left the device referred to the line's impedance, 0.3 off the 50 ohm device.
  const Case cases[] = {{"75 ohm, 150 ps, open and short", 75.0, 150e-12, 1000, 3, 0.04},
                        {"75 ohm, 150 ps up to 40 GHz, lone open", 75.0, 150e-12, 4000, 1, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, c.points);
    const PelzoParameterMatrix device = skinLine(42.0, 180e-12, freqs);
    const QString out = deembed(skinLine(c.impedance, c.delay, freqs), device, c.type);
    ASSERT_TRUE(out.contains("written")) << out.toStdString();
    EXPECT_FALSE(out.contains("not passive")) << out.toStdString();
    double worst_db = 0.0, worst = 0.0;
    compare(device, worst_db, worst);
    EXPECT_LT(worst, c.tolerance);
    EXPECT_LT(worst_db, 1.0);
  }
}

}  // namespace
