// The TimeToSnp namespace and its data types inside a script engine, with a solver stand-in
// that holds received chunks and records what is sent.
#include "common/comm/data_chunk_core.h"
#include "core/startup/core_meta_types.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "libraries/support/safe_data_stream.h"
#include "plugins/script_time_to_snp/plugin_script_time_to_snp.h"
#include "plugins/script_time_to_snp/script_time_to_snp_records.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/script_engine/script_plugin_session_test.h"

#include <QScriptEngine>

#include <cmath>
#include <random>

namespace {

using orim_test::chunkOf;
using orim_test::encodedRecord;

const char kError[] = "calculate: Error converting time step to S-parameters.";

// 801 samples 10 ps apart: a one-sample step through a line of 50 samples.
Core::TimeToSnpSettings stepSettings() {
  Core::TimeToSnpSettings settings;
  QVector<double> time, tdr, tdt;
  for (int j = 0; j < 801; ++j) {
    time.append(j * 1e-11);
    tdr.append(j >= 1 ? 0.25 : 0.0);
    tdt.append(j >= 51 ? 0.25 : 0.0);
  }
  settings.setTime(time);
  settings.setTdr(tdr);
  settings.setTdt(tdt);
  settings.setStopFrequency({10.03, FrequencyGHz});
  return settings;
}

class ScriptTimeToSnpTest : public orim_test::ScriptPluginSessionTest<PluginScriptTimeToSnp> {
 protected:
  void SetUp() override {
    ScriptPluginSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    // The settings object the cases convert, set from C++.
    settings_ = new ScriptTimeToSnpSettings(
        QSharedPointer<Core::TimeToSnpSettings>(new Core::TimeToSnpSettings(stepSettings())));
    engine_->globalObject().setProperty(
        "settings", engine_->newQObject(settings_, QScriptEngine::ScriptOwnership));
  }
  PortNetworkPtr networkOf(const QString& expression) {
    auto* wrapper = qscriptvalue_cast<ScriptTimeToSnpResult*>(eval(expression));
    return wrapper != nullptr && wrapper->getData() ? wrapper->getData()->getFreqDomainPn()
                                                    : PortNetworkPtr();
  }

