// The TDR/TDT calculation against closed forms: matched lines, lumped loads
// behind a delay, uncoupled pairs, skewed sources, and its refusals.
#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt.h"
#include "core/tdr_tdt/tdr_tdt_element_response.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "core/utilities/element_resampling.h"
#include "libraries/math/pelzo_error_mode.h"
#include "testing/log_capture.h"
#include "testing/network_stored_forms.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2.0 * M_PI;
const char kFittingRefused[] =
    "The fitting path (responses from a pole-residue fit) is refused: it gives neither a matched "
    "line's own step nor its impedance, and its fit over the band extended to the time step "
    "takes minutes or longer. Use settings with the fitting path off (those of the Analysis "
    "tool or of a new TdrTdtSettings object), which compute the responses by sampling the "
    "spectrum.";

Complex delay(double f, double tau) {
  return std::polar(1.0, -kTwoPi * f * tau);
}

// 10 MHz steps to 50 GHz.
std::vector<double> band() {
  return orim_test::linearFreqs(1e7, 1e7, 5000);
}

PelzoParameterMatrix network(int ports, const std::function<Complex(int, int, double)>& value,
                             const std::vector<double>& freqs = band()) {
  return orim_test::makeMatrix(ports, freqs, value);
}

Core::TdrTdtSettings attached(int ports) {
  Core::TdrTdtSettings s;
  for (int c = 1; c <= 4; ++c) s.channel_ports_[c] = c <= ports ? c : 0;
  return s;
}

// Largest |x - expected| over the samples from t_from to t_to seconds.
double deviation(const QVector<double>& time, const QVector<double>& x, double expected,
                 double t_from, double t_to = 1.0) {
  double worst = 0.0;
  for (int i = 0; i < x.size() && i < time.size(); ++i)
    if (time[i] >= t_from && time[i] <= t_to)
      worst = std::max(worst, std::fabs(x[i] - expected));
  return worst;
}

class TdrTdtCalculation : public ::testing::Test {
 protected:
  void SetUp() override { pelzoThrowOnError = true; }
  Core::TdrTdtResult run(const PelzoParameterMatrix& m, const Core::TdrTdtSettings& s) {
    Core::TdrTdtResult r;
    Core::calculateTdrTdt(m, s, r);
    return r;
  }
};

TEST_F(TdrTdtCalculation, MatchedLineIsFlatAndTransmitsADelayedHalfStep) {
  const auto line =
      network(2, [](int r, int c, double f) { return r != c ? delay(f, 200e-12) : Complex(0.0); });
  orim_test::MessageLog messages;
  const Core::TdrTdtResult r = run(line, attached(2));
  ASSERT_EQ(r.time_.size(), 5000);
  EXPECT_DOUBLE_EQ(r.time_.last(), 9.998e-9);
  const QVector<double> z = r.getTdrSeImpedance(1, false);
  EXPECT_LT(deviation(r.time_, z, 50.0, 0.15e-9), 0.05);
  const QVector<double> t2 = r.getTdtData(2);
  ASSERT_EQ(t2.size(), 5000);
  EXPECT_LT(deviation(r.time_, t2, 0.0, 0.0, 0.15e-9), 1e-3);
  EXPECT_LT(deviation(r.time_, t2, 0.5, 0.5e-9), 0.002);
  EXPECT_TRUE(r.getTdtData(3).isEmpty());
  EXPECT_EQ(messages.lines,
            (QStringList{"Begin calculation of TDR at port 1...",
                         "Calculation of TDR at port 1 was completed successfully.",
                         "Begin calculation of differential TDT at port 2 from port 1...",
                         "TDR / TDT calculated successfully."}));
  // The stored excitation is the unit step the response stands for.
  EXPECT_NEAR(r.source1_waveform_.last(), 1.0, 1e-9);
  EXPECT_NEAR(r.source1_waveform_[19], 0.53, 0.02);  // 38 ps: the edge centre at 37.5 ps
}

