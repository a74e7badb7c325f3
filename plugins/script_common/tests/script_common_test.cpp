// The Common plugin's globals and value conversions.
#include "plugins/script_common/script_check_results.h"
#include "plugins/script_common/tests/script_common_fixture.h"

namespace {

using ScriptCommonTest = ScriptCommonFixture;

TEST_F(ScriptCommonTest, PluginIdentityAndGlobals) {
  EXPECT_EQ(plugin_.getName(), "Common Scripting Functionality");
  EXPECT_EQ(plugin_.getKind(), "script");
  EXPECT_EQ(plugin_.getOrder(), 100);
  EXPECT_TRUE(plugin_.init());
  EXPECT_TRUE(eval("typeof Common == 'object' && typeof loadBlockFromFile == 'function'"
                   " && typeof sendDataCausalityInfoQVector == 'function'")
                  .toBool());
  EXPECT_EQ(eval("CausalityMethod.FrequencyDomain").toInt32(), 0);
  EXPECT_EQ(eval("CausalityMethod.TimeDomain").toInt32(), 1);
}

TEST_F(ScriptCommonTest, SendingCausalityInfosChecksItsArguments) {
  EXPECT_EQ(errorOf("sendDataCausalityInfoQVector([])"),
            "sendDataCausalityInfoQVector: Invalid number of arguments, exactly 2 arguments "
            "required.");
  EXPECT_EQ(errorOf("sendDataCausalityInfoQVector([1], 3)"),
            "sendDataCausalityInfoQVector: No causality info at index 0.");
  // No channel in a command-line run: nothing can be sent.
  EXPECT_EQ(errorOf("sendDataCausalityInfoQVector([], 3)"),
            "sendDataCausalityInfoQVector: Error sending message with data ID 3.");
}

TEST_F(ScriptCommonTest, ResultObjectsWithoutDataRaise) {
  engine_->globalObject().setProperty(
      "p", engine_->newQObject(new ScriptPassivityInfo(), QScriptEngine::ScriptOwnership));
  engine_->globalObject().setProperty(
      "c", engine_->newQObject(new ScriptCausalityInfo(), QScriptEngine::ScriptOwnership));
  EXPECT_EQ(errorOf("p.passive"), "passive: Condition failed.");
  EXPECT_EQ(errorOf("c.causal"), "causal: Condition data_ failed.");
  auto info = QSharedPointer<Core::PassivityInfo>::create();
  info->passive_ = true;
  engine_->globalObject().setProperty(
      "q", engine_->newQObject(new ScriptPassivityInfo(info), QScriptEngine::ScriptOwnership));
  EXPECT_TRUE(eval("q.passive").toBool());
}

}  // namespace
