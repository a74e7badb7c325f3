// The Gating namespace and the GatingSettings type inside a script engine,
// on the example matched line (50 MHz .. 10 GHz, 200 ps).
#include "core/gating/gating_settings.h"
#include "plugins/script_gating/plugin_script_gating.h"
#include "plugins/script_gating/script_gating_settings.h"
#include "solver/public/script_port_network.h"
#include "testing/script_engine/script_plugin_test.h"

#include <QScriptEngine>

#include <cmath>
#include <complex>

namespace {

// Runs the plugin in a script engine where the matched line is already loaded as the script
// variable `pn`. The tests act through script text and use network() to look at the outcome from
// C++.
class ScriptGatingTest : public orim_test::ScriptPluginTest<PluginScriptGating> {
 protected:
  void SetUp() override {
    ScriptPluginTest::SetUp();
    // A fatal assertion in the base SetUp() returns only from that function. Without this check
    // the load below would still run, on an engine that may not be set up.
    if (HasFatalFailure())
      return;
    eval("var pn = loadBlockFromFile('" ORIM_SOURCE_DIR "/examples/matched_line.s2p');");
  }

  // Evaluates `expression` and unwraps the network. A value that is no network wrapper casts to
  // null and comes back as a null pointer, so a test can assert on it before using it.
  PortNetworkPtr network(const QString& expression) {
    ScriptPortNetwork* wrapper = qscriptvalue_cast<ScriptPortNetwork*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : PortNetworkPtr();
  }

  PluginScriptGating& gating_ = plugin_;
};

TEST_F(ScriptGatingTest, PluginIdentityAndGlobals) {
  EXPECT_EQ(gating_.getName(), "Gating Scripting Functionality");
  EXPECT_EQ(gating_.getKind(), "script");
  EXPECT_EQ(gating_.getOrder(), 100);
  EXPECT_TRUE(eval("typeof Gating.calculateTimeParameters == 'function' && "
                   "typeof Gating.calculateSParameters == 'function' && "
                   "typeof getDataGatingSettings == 'function' && "
                   "typeof sendDataGatingSettings == 'function'")
                  .toBool());
  // The type is a constructor only: a call without `new` must give an error and not a settings
  // object.
  EXPECT_EQ(errorOf("GatingSettings()"), "The specified object can be called with \"new\" only.");
  // A settings object shows scripts nothing of its fields.
  EXPECT_EQ(eval("var n = 0; for (var k in new GatingSettings()) if (k != 'clear' && "
                 "k != 'objectName' && k != 'destroyed' && k.indexOf('(') < 0) ++n; n")
                .toInt32(),
            0);
}

// There and back through the namespace: the time parameters keep the name
// and the port count of the input, the way back the name of the time
// network, and the line's S21 returns on its own frequencies.
TEST_F(ScriptGatingTest, ConvertsToTimeAndBack) {
  // The settings are left at their defaults, so the rise time is NaN and the conversion has to
  // find one for the network itself.
  eval("var gs = new GatingSettings(); var tp = Gating.calculateTimeParameters(pn, gs);");
  const PortNetworkPtr input = network("pn");
  const PortNetworkPtr time = network("tp");
  ASSERT_TRUE(time);
  // Different pointers show that the result holds a network of its own and does not share the
  // input's.
  EXPECT_NE(time, input);
  EXPECT_EQ(time->getName(), "matched_line.s2p");
  EXPECT_EQ(time->getNumPorts(), 2);
  EXPECT_EQ(time->getMatrix().getParameterType(), ParameterTime);
  EXPECT_EQ(time->getMatrix().getTimePoints().size(), 1600u);    // 2 * 40 GHz / 50 MHz
  EXPECT_EQ(input->getMatrix().getParameterType(), ParameterS);  // the input is unchanged
  // The settings keep their NaN rise time.
  ScriptGatingSettings* settings = qscriptvalue_cast<ScriptGatingSettings*>(eval("gs"));
  // A failed cast gives null; stopping here keeps the next line from dereferencing it.
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(std::isnan(settings->getData()->rise_time_.value));

  // The rename makes the two possible sources of the result's name distinguishable: `back` must be
  // called 'timed' like `tp`, not 'matched_line.s2p' like `pn`.
  eval("tp.name = 'timed'; var back = Gating.calculateSParameters(pn, tp, gs);");
  const PortNetworkPtr back = network("back");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getName(), "timed");
  const PelzoParameterMatrix& m = back->getMatrix();
  // Half of the 1600 time points checked above.
  ASSERT_EQ(m.getNumFreqs(), 800u);
  for (size_t p = 0; p < 120; ++p) {  // below 6 GHz, where the pulse keeps its weight
    // Point p lies at 50 MHz * (p + 1): p = 0 is 50 MHz and the last one checked, p = 119, is 6
    // GHz.
    const double w = 2 * M_PI * 50e6 * (p + 1);
    // Indices count from zero, so (1, 0) is S21. A lossless 200 ps line has magnitude 1 and phase
    // -w * 200 ps: at 50 MHz that is -2 * pi * 0.01, about -0.063 rad. The bound applies to the
    // complex difference and so limits magnitude and phase errors together.
    EXPECT_LT(std::abs(m.getComplex(1, 0, p) - std::polar(1.0, -w * 200e-12)), 0.02) << p;
  }
}

