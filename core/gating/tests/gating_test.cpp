// Window values, gate intervals and gates against closed forms and against
// an independent computation of the gate's integrate-window-differentiate
// steps; the gate around a lone reflection on the way to time and back.
#include "core/gating/gating.h"
#include "core/gating/gating_settings.h"
#include "core/gating/gating_window.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/port_network.h"
#include "libraries/sparameters/passivity.h"
#include "libraries/support/errors.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string errorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "<no error>";
}

std::vector<double> window(int id, int n) {
  std::vector<double> w(static_cast<size_t>(n), -7.0);
  gatingGetWindowFunction(id)(w, n);
  return w;
}

TEST(GatingWindows, ValuesAtKnownPointsAndNames) {
  struct Case {
    const char* name;
    int id;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"hanning 3: no zero ends", GatingWindowHanning, {0.5, 1.0, 0.5}},
      {"hamming 3", GatingWindowHamming, {0.08, 1.0, 0.08}},
      {"blackman 3", GatingWindowBlackman, {0.0, 1.0, 0.0}},
      {"rectangular 2", GatingWindowRectangular, {1.0, 1.0}},
      {"triangular 3 (odd)", GatingWindowTriangular, {0.5, 1.0, 0.5}},
      {"triangular 4 (even)", GatingWindowTriangular, {0.25, 0.75, 0.75, 0.25}},
      {"bartlett-hann 3", GatingWindowBartlettHann, {0.0, 1.0, 0.0}},
      // Flat top sums its five coefficients at the centre and alternates them at the ends.
      {"flat top 3", GatingWindowFlatTop, {-0.000421051, 1.000000003, -0.000421051}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> w = window(c.id, static_cast<int>(c.expected.size()));
    for (size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], c.expected[k], 1e-15) << k;
  }
  // Only ids of the enumeration have a generator.
  EXPECT_EQ(gatingGetWindowFunction(7), nullptr);
  EXPECT_EQ(gatingGetWindowFunction(-1), nullptr);

  const QStringList storable = {"hanning",     "hamming",    "blackman",    "flattop",
                                "rectangular", "triangular", "bartletthann"};
  ASSERT_EQ(getGatingWindowFunctions(), (QVector<int>{0, 1, 2, 3, 4, 5, 6}));
  for (int id : getGatingWindowFunctions()) {
    EXPECT_EQ(getGatingWindowFunctionStorableNames().value(id), storable[id]);
    EXPECT_EQ(gatingWindowFunctionFromStorableName(storable[id], -1), id);
    EXPECT_FALSE(getGatingWindowFunctionDisplayNames().value(id).isEmpty());
  }
  EXPECT_EQ(getGatingWindowFunctionDisplayNames().value(GatingWindowBartlettHann), "BartlettHann");
  EXPECT_EQ(getGatingWindowFunctionStorableNames().value(7), QString());
  EXPECT_EQ(gatingWindowFunctionFromStorableName("Hanning", 4), 4);  // names are exact
}

