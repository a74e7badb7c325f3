// The material characterization as a whole on the RLGC test lines: the Dk/Df searches, both
// extraction modes, the roughness level, the two-pass de-embedding and the refusals.
#include "core/material_characterization/material_characterization_algo.h"
#include "core/material_characterization/material_characterization_algo_common.h"
#include "core/material_characterization/material_characterization_numerics.h"
#include "core/material_characterization/material_characterization_sweep.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/stored_forms.h"
#include "testing/synthetic_networks.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Core::MaterialCharacterizationMode;
using Core::MaterialCharacterizationResult;
using Core::MaterialCharacterizationSettings;
using namespace Core::MaterialModel;
using orim_test::errorText;

// 10 MHz to 40 GHz every 10 MHz.
std::vector<double> sweep() {
  return orim_test::linearFreqs(1e7, 1e7, 4000);
}

MaterialCharacterizationSettings settingsFor(MaterialCharacterizationMode mode) {
  MaterialCharacterizationSettings settings;
  settings.mode_ = mode;
  settings.truncationFreq_ = {20.0, FrequencyGHz};
  settings.dutLength_ = {10.0, LengthIn};
  return settings;
}

// The mixed-mode 4-port (D1 D2 C1 C2) of a single-ended pair in odd/even order.
PelzoParameterMatrix mixedMode(const PelzoParameterMatrix& single_ended) {
  Core::PortNetwork network;
  network.setMatrix(single_ended, true);
  network.setPortOrder(Core::PortNetwork::PortOrderOddEven);
  network.convertMatrixToDifferentialWithDefaultMapping(false);
  return network.getMatrix();
}

// The DUT a mode reads, made of one line: the line itself, or in dual mode the mixed-mode form
// of an uncoupled pair of it.
PelzoParameterMatrix dutOf(const PelzoParameterMatrix& line, MaterialCharacterizationMode mode) {
  return mode == MaterialCharacterizationMode::Dual
             ? mixedMode(orim_test::uncoupledPair(line, line, true))
             : line;
}

// The characterization of that DUT for the settings' mode: its error text ("no error" when
// none); the messages it emitted go to `messages` when given.
std::string characterize(const PelzoParameterMatrix& line,
                         MaterialCharacterizationSettings& settings,
                         MaterialCharacterizationResult& result, QStringList* messages = nullptr) {
  std::string error;
  const QStringList emitted = orim_test::collectMessages([&] {
    error = errorText([&] {
      Core::materialCharacterizationCalculateDkDf(dutOf(line, settings.mode_), settings, result);
    });
  });
  if (messages != nullptr)
    *messages = emitted;
  return error;
}

orim_test::RlgcLineSpec tenInchLine() {
  orim_test::RlgcLineSpec line;
  line.length_m = 0.254;
  return line;
}

double dielectricLoss(double dk, double df, double f) {
  const Core::DjordjevicSarkarPoint p = Core::djordjevicSarkarAt(dk, df, 2.0 * f * kPi);
  return std::sqrt(p.dk) * (2.0 * f * kPi * 0.5 / kSpeedOfLight) * p.df;
}

// A reflectionless line whose loss follows 0.9 sqrt(f) + 0.3 f dB (f in GHz) up to `jump_ghz`
// and 30 % more above it.
PelzoParameterMatrix lossLine(const std::vector<double>& f, double jump_ghz) {
  return orim_test::makeMatrix(2, f, [=](int row, int col, double hz) {
    if (row == col)
      return std::complex<double>(0.0, 0.0);
    const double ghz = hz / 1e9;
    const double loss = (0.9 * std::sqrt(ghz) + 0.3 * ghz) * (ghz <= jump_ghz ? 1.0 : 1.3);
    return std::polar(std::pow(10.0, -loss / 20.0), -2.0 * kPi * hz * 1.6e-9);
  });
}

class MaterialPipeline : public orim_test::QuietReportsTest {};

TEST_F(MaterialPipeline, LossBalanceSearch) {
  const std::vector<double> f = orim_test::linearFreqs(1e8, 1e8, 199);  // to 19.9 GHz
  std::vector<double> alpha_c(f.size()), alpha(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    alpha_c[i] = 1e-5 * std::pow(f[i], 0.5);
    alpha[i] = alpha_c[i] + dielectricLoss(3.9, 0.015, f[i]) + 0.31;
  }
  std::vector<double> dk_curve(f.size()), df_curve(f.size());
  double df = 0.0;
  Core::searchDfByLossBalance(alpha, alpha_c, alpha, f, 3.9, df, dk_curve, df_curve);
  EXPECT_NEAR(df, 0.015, 1e-12);
  EXPECT_NEAR(df_curve[9], 0.015 * (kPi / 2.0) / kTheta, 1e-6);  // the model at 1 GHz

  // A remainder that never reaches 0.3 runs through zero to −0.08.
  std::vector<double> deficit = alpha_c;
  for (double& a : deficit) a -= 100.0;
  Core::searchDfByLossBalance(deficit, alpha_c, alpha, f, 3.9, df, dk_curve, df_curve);
  EXPECT_NEAR(df, -0.08, 1e-12);
}

TEST_F(MaterialPipeline, PhaseRatioSearchIsSymmetricInItsModes) {
  const std::vector<double> f = orim_test::linearFreqs(1e8, 1e8, 199);
  std::vector<double> alpha_c(f.size()), alpha(f.size()), beta_small(f.size()),
      beta_large(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    alpha_c[i] = 2e-5 * std::pow(f[i], 0.5);
    alpha[i] = alpha_c[i] + dielectricLoss(3.9, 0.012, f[i]) + 0.31;
    const double beta_d = std::sqrt(3.9) * 2.0 * f[i] * kPi / kSpeedOfLight;
    beta_small[i] = beta_d + 1.0e-5 * std::sqrt(f[i]);
    beta_large[i] = beta_d + 1.6e-5 * std::sqrt(f[i]);
  }
  double dk_a = 3.9, df_a = 0.0, dk_b = 3.9, df_b = 0.0;
  std::vector<double> curves[4] = {std::vector<double>(300), std::vector<double>(300),
                                   std::vector<double>(300), std::vector<double>(300)};
  const std::vector<double> grid = orim_test::linearFreqs(1e8, 1e8, 300);
  // With the smaller excess first the ratios stay below 1; the other way round they are
  // inverted and the two phase constants change places.
  Core::searchDkDfByPhaseRatio(alpha, alpha_c, beta_small, beta_large, f, dk_a, df_a, curves[0],
                               curves[1], grid);
  Core::searchDkDfByPhaseRatio(alpha, alpha_c, beta_large, beta_small, f, dk_b, df_b, curves[2],
                               curves[3], grid);
  EXPECT_EQ(dk_a, dk_b);
  EXPECT_EQ(df_a, df_b);
  // The five-parameter fit stays inside its bounds (four decimals).
  double df_balance = 0.0;
  std::vector<double> scratch(300);
  Core::searchDfByLossBalance(alpha, alpha_c, alpha, f, 3.9, df_balance, scratch, scratch);
  EXPECT_GE(dk_a, 1.004 * 3.9 - 5e-5);
  EXPECT_LE(dk_a, 1.01 * 3.9 + 5e-5);
  EXPECT_GE(df_a, 0.85 * df_balance - 5e-5);
  EXPECT_LE(df_a, 0.95 * df_balance + 5e-5);
  EXPECT_EQ(dk_a, std::round(dk_a * 1e4) / 1e4);
  // The curves over the whole grid from the rounded values.
  EXPECT_EQ(curves[0][299], Core::djordjevicSarkarAt(dk_a, df_a, 2.0 * grid[299] * kPi).dk);
}

TEST_F(MaterialPipeline, SingleModeOnATestLine) {
  const PelzoParameterMatrix line = orim_test::makeRlgcLine(tenInchLine(), sweep());
  MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
  MaterialCharacterizationResult result;
  const QStringList messages = orim_test::collectMessages(
      [&] { Core::materialCharacterizationCalculateDkDf(line, settings, result); });
  EXPECT_EQ(messages, (QStringList{"Suggested cutoff frequency is 40GHz.",
                                   "Material characterization calculated successfully."}));
  EXPECT_EQ(result.suggestedCutFreq_.value, 40.0);
  EXPECT_EQ(settings.truncationFreq_.value, 20.0);
  // The raw Dk of (β − α) lies about Df below the truth; the 0.3 Np/m margin of the search
  // takes some loss from Df.
  EXPECT_NEAR(result.dk_, 3.86, 0.02);
  EXPECT_NEAR(result.df_, 0.0092, 0.0002);
  EXPECT_TRUE(result.dkVector_.isEmpty());

  // The differential block of a mixed-mode pair of two such lines gives the same.
  MaterialCharacterizationSettings pair_settings =
      settingsFor(MaterialCharacterizationMode::Single);
  MaterialCharacterizationResult pair_result;
  Core::materialCharacterizationCalculateDkDf(mixedMode(orim_test::uncoupledPair(line, line, true)),
                                              pair_settings, pair_result);
  EXPECT_NEAR(pair_result.dk_, result.dk_, 1e-12 * result.dk_);
  EXPECT_NEAR(pair_result.df_, result.df_, 1e-12 * result.df_);
}

TEST_F(MaterialPipeline, DualModeOnACoupledPair) {
  orim_test::RlgcLineSpec odd = tenInchLine();
  odd.z0 = 45.0;
  orim_test::RlgcLineSpec even = tenInchLine();
  even.z0 = 58.0;
  even.skin_k = 1.6e-3;
  const std::vector<double> f = sweep();
  const PelzoParameterMatrix mixed = mixedMode(orim_test::modalPair(
      orim_test::makeRlgcLine(odd, f), orim_test::makeRlgcLine(even, f), true));
  MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Dual);
  MaterialCharacterizationResult result;
  Core::materialCharacterizationCalculateDkDf(mixed, settings, result);
  EXPECT_NEAR(result.dk_, 3.9, 0.02 * 3.9);
  ASSERT_EQ(result.dkVector_.size(), 4000);
  ASSERT_EQ(result.dfVector_.size(), 4000);
  // Df against the loss balance of the same differential line.
  MaterialCharacterizationSettings single = settingsFor(MaterialCharacterizationMode::Single);
  MaterialCharacterizationResult balance;
  Core::materialCharacterizationCalculateDkDf(mixed, single, balance);
  EXPECT_GE(result.df_, 0.85 * balance.df_ - 5e-5);
  EXPECT_LE(result.df_, 0.95 * balance.df_ + 5e-5);
}

