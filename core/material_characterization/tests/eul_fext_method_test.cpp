// The EUL FEXT method against the fake IMLCRun: the core/prepreg Dk search on structures the
// fake's own model made, the port forms it accepts, the de-embedding and the refusals.
#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/eul_fext_algo.h"
#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_numerics.h"
#include "core/material_characterization/tests/imlc_test_support.h"

#include "libraries/support/app_settings.h"
#include "platform/error_report.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/stored_forms.h"
#include "testing/synthetic_networks.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

using Core::EulFextResult;
using Core::EulFextSettings;
using Core::PortNetwork;
using imlc_test::ImlcTest;
using orim_test::errorText;

class EulFextMethod : public ImlcTest {
 protected:
  void SetUp() override {
    ImlcTest::SetUp();
    AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
    info_.tmp_dir = path("orim-temp-0123456789abcdef");
  }

  // The fake's model of the THRU (mixed-mode) or the EUL structure for the true values.
  PelzoParameterMatrix measured(double core, double prepreg, bool eul_structure) {
    EulFextResult truth;
    truth.dkCoreAt1GHz_ = core;
    truth.dkPrepregAt1GHz_ = prepreg;
    truth.dfAt1GHz_ = 0.01;
    const PelzoParameterMatrix m =
        Core::eulFextCalculateMatrixForDk(settings_, truth, true, info_, eul_structure)
            ->getMatrix();
    QFile::remove(info_.tmp_dir + "/fake_imlcrun_calls.log");
    return m;
  }

  // Runs the extraction; the user messages into messages_.
  EulFextResult extract(const PelzoParameterMatrix& thru, const PelzoParameterMatrix& eul) {
    EulFextResult result;
    messages_ = orim_test::collectMessages(
        [&] { Core::eulFextCalculateDkDf(thru, eul, settings_, result, info_); });
    return result;
  }

  EulFextSettings settings_;
  ImlcRunInfo info_;
  QStringList messages_;
};

// The single-ended form of a mixed-mode 4-port, in odd/even or sequential order.
PelzoParameterMatrix singleEnded(PelzoParameterMatrix mixed, bool odd_even) {
  mixed.convertPortDefinitionType(PortDefinitionSingleEnded,
                                  PelzoParameterMatrix::PortDefinitionMappings());
  if (odd_even)
    mixed.reorderPorts({1, 3, 2, 4});
  return mixed;
}

// The 2-port of ports 1 and 4 of a single-ended 4-port: the aggressor's near end and the
// victim's far end.
PelzoParameterMatrix fextTwoPort(const PelzoParameterMatrix& four_port) {
  const size_t points = four_port.getNumFreqs();
  std::vector<double> re(4 * points), im(4 * points);
  const int ports[] = {0, 3};
  for (size_t k = 0; k < points; ++k)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        re[4 * k + 2 * r + c] = four_port.getRe(ports[r], ports[c], k);
        im[4 * k + 2 * r + c] = four_port.getIm(ports[r], ports[c], k);
      }
  PelzoParameterMatrix m = four_port;
  m.setNumPorts(2);
  m.setReIm(std::move(re), std::move(im));
  return m;
}

int count(const QStringList& lines, const QString& line) {
  return static_cast<int>(lines.count(line));
}

