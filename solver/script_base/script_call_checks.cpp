#include "solver/script_base/script_call_checks_p.h"

#include <QCoreApplication>
#include <QScriptContextInfo>

namespace ScriptBaseDetail {

QScriptValue newNamedFunction(QScriptEngine* engine, const QString& name,
                              QScriptEngine::FunctionSignature function) {
  QScriptValue value = engine->newFunction(function, 0);
  value.setData(QScriptValue(name));
  return value;
}

QScriptValue throwScriptError(QScriptContext* context, const QString& message) {
  QString text = QScriptContextInfo(context).functionName();
  // The engine knows no name for native functions; ours carry it as their data.
  if (text.isEmpty()) {
    const QScriptValue data = context->callee().data();
    if (data.isString())
      text = data.toString();
  }
  if (!text.isEmpty())
    text += QStringLiteral(": ");
  text += message;
  return context->throwError(text);
}

QScriptValue checkScriptArgumentCount(QScriptContext* context, int count) {
  if (context->argumentCount() == count)
    return QScriptValue();
  return throwScriptError(
      context, QCoreApplication::translate(
                   "Script", "Invalid number of arguments, exactly %1 arguments required.")
                   .arg(count));
}

QScriptValue checkScriptMinArgumentCount(QScriptContext* context, int count) {
  if (context->argumentCount() >= count)
    return QScriptValue();
  return throwScriptError(
      context, QCoreApplication::translate(
                   "Script", "Invalid number of arguments, at least %1 arguments required.")
                   .arg(count));
}

QScriptValue throwNoSuchDataId(QScriptContext* context, int dataId) {
  return throwScriptError(context,
                          QCoreApplication::translate("Script", "No such data ID: %1").arg(dataId));
}

}  // namespace ScriptBaseDetail