  ScriptTimeToSnpSettings* settings_ = nullptr;
};

TEST_F(ScriptTimeToSnpTest, PluginAndDataTypes) {
  EXPECT_EQ(plugin_.getName(), "Time to S-Parameters Scripting Functionality");
  EXPECT_EQ(plugin_.getKind(), "script");
  EXPECT_EQ(plugin_.getOrder(), 100);
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"TimeToSnpSettings()", "The specified object can be called with \"new\" only."},
      {"TimeToSnpResult()", "The specified object can be called with \"new\" only."},
      {"getDataTimeToSnpSettings(1, 2)",
       "Invalid number of arguments, exactly 1 arguments required."},
      {"getDataTimeToSnpResult(7)", "No such data ID: 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.script).toStdString(), c.error) << c.script;

  // A settings record sent by the workbench reads back whole; a new one has the defaults.
  solver_.received.insert(
      1, chunkOf(1, "class Core::TimeToSnpSettings", encodedRecord(stepSettings())));
  auto* received = qscriptvalue_cast<ScriptTimeToSnpSettings*>(eval("getDataTimeToSnpSettings(1)"));
  ASSERT_TRUE(received && received->getData());
  EXPECT_EQ(received->getData()->getTdt(), stepSettings().getTdt());
  auto* fresh = qscriptvalue_cast<ScriptTimeToSnpSettings*>(eval("new TimeToSnpSettings()"));
  ASSERT_TRUE(fresh && fresh->getData());
  EXPECT_EQ(fresh->getData()->getRiseTime().value, 30.0);
}

// The job's own script: read the settings, convert, send the result back.
TEST_F(ScriptTimeToSnpTest, JobScriptConvertsAndSendsTheResult) {
  registerCoreMetaTypes();
  solver_.received.insert(
      1, chunkOf(1, "class Core::TimeToSnpSettings", encodedRecord(stepSettings())));
  eval(
      "var s = getDataTimeToSnpSettings(1); var result = TimeToSnp.calculate(s);"
      "sendDataTimeToSnpResult(result, 1);");
  Core::TimeToSnpResult decoded;
  SafeDataStream stream(sent(1));
  decoded.unserialize(stream);
  ASSERT_EQ(stream.status(), QDataStream::Ok);
  const PortNetworkPtr network = decoded.getFreqDomainPn();
  ASSERT_TRUE(network);
  EXPECT_EQ(network->getName(), "frequency");
  const PelzoParameterMatrix& m = network->getMatrix();
  ASSERT_EQ(m.getNumFreqs(), 161u);
  for (size_t p = 0; p < m.getNumFreqs(); ++p) {
    const double f = m.getFreq()[p];
    EXPECT_LT(std::abs(m.getComplex(1, 0, p) - std::polar(1.0, -2 * M_PI * f * 50e-11)), 1e-9);
  }
}

TEST_F(ScriptTimeToSnpTest, EachCallGivesANewIndependentResult) {
  eval("var a = TimeToSnp.calculate(settings); var b = TimeToSnp.calculate(settings);");
  const PortNetworkPtr a = networkOf("a");
  const PortNetworkPtr b = networkOf("b");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_FALSE(eval("a === b").toBool());
  EXPECT_EQ(a->getMatrix(), b->getMatrix());
}

// A result the record holds only up to some frequency is returned with the words naming the
// band above it, as a warning in the script's output: the one-sample step with 2 mV of noise
// on the TDT.
TEST_F(ScriptTimeToSnpTest, AResultComesWithTheWordsOnItsUnreliableBand) {
  Core::TimeToSnpSettings noisy = stepSettings();
  QVector<double> tdt = noisy.getTdt();
  std::mt19937 random(148);
  std::normal_distribution<double> normal(0.0, 2e-3);
  for (double& v : tdt) v += normal(random);
  noisy.setTdt(tdt);
  solver_.received.insert(4, chunkOf(4, "class Core::TimeToSnpSettings", encodedRecord(noisy)));
  orim_test::MessageLog messages;
  eval("var noisy = TimeToSnp.calculate(getDataTimeToSnpSettings(4));");
  ASSERT_TRUE(networkOf("noisy"));
  ASSERT_EQ(messages.lines.size(), 1);
  EXPECT_EQ(messages.lines[0].toStdString(),
            "The incident step's spectrum is too small above 0.0625 GHz for the noise read from "
            "the record (2.1 mV rms): its share of the S-parameters exceeds 0.02 there and "
            "reaches 0.45 at 10.0625 GHz. The S-parameters from 0.0625 to 10.0625 GHz are not "
            "reliable.");
}

// The same words reach the script for a record whose samples fold its step back onto the band
// with the device's delay off the sample grid: a matched line half a sample long (1.005 ns),
// a 15 ps edge at sample 30.3, 1 001 samples 10 ps apart, at their Nyquist frequency.
TEST_F(ScriptTimeToSnpTest, AMatchedLineOffTheSampleGridComesWithTheWordsOnItsFoldedBand) {
  const auto step = [](double t) {
    return 0.125 * (1.0 + std::erf((t - 303e-12) / (15e-12 / 2.5631031310892007 * std::sqrt(2.0))));
  };
  Core::TimeToSnpSettings line;
  QVector<double> time, tdr, tdt;
  for (int j = 0; j < 1001; ++j) {
    time.append(j * 1e-11);
    tdr.append(step(j * 1e-11));
    tdt.append(step(j * 1e-11 - 1.005e-9));
  }
  line.setTime(time);
  line.setTdr(tdr);
  line.setTdt(tdt);
  line.setStopFrequency({50, FrequencyGHz});
  solver_.received.insert(5, chunkOf(5, "class Core::TimeToSnpSettings", encodedRecord(line)));
  orim_test::MessageLog messages;
  eval("var line = TimeToSnp.calculate(getDataTimeToSnpSettings(5));");
  ASSERT_TRUE(networkOf("line"));
  ASSERT_EQ(messages.lines.size(), 1);
  EXPECT_EQ(messages.lines[0].toStdString(),
            "The samples, 10 ps apart, do not hold the incident step above 24.4 GHz: the part of "
            "its edge above their Nyquist frequency of 50 GHz folds back onto the band, and with "
            "the device's delays off the sample grid it takes more than 0.02 of the S-parameters "
            "there and up to 1.2 at 49.95 GHz. The S-parameters from 24.4 to 49.95 GHz are not "
            "reliable.");
}

TEST_F(ScriptTimeToSnpTest, RefusalsGiveTheConversionErrorWithItsCause) {
  Core::TimeToSnpSettings low_stop = stepSettings();
  QVector<double> time, wave;
  for (int j = 0; j < 2501; ++j) {
    time.append(j * 1e-11);
    wave.append(j >= 1 ? 0.25 : 0.0);
  }
  low_stop.setTime(time);
  low_stop.setTdr(wave);
  low_stop.setTdt(wave);
  low_stop.setStopFrequency({0.01, FrequencyGHz});
  Core::TimeToSnpSettings one_sample;
  one_sample.setTime({0.0});
  one_sample.setTdr({0.0});
  one_sample.setTdt({0.0});
  solver_.received.insert(2, chunkOf(2, "class Core::TimeToSnpSettings", encodedRecord(low_stop)));
  solver_.received.insert(3,
                          chunkOf(3, "class Core::TimeToSnpSettings", encodedRecord(one_sample)));
  // The script reads the cause behind the function's message, whether it passed something
  // wrong or the conversion refused the record.
  const std::string kWrongArgument =
      std::string(kError) + " calculate expects a TimeToSnpSettings object as its first argument.";
  struct Case {
    const char* script;
    std::string error;
  };
  const Case cases[] = {
      {"TimeToSnp.calculate(null)", kWrongArgument},
      {"TimeToSnp.calculate(5)", kWrongArgument},
      {"TimeToSnp.calculate(new TimeToSnpResult())", kWrongArgument},
      {"TimeToSnp.calculate(getDataTimeToSnpSettings(2))",
       std::string(kError) +
           " The stop frequency of 0.01 GHz leaves fewer than two output frequencies: it must "
           "be at least 0.08 GHz."},
      {"TimeToSnp.calculate(getDataTimeToSnpSettings(3))",
       std::string(kError) + " The waveform needs at least two samples."},
      {"settings.clear(); TimeToSnp.calculate(settings)", kWrongArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    orim_test::ReportCapture reports;
    const QString error = errorOf(c.script);
    EXPECT_EQ(error.toStdString(), c.error);
    EXPECT_FALSE(error.contains("Condition "));
  }
}

}  // namespace