// Lines whose phase at the band's start (0.1 GHz) is past π: 30 in and more is about 5 ns.
// Followed from the first measured point their Dk is that of a short line; a sweep that starts
// above half the inverse delay takes its turns from the group delay.
TEST_F(MaterialPipeline, LongLinesKeepTheirPhase) {
  const auto dk_of = [](double length_in, double start_hz, double step_hz = 1e7) {
    orim_test::RlgcLineSpec spec;
    spec.length_m = length_in * 0.0254;
    const int points = static_cast<int>(std::round((40e9 - start_hz) / step_hz)) + 1;
    const PelzoParameterMatrix line =
        orim_test::makeRlgcLine(spec, orim_test::linearFreqs(start_hz, step_hz, points));
    MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
    settings.dutLength_ = {length_in, LengthIn};
    MaterialCharacterizationResult result;
    const std::string error =
        errorText([&] { Core::materialCharacterizationCalculateDkDf(line, settings, result); });
    return std::make_pair(result.dk_, error);
  };
  const double short_line = dk_of(10.0, 1e7).first;
  EXPECT_NEAR(short_line, 3.86, 0.01);
  const struct {
    double length_in;
    double start_hz;
  } cases[] = {{28.0, 1e7}, {30.0, 1e7}, {35.0, 1e7}, {40.0, 1e7},
               {28.0, 2e8}, {30.0, 2e8}, {40.0, 5e8}, {30.0, 1.2e10}};
  for (const auto& c : cases) {
    const auto [dk, error] = dk_of(c.length_in, c.start_hz);
    EXPECT_EQ(error, "no error") << c.length_in;
    EXPECT_NEAR(dk, short_line, 1e-3) << c.length_in << " in from " << c.start_hz;
  }
  // What cannot be resolved is refused in words: a step over which even vacuum turns the phase
  // by half a turn.
  EXPECT_EQ(dk_of(30.0, 2e8, 2e8).second,
            "The frequency step of 200 MHz at 0.4 GHz is too coarse to follow the phase of the "
            "DUT: steps must stay below 196.7 MHz.");
}

// Sweeps whose first point finds the line just over half a turn long: the principal phase has
// wrapped there, while the group delay of the first points, which lies a few per cent below a
// lossy line's phase delay, still says less than half a turn. A 58 in line from 50 MHz read Dk
// 2.98 as success. Each reads what the same line swept from 10 MHz reads, in both modes.
TEST_F(MaterialPipeline, SweepsThatStartJustPastHalfATurn) {
  const struct {
    double inches;
    double start_hz;
    double step_hz;
  } cases[] = {{58.0, 5e7, 1e7}, {56.0, 5e7, 1e7}, {29.0, 1e8, 1e7},
               {28.5, 1e8, 5e7}, {9.8, 3e8, 1e7},  {9.8, 3e8, 5e7}};
  for (const MaterialCharacterizationMode mode :
       {MaterialCharacterizationMode::Single, MaterialCharacterizationMode::Dual}) {
    const bool dual = mode == MaterialCharacterizationMode::Dual;
    for (const auto& c : cases) {
      orim_test::RlgcLineSpec spec;
      spec.length_m = c.inches * 0.0254;
      const auto dk_from = [&](double start_hz, double step_hz) {
        const int points = static_cast<int>(std::round((40e9 - start_hz) / step_hz)) + 1;
        const PelzoParameterMatrix line =
            orim_test::makeRlgcLine(spec, orim_test::linearFreqs(start_hz, step_hz, points));
        MaterialCharacterizationSettings settings = settingsFor(mode);
        settings.dutLength_ = {c.inches, LengthIn};
        MaterialCharacterizationResult result;
        const std::string error = characterize(line, settings, result);
        EXPECT_EQ(error, "no error") << c.inches << " in from " << start_hz << ", dual " << dual;
        return result.dk_;
      };
      EXPECT_NEAR(dk_from(c.start_hz, c.step_hz), dk_from(1e7, 1e7), 5e-3)
          << c.inches << " in from " << c.start_hz << " every " << c.step_hz << ", dual " << dual;
    }
  }
}

// A DUT longer than its stated length (a 10 in line given as 20 in) gives a Dk below 1.
TEST_F(MaterialPipeline, ADkBelowOneIsRefused) {
  const PelzoParameterMatrix line = orim_test::makeRlgcLine(tenInchLine(), sweep());
  const PelzoParameterMatrix pair = mixedMode(orim_test::uncoupledPair(line, line, true));
  for (const MaterialCharacterizationMode mode :
       {MaterialCharacterizationMode::Single, MaterialCharacterizationMode::Dual}) {
    MaterialCharacterizationSettings settings = settingsFor(mode);
    settings.dutLength_ = {20.0, LengthIn};
    MaterialCharacterizationResult result;
    EXPECT_EQ(errorText([&] {
                Core::materialCharacterizationCalculateDkDf(
                    mode == MaterialCharacterizationMode::Dual ? pair : line, settings, result);
              }),
              "The extracted Dk of 0.965 is below 1, which no material has: check the DUT length "
              "and the port order of the DUT.");
    EXPECT_EQ(result.dk_, 0.0);
  }
}

// A DUT stated shorter than it is reads a Dk of the square of the error times its own: 10 in
// given as 1 in reads about 386. Above 15, which no laminate reaches, a warning in words stands
// where the success message would, naming the Dk as the result gives it; the result stays. A run
// that also takes its band past the cut-off frequency says both: a line of 1.6 ns whose loss
// jumps by 30 % at 25 GHz (cut-off 25 GHz), truncated at 30 GHz.
TEST_F(MaterialPipeline, ADkNoLaminateHasIsWarnedAbout) {
  const PelzoParameterMatrix line = orim_test::makeRlgcLine(tenInchLine(), sweep());
  const PelzoParameterMatrix jump = lossLine(sweep(), 25.0);
  const QString high_dk =
      "The extracted Dk of %1 is above 15, which no circuit-board laminate has: check the DUT "
      "length and the port order of the DUT.";
  const QString past_cutoff =
      "Truncation frequency is higher than cutoff frequency. The calculation result maybe "
      "unreliable!";
  const QString success = "Material characterization calculated successfully.";
  const struct {
    const PelzoParameterMatrix* line;
    double stated_in;
    double truncation_ghz;
    double dk;  // the line's Dk as the method reads it, times (its length / stated)²
    QStringList last_messages;
  } cases[] = {
      {&line, 1.0, 20.0, 386.0, {high_dk}},      {&line, 5.0, 20.0, 15.44, {high_dk}},
      {&line, 8.0, 20.0, 6.03, {success}},       {&jump, 1.0, 30.0, 347.4, {high_dk, past_cutoff}},
      {&jump, 10.0, 30.0, 3.474, {past_cutoff}},
  };
  for (const auto& c : cases) {
    MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
    settings.dutLength_ = {c.stated_in, LengthIn};
    settings.truncationFreq_ = {c.truncation_ghz, FrequencyGHz};
    MaterialCharacterizationResult result;
    std::string error;
    const QStringList messages = orim_test::collectMessages([&] {
      error = errorText(
          [&] { Core::materialCharacterizationCalculateDkDf(*c.line, settings, result); });
    });
    EXPECT_EQ(error, "no error") << c.stated_in;
    EXPECT_NEAR(result.dk_, c.dk, 0.01 * c.dk) << c.stated_in;
    QStringList expected;
    for (const QString& message : c.last_messages)
      expected << (message.contains("%1") ? message.arg(result.dk_, 0, 'g', 6) : message);
    EXPECT_EQ(messages.mid(messages.size() - expected.size()), expected) << c.stated_in;
    EXPECT_EQ(messages.contains(success), expected.contains(success)) << c.stated_in;
  }
}

// A clean 10 in line with a launch at each end: 20 ps of 46 ohm, |S11| about -20 dB, as every
// real board has. The loss of its reflections is no copper's or laminate's, so the loss-balance
// search meets its margin at its first trial: single mode gives its start value 0.02, dual mode
// a value of its bounded fit between 0.85 and 0.95 times it. Neither is a measured Df and neither
// is given without the warning; a launch of 50 ohm moves the search and is no such case.
TEST_F(MaterialPipeline, ADfTheSearchNeverMovedIsWarnedAbout) {
  const std::vector<double> f = sweep();
  const PelzoParameterMatrix clean = orim_test::makeRlgcLine(tenInchLine(), f);
  const QString warning =
      "The Df search did not move from its start value of 0.02: the line loses more than its "
      "copper and a Df of 0.02 explain (loss the model does not hold, such as reflections at the "
      "launches, or a laminate of a higher Df), so the extracted Df is not reliable.";
  const QString success = "Material characterization calculated successfully.";
  const struct {
    double launch_z0;  // 0: no launch
    MaterialCharacterizationMode mode;
    double df;
    double df_tolerance;
    QString last_message;
  } cases[] = {
      {0.0, MaterialCharacterizationMode::Single, 0.0091, 2e-4, success},
      {46.0, MaterialCharacterizationMode::Single, 0.02, 0.0, warning},
      {46.0, MaterialCharacterizationMode::Dual, 0.018, 1e-3, warning},
      {50.0, MaterialCharacterizationMode::Single, 0.0124, 2e-4, success},
  };
  for (const auto& c : cases) {
    const PelzoParameterMatrix line =
        c.launch_z0 > 0.0 ? orim_test::withLaunches(clean, f, c.launch_z0, 20e-12) : clean;
    const bool dual = c.mode == MaterialCharacterizationMode::Dual;
    MaterialCharacterizationSettings settings = settingsFor(c.mode);
    MaterialCharacterizationResult result;
    QStringList messages;
    const std::string error = characterize(line, settings, result, &messages);
    const std::string name =
        QString("%1 ohm%2").arg(c.launch_z0).arg(dual ? ", dual" : "").toStdString();
    EXPECT_EQ(error, "no error") << name;
    EXPECT_NEAR(result.df_, c.df, c.df_tolerance + 1e-12) << name;
    EXPECT_EQ(messages.value(messages.size() - 1), c.last_message) << name;
    EXPECT_EQ(messages.contains(success), c.last_message == success) << name;
  }
}

