// The SmartFixtureDeembedding namespace inside a script engine: the halves of
// a 2x-thru of lossy 55 ohm lines, the de-embedding of a 45 ohm device between
// them, the auto-correction of a settings value and the script errors.
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "plugins/script_smart_fixture_deembedding/plugin_script_smart_fixture_deembedding.h"
#include "solver/public/script_port_network.h"
#include "testing/script_engine/script_plugin_test.h"
#include "testing/synthetic_networks.h"

#include <QScriptEngine>
#include <QTemporaryDir>

namespace {

// Gives each test an engine with the script globals "thru" and "total", and keeps the exact half
// and device they were built from, so that results can be compared with known networks.
class ScriptSfdTest : public orim_test::ScriptPluginTest<PluginScriptSmartFixtureDeembedding> {
 protected:
  void SetUp() override {
    ScriptPluginTest::SetUp();
    // A fatal assertion in the base SetUp() only leaves that function, so without this check the
    // code below would go on with a setup that had failed.
    if (HasFatalFailure())
      return;
    orim_test::LineSpec half_line;
    half_line.impedance = 55.0;
    half_line.delay_s = 150e-12;
    half_line.loss_sqrt = 1e-6;
    // Copied from the half so that both have the same loss; only impedance and delay differ.
    orim_test::LineSpec device_line = half_line;
    device_line.impedance = 45.0;
    device_line.delay_s = 300e-12;
    // 1000 points 20 MHz apart, from 20 MHz to 20 GHz. Half and device share this grid, which
    // cascading and the point-by-point comparison rely on.
    const std::vector<double> freqs = orim_test::linearFreqs(2e7, 2e7, 1000);
    half_ = orim_test::makeLine(half_line, freqs);
    device_ = orim_test::makeLine(device_line, freqs);
    put("thru", orim_test::makeTwoXThru(half_));
    // The second half is reversed, so the same port of the half faces the device on both sides.
    put("total",
        orim_test::cascade(orim_test::cascade(half_, device_), orim_test::reversed(half_)));
  }

  // Publishes a matrix as a script global; the name serves both the variable and the network. With
  // ScriptOwnership the engine deletes the wrapper, so the test must not.
  void put(const QString& name, const PelzoParameterMatrix& matrix) {
    PortNetworkPtr network(new Core::PortNetwork());
    network->setMatrix(matrix, true);
    network->setName(name);
    engine_->globalObject().setProperty(
        name, engine_->newQObject(new ScriptPortNetwork(network), QScriptEngine::ScriptOwnership));
  }

  // Evaluates an expression such as "halves[0]" and takes the network out of its wrapper; the
  // pointer is null when the result is no network wrapper.
  PortNetworkPtr network(const QString& expression) {
    ScriptPortNetwork* wrapper = qscriptvalue_cast<ScriptPortNetwork*>(eval(expression));
    return wrapper != nullptr ? wrapper->getData() : PortNetworkPtr();
  }

