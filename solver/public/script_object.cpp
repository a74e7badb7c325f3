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
  QScriptValue value = engine->newQObject(
      object, ownership,
      QScriptEngine::ExcludeSuperClassContents | QScriptEngine::ExcludeDeleteLater);
  // clear() is declared by the base class the contents of which are hidden.
  if (qobject_cast<ScriptObject*>(object) != nullptr)
    value.setProperty(QStringLiteral("clear"), engine->newFunction(&clearFunction, 0),
                      QScriptValue::SkipInEnumeration);
  ScriptShortCalls::guardMethods(engine, value, object);
  return value;
}