TEST_F(TdrTdtCalculation, LoadBehindADelayReadsItsImpedanceAfterTheRoundTrip) {
  struct Case {
    double z_load;
    double amplitude;
    bool positive;
    double line;  // ideal line inserted before the port, seconds
  };
  const Case cases[] = {{75, 1.0, true, 0},      {25, 1.0, true, 0},       {100, 1.0, true, 0},
                        {75, 0.25, false, 0},    {25, 0.25, false, 0},     {100, 0.25, false, 0},
                        {75, 1.0, true, 0.5e-9}, {25, 0.25, false, 0.5e-9}};
  for (const Case& c : cases) {
    const double gamma = (c.z_load - 50.0) / (c.z_load + 50.0);
    const auto load =
        network(1, [gamma](int, int, double f) { return gamma * delay(f, 2 * 1e-9); });
    Core::TdrTdtSettings s = attached(1);
    s.amplitude_ = {c.amplitude, 2};
    s.source1_polarization_ = c.positive;
    s.ideal_tx_line_length_ = {c.line, TimeS};
    const Core::TdrTdtResult r = run(load, s);
    const QVector<double> z = r.getTdrSeImpedance(1, false);
    const double shift = 2.0 * c.line;
    EXPECT_LT(deviation(r.time_, z, 50.0, 0.15e-9, 1.9e-9 + shift), 0.1) << c.z_load;
    EXPECT_LT(deviation(r.time_, z, c.z_load, 2.15e-9 + shift), 0.1) << c.z_load;
    const double a1 = c.positive ? c.amplitude : -c.amplitude;
    EXPECT_EQ(r.amplitudes_, (QVector<double>{a1, -c.amplitude}));
    // The voltage itself carries the sign: half the step before the load.
    EXPECT_NEAR(r.getTdrSeData(1)[500], a1 / 2.0, 1e-3);
  }
}

TEST_F(TdrTdtCalculation, UncoupledPairGivesDifferentialAndCommonReferenceImpedances) {
  // Lines 1-2 and 3-4, sources on ports 1 and 3, receivers 2 and 4.
  const auto pair = network(4, [](int r, int c, double f) {
    const bool through =
        (r == 0 && c == 1) || (r == 1 && c == 0) || (r == 2 && c == 3) || (r == 3 && c == 2);
    return through ? delay(f, 200e-12) : Complex(0.0);
  });
  Core::TdrTdtSettings s = attached(4);
  s.simulation_type_ = Core::TdrTdtSettings::Differential;
  const Core::TdrTdtResult r = run(pair, s);
  EXPECT_LT(deviation(r.time_, r.getTdrDiffImpedance(), 100.0, 0.15e-9), 0.1);
  EXPECT_LT(deviation(r.time_, r.getTdrCommImpedance(), 25.0, 0.15e-9), 0.05);
  // Differential TDT: +1 on line 1-2 and -1 on line 3-4 give 2 x 0.5 + 2 x 0.5.
  EXPECT_LT(deviation(r.time_, r.getTdtDiffData(), 1.0, 0.5e-9), 0.004);
  EXPECT_LT(deviation(r.time_, r.getTdtCommData(), 0.5, 0.5e-9), 0.002);
  EXPECT_EQ(r.tdt_.keys(), (QList<qint32>{1, 2, 3, 4}));
}

TEST_F(TdrTdtCalculation, LinesReadTheirImpedanceAtEveryReference) {
  // A 50 ohm line of 200 ps between ports of the reference, and a pair whose
  // odd mode is that line and whose even mode is a 60 ohm one: 50 ohm on the
  // line, 100 ohm differential and 30 ohm common mode at every reference; the
  // far ends read the reference itself once the bounces have settled.
  for (const double reference : {25.0, 50.0, 75.0, 100.0}) {
    const auto line = [&](double z) {
      orim_test::LineSpec spec;
      spec.impedance = z;
      spec.reference = reference;
      spec.delay_s = 200e-12;
      return orim_test::makeLine(spec, band());
    };
    const auto referred = [&](PelzoParameterMatrix m) {
      m.setRefImpedance(ImpedanceValue(reference, Ohm));
      return m;
    };
    const Core::TdrTdtResult single = run(referred(line(50.0)), attached(2));
    EXPECT_EQ(single.reference_impedance_, reference);
    const QVector<double> z = single.getTdrSeImpedance(1, false);
    EXPECT_LT(deviation(single.time_, z, 50.0, 0.12e-9, 0.38e-9), 0.1) << reference;
    EXPECT_LT(deviation(single.time_, z, reference, 5e-9), 0.1) << reference;

    Core::TdrTdtSettings s = attached(4);
    s.simulation_type_ = Core::TdrTdtSettings::Differential;
    const Core::TdrTdtResult pair =
        run(referred(orim_test::modalPair(line(50.0), line(60.0), true)), s);
    EXPECT_LT(deviation(pair.time_, pair.getTdrDiffImpedance(), 100.0, 0.12e-9, 0.38e-9), 0.2)
        << reference;
    EXPECT_LT(deviation(pair.time_, pair.getTdrCommImpedance(), 30.0, 0.12e-9, 0.38e-9), 0.1)
        << reference;
  }
}