TEST(GatingIntervals, FindTheSamplesAroundTheGate) {
  const std::vector<double> axis = {0.0, 1.0, 2.0, 3.0, 4.0};
  struct Case {
    const char* name;
    std::vector<double> t;
    double start, stop;
    int start_index, stop_index;
    std::string error;
  };
  const std::string kOrder = "Start point must be less than stop point.";
  const std::string kInvalid = "Invalid start and stop points given.";
  const Case cases[] = {
      {"on samples", axis, 1.0, 3.0, 1, 3, ""},
      {"between samples widen outwards", axis, 0.5, 2.5, 0, 3, ""},
      {"within one step: those two samples", axis, 1.2, 1.8, 1, 2, ""},
      {"beyond both ends clamps", axis, -5.0, 9.0, 0, 4, ""},
      {"start equals stop", axis, 2.0, 2.0, 0, 0, kOrder},
      {"start after stop", axis, 3.0, 1.0, 0, 0, kOrder},
      {"NaN start", axis, kNaN, 1.0, 0, 0, kOrder},
      {"stop at the first sample", axis, -1.0, 0.0, 0, 0, kInvalid},
      {"start at the last sample", axis, 4.0, 5.0, 0, 0, kInvalid},
      {"one-sample axis", {0.0}, -1.0, 1.0, 0, 0, kInvalid},
      {"empty axis", {}, 0.0, 1.0, 0, 0, "Condition !t.empty() failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int s = -1, e = -1;
    const std::string error =
        errorOf([&] { Core::gatingGetIntervalIndices(c.t, c.start, c.stop, s, e); });
    if (c.error.empty()) {
      EXPECT_EQ(error, "<no error>");
      EXPECT_EQ(s, c.start_index);
      EXPECT_EQ(e, c.stop_index);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

// A rectangular gate over the whole axis leaves the integral alone apart
// from its starting value x[0]: the bandpass gives x[k] - (-1)^k x[0], the
// notch the constant integral x[0], whose derivative alternates.
TEST(GatingSignals, WholeAxisRectangularGate) {
  const std::vector<double> t = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  const std::vector<double> x = {0.3, -1.0, 2.5, 0.25, 4.0, -3.0, 0.5, 1.5};
  for (bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "bandpass" : "notch");
    std::vector<double> out;
    Core::gatingApplyFunctionToSignal(out, x, t, -1.0, 1.0, inside, GatingWindowRectangular);
    ASSERT_EQ(out.size(), x.size());
    for (size_t k = 0; k < x.size(); ++k) {
      const double alternating = (k % 2 == 0 ? 1.0 : -1.0) * x[0];
      EXPECT_NEAR(out[k], inside ? x[k] - alternating : alternating, 1e-12) << k;
    }
  }
}

// Samples 3 .. 8 of a 12-sample signal 0.25 s apart, x[k] = sin(0.7 k) +
// 0.1 k - 0.3; the expected values come from a separate array computation of
// the trapezoid integral, the bandpass integral (that of x w from the gate's
// start, held after it; the notch is the rest) and its inverse.
TEST(GatingSignals, WindowedGatesMatchAnIndependentComputation) {
  std::vector<double> t, x;
  for (int k = 0; k < 12; ++k) {
    t.push_back(0.25 * k);
    x.push_back(std::sin(0.7 * k) + 0.1 * k - 0.3);
  }
  struct Case {
    const char* name;
    int window;
    bool inside;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"hanning notch",
       GatingWindowHanning,
       false,
       {-0.3, 0.444217687237691, 0.88544972998846, 0.863209366648874, 0.006593525524459798,
        0.155037447967467, -0.1908054627480158, -0.06391879180175297, -0.26905858879218103,
        0.7546058514042093, 1.2191946477989297, 1.9259601847968597}},
      // Blackman's ends are 0: the bandpass is x w itself and nothing follows the gate.
      {"blackman bandpass",
       GatingWindowBlackman,
       true,
       {0.0, 0.0, 0.0, 0.0, 0.08733263322430417, -0.12804961884926908, -0.48539921132139957,
        -0.11693909448022238, 0.0, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> out;
    Core::gatingApplyFunctionToSignal(out, x, t, 0.75, 2.0, c.inside, c.window);
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k], c.expected[k], 1e-12) << k;
    // Before the gate: exactly zero for a bandpass, the input itself for a notch.
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(out[k], c.inside ? 0.0 : x[k]) << k;
  }
}

TEST(GatingSignals, RefusesWhatCannotBeGated) {
  const std::vector<double> t = {0.0, 1.0, 2.0};
  const std::vector<double> x = {1.0, 2.0, 3.0};
  std::vector<double> out;
  EXPECT_EQ(errorOf([&] { Core::gatingApplyFunctionToSignal(out, {}, {}, 0, 1, true, 4); }),
            "Condition !x_original.empty() failed.");
  EXPECT_EQ(errorOf([&] {
              Core::gatingApplyFunctionToSignal(out, x, {0.0, 1.0}, 0, 1, true, 4);
            }),
            "Condition t.size() == x_original.size() failed.");
  EXPECT_EQ(errorOf([&] { Core::gatingApplyFunctionToSignal(out, x, t, 0, 1, true, 9); }),
            "Unknown window function 9.");
  EXPECT_EQ(errorOf([&] {
              Core::gatingApplyFunctionToVector(out, x, {1.0, 1.0}, 0, 2, true, 1);
            }),
            "Condition window.size() == stop_index - start_index + 1 failed.");
  EXPECT_EQ(errorOf([&] {
              Core::gatingApplyFunctionToVector(out, x, {1.0, 1.0}, 1, 3, true, 1);
            }),
            "Condition stop_index >= 0 && stop_index < x_original.size() failed.");
  EXPECT_TRUE(out.empty());
}

// A network of time parameters 0.1 ns apart whose elements hold distinct ramps.
PortNetworkPtr timeNetwork(int ports = 2, int samples = 40) {
  std::vector<double> t(samples), re(ports * ports * samples), im(re.size(), 0.0);
  for (int k = 0; k < samples; ++k) {
    t[k] = k * 1e-10;
    for (int e = 0; e < ports * ports; ++e)
      re[e + ports * ports * k] = (e + 1) * std::sin(0.3 * k + e);
  }
  PelzoParameterMatrix matrix = orim_test::makeMatrix(ports, orim_test::linearFreqs(1e9, 1e9, 3),
                                                      [](int, int, double) { return Complex(); });
  matrix.setTimePoints(t);
  matrix.setTimeStep(t[1]);
  matrix.setFreq({}, 0);
  matrix.setDataVectors(re, im);
  matrix.setParameterType(ParameterTime);
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(matrix), true);
  return network;
}

Core::GatingSingleGate gate(int window, double start_ns, double stop_ns, bool inside,
                            QVector<PortIndexPair> affected, bool all = false) {
  Core::GatingSingleGate g;
  g.window_function_ = static_cast<GatingWindowFunction>(window);
  g.start_ = start_ns;
  g.stop_ = stop_ns;
  g.inside_ = inside;
  g.affected_components_ = affected;
  g.all_affected_ = all;
  return g;
}

// What the signal gate makes of one element under the gates in order.
std::vector<double> gatedElement(const PelzoParameterMatrix& m, int row, int col,
                                 const QVector<Core::GatingSingleGate>& gates) {
  std::vector<double> x = m.getTimeData(row, col);
  for (const Core::GatingSingleGate& g : gates)
    Core::gatingApplyFunctionToSignal(x, x, m.getTimePoints(), g.start_ * 1e-9, g.stop_ * 1e-9,
                                      g.inside_, g.window_function_);
  return x;
}

TEST(GatingMatrices, GatesTheChosenElementsInListOrder) {
  const Core::GatingSingleGate notch21 = gate(GatingWindowHanning, 0.8, 2.1, false, {{1, 0}});
  const Core::GatingSingleGate band_all = gate(GatingWindowTriangular, 0.5, 3.0, true, {}, true);
  const Core::GatingSingleGate nothing = gate(GatingWindowRectangular, 0.5, 3.0, true, {});
  struct Case {
    const char* name;
    QVector<Core::GatingSingleGate> gates;
    QVector<PortIndexPair> components;
    // Gates each element (row-major) sees, in order.
    QVector<QVector<Core::GatingSingleGate>> per_element;
  };
  const Case cases[] = {
      {"listed element only", {notch21}, {}, {{}, {}, {notch21}, {}}},
      {"all affected, in list order",
       {notch21, band_all},
       {},
       {{band_all}, {band_all}, {notch21, band_all}, {band_all}}},
      {"order matters",
       {band_all, notch21},
       {},
       {{band_all}, {band_all}, {band_all, notch21}, {band_all}}},
      {"components restrict",
       {notch21, band_all},
       {{1, 0}, {1, 1}},
       {{}, {}, {notch21, band_all}, {band_all}}},
      {"a gate that affects nothing", {nothing}, {}, {{}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PortNetworkPtr network = timeNetwork();
    const PelzoParameterMatrix before = network->getMatrix();
    Core::GatingSettings settings;
    settings.gates_ = c.gates;
    gatingApplyToParameterMatrix(network, settings, c.components);
    const PelzoParameterMatrix& after = network->getMatrix();
    EXPECT_EQ(after.getTimePoints(), before.getTimePoints());
    for (int e = 0; e < 4; ++e) {
      const std::vector<double> expected = gatedElement(before, e / 2, e % 2, c.per_element[e]);
      EXPECT_EQ(after.getTimeData(e / 2, e % 2), expected) << e;
    }
  }
  // The two orders really differ, so the case above tells them apart.
  const PelzoParameterMatrix m = timeNetwork()->getMatrix();
  EXPECT_NE(gatedElement(m, 1, 0, {notch21, band_all}), gatedElement(m, 1, 0, {band_all, notch21}));
}

// A 16-port of 300 samples takes the threads; elements see different lists of gates (all
// three, two of them, or the notch alone on a listed element), in blocks that do not fill up.
TEST(GatingMatrices, LargeMatricesGateEachElementByItsOwnGates) {
  QVector<PortIndexPair> listed;
  for (int row = 0; row < 16; row += 3)
    for (int col = 1; col < 16; col += 4) listed.append(PortIndexPair(row, col));
  const Core::GatingSingleGate band_all = gate(GatingWindowHanning, 2.0, 20.0, true, {}, true);
  const Core::GatingSingleGate notch = gate(GatingWindowBlackman, 5.0, 9.5, false, listed);
  const Core::GatingSingleGate outside_all = gate(GatingWindowHamming, 12.0, 25.0, false, {}, true);
  Core::GatingSettings settings;
  settings.gates_ = {band_all, notch, outside_all};
  const PortNetworkPtr network = timeNetwork(16, 300);
  const PelzoParameterMatrix before = network->getMatrix();
  // The rows below port 12 are left out; the listed elements there see no gate at all.
  QVector<PortIndexPair> components;
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 16; ++col) components.append(PortIndexPair(row, col));
  gatingApplyToParameterMatrix(network, settings, components);
  const PelzoParameterMatrix& after = network->getMatrix();
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      QVector<Core::GatingSingleGate> seen;
      if (row < 12) {
        seen.append(band_all);
        if (listed.contains(PortIndexPair(row, col)))
          seen.append(notch);
        seen.append(outside_all);
      }
      ASSERT_EQ(after.getTimeData(row, col), gatedElement(before, row, col, seen))
          << row << "," << col;
    }
  }
}