// Structures the fake's own model made (core 3.62, prepreg 3.98, Df 0.01): the search finds
// both Dk values, whichever form the EUL structure arrives in.
TEST_F(EulFextMethod, SearchRecoversCoreAndPrepreg) {
  const PelzoParameterMatrix thru = measured(3.62, 3.98, false);
  const PelzoParameterMatrix eul = measured(3.62, 3.98, true);  // as the job converts it
  ASSERT_EQ(thru.getPortDefinitionType(), PortDefinitionHybrid);
  ASSERT_EQ(eul.getPortDefinitionType(), PortDefinitionHybrid);

  const EulFextResult result = extract(thru, eul);
  EXPECT_NEAR(result.dkCoreAt1GHz_, 3.62, 0.02);
  EXPECT_NEAR(result.dkPrepregAt1GHz_, 3.98, 0.02);
  EXPECT_EQ(result.dkCoreAt1GHz_, Core::materialRound(result.dkCoreAt1GHz_, 2));
  // Df is the THRU's own, rounded; the search models all carry 0.01.
  EXPECT_EQ(result.dfAt1GHz_, Core::materialRound(result.dfAt1GHz_, 4));
  EXPECT_NEAR(result.dfAt1GHz_, 0.0092, 0.0004);
  ASSERT_TRUE(result.roughnessLevel_);
  // One fake run per model, 21 to 58 of them.
  const int runs = imlc_test::fakeCalls(info_.tmp_dir).size();
  EXPECT_EQ(runs, count(messages_, "Calculating matrix for dk..."));
  EXPECT_GE(runs, 21);
  EXPECT_LE(runs, 58);
  // The messages of the search, in order, among the model runs' own.
  QStringList own;
  for (const QString& line : messages_)
    if (!line.contains("matrix", Qt::CaseInsensitive))
      own << line.section(' ', 0, 3);
  EXPECT_EQ(own, QStringList({"Roughness level calculated successfully.", "The effective DK is",
                              "The measured FEXT peak", "The simulated effective DK",
                              "The simulated FEXT peak", "The DK_Core is 3.62,",
                              "EUL FEXT calculation successful."}))
      << messages_.join('|').toStdString();
  EXPECT_EQ(messages_.filter("The DK_Core is").value(0),
            QString("The DK_Core is %1, DK_Prepreg is %2.")
                .arg(result.dkCoreAt1GHz_)
                .arg(result.dkPrepregAt1GHz_));

  // Values over the THRU's points: the wideband model of each Dk at 1 GHz.
  const std::vector<double> f = thru.getFreqValues(FrequencyHz);
  ASSERT_EQ(result.dkCoreVector_.size(), f.size());
  ASSERT_EQ(result.dkPrepregVector_.size(), f.size());
  ASSERT_EQ(result.dfVector_.size(), f.size());
  const size_t at_1ghz = std::find(f.begin(), f.end(), 1e9) - f.begin();
  ASSERT_LT(at_1ghz, f.size());
  EXPECT_NEAR(result.dkCoreVector_[at_1ghz], result.dkCoreAt1GHz_, 0.006);
  EXPECT_NEAR(result.dkPrepregVector_[at_1ghz], result.dkPrepregAt1GHz_, 0.006);
  EXPECT_NEAR(result.dfVector_[at_1ghz], result.dfAt1GHz_, 1e-4);
  EXPECT_GT(result.dkCoreVector_.front(), result.dkCoreVector_.back());

  // The FEXT comparison: equal lengths, all below 10 ns, the measured peak in millivolts.
  ASSERT_FALSE(result.fextTimeNs_.empty());
  EXPECT_EQ(result.measuredFextMv_.size(), result.fextTimeNs_.size());
  EXPECT_EQ(result.simulatedFextMv_.size(), result.fextTimeNs_.size());
  EXPECT_LT(result.fextTimeNs_.back(), 10.0);
  EXPECT_EQ(result.fextTimeNs_.front(), 0.0);
  const double measured_peak =
      *std::max_element(result.measuredFextMv_.begin(), result.measuredFextMv_.end());
  const double simulated_peak =
      *std::max_element(result.simulatedFextMv_.begin(), result.simulatedFextMv_.end());
  EXPECT_GT(measured_peak, 1.0);
  EXPECT_NEAR(simulated_peak, measured_peak, 0.05 * measured_peak);

  // The same result for the EUL structure single-ended (odd/even) and as its 2-port, and for
  // the THRU single-ended, which is converted here.
  settings_.thruPortOrder_ = PortNetwork::PortOrderOddEven;
  const EulFextResult four_port = extract(singleEnded(thru, true), singleEnded(eul, true));
  const EulFextResult two_port = extract(thru, fextTwoPort(singleEnded(eul, false)));
  for (const EulFextResult& other : {four_port, two_port}) {
    EXPECT_EQ(other.dkCoreAt1GHz_, result.dkCoreAt1GHz_);
    EXPECT_EQ(other.dkPrepregAt1GHz_, result.dkPrepregAt1GHz_);
    EXPECT_EQ(other.dfAt1GHz_, result.dfAt1GHz_);
    EXPECT_EQ(other.roughnessLevel_, result.roughnessLevel_);
  }
}

