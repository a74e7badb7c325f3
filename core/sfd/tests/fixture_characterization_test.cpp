// The fixture characterisation against known halves: a matched lossless
// 2x-thru, a 2x-thru of lossy mismatched halves, a 4-port of two such lines
// in both modes, the 1x standards of a known half, and the refusals.
#include "core/sfd/fixture_characterization.h"

#include "core/port_network/port_network.h"
#include "core/sfd/fixture_matrix_operations.h"
#include "core/sfd/one_x_fixture_characterization.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Complex = std::complex<double>;
using namespace Core;
constexpr double kPi = 3.14159265358979323846;

// 10 MHz to 40 GHz in 10 MHz steps.
std::vector<double> band() {
  return orim_test::linearFreqs(1e7, 1e7, 4000);
}

// The settings the de-embedding extracts with: no ideal line, the
// time-gated run, the impedance estimated from the standard.
FixtureCharacterizationSettings extractionSettings() {
  FixtureCharacterizationSettings settings;
  settings.ideal_line_ = false;
  settings.reflection_run_ = false;
  settings.estimate_impedance_ = true;
  return settings;
}

orim_test::LineSpec lossyHalf(double impedance, double reference) {
  orim_test::LineSpec line;
  line.impedance = impedance;
  line.reference = reference;
  line.delay_s = 150e-12;
  line.loss_sqrt = 1e-6;
  line.loss_linear = 2e-12;
  return line;
}

// The largest |a - b| of any element below 0.8 of the top frequency.
double largestDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b,
                         std::function<Complex(Complex)> map = nullptr) {
  double worst = 0.0;
  const double limit = 0.8 * a.getFreqValues(0).back();
  for (pelzo_uint64 p = 0; p < a.getNumFreqs(); ++p) {
    if (a.getFreq(p, 0) > limit)
      break;
    for (int r = 0; r < a.getNumPorts(); ++r)
      for (int c = 0; c < a.getNumPorts(); ++c) {
        Complex x = a.getComplex(r, c, p);
        Complex y = b.getComplex(r, c, p);
        if (map) {
          x = map(x);
          y = map(y);
        }
        worst = std::max(worst, std::abs(x - y));
      }
  }
  return worst;
}

TEST(FixtureCharacterization, MatchedLosslessTwoXThruSplitsIntoHalfDelays) {
  const double tau = 300e-12;
  const PelzoParameterMatrix thru = orim_test::makeMatrix(2, band(), [&](int r, int c, double f) {
    return r == c ? Complex(0.0) : std::polar(1.0, -2.0 * kPi * f * tau);
  });
  FixtureCharacterizationResult result;
  calculateFixtureCharacterization(thru, extractionSettings(), result, 0, true);
  const PelzoParameterMatrix& left = result.left_fixture_;
  const PelzoParameterMatrix& right = result.right_fixture_;
  ASSERT_EQ(left.getNumFreqs(), thru.getNumFreqs());
  for (pelzo_uint64 p = 0; p < thru.getNumFreqs(); ++p) {
    const double f = thru.getFreq(p, 0);
    if (f > 32e9)
      break;
    for (const PelzoParameterMatrix* half : {&left, &right}) {
      EXPECT_LT(std::abs(half->getComplex(1, 0, p) - std::polar(1.0, -kPi * f * tau)), 2e-3) << f;
      // The 0.99 impedance estimate renormalises from 49.5 ohm: |S11| = 0.5 / 99.5 = 0.00503.
      EXPECT_LT(std::abs(half->getComplex(0, 0, p)), 6e-3) << f;
      EXPECT_LT(std::abs(half->getComplex(1, 1, p)), 1e-2) << f;
    }
  }
  EXPECT_LT(largestDifference(left, right), 1e-3);
  EXPECT_EQ(result.frequencies_, thru.getFreqValues(0));
}

TEST(FixtureCharacterization, LossyMismatchedHalvesComeBack) {
  const PelzoParameterMatrix half = orim_test::makeLine(lossyHalf(55.0, 50.0), band());
  FixtureCharacterizationResult result;
  QStringList messages = orim_test::collectMessages([&] {
    calculateFixtureCharacterization(orim_test::makeTwoXThru(half), extractionSettings(), result, 0,
                                     true);
  });
  EXPECT_LT(largestDifference(result.left_fixture_, half), 0.02);
  EXPECT_LT(largestDifference(result.right_fixture_, half), 0.02);
  EXPECT_TRUE(messages.contains("Fixture characterization calculated successfully."));
  EXPECT_EQ(result.quality_metrics_.size(), 2u);
  EXPECT_FALSE(result.getInputTdrProfile().empty());
}

