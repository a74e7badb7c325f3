/*
 * Checks that errors thrown by native functions reach a script as Error objects whose message
 * starts with the name of the called function. The functions below are put on an engine's global
 * object and called from script text. newScriptFunction stores the name on the function object,
 * and the throwing helpers find it again through the call's context.
 */
#include "solver/public/script_functions.h"
#include "solver/tests/scoped_application.h"

#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptable>

#include <gtest/gtest.h>

namespace {

// A valid value from the count check means the error is already thrown in this context, so the
// null returned here is not what the script gets: it lands in its catch block.
QScriptValue scriptReadOne(QScriptContext* context, QScriptEngine* engine) {
  const QScriptValue error = checkScriptArgumentCount(context, 1);
  if (error.isValid())
    return engine->nullValue();
  return throwNoSuchDataId(context, context->argument(0).toInt32());
}

QScriptValue scriptFail(QScriptContext* context, QScriptEngine*) {
  return throwScriptError(context, "went wrong");
}

// QScriptable supplies context() for the call in progress, so method() can throw only while a
// script is calling it.
class Namespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE QScriptValue method(int) { return throwScriptError(context(), "bad value"); }
};

// The message a script sees in its catch block.
QString caughtMessage(QScriptEngine& engine, const QString& call) {
  // m is reset on each call and is also the completion value, so a call that throws nothing yields
  // "no error" instead of the message of an earlier one.
  const QScriptValue value =
      engine.evaluate("var m = 'no error'; try { " + call + "; } catch (e) { m = e.message; } m");
  EXPECT_FALSE(engine.hasUncaughtException());
  return value.toString();
}

TEST(ScriptFunctions, ErrorsCarryTheCalledFunctionsName) {
  ScopedCoreApplication application;
  QScriptEngine engine;
  QScriptValue global = engine.globalObject();
  global.setProperty("readOne", newScriptFunction(&engine, "readOne", &scriptReadOne, 1));
  // Made by the engine directly, without newScriptFunction, so no name is stored on it.
  global.setProperty("anonymous", engine.newFunction(&scriptFail));
  Namespace ns;
  global.setProperty("Ns", engine.newQObject(&ns));

  const QString count_error = "readOne: Invalid number of arguments, exactly 1 arguments required.";
  EXPECT_EQ(caughtMessage(engine, "readOne()"), count_error);
  EXPECT_EQ(caughtMessage(engine, "readOne(1, 2)"), count_error);
  EXPECT_EQ(caughtMessage(engine, "readOne(42)"), "readOne: No such data ID: 42");
  EXPECT_EQ(caughtMessage(engine, "Ns.method(3)"), "method: bad value");
  // Without a name the message stands alone.
  EXPECT_EQ(caughtMessage(engine, "anonymous()"), "went wrong");
  // The stored name is hidden from enumeration and cannot be changed.
  EXPECT_FALSE(
      engine.evaluate("var k = ''; for (var p in readOne) k += p; k").toString().contains("Name"));
  // Outside strict mode, writing to a read-only property is silently ignored, so only the next
  // error message can show that the name survived.
  engine.evaluate("readOne.__orimFunctionName = 'other'");
  EXPECT_EQ(caughtMessage(engine, "readOne()"), count_error);
}

TEST(ScriptFunctions, UncaughtErrorIsAnErrorObject) {
  ScopedCoreApplication application;
  QScriptEngine engine;
  engine.globalObject().setProperty("readOne",
                                    newScriptFunction(&engine, "readOne", &scriptReadOne, 1));
  engine.evaluate("readOne(7)");
  ASSERT_TRUE(engine.hasUncaughtException());
  EXPECT_TRUE(engine.uncaughtException().isError());
  // "Error: " comes from the Error object's own string conversion; the message proper begins at
  // "readOne".
  EXPECT_EQ(engine.uncaughtException().toString(), "Error: readOne: No such data ID: 7");
}

}  // namespace

#include "script_functions_test.moc"
