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

namespace {

class CommonNamespaceTest : public ScriptCommonFixture {
 protected:
  static constexpr double kTau = 40e-12;
  void SetUp() override {
    ScriptCommonFixture::SetUp();
    // Lines 1-2 and 3-4, the second at half gain, so the halves differ.
    writeTouchstone("thru.s4p", 4, gigahertz(5, 2.0), [](int r, int c, double hz) {
      return idealLine(r, c, hz, 0, 1, kTau) + 0.5 * idealLine(r, c, hz, 2, 3, kTau);
    });
    eval("var t = loadBlockFromFile(tmp + '/thru.s4p');");
  }
  double s21Db(const QString& net) {
    return eval("Util.createArrayFromDoubleVector(" + net + ".getMatrixComponentDbData(1, 0))[0]")
        .toNumber();
  }
};

TEST_F(CommonNamespaceTest, ExtractionNamesAndSplitsThePairs) {
  eval("var p = Common.extractSubmatrices(t, true);");
  EXPECT_EQ(eval("p.length").toInt32(), 2);
  EXPECT_EQ(eval("p[0].name + ',' + p[1].name").toString(), "thru_p1_p2,thru_p3_p4");
  EXPECT_NEAR(s21Db("p[0]"), 0.0, 1e-9);
  EXPECT_NEAR(s21Db("p[1]"), 20.0 * std::log10(0.5), 1e-9);
  eval("var q = Common.extractSubmatrices(t, false);");
  EXPECT_EQ(eval("q[0].name + ',' + q[1].name").toString(), "thru_p1_p3,thru_p2_p4");
  EXPECT_EQ(eval("t.getNumPorts()").toInt32(), 4);
}

TEST_F(CommonNamespaceTest, ErrorTexts) {
  writeTouchstone("two.s2p", 2, gigahertz(3, 1.0),
                  [](int r, int c, double hz) { return idealLine(r, c, hz, 0, 1, kTau); });
  eval("var two = loadBlockFromFile(tmp + '/two.s2p'); var empty = t.clone(); empty.clear();");
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"Common.extractSubmatrices(null, true)",
       "extractSubmatrices: Error extracting matrices.: Empty combined matrix given."},
      {"Common.extractSubmatrices(empty, true)",
       "extractSubmatrices: Error extracting matrices.: Empty combined matrix given."},
      {"Common.extractSubmatrices(two, true)",
       "extractSubmatrices: Error extracting matrices.: "},
  };
  for (const Case& c : cases) {
    const QString error = errorOf(c.script);
    EXPECT_TRUE(error.startsWith(c.error)) << c.script << "\n  got " << error.toStdString();
  }
}

}  // namespace
