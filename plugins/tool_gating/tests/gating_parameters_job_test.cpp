// The gating job against the built orim as solver, on the example matched
// line (50 MHz .. 40 GHz, 200 ps): to time parameters, a gate applied here,
// and back.
#include "plugins/tool_gating/gating_parameters_job.h"

#include "core/gating/gating.h"
#include "core/gating/gating_meta_types.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

using orim_test::JobResult;

// One rectangular bandpass from start_ns to stop_ns on every element.
Core::GatingSettings bandpassOnEveryElement(double start_ns, double stop_ns) {
  Core::GatingSingleGate gate;
  gate.start_ = start_ns;
  gate.stop_ = stop_ns;
  gate.all_affected_ = true;
  Core::GatingSettings gates;
  gates.gates_ = {gate};
  return gates;
}

class GatingParametersJobTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    registerGatingMetaTypes();
    line_ = PortNetworkPtr(new Core::PortNetwork());
    ASSERT_EQ(line_->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/matched_line.s2p"),
              QString());
    line_->setName("line.s2p");
  }

  // `to_time` to time parameters in the solver, gated here by `gates`, and back onto
  // `original` in the solver; null (with a failure) when a step gives no network.
  PortNetworkPtr gatedThroughTheSolver(const PortNetworkPtr& to_time,
                                       const PortNetworkPtr& original,
                                       const Core::GatingSettings& gates) {
    GatingParametersJob time_job;
    JobResult timed(time_job);
    EXPECT_TRUE(time_job.calculateTimeParameters(to_time, settings_));
    EXPECT_TRUE(timed.wait()) << solverFiles().toStdString();
    if (!time_job.resultPortNetwork()) {
      ADD_FAILURE() << "no time parameters: " << outputs_.join('|').toStdString();
      return PortNetworkPtr();
    }
    const PortNetworkPtr gated = time_job.resultPortNetwork()->clone();
    gatingApplyToParameterMatrix(gated, gates, {});
    GatingParametersJob back_job;
    JobResult back(back_job);
    EXPECT_TRUE(back_job.calculateSParameters(original, gated, settings_));
    EXPECT_TRUE(back.wait()) << solverFiles().toStdString();
    const PortNetworkPtr result = back_job.resultPortNetwork();
    if (!result)
      ADD_FAILURE() << "no S-parameters: " << outputs_.join('|').toStdString();
    return result;
  }

  PortNetworkPtr line_;
  QSharedPointer<Core::GatingSettings> settings_{new Core::GatingSettings()};
};

