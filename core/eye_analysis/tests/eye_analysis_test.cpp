// The eye calculation: the bit pattern, the refusals, an ideal delay in
// closed form, and one eye for one channel whatever its grid or port count.
#include "core/eye_analysis/eye_analysis.h"
#include "core/eye_analysis/eye_tools.h"
#include "libraries/math/pelzo_error_mode.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>

namespace {

using Complex = std::complex<double>;

// Builds a network from a function of row, column (both from 0) and frequency in Hz. The name ends
// up in the title of the eye.
PortNetworkPtr networkOf(int ports, const std::vector<double>& hz,
                         const std::function<Complex(int, int, double)>& value,
                         const QString& name = QStringLiteral("channel")) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(ports, hz, value), true);
  pn->setName(name);
  return pn;
}

// The FFT bins of a calculation: k rate / 2^bits for k = 0 .. 25 * 2^bits.
std::vector<double> bins(int bits, double rate) {
  // 9 bits give 512 * 25 + 1 = 12801 bins up to 25 times the rate. At 10 Gbps that is 250 GHz,
  // which belongs to a sample step of 2 ps, or 50 samples a UI.
  const int count = static_cast<int>(std::pow(2.0, bits)) * 25 + 1;
  std::vector<double> f(count);
  for (int k = 0; k < count; ++k) f[k] = k * rate / std::pow(2.0, bits);
  return f;
}

// Transmission of a pure delay: constant magnitude and a phase falling linearly with frequency. A
// tau of 100 ps turns the phase by a quarter at 2.5 GHz and by a full turn at 10 GHz.
Complex lossyDelay(double f, double gain, double tau) {
  return std::polar(gain, -2.0 * M_PI * f * tau);
}

// Runs one calculation per call and hands back its single eye, so the tests can compare eyes
// directly.
class EyeAnalysis : public ::testing::Test {
 protected:
  // The refusals are checked as exceptions, so the error mode is set before each test.
  void SetUp() override { pelzoThrowOnError = true; }
  Core::EyeAnalysisPlotData eye(const PortNetworkPtr& pn, const Core::EyeAnalysisSettings& s) {
    Core::EyeAnalysisResult result;
    Core::eyeAnalysisCalculate(pn, s, result);
    EXPECT_EQ(result.plot_data_.size(), 1);
    // value(0) returns a default eye when the list is empty, so a failed count above does not turn
    // into an index error.
    return result.plot_data_.value(0);
  }
};

TEST_F(EyeAnalysis, PatternIsTheSameLinearCongruentialSequenceEveryTime) {
  QVector<double> levels, times;
  Core::generateEyeBitPattern(30e-12, 10e9, 9, levels, times);
  // One opening breakpoint, two for each of the 512 bits and one closing breakpoint.
  ASSERT_EQ(levels.size(), 2 * 512 + 2);
  const int first16[] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1};
  // Bit i holds the entries 2i + 1 and 2i + 2, the start and end of its flat part.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(levels[2 * i + 1], first16[i]) << i;
  // With a UI of 100 ps the 30 ps edge around 100 ps runs from 85 to 115. The first bit is 0, so
  // nothing moves at 15 ps.
  const double ps[][2] = {{0, 0}, {15, 0}, {85, 0}, {115, 1}, {185, 1}, {215, 0}, {285, 0}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(times[i] * 1e12, ps[i][0], 1e-9) << i;
    EXPECT_EQ(levels[i], ps[i][1]) << i;
  }
  // 512 bits of 100 ps end at 51200 ps, and the last flat part ends half an edge earlier.
  EXPECT_NEAR(times.last() * 1e12, 51200.0, 1e-6);
  EXPECT_EQ(levels.last(), 0.0);
  EXPECT_NEAR(times[times.size() - 2] * 1e12, 51185.0, 1e-6);
  QVector<double> four_levels, four_times;
  Core::generateEyeBitPattern(30e-12, 10e9, 4, four_levels, four_times);
  // Entries 1 to 8 are the first four bits: a shorter pattern is the beginning of a longer one.
  EXPECT_EQ(four_levels.mid(1, 8), levels.mid(1, 8));
}

