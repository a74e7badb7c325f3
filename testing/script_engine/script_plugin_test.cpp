/*
 * Prepares the process-wide state that script plugin tests share and gives their engines the base
 * globals; the preparation does its work once, however many cases ask for it.
 */
#include "testing/script_engine/script_plugin_test.h"

#include "core/startup/core_meta_types.h"
#include "libraries/math/pelzo_error_mode.h"
#include "solver/script_base/script_base.h"

namespace orim_test {

void prepareScriptPluginTests() {
  ensureApplication();
  static const bool once = [] {
    registerCoreMetaTypes();
    pelzoThrowOnError = true;
    return true;
  }();
  (void)once;
}

void installScriptBaseGlobals(QScriptEngine& engine) {
  setupScriptBaseSymbols(&engine);
}

}  // namespace orim_test