TEST(FixtureCharacterization, FourPortStandardSplitsIntoBothModes) {
  const PelzoParameterMatrix half = orim_test::makeLine(lossyHalf(55.0, 50.0), band());
  const PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
  const PelzoParameterMatrix standard = orim_test::uncoupledPair(thru, thru, true);
  FixtureCharacterizationResult result;
  calculateFixtureCharacterization(standard, extractionSettings(), result, 0, true);

  const PelzoParameterMatrix differential_half =
      orim_test::makeLine(lossyHalf(110.0, 100.0), band());
  const PelzoParameterMatrix common_half = orim_test::makeLine(lossyHalf(27.5, 25.0), band());
  for (const PelzoParameterMatrix* fixture : {&result.left_fixture_, &result.right_fixture_}) {
    // In the input numbering: an odd/even pair of half lines.
    PortNetwork network;
    network.setMatrix(*fixture, true);
    network.setPortOrder(PortNetwork::PortOrderOddEven);
    network.convertMatrixToDifferentialWithDefaultMapping(false);
    const PelzoParameterMatrix& modal = network.getMatrix();
    double conversion = 0.0;
    for (pelzo_uint64 p = 0; p < modal.getNumFreqs(); ++p)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          if ((r < 2) != (c < 2))
            conversion = std::max(conversion, std::abs(modal.getComplex(r, c, p)));
    EXPECT_LT(conversion, 1e-12);
    EXPECT_LT(largestDifference(modal.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixDD),
                                differential_half),
              0.02);
    EXPECT_LT(largestDifference(modal.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixCC),
                                common_half),
              0.02);
  }
  std::vector<int> profile_keys, metric_keys;
  for (const auto& entry : result.input_tdr_profiles_) profile_keys.push_back(entry.first);
  for (const auto& entry : result.quality_metrics_) metric_keys.push_back(entry.first);
  EXPECT_EQ(profile_keys, std::vector<int>({0, 1, 2}));
  EXPECT_EQ(result.fixture_tdr_profiles_.size(), 3u);
  EXPECT_EQ(metric_keys, std::vector<int>({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(result.time_axis_.size(), result.input_tdr_profiles_.at(1).size());
}

// The known half terminated at its inner port in `load`.
std::vector<Complex> terminated(const PelzoParameterMatrix& half, Complex load) {
  std::vector<Complex> out(half.getNumFreqs());
  for (pelzo_uint64 p = 0; p < out.size(); ++p) {
    const Complex s11 = half.getComplex(0, 0, p), s21 = half.getComplex(1, 0, p);
    const Complex s12 = half.getComplex(0, 1, p), s22 = half.getComplex(1, 1, p);
    out[p] = s11 + s21 * s12 * load / (1.0 - s22 * load);
  }
  return out;
}

// The largest singular value of a 2-port at point p.
double largestSingularValue(const PelzoParameterMatrix& m, pelzo_uint64 p) {
  const Complex a = m.getComplex(0, 0, p), b = m.getComplex(0, 1, p);
  const Complex c = m.getComplex(1, 0, p), d = m.getComplex(1, 1, p);
  const double trace = std::norm(a) + std::norm(b) + std::norm(c) + std::norm(d);
  const double det = std::norm(a * d - b * c);
  return std::sqrt(trace / 2.0 + std::sqrt(std::max(trace * trace / 4.0 - det, 0.0)));
}

// A mismatched line of mostly dielectric loss, `delay_s` long, on `count` points 10 MHz apart.
struct OneXLine {
  orim_test::LineSpec spec;
  std::vector<double> freqs;
  PelzoParameterMatrix half;
};

OneXLine oneXLine(double impedance, double delay_s, int count) {
  OneXLine line;
  line.spec = lossyHalf(impedance, 50.0);
  line.spec.loss_sqrt = 2e-7;
  line.spec.delay_s = delay_s;
  line.freqs = orim_test::linearFreqs(1e7, 1e7, count);
  line.half = orim_test::makeLine(line.spec, line.freqs);
  return line;
}

// The 1x standard of fixture type `type` (1 short, 2 open, 3 open at port 1 and short at
// port 2) of the half; `scale` multiplies its reflections.
PelzoParameterMatrix oneXStandard(const OneXLine& line, qint32 type, double scale = 1.0) {
  const std::vector<Complex> open = terminated(line.half, 1.0);
  const std::vector<Complex> shorted = terminated(line.half, -1.0);
  return orim_test::makeMatrix(2, line.freqs, [&](int r, int c, double f) -> Complex {
    const size_t p = static_cast<size_t>(std::llround(f / 1e7)) - 1;
    if (r != c)
      return 0.0;
    if (type == 3)
      return scale * (r == 0 ? open[p] : shorted[p]);
    return scale * (type == 2 ? open[p] : shorted[p]);
  });
}

TEST(FixtureCharacterization, OneXStandardsOfAKnownHalf) {
  // A 1x standard cannot tell where the line ends and port 2 begins: an open and a short
  // reflect the same in every port-2 reference, so the method, which gates the termination's
  // echo away, finds the half with port 2 referred to the line's own impedance; renormalised
  // from the estimated impedance it is the half between 50 ohm ports again (without, S22 would
  // be off by the line's step, 5 / 105 = 0.048 for 55 ohm).
  {
    const OneXLine line = oneXLine(55.0, 150e-12, 1000);
    PelzoParameterMatrix renormalised = line.half;
    renormalizeFixtureImpedance(renormalised, 50.0, 55.0);
    for (Complex load : {Complex(1.0), Complex(-1.0)}) {
      const std::vector<Complex> a = terminated(line.half, load);
      const std::vector<Complex> b = terminated(renormalised, load);
      for (size_t p = 0; p < a.size(); ++p) ASSERT_LT(std::abs(a[p] - b[p]), 1e-12);
    }
  }
  struct Case {
    double impedance;
    double delay_s;
    int points;  // 10 MHz apart
    qint32 type;
    double tolerance;
  };
  // Halves near 1 / f_top once came back active from a lone open or short (the echo windows
  // sat on the incident pulse); a line below the reference took its open's echo for the
  // incident pulse.
  const Case cases[] = {
      {55.0, 150e-12, 1000, 1, 0.03}, {55.0, 150e-12, 1000, 2, 0.03},
      {55.0, 150e-12, 1000, 3, 0.03}, {55.0, 130e-12, 1000, 1, 0.03},
      {55.0, 130e-12, 1000, 2, 0.03}, {55.0, 130e-12, 1000, 3, 0.03},
      {55.0, 40e-12, 4000, 1, 0.04},  {55.0, 40e-12, 4000, 2, 0.04},
      {55.0, 40e-12, 4000, 3, 0.04},  {55.0, 250e-12, 1000, 1, 0.03},
      {55.0, 300e-12, 1000, 2, 0.03}, {55.0, 150e-12, 4000, 1, 0.03},
      {55.0, 150e-12, 4000, 2, 0.03}, {55.0, 150e-12, 4000, 3, 0.03},
      {75.0, 300e-12, 1000, 1, 0.04}, {35.0, 300e-12, 1000, 2, 0.04},
      {35.0, 300e-12, 1000, 3, 0.04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 ohm, %2 ps, %3 GHz, type %4")
                     .arg(c.impedance)
                     .arg(c.delay_s * 1e12)
                     .arg(c.points / 100)
                     .arg(c.type)
                     .toStdString());
    const OneXLine line = oneXLine(c.impedance, c.delay_s, c.points);
    const PelzoParameterMatrix& expected = line.half;
    FixtureCharacterizationResult result;
    const QStringList messages = orim_test::collectMessages([&] {
      calculateFixtureCharacterization(oneXStandard(line, c.type), extractionSettings(), result,
                                       c.type, true);
    });
    const PelzoParameterMatrix& fixture = result.left_fixture_;
    ASSERT_EQ(fixture.getNumFreqs(), line.freqs.size());
    double s11 = 0.0, s22 = 0.0, s21_squared = 0.0, largest = 0.0;
    for (pelzo_uint64 p = 0; p < line.freqs.size(); ++p) {
      largest = std::max(largest, largestSingularValue(fixture, p));
      if (line.freqs[p] > 0.8 * line.freqs.back())
        continue;
      s11 = std::max(s11, std::abs(fixture.getComplex(0, 0, p) - expected.getComplex(0, 0, p)));
      s22 = std::max(s22, std::abs(fixture.getComplex(1, 1, p) - expected.getComplex(1, 1, p)));
      s21_squared = std::max(s21_squared, std::abs(std::pow(fixture.getComplex(1, 0, p), 2) -
                                                   std::pow(expected.getComplex(1, 0, p), 2)));
    }
    EXPECT_LT(largest, 1.01);
    EXPECT_LT(s11, c.tolerance);
    EXPECT_LT(s22, c.tolerance);
    EXPECT_LT(s21_squared, c.tolerance);
    EXPECT_TRUE(result.left_fixture_ == result.right_fixture_);
    EXPECT_TRUE(result.input_tdr_profiles_.empty());
    EXPECT_TRUE(result.fixture_tdr_profiles_.empty());
    double impedance = 0.0;
    for (const QString& text : messages)
      if (text.startsWith("Impedance is ") && text.endsWith(" "))
        impedance = text.mid(13).trimmed().toDouble();
    EXPECT_NEAR(impedance, c.impedance, 0.05 * c.impedance);
    for (const QString& text : messages)
      EXPECT_FALSE(text.contains("not passive") || text.contains("uncertain"))
          << text.toStdString();
  }
  EXPECT_NEAR(oneXPulseSigma(6e9), 33.3e-12, 1e-15);
  EXPECT_NEAR(oneXPulseSigma(10e9), 28.6e-12, 0.05e-12);
}

TEST(FixtureCharacterization, OneXHalvesTooShortForTheBandAreRefused) {
  // The echo must come 10 samples of 0.25 / f_top (2.5 / f_top) after the incident pulse:
  // 250 ps up to 10 GHz, 62.5 ps up to 40 GHz. Shorter echoes either hide in the incident
  // pulse, let a later echo pass for the first, or sit so close that the windows cut into
  // both pulses (a 120 ps half up to 10 GHz came back with S22 off by 0.05 and active behind
  // a 35 ohm line).
  struct Case {
    double delay_s;
    int points;
    const char* least;
  };
  const Case cases[] = {{120e-12, 1000, "250"}, {80e-12, 1000, "250"},  {40e-12, 1000, "250"},
                        {20e-12, 1000, "250"},  {30e-12, 4000, "62.5"}, {20e-12, 4000, "62.5"},
                        {10e-12, 4000, "62.5"}};
  for (const Case& c : cases) {
    for (qint32 type : {1, 2, 3}) {
      SCOPED_TRACE(QString("%1 ps, %2 GHz, type %3")
                       .arg(c.delay_s * 1e12)
                       .arg(c.points / 100)
                       .arg(type)
                       .toStdString());
      const OneXLine line = oneXLine(55.0, c.delay_s, c.points);
      FixtureCharacterizationResult result;
      try {
        calculateFixtureCharacterization(oneXStandard(line, type), extractionSettings(), result,
                                         type, true);
        ADD_FAILURE() << "not refused";
      } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  QString("The fixture half of the 1x standard is too short for its frequency "
                          "range: the termination's echo must come at least %1 ps after the "
                          "incident pulse to be told apart from it up to %2 GHz. Measure the "
                          "standard to a higher frequency, or characterize the fixture from a "
                          "2x-thru.")
                      .arg(c.least)
                      .arg(c.points / 100)
                      .toStdString());
      }
      EXPECT_EQ(result.left_fixture_.getNumFreqs(), 0u);
    }
  }
}

