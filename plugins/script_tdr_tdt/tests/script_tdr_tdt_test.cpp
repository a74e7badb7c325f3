// The TdrTdt namespace and its script data types in an engine with the Common
// plugin, on the example matched line.
#include "plugins/script_tdr_tdt/plugin_script_tdr_tdt.h"
#include "plugins/script_tdr_tdt/script_tdr_tdt_settings.h"
#include "testing/report_capture.h"
#include "testing/script_engine/script_plugin_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Evaluates script snippets in an engine and checks the values, the stored settings or the error
// text that come back. SetUp leaves two script globals, the loaded line and a settings object s
// with channels 1 and 2 on ports 1 and 2, and the tests build on them. Results are read through
// the script's own getters, while settings are also read from the C++ record behind the script
// object.
class ScriptTdrTdt : public orim_test::ScriptPluginTest<PluginScriptTdrTdt> {
 protected:
  void SetUp() override {
    ScriptPluginTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here
    // before the engine is used.
    if (HasFatalFailure())
      return;
    eval(QStringLiteral("var line = loadBlockFromFile('%1');\n"
                        "var s = new TdrTdtSettings();\n"
                        "s.setChannelPort(1, 1); s.setChannelPort(2, 2);")
             .arg(ORIM_SOURCE_DIR "/examples/matched_line.s2p"));
  }

  // Returns a copy of the record behind the named script object. A function with a return value
  // can't use ASSERT, so a wrong type or a cleared object gives default settings, and the caller's
  // checks go on without following a null pointer.
  Core::TdrTdtSettings settingsOf(const QString& name) {
    ScriptTdrTdtSettings* s = qscriptvalue_cast<ScriptTdrTdtSettings*>(eval(name));
    EXPECT_NE(s, nullptr);
    return s != nullptr && s->getData() ? *s->getData() : Core::TdrTdtSettings();
  }

  // As a member it exists before SetUp runs and lasts until the fixture is destroyed, so it spans
  // the whole test.
  orim_test::ReportCapture reports_;
};

// At 2 ps a step, index 2500 is 5 ns and 4999 is the last sample.
TEST_F(ScriptTdrTdt, MatchedLineGivesFiftyOhmAndOneTransmittedCurve) {
  eval("var r = TdrTdt.calculateTdrTdt(line, s);");
  EXPECT_EQ(eval("r.getTime().length").toInt32(), 5000);
  EXPECT_EQ(eval("r.getTdt(2).length").toInt32(), 5000);
  EXPECT_EQ(eval("r.getTdt(3).length").toInt32(), 0);
  // The file's band ends at 10 GHz, where the rise time's edge still passes
  // much of the band extension: a percent off the closed form.
  EXPECT_NEAR(eval("r.getTdrImpedance(1)[2500]").toNumber(), 50.0, 0.5);
  // Half of the step drops over the source's own 50 ohm, so a matched line shows 0.5 V. With a
  // reflection r it would be 0.5 * (1 + r), which is why a tolerance of 5e-3 here goes with 1e-2
  // on the reflection.
  EXPECT_NEAR(eval("r.getTdr(1)[2500]").toNumber(), 0.5, 5e-3);
  EXPECT_NEAR(eval("r.getTdrReflection(1)[2500]").toNumber(), 0.0, 1e-2);
  EXPECT_NEAR(eval("r.getTdt(2)[4999]").toNumber(), 0.5, 0.03);
  EXPECT_EQ(eval("r.getTdr(3).length").toInt32(), 0);
  // Length 0 alone would also fit an empty string; a script may rely on getting a real array for
  // an unknown channel.
  EXPECT_TRUE(eval("r.getTdr(3) instanceof Array").toBool());
}

