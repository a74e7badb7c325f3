#pragma once
// Base of the script-visible data objects (port networks, check results,
// settings records). Each derived wrapper holds one shared pointer to its core
// value and empties it in clear(), so a script can let go of a large value
// before the engine collects the wrapper.

#include <QObject>
#include <QScriptable>

class ScriptObject : public QObject, public QScriptable {
  Q_OBJECT
 public:
  explicit ScriptObject(QObject* parent = nullptr) : QObject(parent) {}
  ~ScriptObject() override = default;

  Q_INVOKABLE virtual void clear() = 0;
};
