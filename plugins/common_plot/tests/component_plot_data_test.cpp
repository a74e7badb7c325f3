// The plotted data of a file against closed forms: matched delay lines, a shunt impedance
// between two ports, uncoupled line pairs in mixed mode, and free curves.

#include "plugins/common_plot/public/component_plot_data.h"

#include "core/matrix_operations/matrix_components.h"
#include "core/port_network/port_network.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QString>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace {

using cd = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// Builds the network behind most tests. value(r, c, f) gives every matrix element, with row and
// column counted from 0 and f in Hz, so a test can compute its expected numbers from the same
// function. The network takes its name from file, which tests that check no names leave empty.
PortNetworkPtr network(int ports, const std::vector<double>& freqs_hz,
                       const std::function<cd(int, int, double)>& value,
                       const QString& file = QString()) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(ports, freqs_hz, value), true);
  pn->setMatrixFile(file);
  return pn;
}

// A delay of tau seconds with loss factor a: a e^{-j 2 pi f tau}.
cd line(double a, double tau, double f) {
  // The minus sign makes the phase fall as the frequency rises: tau = 0.2 ns at 100 MHz turns the
  // value by -7.2 degrees. std::polar needs a to be non-negative.
  return std::polar(a, -2.0 * kPi * f * tau);
}

// Element (r, c) of the 4-port: reflections 0.1 (r + 1), transmissions a line whose loss and
// delay tell the element.
cd fourPortElement(int r, int c, double f) {
  // The four reflections are real and all different, 0.1 to 0.4, so a mixed-up port shows in the
  // value.
  if (r == c)
    return cd(0.1 * (r + 1), 0.0);
  // The loss is symmetric in r and c, the delay is not: S21 (r = 1, c = 0) gets 0.85 and 0.2 ns,
  // S12 gets 0.85 and 0.5 ns. 1 + r + 4 c differs for all 16 elements, so a swapped row and column
  // cannot pass.
  return line(0.9 - 0.05 * (r + c), 1e-10 * (1 + r + 4 * c), f);
}

// The phase in degrees wrapped into (-180, 180].
double wrapped(double degrees) {
  // std::remainder gives a value from -180 to 180 with both ends possible: 190 becomes -170, but
  // 540 becomes -180. The next line moves that end to +180, so one angle has one value.
  double w = std::remainder(degrees, 360.0);
  return w <= -180.0 ? w + 360.0 : w;
}

const std::vector<double> kFreqs = orim_test::linearFreqs(1e8, 2.5e8, 9);