TEST_F(TdrTdtCalculation, EveryStoredFormOfALineGivesTheProfilesOfItsSForm) {
  // Z and Y of a line have poles at its half-wave resonances: the responses
  // are those of the S form whatever the file stores, single-ended and for a
  // pair (whose odd mode is the line and even mode a 60 ohm one).
  orim_test::LineSpec spec;
  spec.delay_s = 200e-12;
  spec.loss_sqrt = 1e-6;
  spec.loss_linear = 2e-12;
  const PelzoParameterMatrix line = orim_test::makeLine(spec, band());
  spec.impedance = 60.0;
  const PelzoParameterMatrix pair =
      orim_test::modalPair(line, orim_test::makeLine(spec, band()), true);
  Core::TdrTdtSettings differential = attached(4);
  differential.simulation_type_ = Core::TdrTdtSettings::Differential;
  auto largest = [](const QVector<double>& a, const QVector<double>& b) {
    EXPECT_EQ(a.size(), b.size());
    double worst = 0.0;
    for (int i = 0; i < a.size() && i < b.size(); ++i)
      worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
  };
  const Core::TdrTdtResult single_s = run(line, attached(2));
  const Core::TdrTdtResult pair_s = run(pair, differential);
  EXPECT_LT(deviation(single_s.time_, single_s.getTdrSeImpedance(1, false), 50.0, 0.12e-9, 0.38e-9),
            0.1);
  using orim_test::StoredForm;
  for (const StoredForm form : {StoredForm::Z, StoredForm::Y, StoredForm::T, StoredForm::ABCD}) {
    SCOPED_TRACE(orim_test::storedFormName(form));
    const Core::TdrTdtResult single = run(orim_test::storedAs(line, form), attached(2));
    EXPECT_LT(largest(single.getTdrSeData(1), single_s.getTdrSeData(1)), 1e-6);
    EXPECT_LT(largest(single.getTdrSeImpedance(1, false), single_s.getTdrSeImpedance(1, false)),
              1e-6);
    EXPECT_LT(largest(single.getTdtData(2), single_s.getTdtData(2)), 1e-6);
    if (form == StoredForm::ABCD)
      continue;  // a 2-port form
    const Core::TdrTdtResult modal = run(orim_test::storedAs(pair, form), differential);
    EXPECT_LT(largest(modal.getTdrDiffImpedance(), pair_s.getTdrDiffImpedance()), 1e-6);
    EXPECT_LT(largest(modal.getTdrCommImpedance(), pair_s.getTdrCommImpedance()), 1e-6);
    EXPECT_LT(largest(modal.getTdtDiffData(), pair_s.getTdtDiffData()), 1e-6);
  }
}

TEST_F(TdrTdtCalculation, RiseTimesTheBandDoesNotHoldAreWarnedOfAndStillComputed) {
  // 40 GHz data: the band's default rise time is 3 sqrt(-2 ln 0.2) / (2 pi 40 GHz) = 21.4 ps.
  orim_test::LineSpec spec;
  spec.delay_s = 200e-12;
  const auto line = orim_test::makeLine(spec, orim_test::linearFreqs(1e7, 1e7, 4000));
  struct Case {
    double rise_ps;
    bool warned;
  };
  for (const Case c : {Case{5.0, true}, Case{15.0, true}, Case{21.0, true}, Case{22.0, false},
                       Case{35.0, false}}) {
    Core::TdrTdtSettings s = attached(2);
    s.rise_time_ = {c.rise_ps, TimePs};
    orim_test::MessageLog messages;
    const Core::TdrTdtResult r = run(line, s);
    const QStringList warnings = messages.lines.filter("rise time");
    ASSERT_EQ(warnings.size(), c.warned ? 1 : 0)
        << c.rise_ps << messages.lines.join('\n').toStdString();
    if (c.warned) {
      EXPECT_TRUE(warnings[0].contains(QString("The rise time of %1 ps is shorter than the 21.4 ps "
                                               "that the data's band up to 40 GHz holds")
                                           .arg(c.rise_ps)))
          << warnings[0].toStdString();
    }
    // The curves are computed all the same.
    EXPECT_EQ(r.getTdtData(2).size(), r.time_.size());
    EXPECT_EQ(messages.lines.last(), "TDR / TDT calculated successfully.");
  }
}

