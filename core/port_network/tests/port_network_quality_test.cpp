#include "core/port_network/port_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "core/utilities/passivity_enforce.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "testing/synthetic_networks.h"

using cd = std::complex<double>;

namespace {

// A two-port whose through gain 1.2 at the middle points is not passive.
PelzoParameterMatrix gainTwoPort(int points) {
  std::vector<double> f(points), re(4 * points, 0.0), im(4 * points, 0.0);
  for (int p = 0; p < points; ++p) {
    f[p] = 1e8 * (p + 1);
    const double gain = (p > 2 && p < 7) ? 1.2 : 0.9;
    re[2 + 4 * p] = gain;  // S21
    re[1 + 4 * p] = gain;  // S12
    im[0 + 4 * p] = 0.1;   // S11
  }
  PelzoParameterMatrix m;
  m.setNumPorts(2);
  m.setFreq(f, 0);
  m.setReIm(re, im);
  return m;
}

}  // namespace

TEST(PassivityEnforce, ClipsEveryPointAndReportsProgress) {
  PelzoParameterMatrix m = gainTwoPort(10);
  setGlobalProgress(ProgressState::Stopped, 0.0, false, QString(), false);
  QStringList messages;
  QList<double> progress;
  QObject context;
  QObject::connect(&MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
                   &context, [&](MessageLevel::Type, QString text) { messages << text; });
  QObject::connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
                   &context, [&](ProgressState::Type, double value, bool, QString text) {
                     EXPECT_EQ(text, "%p%");
                     progress << value;
                   });
  EXPECT_TRUE(Core::Utilities::passivityEnforce(m));
  EXPECT_EQ(messages, QStringList{"Passivity enforced successfully."});
  // 0 and every tenth: all whole percents differ, so none is dropped.
  ASSERT_EQ(progress.size(), 11);
  EXPECT_DOUBLE_EQ(progress.last(), 1.0);
  for (int p = 0; p < 10; ++p) {
    // Points with g = 0.9 are passive and stay; with g = 1.2 both singular
    // values (1.251 and 1.151) exceed 1, so the point becomes unitary and
    // its first column has norm 1.
    const double expected = p > 2 && p < 7 ? 1.0 : std::hypot(0.1, 0.9);
    const double s = std::hypot(std::abs(m.getComplex(0, 0, p)), std::abs(m.getComplex(1, 0, p)));
    EXPECT_NEAR(s, expected, 1e-12) << p;
  }
}

// Passivity is a property of the S form, whatever type the network is stored
// in: a passive network stays exactly as it is, an active one becomes passive
// and keeps its type and reference.
TEST(PassivityEnforce, EveryStoredTypeIsEnforcedInItsSForm) {
  // 0.5 to 4.5 GHz: the 100 ps line never has a phase of 0 or 180 degrees,
  // where its Z, Y or ABCD matrix would not exist.
  const std::vector<double> f = orim_test::linearFreqs(0.5e9, 0.25e9, 17);
  const std::pair<ParameterType, const char*> types[] = {{ParameterS, "S"},
                                                         {ParameterY, "Y"},
                                                         {ParameterZ, "Z"},
                                                         {ParameterT, "T"},
                                                         {ParameterABCD, "ABCD"}};
  for (const double ohms : {50.0, 75.0}) {
    // A lossy mismatched line (passive) and a matched line of gain 1.3, whose
    // singular values are both 1.3: clipped, it is the lossless matched line.
    orim_test::LineSpec lossy{60.0, ohms, 100e-12, 2e-6};
    PelzoParameterMatrix passive = orim_test::makeLine(lossy, f);
    PelzoParameterMatrix active = orim_test::makeLine({ohms, ohms, 100e-12}, f);
    PelzoParameterMatrix lossless = active;
    std::vector<double> re = active.getReValues(), im = active.getImValues();
    for (double& v : re) v *= 1.3;
    for (double& v : im) v *= 1.3;
    active.setReIm(re, im);
    for (PelzoParameterMatrix* m : {&passive, &active, &lossless})
      m->setRefImpedance(ImpedanceValue(ohms, Ohm));
    for (const auto& [type, name] : types) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(ohms));
      PelzoParameterMatrix stored = passive;
      stored.convertParameterType(type);
      const PelzoParameterMatrix before = stored;
      EXPECT_TRUE(Core::Utilities::passivityEnforce(stored));
      EXPECT_EQ(stored, before);

      stored = active;
      stored.convertParameterType(type);
      EXPECT_TRUE(Core::Utilities::passivityEnforce(stored));
      EXPECT_EQ(stored.getParameterType(), type);
      EXPECT_EQ(stored.getRefImpedanceOhms(), ohms);
      stored.convertParameterType(ParameterS);
      for (size_t p = 0; p < f.size(); ++p)
        for (int r = 0; r < 2; ++r)
          for (int c = 0; c < 2; ++c)
            EXPECT_LT(std::abs(stored.getComplex(r, c, p) - lossless.getComplex(r, c, p)), 1e-9)
                << p << " " << r << c;
    }
  }
  // H, G and time parameters have no S form here: refused, the matrix kept.
  PelzoParameterMatrix h = orim_test::makeLine({}, f);
  h.setParameterType(ParameterH);
  const PelzoParameterMatrix h_before = h;
  EXPECT_THROW(Core::Utilities::passivityEnforce(h), EWrapperMessageError);
  EXPECT_EQ(h, h_before);
}