  PelzoParameterMatrix half_, device_;
};

// The largest magnitude of the complex difference over the four elements of two 2-port matrices,
// so phase errors count as well. Points are paired by index, which requires both matrices to have
// the same frequency grid. The top fifth of the band is left out: with 20 GHz as the last
// frequency, the comparison ends at 16 GHz.
double largestDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  double worst = 0.0;
  const double top = 0.8 * a.getFreqValues(0).back();
  for (pelzo_uint64 p = 0; p < a.getNumFreqs() && a.getFreq(p, 0) <= top; ++p)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

TEST_F(ScriptSfdTest, IdentityAndFunctions) {
  EXPECT_EQ(plugin_.getName(), "Smart Fixture De-Embedding Scripting Functionality");
  EXPECT_EQ(plugin_.getKind(), "script");
  EXPECT_EQ(plugin_.getOrder(), 100);
  // Shows that the namespace object is in the engine and that its invokable functions are visible
  // to scripts under these names.
  EXPECT_TRUE(eval("typeof SmartFixtureDeembedding.calculateFixtureDeembedding == 'function' && "
                   "typeof SmartFixtureDeembedding.calculate == 'function' && "
                   "typeof SmartFixtureDeembedding.removeDCModes == 'function' && "
                   "typeof SmartFixtureDeembedding.autoCorrectFixture == 'function' && "
                   "typeof SmartFixtureDeembedding.extractSmartFixture == 'function'")
                  .toBool());
}

TEST_F(ScriptSfdTest, HalvesAndTheDeembeddedDevice) {
  // "halves" stays a global of the engine, and the settings further down take their fixture blocks
  // from it.
  eval("var halves = SmartFixtureDeembedding.extractSmartFixture(thru, 0, true);");
  EXPECT_EQ(eval("halves.length").toInt32(), 2);
  EXPECT_LT(largestDifference(network("halves[0]")->getMatrix(), half_), 0.02);

  eval(
      "var left = new PortNetwork(); var right = new PortNetwork();"
      "var dut = SmartFixtureDeembedding.calculate(thru, total, left, right, false, false, 0);");
  EXPECT_EQ(eval("dut.name").toString(), "result_pn");
  EXPECT_LT(largestDifference(network("dut")->getMatrix(), device_), 0.03);
  EXPECT_EQ(network("left")->getNumPorts(), 2);  // filled in place

  // Settings from a script: the auto-correction gives the fixtures a 2x-thru of their own.
  Core::SmartFixtureDeembeddingSettings settings;
  Core::SmartFixture fixture;
  fixture.setBlock(network("halves[0]"));
  settings.fixtures_ = {fixture};
  settings.port_infos_ = {{0, 0, false}};
  settings.sequential_port_order_ = true;
  // toScriptValue() goes through the converter the plugin registered, and the cast of the returned
  // value below goes through the opposite one, so this part tests both along with the correction.
  engine_->globalObject().setProperty("settings", engine_->toScriptValue(settings));
  const QScriptValue corrected =
      eval("SmartFixtureDeembedding.autoCorrectFixture(total, settings)");
  const auto back = qscriptvalue_cast<Core::SmartFixtureDeembeddingSettings>(corrected);
  // These two are assertions because the lines after them index the list and dereference the
  // block.
  ASSERT_EQ(back.fixtures_.size(), 1);
  ASSERT_TRUE(back.fixtures_[0].source_2x_block_);
  EXPECT_EQ(back.fixtures_[0].source_2x_block_->getName(), "block_2x_0");

  // Both halves with error bounds: the device and its two bounds.
  Core::SmartFixture right;
  right.setBlock(network("halves[1]"));
  Core::SmartFixtureDeembeddingSettings both;
  both.fixtures_ = {fixture, right};
  both.port_infos_ = {{0, 0, false}, {1, 1, true}};
  both.sequential_port_order_ = true;
  // Enabling the bounds is what makes the list three long instead of holding the device alone.
  both.error_bound_.enabled_ = true;
  both.error_bound_.tier2_reflection_error_ = 0.01;
  engine_->globalObject().setProperty("both", engine_->toScriptValue(both));
  eval("var bounded = SmartFixtureDeembedding.calculateFixtureDeembedding(total, both);");
  EXPECT_EQ(eval("bounded.length + ' ' + bounded[0].name + ' ' + bounded[1].name + ' ' + "
                 "bounded[2].name")
                .toString(),
            "3 result_pn upbound_block bottombound_block");
  // The settings path is held to the same limit of 0.03 as the one-call path above, since both
  // remove the same halves from the same total.
  EXPECT_LT(largestDifference(network("bounded[0]")->getMatrix(), device_), 0.03);
}

TEST_F(ScriptSfdTest, FailuresBecomeScriptErrors) {
  // A valid wrapper object around a null network pointer: it passes as an object but has no
  // network to give, so it must be refused with the same words as null.
  engine_->globalObject().setProperty(
      "nothing",
      engine_->newQObject(new ScriptPortNetwork(PortNetworkPtr()), QScriptEngine::ScriptOwnership));
  // Eight ports, with 0.1 on the diagonal and no coupling: it has data and so passes the argument
  // checks, which leaves the refusal to the core.
  put("eight", orim_test::makeMatrix(8, orim_test::linearFreqs(1e9, 1e9, 20),
                                     [](int r, int c, double) { return r == c ? 0.1 : 0.0; }));
  // Everything a script can pass for a network that is none: null, a number, a text, an object
  // of another kind, a wrapper emptied by clear() and a network never loaded.
  const struct {
    const char* value;
    // The end of the expected message: a plain full stop when the value is no network at all, the
    // longer text when it is a network without data.
    const char* reason;
  } wrong[] = {
      {"null", "."},       {"5", "."},
      {"'thru.s2p'", "."}, {"new Object()", "."},
      {"nothing", "."},    {"new PortNetwork()", "; the network holds no parameter data."},
  };
  // The 5 passed as settings is no settings variant and converts to defaults without an error of
  // its own. The network check comes first in the function body, so the message is still about the
  // network.
  const struct {
    const char* call;  // %1: the wrong value
    const char* function;
    const char* wrap;
    const char* ordinal;
  } calls[] = {
      {"extractSmartFixture(%1, 0, true)", "extractSmartFixture", "Error extracting smart fixture.",
       "first"},
      {"removeDCModes(%1, true)", "removeDCModes", "Error removing DC nodes.", "first"},
      {"autoCorrectFixture(%1, 5)", "autoCorrectFixture",
       "Error performing fixture auto-correction.", "first"},
      {"calculateFixtureDeembedding(%1, 5)", "calculateFixtureDeembedding",
       "Error calculating fixture deembedding for \"\".", "first"},
      {"calculate(%1, total, new PortNetwork(), new PortNetwork(), false, false, 0)", "calculate",
       "Error performing smart fixture deembedding.", "first"},
      {"calculate(thru, %1, new PortNetwork(), new PortNetwork(), false, false, 0)", "calculate",
       "Error performing smart fixture deembedding.", "second"},
  };
  // Six calls with six values each give 36 scripts. For example, null as the second argument of
  // calculate must give "calculate: Error performing smart fixture deembedding. calculate expects
  // a network as its second argument."
  for (const auto& call : calls) {
    for (const auto& value : wrong) {
      const QString script = "SmartFixtureDeembedding." + QString(call.call).arg(value.value);
      // %1 stands twice in the pattern and both places receive the function name: once as the
      // prefix of the script error, once in the text of the argument check.
      const QString expected = QString("%1: %2 %1 expects a network as its %3 argument%4")
                                   .arg(call.function, call.wrap, call.ordinal, value.reason);
      EXPECT_EQ(errorOf(script), expected) << script.toStdString();
    }
  }
  // The two out slots take any network, loaded or not; only what is none is refused.
  for (const char* value : {"null", "5", "nothing"}) {
    const QString left =
        errorOf(QString("SmartFixtureDeembedding.calculate(thru, total, %1, new PortNetwork(), "
                        "false, false, 0)")
                    .arg(value));
    EXPECT_EQ(left,
              "calculate: Error performing smart fixture deembedding. calculate expects a "
              "network as its third argument.")
        << value;
    const QString right =
        errorOf(QString("SmartFixtureDeembedding.calculate(thru, total, new PortNetwork(), %1, "
                        "false, false, 0)")
                    .arg(value));
    EXPECT_TRUE(right.endsWith("calculate expects a network as its fourth argument.")) << value;
  }
  // Networks of the wrong kind are the core's to refuse, in words.
  EXPECT_EQ(errorOf("SmartFixtureDeembedding.autoCorrectFixture(eight, 5)"),
            "autoCorrectFixture: Error performing fixture auto-correction. Error performing "
            "fixture auto-correction: the modal correction needs a 4-port total structure (one "
            "differential pair); this one has 8 ports.");
  // Pins only that the message does not contain the text "Condition "; the wording of the core's
  // refusal is left open.
  EXPECT_FALSE(errorOf("SmartFixtureDeembedding.extractSmartFixture(eight, 1, true)")
                   .contains("Condition "));
  // A value that is no settings variant reaches the core as default settings.
  EXPECT_TRUE(errorOf("SmartFixtureDeembedding.autoCorrectFixture(null, 5)")
                  .contains("Error performing fixture auto-correction."));
}

}  // namespace
