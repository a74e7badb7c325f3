#include <QCoreApplication>

#include "solver/script_base/script_call_checks_p.h"

namespace ScriptBaseDetail {

QScriptValue checkScriptMinArgumentCount(QScriptContext* context, int count) {
  if (context->argumentCount() >= count)
    return QScriptValue();
  return throwScriptError(
      context, QCoreApplication::translate(
                   "Script", "Invalid number of arguments, at least %1 arguments required.")
                   .arg(count));
}

}  // namespace ScriptBaseDetail