// A half of causal skin loss, k sqrt(f) (1 + j) nepers: 0.35 dB per 400 ps at 10 MHz.
OneXLine skinLossyLine(double impedance, double delay_s, int count) {
  OneXLine line;
  line.spec.impedance = impedance;
  line.spec.delay_s = delay_s;
  line.spec.skin_sqrt = 0.35 / 8.686 / std::sqrt(1e7) * delay_s / 400e-12;
  line.freqs = orim_test::linearFreqs(1e7, 1e7, count);
  line.half = orim_test::makeLine(line.spec, line.freqs);
  return line;
}

TEST(FixtureCharacterization, LossyOneXHalvesWithTheirEchoAreAccepted) {
  // Where a lossy line has weakened the echo below the step into it, the reflection's phase
  // stops falling; read over the whole band it told round trips twenty to fifty times the
  // echo's, and these halves were refused as too short although their echo comes 300 to
  // 800 ps after the incident pulse.
  struct Case {
    double impedance;
    double delay_s;
    int points;
  };
  const Case cases[] = {{75.0, 400e-12, 4000},
                        {25.0, 150e-12, 4000},
                        {100.0, 400e-12, 4000},
                        {25.0, 250e-12, 1000},
                        {100.0, 400e-12, 1000}};
  for (const Case& c : cases) {
    for (qint32 type : {1, 2, 3}) {
      SCOPED_TRACE(QString("%1 ohm, %2 ps, %3 GHz, type %4")
                       .arg(c.impedance)
                       .arg(c.delay_s * 1e12)
                       .arg(c.points / 100)
                       .arg(type)
                       .toStdString());
      const OneXLine line = skinLossyLine(c.impedance, c.delay_s, c.points);
      FixtureCharacterizationResult result;
      QStringList messages;
      EXPECT_NO_THROW(messages = orim_test::collectMessages([&] {
                        calculateFixtureCharacterization(oneXStandard(line, type),
                                                         extractionSettings(), result, type, true);
                      }));
      ASSERT_EQ(result.left_fixture_.getNumFreqs(), line.freqs.size());
      double impedance = 0.0;
      for (const QString& text : messages)
        if (text.startsWith("Impedance is "))
          impedance = text.mid(13).toDouble();
      EXPECT_NEAR(impedance, c.impedance, 0.02 * c.impedance);
      // The half below a fifth of the band, where its echo still leads (the lone standards of
      // these strongly lossy halves come within 0.07; the de-embedding test holds the DUT).
      double s21_squared = 0.0;
      for (pelzo_uint64 p = 0; line.freqs[p] <= 0.2 * line.freqs.back(); ++p)
        s21_squared =
            std::max(s21_squared, std::abs(std::pow(result.left_fixture_.getComplex(1, 0, p), 2) -
                                           std::pow(line.half.getComplex(1, 0, p), 2)));
      EXPECT_LT(s21_squared, 0.08);
    }
  }
}