TEST_F(TdrTdtCalculation, EachTransmissionFollowsTheDelayOfItsDrivingSource) {
  const auto equal = network(4, [](int r, int c, double f) {
    // Ports 1 and 3 drive, 2 and 4 receive: all four transmissions equal.
    return r % 2 != c % 2 ? 0.5 * delay(f, 300e-12) : Complex(0.0);
  });
  Core::TdrTdtSettings s = attached(4);
  s.simulation_type_ = Core::TdrTdtSettings::Differential;
  s.source2_delay_ = {100.0, TimePs};
  const Core::TdrTdtResult r = run(equal, s);
  const QVector<double> t1 = r.getTdtData(1), t2 = r.getTdtData(2), t3 = r.getTdtData(3),
                        t4 = r.getTdtData(4);
  ASSERT_EQ(t1.size(), 5000);
  EXPECT_NEAR(t1.last(), 0.25, 0.002);
  double worst_shift = 0.0, worst_same = 0.0;
  for (int k = 50; k < t1.size(); ++k) {
    worst_shift = std::max({worst_shift, std::fabs(t2[k] - t1[k - 50]), std::fabs(t3[k] - t2[k])});
    worst_same = std::max(worst_same, std::fabs(t4[k] - t1[k]));
  }
  EXPECT_LT(worst_shift, 1e-5);  // the wrapped tail of the transform
  EXPECT_LT(worst_same, 1e-12);
}

TEST_F(TdrTdtCalculation, RefusalsComeInOrderAndStoreNothing) {
  const auto two_port = network(2, [](int, int, double) { return Complex(0.0); });
  using Edit = std::function<void(Core::TdrTdtSettings&, PelzoParameterMatrix&)>;
  struct Case {
    const char* message;
    Edit edit;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"Calculation of both TDR and TDT disabled, cannot continue.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.tdr_enabled_ = false;
         s.channel_ports_[2] = 0;
       }},
      {"Empty or invalid matrix supplied.",
       [](Core::TdrTdtSettings&, PelzoParameterMatrix& m) { m = PelzoParameterMatrix(); }},
      {"Empty or invalid matrix supplied.",
       [](Core::TdrTdtSettings&, PelzoParameterMatrix& m) {
         m = orim_test::makeMatrix(2, {1e9}, [](int, int, double) { return Complex(0.0); });
       }},
      {"The number of poles must be even.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) { s.fitting_options_.num_poles_ = 101; }},
      {"Step must be even.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) { s.fitting_options_.poles_step_ = 3; }},
      // The fitting path, whatever its options (a fit of no poles, of more poles than points):
      // refused before any fitting, after the parity checks that hold for both paths.
      {kFittingRefused,
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) { s.use_fitting_ = true; }},
      {kFittingRefused,
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.use_fitting_ = true;
         s.fitting_options_.num_poles_ = 0;
       }},
      {kFittingRefused,
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.use_fitting_ = true;
         s.fitting_options_.num_poles_ = 1 << 24;
       }},
      {"Step must be even.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.use_fitting_ = true;
         s.fitting_options_.poles_step_ = 3;
       }},
      {"Period / time step cannot be greater than 1e5.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.period_ = {1.0, TimeMs};
       }},
      {"Source must be set to a port-assigned channel.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) { s.channel_ports_[1] = 0; }},
      {"Source must be set to a port-assigned channel.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.simulation_type_ = 1;
         s.source2_channel_ = 4;
       }},
      {"Sources must be set to different channels.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.simulation_type_ = 1;
         s.channel_ports_[3] = 1;
       }},
      // Refusals of our own.
      {"The period, the time step and the rise time must be positive and finite.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.period_ = {0.0, TimeNs};
       }},
      {"The period, the time step and the rise time must be positive and finite.",
       [nan](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.time_step_ = {nan, TimePs};
       }},
      {"The period, the time step and the rise time must be positive and finite.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.rise_time_ = {-1.0, TimePs};
       }},
      {"The time step must leave at least two samples per period.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.period_ = {10.0, TimeNs};
         s.time_step_ = {10.0, TimeNs};
       }},
      {"The amplitude must be finite.",
       [nan](Core::TdrTdtSettings& s, PelzoParameterMatrix&) { s.amplitude_.value = nan; }},
      {"The amplitude must be finite.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.amplitude_.value = std::numeric_limits<double>::infinity();
       }},
      {"The source delays must be finite.",
       [nan](Core::TdrTdtSettings& s, PelzoParameterMatrix&) { s.source1_delay_.value = nan; }},
      {"The source delays must be finite.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.source2_delay_.value = -std::numeric_limits<double>::infinity();
       }},
      {"The ideal line length must be finite.",
       [nan](Core::TdrTdtSettings& s, PelzoParameterMatrix&) {
         s.ideal_tx_line_length_.value = nan;
       }},
      {"The matrix's reference impedance must be a positive number of ohms; it is 0.",
       [](Core::TdrTdtSettings&, PelzoParameterMatrix& m) {
         m.setRefImpedance(ImpedanceValue(0.0, Ohm));
       }},
      {"The first frequency step must be positive.",
       [](Core::TdrTdtSettings&, PelzoParameterMatrix& m) {
         m = orim_test::makeMatrix(2, {2e9, 1e9, 3e9},
                                   [](int, int, double) { return Complex(0.0); });
       }},
      {"The spectrum of the time step and the frequency step would have more than 4194304 "
       "points.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix& m) {
         // 1 kHz steps: half the 500 GHz sampling rate takes 2.5e8 points.
         m = orim_test::makeMatrix(2, {1e9, 1e9 + 1e3, 1e9 + 2e3},
                                   [](int, int, double) { return Complex(0.0); });
         s.period_ = {1.0, TimeNs};
       }},
      {"Channel 2 is attached to port 3, but the matrix has 2 ports.",
       [](Core::TdrTdtSettings& s, PelzoParameterMatrix&) { s.channel_ports_[2] = 3; }},
  };
  orim_test::ReportCapture reports;
  for (const Case& c : cases) {
    Core::TdrTdtSettings s = attached(2);
    PelzoParameterMatrix m = two_port;
    c.edit(s, m);
    Core::TdrTdtResult r;
    r.tdr11_ = {7.0};
    EXPECT_EQ(orim_test::errorText([&] { Core::calculateTdrTdt(m, s, r); }), c.message);
    EXPECT_TRUE(r.time_.isEmpty() && r.amplitudes_.isEmpty()) << c.message;
    EXPECT_EQ(r.tdr11_, QVector<double>{7.0});
  }
}