TEST_F(GatingParametersJobTest, ToTimeGatedHereAndBack) {
  ASSERT_TRUE(startSolver());
  GatingParametersJob to_time;
  JobResult timed(to_time);
  ASSERT_TRUE(to_time.calculateTimeParameters(line_, settings_));
  ASSERT_TRUE(timed.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(timed.all_ok());
  const PortNetworkPtr time = to_time.resultPortNetwork();
  ASSERT_TRUE(time);
  EXPECT_EQ(time->getName(), "line.s2p");
  EXPECT_EQ(time->getMatrix().getParameterType(), ParameterTime);
  EXPECT_EQ(time->getMatrix().getTimePoints().size(), 1600u);

  // A bandpass around the line's pulse (200 ps plus the pulse centre of
  // about 100 ps) on every element: the reflections are zero, the
  // transmission is kept.
  const PortNetworkPtr gated = time->clone();
  gatingApplyToParameterMatrix(gated, bandpassOnEveryElement(0.0, 1.0), {});
  gated->setName("gated");

  GatingParametersJob back_job;
  JobResult back(back_job);
  ASSERT_TRUE(back_job.calculateSParameters(line_, gated, settings_));
  ASSERT_TRUE(back.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(back.all_ok());
  const PortNetworkPtr result = back_job.resultPortNetwork();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->getName(), "gated");
  const PelzoParameterMatrix& m = result->getMatrix();
  EXPECT_EQ(m.getParameterType(), ParameterS);
  ASSERT_EQ(m.getNumFreqs(), 800u);
  for (size_t p = 0; p < 120; ++p) {  // below 6 GHz, where the pulse keeps its weight
    const std::complex<double> line = std::polar(1.0, -2 * M_PI * 50e6 * (p + 1) * 200e-12);
    EXPECT_LT(std::abs(m.getComplex(1, 0, p) - line), 0.02) << p;
    EXPECT_LT(std::abs(m.getComplex(0, 0, p)), 0.02) << p;
  }
  EXPECT_EQ(timed.count(), 1);
  // Converted as it stands, the line's time parameters end at the top of its band, where the
  // gate's edges leave a residue: not passive there, and said.
  EXPECT_TRUE(outputs_.join('|').contains("The gated S-parameters are not passive"))
      << outputs_.join('|').toStdString();
  // The result carries the warning into the file the Gating tool exports, as a comment line
  // after the line file's own.
  QStringList comments;
  for (const QByteArray& line : writeTouchstone(m).split('\n'))
    if (line.startsWith('!'))
      comments << QString::fromUtf8(line);
  const QStringList warnings = comments.filter(QRegularExpression("^! Warning: "));
  ASSERT_EQ(warnings.size(), 1) << comments.join('\n').toStdString();
  EXPECT_EQ(comments.last(), warnings[0]);
  EXPECT_TRUE(warnings[0].startsWith("! Warning: The gated S-parameters are not passive"));
  EXPECT_TRUE(outputs_.contains(warnings[0].mid(11))) << warnings[0].toStdString();
  EXPECT_EQ(comments.mid(0, comments.size() - 1),
            QString::fromStdString(line_->getMatrix().getComment()).split('\n'));
}

// The line to time and back, nothing gated, at rise times of the user's: the way back divides
// by the pulse the way to time applied, so |S21| = 1 comes back at every one of them (the
// default pulse divided out instead gave 5.2 at 1 ps, 3.6 at 10 ps and 0.21 at 30 ps). A rise
// time whose pulse is too weak at the band's top to be divided out is refused in words; one
// longer than the band's default (21.4 ps at 40 GHz) gives the line back with a note, at Info
// level, of the band where a gate's residue would be amplified more than at the default: the
// line stays passive there, so it is not called unreliable.
TEST_F(GatingParametersJobTest, EveryRiseTimeGivesTheLineBack) {
  ASSERT_TRUE(startSolver());
  const double kNaN = std::nan("");
  const struct {
    TimeValue rise;
    const char* refused;           // the start of the refusal, or null
    const char* warned = nullptr;  // the warning, or null
  } cases[] = {
      {{kNaN, TimeS}, nullptr},
      {{1.0, TimePs}, nullptr},
      {{5.0, TimePs}, nullptr},
      {{10.0, TimePs}, nullptr},
      {{20.0, TimePs}, nullptr},
      {{0.03, TimeNs},
       nullptr,
       "The rise time 0.03 ns amplifies what a gate leaves above 28.6 GHz more than the default "
       "rise time does at the top of the band (5-fold), up to 24-fold at 40 GHz; the gated "
       "S-parameters there stay as passive as the network they were gated from. A rise time of "
       "at most 21.4 ps keeps the whole band as reliable as the default one."},
      {{50.0, TimePs}, "The rise time 50 ps is too long for the way back to frequency parameters"},
      // What a settings file may hold: no pulse is left at all.
      {{1e300, TimePs}, "The rise time 1e+300 ps is too long for the way back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rise.value);
    outputs_.clear();
    settings_->rise_time_ = c.rise;
    GatingParametersJob to_time;
    JobResult timed(to_time);
    ASSERT_TRUE(to_time.calculateTimeParameters(line_, settings_));
    ASSERT_TRUE(timed.wait()) << solverFiles().toStdString();
    ASSERT_TRUE(to_time.resultPortNetwork());
    GatingParametersJob back_job;
    JobResult back(back_job);
    ASSERT_TRUE(back_job.calculateSParameters(line_, to_time.resultPortNetwork(), settings_));
    ASSERT_TRUE(back.wait()) << solverFiles().toStdString();
    EXPECT_TRUE(back.all_ok());
    const PortNetworkPtr result = back_job.resultPortNetwork();
    if (c.refused != nullptr) {
      EXPECT_FALSE(result);
      bool reported = false;
      for (const QString& line : outputs_)
        reported |= line.startsWith("Solver error: calculateSParameters:") &&
                    line.contains(c.refused) && line.contains("at most 44.3 ps");
      EXPECT_TRUE(reported) << outputs_.join('|').toStdString();
      continue;
    }
    ASSERT_TRUE(result);
    bool warned = false;
    for (const QString& line : outputs_) warned |= line.contains("amplifies what a gate leaves");
    EXPECT_EQ(warned, c.warned != nullptr) << outputs_.join('|').toStdString();
    if (c.warned != nullptr) {
      EXPECT_TRUE(outputs_.join('|').contains(c.warned)) << outputs_.join('|').toStdString();
    }
    const PelzoParameterMatrix& m = result->getMatrix();
    ASSERT_EQ(m.getNumFreqs(), line_->getMatrix().getNumFreqs());
    // The last point is the Nyquist bin, whose imaginary part is borrowed from its neighbour:
    // 1.04 there at the default rise time too.
    double lowest = 2.0, highest = 0.0;
    for (size_t p = 0; p + 1 < m.getNumFreqs(); ++p) {
      lowest = std::min(lowest, std::abs(m.getComplex(1, 0, p)));
      highest = std::max(highest, std::abs(m.getComplex(1, 0, p)));
    }
    EXPECT_GT(lowest, 0.98);
    EXPECT_LT(highest, 1.02);
  }
}

// The job converts what it is given, as a script does: a lossy 50 ohm line behind launches of
// 45 ohm (20 MHz .. 40 GHz), every element gated by a rectangular bandpass 0.6 .. 1.9 ns around
// its first transit. Time parameters of the line itself end at the top of its band, where the
// gate's edges leave a residue: |S21| comes back far above 1 there (18 at the default rise
// time), and the warning names that band and its cause; below it the result is the gated line
// alone. The same line extended by 25 % first, as the Gating tool extends it, comes back
// passive and without a word.
TEST_F(GatingParametersJobTest, AGatedLineNotPassiveAtTheTopIsNamed) {
  ASSERT_TRUE(startSolver());
  const std::vector<double> f = orim_test::linearFreqs(20e6, 20e6, 2000);
  const orim_test::LaunchedLine line = orim_test::launchedLossyLine(f);
  PortNetworkPtr input(new Core::PortNetwork());
  input->setMatrix(line.network, true);
  input->setName("launched.s2p");
  const Core::GatingSettings gates = bandpassOnEveryElement(0.6, 1.9);
  for (bool extended : {false, true}) {
    for (const double rise_ps : {std::nan(""), 10.0, 20.0}) {  // the default: 21.4 ps
      SCOPED_TRACE(std::to_string(rise_ps) + (extended ? " ps, extended" : " ps"));
      outputs_.clear();
      settings_->rise_time_ = {rise_ps, TimePs};
      const PortNetworkPtr converted = input->clone();
      if (extended) {
        PelzoParameterMatrix m = converted->takeMatrix();
        m.extrapolate(0.25);
        converted->setMatrix(std::move(m), true);
      }
      const PortNetworkPtr result = gatedThroughTheSolver(converted, input, gates);
      ASSERT_TRUE(result);
      const PelzoParameterMatrix& m = result->getMatrix();
      ASSERT_EQ(m.getNumFreqs(), f.size());

      const QString said = outputs_.join('|');
      EXPECT_EQ(said.contains("The gated S-parameters are not passive at 40 GHz: their largest "
                              "singular value reaches"),
                !extended)
          << said.toStdString();
      EXPECT_EQ(said.contains("The time parameters end at 40 GHz, the top of the network's band"),
                !extended)
          << said.toStdString();
      if (extended) {
        EXPECT_TRUE(outputs_.isEmpty()) << said.toStdString();
      }
      double worst = 0.0;
      const size_t checked = extended ? f.size() : f.size() * 8 / 10;
      for (size_t p = 0; p < checked; ++p)
        worst = std::max({worst,
                          std::abs(m.getComplex(1, 0, p) - line.first_transit.getComplex(1, 0, p)),
                          std::abs(m.getComplex(0, 0, p))});
      EXPECT_LT(worst, extended ? 0.045 : 0.035);
      EXPECT_EQ(std::abs(m.getComplex(1, 0, f.size() - 1)) > 2.0, !extended);
    }
  }
}

TEST_F(GatingParametersJobTest, AFailingScriptFinishesWithoutAResult) {
  ASSERT_TRUE(startSolver());
  GatingParametersJob job;
  JobResult result(job);
  // Frequency parameters where time parameters belong: the conversion throws.
  ASSERT_TRUE(job.calculateSParameters(line_, line_, settings_));
  ASSERT_TRUE(result.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(result.all_ok());
  EXPECT_FALSE(job.resultPortNetwork());
  bool reported = false;
  for (const QString& line : outputs_)
    reported |= line.startsWith(
        "Solver error: calculateSParameters: Error calculating "
        "S-parameters for gating.");
  EXPECT_TRUE(reported) << outputs_.join('|').toStdString();
}

// Settings reach the solver in their binary form, which carries any rise time: one that shapes
// no pulse is refused there in words, and the job ends without a network (an infinite one gave
// 6400 NaN time parameters as a result).
TEST_F(GatingParametersJobTest, ARiseTimeWithoutAPulseGivesNoNetwork) {
  ASSERT_TRUE(startSolver());
  const struct {
    TimeValue rise;
    const char* given;
  } cases[] = {
      {{INFINITY, TimeS}, "inf s"},
      {{-INFINITY, TimeS}, "-inf s"},
      {{0.0, TimePs}, "0 ps"},
      {{-35.0, TimePs}, "-35 ps"},
  };
  for (const auto& c : cases) {
    outputs_.clear();
    settings_->rise_time_ = c.rise;
    GatingParametersJob job;
    JobResult result(job);
    ASSERT_TRUE(job.calculateTimeParameters(line_, settings_));
    ASSERT_TRUE(result.wait()) << solverFiles().toStdString();
    EXPECT_TRUE(result.all_ok());
    EXPECT_FALSE(job.resultPortNetwork()) << c.given;
    const QString expected =
        QStringLiteral(
            "The rise time must be a finite time above 0, or NaN for the default "
            "rise time: %1 given.")
            .arg(c.given);
    bool reported = false;
    for (const QString& line : outputs_)
      reported |= line.startsWith(
                      "Solver error: calculateTimeParameters: Error calculating time "
                      "parameters for gating.") &&
                  line.contains("\"line.s2p\"") && line.contains(expected);
    EXPECT_TRUE(reported) << outputs_.join('|').toStdString();
  }
}

// One network stored as a Touchstone file may give it: a lossless 60 ohm line of 210 ps
// (50 MHz .. 40 GHz) as S, Z, Y, T and ABCD at 50 ohm, and as S and Z at 75 ohm. No point of the
// sweep falls on one of the line's half-wave resonances (multiples of 2.38 GHz), where its Z and
// Y values are infinite and no stored form holds them.
constexpr double kLineDelayPs = 210.0;
struct StoredForm {
  const char* name;
  ParameterType type;
  double reference;
};

PortNetworkPtr lineStoredAs(const StoredForm& form) {
  FrequencySweeper sweep;
  sweep.sweep_type_ = 0;
  sweep.start_ = 0.05;
  sweep.stop_ = 40.0;
  sweep.step_ = 0.05;
  sweep.freq_unit_ = 3;  // GHz
  PelzoParameterMatrix m = Core::ParameterMatrixOperations::buildDelayLineMatrix(
      {kLineDelayPs, TimePs}, ImpedanceValue(form.reference, Ohm), ImpedanceValue(60, Ohm), sweep,
      2);
  m.convertParameterType(form.type);
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(m, true);
  network->setName(QStringLiteral("line_%1.s2p").arg(form.name));
  return network;
}

// Gating works on the pulse responses of the S form at the network's own reference, and the
// gated result comes back in the stored type: every form at 50 ohm gates to the S file's result,
// both forms at 75 ohm to the 75 ohm S file's. The gate keeps the first reflection and the first
// transmission of the line, whose closed forms are the ports' reflection G = (60 - z0) / (60 + z0)
// and (1 - G^2) times the line's delay. (The Z values, transformed as stored, gave a result of
// the wrong type, labelled S.)
TEST_F(GatingParametersJobTest, EveryStoredFormGatesItsScatteringForm) {
  ASSERT_TRUE(startSolver());
  const StoredForm forms[] = {
      {"s50", ParameterS, 50}, {"z50", ParameterZ, 50},       {"y50", ParameterY, 50},
      {"t50", ParameterT, 50}, {"abcd50", ParameterABCD, 50}, {"s75", ParameterS, 75},
      {"z75", ParameterZ, 75},
  };
  // Past the first transmission (256 ps), before the second reflection.
  const Core::GatingSettings gates = bandpassOnEveryElement(0.0, 0.35);

  PelzoParameterMatrix at_reference;  // the S file's gated result at the group's reference
  for (const StoredForm& form : forms) {
    SCOPED_TRACE(form.name);
    const PortNetworkPtr input = lineStoredAs(form);
    const PortNetworkPtr result = gatedThroughTheSolver(input, input, gates);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getMatrix().getParameterType(), form.type);
    EXPECT_EQ(result->getMatrix().getRefImpedanceOhms(), form.reference);
    const PelzoParameterMatrix s = scatteringForm(result->getMatrix());
    ASSERT_EQ(s.getNumFreqs(), 800u);

    if (form.type == ParameterS) {
      at_reference = s;
      const double g = (60.0 - form.reference) / (60.0 + form.reference);
      for (size_t p = 0; p < 120; ++p) {  // below 6 GHz, where the pulse keeps its weight
        const std::complex<double> line =
            std::polar(1.0 - g * g, -2 * M_PI * 50e6 * (p + 1) * kLineDelayPs * 1e-12);
        EXPECT_LT(std::abs(s.getComplex(0, 0, p) - g), 0.01) << p;
        EXPECT_LT(std::abs(s.getComplex(1, 0, p) - line), 0.01) << p;
      }
      continue;
    }
    ASSERT_EQ(at_reference.getRefImpedanceOhms(), form.reference);
    double largest = 0.0;
    for (size_t p = 0; p < s.getNumFreqs(); ++p)
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
          largest =
              std::max(largest, std::abs(s.getComplex(r, c, p) - at_reference.getComplex(r, c, p)));
    EXPECT_LT(largest, 1e-6);
  }
}

TEST_F(GatingParametersJobTest, NothingStartsWithoutInputOrSolver) {
  GatingParametersJob job;
  JobResult result(job);
  EXPECT_FALSE(job.calculateTimeParameters(PortNetworkPtr(), settings_));
  EXPECT_FALSE(job.calculateSParameters(line_, PortNetworkPtr(), settings_));
  EXPECT_TRUE(user_messages_.isEmpty());
  EXPECT_FALSE(job.calculateTimeParameters(line_, settings_));
  EXPECT_EQ(user_messages_, QStringList({"3 Not connected to a solver."}));
  EXPECT_FALSE(comm()->hasActiveSession());
  spinFor(50);
  EXPECT_EQ(result.count(), 0);
}

}  // namespace
