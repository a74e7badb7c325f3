/*
 * Lets script objects find the call they are running in and builds the script values that wrap
 * them. The context, this object and arguments all derive from engine(), so they answer the same
 * way for calls made by the engine and for calls announced through ScriptObjectCall.
 */
#include "solver/public/script_object.h"

#include "solver/public/script_short_calls.h"

#include <QScriptContext>

QScriptEngine* ScriptObject::engine() const {
  // The engine known to QScriptable wins; direct_engine_ only fills in when there is none.
  QScriptEngine* engine = QScriptable::engine();
  return engine != nullptr ? engine : direct_engine_;
}

QScriptContext* ScriptObject::context() const {
  QScriptEngine* running = engine();
  return running != nullptr ? running->currentContext() : nullptr;
}

QScriptValue ScriptObject::thisObject() const {
  QScriptContext* call = context();
  return call != nullptr ? call->thisObject() : QScriptValue();
}

int ScriptObject::argumentCount() const {
  QScriptContext* call = context();
  // Minus one means no call is running, as distinct from a call with zero arguments.
  return call != nullptr ? call->argumentCount() : -1;
}

QScriptValue ScriptObject::argument(int index) const {
  QScriptContext* call = context();
  return call != nullptr ? call->argument(index) : QScriptValue();
}

namespace {

QScriptValue clearFunction(QScriptContext* context, QScriptEngine* engine) {
  // The cast gives null when this is no ScriptObject, and the call then does nothing.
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
