/*
 * Installs the namespaced and the older global functions into a test's script engine. Both
 * command-line setups take their list from the virtual cliArguments(), so overriding it changes
 * what the scripts of a test class see.
 */
#pragma once
// An engine with the base globals installed and helpers to run snippets.
#include "solver/script_base/script_base.h"
#include "testing/script_engine/script_engine_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

using orim_test::ensureApplication;

class ScriptFixture : public orim_test::ScriptEngineTest {
 protected:
  void installGlobals(QScriptEngine& engine) override {
    setupScriptBaseSymbols(&engine);
    setupScriptCompatibilityBaseFunctions(&engine);
    setupScriptCliSymbols(&engine, cliArguments());
    setupScriptCompatibilityCliFunctions(&engine, cliArguments());
  }

  virtual QStringList cliArguments() const { return {"a", "b"}; }
};