TEST(FixtureCharacterization, AnEchoThatItsPhaseDoesNotConfirmIsRefusedAsSuch) {
  // A "short" whose strongest echo is positive: the most negative sample comes 200 ps after
  // the incident pulse, while the phase follows the stronger echo at 600 ps. That is no
  // shorted half, and no half too short for the band either.
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 1000);
  const PelzoParameterMatrix standard =
      orim_test::makeMatrix(2, freqs, [](int r, int c, double f) -> Complex {
        if (r != c)
          return 0.0;
        return 0.7 * std::polar(1.0, -2.0 * kPi * f * 600e-12) -
               0.3 * std::polar(1.0, -2.0 * kPi * f * 200e-12);
      });
  FixtureCharacterizationResult result;
  try {
    calculateFixtureCharacterization(standard, extractionSettings(), result, 1, true);
    ADD_FAILURE() << "not refused";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "The termination's echo in the 1x standard does not match its phase: the echo "
              "comes 200 ps after the incident pulse, while the reflection's phase tells a round "
              "trip of 600 ps. Check that the standard is a fixture half terminated in an open "
              "or a short.");
  }
  EXPECT_EQ(result.left_fixture_.getNumFreqs(), 0u);
}

TEST(FixtureCharacterization, FourPortOneXStandardRenormalisesEachMode) {
  // Two uncoupled 55 ohm lines: 110 ohm in the differential mode (reference 100 ohm), 27.5 ohm
  // in the common mode (reference 25 ohm). The step is read against 50 ohm, so the mode's
  // line impedance is that reading scaled by the mode's reference.
  const OneXLine line = oneXLine(55.0, 150e-12, 1000);
  const PelzoParameterMatrix single = oneXStandard(line, 2);
  const PelzoParameterMatrix standard = orim_test::uncoupledPair(single, single, true);
  FixtureCharacterizationResult result;
  calculateFixtureCharacterization(standard, extractionSettings(), result, 2, true);
  const PelzoParameterMatrix expected = orim_test::uncoupledPair(line.half, line.half, true);
  EXPECT_LT(largestDifference(result.left_fixture_, expected), 0.03);
}