namespace {

constexpr double kPi = 3.141592653589793;

// A 4-port over 0..20 GHz in 50 MHz steps with two kinds of transmission:
// a 1 ns delay (40 samples of 25 ps, so all energy at the delay) and a
// zero-phase Gaussian delayed as much (half its energy before the delay).
PelzoParameterMatrix fourPort(const std::vector<std::pair<int, int>>& delays,
                              const std::vector<std::pair<int, int>>& gaussians) {
  const int points = 401;
  std::vector<double> f(points), re(16 * points, 0.0), im(16 * points, 0.0);
  for (int p = 0; p < points; ++p) {
    f[p] = 50e6 * p;
    const cd delay = std::polar(1.0, -2 * kPi * f[p] * 1e-9);
    const double gauss = std::exp(-std::pow(f[p] / 5e9, 2));
    for (auto rc : delays) {
      re[rc.second + 4 * (rc.first + 4 * p)] = delay.real();
      im[rc.second + 4 * (rc.first + 4 * p)] = delay.imag();
    }
    for (auto rc : gaussians) {
      re[rc.second + 4 * (rc.first + 4 * p)] = gauss * delay.real();
      im[rc.second + 4 * (rc.first + 4 * p)] = gauss * delay.imag();
    }
  }
  PelzoParameterMatrix m;
  m.setNumPorts(4);
  m.setFreq(f, 0);
  m.setReIm(re, im);
  return m;
}

}  // namespace

TEST(PortNetworkQuality, CausalityRatesTheThroughPathsOfThePortOrder) {
  Core::PortNetwork network;
  // Sequential paths S31 and S42 are the clean delays; S21 and S43 are not.
  network.setMatrix(fourPort({{2, 0}, {3, 1}}, {{1, 0}, {3, 2}}), true);
  network.setPortOrder(Core::PortNetwork::PortOrderSequential);
  EXPECT_LT(network.calculateCausality(), 1e-9);
  EXPECT_LT(network.calculateCausalityPulse(10e-12, 10e9), 1e-6);
  network.setPortOrder(Core::PortNetwork::PortOrderOddEven);
  EXPECT_GT(network.calculateCausality(), 0.1);

  Core::PortNetwork empty;
  try {
    empty.calculateCausality();
    ADD_FAILURE() << "no exception";
  } catch (const ELogicError& e) {
    EXPECT_STREQ(e.what(), "Condition sp_matrix.isValid() failed.");
    EXPECT_EQ(e.function(), "Core::PortNetwork::calculateCausality");
  }
}

// Where the causality figures are not numbers, the reason names the through paths of the port
// order (and the other order where that one carries the signal); where they are, there is none.
TEST(PortNetworkQuality, ACausalityWithoutFigureSaysWhy) {
  PelzoParameterMatrix not_a_number = fourPort({{2, 0}, {3, 1}}, {});
  not_a_number.setDataFirst(3, 1, 7, std::nan(""));
  PelzoParameterMatrix one_port;
  one_port.setNumPorts(1);
  one_port.setFreq({1e9, 2e9, 3e9}, 0);
  one_port.setReIm({0.1, 0.1, 0.1}, {0, 0, 0});
  const struct {
    const char* name;
    PelzoParameterMatrix matrix;
    const char* reason;  // empty: a figure
  } cases[] = {
      {"through paths", fourPort({{2, 0}, {3, 1}}, {}), ""},
      {"crosstalk only", fourPort({{2, 1}}, {}),
       "its through paths S31 and S42 carry nothing (they are zero at every point), so they have "
       "no response whose causality could be measured"},
      {"the other order", fourPort({{1, 0}, {3, 2}}, {}),
       "its through paths S31 and S42 carry nothing (they are zero at every point), so they have "
       "no response whose causality could be measured; those of port order 1→2, 3→4 carry 0.0 dB "
       "at 0 Hz"},
      {"not a number", not_a_number, "its through path S42 holds values that are not numbers"},
      {"one port", one_port, "it has a single port, so no through path"},
  };
  for (const auto& c : cases) {
    Core::PortNetwork network;
    network.setMatrix(c.matrix, true);
    network.setPortOrder(Core::PortNetwork::PortOrderSequential);
    EXPECT_EQ(network.causalityUnratedReason().toStdString(), c.reason) << c.name;
    EXPECT_EQ(std::isnan(network.calculateCausality()), *c.reason != 0) << c.name;
  }
}

TEST(PortNetworkQuality, PassivityAndReciprocityFractions) {
  Core::PortNetwork network;
  network.setMatrix(gainTwoPort(10), true);
  // S = [[0.1j, g], [g, 0]]: S^H S has trace 0.01 + 2g^2 and determinant g^4.
  // Four points with g = 1.2 exceed 1.00001, weighted by 1/0.1; the others
  // are passive and the network is reciprocal.
  const double g2 = 1.2 * 1.2, trace = 0.01 + 2 * g2;
  const double sigma = std::sqrt((trace + std::sqrt(trace * trace - 4 * g2 * g2)) / 2);
  const double w = 4 * (sigma - 1.00001) / 0.1;
  // The measure is truncated to 1e-9: at most 4e-9 off after weighting.
  EXPECT_NEAR(network.calculatePassivityPercent(), (10 - w) / 10, 5e-9);
  EXPECT_EQ(network.calculateReciprocityPercent(), 1.0);

  PelzoParameterMatrix one_way = gainTwoPort(10);
  for (int p = 0; p < 10; ++p) one_way.setDataFirst(0, 1, p, 0.0);  // S12 = 0
  network.setMatrix(one_way, true);
  EXPECT_LT(network.calculateReciprocityPercent(), 0.0);
}