// The refusal of a band into the noise floor names two frequencies that a truncation typed
// back must meet: the suggested truncation is accepted, and so is the edge itself, also when it
// is read back through another unit (13.6 GHz read in hertz is 13600000000.000002); a refusal
// never prints the edge as the truncation it lies below.
TEST_F(MaterialPipeline, TheNoiseEdgeRefusalNamesWhatIsAccepted) {
  const QRegularExpression refusal(
      "^The through path of the DUT sinks into the noise floor at ([0-9.]+) GHz, below the "
      "truncation frequency of ([0-9.]+) GHz, where its phase can no longer be followed. Set the "
      "truncation frequency to ([0-9.]+) GHz or lower.$");
  const auto in_ghz = [](double value, FrequencyUnit unit) {
    return FrequencyValue{value, unit}.valueIn(FrequencyGHz);
  };
  const struct {
    double edge_hz;
    double truncation_ghz;
    const char* message;  // empty: accepted
  } cases[] = {
      {13.6e9, in_ghz(13.6 * 1e9, FrequencyHz), ""},
      {std::nextafter(13.7e9, 0.0), 13.7, ""},
      {std::nextafter(7.46e9, 0.0), in_ghz(7.46e9, FrequencyHz), ""},
      {13.68e9, 20.0,
       "The through path of the DUT sinks into the noise floor at 13.68 GHz, below the truncation "
       "frequency of 20 GHz, where its phase can no longer be followed. Set the truncation "
       "frequency to 13.6 GHz or lower."},
      {13.6999e9, 13.7,
       "The through path of the DUT sinks into the noise floor at 13.6999 GHz, below the "
       "truncation frequency of 13.7 GHz, where its phase can no longer be followed. Set the "
       "truncation frequency to 13.6 GHz or lower."},
      {7.4599e9, 7.46,
       "The through path of the DUT sinks into the noise floor at 7.4599 GHz, below the "
       "truncation frequency of 7.46 GHz, where its phase can no longer be followed. Set the "
       "truncation frequency to 7.4 GHz or lower."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Core::materialCharacterizationNoiseEdgeRefusal(c.edge_hz, c.truncation_ghz),
              QString(c.message))
        << c.edge_hz;
  // Every edge of a 10 MHz grid, reached by two roundings, a hair below it and off it, below a
  // truncation of 20 GHz and just below one at itself: what the refusal names is accepted and
  // reads apart.
  for (int k = 20; k < 2000; ++k) {
    for (const double edge_hz :
         {k * 1e7, (k * 0.01) * 1e9, k * 1e7 * (1.0 - 1e-12), k * 1e7 + 3.7e6}) {
      for (const double truncation : {20.0, k * 0.01 + 1e-6}) {
        const QString message = Core::materialCharacterizationNoiseEdgeRefusal(edge_hz, truncation);
        if (edge_hz / 1e9 > truncation) {
          EXPECT_EQ(message, QString());
          continue;
        }
        const QRegularExpressionMatch match = refusal.match(message);
        ASSERT_TRUE(match.hasMatch()) << message.toStdString();
        EXPECT_NE(match.captured(1), match.captured(2)) << message.toStdString();
        for (const int named : {1, 3})
          for (const double typed : {match.captured(named).toDouble(),
                                     in_ghz(match.captured(named).toDouble() * 1e9, FrequencyHz),
                                     in_ghz(match.captured(named).toDouble() * 1e3, FrequencyMHz)})
            EXPECT_EQ(Core::materialCharacterizationNoiseEdgeRefusal(edge_hz, typed), QString())
                << message.toStdString() << " typed " << typed;
      }
    }
  }
}

// A 60 in line (|S21| -50 dB at 9 GHz, -93 dB at 20 GHz) under a measurement's noise floor of
// -50 or -70 dB, swept from 10 MHz, 200 MHz or 1 GHz. Past the floor its phase loses turns, each
// of which shifts β: the band up to the default truncation of 20 GHz is refused in words that
// name where the through path meets the floor; with the truncation they suggest Dk is the clean
// line's. Dual mode judges both lines.
TEST_F(MaterialPipeline, ABandIntoTheNoiseFloorIsRefused) {
  orim_test::RlgcLineSpec spec;
  spec.length_m = 60 * 0.0254;
  const auto run = [](const PelzoParameterMatrix& m, MaterialCharacterizationMode mode,
                      double truncation_ghz, MaterialCharacterizationResult& result) {
    MaterialCharacterizationSettings settings = settingsFor(mode);
    settings.dutLength_ = {60.0, LengthIn};
    settings.truncationFreq_ = {truncation_ghz, FrequencyGHz};
    return errorText([&] { Core::materialCharacterizationCalculateDkDf(m, settings, result); });
  };
  const QRegularExpression refusal(
      "^The through path of the DUT sinks into the noise floor at ([0-9.]+) GHz, below the "
      "truncation frequency of 20 GHz, where its phase can no longer be followed. Set the "
      "truncation frequency to ([0-9.]+) GHz or lower.$");
  for (const double start : {1e7, 2e8, 1e9}) {
    const int points = static_cast<int>(std::round((40e9 - start) / 1e7)) + 1;
    const std::vector<double> f = orim_test::linearFreqs(start, 1e7, points);
    const PelzoParameterMatrix clean = orim_test::makeRlgcLine(spec, f);
    MaterialCharacterizationResult clean_result;
    ASSERT_EQ(run(clean, MaterialCharacterizationMode::Single, 20.0, clean_result), "no error");
    EXPECT_NEAR(clean_result.dk_, 3.86, 0.01);
    for (const double floor_db : {-50.0, -70.0}) {
      // Where the clean line's |S21| comes within 6 dB of the floor, and where it meets it.
      double six_db_above = 0.0, at_floor = 0.0;
      for (size_t k = 0; k < f.size() && at_floor == 0.0; ++k) {
        const double db = 20.0 * std::log10(std::abs(clean.getComplex(1, 0, k)));
        if (six_db_above == 0.0 && db < floor_db + 6.0)
          six_db_above = f[k] / 1e9;
        if (db < floor_db)
          at_floor = f[k] / 1e9;
      }
      const PelzoParameterMatrix noisy = orim_test::withNoiseFloor(clean, floor_db);
      MaterialCharacterizationResult result;
      const QString error =
          QString::fromStdString(run(noisy, MaterialCharacterizationMode::Single, 20.0, result));
      const QRegularExpressionMatch match = refusal.match(error);
      ASSERT_TRUE(match.hasMatch()) << error.toStdString();
      const double edge = match.captured(1).toDouble();
      EXPECT_GT(edge, six_db_above - 1.0) << error.toStdString();
      EXPECT_LT(edge, at_floor) << error.toStdString();
      EXPECT_EQ(result.dk_, 0.0);

      const double suggested = match.captured(2).toDouble();
      EXPECT_LE(suggested, edge);
      ASSERT_EQ(run(noisy, MaterialCharacterizationMode::Single, suggested, result), "no error")
          << floor_db << " dB from " << start;
      EXPECT_NEAR(result.dk_, clean_result.dk_, 2e-3) << floor_db << " dB from " << start;
    }
  }
  // A sweep of two bands (10 MHz steps to 2 GHz, then 20 MHz steps): its join is no noise.
  std::vector<double> two_bands = orim_test::linearFreqs(1e7, 1e7, 200);
  for (const double f : orim_test::linearFreqs(2.02e9, 2e7, 1900)) two_bands.push_back(f);
  MaterialCharacterizationResult joined;
  EXPECT_EQ(run(orim_test::makeRlgcLine(spec, two_bands), MaterialCharacterizationMode::Single,
                20.0, joined),
            "no error");

  const PelzoParameterMatrix line =
      orim_test::makeRlgcLine(spec, orim_test::linearFreqs(1e7, 1e7, 4000));
  const PelzoParameterMatrix pair = mixedMode(orim_test::uncoupledPair(line, line, true));
  MaterialCharacterizationResult result;
  EXPECT_TRUE(
      refusal
          .match(QString::fromStdString(run(orim_test::withNoiseFloor(pair, -70.0),
                                            MaterialCharacterizationMode::Dual, 20.0, result)))
          .hasMatch());
}

// A low-loss pair (Df 0.002) in dual mode: the common mode's copper loss 0.7 of the
// differential's leaves the excess ratio below the fit's lowest offset, which is refused in
// words; with more copper loss in the common mode (1.2) the fixed-ratio scan fits the mode of
// the larger excess and finds Df.
TEST_F(MaterialPipeline, DualModeOnALowLossPair) {
  const auto dual = [](double copper_ratio) {
    orim_test::RlgcLineSpec odd = tenInchLine();
    odd.z0 = 45.0;
    odd.df = 0.002;
    orim_test::RlgcLineSpec even = odd;
    even.z0 = 58.0;
    even.skin_k = copper_ratio * odd.skin_k;
    const std::vector<double> f = sweep();
    const PelzoParameterMatrix mixed = mixedMode(orim_test::modalPair(
        orim_test::makeRlgcLine(odd, f), orim_test::makeRlgcLine(even, f), true));
    MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Dual);
    MaterialCharacterizationResult result;
    const std::string error =
        errorText([&] { Core::materialCharacterizationCalculateDkDf(mixed, settings, result); });
    return std::make_pair(result, error);
  };
  EXPECT_EQ(dual(0.7).second,
            "The smaller excess phase constant of the two modes is at most 0.57 times the "
            "larger, below the 0.8 the dual-mode fit allows: the pair does not suit the dual "
            "mode; use the single mode.");
  for (const double copper_ratio : {1.05, 1.2, 1.4}) {
    const auto [result, error] = dual(copper_ratio);
    EXPECT_EQ(error, "no error") << copper_ratio;
    EXPECT_NEAR(result.df_, 0.002, 1e-4) << copper_ratio;
    EXPECT_NEAR(result.dk_, 3.9, 0.005) << copper_ratio;
  }
}

