// The Cat namespace and its data types inside a script engine, with a solver stand-in that
// holds received chunks and records what is sent.

#include "common/comm/data_chunk.h"
#include "common/comm/data_chunk_core.h"
#include "common/comm/local_socket_worker.h"
#include "core/cat/cat_com_calculation.h"
#include "core/cat/cat_next_fext.h"
#include "core/startup/core_meta_types.h"
#include "libraries/math/pelzo_error_mode.h"
#include "libraries/support/safe_data_stream.h"
#include "plugins/script_cat/plugin_script_cat.h"
#include "plugins/script_cat/script_cat_com.h"
#include "plugins/script_cat/script_cat_records.h"
#include "plugins/script_common/plugin_script_common.h"
#include "solver/public/solver_interface.h"
#include "solver/script_base/script_base.h"
#include "testing/recording_controller.h"
#include "testing/report_capture.h"
#include "testing/script_engine/fake_solver.h"
#include "testing/script_engine/script_engine_test.h"
#include "testing/synthetic_networks.h"

#include <QDataStream>
#include <QHash>
#include <QScriptEngine>

namespace {

using orim_test::chunkOf;
using orim_test::encodedRecord;
using orim_test::FakeSolver;

class ScriptCatTest : public orim_test::ScriptEngineTest {
 protected:
  // engine_ belongs to the base class, so without this reset it would be destroyed after the
  // plugins, the solver and the controller declared here. Resetting it first means the engine goes
  // while the objects its scripts may use still exist.
  ~ScriptCatTest() override { engine_.reset(); }

  // The socket controller is attached before connected() is emitted, and the session message is
  // delivered only after that. The global solver pointer is set last, when the session has been
  // started.
  void SetUp() override {
    orim_test::ensureApplication();
    // A function-local static is initialised once per process, so the types are registered a
    // single time however many tests run. pelzoThrowOnError is a global and stays set for later
    // tests too.
    static const bool registered = [] {
      registerCoreMetaTypes();
      pelzoThrowOnError = true;
      return true;
    }();
    (void)registered;
    cat_.init();
    ScriptEngineTest::SetUp();
    solver_.comm->setSocketController(&controller_);
    emit controller_.connected();
    BeginSessionMessage begin(5);
    const QByteArray parcel = begin.toParcel();
    // When the parcel reports a size header, its first 8 bytes are cut off, so deliver() gets the
    // message without that header in either case.
    controller_.deliver(begin.includesSizeHeader() ? parcel.mid(8) : parcel);
    solverApplicationInstance = &solver_;
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture and would dangle once the test object
    // is gone.
    solverApplicationInstance = nullptr;
    // Members are destroyed in reverse order of declaration, so controller_ goes before solver_.
    // Detaching it here keeps the solver's worker from holding a pointer to a destroyed
    // controller.
    solver_.comm->setSocketController(nullptr);
  }
  // ASSERT_TRUE returns from this function on failure, so a plugin that cannot set itself up also
  // stops the steps after it.
  void installGlobals(QScriptEngine& engine) override {
    ASSERT_TRUE(common_.setupScriptObjects(&engine));
    ASSERT_TRUE(cat_.setupScriptObjects(&engine));
    setupScriptBaseSymbols(&engine);
  }
  void receiveSystem(int id, const Core::CatPortNetworkSystem& system) {
    solver_.received.insert(
        id, chunkOf(id, Core::CatPortNetworkSystem::kChunkTypeName, encodedRecord(system)));
  }

  PluginScriptCommon common_;
  PluginScriptCat cat_;
  FakeSolver solver_;
  orim_test::RecordingController controller_;
};

// A system whose THRU is a 2-port.
Core::CatPortNetworkSystem twoPortSystem() {
  Core::CatPortNetworkSystem system;
  system.thru_pn.reset(new Core::PortNetwork());
  system.thru_pn->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(1e9, 1e9, 20),
                                                  [](int, int, double) { return 0.5; }),
                            true);
  // The name is part of the fixture data: the expected errors quote "two.s2p" to show which
  // network failed.
  system.thru_pn->setName("two.s2p");
  return system;
}

}  // namespace

