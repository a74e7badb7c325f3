#pragma once
// Calls of a script object's methods with too few arguments, refused in words.
//
// The script engine dispatches a call to an invokable method only when the
// call has at least as many arguments as the method declares; otherwise it
// answers with the C++ signature ("too few arguments in call to getTdr();
// candidates are getTdr(int)"), which names our code, not what the script must
// pass. Each method of a script object is therefore reached through a checked
// function that names the first missing argument in the script's terms:
//   "getTdr: getTdr expects a whole number as its first argument; it was
//    called with no arguments."
// and hands every other call on to the method unchanged. A ScriptObject's
// method without overloads it invokes itself, converting the arguments and
// the result as the engine's function would, so that a call costs the script
// one call, not two.
//
// The checked functions are made once per class and engine and sit on the
// class's prototype. The engine's own wrapper of a QObject answers to every
// method name itself, before any prototype, so what a script holds is a value
// of the object (toQObject gives it) whose data is that wrapper, and whose
// prototype carries the methods, the properties, toString and clear().

#include <QByteArray>
#include <QObject>
#include <QScriptEngine>
#include <QScriptValue>
#include <QString>

namespace ScriptShortCalls {

// The script value of `object`, owned as `ownership` says. Its methods are
// checked (signatures included: "calculateAll(ScriptPortNetwork*,...)", the
// names the engine answers to), its class's own properties read and written,
// toString prints "[object PortNetwork]" (the script's name of the class), and
// `clear_function`, when given, is its clear(). All of that lives on one
// prototype per class and engine: scripts make networks by the thousand, and
// a value costs what the engine's own wrapper of the object costs. A member
// used on anything but an object of the class, or called detached from its
// object, is refused.
QScriptValue newCheckedObjectValue(QScriptEngine* engine, QObject* object,
                                   QScriptEngine::ValueOwnership ownership,
                                   QScriptEngine::FunctionSignature clear_function);

// The same for a namespace, the one object of its class in the engine: a
// script may take its functions as plain functions (var info = Out.info), so
// a member called on anything else serves the namespace.
QScriptValue newCheckedNamespaceValue(QScriptEngine* engine, QObject* object,
                                      QScriptEngine::ValueOwnership ownership);

// The script's name of a script object class, e.g. "EulFextSettings" for
// ScriptEulFextSettings: the name a script constructs it by. Kept for the
// words of a missing argument of that type; registerScriptDataType names
// every data type.
void nameObjectClass(const char* class_name, const QString& script_name);

// The script's name of a class: the name its data type was registered under,
// else the class name without "Script" and "Namespace" ("Fs" for
// ScriptFsNamespace).
QString scriptClassName(const QMetaObject* meta);

// "a PortNetwork object", "an EulFextSettings object": the words for an object
// of the class.
QString objectWords(const QMetaObject* meta);

// The words for an argument of C++ type `type_name` (as the meta-object spells
// it: "double", "ScriptPortNetwork*", "QList<int>"): "a number", "a network",
// "a list of whole numbers", "an EulFextSettings object", ...
QString argumentWords(const QByteArray& type_name);

}  // namespace ScriptShortCalls