// A result that holds the test line's own Dk and Df, as the extraction would leave it.
MaterialCharacterizationResult withLineMaterial() {
  MaterialCharacterizationResult result;
  result.dk_ = 3.9;
  result.df_ = 0.01;
  return result;
}

Core::Mesh::RlgcData rlgcOf(const orim_test::RlgcLineSpec& line, const std::vector<double>& f) {
  Core::Mesh::RlgcData data;
  data.portCount = 2;
  for (size_t i = 0; i < f.size(); i += 10) {
    const std::complex<double> z = orim_test::rlgcSeriesImpedance(line, f[i]);
    const std::complex<double> y = orim_test::rlgcShuntAdmittance(line, f[i]);
    const double w = 2.0 * kPi * f[i];
    data.freq.append(f[i]);
    using Matrix = Core::Mesh::RlgcData::Matrix;
    data.rl.append(Matrix{{std::complex<double>(z.imag() / w, z.real())}});
    data.gc.append(Matrix{{std::complex<double>(y.imag() / w, y.real())}});
  }
  return data;
}

TEST_F(MaterialPipeline, RoughnessLevelOfARoughTwin) {
  const std::vector<double> f = sweep();
  orim_test::RlgcLineSpec rough = tenInchLine();
  rough.sphere_count = 62.888;  // level 5.00
  const PelzoParameterMatrix rough_line = orim_test::makeRlgcLine(rough, f);
  const PelzoParameterMatrix smooth_line = orim_test::makeRlgcLine(tenInchLine(), f);
  const PelzoParameterMatrix rough_pair =
      mixedMode(orim_test::uncoupledPair(rough_line, rough_line, true));
  const PelzoParameterMatrix smooth_pair =
      mixedMode(orim_test::uncoupledPair(smooth_line, smooth_line, true));

  const MaterialCharacterizationSettings dual = settingsFor(MaterialCharacterizationMode::Dual);
  MaterialCharacterizationResult result = withLineMaterial();
  QStringList messages = orim_test::collectMessages([&] {
    Core::materialCharacterizationCalculateRoughnessLevel(rough_pair, smooth_pair, dual, result);
  });
  EXPECT_EQ(messages, QStringList{"Roughness level calculated successfully."});
  ASSERT_TRUE(result.roughnessLevel_.has_value());
  EXPECT_NEAR(*result.roughnessLevel_, 5.0, 0.05);
  EXPECT_EQ(result.dk_, 3.9);
  EXPECT_EQ(result.df_, 0.01);
  // The smooth model itself: R = 1, no spheres.
  MaterialCharacterizationResult same = withLineMaterial();
  Core::materialCharacterizationCalculateRoughnessLevel(smooth_pair, smooth_pair, dual, same);
  EXPECT_EQ(*same.roughnessLevel_, -14.52);

  // Single mode refines Dk and Df inside their bounds and writes their curves.
  const MaterialCharacterizationSettings single = settingsFor(MaterialCharacterizationMode::Single);
  MaterialCharacterizationResult refined = withLineMaterial();
  Core::materialCharacterizationCalculateRoughnessLevel(rough_line, smooth_line, single, refined);
  EXPECT_GE(refined.df_, 0.85 * 0.01 - 5e-5);
  EXPECT_LE(refined.df_, 0.95 * 0.01 + 5e-5);
  EXPECT_GE(refined.dk_, 1.004 * 3.9 - 5e-3);
  EXPECT_LE(refined.dk_, 1.01 * 3.9 + 5e-3);
  ASSERT_EQ(refined.dkVector_.size(), 4000);
  ASSERT_EQ(refined.dfVector_.size(), 4000);
  EXPECT_NEAR(refined.dkVector_[99], refined.dk_, 5e-3);  // 1 GHz
  EXPECT_NEAR(refined.dfVector_[99], 1.000637 * refined.df_, 6e-5);

  // With RLGC data the smooth conductor loss comes from R, L and C, not from the smooth
  // attenuation less the dielectric loss.
  MaterialCharacterizationResult with_rlgc = withLineMaterial();
  with_rlgc.smoothRlgcData_ = rlgcOf(tenInchLine(), f);
  Core::materialCharacterizationCalculateRoughnessLevel(rough_line, smooth_line, single, with_rlgc);
  EXPECT_NE(*with_rlgc.roughnessLevel_, *refined.roughnessLevel_);
  // Df held to at most 95 % of the truth leaves some dielectric loss to the roughness.
  for (const double level : {*with_rlgc.roughnessLevel_, *refined.roughnessLevel_}) {
    EXPECT_GT(level, 5.0);
    EXPECT_LT(level, 7.5);
  }
}