TEST_F(EyeAnalysis, RefusalsNameTheirCause) {
  using Edit = std::function<void(Core::EyeAnalysisSettings&)>;
  // One refused call: the expected message, the size of the network and the change made to the
  // default settings.
  struct Case {
    const char* message;
    int ports;
    int points;
    Edit edit;
  };
  // NaN fails every comparison, so a test for value <= 0 would let it through; its case below
  // holds the check to refusing it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"Parameter matrix not supported.", 3, 100, [](Core::EyeAnalysisSettings&) {}},
      {"The rise/fall time must be smaller than 100 ps, calculation aborted.", 2, 100,
       [](Core::EyeAnalysisSettings& s) {
         // Exactly one UI at the default 10 Gbps: the limit itself is already refused.
         s.rise_fall_time_ = {100.0, TimePs};
       }},
      {"Bits value is too small, condition (2ᵇᶦᵗˢ×rate ≥ 2×frequencies) not met.", 2, 20000,
       [](Core::EyeAnalysisSettings&) {}},
      {"Bits value is too small, condition (2ᵇᶦᵗˢ×rate ≥ 2×frequencies) not met.", 2, 12802,
       [](Core::EyeAnalysisSettings&) {}},
      // Ours.
      {"The number of bits must be between 1 and 20.", 2, 100,
       [](Core::EyeAnalysisSettings& s) { s.bits_ = 0; }},
      {"The number of bits must be between 1 and 20.", 2, 100,
       [](Core::EyeAnalysisSettings& s) { s.bits_ = 21; }},
      {"The data rate and the rise/fall time must be positive.", 2, 100,
       [](Core::EyeAnalysisSettings& s) { s.data_rate_.value = 0.0; }},
      {"The data rate and the rise/fall time must be positive.", 2, 100,
       [nan](Core::EyeAnalysisSettings& s) { s.rise_fall_time_.value = nan; }},
      // Four bits fold into no complete two-UI window.
      {"The sequence is not long enough for eye diagram calculation, please increase the value "
       "of bits.",
       2, 100, [](Core::EyeAnalysisSettings& s) { s.bits_ = 2; }},
      {"The eye needs a network of at least two ports with frequency points.", 0, 0,
       [](Core::EyeAnalysisSettings&) {}},
  };
  orim_test::ReportCapture reports;
  for (const Case& c : cases) {
    // Zero ports stands for a default-constructed network, which has no matrix to fill.
    const PortNetworkPtr pn = c.ports > 0
                                  ? networkOf(c.ports, orim_test::linearFreqs(1e7, 1e7, c.points),
                                              [](int, int, double) { return Complex(0.5); })
                                  : PortNetworkPtr(new Core::PortNetwork());
    Core::EyeAnalysisSettings s;
    c.edit(s);
    Core::EyeAnalysisResult result;
    // Two placeholder eyes, so that a result cleared or replaced before the refusal would be
    // noticed.
    result.plot_data_.resize(2);
    EXPECT_EQ(orim_test::errorText([&] { Core::eyeAnalysisCalculate(pn, s, result); }), c.message);
    EXPECT_EQ(result.plot_data_.size(), 2) << c.message;
  }
  EXPECT_EQ(orim_test::errorText([] {
              Core::EyeAnalysisResult r;
              Core::eyeAnalysisCalculate(PortNetworkPtr(), Core::EyeAnalysisSettings(), r);
            }),
            "Condition input_pn failed.");
  // 12801 points are exactly the bins of 9 bits; 20000 points need 10 bits.
  Core::EyeAnalysisSettings ten;
  // Ten bits allow 25 * 1024 + 1 = 25601 points, enough for the 20000 that nine bits refuse.
  ten.bits_ = 10;
  const auto line = [](int r, int c, double f) {
    return r != c ? lossyDelay(f, 1.0, 1e-10) : Complex(0.0);
  };
  EXPECT_EQ(eye(networkOf(2, orim_test::linearFreqs(1e7, 1e7, 20000), line), ten).traces_.isEmpty(),
            false);
  // The counterpart of the 12802-point case: one point fewer is accepted.
  EXPECT_FALSE(
      eye(networkOf(2, bins(9, 10e9), line), Core::EyeAnalysisSettings()).traces_.isEmpty());
}

