// The Analysis namespace in an engine with the Common plugin.
#include "plugins/script_analysis/plugin_script_analysis.h"
#include "plugins/script_analysis/script_eye_analysis_result.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/script_engine/script_plugin_test.h"

#include <gtest/gtest.h>

namespace {

class ScriptAnalysis : public orim_test::ScriptPluginTest<PluginScriptAnalysis> {
 protected:
  void SetUp() override {
    ScriptPluginTest::SetUp();
    if (HasFatalFailure())
      return;
    eval(QStringLiteral("var line = loadBlockFromFile('%1');")
             .arg(ORIM_SOURCE_DIR "/examples/matched_line.s2p"));
  }

  orim_test::ReportCapture reports_;
};

TEST_F(ScriptAnalysis, PlainObjectSettingsGiveTheDefaultEye) {
  orim_test::MessageLog messages;
  const QScriptValue value = eval("Analysis.calculateEye(line, {})");
  ScriptEyeAnalysisResult* result = qscriptvalue_cast<ScriptEyeAnalysisResult*>(value);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->getData()->plot_data_.size(), 1);
  const Core::EyeAnalysisPlotData& eye = result->getData()->plot_data_[0];
  EXPECT_EQ(eye.title_, "Eye Diagram: matched_line.s2p");
  // Defaults: 10 Gbps, 100 ps UI; the traces span two UIs.
  for (const Core::EyeTrace& t : eye.traces_)
    for (const QPointF& p : t) ASSERT_LT(p.x(), 200e-12);
  EXPECT_NEAR(eye.eye_lines_[1].length(), 0.5, 0.02);
  ASSERT_FALSE(messages.lines.isEmpty());
  EXPECT_EQ(messages.lines.first(), "Creating input signal...");
  EXPECT_EQ(messages.lines.last(), "Eye calculated successfully.");
}

TEST_F(ScriptAnalysis, FailuresNameTheNetwork) {
  QByteArray three = "# GHz S RI R 50\n";
  for (int f = 1; f <= 3; ++f) {
    three += QByteArray::number(f);
    for (int i = 0; i < 9; ++i) three += i % 4 == 0 ? " 0.5 0" : " 0 0";
    three += "\n";
  }
  writeFile("three.s3p", three);
  const QString three_port =
      errorOf("Analysis.calculateEye(loadBlockFromFile('" + path("three.s3p") + "'), {})");
  EXPECT_TRUE(three_port.contains("Error calculating eye for \"three.s3p\"."))
      << three_port.toStdString();
  EXPECT_TRUE(three_port.contains("Parameter matrix not supported.")) << three_port.toStdString();
  EXPECT_TRUE(three_port.startsWith("calculateEye: ")) << three_port.toStdString();
  // What a script can pass for the network: refused in words, never as an internal condition.
  for (const char* input : {"null", "5", "'line.s2p'", "new PortNetwork()"}) {
    const QString error = errorOf(QString("Analysis.calculateEye(%1, {})").arg(input));
    EXPECT_TRUE(error.contains("Error calculating eye for \"\".")) << error.toStdString();
    EXPECT_TRUE(error.contains("calculateEye expects a network as its first argument"))
        << error.toStdString();
    EXPECT_FALSE(error.contains("Condition ")) << error.toStdString();
  }
}

}  // namespace
