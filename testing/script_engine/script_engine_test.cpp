/*
 * Runs script snippets in an engine built anew for each case and turns what they return or throw
 * into values a test can compare, with file helpers on the folder the scripts see.
 */
#include "testing/script_engine/script_engine_test.h"

#include "solver/script_base/script_base.h"
#include "testing/event_loop.h"

#include <QFile>

namespace orim_test {

void ensureApplication() {
  testApp();
}

void ScriptEngineTest::SetUp() {
  ensureApplication();
  scriptRunsInClientMode = false;
  engine_ = std::make_unique<QScriptEngine>();
  installGlobals(*engine_);
  // A failed ASSERT inside installGlobals only leaves that function, so set-up has to check for it
  // here.
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(dir_.isValid());
  engine_->globalObject().setProperty("tmp", dir_.path());
}

QScriptValue ScriptEngineTest::eval(const QString& script) {
  QScriptValue result = engine_->evaluate(script);
  if (engine_->hasUncaughtException()) {
    ADD_FAILURE() << "script failed: " << result.toString().toStdString()
                  << "\n  in: " << script.toStdString();
    // Otherwise the exception would still be pending for whoever uses the engine next.
    engine_->clearExceptions();
  }
  return result;
}

QString ScriptEngineTest::errorOf(const QString& script) {
  // The function wrapper makes `return` legal here and keeps the snippet's `var` names out of the
  // global object.
  const QScriptValue result = engine_->evaluate("(function() { try { " + script +
                                                "; } catch (e) { return e.message; } "
                                                "return '<no error>'; })()");
  return result.toString();
}

void ScriptEngineTest::writeFile(const QString& name, const QByteArray& data) const {
  QFile file(path(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

QByteArray ScriptEngineTest::readFile(const QString& name) const {
  QFile file(path(name));
  if (!file.open(QIODevice::ReadOnly))
    return "<missing>";
  return file.readAll();
}

}  // namespace orim_test