TEST_F(TdrTdtCalculation, ExactlyOneHundredThousandStepsPass) {
  const auto line = network(
      2, [](int r, int c, double f) { return r != c ? delay(f, 100e-12) : Complex(0.0); },
      orim_test::linearFreqs(1e8, 1e8, 200));
  Core::TdrTdtSettings s = attached(2);
  s.period_ = {200.0, TimeNs};
  s.tdt_enabled_channels_ = {};
  const Core::TdrTdtResult r = run(line, s);
  // The count is taken in seconds, where the quotient lies just above 1e5.
  EXPECT_EQ(r.time_.size(), 100001);
}

TEST_F(TdrTdtCalculation, ResamplingOneElementMatchesResamplingTheMatrix) {
  PelzoParameterMatrix m = orim_test::randomNetwork(4, 300, 7, 0.9, 0.1);
  m.convertDataFormat(FormatMagnAngle);
  // Give the elements a phase slope for the delay removal to take out.
  std::vector<double> grid(1201);
  for (size_t i = 0; i < grid.size(); ++i) grid[i] = i * 0.025e9;
  PelzoParameterMatrix whole = m;
  whole.interpolate(grid);
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 4; ++col) {
      const std::vector<Complex> one = Core::resampledMatrixElement(m, row, col, grid);
      ASSERT_EQ(one.size(), grid.size());
      for (size_t i = 0; i < grid.size(); ++i)
        ASSERT_EQ(one[i], whole.getComplex(row - 1, col - 1, i)) << row << col << " " << i;
    }
}

