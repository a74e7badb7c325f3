#pragma once
// Calls of a script object's methods with too few arguments, refused in words.
//
// The script engine dispatches a call to an invokable method only when the
// call has at least as many arguments as the method declares; otherwise it
// answers with the C++ signature ("too few arguments in call to getTdr();
// candidates are getTdr(int)"), which names our code, not what the script must
// pass. Each such method of a script object is therefore shadowed by a checked
// function that names the first missing argument in the script's terms:
//   "getTdr: getTdr expects a whole number as its first argument; it was
//    called with no arguments."
// and hands every other call on to the method unchanged. A method that takes
// no arguments, or that some overload (a default argument) lets be called
// with none, is left as it is.

#include <QByteArray>
#include <QScriptValue>
#include <QString>

class QObject;
class QScriptEngine;

namespace ScriptShortCalls {

// Shadows the methods of `object`'s own class (not of its base classes) on
// `value`, the script value that wraps it.
void guardMethods(QScriptEngine* engine, QScriptValue& value, const QObject* object);

// The script's name of a script object class, e.g. "EulFextSettings" for
// ScriptEulFextSettings: the name a script constructs it by. Kept for the
// words of a missing argument of that type; registerScriptDataType names
// every data type.
void nameObjectClass(const char* class_name, const QString& script_name);

// The words for an argument of C++ type `type_name` (as the meta-object spells
// it: "double", "ScriptPortNetwork*", "QList<int>"): "a number", "a network",
// "a list of whole numbers", "an EulFextSettings object", ...
QString argumentWords(const QByteArray& type_name);

}  // namespace ScriptShortCalls