// A core Dk above the prepreg's gives a negative peak; with the core the thinner layer the
// search then raises the core Dk, and still finds both.
TEST_F(EulFextMethod, SearchDirectionFollowsPeakSignAndHeights) {
  ASSERT_LT(settings_.coreHeight_.valueIn(LengthMil), settings_.prepregHeight_.valueIn(LengthMil));
  const EulFextResult result = extract(measured(3.98, 3.62, false), measured(3.98, 3.62, true));
  EXPECT_TRUE(messages_.filter("The measured FEXT peak is -").size() == 1)
      << messages_.join('|').toStdString();
  EXPECT_NEAR(result.dkCoreAt1GHz_, 3.98, 0.02);
  EXPECT_NEAR(result.dkPrepregAt1GHz_, 3.62, 0.02);
}

// The THRU as the pipeline reads it, seen in the effective Dk it reports: mixed-mode as given,
// single-ended in either port order converted, a 2-port as given. The EUL structure of three
// ports then stops the call before the search.
TEST_F(EulFextMethod, ThruFormsAndRefusals) {
  const PelzoParameterMatrix thru = measured(3.62, 3.98, false);
  const PelzoParameterMatrix three_ports = orim_test::numberedMatrix(3, 50);
  const auto effectiveDk = [&](const PelzoParameterMatrix& m) {
    EulFextResult result;
    QString error;
    const QStringList messages = orim_test::collectMessages([&] {
      error = QString::fromStdString(
          errorText([&] { Core::eulFextCalculateDkDf(m, three_ports, settings_, result, info_); }));
    });
    EXPECT_EQ(error, "Parameter matrix not supported.");
    return messages.filter("The effective DK is").value(0);
  };
  const QString reference = effectiveDk(thru);
  ASSERT_FALSE(reference.isEmpty());
  settings_.thruPortOrder_ = PortNetwork::PortOrderOddEven;
  EXPECT_EQ(effectiveDk(singleEnded(thru, true)), reference);
  settings_.thruPortOrder_ = PortNetwork::PortOrderSequential;
  EXPECT_EQ(effectiveDk(singleEnded(thru, false)), reference);
  settings_.thruIsDifferential_ = false;
  const PelzoParameterMatrix line = orim_test::makeRlgcLine({}, thru.getFreqValues(FrequencyHz));
  const QString two_port = effectiveDk(line);
  EXPECT_FALSE(two_port.isEmpty());
  EXPECT_FALSE(two_port.contains("nan")) << two_port.toStdString();  // its 0 Hz point is none
  settings_.thruIsDifferential_ = true;  // a 2-port in sequential order stays as it is
  EXPECT_EQ(effectiveDk(line), two_port);
  settings_.thruPortOrder_ = PortNetwork::PortOrderOddEven;  // odd/even ports need a pair
  EulFextResult refused;
  EXPECT_EQ(
      errorText([&] { Core::eulFextCalculateDkDf(line, three_ports, settings_, refused, info_); }),
      "A differential THRU needs 4 ports; this one has 2. Load a 4-port THRU, or mark the "
      "THRU single-ended or its port order sequential.");
  settings_.thruPortOrder_ = PortNetwork::PortOrderSequential;

  // Refusals before any model run.
  PelzoParameterMatrix one_point = thru;
  one_point.setFreq({1e9}, FrequencyHz);
  one_point.setReIm(std::vector<double>(16, 0.1), std::vector<double>(16, 0.0));
  orim_test::RlgcLineSpec lossless_dielectric;
  lossless_dielectric.df = 0.0;
  settings_.thruIsDifferential_ = false;
  const PelzoParameterMatrix df_free =
      orim_test::makeRlgcLine(lossless_dielectric, orim_test::linearFreqs(1e7, 1e7, 4000));
  QFile::remove(info_.tmp_dir + "/fake_imlcrun_calls.log");
  const struct {
    PelzoParameterMatrix thru;
    PelzoParameterMatrix eul;
    std::string error;
  } cases[] = {
      {PelzoParameterMatrix(), thru, "Condition thru_matrix.isValid() failed."},
      {one_point, thru, "Condition thru_matrix.isValid() failed."},
      {thru, one_point, "Condition eul_matrix.isValid() failed."},
      {df_free, thru, "Bad data or unreasonable settings lead to a wrong result!"},
  };
  for (const auto& c : cases) {
    EulFextResult result;
    EXPECT_EQ(
        errorText([&] { Core::eulFextCalculateDkDf(c.thru, c.eul, settings_, result, info_); }),
        c.error);
  }
  EXPECT_TRUE(imlc_test::fakeCalls(info_.tmp_dir).isEmpty());
}