// Checks names, value codes and values of single curves by index. The expected numbers come from
// fourPortElement again, not from the stored matrix, so an element read from the wrong place
// fails.
TEST(ComponentPlotDataTest, ComponentsOfAFourPortNetwork) {
  const PortNetworkPtr pn = network(4, kFreqs, fourPortElement, "/data/nets/line.s4p");
  ComponentPlotData data;
  data.setSourcePortNetwork(pn);
  EXPECT_EQ(pn->getName(), "line.s4p") << "the network takes its file name";
  EXPECT_EQ(data.getName(), "line.s4p");
  EXPECT_EQ(data.getDisplayPath(), "/data/nets/line.s4p");
  EXPECT_TRUE(data.isPortNetworkData());
  // A 4-port has 4 x 4 = 16 elements. The first two plot types draw two curves per element, the
  // Smith chart one, and the PDN plot a single curve for the whole network.
  EXPECT_EQ(data.getNumComponents(PlotComponentRealImag), 32);
  EXPECT_EQ(data.getNumComponents(PlotComponentMagnPhase), 32);
  EXPECT_EQ(data.getNumComponents(PlotComponentPdn), 1);
  EXPECT_EQ(data.getNumComponents(PlotComponentSmith), 16);
  {
    // The capture has to exist before the call that logs. A plot type outside the known four logs
    // an assertion and still returns 0, so the test can go on.
    orim_test::LogCapture log;
    EXPECT_EQ(data.getNumComponents(4), 0);
    EXPECT_TRUE(log.contains("ASSERTION FAILED: 0")) << log.text();
  }

  // With two curves per element, index / 2 is the element, counted row by row, and an odd index is
  // its second curve: 9 gives element 4, which is row 1, column 0, or S21, and its phase. On the
  // Smith chart the index is the element itself: 14 is row 3, column 2, or S43. The value types
  // are 1 for dB magnitude, 2 for phase, 4 for real and 8 for imaginary.
  const struct {
    int index, type;
    const char* element;
    const char* component;
    const char* full;
    int value_type, row, col;
  } cases[] = {
      {5, PlotComponentMagnPhase, "S13", "Phase(S13)", "line.s4p_Phase(S13)", 2, 0, 2},
      {9, PlotComponentMagnPhase, "S21", "Phase(S21)", "line.s4p_Phase(S21)", 2, 1, 0},
      {4, PlotComponentMagnPhase, "S13", "Magn(S13)", "line.s4p_Magn(S13)", 1, 0, 2},
      {4, PlotComponentRealImag, "S13", "Real(S13)", "line.s4p_Real(S13)", 4, 0, 2},
      {31, PlotComponentRealImag, "S44", "Imag(S44)", "line.s4p_Imag(S44)", 8, 3, 3},
      {5, PlotComponentSmith, "S22", "S22", "line.s4p_S22", 8, 1, 1},
      {14, PlotComponentSmith, "S43", "S43", "line.s4p_S43", 4, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(data.getElementName(c.index, c.type), c.element);
    EXPECT_EQ(data.getComponentName(c.index, c.type), c.component);
    EXPECT_EQ(data.getFullComponentName(c.index, c.type), c.full);
    // The flag asks for real and imaginary codes instead of magnitude and phase. The parity of the
    // index then picks one of the pair, on the Smith chart as well: index 5 gives 8, index 14
    // gives 4.
    EXPECT_EQ(data.getComponentValueType(c.index, c.type != PlotComponentMagnPhase), c.value_type);
    EXPECT_TRUE(data.hasFrequencyXValues(c.index));
    EXPECT_FALSE(data.suppressesValueAxisTitles(c.index));
    // Unit 2 is MHz, hence the factor 1e-6 below. The last argument, 0, asks for a linear axis,
    // which leaves the values as they are.
    const QVector<double> x = data.getComponentXValues(c.index, 2, 0);
    const QVector<double> y = data.getComponentYValues(c.index, c.type, c.value_type, 0);
    ASSERT_EQ(x.size(), int(kFreqs.size()));
    ASSERT_EQ(y.size(), int(kFreqs.size()));
    for (size_t p = 0; p < kFreqs.size(); ++p) {
      EXPECT_DOUBLE_EQ(x[int(p)], kFreqs[p] * 1e-6);
      const cd s = fourPortElement(c.row, c.col, kFreqs[p]);
      // Indexed by the value type itself, so only slots 1, 4 and 8 are filled. Phase, code 2, is
      // compared apart because it needs wrapping and a wider tolerance.
      const double expected[] = {
          0.0, 20.0 * std::log10(std::abs(s)), 0.0, 0.0, s.real(), 0.0, 0.0, 0.0, s.imag()};
      if (c.value_type == 2)
        EXPECT_NEAR(y[int(p)], wrapped(std::arg(s) * 180.0 / kPi), 1e-9) << p;
      else
        EXPECT_NEAR(y[int(p)], expected[c.value_type], 1e-12) << p;
    }
  }
  // The phase of a line falls by 360 f tau degrees: S21 has tau = 0.2 ns.
  const QVector<double> phase = data.getComponentYValues(9, PlotComponentMagnPhase, 2, 0);
  for (size_t p = 0; p < kFreqs.size(); ++p)
    EXPECT_NEAR(phase[int(p)], wrapped(-360.0 * kFreqs[p] * 2e-10), 1e-9);
  // Real and imaginary of the same element share the element: |S13| from both.
  const QVector<double> re = data.getComponentYValues(4, PlotComponentRealImag, 4, 0);
  const QVector<double> im = data.getComponentYValues(5, PlotComponentRealImag, 8, 0);
  // For S13 the row and column add up to 2, so the loss factor is 0.9 - 0.05 * 2 = 0.8 at every
  // frequency, whatever the delay does to the two parts.
  for (int p = 0; p < re.size(); ++p) EXPECT_NEAR(std::hypot(re[p], im[p]), 0.9 - 0.1, 1e-12);
  // A quantity code outside 1, 2, 4, 8 gives zeros.
  EXPECT_EQ(data.getComponentYValues(4, PlotComponentRealImag, 3, 0),
            QVector<double>(int(kFreqs.size()), 0.0));

  // Unit 3 is GHz here, while the x values above were in MHz. A point joins the x and y value of
  // the same position.
  const QVector<QPointF> points = data.getComponentPoints(3, 9, PlotComponentMagnPhase, 2, 0, 0);
  ASSERT_EQ(points.size(), int(kFreqs.size()));
  EXPECT_EQ(points[3], QPointF(kFreqs[3] * 1e-9, phase[3]));
}

// For the 4-port the valid indices are 0 to 31 with two curves per element, 0 to 15 on the Smith
// chart and 0 alone for PDN. A network without a matrix has no valid index, not even 0.
TEST(ComponentPlotDataTest, IndicesOutsideTheNetworkGiveEmptyResults) {
  ComponentPlotData data;
  data.setSourcePortNetwork(network(4, kFreqs, fourPortElement, "/x/line.s4p"));
  ComponentPlotData empty;
  empty.setSourcePortNetwork(PortNetworkPtr(new Core::PortNetwork()));
  EXPECT_EQ(empty.getNumComponents(PlotComponentMagnPhase), 0);
  EXPECT_EQ(empty.getNumComponents(PlotComponentSmith), 0);

  // Negative indices need rows of their own: -1 / 2 is 0 in C++, so a range check made only after
  // halving the index would take -1 for the first element.
  const struct {
    const ComponentPlotData* data;
    int index, type;
  } cases[] = {
      {&data, 32, PlotComponentMagnPhase}, {&data, -1, PlotComponentMagnPhase},
      {&data, 32, PlotComponentRealImag},  {&data, 16, PlotComponentSmith},
      {&data, -2, PlotComponentSmith},     {&data, 1, PlotComponentPdn},
      {&empty, 0, PlotComponentMagnPhase}, {&empty, 0, PlotComponentSmith},
      {&empty, 0, PlotComponentPdn},       {&empty, 1, PlotComponentRealImag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " of type " << c.type);
    EXPECT_EQ(c.data->getElementName(c.index, c.type), "");
    EXPECT_EQ(c.data->getComponentName(c.index, c.type), "");
    EXPECT_EQ(c.data->getFullComponentName(c.index, c.type), "");
    // The flags of 1 ask for log axes, so the adjustment for such axes must cope with having no
    // first or smallest value.
    EXPECT_TRUE(c.data->getComponentYValues(c.index, c.type, 1, 1).isEmpty());
    EXPECT_TRUE(c.data->getComponentPoints(3, c.index, c.type, 1, 1, 1).isEmpty());
    // getComponentXValues is not told the plot type, so it cannot know that 16 is past the end for
    // a Smith chart; as an index of the two-curve plots 16 is valid.
    if (c.type != PlotComponentSmith && c.type != PlotComponentPdn) {
      EXPECT_TRUE(c.data->getComponentXValues(c.index, 3, 1).isEmpty());
    }
  }
}

TEST(ComponentPlotDataTest, DifferentialModeOfUncoupledLinePairs) {
  // Ports 1 -> 3 and 2 -> 4 are two equal matched lines (sequential order): the differential
  // and the common through are that line, the mode conversion is zero.
  const auto pair = [](int r, int c, double f) {
    // Only S13, S31, S24 and S42 are non-zero. The reflections are zero too, which is what makes
    // the lines matched.
    return std::abs(r - c) == 2 ? line(0.8, 3e-10, f) : cd(0.0, 0.0);
  };
  const PortNetworkPtr pn = network(4, kFreqs, pair, "/x/pair.s4p");
  ComponentPlotData data;
  data.setSourcePortNetwork(pn);
  ASSERT_TRUE(data.setDiffMode(Core::PortNetwork::PortOrderSequential));
  ASSERT_TRUE(data.getPlotPortNetwork());
  // The mixed-mode network is an object of its own. If the source were converted in place,
  // everyone else holding pn would see mixed-mode values.
  EXPECT_NE(data.getPlotPortNetwork(), pn);
  EXPECT_EQ(pn->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded)
      << "the source stays single-ended";
  // In mixed mode rows and columns 0 and 1 are the differential ports, 2 and 3 the common ones.
  // Element 4 (row 1, column 0) is therefore SDD21, 14 (row 3, column 2) is SCC21 and 6 (row 1,
  // column 2) is SDC21. Curves 8 and 9 below are the magnitude and phase of element 4.
  EXPECT_EQ(data.getElementName(4, PlotComponentSmith), "SDD21");
  EXPECT_EQ(data.getFullComponentName(9, PlotComponentMagnPhase), "pair.s4p_Phase(SDD21)");
  EXPECT_EQ(data.getElementName(14, PlotComponentSmith), "SCC21");
  EXPECT_EQ(data.getElementName(6, PlotComponentSmith), "SDC21");
  const QVector<double> dd_db = data.getComponentYValues(8, PlotComponentMagnPhase, 1, 0);
  const QVector<double> dd_phase = data.getComponentYValues(9, PlotComponentMagnPhase, 2, 0);
  const QVector<double> cc_re = data.getComponentYValues(14, PlotComponentSmith, 4, 0);
  const QVector<double> dc_re = data.getComponentYValues(6, PlotComponentSmith, 4, 0);
  for (size_t p = 0; p < kFreqs.size(); ++p) {
    const cd t = line(0.8, 3e-10, kFreqs[p]);
    EXPECT_NEAR(dd_db[int(p)], 20.0 * std::log10(0.8), 1e-12);
    EXPECT_NEAR(dd_phase[int(p)], wrapped(-360.0 * kFreqs[p] * 3e-10), 1e-9);
    EXPECT_NEAR(cc_re[int(p)], t.real(), 1e-12);
    EXPECT_NEAR(dc_re[int(p)], 0.0, 1e-12);
  }
  // Without a plot network the names and values come from the source again, so the same index 4
  // goes back to S21.
  data.clearDiffMode();
  EXPECT_FALSE(data.getPlotPortNetwork());
  EXPECT_EQ(data.getElementName(4, PlotComponentSmith), "S21");

  data.setDiffMode(Core::PortNetwork::PortOrderSequential);
  data.setSourcePortNetwork(pn);
  EXPECT_FALSE(data.getPlotPortNetwork()) << "binding again ends differential mode";

  // Three ports cannot be split into pairs. The call reports this with false and leaves no
  // half-made plot network behind.
  ComponentPlotData odd;
  odd.setSourcePortNetwork(network(3, kFreqs, pair));
  EXPECT_FALSE(odd.setDiffMode(0));
  EXPECT_FALSE(odd.getPlotPortNetwork());
  // Two ports count as a success and do get a plot network, but its names stay those of
  // single-ended ports. A true result alone does not mean that SDD names follow.
  ComponentPlotData two;
  two.setSourcePortNetwork(network(2, kFreqs, fourPortElement));
  EXPECT_TRUE(two.setDiffMode(0));
  ASSERT_TRUE(two.getPlotPortNetwork());
  EXPECT_EQ(two.getElementName(2, PlotComponentSmith), "S21") << "a 2-port stays single-ended";
  EXPECT_FALSE(ComponentPlotData().setDiffMode(0));
}

// Solved for Z, the relation below reads Z = 25 S21 / (1 - S21). A shunt of 25 ohms has S21 = 50 /
// 100 = 0.5, and that leads back to 25.
TEST(ComponentPlotDataTest, PdnImpedanceOfAShuntBetweenTwoPorts) {
  // S21 of a shunt impedance Z between two 50-ohm ports is 2Z / (2Z + 50), so the PDN curve
  // gives back |Z|.
  const std::vector<cd> shunts = {cd(0.0, 0.0), cd(25.0, 0.0), cd(1.0, 2.0), cd(0.01, -0.3),
                                  cd(400.0, 100.0)};
  // Each frequency stands for one shunt: 1 MHz is the first, 2 MHz the second. The functions below
  // find the shunt from f, and round because f / 1e6 may land just under a whole number.
  const std::vector<double> freqs = orim_test::linearFreqs(1e6, 1e6, int(shunts.size()));
  const auto shunt = [&](int r, int c, double f) {
    const cd z = shunts[size_t(std::lround(f / 1e6)) - 1];
    const cd s21 = 2.0 * z / (2.0 * z + 50.0);
    // The reflection of a shunt is S21 - 1: -1 for a short, and close to 0 for a large impedance.
    return r == c ? s21 - 1.0 : s21;
  };
  ComponentPlotData data;
  data.setSourcePortNetwork(network(2, freqs, shunt));
  EXPECT_EQ(data.getElementName(0, PlotComponentPdn), "S21 (PDN)");
  EXPECT_EQ(data.getComponentName(0, PlotComponentPdn), "S21 (PDN)");
  const QVector<double> z = data.getComponentYValues(0, PlotComponentPdn, 1, 0);
  ASSERT_EQ(z.size(), int(shunts.size()));
  // The tolerance grows with the impedance, since the rounding error of the 400 ohm shunt is
  // larger than that of the small ones.
  for (size_t i = 0; i < shunts.size(); ++i)
    EXPECT_NEAR(z[int(i)], std::abs(shunts[i]), 1e-12 * (1.0 + std::abs(shunts[i]))) << i;

  // The same shunt stored as Z parameters (every element Z) or as ABCD parameters (A = D = 1,
  // B = 0, C = 1 / Z) gives the same curve; the stored matrix stays as it was.
  struct Stored {
    ParameterType type;
    std::function<cd(int, int, cd)> element;
  };
  // At 25 ohms the Z matrix is 25 in all four elements, and the ABCD matrix has the rows 1, 0 and
  // 0.04, 1.
  const std::vector<Stored> stored = {
      {ParameterZ, [](int, int, cd z) { return z; }},
      {ParameterABCD,
       [](int r, int c, cd z) { return r == c ? cd(1.0) : (r == 1 ? 1.0 / z : cd(0.0)); }},
  };
  for (const Stored& form : stored) {
    const auto as_stored = [&](int r, int c, double f) {
      return form.element(r, c, shunts[size_t(std::lround(f / 1e6)) - 1]);
    };
    // ABCD has no shunt of 0 ohms (C would be infinite): it starts at the second shunt.
    const size_t first = form.type == ParameterABCD ? 1 : 0;
    // Leaving out the first frequency, not only the first shunt, keeps the two in step, because
    // the shunt is looked up from the frequency.
    PortNetworkPtr source =
        network(2, std::vector<double>(freqs.begin() + long(first), freqs.end()), as_stored);
    PelzoParameterMatrix matrix = source->getMatrix();
    // The numbers are already Z or ABCD values, so only the type is set and nothing is converted.
    // The changed matrix has to be handed back with setMatrix to take effect in the network.
    matrix.setParameterType(form.type);
    source->setMatrix(matrix, true);
    ComponentPlotData converted;
    converted.setSourcePortNetwork(source);
    const QVector<double> values = converted.getComponentYValues(0, PlotComponentPdn, 1, 0);
    ASSERT_EQ(values.size(), int(shunts.size() - first)) << form.type;
    for (size_t i = first; i < shunts.size(); ++i)
      EXPECT_NEAR(values[int(i - first)], std::abs(shunts[i]), 1e-12 * (1.0 + std::abs(shunts[i])))
          << form.type << " " << i;
    EXPECT_EQ(source->getMatrix().getParameterType(), form.type);
  }

  // The same shunts stored as S at a 75 ohm reference, and as Z with that reference: the
  // curve is the shunt's impedance, not one read with a 50 ohm formula.
  for (const ParameterType type : {ParameterS, ParameterZ}) {
    const auto at75 = [&](int r, int c, double f) {
      const cd z = shunts[size_t(std::lround(f / 1e6)) - 1];
      if (type == ParameterZ)
        return z;
      // At 75 ohms a 25 ohm shunt has S21 = 50 / 125 = 0.4. The 50 ohm formula would read that as
      // 16.7 ohms; with half of 75 in place of 25 it gives 37.5 * 0.4 / 0.6 = 25.
      const cd s21 = 2.0 * z / (2.0 * z + 75.0);
      return r == c ? s21 - 1.0 : s21;
    };
    PortNetworkPtr source = network(2, freqs, at75);
    PelzoParameterMatrix matrix = source->getMatrix();
    matrix.setParameterType(type);
    // The S values were computed for 75 ohms, so this states their reference and must not rescale
    // them.
    matrix.setRefImpedance(ImpedanceValue(75.0, Ohm));
    source->setMatrix(matrix, true);
    ComponentPlotData at_75;
    at_75.setSourcePortNetwork(source);
    const QVector<double> values = at_75.getComponentYValues(0, PlotComponentPdn, 1, 0);
    ASSERT_EQ(values.size(), int(shunts.size())) << type;
    for (size_t i = 0; i < shunts.size(); ++i)
      EXPECT_NEAR(values[int(i)], std::abs(shunts[i]), 1e-12 * (1.0 + std::abs(shunts[i])))
          << type << " " << i;
  }

  // S21 = 0, 0.5 and 1: a short, 25 ohms, an open.
  const std::vector<double> s21 = {0.0, 0.5, 1.0};
  // Only element (1, 0) carries the values; the others hold 0.3 + 0.1j, so a curve taken from S12
  // or a reflection would fail. Four ports show that the PDN curve uses S21 for larger networks
  // too.
  const auto direct = [&](int r, int c, double f) {
    return r == 1 && c == 0 ? cd(s21[size_t(std::lround(f)) - 1], 0.0) : cd(0.3, 0.1);
  };
  ComponentPlotData plain;
  plain.setSourcePortNetwork(network(4, {1.0, 2.0, 3.0}, direct));
  const QVector<double> values = plain.getComponentYValues(0, PlotComponentPdn, 1, 0);
  ASSERT_EQ(values.size(), 3);
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[1], 25.0);
  // S21 = 1 makes 1 - S21 zero. The curve must then hold infinity, not NaN, which would not
  // compare equal.
  EXPECT_EQ(values[2], std::numeric_limits<double>::infinity());
  // Differential mode leaves the PDN curve on the source network.
  ASSERT_TRUE(plain.setDiffMode(0));
  // In mixed mode element (1, 0) is a mix of several single-ended elements, so reading the plot
  // network here would change the curve.
  EXPECT_EQ(plain.getComponentYValues(0, PlotComponentPdn, 1, 0), values);

  // A 1-port has no S21, so the curve is empty even though index 0 is asked for.
  ComponentPlotData one;
  one.setSourcePortNetwork(network(1, freqs, [](int, int, double) { return cd(0.5, 0.0); }));
  EXPECT_TRUE(one.getComponentYValues(0, PlotComponentPdn, 1, 0).isEmpty());
}

