// The port-order check on networks whose through paths are known: the
// Delta-L pair model in both orders, ideal 2N-ports and what it must not rate.
#include "core/port_network/port_order_check.h"

#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "testing/delta_l_traces.h"

#include <gtest/gtest.h>

namespace {

using Core::PortNetwork;

// 2N ports with a through of magnitude `gain` on the pairs of `order` (and
// `leak` on every other element), flat over three points from 10 MHz.
PelzoParameterMatrix idealThroughs(int ports, int order, double gain, double leak = 0.0) {
  const int pairs = ports / 2;
  // The leak fills the diagonal too, so it also stands for each port's own reflection; the loop
  // below then overwrites just the through elements.
  std::vector<double> re(ports * ports * 3, leak), im(re.size(), 0.0);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < pairs; ++i) {
      // For 4 ports, odd/even joins indices 0-1 and 2-3, while sequential joins 0-2 and 1-3.
      const int in = order == PortNetwork::PortOrderOddEven ? 2 * i : i;
      const int out = order == PortNetwork::PortOrderOddEven ? 2 * i + 1 : pairs + i;
      // Each frequency point is a block of ports * ports values, so point k starts at ports *
      // ports * k. Writing both (in, out) and (out, in) makes the through reciprocal.
      re[in + ports * (out + ports * k)] = gain;
      re[out + ports * (in + ports * k)] = gain;
    }
  PelzoParameterMatrix m;
  m.setNumPorts(ports);
  m.setFreq({1e7, 1e8, 1e9}, FrequencyHz);
  m.setReIm(re, im);
  return m;
}

// The name matters to the tests below because each problem text opens with it in quotes.
PortNetwork named(const PelzoParameterMatrix& m, const QString& name) {
  PortNetwork pn;
  pn.setMatrix(m, true);
  pn.setName(name);
  return pn;
}

// Rates one pair model, wired in both port numberings, under both orders, so each matrix is right
// once and wrong once. It then follows the same verdict through the message, the exception and the
// list of several inputs.
TEST(PortOrderCheck, NamesTheOrderThatMissesTheThroughPaths) {
  const orim_test::DeltaLLineModel model;
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 2e10, 50);
  // The last argument selects the numbering: true puts the lines on ports 1-2 and 3-4, false on
  // 1-3 and 2-4.
  const PelzoParameterMatrix odd_even = orim_test::deltaLFourPortTrace(model, 5, hz, true);
  const PelzoParameterMatrix sequential = orim_test::deltaLFourPortTrace(model, 5, hz, false);
  const struct {
    const char* name;
    const PelzoParameterMatrix* matrix;
    int order;
    // True where the order passed to the check is not the one the matrix was built with.
    bool wrong;
  } cases[] = {
      {"pair on 1-2, 3-4, odd/even", &odd_even, PortNetwork::PortOrderOddEven, false},
      {"pair on 1-2, 3-4, sequential", &odd_even, PortNetwork::PortOrderSequential, true},
      {"pair on 1-3, 2-4, sequential", &sequential, PortNetwork::PortOrderSequential, false},
      {"pair on 1-3, 2-4, odd/even", &sequential, PortNetwork::PortOrderOddEven, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Core::PortOrderCheck check = Core::portOrderCheckMatrix(*c.matrix, c.order);
    EXPECT_EQ(check.wrong, c.wrong);
    // The rating is taken at the lowest point of the sweep, which starts at 10 MHz.
    EXPECT_DOUBLE_EQ(check.frequency_hz, 1e7);
    // At 10 MHz the pair carries all but its launches' mismatch; the other pairing sees the
    // near ends of the two lines only.
    EXPECT_GT(c.wrong ? check.other_db : check.chosen_db, -1.0);
    // The conditional swaps sides with the verdict: a wrong order has its weak level in chosen_db,
    // a right one has it in other_db.
    EXPECT_LT(c.wrong ? check.chosen_db : check.other_db, -20.0);
  }

  // These lines sit on 1-3 and 2-4, so sequential gives an empty text and odd/even gives a
  // message.
  const PortNetwork line = named(sequential, QStringLiteral("line_5in.s4p"));
  EXPECT_TRUE(Core::portOrderProblem(line, PortNetwork::PortOrderSequential).isEmpty());
  const QString message = Core::portOrderProblem(line, PortNetwork::PortOrderOddEven);
  EXPECT_TRUE(
      message.startsWith("\"line_5in.s4p\": The through paths of port order 1→2, 3→4 "
                         "carry "))
      << message.toStdString();
  EXPECT_TRUE(message.contains(" at 10 MHz, while those of port order 1→3, 2→4 carry "))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith("please check the port order.")) << message.toStdString();
  // A level of minus infinity or an undefined one would show up in the text as one of these words.
  EXPECT_FALSE(message.contains("inf") || message.contains("nan")) << message.toStdString();
  // The caught text is compared with the message above, so both entry points must word the problem
  // identically. ADD_FAILURE covers the path where nothing is thrown.
  try {
    Core::portOrderRequireTransmission(line, PortNetwork::PortOrderOddEven);
    ADD_FAILURE() << "no refusal";
  } catch (const ERuntimeError& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), message);
  }
  EXPECT_NO_THROW(Core::portOrderRequireTransmission(line, PortNetwork::PortOrderSequential));

  // A tool's inputs: every misordered one is named, in order; null entries are no input.
  const Core::PortNetworkPtr a(new PortNetwork(named(sequential, QStringLiteral("a.s4p"))));
  const Core::PortNetworkPtr b(new PortNetwork(named(odd_even, QStringLiteral("b.s4p"))));
  const Core::PortNetworkPtr c(new PortNetwork(named(sequential, QStringLiteral("c.s4p"))));
  // Under odd/even, a and c are misordered and b is right, so the result skips both b and the null
  // entry.
  const QStringList problems =
      Core::portOrderProblems({a, Core::PortNetworkPtr(), b, c}, PortNetwork::PortOrderOddEven);
  // Fatal on purpose: the next lines index the list and must not run with fewer than two entries.
  ASSERT_EQ(problems.size(), 2);
  EXPECT_TRUE(problems[0].startsWith("\"a.s4p\": ")) << problems[0].toStdString();
  EXPECT_TRUE(problems[1].startsWith("\"c.s4p\": ")) << problems[1].toStdString();
  EXPECT_TRUE(Core::portOrderProblems({b, Core::PortNetworkPtr()}, PortNetwork::PortOrderOddEven)
                  .isEmpty());
}