// Settings of no structure gave the search's starting Dk as a result; they are refused in
// words before any model run, and so are the models asked for with them.
TEST_F(EulFextMethod, SettingsOfNoStructureAreRefused) {
  const PelzoParameterMatrix thru = measured(3.62, 3.98, false);
  const PelzoParameterMatrix eul = measured(3.62, 3.98, true);
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::function<void(EulFextSettings&)> change;
    const char* error;
    bool models_refuse = true;  // the models need no times
  } cases[] = {
      {"rise time NaN", [=](auto& s) { s.eulRiseTime_.value = nan; },
       "The EUL rise time must be greater than zero.", false},
      {"rise time 0", [](auto& s) { s.eulRiseTime_.value = 0; },
       "The EUL rise time must be greater than zero.", false},
      {"window 0", [](auto& s) { s.eulWindowWidth_.value = 0; },
       "The EUL window width must be greater than zero.", false},
      {"window inf", [=](auto& s) { s.eulWindowWidth_.value = inf; },
       "The EUL window width must be a finite number.", false},
      {"EUL length 0", [](auto& s) { s.eulLength_.value = 0; },
       "The EUL length must be greater than zero."},
      {"THRU length inf", [=](auto& s) { s.thruDutLength_.value = inf; },
       "The THRU DUT length must be a finite number."},
      {"prepreg inf", [=](auto& s) { s.prepregHeight_.value = inf; },
       "The prepreg height must be a finite number."},
      {"prepreg as thick as the traces", [](auto& s) { s.prepregHeight_ = s.traceThickness_; },
       "The prepreg height must be greater than the trace thickness."},
      {"conductivity -1", [](auto& s) { s.copperConductivity_ = -1; },
       "The copper conductivity must be greater than zero."},
      {"EUL spacing NaN", [=](auto& s) { s.eulTraceSpacing_.value = nan; },
       "The EUL trace spacing must be greater than zero."},
      {"core height of an unknown unit", [](auto& s) { s.coreHeight_.unit = LengthUnit(9); },
       "The core height must be greater than zero."},
  };
  for (const auto& c : cases) {
    EulFextSettings settings = settings_;
    c.change(settings);
    EulFextResult result;
    EXPECT_EQ(errorText([&] { Core::eulFextCalculateDkDf(thru, eul, settings, result, info_); }),
              c.error)
        << c.name;
    EXPECT_EQ(result, EulFextResult()) << c.name;
    if (!c.models_refuse)
      continue;
    EXPECT_EQ(errorText([&] {
                Core::eulFextCalculateMatrixForSmoothRough(settings, result, true, info_, true);
              }),
              c.error)
        << c.name;
  }
  // A single-ended THRU needs no spacing of its own.
  EulFextSettings single = settings_;
  single.thruIsDifferential_ = false;
  single.thruTraceSpacing_.value = 0;
  EXPECT_NO_THROW(Core::checkEulFextModelSettings(single));
  EXPECT_TRUE(imlc_test::fakeCalls(info_.tmp_dir).isEmpty());
}