TEST(FixtureCharacterization, AnActiveOneXHalfIsReported) {
  // A standard that reflects more than it receives gives a half that amplifies.
  const OneXLine line = oneXLine(55.0, 150e-12, 1000);
  FixtureCharacterizationResult result;
  const QStringList messages = orim_test::collectMessages([&] {
    calculateFixtureCharacterization(oneXStandard(line, 2, 1.5), extractionSettings(), result, 2,
                                     true);
  });
  bool warned = false;
  for (const QString& text : messages)
    warned |= text.startsWith(
        "The fixture half from the 1x standard is not passive: its largest "
        "singular value is ");
  EXPECT_TRUE(warned) << messages.join("\n").toStdString();
  EXPECT_EQ(result.left_fixture_.getNumFreqs(), line.freqs.size());
}

TEST(FixtureCharacterization, ExtensionBelowTwelveGigahertz) {
  EXPECT_EQ(fixtureExtensionPoints(1001, 10e9), 24024);
  EXPECT_EQ(fixtureExtensionPoints(1001, 12e9), 75);
}

TEST(FixtureCharacterization, RefusedStandards) {
  const PelzoParameterMatrix thru = orim_test::makeTwoXThru(
      orim_test::makeLine(lossyHalf(50.0, 50.0), orim_test::linearFreqs(1e9, 1e9, 14)));
  auto points = [&](int count) {
    PelzoParameterMatrix m = orim_test::makeTwoXThru(
        orim_test::makeLine(lossyHalf(50.0, 50.0), orim_test::linearFreqs(1e9, 1e9, count)));
    return m;
  };
  FixtureCharacterizationSettings three_entries = extractionSettings();
  three_entries.port_mapping_ = {1, 3, 2};
  FixtureCharacterizationSettings repeated = extractionSettings();
  repeated.port_mapping_ = {1, 2, 2, 4};
  const PelzoParameterMatrix four_port = orim_test::uncoupledPair(thru, thru, true);
  struct Case {
    const char* name;
    PelzoParameterMatrix standard;
    FixtureCharacterizationSettings settings;
    QString message;
  };
  const Case cases[] = {
      {"13 points", points(13), extractionSettings(),
       "There are only 13 frequency points in the file, please check the input S-parameters."},
      {"2 points", orim_test::numberedMatrix(2, 2), extractionSettings(),
       "Condition matrix.isValid() && matrix.getNumFreqs() > 2 failed."},
      {"3-port", orim_test::numberedMatrix(3, 20), extractionSettings(),
       "Parameter matrix with 3 port(s) is not supported."},
      {"repeated port in the mapping", four_port, repeated, "Invalid ports given for reordering"},
      {"3-entry mapping", four_port, three_entries,
       "The port mapping of a 4-port standard must list 4 ports."},
      {"10 kHz step up to 5 GHz",
       orim_test::makeMatrix(2, orim_test::linearFreqs(1e4, 1e4, 500000),
                             [](int r, int c, double) { return r == c ? 0.0 : 1.0; }),
       extractionSettings(),
       "The 2x-thru's frequency step of 10000 Hz would need 25000001 points up to 250 GHz; at "
       "most 1048576 are supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureCharacterizationResult result;
    result.time_axis_ = {1.0};
    try {
      calculateFixtureCharacterization(c.standard, c.settings, result, 0, true);
      ADD_FAILURE() << "not refused";
    } catch (const std::exception& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), c.message);
    }
    EXPECT_EQ(result.time_axis_, std::vector<double>({1.0}));
  }
  FixtureCharacterizationResult fourteen;
  EXPECT_NO_THROW(
      calculateFixtureCharacterization(points(14), extractionSettings(), fourteen, 0, true));
}