// The Smith chart shows reflections: a network stored as Z, Y or ABCD is shown through its S
// form (names and values those of the S network), in differential mode too; a type without an
// S form shows nothing rather than its own values as reflections.
TEST(ComponentPlotDataTest, SmithChartShowsTheSFormOfEveryStoredType) {
  const PortNetworkPtr s_form = network(4, kFreqs, fourPortElement);
  ComponentPlotData reference;
  reference.setSourcePortNetwork(s_form);
  // The order matters: reference is switched to differential mode in the second pass and stays
  // there, which the check of SDD11 after the loop relies on.
  for (const bool diff : {false, true}) {
    SCOPED_TRACE(diff ? "differential" : "single-ended");
    if (diff) {
      ASSERT_TRUE(reference.setDiffMode(1));
    }
    for (const ParameterType type : {ParameterZ, ParameterY, ParameterABCD}) {
      SCOPED_TRACE(type);
      // The clone keeps s_form as it is; reference reads from s_form in every pass.
      PortNetworkPtr stored = s_form->clone();
      PelzoParameterMatrix matrix = stored->getMatrix();
      // Unlike setParameterType, this computes new numbers, so the network is the same one in
      // another form and its S form must match the reference.
      matrix.convertParameterType(type);
      stored->setMatrix(matrix, true);
      ComponentPlotData data;
      data.setSourcePortNetwork(stored);
      if (diff && type == ParameterABCD)
        continue;  // no mixed-mode form of an ABCD matrix is looked at here
      if (diff) {
        ASSERT_TRUE(data.setDiffMode(1));
      }
      // These are the diagonal elements of a 4 x 4 matrix counted row by row, that is, the
      // reflections: 5 is row 1, column 1.
      for (const int element : {0, 5, 10, 15}) {
        EXPECT_EQ(data.getElementName(element, PlotComponentSmith),
                  reference.getElementName(element, PlotComponentSmith));
        for (const int value_type : {Core::ComponentRe, Core::ComponentIm}) {
          const QVector<double> want =
              reference.getComponentYValues(element, PlotComponentSmith, value_type, 0);
          const QVector<double> got =
              data.getComponentYValues(element, PlotComponentSmith, value_type, 0);
          ASSERT_EQ(got.size(), want.size());
          for (int i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << element;
        }
      }
      // The other plots keep the stored values and names.
      EXPECT_EQ(data.getElementName(0, PlotComponentRealImag).left(1),
                QString::fromLatin1(type == ParameterABCD ? "A"
                                    : type == ParameterZ  ? "Z"
                                                          : "Y"))
          << data.getElementName(0, PlotComponentRealImag).toStdString();
      EXPECT_EQ(stored->getMatrix().getParameterType(), type);
    }
  }
  EXPECT_EQ(reference.getElementName(0, PlotComponentSmith), "SDD11");

  PortNetworkPtr h = s_form->clone();
  PelzoParameterMatrix matrix = h->getMatrix();
  // Only the type changes here, not the numbers. The Smith chart must come out empty because of
  // the type, while the real and imaginary plot still has a value for each frequency.
  matrix.setParameterType(ParameterH);
  h->setMatrix(matrix, true);
  ComponentPlotData no_s_form;
  no_s_form.setSourcePortNetwork(h);
  orim_test::LogCapture log;
  EXPECT_TRUE(no_s_form.getComponentYValues(0, PlotComponentSmith, Core::ComponentRe, 0).isEmpty());
  EXPECT_EQ(no_s_form.getComponentYValues(0, PlotComponentRealImag, Core::ComponentRe, 0).size(),
            int(kFreqs.size()));
}

// Without a source network the curves come from the list of custom components. The index then
// picks an entry directly, whatever the plot type, and each entry brings its own names, units and
// value type.
TEST(ComponentPlotDataTest, CustomCurves) {
  ComponentPlotData data;
  data.setName("meas.csv");
  EXPECT_FALSE(data.isPortNetworkData());
  CustomComponent hertz;
  hertz.name = "loss";
  hertz.x_values = {0.0, 1e9, 2e9};
  hertz.frequency_unit = 0;
  // There is one y value more than x values. The points further down end with the shorter list, so
  // 7.0 is never paired.
  hertz.y_values = {-20.0, -3.0, 5.0, 7.0};
  hertz.value_type = 8;
  CustomComponent plain;
  plain.name = "count";
  plain.prefix_with_data_name = false;
  plain.x_values = {1.0, 2.0};
  plain.frequency_unit = 0;
  plain.x_is_frequency = false;
  plain.y_values = {0.5, 0.01};
  plain.suppress_value_axis_titles = true;
  CustomComponent odd_unit;
  odd_unit.x_values = {1.0, 2.0};
  // Unit 7 is outside the known units 0 (Hz) to 3 (GHz), so no factor exists for converting from
  // it. Asking for 7 itself still works, as nothing needs converting.
  odd_unit.frequency_unit = 7;
  data.customComponents() << hertz << plain << odd_unit;

  EXPECT_EQ(data.getNumComponents(PlotComponentMagnPhase), 3);
  EXPECT_EQ(data.getNumComponents(PlotComponentSmith), 3);
  EXPECT_EQ(data.getElementName(0, PlotComponentSmith), "loss");
  EXPECT_EQ(data.getComponentName(0, PlotComponentMagnPhase), "loss");
  // Custom curves join the data name and the curve name with a space, network curves with an
  // underscore.
  EXPECT_EQ(data.getFullComponentName(0, PlotComponentMagnPhase), "meas.csv loss");
  EXPECT_EQ(data.getFullComponentName(1, PlotComponentMagnPhase), "count");
  EXPECT_EQ(data.getComponentValueType(0, true), 8);
  EXPECT_TRUE(data.hasFrequencyXValues(0));
  EXPECT_FALSE(data.hasFrequencyXValues(1));
  EXPECT_TRUE(data.suppressesValueAxisTitles(1));

  using V = QVector<double>;
  // Written as products on purpose: the vectors are compared exactly, and 2e9 * 1e-9 need not be
  // the same double as 2.0.
  const V ghz = {0.0, 1e9 * 1e-9, 2e9 * 1e-9};
  EXPECT_EQ(data.getComponentXValues(0, 3, 0), ghz);
  EXPECT_EQ(data.getComponentXValues(0, 0, 0), hertz.x_values);
  EXPECT_EQ(data.getComponentXValues(1, 3, 0), plain.x_values) << "not frequencies";
  EXPECT_EQ(data.getComponentXValues(2, 3, 0), V({0.0, 0.0})) << "unit outside 0..3";
  EXPECT_EQ(data.getComponentXValues(2, 7, 0), odd_unit.x_values) << "the same unit";
  // The log axes: a first frequency of 0 moves half-way to the second, values below 0.01
  // move up until the smallest is 0.01.
  EXPECT_EQ(data.getComponentXValues(0, 3, 1), V({ghz[1] * 0.5, ghz[1], ghz[2]}));
  EXPECT_EQ(data.getComponentXValues(0, 3, 2), ghz) << "only 1 means log";
  // The smallest value is -20, so the whole curve moves up by 20.01: -3 becomes 17.01 and the
  // differences between the values stay. The next curve already has 0.01 as its smallest value and
  // is left alone.
  const V y = data.getComponentYValues(0, PlotComponentMagnPhase, 1, 1);
  ASSERT_EQ(y.size(), 4);
  EXPECT_NEAR(y[0], 0.01, 1e-12);
  EXPECT_NEAR(y[1], 17.01, 1e-12);
  EXPECT_EQ(data.getComponentYValues(1, PlotComponentMagnPhase, 1, 1), plain.y_values);
  EXPECT_EQ(data.getComponentYValues(0, PlotComponentPdn, 1, 0), hertz.y_values);
  const QVector<QPointF> points = data.getComponentPoints(3, 0, PlotComponentMagnPhase, 1, 0, 0);
  EXPECT_EQ(points, QVector<QPointF>({{0.0, -20.0}, {ghz[1], -3.0}, {ghz[2], 5.0}}));

  // Past the list: the defaults.
  for (int index : {3, -1}) {
    EXPECT_EQ(data.getElementName(index, PlotComponentMagnPhase), "");
    EXPECT_EQ(data.getFullComponentName(index, PlotComponentMagnPhase), "meas.csv ");
    EXPECT_TRUE(data.hasFrequencyXValues(index));
    EXPECT_FALSE(data.suppressesValueAxisTitles(index));
    // The value type is that of a default entry, real, although the flag asks for magnitude and
    // phase, for which a network curve would give 1 or 2.
    EXPECT_EQ(data.getComponentValueType(index, false), 4);
    EXPECT_TRUE(data.getComponentXValues(index, 2, 1).isEmpty());
    EXPECT_TRUE(data.getComponentYValues(index, 1, 1, 1).isEmpty());
  }
  const CustomComponent defaults;
  EXPECT_EQ(defaults.frequency_unit, 3);
  EXPECT_TRUE(defaults.prefix_with_data_name);
}

// The log axis rule holds for network frequencies as well: 0, 2 and 4 GHz become 1, 2 and 4, since
// 0 has no logarithm. It works in the unit asked for, so in Hz the first value is 1e9.
TEST(ComponentPlotDataTest, NetworkFrequenciesOnALogAxis) {
  ComponentPlotData data;
  data.setSourcePortNetwork(
      network(2, {0.0, 2e9, 4e9}, [](int, int, double) { return cd(0.5, 0.0); }));
  const QVector<double> ghz = data.getComponentXValues(0, 3, 0);
  ASSERT_EQ(ghz.size(), 3);
  EXPECT_EQ(ghz[0], 0.0);
  EXPECT_DOUBLE_EQ(ghz[1], 2.0);
  EXPECT_DOUBLE_EQ(ghz[2], 4.0);
  EXPECT_EQ(data.getComponentXValues(0, 3, 1), QVector<double>({ghz[1] * 0.5, ghz[1], ghz[2]}));
  EXPECT_EQ(data.getComponentXValues(0, 0, 1), QVector<double>({1e9, 2e9, 4e9}));
}

}  // namespace