TEST_F(EulFextMethod, RoughnessStepChecksOnlyTheSmoothModel) {
  const PelzoParameterMatrix line =
      orim_test::makeRlgcLine({}, orim_test::linearFreqs(1e7, 1e7, 100));
  EulFextResult result;
  result.roughnessLevel_ = 2.5;
  const EulFextResult before = result;
  for (const PelzoParameterMatrix& smooth : {line, orim_test::uncoupledPair(line, line, true)}) {
    const QStringList messages = orim_test::collectMessages(
        [&] { Core::eulFextCalculateRoughnessLevel(line, line, smooth, settings_, result); });
    EXPECT_EQ(messages, QStringList({"EUL FEXT roughness calculation successful."}));
    EXPECT_EQ(result, before);
  }
  EXPECT_EQ(errorText([&] {
              Core::eulFextCalculateRoughnessLevel(line, line, orim_test::numberedMatrix(3, 50),
                                                   settings_, result);
            }),
            "Parameter matrix not supported.");
  EXPECT_EQ(errorText([&] {
              Core::eulFextCalculateRoughnessLevel(line, line, PelzoParameterMatrix(), settings_,
                                                   result);
            }),
            "Condition smooth_matrix.isValid() failed.");
}

// Half, DUT, reversed half, and the 2x-thru of the two halves: the DUT comes back single-ended,
// named "dut", in the total's port order (the de-embedding core's rule, whatever the 2x-thru's
// order); a 2-port is de-embedded single-ended.
TEST_F(EulFextMethod, Deembedding) {
  const std::vector<double> f = orim_test::linearFreqs(2e7, 2e7, 1000);
  orim_test::RlgcLineSpec half_spec, dut_spec;
  half_spec.length_m = 0.0254;
  dut_spec.length_m = 0.1;
  const PelzoParameterMatrix half = orim_test::makeRlgcLine(half_spec, f);
  const PelzoParameterMatrix dut_line = orim_test::makeRlgcLine(dut_spec, f);
  const PelzoParameterMatrix total_line =
      orim_test::cascade(orim_test::cascade(half, dut_line), orim_test::reversed(half));
  const PelzoParameterMatrix thru_line = orim_test::makeTwoXThru(half);
  for (const bool pair : {false, true}) {
    Core::PortNetworkPtr total(new PortNetwork()), thru2x(new PortNetwork());
    total->setMatrix(pair ? orim_test::uncoupledPair(total_line, total_line, true) : total_line,
                     true);
    total->setPortOrder(PortNetwork::PortOrderOddEven);
    thru2x->setMatrix(pair ? orim_test::uncoupledPair(thru_line, thru_line, true) : thru_line,
                      true);
    thru2x->setPortOrder(pair ? PortNetwork::PortOrderOddEven : PortNetwork::PortOrderSequential);
    Core::PortNetworkPtr dut;
    const QStringList messages =
        orim_test::collectMessages([&] { dut = Core::eulFextDeembed(total, thru2x); });
    ASSERT_TRUE(dut);
    EXPECT_EQ(dut->getName(), QStringLiteral("dut"));
    EXPECT_EQ(dut->getPortOrder(), total->getPortOrder());
    EXPECT_EQ(dut->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
    EXPECT_EQ(dut->getMatrix().getNumPorts(), pair ? 4 : 2);
    EXPECT_EQ(count(messages, "Modal deembedding."), pair ? 2 : 0);
    for (const size_t k : {size_t(10), size_t(500), size_t(999)}) {
      EXPECT_NEAR(dut->getMatrix().getRe(1, 0, k), dut_line.getRe(1, 0, k), 1e-2) << k;
      EXPECT_NEAR(dut->getMatrix().getIm(1, 0, k), dut_line.getIm(1, 0, k), 1e-2) << k;
    }
  }
  Core::PortNetworkPtr empty(new PortNetwork());
  EXPECT_EQ(errorText([&] { Core::eulFextDeembed(empty, empty); }),
            "Condition total_pn && total_pn->getMatrix().isValid() failed.");
  Core::PortNetworkPtr total(new PortNetwork());
  total->setMatrix(total_line, true);
  EXPECT_EQ(errorText([&] { Core::eulFextDeembed(total, nullptr); }),
            "Condition thru2x_pn && thru2x_pn->getMatrix().isValid() failed.");
}

}  // namespace