// Checks the limits of the verdict with flat matrices whose levels follow directly from gain and
// leak, as 20 * log10(value).
TEST(PortOrderCheck, RatesOnlyWhereAnotherOrderCarriesTheSignal) {
  // As plain S-parameters these values would be called wrong under odd/even: the chosen pairs hold
  // 0 and the others 0.9. The expected "not wrong" can therefore come only from the port
  // definition, or from the parameter type for z.
  PelzoParameterMatrix mixed = idealThroughs(4, PortNetwork::PortOrderSequential, 0.9);
  mixed.setPortDefinitionType(PortDefinitionHybrid);
  PelzoParameterMatrix z = idealThroughs(4, PortNetwork::PortOrderSequential, 0.9);
  z.setParameterType(ParameterZ);
  const struct {
    const char* name;
    // Held by value, since most rows build their matrix as a temporary.
    PelzoParameterMatrix matrix;
    int order;
    bool wrong;
    // Level of the pairing named by `order`, whether or not it is wrong. Inputs that are not rated
    // expect 0.0 instead: the 2-port is all zeros, yet it must not read as the -200 dB floor.
    double chosen_db;
  } cases[] = {
      // An exact zero reads as the floor, never as -inf.
      {"ideal 4-port, wrong order", idealThroughs(4, PortNetwork::PortOrderSequential, 1.0),
       PortNetwork::PortOrderOddEven, true, -200.0},
      {"ideal 8-port, wrong order", idealThroughs(8, PortNetwork::PortOrderOddEven, 0.5),
       PortNetwork::PortOrderSequential, true, -200.0},
      {"ideal 8-port, right order", idealThroughs(8, PortNetwork::PortOrderOddEven, 0.5),
       PortNetwork::PortOrderOddEven, false, 20.0 * std::log10(0.5)},
      // Both orders dead: a broken measurement, not a port order to name.
      {"nothing carried", idealThroughs(4, PortNetwork::PortOrderOddEven, 0.0),
       PortNetwork::PortOrderSequential, false, -200.0},
      // A pair's own reflection reaches the wrong pairing's ports at -26 dB.
      {"reflection in the wrong pairing",
       idealThroughs(4, PortNetwork::PortOrderSequential, 0.9, 0.05), PortNetwork::PortOrderOddEven,
       true, 20.0 * std::log10(0.05)},
      {"-14 dB against -1 dB: too close to call",
       idealThroughs(4, PortNetwork::PortOrderSequential, 0.9, 0.2), PortNetwork::PortOrderOddEven,
       false, 20.0 * std::log10(0.2)},
      // -46 dB against -60 dB: the other order carries no signal either.
      {"weak through, weaker leak", idealThroughs(4, PortNetwork::PortOrderOddEven, 0.005, 0.001),
       PortNetwork::PortOrderSequential, false, -60.0},
      {"2-port", idealThroughs(2, PortNetwork::PortOrderOddEven, 0.0),
       PortNetwork::PortOrderOddEven, false, 0.0},
      {"6-port, odd count of pairs", idealThroughs(6, PortNetwork::PortOrderSequential, 1.0),
       PortNetwork::PortOrderOddEven, true, -200.0},
      {"mixed-mode", mixed, PortNetwork::PortOrderOddEven, false, 0.0},
      {"Z-parameters", z, PortNetwork::PortOrderOddEven, false, 0.0},
      {"no points", PelzoParameterMatrix(), PortNetwork::PortOrderOddEven, false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Core::PortOrderCheck check = Core::portOrderCheckMatrix(c.matrix, c.order);
    EXPECT_EQ(check.wrong, c.wrong);
    // The tolerance absorbs rounding in the logarithm; the levels themselves are exact by
    // construction, such as 0.001 giving -60 dB.
    EXPECT_NEAR(check.chosen_db, c.chosen_db, 1e-9);
  }
}

// Two or three pairs are written out in full; eight pairs keep the first two and the last around
// an ellipsis.
TEST(PortOrderCheck, PairsTextShortensLongOrders) {
  EXPECT_EQ(Core::portOrderPairsText(4, PortNetwork::PortOrderOddEven), "1→2, 3→4");
  EXPECT_EQ(Core::portOrderPairsText(6, PortNetwork::PortOrderSequential), "1→4, 2→5, 3→6");
  EXPECT_EQ(Core::portOrderPairsText(16, PortNetwork::PortOrderOddEven), "1→2, 3→4, …, 15→16");
  // Sequential order offsets the far port by half the count, so with 16 ports, port 1 leads to 9
  // and port 8 to 16.
  EXPECT_EQ(Core::portOrderPairsText(16, PortNetwork::PortOrderSequential), "1→9, 2→10, …, 8→16");
}

}  // namespace
