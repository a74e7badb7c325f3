#pragma once
// A script engine with the script globals, the Common plugin and one script
// plugin under test, as a script of the solver sees them.

#include "plugins/script_common/plugin_script_common.h"
#include "testing/script_engine/script_engine_test.h"

#include <QScriptEngine>

namespace orim_test {

// Once per program: the application object, the core meta types and
// numeric errors that throw.
void prepareScriptPluginTests();

// Installs the script base globals (Out, System, Util, ...) in the engine.
void installScriptBaseGlobals(QScriptEngine& engine);

template <class Plugin>
class ScriptPluginTest : public ScriptEngineTest {
 protected:
  // The engine holds wrappers of the plugins' objects: it goes first.
  ~ScriptPluginTest() override { engine_.reset(); }

  // A derived set-up calls this first and returns on a fatal failure.
  void SetUp() override {
    prepareScriptPluginTests();
    ASSERT_TRUE(plugin_.init());
    ScriptEngineTest::SetUp();
  }

  void installGlobals(QScriptEngine& engine) override {
    ASSERT_TRUE(common_.setupScriptObjects(&engine));
    ASSERT_TRUE(plugin_.setupScriptObjects(&engine));
    installScriptBaseGlobals(engine);
  }

  PluginScriptCommon common_;
  Plugin plugin_;
};

}  // namespace orim_test
