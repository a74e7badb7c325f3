#include "solver/public/script_object.h"

#include "solver/public/script_short_calls.h"

#include <QScriptContext>

namespace {

QScriptValue clearFunction(QScriptContext* context, QScriptEngine* engine) {
  if (auto* object = qobject_cast<ScriptObject*>(context->thisObject().toQObject()))
    object->clear();
  return engine->undefinedValue();
}

}  // namespace

QScriptValue newScriptObjectValue(QScriptEngine* engine, QObject* object,
                                  QScriptEngine::ValueOwnership ownership) {
  if (object == nullptr)
    return engine->nullValue();
  // clear() is declared by the base class the contents of which are hidden;
  // the class's prototype carries it.
  return ScriptShortCalls::newCheckedObjectValue(
      engine, object, ownership,
      qobject_cast<ScriptObject*>(object) != nullptr ? &clearFunction : nullptr);
}

QScriptValue newScriptNamespaceValue(QScriptEngine* engine, QObject* object) {
  if (object == nullptr)
    return engine->nullValue();
  return ScriptShortCalls::newCheckedNamespaceValue(engine, object, QScriptEngine::AutoOwnership);
}