// A smooth model that is no line (an open) or a result without a material's Dk: no level.
TEST_F(MaterialPipeline, RoughnessLevelThatCannotBeDeterminedIsRefused) {
  const std::vector<double> f = sweep();
  const PelzoParameterMatrix line = orim_test::makeRlgcLine(tenInchLine(), f);
  const PelzoParameterMatrix open = orim_test::makeMatrix(2, f, [](int row, int col, double) {
    return std::complex<double>(row == col ? 1.0 : 0.0, 0.0);
  });
  const MaterialCharacterizationSettings single = settingsFor(MaterialCharacterizationMode::Single);
  MaterialCharacterizationResult result = withLineMaterial();
  EXPECT_EQ(errorText([&] {
              Core::materialCharacterizationCalculateRoughnessLevel(line, open, single, result);
            }),
            "The roughness level could not be determined: the smooth model does not match the "
            "measurement.");
  EXPECT_FALSE(result.roughnessLevel_.has_value());
  EXPECT_EQ(result.dk_, 3.9);
  // The smooth model of another line, whose copper alone loses more than the whole measured
  // line (ten times the copper loss, or a tenth of the length), in either mode: the level it gave
  // (-28 to -55) said that the measured copper loses less than nothing.
  orim_test::RlgcLineSpec lossier = tenInchLine();
  lossier.skin_k *= 10.0;
  orim_test::RlgcLineSpec shorter = tenInchLine();
  shorter.length_m /= 10.0;
  for (const orim_test::RlgcLineSpec& other : {lossier, shorter}) {
    const PelzoParameterMatrix smooth = orim_test::makeRlgcLine(other, f);
    MaterialCharacterizationResult single_result = withLineMaterial();
    MaterialCharacterizationResult dual_result = withLineMaterial();
    for (const std::string& error :
         {errorText([&] {
            Core::materialCharacterizationCalculateRoughnessLevel(line, smooth, single,
                                                                  single_result);
          }),
          errorText([&] {
            Core::materialCharacterizationCalculateRoughnessLevel(
                mixedMode(orim_test::uncoupledPair(line, line, true)),
                mixedMode(orim_test::uncoupledPair(smooth, smooth, true)),
                settingsFor(MaterialCharacterizationMode::Dual), dual_result);
          })})
      EXPECT_EQ(error,
                "The roughness level could not be determined: the smooth model does not match "
                "the measurement.");
    EXPECT_FALSE(single_result.roughnessLevel_ || dual_result.roughnessLevel_);
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (const double dk : {std::nan(""), inf, -inf, 0.0, -1.0}) {
    MaterialCharacterizationResult no_material = withLineMaterial();
    no_material.dk_ = dk;
    EXPECT_EQ(errorText([&] {
                Core::materialCharacterizationCalculateRoughnessLevel(line, line, single,
                                                                      no_material);
              }),
              "The roughness level could not be determined: the result holds no Dk and Df of a "
              "material; calculate them first.")
        << dk;
    EXPECT_FALSE(no_material.roughnessLevel_.has_value());
  }
  MaterialCharacterizationSettings no_length = single;
  no_length.dutLength_ = {-1.0, LengthIn};
  EXPECT_EQ(errorText([&] {
              Core::materialCharacterizationCalculateRoughnessLevel(line, line, no_length, result);
            }),
            "The DUT length must be greater than zero.");
}

struct Structure {
  PortNetworkPtr total;
  PortNetworkPtr thru;
};

// Half, DUT, reversed half on both lines of an odd/even 4-port, and its 2x-thru (a 4-port, or
// the 2-port of one line).
Structure structure(double jump_ghz, bool four_port_thru) {
  const std::vector<double> f = orim_test::linearFreqs(2e7, 2e7, 2000);
  orim_test::RlgcLineSpec half_spec;
  half_spec.length_m = 0.0254;
  const PelzoParameterMatrix half = orim_test::makeRlgcLine(half_spec, f);
  const PelzoParameterMatrix line = orim_test::cascade(
      orim_test::cascade(half, lossLine(f, jump_ghz)), orim_test::reversed(half));
  Structure s{PortNetworkPtr(new Core::PortNetwork()), PortNetworkPtr(new Core::PortNetwork())};
  s.total->setMatrix(orim_test::uncoupledPair(line, line, true), true);
  s.total->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  const PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
  s.thru->setMatrix(four_port_thru ? orim_test::uncoupledPair(thru, thru, true) : thru, true);
  s.thru->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  return s;
}

TEST_F(MaterialPipeline, TwoPassDeembedding) {
  MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
  settings.fixtureAutocorrection_ = true;
  for (const bool four_port_thru : {true, false}) {
    const Structure s = structure(30.9, four_port_thru);
    PortNetworkPtr dut;
    const QStringList messages = orim_test::collectMessages(
        [&] { dut = Core::materialCharacterizationDeembed(s.total, s.thru, settings); });
    ASSERT_TRUE(dut);
    EXPECT_EQ(dut->getName(), QStringLiteral("dut"));
    EXPECT_EQ(dut->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
    EXPECT_EQ(dut->getMatrix().getNumPorts(), 4);
    EXPECT_EQ(dut->getPortOrder(), Core::PortNetwork::PortOrderOddEven);  // the total's
    // Both networks cut to the points up to 30 GHz inclusive, each with its own port count.
    EXPECT_EQ(s.total->getMatrix().getNumFreqs(), 1500u);
    EXPECT_EQ(s.total->getMatrix().getFreqValues(FrequencyHz).back(), 30e9);
    EXPECT_EQ(s.total->getMatrix().getNumPorts(), 4);
    EXPECT_EQ(s.thru->getMatrix().getNumFreqs(), 1500u);
    EXPECT_EQ(s.thru->getMatrix().getNumPorts(), four_port_thru ? 4 : 2);
    EXPECT_EQ(dut->getMatrix().getNumFreqs(), 1500u);
    // The de-embedding's messages twice, the cut-off's once between.
    const int cut = messages.indexOf("Suggested cutoff frequency is 30GHz.");
    ASSERT_GE(cut, 0) << messages.join('|').toStdString();
    EXPECT_EQ(messages.count("Suggested cutoff frequency is 30GHz."), 1);
    EXPECT_EQ(messages.filter("Suggested cutoff").size(), 1);
    for (const char* line : {"Port order: odd/even.", "Modal deembedding."}) {
      EXPECT_EQ(messages.mid(0, cut).count(line), 1) << line;
      EXPECT_EQ(messages.mid(cut + 1).count(line), 1) << line;
    }
  }

  // A cut-off below 10 GHz stops before anything is cut.
  const Structure low = structure(8.0, true);
  EXPECT_EQ(
      errorText([&] { Core::materialCharacterizationDeembed(low.total, low.thru, settings); }),
      "ERROR: Data is not good for extraction!");
  EXPECT_EQ(low.total->getMatrix().getNumFreqs(), 2000u);
  EXPECT_EQ(low.thru->getMatrix().getNumFreqs(), 2000u);

  // The odd/even pairs read as 1→3, 2→4 carry nothing: the port order is named, nothing cut.
  const Structure misread = structure(30.9, true);
  misread.total->setPortOrder(Core::PortNetwork::PortOrderSequential);
  misread.thru->setPortOrder(Core::PortNetwork::PortOrderSequential);
  const std::string error = errorText(
      [&] { Core::materialCharacterizationDeembed(misread.total, misread.thru, settings); });
  EXPECT_NE(error.find("The through paths of port order 1→3, 2→4 carry "), std::string::npos)
      << error;
  EXPECT_NE(error.find("please check the port order."), std::string::npos) << error;
  EXPECT_EQ(misread.total->getMatrix().getNumFreqs(), 2000u);
}

// A negative Df is refused, and a run that ends refused says no success first: without dielectric
// loss nothing is left over the conductor loss, and behind launches of 55 ohm (20 ps) the
// reflections' loss pushes the search past zero too; the second said "Material characterization
// calculated successfully." before the refusal.
TEST_F(MaterialPipeline, ANegativeDfIsRefusedWithoutWordsOfSuccess) {
  orim_test::RlgcLineSpec lossless_dielectric = tenInchLine();
  lossless_dielectric.df = 0.0;
  const std::vector<double> f = sweep();
  const PelzoParameterMatrix lines[] = {
      orim_test::makeRlgcLine(lossless_dielectric, f),
      orim_test::withLaunches(orim_test::makeRlgcLine(tenInchLine(), f), f, 55.0, 20e-12)};
  for (const PelzoParameterMatrix& line : lines) {
    MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
    MaterialCharacterizationResult result;
    std::string error;
    const QStringList messages = orim_test::collectMessages([&] {
      error =
          errorText([&] { Core::materialCharacterizationCalculateDkDf(line, settings, result); });
    });
    EXPECT_EQ(error, "Bad data or unreasonable settings lead to a wrong result!");
    EXPECT_FALSE(messages.contains("Material characterization calculated successfully."))
        << messages.join('|').toStdString();
    EXPECT_LT(result.df_, 0.0);
    EXPECT_EQ(result.suggestedCutFreq_.value, 40.0);
  }
}

// A lossless line (a matched 50 ohm line of 200 ps, S21 = e^-jωτ) with its values rounded to ten
// digits, as a Touchstone file holds them, was refused as turning back over steps too coarse,
// where its steps turn the phase by 0.01 of a turn. Without loss the averaged chain term
// cosh(γℓ) is real up to rounding, so the sign of γℓ's phase flips from point to point; nor is
// there loss to give Df. The refusal says so, exact or rounded, in both modes and for the EUL
// FEXT THRU.
TEST_F(MaterialPipeline, ALosslessLineIsRefusedForItsMissingLoss) {
  orim_test::LineSpec spec;
  spec.delay_s = 200e-12;
  const PelzoParameterMatrix exact =
      orim_test::makeLine(spec, orim_test::linearFreqs(5e7, 5e7, 800));
  PelzoParameterMatrix rounded = exact;
  std::vector<double> re = exact.getReValues(), im = exact.getImValues();
  for (std::vector<double>* values : {&re, &im})
    for (double& v : *values) v = std::stod(QString::number(v, 'g', 10).toStdString());
  rounded.setReIm(re, im);
  const std::string refusal =
      "The through path of the DUT shows no loss up to 40 GHz: a line's loss is what gives Df "
      "and the direction of its phase, so a lossless DUT gives neither: measure or simulate it "
      "with its conductor and dielectric losses.";
  for (const PelzoParameterMatrix& line : {exact, rounded}) {
    for (const MaterialCharacterizationMode mode :
         {MaterialCharacterizationMode::Single, MaterialCharacterizationMode::Dual}) {
      const bool dual = mode == MaterialCharacterizationMode::Dual;
      MaterialCharacterizationSettings settings = settingsFor(mode);
      settings.dutLength_ = {1.2, LengthIn};
      MaterialCharacterizationResult result;
      EXPECT_EQ(characterize(line, settings, result), refusal) << "dual " << dual;
      EXPECT_EQ(result.dk_, 0.0);
    }
    Core::EulFextSettings thru;
    thru.thruDutLength_ = {1.2, LengthIn};
    Core::EulFextResult estimate;
    EXPECT_EQ(errorText([&] { Core::calculateDkDfCommon(line, thru, estimate); }),
              QString::fromStdString(refusal).replace("DUT", "THRU").toStdString());
  }
}

TEST_F(MaterialPipeline, FixedRatioScanRunsForASmallDfWithARisingTrend) {
  // Band samples whose excess-phase ratio rises as f^p over 0.6, with the loss balance
  // settling at df. Only the scan may take Dk below the five-parameter fit's lower bound of
  // 1.004 Dk.
  const auto search = [](double df_truth, double p) {
    const std::vector<double> f = orim_test::linearFreqs(1e8, 1e7, 2000);
    std::vector<double> alpha(f.size()), alpha_c(f.size()), beta1(f.size()), beta2(f.size());
    const double scale = 0.44 / std::pow(2e10, p);
    for (size_t i = 0; i < f.size(); ++i) {
      const double w = 2.0 * f[i] * kPi;
      const Core::DjordjevicSarkarPoint model = Core::djordjevicSarkarAt(3.9, df_truth, w);
      alpha_c[i] = 2e-5 * std::sqrt(f[i]);
      alpha[i] = alpha_c[i] + std::sqrt(model.dk) * (w * 0.5 / kSpeedOfLight) * model.df + 0.31;
      const double beta_d = std::sqrt(model.dk) * w / kSpeedOfLight;
      const double excess = 1e-5 * std::sqrt(f[i]);
      beta2[i] = beta_d + excess;
      beta1[i] = beta_d + (0.6 + scale * std::pow(f[i], p)) * excess;
    }
    std::vector<double> dk_curve(f.size()), df_curve(f.size());
    double dk = 3.9, df = 0.0;
    Core::searchDkDfByPhaseRatio(alpha, alpha_c, beta1, beta2, f, dk, df, dk_curve, df_curve, f);
    return dk;
  };
  const double lowest_without_scan = 1.004 * 3.9 - 5e-5;
  EXPECT_LT(search(0.005, 1.2), lowest_without_scan);  // Df < 0.007, P > 1: the scan runs
  EXPECT_GE(search(0.005, 0.5), lowest_without_scan);  // P ≤ 1
  EXPECT_GE(search(0.012, 1.2), lowest_without_scan);  // Df ≥ 0.007
}

TEST_F(MaterialPipeline, Refusals) {
  const std::vector<double> f = sweep();
  const PelzoParameterMatrix line = orim_test::makeRlgcLine(tenInchLine(), f);
  const PelzoParameterMatrix single_ended_pair = orim_test::uncoupledPair(line, line, true);
  const PelzoParameterMatrix mixed = mixedMode(single_ended_pair);
  const PelzoParameterMatrix three_port = orim_test::randomPassive(3, 100, 7);
  const auto dk_df = [](PelzoParameterMatrix input, MaterialCharacterizationMode mode,
                        double truncation = 20.0) {
    return [=] {
      MaterialCharacterizationSettings settings = settingsFor(mode);
      settings.truncationFreq_ = {truncation, FrequencyGHz};
      MaterialCharacterizationResult result;
      Core::materialCharacterizationCalculateDkDf(input, settings, result);
    };
  };
  const auto roughness = [](PelzoParameterMatrix input, PelzoParameterMatrix smooth,
                            MaterialCharacterizationMode mode) {
    return [=] {
      MaterialCharacterizationResult result = withLineMaterial();
      Core::materialCharacterizationCalculateRoughnessLevel(input, smooth, settingsFor(mode),
                                                            result);
    };
  };
  PelzoParameterMatrix short_smooth = line;
  short_smooth.setFreq(orim_test::linearFreqs(4e6, 4e6, 4000), FrequencyHz);  // to 16 GHz
  const std::pair<std::function<void()>, std::string> cases[] = {
      {dk_df(single_ended_pair, MaterialCharacterizationMode::Single),
       "Parameter matrix not supported."},
      {dk_df(line, MaterialCharacterizationMode::Dual), "Parameter matrix not supported."},
      {roughness(line, three_port, MaterialCharacterizationMode::Single),
       "Parameter matrix not supported."},
      {roughness(line, line, MaterialCharacterizationMode::Dual),
       "Parameter matrix not supported."},
      {dk_df(PelzoParameterMatrix(), MaterialCharacterizationMode::Single),
       "Condition input_matrix.isValid() failed."},
      {dk_df(line, MaterialCharacterizationMode::Single, 0.05),
       "The band from 0.1 GHz to 0.05 GHz holds 0 frequency points; at least 5 are needed."},
      {dk_df(line, MaterialCharacterizationMode::Single, 0.13),
       "The band from 0.1 GHz to 0.13 GHz holds 3 frequency points; at least 5 are needed."},
      {roughness(line, short_smooth, MaterialCharacterizationMode::Single),
       "The smooth model ends at 16 GHz, below the band edge of 20 GHz."},
  };
  for (const auto& [run, text] : cases) EXPECT_EQ(errorText(run), text);
}

// A sweep of two bands: 10 MHz steps up to the join, then `coarse` steps to 40 GHz.
std::vector<double> twoBands(double fine, double join, double coarse) {
  std::vector<double> f = orim_test::linearFreqs(fine, fine, static_cast<int>(join / fine));
  const int rest = static_cast<int>(std::round((40e9 - join) / coarse));
  for (const double v : orim_test::linearFreqs(join + coarse, coarse, rest)) f.push_back(v);
  return f;
}

// The points' spacing decides how wide in frequency the averages over points are: across a
// change of step they are off-centre, and a line swept at 10 MHz to 2 GHz and 20 MHz above read
// Dk 4.06 where its uniform 10 MHz sweep reads 3.86. Such sweeps now read what the uniform sweep
// of their finest step above 0.1 GHz reads, in both modes, with one line that says so.
TEST_F(MaterialPipeline, ASweepOfBandsReadsAsTheUniformSweepOfItsFinestStep) {
  struct Case {
    double inches;
    std::vector<double> bands;
    std::vector<double> uniform;
    const char* note;
  };
  const std::vector<Case> cases = {
      {10.0, twoBands(1e7, 2e9, 2e7), orim_test::linearFreqs(1e7, 1e7, 4000),
       "The sweep's step changes at 2 GHz (10 to 20 MHz): the averages over frequency are taken "
       "on a uniform grid of 10 MHz steps interpolated from the measured points."},
      {60.0, twoBands(1e7, 2e9, 2e7), orim_test::linearFreqs(1e7, 1e7, 4000),
       "The sweep's step changes at 2 GHz (10 to 20 MHz): the averages over frequency are taken "
       "on a uniform grid of 10 MHz steps interpolated from the measured points."},
      // 1 MHz steps to 100 MHz, below the band the analysis reads, then 50 MHz steps.
      {10.0, twoBands(1e6, 1e8, 5e7), orim_test::linearFreqs(5e7, 5e7, 800),
       "The sweep's step changes at 0.1 GHz (1 to 50 MHz): the averages over frequency are taken "
       "on a uniform grid of 50 MHz steps interpolated from the measured points."},
  };
  for (const Case& c : cases) {
    orim_test::RlgcLineSpec spec;
    spec.length_m = c.inches * 0.0254;
    for (const MaterialCharacterizationMode mode :
         {MaterialCharacterizationMode::Single, MaterialCharacterizationMode::Dual}) {
      const bool dual = mode == MaterialCharacterizationMode::Dual;
      const auto dut = [&](const std::vector<double>& f) {
        const PelzoParameterMatrix line = orim_test::makeRlgcLine(spec, f);
        return dutOf(line, mode);
      };
      const auto run = [&](const PelzoParameterMatrix& m, MaterialCharacterizationResult& result) {
        MaterialCharacterizationSettings settings = settingsFor(mode);
        settings.dutLength_ = {c.inches, LengthIn};
        return orim_test::collectMessages(
            [&] { Core::materialCharacterizationCalculateDkDf(m, settings, result); });
      };
      MaterialCharacterizationResult uniform, banded;
      const QStringList uniform_messages = run(dut(c.uniform), uniform);
      const QStringList messages = run(dut(c.bands), banded);
      ASSERT_EQ(messages.size(), uniform_messages.size() + 1) << messages.join('\n').toStdString();
      EXPECT_EQ(messages[0], c.note);
      EXPECT_FALSE(uniform_messages.join('\n').contains("step changes"));
      EXPECT_NEAR(banded.dk_, uniform.dk_, 1e-4) << c.inches << " in, dual " << dual;
      // The dual-mode fit starts at 1.004 times the single mode's Dk.
      EXPECT_NEAR(banded.dk_, 3.86 * (dual ? 1.004 : 1.0), 0.01)
          << c.inches << " in, dual " << dual;
      EXPECT_EQ(banded.df_, uniform.df_) << c.inches << " in, dual " << dual;
      EXPECT_EQ(banded.suggestedCutFreq_.valueIn(FrequencyGHz),
                uniform.suggestedCutFreq_.valueIn(FrequencyGHz));
      // The curves over frequency belong to the measured points.
      EXPECT_EQ(banded.dkVector_.size(), dual ? static_cast<int>(c.bands.size()) : 0);
    }
  }
}

// The uniform grid: a uniform sweep stands as it is; a banded one ends at its last point, keeps
// the measured values where grid and sweep meet, and between coarse points holds the line's own
// transmission. Frequencies that do not rise are refused in words.
TEST_F(MaterialPipeline, UniformGridOfABandedSweep) {
  orim_test::RlgcLineSpec spec;
  spec.length_m = 60 * 0.0254;  // a turn every 100 MHz: 0.2 of a turn per coarse step
  const PelzoParameterMatrix uniform =
      orim_test::makeRlgcLine(spec, orim_test::linearFreqs(1e7, 1e7, 400));
  EXPECT_EQ(Core::materialCharacterizationUniformSweep(uniform), uniform);

  std::vector<double> bands = orim_test::linearFreqs(1e7, 1e7, 12);  // to 120 MHz
  for (const double v : orim_test::linearFreqs(1.4e8, 2e7, 4)) bands.push_back(v);
  const PelzoParameterMatrix banded = orim_test::makeRlgcLine(spec, bands);
  const PelzoParameterMatrix grid = Core::materialCharacterizationUniformSweep(banded);
  const std::vector<double> f = grid.getFreqValues(FrequencyHz);
  ASSERT_EQ(f, orim_test::linearFreqs(1e7, 1e7, 20));
  const PelzoParameterMatrix exact = orim_test::makeRlgcLine(spec, f);
  for (size_t k = 0; k < f.size(); ++k)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const std::complex<double> got = grid.getComplex(i, j, k);
        const auto measured = std::find(bands.begin(), bands.end(), f[k]);
        if (measured != bands.end()) {
          EXPECT_LT(std::abs(got - banded.getComplex(i, j, measured - bands.begin())), 1e-12)
              << f[k];
        } else if (i != j) {  // a matched line's transmission, exact to the loss's slight bend
          EXPECT_LT(std::abs(got - exact.getComplex(i, j, k)), 1e-3) << f[k];
        }
      }

  std::vector<double> repeated = orim_test::linearFreqs(1e7, 1e7, 10);
  repeated[5] = repeated[4];
  EXPECT_EQ(errorText([&] {
              Core::materialCharacterizationUniformSweep(orim_test::makeRlgcLine(spec, repeated));
            }),
            "The frequencies of the sweep must rise from point to point: 0.05 GHz follows 0.05 "
            "GHz.");
}

// A line whose phase turns by about half a turn from point to point loses turns unseen, and each
// shifts β: a 60 in line (10 ns) swept every 50 MHz read Dk 2.97 as success, in one band or after
// 1 MHz steps to 100 MHz, and a 10 in line every 300 MHz, whose steps of nearly half a turn seem
// to move the phase now forward, now back, read 3.09. Such sweeps are refused in words; 40 MHz
// steps on the 60 in line (0.4 of a turn) still read the line's Dk.
TEST_F(MaterialPipeline, StepsTooCoarseForTheLinesPhaseAreRefused) {
  struct Case {
    double inches;
    std::vector<double> f;
    const char* error;  // the start of the refusal, or "no error"
  };
  const char* const turns_back =
      "The phase of the DUT's through path turns back as the frequency rises over its first "
      "points, as no line's does: its frequency steps of 50 MHz are too coarse";
  const std::vector<Case> cases = {
      {60.0, orim_test::linearFreqs(5e7, 5e7, 800), turns_back},
      {60.0, twoBands(1e6, 1e8, 5e7),
       "The frequency step of 50 MHz at 0.15 GHz is too coarse to follow the phase of the DUT: "
       "steps must stay below 4"},
      {90.0, orim_test::linearFreqs(5e7, 5e7, 800), turns_back},
      {60.0, orim_test::linearFreqs(4e7, 4e7, 1000), "no error"},
      {10.0, twoBands(1e6, 1e8, 5e7), "no error"},
      {10.0, orim_test::linearFreqs(3e8, 3e8, 133),
       "The frequency step of 300 MHz at 4.2 GHz is too coarse to follow the phase of the DUT: "
       "steps must stay below 243 MHz."},
  };
  for (const Case& c : cases) {
    orim_test::RlgcLineSpec spec;
    spec.length_m = c.inches * 0.0254;
    MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
    settings.dutLength_ = {c.inches, LengthIn};
    MaterialCharacterizationResult result;
    const std::string error = errorText([&] {
      Core::materialCharacterizationCalculateDkDf(orim_test::makeRlgcLine(spec, c.f), settings,
                                                  result);
    });
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.inches << " in: " << error;
    if (error == "no error")
      EXPECT_NEAR(result.dk_, 3.86, 0.01) << c.inches << " in";
    else
      EXPECT_EQ(result.dk_, 0.0) << c.inches << " in";
  }
}

// The line `m` with its through path (S21 and S12) times factor(f): a gain error of the
// analyser, its ripple, or one end's pair swapped (-1).
PelzoParameterMatrix throughTimes(PelzoParameterMatrix m,
                                  const std::function<double(double)>& factor) {
  const std::vector<double> f = m.getFreqValues(FrequencyHz);
  for (pelzo_uint64 p = 0; p < f.size(); ++p)
    for (const auto& [row, col] : {std::make_pair(0, 1), std::make_pair(1, 0)}) {
      const std::complex<double> v = m.getComplex(row, col, p) * factor(f[p]);
      m.setDataFirst(row, col, p, v.real());
      m.setDataSecond(row, col, p, v.imag());
    }
  return m;
}

// A "too coarse" refusal names a step limit that the same checks accept: the line swept again
// with steps a tenth of a MHz under it runs. The group delay of coarse first points spans GHz,
// where a line is faster than over its first fine steps, so 10 in of Dk 3.9 at 293 MHz steps
// named 273 MHz, then 269.7, 261.5 and 261.4 MHz, each refused in turn; the step of one turn per
// step named its limit rounded to nearest, as the step printed ("609.3 MHz ... below 609.3 MHz").
TEST_F(MaterialPipeline, TheStepLimitARefusalNamesIsAccepted) {
  const QRegularExpression refusal(
      "^The frequency step of ([0-9.]+) MHz at [0-9.]+ GHz is too coarse to follow the phase of "
      "the DUT: steps must stay below ([0-9.]+) MHz\\.$");
  const struct {
    double inches;
    double dk;
    double start_hz;
    double step_hz;
  } cases[] = {{10.0, 3.9, 1e7, 293e6},      {10.0, 3.9, 1e7, 272.9e6}, {10.0, 3.9, 1e7, 261.4e6},
               {5.0, 3.0, 609.3e6, 609.3e6}, {10.0, 3.9, 3e8, 3e8},     {30.0, 3.9, 1e7, 93e6}};
  for (const auto& c : cases) {
    orim_test::RlgcLineSpec spec;
    spec.dk = c.dk;
    spec.length_m = c.inches * 0.0254;
    const auto run = [&](double step_hz) {
      const int points = static_cast<int>((40e9 - c.start_hz) / step_hz) + 1;
      MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
      settings.dutLength_ = {c.inches, LengthIn};
      MaterialCharacterizationResult result;
      return errorText([&] {
        Core::materialCharacterizationCalculateDkDf(
            orim_test::makeRlgcLine(spec, orim_test::linearFreqs(c.start_hz, step_hz, points)),
            settings, result);
      });
    };
    const std::string name = QString("%1 in, Dk %2, %3 MHz steps")
                                 .arg(c.inches)
                                 .arg(c.dk)
                                 .arg(c.step_hz / 1e6)
                                 .toStdString();
    const QRegularExpressionMatch refused = refusal.match(QString::fromStdString(run(c.step_hz)));
    ASSERT_TRUE(refused.hasMatch()) << name;
    EXPECT_NE(refused.captured(1), refused.captured(2)) << name;
    const double limit_mhz = refused.captured(2).toDouble();
    EXPECT_LT(limit_mhz, c.step_hz / 1e6) << name;
    EXPECT_EQ(run((limit_mhz - 0.1) * 1e6), "no error") << name << ", limit " << limit_mhz;
  }
}

// The loss-balance search stops at the first Df that leaves its margin of 0.3 Np/m of measured
// loss over the top of the band: every Df reads low by up to the margin's Df at the truncation,
// 0.3 c / (π f √Dk), about 0.0009 at 20 GHz in Dk 3. 1 in of a laminate of Df 0.001 read 6.6e-17
// as success. Where the margin's Df is more than a quarter of the Df read, a warning naming it
// stands in place of the success words, in both modes; the Df is the search's as before.
TEST_F(MaterialPipeline, ADfBelowWhatTheTruncationResolvesIsWarnedAbout) {
  std::vector<double> f = orim_test::linearFreqs(1e7, 1e7, 200);
  const std::vector<double> upper = orim_test::linearFreqs(2.05e9, 5e7, 560);
  f.insert(f.end(), upper.begin(), upper.end());
  const QString success = "Material characterization calculated successfully.";
  const struct {
    double df;
    double truncation_ghz;
    MaterialCharacterizationMode mode;
    double df_read;  // as the search reads it
    bool warned;
  } cases[] = {
      {0.001, 20.0, MaterialCharacterizationMode::Single, 0.0, true},
      {0.002, 20.0, MaterialCharacterizationMode::Single, 0.0010, true},
      {0.004, 20.0, MaterialCharacterizationMode::Single, 0.0030, true},
      {0.004, 10.0, MaterialCharacterizationMode::Single, 0.0021, true},
      {0.01, 20.0, MaterialCharacterizationMode::Single, 0.0091, false},
      {0.002, 20.0, MaterialCharacterizationMode::Dual, 0.0009, true},
      {0.01, 20.0, MaterialCharacterizationMode::Dual, 0.0081, false},
  };
  for (const auto& c : cases) {
    orim_test::RlgcLineSpec spec;
    spec.dk = 3.0;
    spec.df = c.df;
    spec.length_m = 0.0254;
    const PelzoParameterMatrix line = orim_test::makeRlgcLine(spec, f);
    const bool dual = c.mode == MaterialCharacterizationMode::Dual;
    MaterialCharacterizationSettings settings = settingsFor(c.mode);
    settings.dutLength_ = {1.0, LengthIn};
    settings.truncationFreq_ = {c.truncation_ghz, FrequencyGHz};
    MaterialCharacterizationResult result;
    QStringList messages;
    const std::string error = characterize(line, settings, result, &messages);
    const std::string name = QString("Df %1 to %2 GHz%3")
                                 .arg(c.df)
                                 .arg(c.truncation_ghz)
                                 .arg(dual ? ", dual" : "")
                                 .toStdString();
    ASSERT_EQ(error, "no error") << name;
    EXPECT_NEAR(result.df_, c.df_read, 1.5e-4) << name;
    const double margin =
        0.3 * kSpeedOfLight / (kPi * c.truncation_ghz * 1e9 * std::sqrt(result.dk_));
    const QString warning =
        QString(
            "The Df of %1 is below what a truncation frequency of %2 GHz resolves: the Df search "
            "keeps a margin of the measured loss that stands for a Df of %3 there, so the Df "
            "reads low by up to that much (a higher truncation frequency resolves a lower Df).")
            .arg(result.df_, 0, 'g', 4)
            .arg(c.truncation_ghz)
            .arg(margin, 0, 'g', 2);
    EXPECT_EQ(messages.value(messages.size() - 1), c.warned ? warning : success) << name;
  }
}

// A line gains nowhere: a through path above 0 dB by more than a calibrated analyser's ripple
// gives a loss that is not the line's (a gain error of +0.42 dB, S21 and S12 times 1.05, read Df
// 0.0088 of 0.0091 as success). It is warned about in place of the success words, in both
// modes, naming where it gains most; a clean line with ±0.01 dB of ripple and a lift of 0.005 dB
// toward DC stays silent.
TEST_F(MaterialPipeline, AThroughPathThatGainsIsWarnedAbout) {
  const std::vector<double> f = sweep();
  const PelzoParameterMatrix clean = orim_test::makeRlgcLine(tenInchLine(), f);
  const auto db = [](double value) { return std::pow(10.0, value / 20.0); };
  const std::function<double(double)> gain = [](double) { return 1.05; };
  const std::function<double(double)> ripple = [&](double hz) {
    return db(0.01 * std::sin(hz / 3.7e8 * 2.0 * kPi) + 0.005 * std::exp(-hz / 5e8));
  };
  const QString success = "Material characterization calculated successfully.";
  const struct {
    const std::function<double(double)>* factor;
    MaterialCharacterizationMode mode;
    bool warned;
  } cases[] = {
      {&gain, MaterialCharacterizationMode::Single, true},
      {&gain, MaterialCharacterizationMode::Dual, true},
      {&ripple, MaterialCharacterizationMode::Single, false},
      {&ripple, MaterialCharacterizationMode::Dual, false},
  };
  for (const auto& c : cases) {
    const PelzoParameterMatrix line = throughTimes(clean, *c.factor);
    const bool dual = c.mode == MaterialCharacterizationMode::Dual;
    MaterialCharacterizationSettings settings = settingsFor(c.mode);
    MaterialCharacterizationResult result;
    QStringList messages;
    const std::string error = characterize(line, settings, result, &messages);
    const std::string name =
        QString("%1%2").arg(c.warned ? "gain" : "ripple").arg(dual ? ", dual" : "").toStdString();
    ASSERT_EQ(error, "no error") << name;
    const QRegularExpression warning(
        "^The through path of the DUT is not passive at 0.01 GHz: its \\|S21\\| lies 0.2[0-9] dB "
        "above 0 dB, more than a calibrated analyser's ripple, so the DUT gains where a line "
        "loses and the Df is not reliable: check the calibration and the normalisation of the "
        "measurement.$");
    const QString last = messages.value(messages.size() - 1);
    EXPECT_EQ(warning.match(last).hasMatch(), c.warned) << name << ": " << last.toStdString();
    EXPECT_EQ(last == success, !c.warned) << name;
  }
}

// One end's P/N pair swapped negates S21 and S12: the phase at the first point is half a turn
// from a line's, which was refused for a sweep that starts too high, though the line is 0.04 of
// a turn long there. The inverted path is named instead, in both modes.
TEST_F(MaterialPipeline, AnInvertedThroughPathIsNamed) {
  const PelzoParameterMatrix line = throughTimes(
      orim_test::makeRlgcLine(tenInchLine(), orim_test::linearFreqs(2.5e7, 2.5e7, 1600)),
      [](double) { return -1.0; });
  for (const MaterialCharacterizationMode mode :
       {MaterialCharacterizationMode::Single, MaterialCharacterizationMode::Dual}) {
    const bool dual = mode == MaterialCharacterizationMode::Dual;
    MaterialCharacterizationSettings settings = settingsFor(mode);
    MaterialCharacterizationResult result;
    EXPECT_EQ(characterize(line, settings, result),
              "The phase of the DUT's through path is half a turn from that of a line at 0.025 "
              "GHz, where the line is only about 0.042 turns long: its through path is inverted. "
              "Check the polarity of the DUT (a P/N pair swapped at one end) and its port order.")
        << dual;
    EXPECT_EQ(result.dk_, 0.0);
  }
}

// A DC point real and positive (one a tool adds from the magnitude, or that of a line without
// DC loss) before data inverted above it: followed from it, 30 and 60 in lines read Dk 3.0 and
// 3.4 for 3.86 as success, and shorter ones were refused as steps too coarse. The points above a
// DC point are judged too: an inverted line's are named so (under a quarter turn long at its
// first point, half a turn off), a longer one's disagreement with its DC point, in both modes.
// Real lines from DC read what they read from their first point above it, the longest step
// included.
TEST_F(MaterialPipeline, APositiveDcPointBeforeAnInvertedLineIsJudgedOnThePointsAbove) {
  const std::string inverted =
      "its through path is inverted. Check the polarity of the DUT (a P/N pair swapped at one "
      "end) and its port order. Its DC point, real and positive as a line's, does not show it: a "
      "DC point added from the magnitude or from a DC resistance carries no polarity.";
  const std::string disagreeing =
      "is real and positive: the DC point disagrees with the data above it.";
  const auto dual = MaterialCharacterizationMode::Dual;
  const auto single = MaterialCharacterizationMode::Single;
  const struct {
    double inches, dk, df, step_hz;
    bool from_magnitude;
    bool inverted;
    MaterialCharacterizationMode mode;
    std::string refusal;  // a part of the words; empty: read as from the first point above DC
  } cases[] = {
      {30, 3.9, 0.01, 1e7, false, false, single, ""},
      {60, 3.9, 0.02, 1e7, true, false, single, ""},
      {60, 4.5, 0.01, 4e7, false, false, single, ""},
      {30, 3.9, 0.01, 1e7, true, false, dual, ""},
      {30, 3.9, 0.01, 1e7, false, true, single, inverted},
      {60, 3.9, 0.02, 1e7, true, true, single, inverted},
      {10, 3.9, 0.01, 2.5e7, true, true, single, inverted},
      {30, 3.9, 0.01, 1e7, true, true, dual, inverted},
      {45, 3.9, 0.01, 4e7, false, true, single, disagreeing},
  };
  for (const auto& c : cases) {
    const std::string name = QString("%1 in, Dk %2, every %3 MHz%4%5%6")
                                 .arg(c.inches)
                                 .arg(c.dk)
                                 .arg(c.step_hz / 1e6)
                                 .arg(c.from_magnitude ? ", DC from the magnitude" : "")
                                 .arg(c.inverted ? ", inverted above DC" : "")
                                 .arg(c.mode == dual ? ", dual" : "")
                                 .toStdString();
    SCOPED_TRACE(name);
    orim_test::RlgcLineSpec spec;
    spec.dk = c.dk;
    spec.df = c.df;
    spec.length_m = c.inches * 0.0254;
    const int points = static_cast<int>(std::round(20e9 / c.step_hz));
    const PelzoParameterMatrix above =
        orim_test::makeRlgcLine(spec, orim_test::linearFreqs(c.step_hz, c.step_hz, points));
    const auto dk_of = [&](const PelzoParameterMatrix& line, std::string& error) {
      MaterialCharacterizationSettings settings = settingsFor(c.mode);
      settings.dutLength_ = {c.inches, LengthIn};
      MaterialCharacterizationResult result;
      error = characterize(line, settings, result);
      return result.dk_;
    };
    std::string error, twin_error;
    const double dk =
        dk_of(orim_test::withDcPoint(c.inverted ? orim_test::withInvertedThrough(above) : above,
                                     c.from_magnitude),
              error);
    if (!c.refusal.empty()) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      EXPECT_EQ(dk, 0.0);
      continue;
    }
    const double twin = dk_of(above, twin_error);
    ASSERT_EQ(twin_error, "no error");
    ASSERT_EQ(error, "no error");
    EXPECT_NEAR(dk, twin, 1e-6 * twin);
    EXPECT_NEAR(dk, c.dk, 0.1);
  }
}