TEST(FixtureCharacterization, FromTotalReturnsTheEstimateButRenormalisesFromTheEntryValue) {
  const PelzoParameterMatrix half = orim_test::makeLine(lossyHalf(55.0, 50.0), band());
  const PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
  auto extract = [&](double entry_ohm, ImpedanceValue& impedance) {
    PelzoParameterMatrix standard = thru;
    impedance = ImpedanceValue(entry_ohm, Ohm);
    FixtureCharacterizationResult result;
    calculateS2pFixtureCharacterizationFromTotal(standard, impedance, ImpedanceValue(50.0, Ohm), 0,
                                                 TimeValue{0.0, TimeS}, result);
    return result;
  };
  ImpedanceValue estimated_a, estimated_b;
  const FixtureCharacterizationResult a = extract(50.0, estimated_a);
  const FixtureCharacterizationResult b = extract(55.0, estimated_b);
  // The estimate does not depend on the entry value; the halves do.
  EXPECT_NEAR(estimated_a.ohms(), 0.99 * 55.0, 0.5);
  EXPECT_EQ(estimated_a.ohms(), estimated_b.ohms());
  EXPECT_GT(largestDifference(a.left_fixture_, b.left_fixture_), 0.01);
  EXPECT_LT(largestDifference(b.left_fixture_, half), 0.02);
  EXPECT_EQ(a.frequencies_, a.left_fixture_.getFreqValues(0));
}

}  // namespace