// The example matched line with the fitting path on, as a stored record can have it: refused in
// words at once (it gave a TDT of 978 V and a TDR falling to 8.4 ohm, and at 2 ps it ran for
// more than 25 minutes); the same record with the path off reads the line.
TEST_F(TdrTdtCalculation, TheFittingPathIsRefusedAndSamplingReadsTheExampleLine) {
  Core::PortNetwork file;
  ASSERT_EQ(file.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/matched_line.s2p"), QString());
  Core::TdrTdtSettings s = attached(2);
  s.use_fitting_ = true;
  Core::TdrTdtResult refused;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(orim_test::errorText([&] { Core::calculateTdrTdt(file.getMatrix(), s, refused); }),
            kFittingRefused);
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(refused.time_.isEmpty() && refused.tdr11_.isEmpty());

  s.use_fitting_ = false;
  const Core::TdrTdtResult r = run(file.getMatrix(), s);
  EXPECT_LT(deviation(r.time_, r.getTdrSeImpedance(1, false), 50.0, 0.15e-9), 0.05);
  EXPECT_LT(deviation(r.time_, r.getTdtData(2), 0.5, 0.5e-9), 0.002);
}

// The fit itself, behind the refusal: a one-pole low-pass through from 0 to 20 GHz, sampled
// at 25 ps so that no band extension takes place, driven by the unit trapezoid.
TEST(TdrTdtResponse, FittingIsPerUnitSourceAndKeepsTheSourceDelay) {
  const double fc = 3e9;
  std::vector<double> f(201);
  Core::TdrTdtSpectrum element(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    f[i] = i * 1e8;
    element[i] = 1.0 / Complex(1.0, f[i] / fc);
  }
  Core::TdrTdtSpectrum spectrum;
  Core::tdrTdtElementSpectrum(element, f, false, 0.0, spectrum);
  Core::TdrTdtSettings s;
  s.use_fitting_ = true;
  s.fitting_options_.num_poles_ = 4;
  s.fitting_options_.poles_step_ = 2;
  const int n = 400;
  const double dt = 25e-12;
  std::vector<double> time(n), unit(n, 0.0);
  for (int k = 0; k < n; ++k) time[k] = k * dt;
  Core::tdrTdtTrapezoidPulse(0, n, 1.0, 35e-12, 10e-9, time, unit);
  const std::vector<double> excitation = unit;
  std::vector<double> out(n), delayed(n);
  orim_test::MessageLog messages;
  Core::tdrTdtCalculateResponse(spectrum, f, s, dt, n, unit, out, 0.0);
  // Half the unit step through a DC gain of 1; the excitation is left as it was.
  EXPECT_NEAR(out[200], 0.5, 0.01);
  EXPECT_EQ(unit, excitation);
  ASSERT_FALSE(messages.lines.isEmpty());
  EXPECT_TRUE(messages.lines[0].startsWith("Fitting error = ")) << messages.lines[0].toStdString();
  EXPECT_TRUE(messages.lines[0].endsWith("; Number of poles = 4"));

  Core::tdrTdtCalculateResponse(spectrum, f, s, dt, n, unit, delayed, 1010e-12);  // 40.4 steps
  for (int k = 40; k < n; k += 17) EXPECT_NEAR(delayed[k], out[k - 40], 1e-12) << k;
  EXPECT_EQ(delayed[10], 0.0);
}

TEST(TdrTdtPulse, FallingEdgeWinsWhereTheEdgesOverlap) {
  std::vector<double> time{0, 1, 2, 3, 4, 5, 6};
  std::vector<double> out(7, -1.0);
  Core::tdrTdtTrapezoidPulse(0, 7, 2.0, 2.0, 6.0, time, out);
  EXPECT_EQ(out, (std::vector<double>{-1.0, 1.0, 2.0, 2.0, 2.0, 1.0, 0.0}));
  // Period shorter than two rise times: the falling edge takes over.
  Core::tdrTdtTrapezoidPulse(0, 7, 2.0, 4.0, 6.0, time, out);
  EXPECT_EQ(out, (std::vector<double>{-1.0, 0.5, 2.0, 1.5, 1.0, 0.5, 0.0}));
}

TEST(TdrTdtSpectra, ExtensionRunsToHalfTheSamplingRate) {
  std::vector<double> f(2001);
  for (size_t i = 0; i < f.size(); ++i) f[i] = i * 1e7;  // to 20 GHz
  // 2 ps: up to the first point at or above 250 GHz.
  EXPECT_EQ(Core::tdrTdtExtendedPointCount(f, 2e-12, 1LL << 22), 25001);
  EXPECT_EQ(Core::tdrTdtExtendedPointCount(f, 25e-12, 1LL << 22), 2001);
}

}  // namespace
