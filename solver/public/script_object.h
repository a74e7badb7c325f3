#pragma once
// Base of the script-visible data objects (port networks, check results,
// settings records). Each derived wrapper holds one shared pointer to its core
// value and empties it in clear(), so a script can let go of a large value
// before the engine collects the wrapper.

#include <QObject>
#include <QScriptEngine>
#include <QScriptValue>
#include <QScriptable>

class ScriptObject : public QObject, public QScriptable {
  Q_OBJECT
 public:
  explicit ScriptObject(QObject* parent = nullptr) : QObject(parent) {}
  ~ScriptObject() override = default;

  Q_INVOKABLE virtual void clear() = 0;
};

// The script value of a namespace or data object. A script sees only the
// object's own class: QObject's members (destroyed, deleteLater, objectName,
// ...) would let it delete an object the engine or the solver still uses.
// A ScriptObject keeps clear(). A call of a method with too few arguments is
// refused in words (script_short_calls.h). Null gives the script null.
// A member used on anything but an object of its class is refused.
QScriptValue newScriptObjectValue(QScriptEngine* engine, QObject* object,
                                  QScriptEngine::ValueOwnership ownership);

// The script value of a namespace (the one object of its class in the engine,
// owned automatically): the same, except that a member called as a plain
// function, or on anything else, serves the namespace.
QScriptValue newScriptNamespaceValue(QScriptEngine* engine, QObject* object);