// A long lossy line swept from high up: its phase delay lies above the group delay of its first
// points by a share that its loss gives (half the conductor's loss in radians, 2/π of the
// dielectric's), which at 60 in of Df 0.02 from 8 GHz passes half a turn: the count came out one
// turn short and Dk 3.6083 as success, where 10 MHz gives 3.818; the same line from 2 GHz was
// refused, though it can be followed. With the share counted, each reads what the line read from
// 10 MHz, or where the share's uncertainty could reach a quarter turn is refused; never a Dk a
// turn off.
TEST_F(MaterialPipeline, LongLossyLinesSweptFromHighUpKeepTheirTurns) {
  const struct {
    double inches;
    double dk;
    double df;
    double start_hz;
    bool followed;  // must be followed; otherwise it may be refused
  } cases[] = {
      {60.0, 3.9, 0.02, 8e9, true},    {60.0, 4.5, 0.02, 8e9, true},
      {90.0, 4.5, 0.01, 8e9, true},    {60.0, 3.9, 0.02, 2e9, true},
      {60.0, 3.9, 0.02, 1.9e10, true}, {90.0, 3.9, 0.02, 1.9e10, false},
  };
  for (const auto& c : cases) {
    orim_test::RlgcLineSpec spec;
    spec.dk = c.dk;
    spec.df = c.df;
    spec.length_m = c.inches * 0.0254;
    const auto dk_from = [&](double start_hz, std::string& error) {
      const int points = static_cast<int>(std::round((40e9 - start_hz) / 1e7)) + 1;
      MaterialCharacterizationSettings settings = settingsFor(MaterialCharacterizationMode::Single);
      settings.dutLength_ = {c.inches, LengthIn};
      MaterialCharacterizationResult result;
      error = errorText([&] {
        Core::materialCharacterizationCalculateDkDf(
            orim_test::makeRlgcLine(spec, orim_test::linearFreqs(start_hz, 1e7, points)), settings,
            result);
      });
      return result.dk_;
    };
    const std::string name = QString("%1 in, Dk %2, Df %3 from %4 GHz")
                                 .arg(c.inches)
                                 .arg(c.dk)
                                 .arg(c.df)
                                 .arg(c.start_hz / 1e9)
                                 .toStdString();
    std::string error, low_error;
    const double dk = dk_from(c.start_hz, error);
    if (error == "no error") {
      const double from_dc = dk_from(1e7, low_error);
      ASSERT_EQ(low_error, "no error") << name;
      EXPECT_NEAR(dk, from_dc, 2e-3 * from_dc) << name;
    } else
      EXPECT_EQ(
          error.rfind("The phase of the DUT cannot be followed to DC: the sweep starts at", 0), 0u)
          << name << ": " << error;
    EXPECT_TRUE(error == "no error" || !c.followed) << name << ": " << error;
  }
}