TEST(GatingMatrices, RefusalsLeaveTheNetworkAlone) {
  struct Case {
    const char* name;
    QVector<Core::GatingSingleGate> gates;
    std::string error;
  };
  const Case cases[] = {
      {"unknown window, named by its gate",
       {gate(GatingWindowHanning, 0.5, 1.0, true, {}, true), gate(12, 0.5, 1.0, true, {}, true)},
       "Gate 2 has an unknown window function (12)."},
      // The first gate has run on the copy when the second fails.
      {"a later gate fails",
       {gate(GatingWindowHanning, 0.5, 1.0, true, {}, true),
        gate(GatingWindowHanning, 2.0, 1.0, true, {}, true)},
       "Start point must be less than stop point."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PortNetworkPtr network = timeNetwork();
    const std::vector<double> before = network->getMatrix().getFirstValues();
    Core::GatingSettings settings;
    settings.gates_ = c.gates;
    EXPECT_EQ(errorOf([&] { gatingApplyToParameterMatrix(network, settings, {}); }), c.error);
    EXPECT_EQ(network->getMatrix().getFirstValues(), before);
  }
}

// S11 holds reflections of 0.4 at 0.5 ns and 0.3 at 2 ns, S21 a line. The
// tool's path: a copy extrapolated by 25 % to time, a rectangular bandpass
// from 0 on S11, and back on the original frequencies. The pulse centre
// (about 60 ps) keeps the first reflection well inside the gate.
//
// The extrapolation continues S11 above 20 GHz as one phasor with the local
// group delay there, (0.4 * 0.5 + 0.3 * 2) / 0.7 = 1.14 ns; in time that
// band shows as an echo near 1.2 ns. A gate edge across it leaves about
// 0.03 at the top of the compared band, one clear of it stays within 0.02.
TEST(GatingRoundTrip, AGateAroundALoneReflectionKeepsItAndRemovesTheOther) {
  const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 2000);  // to 20 GHz
  const PelzoParameterMatrix source = orim_test::makeMatrix(2, f, [](int r, int c, double hz) {
    const double w = 2 * M_PI * hz;
    if (r == 0 && c == 0)
      return 0.4 * std::polar(1.0, -w * 0.5e-9) + 0.3 * std::polar(1.0, -w * 2e-9);
    if (r != c)
      return std::polar(0.9, -w * 0.3e-9);
    return Complex();
  });
  PelzoParameterMatrix extrapolated = source;
  extrapolated.extrapolate(0.25);
  const TimeValue rise{kNaN, TimeS}, delay{0.0, TimeNs};
  PelzoParameterMatrix time;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(extrapolated, time, rise, delay);

  struct Case {
    const char* name;
    double stop_ns;  // 0: no gate
    double tolerance;
  };
  const Case cases[] = {
      {"no gate: the original comes back", 0.0, 0.02},
      {"gate clear of the extrapolation echo", 1.0, 0.02},
      {"gate edge on the extrapolation echo", 1.2, 0.04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortNetworkPtr network(new Core::PortNetwork());
    network->setMatrix(time, true);
    if (c.stop_ns > 0) {
      Core::GatingSettings settings;
      settings.gates_ = {gate(GatingWindowRectangular, 0.0, c.stop_ns, true, {{0, 0}})};
      gatingApplyToParameterMatrix(network, settings, {});
    }
    PelzoParameterMatrix back;
    Core::ParameterMatrixOperations::convertTimeParametersToFreq(source, network->getMatrix(), back,
                                                                 rise, delay);
    ASSERT_EQ(back.getNumFreqs(), f.size());
    double worst_s11 = 0, worst_s21 = 0;
    for (size_t p = 0; f[p] < 0.8 * f.back(); ++p) {
      const double w = 2 * M_PI * f[p];
      const Complex s11 =
          c.stop_ns > 0 ? 0.4 * std::polar(1.0, -w * 0.5e-9) : source.getComplex(0, 0, p);
      worst_s11 = std::max(worst_s11, std::abs(back.getComplex(0, 0, p) - s11));
      worst_s21 =
          std::max(worst_s21, std::abs(back.getComplex(1, 0, p) - source.getComplex(1, 0, p)));
    }
    EXPECT_LT(worst_s11, c.tolerance);
    EXPECT_LT(worst_s21, 0.02);  // not gated
  }
}

}  // namespace

