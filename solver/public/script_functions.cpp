#include "solver/public/script_functions.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QScriptContextInfo>

namespace {
// Hidden, read-only property of a native function object holding its name.
const char kFunctionNameProperty[] = "__orimFunctionName";
}  // namespace

bool scriptRunsInClientMode = false;

QString calledScriptFunctionName(QScriptContext* context) {
  if (context == nullptr)
    return QString();
  const QString name = QScriptContextInfo(context).functionName();
  if (!name.isEmpty())
    return name;
  const QScriptValue stored = context->callee().property(QLatin1String(kFunctionNameProperty));
  return stored.isString() ? stored.toString() : QString();
}

QScriptValue newScriptFunction(QScriptEngine* engine, const QString& name,
                               QScriptEngine::FunctionSignature function, int length) {
  QScriptValue value = engine->newFunction(function, length);
  value.setProperty(
      QLatin1String(kFunctionNameProperty), QScriptValue(name),
      QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);
  return value;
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