// The shipped DUTs (a 2-port in single mode, a pair in dual mode in the mixed-mode form the
// example script makes of it) stored as Z, Y, T, ABCD or S at 75 ohm are the same lines: read
// as S they gave other Dk/Df values or a refusal. Every form gives Dk, Df, the cut-off, the
// curves and the roughness level of the S files at 50 ohm; the smooth model is read the same way.
TEST_F(MaterialPipeline, EveryStoredFormOfTheShippedDutsGivesTheSameDkDf) {
  for (const char* name : {"mc_line.s2p", "mc_pair.s4p"}) {
    SCOPED_TRACE(name);
    Core::PortNetworkPtr dut(new Core::PortNetwork());
    ASSERT_EQ(dut->loadMatrixFromTouchstone(QStringLiteral(ORIM_SOURCE_DIR "/examples/") + name),
              "");
    const bool pair = dut->getMatrix().getNumPorts() == 4;
    const auto asRead = [pair](const Core::PortNetworkPtr& network) {
      Core::PortNetworkPtr read = network->clone();
      if (pair) {
        read->setPortOrder(Core::PortNetwork::PortOrderOddEven);
        read->convertMatrixToDifferentialWithDefaultMapping(true);
      }
      return read->getMatrix();
    };
    const auto characterizeForm = [&](const PelzoParameterMatrix& m) {
      MaterialCharacterizationSettings settings = settingsFor(
          pair ? MaterialCharacterizationMode::Dual : MaterialCharacterizationMode::Single);
      MaterialCharacterizationResult result;
      orim_test::collectMessages([&] {
        Core::materialCharacterizationCalculateDkDf(m, settings, result);
        Core::materialCharacterizationCalculateRoughnessLevel(m, m, settings, result);
      });
      return result;
    };
    // H and G have no S form: refused in words naming the input and its form.
    PelzoParameterMatrix hybrid = asRead(dut);
    hybrid.setParameterType(ParameterH);
    MaterialCharacterizationSettings h_settings = settingsFor(
        pair ? MaterialCharacterizationMode::Dual : MaterialCharacterizationMode::Single);
    MaterialCharacterizationResult h_result;
    const std::string h_error = errorText(
        [&] { Core::materialCharacterizationCalculateDkDf(hybrid, h_settings, h_result); });
    EXPECT_EQ(h_error.rfind("The DUT (H at 50 ohm) cannot be read as S-parameters at 50 ohm: ", 0),
              0u)
        << h_error;
    const MaterialCharacterizationResult reference = characterizeForm(asRead(dut));
    ASSERT_NEAR(reference.dk_, 3.9, 0.1);
    ASSERT_TRUE(reference.roughnessLevel_.has_value());
    const auto close = [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::abs(b); };
    // T and ABCD split the ports into halves 1 2 and 3 4, which in the pair's odd/even order
    // are not its two sides: their forms of it are nearly singular, and no file stores it so.
    QStringList forms = {"Z", "Y", "S at 75 ohm"};
    if (!pair)
      forms << "T"
            << "ABCD";
    for (const QString& form : forms) {
      SCOPED_TRACE(form.toStdString());
      const PelzoParameterMatrix stored = asRead(orim_test::storedAs(dut, form));
      ASSERT_FALSE(Core::isScatteringAtReference(stored, 50.0));
      const MaterialCharacterizationResult result = characterizeForm(stored);
      EXPECT_TRUE(close(result.dk_, reference.dk_)) << result.dk_ << " " << reference.dk_;
      EXPECT_TRUE(close(result.df_, reference.df_)) << result.df_ << " " << reference.df_;
      EXPECT_EQ(result.suggestedCutFreq_.valueIn(FrequencyHz),
                reference.suggestedCutFreq_.valueIn(FrequencyHz));
      ASSERT_TRUE(result.roughnessLevel_.has_value());
      EXPECT_TRUE(close(*result.roughnessLevel_, *reference.roughnessLevel_))
          << *result.roughnessLevel_ << " " << *reference.roughnessLevel_;
      // The dual-mode curves follow the phase-ratio search's Dk, which moves by a step of 1e-4
      // on this pair for any change of its values at the last digit: held to that step.
      ASSERT_EQ(result.dkVector_.size(), reference.dkVector_.size());
      const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-4 * std::abs(b); };
      for (int i = 0; i < result.dkVector_.size(); ++i)
        ASSERT_TRUE(near(result.dkVector_[i], reference.dkVector_[i]) &&
                    near(result.dfVector_[i], reference.dfVector_[i]))
            << i << " " << result.dkVector_[i] << " " << reference.dkVector_[i];
    }
  }
}

}  // namespace