namespace {

// The stand-in's structures measured from 100 MHz to 1 GHz on, where the THRU (10 in, about
// 1.7 ns, or 30 in) is already past half a turn: its effective Dk and both Dk values are those
// of the whole sweep. On 50 MHz steps the 10 in THRU from 300 MHz and the 30 in one from
// 100 MHz are just over half a turn long at their first point while the group delay of their
// first points says less; they read core 0.71 (refused as below 1) and 2.33 as success.
TEST_F(EulFextMethod, SweepsThatStartUpTo1GHz) {
  const struct {
    double thru_in;
    double start_hz;
    double step_hz;  // 0: the stand-in's own 3.125 MHz steps
  } cases[] = {{10.0, 3e8, 0.0}, {10.0, 1e9, 0.0}, {10.0, 3e8, 5e7}, {30.0, 1e8, 5e7}};
  for (const auto& c : cases) {
    settings_.thruDutLength_ = {c.thru_in, LengthIn};
    PelzoParameterMatrix thru = orim_test::pointsFrom(measured(3.62, 3.98, false), c.start_hz);
    PelzoParameterMatrix eul = orim_test::pointsFrom(measured(3.62, 3.98, true), c.start_hz);
    if (c.step_hz > 0.0) {
      const std::vector<double> f = orim_test::linearFreqs(
          c.start_hz, c.step_hz, static_cast<int>((20e9 - c.start_hz) / c.step_hz) + 1);
      thru.interpolate(f);
      eul.interpolate(f);
    }
    const EulFextResult result = extract(thru, eul);
    EXPECT_NEAR(result.dkCoreAt1GHz_, 3.62, 0.005) << c.thru_in << " in from " << c.start_hz;
    EXPECT_NEAR(result.dkPrepregAt1GHz_, 3.98, 0.005) << c.thru_in << " in from " << c.start_hz;
    EXPECT_NEAR(result.dfAt1GHz_, 0.0092, 0.0004) << c.thru_in << " in from " << c.start_hz;
  }
}

// A THRU stated half as long as it is reads four times its Dk, above the 15 that no laminate
// reaches: the split search follows it there and the result says so in the material
// characterization's words, naming the higher Dk as the result gives it, in the success
// message's place.
TEST_F(EulFextMethod, ADkNoLaminateHasIsWarnedAbout) {
  const PelzoParameterMatrix thru = measured(3.62, 3.98, false);
  const PelzoParameterMatrix eul = measured(3.62, 3.98, true);
  settings_.thruDutLength_ = {settings_.thruDutLength_.value / 2.0, settings_.thruDutLength_.unit};
  const EulFextResult result = extract(thru, eul);
  const double higher = std::max(result.dkCoreAt1GHz_, result.dkPrepregAt1GHz_);
  EXPECT_GT(higher, 15.0);
  EXPECT_EQ(messages_.value(messages_.size() - 1),
            QString("The extracted Dk of %1 is above 15, which no circuit-board laminate has: "
                    "check the THRU length and the port order of the THRU.")
                .arg(higher))
      << messages_.join('|').toStdString();
  EXPECT_FALSE(messages_.contains("EUL FEXT calculation successful."));
}

// A THRU longer than its stated length (10 in given as 100 in), and the two structures swapped
// (the 3 in EUL pair read as the 10 in THRU), give a Dk below 1: refused before any model run,
// naming EUL FEXT and the THRU.
TEST_F(EulFextMethod, AThruDkBelowOneIsRefused) {
  const PelzoParameterMatrix thru = measured(3.62, 3.98, false);
  const PelzoParameterMatrix eul = measured(3.62, 3.98, true);
  const QRegularExpression refusal(
      "^EUL FEXT cannot take Dk and Df from the THRU\\. The extracted Dk of 0\\.[0-9]{3} is below "
      "1, which no material has: check the THRU length and the port order of the THRU\\.$");
  const auto errorText = [](auto&& action) {
    try {
      action();
    } catch (const std::exception& error) {
      return getExceptionMessages(error);
    }
    return std::string("no error");
  };
  settings_.thruDutLength_ = {100.0, LengthIn};
  const std::string too_long = errorText([&] { extract(thru, eul); });
  EXPECT_TRUE(refusal.match(QString::fromStdString(too_long)).hasMatch()) << too_long;
  settings_ = EulFextSettings();
  const std::string swapped = errorText([&] { extract(eul, thru); });
  EXPECT_TRUE(refusal.match(QString::fromStdString(swapped)).hasMatch()) << swapped;
  EXPECT_TRUE(imlc_test::fakeCalls(info_.tmp_dir).isEmpty());
}

// The shipped EUL pair with far ends whose P/N pairs are swapped: D S D with D = diag(1, ±1, 1,
// ±1) negates each line's through path together with the FEXT read across it, every magnitude
// the same. The FEXT's sign then swaps the Dk of core and prepreg; the structure is refused
// before any model run, naming the inverted line, with or without its DC point. Where the sweep
// starts too high for its phase to tell, the result is given with a warning that says so.
TEST_F(EulFextMethod, AnEulStructureWithAnInvertedLineIsRefused) {
  const auto load = [](const char* name) {
    Core::PortNetworkPtr network(new PortNetwork());
    EXPECT_EQ(
        network->loadMatrixFromTouchstone(QStringLiteral(ORIM_SOURCE_DIR "/examples/") + name), "");
    return network->getMatrix();
  };
  const PelzoParameterMatrix thru = load("eul_thru.s2p");
  const PelzoParameterMatrix eul = load("eul_fext.s4p");
  const auto flipped = [&eul](std::vector<double> d, size_t first) {
    std::vector<double> f = eul.getFreqValues(FrequencyHz);
    f.erase(f.begin(), f.begin() + long(first));
    return orim_test::makeMatrix(4, f, [&](int r, int c, double x) {
      const size_t k = static_cast<size_t>(std::find(f.begin(), f.end(), x) - f.begin()) + first;
      return d[size_t(r)] * d[size_t(c)] * eul.getComplex(r, c, k);
    });
  };
  const QString inverted_at_0_05_ghz =
      "The phase of the EUL structure's through path is half a turn from that of a line at 0.05 "
      "GHz, where the line is only about 0.025 turns long: its through path is inverted. Check "
      "the polarity of the EUL structure (a P/N pair swapped at one end) and its port order. "
      "(The line from port %1 to port %2: the FEXT peak is read with the sign of its through "
      "path, and an inverted one swaps the Dk of core and prepreg.)";
  const struct {
    std::vector<double> d;
    size_t first;  // points left out at the start: 1 leaves out the DC point
    QString error;
  } cases[] = {
      {{1, -1, 1, -1}, 0, inverted_at_0_05_ghz.arg(1).arg(2)},
      {{1, 1, 1, -1}, 0, inverted_at_0_05_ghz.arg(3).arg(4)},
      {{1, -1, 1, -1}, 1, inverted_at_0_05_ghz.arg(1).arg(2)},
  };
  settings_.thruIsDifferential_ = false;
  for (const auto& c : cases) {
    EulFextResult result;
    EXPECT_EQ(QString::fromStdString(errorText([&] {
                Core::eulFextCalculateDkDf(thru, flipped(c.d, c.first), settings_, result, info_);
              })),
              c.error);
  }
  EXPECT_TRUE(imlc_test::fakeCalls(info_.tmp_dir).isEmpty());

  // From 1 GHz, where the pair is about half a turn long, its phase cannot tell an inverted line
  // from a turn more: the result is given with a warning, and the upright pair gets none.
  const auto from1GHz = [](const PelzoParameterMatrix& m) { return orim_test::pointsFrom(m, 1e9); };
  const QString not_told =
      "The polarity of the EUL structure's through path cannot be told from its phase: at 1 GHz, "
      "its first point above 0 Hz, the line is already about 0.49 turns long, and its phase "
      "there does not tell whole turns from half a turn. (The line from port %1 to port %2: the "
      "FEXT peak is read with the sign of its through path, and an inverted one swaps the Dk of "
      "core and prepreg.)";
  extract(from1GHz(thru), from1GHz(eul));
  EXPECT_TRUE(messages_.filter("cannot be told").isEmpty()) << messages_.join('|').toStdString();
  EXPECT_TRUE(messages_.contains("EUL FEXT calculation successful."));
  extract(from1GHz(thru), from1GHz(flipped({1, -1, 1, -1}, 0)));
  EXPECT_EQ(messages_.filter("cannot be told"),
            QStringList({not_told.arg(1).arg(2), not_told.arg(3).arg(4)}));
  EXPECT_FALSE(messages_.contains("EUL FEXT calculation successful."));
}

// Within `relative` of `expected` (each element), for a table of stored forms.
void expectCloseValues(const std::vector<double>& actual, const std::vector<double>& expected,
                       double relative) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    ASSERT_NEAR(actual[i], expected[i], relative * std::abs(expected[i]) + 1e-300) << i;
}

