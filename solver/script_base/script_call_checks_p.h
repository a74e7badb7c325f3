#pragma once
// How the base globals report failure to the calling script: an Error whose
// message starts with the called function's name and ": ". Native functions
// have no name of their own in the engine; newNamedFunction gives them one.
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValue>
#include <QString>

namespace ScriptBaseDetail {

QScriptValue newNamedFunction(QScriptEngine* engine, const QString& name,
                              QScriptEngine::FunctionSignature function);
QScriptValue throwScriptError(QScriptContext* context, const QString& message);
// Invalid value when the call has exactly `count` arguments, else the raised error.
QScriptValue checkScriptArgumentCount(QScriptContext* context, int count);
// Invalid value when the call has at least `count` arguments, else the raised error.
QScriptValue checkScriptMinArgumentCount(QScriptContext* context, int count);
QScriptValue throwNoSuchDataId(QScriptContext* context, int dataId);

}  // namespace ScriptBaseDetail