// The example matched line (50 MHz .. 40 GHz, 200 ps) to time at the default rise time, gated,
// and back, for every window. Its pulse sits near 0.25 ns and the record is empty long before
// 5 ns. A bandpass that holds the whole response (-1 .. 3 ns, the window over the record's
// 0 .. 3 ns) weights the pulse by the window there and leaves nothing after the gate; a notch
// over 5 .. 9 ns changes nothing. Weighting the integral by the window instead gave |S21| up
// to 13 600 (bandpass) and 4 041 (Hanning notch): the integral jumped after the gate, and the
// derivative turned the jump into an alternating train.
TEST(GatingRoundTrip, EveryWindowKeepsTheLineItHolds) {
  Core::PortNetwork file;
  ASSERT_EQ(file.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/matched_line.s2p"), QString());
  const PelzoParameterMatrix source = file.getMatrix();
  const TimeValue rise{kNaN, TimeS}, delay{0.0, TimeNs};
  PelzoParameterMatrix time;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(source, time, rise, delay);
  const std::vector<double>& t = time.getTimePoints();
  const std::vector<double> s21 = time.getTimeData(1, 0);
  const size_t peak = static_cast<size_t>(std::max_element(s21.begin(), s21.end()) - s21.begin());
  ASSERT_NEAR(t[peak], 0.25e-9, 0.02e-9);
  const std::vector<double> f = source.getFreqValues(FrequencyHz);

  for (int id : getGatingWindowFunctions()) {
    SCOPED_TRACE(getGatingWindowFunctionStorableNames().value(id).toStdString());
    int s = 0, e = 0;
    Core::gatingGetIntervalIndices(t, -1e-9, 3e-9, s, e);
    const double weight = window(id, e - s + 1)[peak - static_cast<size_t>(s)];
    struct Case {
      const char* name;
      Core::GatingSingleGate gate;
      double scale;  // of the line that comes back
    };
    const Case cases[] = {
        {"bandpass holding the response", gate(id, -1.0, 3.0, true, {}, true), weight},
        {"notch over an empty stretch", gate(id, 5.0, 9.0, false, {}, true), 1.0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      PortNetworkPtr network(new Core::PortNetwork());
      network->setMatrix(time, true);
      Core::GatingSettings settings;
      settings.gates_ = {c.gate};
      gatingApplyToParameterMatrix(network, settings, {});
      // Nothing alternates after the gate beyond what the rectangular window leaves: the
      // band-limited pulse still rings at the gate's edge (a few 1e-4 of its peak), and the
      // edge sample times the window's end value alternates from there on. The jump of the
      // windowed integral gave 3.5 times the peak.
      const std::vector<double> gated = network->getMatrix().getTimeData(1, 0);
      const double after = c.gate.inside_ ? 3.1e-9 : 9.1e-9;
      double trail = 0;
      for (size_t k = 0; k < t.size(); ++k) {
        if (t[k] > after)
          trail = std::max(trail, std::abs(gated[k] - (c.gate.inside_ ? 0.0 : s21[k])));
      }
      EXPECT_LT(trail, 1e-3 * s21[peak]);
      PelzoParameterMatrix back;
      Core::ParameterMatrixOperations::convertTimeParametersToFreq(source, network->getMatrix(),
                                                                   back, rise, delay);
      double worst = 0;
      for (size_t p = 0; f[p] <= 30e9; ++p)
        worst = std::max(worst,
                         std::abs(back.getComplex(1, 0, p) - c.scale * source.getComplex(1, 0, p)));
      EXPECT_LT(worst, 0.02) << "weight " << c.scale;
    }
  }
}

namespace {

// What a gated result is told, as one message per kind: the warning that the gated
// S-parameters are not passive, or the Info note of a band a long rise time amplifies.
struct GatedWords {
  QString not_passive;  // the warning, or empty
  QString amplified;    // the Info note, or empty
  QStringList others;
};

GatedWords gatedWords(const orim_test::MessageLog& log) {
  GatedWords words;
  for (int i = 0; i < log.lines.size(); ++i) {
    const QString& line = log.lines[i];
    if (line.startsWith("The gated S-parameters are not passive") &&
        log.levels[i] == MessageLevel::Warning)
      words.not_passive = line;
    else if (line.contains("amplifies what a gate leaves") && log.levels[i] == MessageLevel::Info)
      words.amplified = line;
    else
      words.others << line;
  }
  return words;
}

// The largest singular value of every point's S matrix.
std::vector<double> largestSingularValues(const PelzoParameterMatrix& m) {
  std::vector<double> sigmas(m.getNumFreqs());
  pelzo_int32 passive = 0, intervals = 0, error = -1;
  pelzoPassivityCheck(&m, 1.0, &passive, sigmas.data(), &intervals, &error);
  EXPECT_EQ(error, 0);
  return sigmas;
}

constexpr double kNeperPerDbSqrtHz = 1.0 / (8.685889638 * 31622.7766);  // dB/sqrt(GHz) in Np

// `source` to time at `rise_ps` (NaN: the default), or its copy extended by 25 % as the Gating
// tool converts it, gated by `gates` and back onto `source`.
PelzoParameterMatrix gatedRoundTrip(const PelzoParameterMatrix& source, bool extended,
                                    double rise_ps, const QVector<Core::GatingSingleGate>& gates) {
  PelzoParameterMatrix converted = source;
  if (extended)
    converted.extrapolate(0.25);
  const TimeValue rise{rise_ps, TimePs}, delay{0.0, TimeNs};
  PelzoParameterMatrix time;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(converted, time, rise, delay);
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(time, true);
  Core::GatingSettings settings;
  settings.gates_ = gates;
  gatingApplyToParameterMatrix(network, settings, {});
  PelzoParameterMatrix back;
  Core::ParameterMatrixOperations::convertTimeParametersToFreq(source, network->getMatrix(), back,
                                                               rise, delay);
  return back;
}

}  // namespace

// Rise times of the user's on the way to time and back, with and without a gate, on a lossy
// 50 ohm line (0.5 dB/sqrt(GHz), 1 ns) gated around its pulse and on a 60 ohm one gated between
// the reflections of its launches. A rise time longer than the band's default divides the top
// of the band by a weaker pulse than the default's there. Converted from the line itself, the
// time parameters end at the top of its band, where the gate's edges leave a residue: those
// results are not passive at the top at every rise time (|S21| 5.4 to 160 here), which the
// warning names with that cause and, where the band reaches the amplified one, with the rise
// time's. Converted from a copy extended by 25 %, as the Gating tool converts, the gated line
// stays passive and as right as at the default: the amplified band is told at Info level, not
// called unreliable. Below the band a long rise time amplifies, the gated and the ungated
// results agree with the closed form as the default's do, and with no gate the whole band comes
// back.
TEST(GatingRoundTrip, RiseTimesLongerThanTheDefaultAreToldTheBandTheyAmplify) {
  enum Gate { kNone, kAroundTheLine, kBetweenTheLaunches };
  struct Case {
    const char* name;
    double top_ghz;
    double rise_ps;  // NaN: the default
    Gate gate;
    const char* band;           // the band the amplification sentence names, or null for none
    bool not_passive;           // the warning that the gated result is not passive
    bool extrapolated = false;  // the tool's path: to time from a copy extended by 25 %
  };
  const Case cases[] = {
      {"20 GHz, default, line gated", 20, kNaN, kAroundTheLine, nullptr, true},
      {"20 GHz, 30 ps, line gated", 20, 30, kAroundTheLine, nullptr, true},
      {"20 GHz, 50 ps, line gated", 20, 50, kAroundTheLine, "above 17.1 GHz", true},
      {"20 GHz, 88 ps, line gated", 20, 88, kAroundTheLine, "above 9.73 GHz", true},
      {"20 GHz, 88.7 ps, line gated", 20, 88.7, kAroundTheLine, "above 9.66 GHz", true},
      {"40 GHz, default, line gated", 40, kNaN, kAroundTheLine, nullptr, true},
      {"40 GHz, 15 ps, line gated: passive, no words", 40, 15, kAroundTheLine, nullptr, false},
      {"40 GHz, 44 ps, line gated", 40, 44, kAroundTheLine, "above 19.5 GHz", true},
      {"40 GHz, 44.3 ps, line gated", 40, 44.3, kAroundTheLine, "above 19.3 GHz", true},
      {"20 GHz, default, launches gated", 20, kNaN, kBetweenTheLaunches, nullptr, true},
      {"20 GHz, 60 ps, launches gated", 20, 60, kBetweenTheLaunches, "above 14.3 GHz", true},
      {"20 GHz, 88 ps, launches gated", 20, 88, kBetweenTheLaunches, "above 9.73 GHz", true},
      {"20 GHz, default, no gate", 20, kNaN, kNone, nullptr, false},
      {"20 GHz, 88 ps, no gate", 20, 88, kNone, "above 9.73 GHz", false},
      {"40 GHz, 10 ps, no gate", 40, 10, kNone, nullptr, false},
      {"40 GHz, 44.3 ps, no gate", 40, 44.3, kNone, "above 19.3 GHz", false},
      // Extended to 25 GHz, the pulse of 40 ps is weakest above the band handed back: it keeps
      // more than 0.2 up to 21.4 GHz. At 50 and 64 ps the band from 17.1 and 13.4 GHz is named.
      {"20 GHz extended, default, line gated", 20, kNaN, kAroundTheLine, nullptr, false, true},
      {"20 GHz extended, 40 ps, line gated", 20, 40, kAroundTheLine, nullptr, false, true},
      {"20 GHz extended, 50 ps, line gated", 20, 50, kAroundTheLine, "above 17.1 GHz", false, true},
      {"20 GHz extended, 64 ps, line gated", 20, 64, kAroundTheLine, "above 13.4 GHz", false, true},
      {"20 GHz extended, 60 ps, launches gated", 20, 60, kBetweenTheLaunches, "above 14.3 GHz",
       false, true},
      {"40 GHz extended, 30 ps, line gated", 40, 30, kAroundTheLine, "above 28.6 GHz", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> f =
        orim_test::linearFreqs(c.top_ghz * 0.5e6, c.top_ghz * 0.5e6, 2000);
    orim_test::LineSpec spec;
    spec.delay_s = 1e-9;
    spec.loss_sqrt = 0.5 * kNeperPerDbSqrtHz;
    if (c.gate == kBetweenTheLaunches)
      spec.impedance = 60.0;
    const PelzoParameterMatrix source = orim_test::makeLine(spec, f);
    QVector<Core::GatingSingleGate> gates;
    if (c.gate != kNone)
      gates = {c.gate == kAroundTheLine ? gate(GatingWindowRectangular, -1.0, 3.0, true, {{1, 0}})
                                        : gate(GatingWindowRectangular, 0.6, 1.9, true, {{0, 0}})};
    orim_test::MessageLog messages;
    const PelzoParameterMatrix back = gatedRoundTrip(source, c.extrapolated, c.rise_ps, gates);
    ASSERT_EQ(back.getNumFreqs(), f.size());

    const GatedWords words = gatedWords(messages);
    EXPECT_TRUE(words.others.isEmpty()) << words.others.join('|').toStdString();
    EXPECT_EQ(!words.not_passive.isEmpty(), c.not_passive) << words.not_passive.toStdString();
    const QString amplifies =
        c.band ? QStringLiteral("amplifies what a gate leaves %1").arg(c.band) : QString();
    if (c.band && c.not_passive) {
      // The amplified band is named as a cause of the unreliable one.
      EXPECT_TRUE(words.not_passive.contains(amplifies)) << words.not_passive.toStdString();
      EXPECT_TRUE(words.amplified.isEmpty()) << words.amplified.toStdString();
    } else if (c.band) {
      EXPECT_TRUE(words.amplified.contains(amplifies)) << words.amplified.toStdString();
      EXPECT_TRUE(words.amplified.contains("stay as passive as the network"));
      EXPECT_FALSE(words.amplified.contains("not reliable"));
    } else {
      EXPECT_FALSE(messages.lines.join('|').contains("amplifies")) << words.amplified.toStdString();
    }
    if (c.not_passive && !c.extrapolated) {
      EXPECT_TRUE(words.not_passive.contains(
          QStringLiteral("The time parameters end at %1 GHz, the top of the network's band")
              .arg(c.top_ghz)))
          << words.not_passive.toStdString();
    }

    double limit_hz = f.back();
    if (c.band != nullptr)  // where the pulse keeps 0.2 of its weight
      limit_hz = 3.0 * std::sqrt(-2.0 * std::log(0.2)) / (2.0 * M_PI * c.rise_ps * 1e-12);
    // The gates' own error, as at the default rise time, stays below 0.8 of the band: 0.01;
    // extended, over the whole band below the amplified one (0.04 at the top between the
    // launches). Without a gate everything below the named band comes back (the last point is
    // the Nyquist bin, whose imaginary part is borrowed).
    const double checked_hz =
        c.gate == kNone || c.extrapolated ? limit_hz : std::min(limit_hz, 0.8 * f.back());
    const int row = c.gate == kBetweenTheLaunches ? 0 : 1;
    double worst = 0;
    for (size_t p = 0; p + 1 < f.size() && f[p] < checked_hz; ++p) {
      const Complex expected =
          c.gate == kBetweenTheLaunches ? Complex() : source.getComplex(row, 0, p);
      worst = std::max(worst, std::abs(back.getComplex(row, 0, p) - expected));
    }
    EXPECT_LT(worst, c.gate == kNone ? 0.005 : c.extrapolated ? 0.05 : 0.02);
    // The warning is where the result is not passive: above 1.05 somewhere, and only then.
    const std::vector<double> sigmas = largestSingularValues(back);
    EXPECT_EQ(*std::max_element(sigmas.begin(), sigmas.end()) > 1.05, c.not_passive);
  }
}

// Issue's case: a lossy 50 ohm line (1 ns, 0.5 dB/sqrt(GHz)) behind launches of 45 ohm and
// 20 ps, every element gated by a rectangular bandpass 0.6 .. 1.9 ns, which keeps the first
// transit and removes the launches' reflections and the echoes between them. The gated line
// alone is its closed form: no reflection, the transmission of both launches and the line.
// Converted from the network itself (a script's path), the time parameters end at the top of
// its band, where the gate's edges leave a residue: |S21| came back up to 80 at the default
// rise time and 32 / 38 at 10 / 30 ps, without a word. Now the band is named, with its cause;
// below 0.8 of the band the result is the closed form's. Converted from a copy extended by 25 %
// (the Gating tool's path) it is the closed form over the whole band, and passive, with no
// words at any rise time up to the default; a longer one is told the band it amplifies, at
// Info level (its results there are as right as the default's).
TEST(GatingRoundTrip, AGatedLineIsNamedWhereItComesBackNotPassive) {
  struct Case {
    double top_ghz;
    double rise_ps;  // NaN: the default
    bool extended;
    const char* named;  // the band the warning names, or null for no warning
    bool amplified_note;
  };
  const Case cases[] = {
      {20, kNaN, false, "at 20 GHz", false}, {20, 10, false, "at 20 GHz", false},
      {20, 30, false, "at 20 GHz", false},   {40, kNaN, false, "at 40 GHz", false},
      {40, 10, false, "at 40 GHz", false},   {40, 30, false, "at 40 GHz", false},
      {20, kNaN, true, nullptr, false},      {20, 10, true, nullptr, false},
      {20, 30, true, nullptr, false},        {20, 60, true, nullptr, true},
      {40, kNaN, true, nullptr, false},      {40, 10, true, nullptr, false},
      {40, 30, true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.top_ghz) + " GHz, " + std::to_string(c.rise_ps) + " ps" +
                 (c.extended ? ", extended" : ""));
    const std::vector<double> f =
        orim_test::linearFreqs(c.top_ghz * 0.5e6, c.top_ghz * 0.5e6, 2000);
    const orim_test::LaunchedLine line = orim_test::launchedLossyLine(f);
    orim_test::MessageLog messages;
    const PelzoParameterMatrix back =
        gatedRoundTrip(line.network, c.extended, c.rise_ps,
                       {gate(GatingWindowRectangular, 0.6, 1.9, true, {}, true)});

    const GatedWords words = gatedWords(messages);
    EXPECT_TRUE(words.others.isEmpty()) << words.others.join('|').toStdString();
    EXPECT_EQ(words.not_passive.isEmpty(), c.named == nullptr) << words.not_passive.toStdString();
    EXPECT_EQ(words.amplified.isEmpty(), !c.amplified_note) << words.amplified.toStdString();
    const std::vector<double> sigmas = largestSingularValues(back);
    double worst_low = 0, worst = 0, largest = 0;
    for (size_t p = 0; p < f.size(); ++p) {
      const double error =
          std::max(std::abs(back.getComplex(1, 0, p) - line.first_transit.getComplex(1, 0, p)),
                   std::abs(back.getComplex(0, 0, p)));
      worst = std::max(worst, error);
      if (f[p] < 0.8 * f.back())
        worst_low = std::max(worst_low, error);
      largest = std::max(largest, sigmas[p]);
    }
    EXPECT_LT(worst_low, 0.035);
    if (c.named != nullptr) {
      EXPECT_TRUE(words.not_passive.startsWith(
          QStringLiteral("The gated S-parameters are not passive %1:").arg(c.named)))
          << words.not_passive.toStdString();
      EXPECT_TRUE(words.not_passive.contains(
          QStringLiteral("The time parameters end at %1 GHz").arg(c.top_ghz)));
      EXPECT_GT(largest, 10.0);  // not a borderline case
    } else {
      EXPECT_LT(worst, 0.045);
      EXPECT_LT(largest, 1.0);
    }
  }
}