// The shipped THRU and EUL pair stored as Z, Y, T, ABCD or S at 75 ohm are the same structures:
// read as S they gave other Dk values, or a refusal, as a result. Every form gives the Dk/Df of
// the S files at 50 ohm, and those as they stand are read without a copy, to the last bit.
TEST_F(EulFextMethod, EveryStoredFormOfTheShippedFilesGivesTheSameDkDf) {
  const auto load = [](const char* name) {
    Core::PortNetworkPtr network(new PortNetwork());
    EXPECT_EQ(
        network->loadMatrixFromTouchstone(QStringLiteral(ORIM_SOURCE_DIR "/examples/") + name), "");
    return network;
  };
  const Core::PortNetworkPtr thru = load("eul_thru.s2p");
  const Core::PortNetworkPtr eul = load("eul_fext.s4p");
  settings_.thruIsDifferential_ = false;  // as the example script reads a 2-port THRU
  const EulFextResult reference = extract(thru->getMatrix(), eul->getMatrix());
  ASSERT_NEAR(reference.dkCoreAt1GHz_, 3.62, 0.02);
  ASSERT_NEAR(reference.dkPrepregAt1GHz_, 3.98, 0.02);
  for (const QString form : {"Z", "Y", "T", "ABCD", "S at 75 ohm"}) {
    SCOPED_TRACE(form.toStdString());
    const PelzoParameterMatrix thru_form = orim_test::storedAs(thru, form)->getMatrix();
    const PelzoParameterMatrix eul_form = orim_test::storedAs(eul, form)->getMatrix();
    ASSERT_FALSE(Core::isScatteringAtReference(thru_form, 50.0));
    const EulFextResult result = extract(thru_form, eul_form);
    EXPECT_EQ(result.dkCoreAt1GHz_, reference.dkCoreAt1GHz_);
    EXPECT_EQ(result.dkPrepregAt1GHz_, reference.dkPrepregAt1GHz_);
    EXPECT_EQ(result.dfAt1GHz_, reference.dfAt1GHz_);
    expectCloseValues(result.dkCoreVector_, reference.dkCoreVector_, 1e-6);
    expectCloseValues(result.dfVector_, reference.dfVector_, 1e-6);
    expectCloseValues(result.measuredFextMv_, reference.measuredFextMv_, 1e-6);
    EXPECT_EQ(result.simulatedFextMv_, reference.simulatedFextMv_);
    ASSERT_TRUE(result.roughnessLevel_.has_value());
    EXPECT_NEAR(*result.roughnessLevel_, *reference.roughnessLevel_,
                1e-6 * std::abs(*reference.roughnessLevel_));
  }
}

}  // namespace