// The values differ from one another where they can, and several setters are followed by a check
// of the unit as well: a script passes bare numbers, and the setter decides what they are measured
// in.
TEST_F(ScriptTdrTdt, SettersWriteTheirFields) {
  eval(
      "s.setPortOrderOddEven(true); s.setSimulationDifferential(false);"
      "s.setTdtEnabledChannels([4, 2]); s.setSource1Delay(0.25); s.setRiseTime(20);"
      "s.setPeriod(5); s.setTimeStep(1); s.setAmplitude(0.5); s.setIdealTxLineLength(1e-10);"
      "s.setSource2Channel(4); s.setSource2Polarization(true); s.setTdrEnabled(false);");
  const Core::TdrTdtSettings s = settingsOf("s");
  EXPECT_EQ(s.port_order_, 0);
  EXPECT_EQ(s.simulation_type_, 0);
  // The channels keep the order in which the script listed them; they aren't sorted.
  EXPECT_EQ(s.tdt_enabled_channels_, (QVector<qint32>{4, 2}));
  EXPECT_EQ(s.source1_delay_.value, 0.25);
  // The source delay is taken in nanoseconds but the rise time in picoseconds, so the same number
  // means different times in the two setters.
  EXPECT_EQ(s.source1_delay_.unit, TimeNs);
  EXPECT_EQ(s.rise_time_.unit, TimePs);
  EXPECT_EQ(s.period_.value, 5.0);
  EXPECT_EQ(s.amplitude_.unit, 2);
  // The line length is a time, given in seconds: 1e-10 is 0.1 ns.
  EXPECT_EQ(s.ideal_tx_line_length_.unit, TimeS);
  EXPECT_EQ(s.source2_channel_, 4);
  EXPECT_TRUE(s.source2_polarization_);
  EXPECT_FALSE(s.tdr_enabled_);
  // Set in SetUp and not touched since. A lost entry would read as 0 and fail.
  EXPECT_EQ(s.channel_ports_.value(2), 2);
}

// Each case holds a script and a part of the message it has to raise. The setChannelPort(1, 0)
// script stands twice because its one message has two parts to check, the network's name and the
// cause.
TEST_F(ScriptTdrTdt, FailuresReachTheScriptWithTheirMessages) {
  struct Case {
    const char* script;
    const char* part;
  };
  const Case cases[] = {
      {"TdrTdt.calculateTdrTdt(null, s)",
       "calculateTdrTdt: calculateTdrTdt expects a network as its first argument."},
      {"TdrTdt.calculateTdrTdt(s, s)",
       "calculateTdrTdt: calculateTdrTdt expects a network as its first argument."},
      {"TdrTdt.calculateTdrTdt(new PortNetwork(), s)", "Empty or invalid matrix supplied."},
      {"TdrTdt.calculateTdrTdt(line, null)",
       "calculateTdrTdt: calculateTdrTdt expects a TdrTdtSettings object as its second argument."},
      {"TdrTdt.calculateTdrTdt(line, line)",
       "calculateTdrTdt expects a TdrTdtSettings object as its second argument."},
      {"s.setChannelPort(1, 0); TdrTdt.calculateTdrTdt(line, s)",
       "Error calculating TDR / TDT for \"matched_line.s2p\"."},
      {"s.setChannelPort(1, 0); TdrTdt.calculateTdrTdt(line, s)",
       "Source must be set to a port-assigned channel."},
      {"s.clear(); s.setPeriod(2)", "setPeriod: Condition data_ failed."},
      {"var r = TdrTdt.calculateTdrTdt(line, s); r.clear(); r.getTime()",
       "getTime: Condition data_ failed."},
      {"TdrTdtSettings()", "can be called with \"new\" only."},
  };
  for (const Case& c : cases) {
    // The scripts change or clear s, so each case begins with a new object under that name.
    eval("s = new TdrTdtSettings(); s.setChannelPort(1, 1); s.setChannelPort(2, 2);");
    // The script runs again for the failure text if the check fails, then on the s that the first
    // run left behind.
    EXPECT_TRUE(errorOf(c.script).contains(c.part))
        << c.script << ": " << errorOf(c.script).toStdString();
  }
}