TEST_F(EyeAnalysis, IdealDelayGivesTheOpenEyeOfThePattern) {
  // No reflection and no loss, so the expected figures follow from the settings alone.
  const auto delay = [](int r, int c, double f) {
    return r != c ? lossyDelay(f, 1.0, 100e-12) : Complex(0.0);
  };
  // Created before the calculation so that it holds the messages from the first to the last.
  orim_test::MessageLog messages;
  const Core::EyeAnalysisPlotData e =
      eye(networkOf(2, bins(9, 10e9), delay, "line"), Core::EyeAnalysisSettings());
  EXPECT_EQ(e.title_, "Eye Diagram: line");
  ASSERT_EQ(e.eye_lines_.size(), 2);
  // The received swing is half the transmission: a gain of 1 gives 0.5 here and 0.8 gives 0.4 in
  // the next test.
  EXPECT_NEAR(e.eye_lines_[1].length(), 0.5, 1e-3);
  // Without distortion the eye is open for a whole UI of 100 ps.
  EXPECT_NEAR(e.eye_lines_[0].length() * 1e12, 100.0, 1.0);
  // 10 % to 90 % of a straight 30 ps edge is 0.8 * 30 = 24 ps.
  EXPECT_NEAR(e.rise_time_.value, 24.0, 0.1);
  EXPECT_NEAR(e.fall_time_.value, 24.0, 0.1);
  EXPECT_EQ(e.rise_time_.unit, TimePs);
  EXPECT_LT(e.p2p_jitter_.value, 0.01);
  // Without distortion the spread of the levels is next to nothing, so the ratio has no useful
  // upper bound to test.
  EXPECT_TRUE(e.snr_ > 1e6) << e.snr_;
  // Two UIs are 200 ps; a sample at that time belongs to the next window, hence the strict limit.
  for (const Core::EyeTrace& t : e.traces_)
    for (const QPointF& p : t) ASSERT_LT(p.x(), 200e-12);
  EXPECT_EQ(messages.lines.first(), "Creating input signal...");
  EXPECT_TRUE(messages.lines.contains("Calculating eye diagaram..."));
  EXPECT_EQ(messages.lines.last(), "Eye calculated successfully.");
}

TEST_F(EyeAnalysis, OneChannelGivesOneEyeWhateverItsGridOrPortCount) {
  // 101 ps keeps the mid-level crossings off the 2 ps sample grid, where
  // rounding alone would pick the sample on which the fold starts.
  const auto two_port = [](int r, int c, double f) {
    return r != c ? lossyDelay(f, 0.8, 101e-12) : Complex(0.0);
  };
  // Only the path between the first two ports carries the delay. The 0.05 everywhere else would
  // change the eye if another element were read.
  const auto four_port = [](int r, int c, double f) {
    return (r == 0 && c == 1) || (r == 1 && c == 0) ? lossyDelay(f, 0.8, 101e-12) : Complex(0.05);
  };
  const Core::EyeAnalysisSettings s;
  // 1000 points 20 MHz apart and 2000 points 10 MHz apart both end at 20 GHz, so the grids differ
  // in density but not in band.
  const Core::EyeAnalysisPlotData coarse =
      eye(networkOf(2, orim_test::linearFreqs(2e7, 2e7, 1000), two_port), s);
  const std::vector<Core::EyeAnalysisPlotData> others{
      eye(networkOf(2, orim_test::linearFreqs(1e7, 1e7, 2000), two_port), s),
      eye(networkOf(4, orim_test::linearFreqs(2e7, 2e7, 1000), four_port), s)};
  for (const Core::EyeAnalysisPlotData& other : others) {
    // Widths are in seconds, so the tolerance is a millionth of a 100 ps UI.
    EXPECT_NEAR(other.eye_lines_[0].length(), coarse.eye_lines_[0].length(), 1e-6 * 1e-10);
    EXPECT_NEAR(other.eye_lines_[1].length(), coarse.eye_lines_[1].length(), 1e-6);
    EXPECT_NEAR(other.rise_time_.value, coarse.rise_time_.value, 1e-6);
    EXPECT_NEAR(other.p2p_jitter_.value, coarse.p2p_jitter_.value, 1e-6);
    ASSERT_EQ(other.traces_.size(), coarse.traces_.size());
    // Keeps the largest difference over all samples, so one check covers the whole eye and not
    // just its measured figures.
    double worst = 0;
    for (int t = 0; t < coarse.traces_.size(); ++t)
      for (int i = 0; i < coarse.traces_[t].size(); ++i)
        worst = std::max(worst, std::fabs(other.traces_[t][i].y() - coarse.traces_[t][i].y()));
    EXPECT_LT(worst, 1e-6) << &other - &others[0];
  }
  EXPECT_NEAR(coarse.eye_lines_[1].length(), 0.4, 1e-3);
}

