/*
 * Reports script errors under the called function's name and turns a script's result into a
 * process exit status. newScriptFunction stores the name on the function object, since the engine
 * names no function made with newFunction; calledScriptFunctionName reads it back, and
 * throwScriptError puts it before the message. The argument count and data ID checks all end in
 * throwScriptError, so their texts get the same prefix.
 */
#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QScriptContextInfo>

#include <cmath>

namespace {
// Hidden, read-only property of a native function object holding its name.
const char kFunctionNameProperty[] = "__orimFunctionName";
}  // namespace

bool scriptRunsInClientMode = false;

int scriptExitStatus(double value) {
  if (value == 0.0)
    return 0;
  // The cut comes before the range test: 255.9 gives 255, while 0.5 becomes 0, misses the range
  // and ends as 1 instead of passing for success.
  const double whole = std::trunc(value);
  // NaN compares false and lands on 1 with the rest.
  if (whole >= 1.0 && whole <= 255.0)
    return static_cast<int>(whole);
  return 1;
}

QScriptValue scriptExitValue(const QScriptValue& argument) {
  if (!argument.isValid() || argument.isUndefined())
    return QScriptValue(0);
  if (argument.isNumber())
    return argument;
  return QScriptValue(1);
}

QString calledScriptFunctionName(QScriptContext* context) {
  if (context == nullptr)
    return QString();
  const QString name = QScriptContextInfo(context).functionName();
  if (!name.isEmpty())
    return name;
  // Reached when the engine has no name for the function. Without a stored string the result is
  // empty, and throwScriptError then leaves out the prefix and its colon.
  const QScriptValue stored = context->callee().property(QLatin1String(kFunctionNameProperty));
  return stored.isString() ? stored.toString() : QString();
}

namespace {

QScriptValue named(QScriptValue function, const QString& name) {
  // The flags keep a script from overwriting or deleting the name and keep it out of for-in loops.
  function.setProperty(
      QLatin1String(kFunctionNameProperty), QScriptValue(name),
      QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);
  return function;
}

}  // namespace

QScriptValue newScriptFunction(QScriptEngine* engine, const QString& name,
                               QScriptEngine::FunctionSignature function, int length) {
  return named(engine->newFunction(function, length), name);
}

QScriptValue newScriptFunction(QScriptEngine* engine, const QString& name,
                               QScriptEngine::FunctionWithArgSignature function, void* data) {
  return named(engine->newFunction(function, data), name);
}

QScriptValue throwScriptError(QScriptContext* context, const QString& message) {
  if (context == nullptr)
    return QScriptValue();
  QString text = calledScriptFunctionName(context);
  if (!text.isEmpty())
    text += QStringLiteral(": ");
  text += message;
  return context->throwError(text);
}

QScriptValue checkScriptArgumentCount(QScriptContext* context, int count) {
  if (context != nullptr && context->argumentCount() == count)
    return QScriptValue();
  return throwScriptError(
      context, QCoreApplication::translate(
                   "ScriptFunctions", "Invalid number of arguments, exactly %1 arguments required.")
                   .arg(count));
}

QScriptValue checkScriptMinArgumentCount(QScriptContext* context, int count) {
  if (context != nullptr && context->argumentCount() >= count)
    return QScriptValue();
  return throwScriptError(
      context,
      QCoreApplication::translate("ScriptFunctions",
                                  "Invalid number of arguments, at least %1 arguments required.")
          .arg(count));
}

QScriptValue throwNoSuchDataId(QScriptContext* context, int data_id) {
  return throwScriptError(
      context, QCoreApplication::translate("ScriptFunctions", "No such data ID: %1").arg(data_id));
}
