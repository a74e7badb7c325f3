#pragma once
// How every script-callable function reports failure.
//
// A script function never lets a C++ exception out. It raises a script Error
// whose message is "<called function name>: <message>" and returns the value
// these helpers give back. Order of checks:
//
//   QScriptValue getDataFoo(QScriptContext* context, QScriptEngine* engine) {
//     QScriptValue error = checkScriptArgumentCount(context, 1);
//     if (error.isValid())
//       return engine->nullValue();            // the pending error is thrown
//     const int id = context->argument(0).toInt32();
//     auto chunk = solverApplicationInstance->getReceivedData(id);
//     if (!chunk)
//       return throwNoSuchDataId(context, id);
//     try {
//       ...work...
//     } catch (const std::exception& e) {
//       return throwScriptError(context, QString::fromStdString(getExceptionMessages(e)));
//     }
//   }
//
// Invokable methods of QScriptable namespaces pass their context():
//   return throwScriptError(context(), tr("..."));

#include <QScriptEngine>
#include <QScriptValue>
#include <QString>

class QScriptContext;

// Throws a script Error with the message behind the called function's name
// and ": " (the message alone when the engine names no function) and returns
// the error value.
QScriptValue throwScriptError(QScriptContext* context, const QString& message);

// Invalid (undefined) value when the call has exactly `count` arguments;
// otherwise throws "Invalid number of arguments, exactly N arguments
// required." and returns the error.
QScriptValue checkScriptArgumentCount(QScriptContext* context, int count);

// Invalid value when the call has at least `count` arguments; otherwise
// throws "Invalid number of arguments, at least N arguments required." and
// returns the error. Surplus arguments are the caller's to ignore.
QScriptValue checkScriptMinArgumentCount(QScriptContext* context, int count);

// Throws "No such data ID: <id>" and returns the error.
QScriptValue throwNoSuchDataId(QScriptContext* context, int data_id);

// The name of the function called in this context: the engine's name for it
// (invokable methods of namespace objects), else the name given to
// newScriptFunction, else "".
QString calledScriptFunctionName(QScriptContext* context);

// A native script function that knows its own name, so that its errors carry
// the name prefix (the engine names no native function created with
// QScriptEngine::newFunction). Install it under the same name:
//   global.setProperty("foo", newScriptFunction(engine, "foo", &scriptFoo, 1));
QScriptValue newScriptFunction(QScriptEngine* engine, const QString& name,
                               QScriptEngine::FunctionSignature function, int length = 0);

// The same for a function that is handed `data` on every call.
QScriptValue newScriptFunction(QScriptEngine* engine, const QString& name,
                               QScriptEngine::FunctionWithArgSignature function, void* data);

// The process status a script's number ends the run with: 0 for zero, a
// whole number 1 to 255 as it is (fractions cut toward zero), 1 for every
// other number (NaN, infinities, values beyond 255 or below 1), so that a
// failure never reads as success.
int scriptExitStatus(double value);

// The value exit(value) ends the run with: a number as given, 0 without an
// argument (or undefined), 1 for a value of any other kind.
QScriptValue scriptExitValue(const QScriptValue& argument);

// True while a script runs for the workbench (IDE-client mode), false for a
// command-line run. Set by the solver application before each run.
extern bool scriptRunsInClientMode;