TEST_F(ScriptTdrTdt, ReportObjectTakesOpenWindowsAndRefusesEmptySettings) {
  // A two-port that reflects nothing and passes 0.01 both ways, at 50 points from 0.2 to 10 GHz.
  QByteArray coupon = "# GHz S RI R 50\n";
  for (int i = 1; i <= 50; ++i) coupon += QByteArray::number(0.2 * i) + " 0 0 0.01 0 0.01 0 0 0\n";
  writeFile("MAKER_FR4_L3_5H_7MIL_SE_B01.s2p", coupon);
  eval(QStringLiteral("var r = TdrTdt.createTdtVariationReport(); r.setInputFolder('%1');")
           .arg(path(".")));
  const QString empty = errorOf("r.setSettings(null, s)");
  // The message has two parts, a general one and the exact cause; both have to reach the script.
  EXPECT_TRUE(empty.contains("Error setting TDR/TDT settings, empty settings passed."))
      << empty.toStdString();
  EXPECT_TRUE(empty.contains("setSettings expects a TdrTdtSettings object as its first argument."))
      << empty.toStdString();
  // What a script can get wrong about the report object, in words.
  const struct {
    // The range cases use a new report n each time, so r keeps the folder it was given above for
    // the calculation that follows this table.
    const char* script;
    const char* part;
  } refusals[] = {
      {"r.setSettings(s, 5)",
       "setSettings expects a TdrTdtSettings object as its second argument."},
      {"TdrTdt.createTdtVariationReport().saveCsvFile('x.csv')",
       "No report data: call calculate before saveCsvFile."},
      {"TdrTdt.createTdtVariationReport().savePdfFile('x.pdf')",
       "No report data: call calculate before savePdfFile."},
      {"var n = TdrTdt.createTdtVariationReport(); n.setInputFolder(tmp); n.calculate()",
       "No TDR/TDT settings: call setSettings before calculate."},
      {"var n = TdrTdt.createTdtVariationReport(); n.setInputFolder(tmp); n.setSettings(s, s);"
       "n.setCutPoints(-1, 2); n.calculate()",
       "The cut points -1 ns to 2 ns (set by setCutPoints) are no range"},
      {"var n = TdrTdt.createTdtVariationReport(); n.setInputFolder(tmp); n.setSettings(s, s);"
       "n.setCutPoints(3, 2); n.calculate()",
       "The cut points 3 ns to 2 ns (set by setCutPoints) are no range"},
      {"var n = TdrTdt.createTdtVariationReport(); n.setInputFolder(tmp); n.setSettings(s, s);"
       "n.setReliabilitySettings(0, NaN, 5); n.calculate()",
       "The reliability range 0 ns to nan ns (set by setReliabilitySettings) are no range"},
      {"var n = TdrTdt.createTdtVariationReport(); n.setInputFolder(tmp); n.setSettings(s, s);"
       "n.setCompensationCalculationRangeNs(2, 1); n.calculate()",
       "(set by setCompensationCalculationRangeNs) are no range: the stop may not lie before the "
       "start."},
  };
  for (const auto& c : refusals) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.contains(c.part)) << c.script << ": " << error.toStdString();
    // A bare "Condition ... failed." text, as the getters of a cleared object give, would tell the
    // script's author nothing about the wrong argument.
    EXPECT_FALSE(error.contains("Condition ")) << c.script << ": " << error.toStdString();
  }
  // A start with an open stop: the window is t >= 1.5 ns.
  eval(
      "var d = new TdrTdtSettings(); d.setIdealTxLineLength(2.5e-10);"
      "r.setSettings(s, d); r.setCutPoints(1.5); r.calculate(); r.saveCsvFile('out.csv');");
  // The header, one coupon and the empty piece after the last line break make three.
  const QList<QByteArray> rows = readFile("out.csv").split('\n');
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[1].startsWith("\"MAKER_FR4_L3_5H_7MIL_SE_B01.s2p\""));
  // Both passes take the differential record's line, on copies: the
  // script's objects keep their own line lengths.
  EXPECT_EQ(settingsOf("s").ideal_tx_line_length_.value, 0.0);
  // Were the line length written into the script's own objects, s would read 2.5e-10 as well, not
  // 0.
  EXPECT_EQ(settingsOf("d").ideal_tx_line_length_.value, 2.5e-10);
}

// A report's member taken from one report and used on anything else, or called on its own, is
// refused; it never falls back on another report, which a script could not see change.
TEST_F(ScriptTdrTdt, AReportMemberUsedOnSomethingElseIsRefused) {
  // Neither folder exists. That is enough, because the error of calculate names the folder a
  // report holds.
  eval(
      "var r1 = TdrTdt.createTdtVariationReport(); r1.setInputFolder('A'); r1.setSettings(s, s);"
      "var r2 = TdrTdt.createTdtVariationReport(); r2.setInputFolder('B'); r2.setSettings(s, s);");
  const QString refusal = QStringLiteral(
      "setInputFolder: setInputFolder is a member of TdtVariationReport objects; it was used on "
      "something else.");
  // Three ways to lose the report: a plain object as this, no object at all, and a script object
  // of another type.
  for (const char* script :
       {"r2.setInputFolder.call({}, 'C')", "var set = r2.setInputFolder; set('C2')",
        "Object.getPrototypeOf(r2).setInputFolder.call(new PortNetwork(), 'D')"})
    EXPECT_EQ(errorOf(script).toStdString(), refusal.toStdString()) << script;
  // Each report still works on the folder it was given.
  const QString first = errorOf("r1.calculate()");
  const QString second = errorOf("r2.calculate()");
  // A refused call that had still taken effect would show here as "C", "C2" or "D".
  EXPECT_TRUE(first.contains("\"A\" doesn't exist.")) << first.toStdString();
  EXPECT_TRUE(second.contains("\"B\" doesn't exist.")) << second.toStdString();
  // The namespace's own functions still serve it when called on their own.
  EXPECT_EQ(eval("var make = TdrTdt.createTdtVariationReport; String(make())").toString(),
            "[object TdtVariationReport]");
}

}  // namespace
