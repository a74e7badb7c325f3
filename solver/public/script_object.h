#pragma once
// Base of the script-visible data objects (port networks, check results,
// settings records). Each derived wrapper holds one shared pointer to its core
// value and empties it in clear(), so a script can let go of a large value
// before the engine collects the wrapper.

#include <QObject>
#include <QScriptEngine>
#include <QScriptValue>
#include <QScriptable>

class ScriptObjectCall;

class ScriptObject : public QObject, public QScriptable {
  Q_OBJECT
 public:
  explicit ScriptObject(QObject* parent = nullptr) : QObject(parent) {}
  ~ScriptObject() override = default;

  Q_INVOKABLE virtual void clear() = 0;

  // The script call running a method of this object, as QScriptable gives it.
  // The engine tells QScriptable only of the calls it makes itself; a checked
  // function (script_short_calls.h) that invokes the method directly tells
  // these through ScriptObjectCall, so a method reads its call the same way
  // whoever made it.
  QScriptEngine* engine() const;
  QScriptContext* context() const;
  QScriptValue thisObject() const;
  int argumentCount() const;
  QScriptValue argument(int index) const;

 private:
  friend class ScriptObjectCall;
  QScriptEngine* direct_engine_ = nullptr;
};

// While alive, the methods of `object` run as called by `engine`: its current
// context is their call's context.
class ScriptObjectCall {
 public:
  ScriptObjectCall(ScriptObject* object, QScriptEngine* engine)
      : object_(object), previous_(object->direct_engine_) {
    object_->direct_engine_ = engine;
  }
  ~ScriptObjectCall() { object_->direct_engine_ = previous_; }
  ScriptObjectCall(const ScriptObjectCall&) = delete;
  ScriptObjectCall& operator=(const ScriptObjectCall&) = delete;

 private:
  ScriptObject* object_;
  QScriptEngine* previous_;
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