// The same eye computed once by tools/eye_reference.py, an independent NumPy
// transcription of the calculation: a 5 GHz first-order low-pass behind a
// 100 ps delay, given on the FFT bins, at 7 bits.
TEST_F(EyeAnalysis, LowPassMatchesTheIndependentReference) {
  // 25 * 2^7 + 1 points. f[0] stays 0, so the grid includes the DC point.
  std::vector<double> f(3201);
  // The step is 78.125 MHz, the 10 Gbps rate divided by 128 bits.
  for (size_t k = 1; k < f.size(); ++k) f[k] = f[k - 1] + 250e9 / 3200;
  // At 5 GHz the divisor is 1 + j, so the magnitude drops to 0.707 and the edges blur into
  // neighbouring bits. This gives the eye real jitter and spread to measure.
  const auto lowpass = [](int r, int c, double hz) {
    return r != c ? lossyDelay(hz, 1.0, 100e-12) / Complex(1.0, hz / 5e9) : Complex(0.0);
  };
  Core::EyeAnalysisSettings s;
  s.bits_ = 7;
  const Core::EyeAnalysisPlotData e = eye(networkOf(2, f, lowpass), s);
  // The name is there to tell the figures apart in a failure.
  struct Value {
    const char* name;
    double actual, reference;
  };
  const Value values[] = {
      {"eye width", e.eye_lines_[0].length(), 9.098960644067576e-11},
      {"eye height", e.eye_lines_[1].length(), 0.27436610904007863},
      {"rise", e.rise_time_.value, 59.863446458623514},
      {"fall", e.fall_time_.value, 58.18137494410328},
      {"jitter", e.p2p_jitter_.value, 1.4165830855934494},
      {"snr", e.snr_, 8.03565099581815},
      {"traces", double(e.traces_.size()), 120},
  };
  // The tolerance is relative, one part in 1e9, because the figures range from 1e-10 to 120. For
  // the trace count this amounts to equality.
  for (const Value& v : values)
    EXPECT_NEAR(v.actual, v.reference, 1e-9 * std::fabs(v.reference)) << v.name;
  // The levels are not stored: measure the returned traces again.
  QLineF width, height;
  double l1 = 0, l0 = 0, snr = 0;
  // Measuring depends on the traces alone, so the stored ones lead back to the levels.
  Core::getEyeParameters(e.traces_, width, height, l1, l0, snr);
  EXPECT_NEAR(l1, 0.46729026802147655, 1e-9 * 0.4673);
  EXPECT_NEAR(l0, 0.029469954588802645, 1e-9 * 0.0295);
}

}  // namespace

namespace {

// The eye of a channel stored as Z, Y or ABCD parameters is the eye of its S form: the same as
// the channel stored as S, not an eye of impedances read as transmissions.
TEST_F(EyeAnalysis, AChannelStoredAsZYOrAbcdGivesTheEyeOfItsSForm) {
  // The gain of 0.8 keeps the conversions defined at every frequency: 1 - S11 and 1 + S11 have
  // magnitudes of about 0.90 and 1.10, so neither can cancel against the transmission, and ABCD
  // needs a transmission other than zero.
  const auto channel = [](int r, int c, double f) {
    return r != c ? lossyDelay(f, 0.8, 101e-12) : Complex(0.1, -0.05);
  };
  const PortNetworkPtr s_form = networkOf(2, orim_test::linearFreqs(2e7, 2e7, 1000), channel);
  const Core::EyeAnalysisSettings settings;
  const Core::EyeAnalysisPlotData reference = eye(s_form, settings);
  for (const ParameterType type : {ParameterZ, ParameterY, ParameterABCD}) {
    // Names the parameter type in the failures of this round.
    SCOPED_TRACE(type);
    // Each round converts a clone, so the S form remains the common starting point.
    PortNetworkPtr stored = s_form->clone();
    PelzoParameterMatrix matrix = stored->getMatrix();
    matrix.convertParameterType(type);
    stored->setMatrix(matrix, true);
    const Core::EyeAnalysisPlotData e = eye(stored, settings);
    EXPECT_EQ(stored->getMatrix().getParameterType(), type) << "the input is not changed";
    EXPECT_NEAR(e.eye_lines_[1].length(), reference.eye_lines_[1].length(), 1e-6);
    EXPECT_NEAR(e.eye_lines_[0].length(), reference.eye_lines_[0].length(), 1e-6 * 1e-10);
    ASSERT_EQ(e.traces_.size(), reference.traces_.size());
    // Width and height could agree by chance; the sample-by-sample comparison shows that the
    // waveforms agree too.
    double worst = 0;
    for (int t = 0; t < reference.traces_.size(); ++t)
      for (int i = 0; i < reference.traces_[t].size(); ++i)
        worst = std::max(worst, std::fabs(e.traces_[t][i].y() - reference.traces_[t][i].y()));
    EXPECT_LT(worst, 1e-6);
  }
  // Ties the reference itself to half the gain of 0.8, so that eyes which merely agree with each
  // other are not enough.
  EXPECT_NEAR(reference.eye_lines_[1].length(), 0.4, 1e-2);
}

}  // namespace