// Each bad call must end as a script error that begins with the name of the called function, and
// the detailed cause must survive the wrapping by the outer handlers.
TEST_F(ScriptGatingTest, FailuresBecomeScriptErrorsNamingTheCall) {
  // `one` passes the argument checks because it holds parameter data, but the conversion rejects
  // its 'log' frequency grid. That is how the case below reaches the innermost handler, whose
  // message carries the name 'short'.
  eval(
      "var gs = new GatingSettings(); var tp = Gating.calculateTimeParameters(pn, gs);"
      "var one = pn.clone(); one.name = 'short';"
      "one.interpolateMatrix(1e9, 10e9, 20, 'log');");
  // `starts` pins the outermost part of the message and `contains` a part that may come from any
  // level below it.
  struct Case {
    const char* name;
    const char* script;
    const char* starts;
    const char* contains;
  };
  const Case cases[] = {
      {"null settings to time", "Gating.calculateTimeParameters(pn, null)",
       "calculateTimeParameters: ",
       "calculateTimeParameters expects a GatingSettings object as its second argument."},
      {"other settings to time", "Gating.calculateTimeParameters(pn, new PortNetwork())",
       "calculateTimeParameters: ",
       "calculateTimeParameters expects a GatingSettings object as its second argument."},
      {"null settings back", "Gating.calculateSParameters(pn, tp, null)", "calculateSParameters: ",
       "calculateSParameters expects a GatingSettings object as its third argument."},
      {"missing network", "Gating.calculateTimeParameters(null, gs)",
       "calculateTimeParameters: Error calculating time parameters for gating.",
       "calculateTimeParameters expects a network as its first argument."},
      {"a number for a network", "Gating.calculateTimeParameters(5, gs)",
       "calculateTimeParameters: Error calculating time parameters for gating.",
       "calculateTimeParameters expects a network as its first argument."},
      {"a network never loaded", "Gating.calculateTimeParameters(new PortNetwork(), gs)",
       "calculateTimeParameters: Error calculating time parameters for gating.",
       "calculateTimeParameters expects a network as its first argument; the network holds no "
       "parameter data."},
      {"missing original", "Gating.calculateSParameters(null, tp, gs)",
       "calculateSParameters: Error calculating S-parameters for gating.",
       "calculateSParameters expects a network as its first argument."},
      {"time parameters given as the original", "Gating.calculateSParameters(tp, tp, gs)",
       "calculateSParameters: Error calculating S-parameters for gating.",
       "The network whose frequencies are restored must hold frequency parameters."},
      {"a network that cannot be converted", "Gating.calculateTimeParameters(one, gs)",
       "calculateTimeParameters: Error calculating time parameters for gating.",
       "Error calculating T-Parameters for \"short\"."},
      {"frequency parameters given as time parameters", "Gating.calculateSParameters(pn, pn, gs)",
       "calculateSParameters: Error calculating S-parameters for gating.",
       "The network to convert to frequencies must hold time parameters (from the conversion to "
       "time)."},
  };
  for (const Case& c : cases) {
    // The cases share the same expectation lines, so the trace is what tells which one failed.
    SCOPED_TRACE(c.name);
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.startsWith(c.starts)) << error.toStdString();
    EXPECT_TRUE(error.contains(c.contains)) << error.toStdString();
    EXPECT_FALSE(error.contains("Condition ")) << error.toStdString();
  }
}

}  // namespace