// Runs each faulty call as a script and looks for fixed pieces of the resulting error. Many cases
// expect both the message of the called method and the underlying cause, so losing either one on
// the way to the script fails the test.
TEST_F(ScriptCatTest, TypesAndErrors) {
  EXPECT_EQ(cat_.getName(), "CAT Scripting Functionality");
  EXPECT_EQ(cat_.getKind(), "script");
  EXPECT_EQ(cat_.getOrder(), 100);
  orim_test::ReportCapture reports;
  receiveSystem(3, twoPortSystem());
  Core::CatNextFextModeSettings mode7;
  // The record reaches the script through chunk 4 with mode 7 intact, and the expected error,
  // "Unknown NEXT / FEXT mode 7.", shows that the mode is rejected by the check and not while the
  // record is read.
  mode7.mode = 7;
  // Touchstone data for two ports: a frequency in GHz, then real and imaginary parts of S11, S21,
  // S12 and S22. The first row gives S11 = 0.1 and S21 = 0.9 at 1 GHz. The network is
  // single-ended, which the last checkILRL case needs.
  writeFile("se.s2p", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n2 0.1 0 0.8 0 0.8 0 0.1 0\n");
  // A var at the top level of a script stays a global of the engine, so the later checkILRL cases
  // can use se.
  eval(QString("var se = loadBlockFromFile('%1');").arg(path("se.s2p")));
  solver_.received.insert(
      4, chunkOf(4, Core::CatNextFextModeSettings::kChunkTypeName, encodedRecord(mode7)));
  struct Case {
    const char* script;
    const char* parts[3];
  };
  // The cases vary one argument at a time. With a null or unnamed network the quoted name is
  // empty; with system 3 it is "two.s2p", even where the second argument is the one that is null.
  const Case cases[] = {
      {"CatComSettings()", {"The specified object can be called with \"new\" only.", "", ""}},
      {"new CatComSettings().loadParametersFromCsvFile('')",
       {"loadParametersFromCsvFile: ",
        "loadParametersFromCsvFile expects a file name as its first argument.", ""}},
      {"new CatComSettings().loadParametersFromCsvFile('/nonexistent/x.csv')",
       {"Cannot load parameter CSV file: Cannot parse file", "Cannot open file", ""}},
      {"Cat.checkNextFext(new CatPortNetworkSystem(), new CatNextFextCriterionSettings())",
       {"checkNextFext: Error checking NEXT / FEXT criteria for \"\".",
        "The THRU network is missing.", ""}},
      {"Cat.checkNextFext(null, new CatNextFextCriterionSettings())",
       {"checkNextFext: Error checking NEXT / FEXT criteria for \"\".",
        "checkNextFext expects a CatPortNetworkSystem object as its first argument.", ""}},
      {"Cat.checkNextFext(getDataCatPortNetworkSystem(3), 5)",
       {"checkNextFext: ",
        "checkNextFext expects a CatNextFextCriterionSettings object as its second argument.", ""}},
      {"Cat.calculateComResult(5, new CatComSettings())",
       {"calculateComResult: ",
        "calculateComResult expects a CatPortNetworkSystem object as its first argument.", ""}},
      {"Cat.checkNextFext(getDataCatPortNetworkSystem(3), getDataCatNextFextCriterionSettings(4))",
       {"Error checking NEXT / FEXT criteria for \"two.s2p\".", "Unknown NEXT / FEXT mode 7.", ""}},
      {"Cat.calculateComResult(getDataCatPortNetworkSystem(3), null)",
       {"calculateComResult: Error performing channel analysis for \"two.s2p\".",
        "calculateComResult expects a CatComSettings object as its second argument.", ""}},
      {"Cat.calculateComResult(getDataCatPortNetworkSystem(3), new CatComSettings())",
       {"Error performing channel analysis for \"two.s2p\".",
        "The S-parameter matrix must have 4 ports.", ""}},
      {"Cat.checkILRL(null, new CatILRLCriterionSettings())",
       {"checkILRL: Error checking IL/IR criteria for \"\".",
        "checkILRL expects a network as its first argument.", ""}},
      {"Cat.checkILRL(new PortNetwork(), new CatILRLCriterionSettings())",
       {"checkILRL: ",
        "checkILRL expects a network as its first argument; the network holds no "
        "parameter data.",
        ""}},
      {"Cat.checkILRL(se, null)",
       {"checkILRL: ",
        "checkILRL expects a CatILRLCriterionSettings object as its second argument.", ""}},
      {"Cat.checkILRL(se, new CatILRLCriterionSettings())",
       {"Error checking IL/IR criteria for \"se.s2p\".",
        "The IL/RL network \"se.s2p\" must be mixed mode (differential); it is single-ended with "
        "2 ports.",
        ""}},
  };
  for (const Case& c : cases) {
    // EXPECT checks let the loop go on after a failure, so the script text is streamed along to
    // tell which case it was.
    const QString error = errorOf(c.script);
    for (const char* part : c.parts)
      EXPECT_TRUE(error.contains(part)) << c.script << ": " << error.toStdString();
    EXPECT_FALSE(error.contains("Condition ")) << c.script << ": " << error.toStdString();
  }
}

// Compares results obtained through a script with those of the core: first with settings that hold
// no criteria, then with the defaults of the mode 0 algorithm.
TEST_F(ScriptCatTest, ChecksReturnTheCoreResults) {
  // Default settings (mode 0, no criteria): a mode-0 entry without criteria or pass flag.
  Core::CatPortNetworkSystem system;
  system.thru_pn.reset(new Core::PortNetwork());
  // Four ports, with 0.05 on the diagonal and 0.5 everywhere else, at the same frequencies as the
  // 2-port system above.
  system.thru_pn->setMatrix(
      orim_test::makeMatrix(4, orim_test::linearFreqs(1e9, 1e9, 20),
                            [](int r, int c, double) { return r == c ? 0.05 : 0.5; }),
      true);
  receiveSystem(3, system);
  auto* result = qscriptvalue_cast<ScriptCatNextFextResult*>(eval(
      "Cat.checkNextFext(getDataCatPortNetworkSystem(3), new CatNextFextCriterionSettings())"));
  // The cast gives a null pointer when the script value is not such a result, so this has to stop
  // the test before the pointer is used.
  ASSERT_TRUE(result && result->getData());
  ASSERT_TRUE(result->getData()->modes.contains(0));
  EXPECT_TRUE(result->getData()->modes.value(0).criteria.isEmpty());
  // With no criteria there is nothing to pass or fail: the flag must be absent, which is different
  // from false.
  EXPECT_FALSE(result->getData()->modes.value(0).passed.has_value());

  // With the built-in settings the result equals the in-process check.
  const Core::CatNextFextModeSettings defaults =
      Core::catCreateNextFextModeAlgorithm(0)->getDefaultSettings();
  solver_.received.insert(
      5, chunkOf(5, Core::CatNextFextModeSettings::kChunkTypeName, encodedRecord(defaults)));
  // r is a global of the engine, so the next eval reads the very result that was passed to the
  // send function.
  eval(
      "var r = Cat.checkNextFext(getDataCatPortNetworkSystem(3), "
      "getDataCatNextFextCriterionSettings(5)); sendDataCatNextFextResult(r, 9);");
  auto* sent = qscriptvalue_cast<ScriptCatNextFextResult*>(eval("r"));
  ASSERT_TRUE(sent && sent->getData());
  // Same system and same settings, but without encoding them into chunks or going through a
  // script.
  const Core::CatNextFextResult direct =
      Core::catCreateNextFextModeAlgorithm(0)->check(system, defaults);
  // Compares the encoded lengths, then the pass flags of mode 0. Two optional flags are equal when
  // both are absent or both hold the same value.
  EXPECT_EQ(encodedRecord(*sent->getData()).size(), encodedRecord(direct).size());
  EXPECT_EQ(sent->getData()->modes.value(0).passed, direct.modes.value(0).passed);
}
